#!/usr/bin/env python3
"""Runs a command while a PulseAudio null sink's monitor is recorded, for a test that listens to
what a program plays:

    null_sink_run.py OUT_DIR COMMAND [ARGS...]

Starts its own PulseAudio daemon (private runtime folder, null sink "nullout") and parec recording
nullout.monitor (16-bit little-endian stereo at 44100 Hz) into OUT_DIR/monitor.raw, runs the
command with PULSE_SERVER naming the daemon and TESSORN_NULL_SINK_RAW naming the recording (which
grows while the command runs), then stops parec and the daemon by their pids. The exit code is the
command's; 77 when PulseAudio is not installed
(a skip; a failure where checks are required, testing/required_checks.py).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from play_null_sink import NICE, player_env, start_daemon, start_recorder, stop_pid  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from required_checks import cannot_run  # noqa: E402


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if not shutil.which("pulseaudio") or not shutil.which("parec"):
        cannot_run("pulseaudio or parec is missing (packages pulseaudio, pulseaudio-utils)")
    out_dir = os.path.abspath(sys.argv[1])
    command = sys.argv[2:]
    os.makedirs(out_dir, exist_ok=True)
    runtime = os.path.join(out_dir, "pulse")
    shutil.rmtree(runtime, ignore_errors=True)
    os.makedirs(runtime)
    raw_path = os.path.join(out_dir, "monitor.raw")
    daemon, env = start_daemon(runtime)
    try:
        rec = start_recorder(raw_path, env)
        try:
            run_env = dict(player_env(env, runtime), TESSORN_NULL_SINK_RAW=raw_path)
            return subprocess.run(NICE + command, env=run_env).returncode
        finally:
            rec.terminate()
            rec.wait(timeout=10)
    finally:
        stop_pid(daemon)


if __name__ == "__main__":
    sys.exit(main())
