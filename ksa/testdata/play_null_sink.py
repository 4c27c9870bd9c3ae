#!/usr/bin/env python3
"""Plays a 440 Hz sine through a device of the device library into a PulseAudio null sink and
checks the recording of the sink's monitor.

    play_null_sink.py WINE_RUN PROGRAM DRIVER OUT_DIR

Starts its own PulseAudio daemon (private runtime folder, null sink "nullout"), records
nullout.monitor with parec while WINE_RUN PROGRAM DRIVER SECONDS plays, stops parec and the daemon
by their pids, then checks: the program reported no underrun (a block of ours not ready when the
driver asked for it), the fundamental is 440 Hz and the tone lasts as long as it played. Silent
runs inside the tone that the device did not count are gaps in Wine's feed into PulseAudio below
the driver (on a busy machine Wine misses periods even for a plain waveOut program): they are
printed with their times, and do not fail the check. Exit code 77 when PulseAudio is not installed
or the program finds no device
(a skip; a failure where checks are required, testing/required_checks.py).
"""
import os
import shutil
import signal
import subprocess
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from required_checks import cannot_run  # noqa: E402

RATE = 44100
# The length of the tone; the long listening run (60 s) sets it from the environment.
SECONDS = int(os.environ.get("TESSORN_NULL_SINK_SECONDS", "10"))
# What the recording may lack of the tone at its ends: Wine's stream into PulseAudio starts up to
# about a second after the device (its prebuffering), and what it holds at the stop is dropped.
START_AND_STOP = 2.0
# The daemon, the recorder and the player run ahead of the machine's other work (the builds and
# tests of a shared machine), so that none of them misses its period; without the right to raise
# priorities they run as they are.
NICE = ["nice", "-n", "-15"] if subprocess.run(["nice", "-n", "-15", "true"], capture_output=True).returncode == 0 \
    and b"cannot" not in subprocess.run(["nice", "-n", "-15", "true"], capture_output=True).stderr else []


def start_daemon(runtime):
    env = dict(os.environ, PULSE_RUNTIME_PATH=runtime, PULSE_STATE_PATH=runtime, HOME=runtime)
    subprocess.run(NICE + ["pulseaudio", "--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
                    "-L", "module-null-sink sink_name=nullout", "-L", "module-native-protocol-unix"],
                   env=env, check=True, timeout=30)
    pid_file = os.path.join(runtime, "pid")
    for _ in range(100):
        if os.path.exists(pid_file) and os.path.exists(os.path.join(runtime, "native")):
            with open(pid_file) as f:
                return int(f.read().split()[0]), env
        time.sleep(0.1)
    raise RuntimeError("the PulseAudio daemon did not start")


def stop_pid(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    for _ in range(50):
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.1)
    os.kill(pid, signal.SIGKILL)


def start_recorder(raw_path, env):
    """parec recording the sink's monitor into raw_path, once it is connected and records the
    sink's silence (on a busy machine that takes longer than the half second it used to get)."""
    with open(raw_path, "wb") as raw:
        rec = subprocess.Popen(NICE + ["parec", "-d", "nullout.monitor", "--format=s16le", f"--rate={RATE}",
                                "--channels=2", "--raw"], stdout=raw, env=env)
    for _ in range(100):
        if os.path.getsize(raw_path) >= 8192:
            break
        time.sleep(0.1)
    return rec


def player_env(env, runtime):
    """The environment of a program that plays into the daemon. Wine feeds PulseAudio from its own
    timer thread; a longer server buffer keeps a busy machine from starving the sink between its
    pushes."""
    return dict(env, PULSE_SERVER="unix:" + os.path.join(runtime, "native"), PULSE_LATENCY_MSEC="100")


# What the program must report of a device left at its defaults (44100 Hz, 30 ms for DirectSound).
DEFAULTS = {"ds": ["buffer size 1408", "timer period 7", "latency range 2 7 97"], "mme": ["buffer size 4096"]}


def reported_underruns(report):
    """The underruns the program counted, or None when it reported none."""
    for line in report.splitlines():
        if line.startswith("underruns "):
            return int(line.split()[1])
    return None


def feed_gaps(tone, start):
    """The silent runs inside the tone (16 samples or more; a 440 Hz sine at half scale stays near
    zero for a sample at most), as (start in seconds, length in samples)."""
    quiet = np.abs(tone) <= 4
    edges = np.diff(np.concatenate(([0], quiet.astype(np.int8), [0])))
    starts = np.flatnonzero(edges == 1)
    ends = np.flatnonzero(edges == -1)
    return [((start + a) / RATE, b - a) for a, b in zip(starts, ends) if b - a >= 16]


def check(raw_path, report, driver):
    """The recording, the underruns and the block size and timer period the program reported."""
    for line in DEFAULTS.get(driver, []):
        if line not in report.splitlines():
            return f"the program did not report '{line}'"
    underruns = reported_underruns(report)
    if underruns is None:
        return "the program reported no underrun count"
    data = np.fromfile(raw_path, dtype="<i2")
    data = data[: len(data) // 2 * 2].reshape(-1, 2).astype(np.float64)
    left = data[:, 0]
    loud = np.flatnonzero(np.abs(left) > 1000)
    if len(loud) == 0:
        return "the recording is silent"
    tone = left[loud[0]: loud[-1] + 1]
    print(f"tone: {len(tone) / RATE:.2f} s from {loud[0] / RATE:.2f} s")
    gaps = feed_gaps(tone, loud[0])
    print(f"gaps in the feed below the driver: {len(gaps)}, {sum(g[1] for g in gaps)} samples in all")
    for at, length in gaps[:20]:
        print(f"  gap of {length} samples ({length * 1000 / RATE:.1f} ms) at {at:.3f} s")
    print(f"underruns of ours: {underruns}")
    if underruns:
        return f"the device counted {underruns} underruns"
    spectrum = np.abs(np.fft.rfft(tone * np.hanning(len(tone))))
    freqs = np.fft.rfftfreq(len(tone), 1.0 / RATE)
    fundamental = freqs[np.argmax(spectrum)]
    print(f"fundamental: {fundamental:.2f} Hz")
    if abs(fundamental - 440.0) > 2.0:
        return f"the fundamental is {fundamental:.2f} Hz"
    if len(tone) < RATE * (SECONDS - START_AND_STOP):
        return f"the tone lasts {len(tone) / RATE:.2f} s"
    return None


def main():
    if not shutil.which("pulseaudio") or not shutil.which("parec"):
        cannot_run("pulseaudio or parec is missing (packages pulseaudio, pulseaudio-utils)")
    failure = play_once(*sys.argv[1:])
    if failure:
        print(f"FAIL: {failure}")
        return 1
    print("OK")
    return 0


def play_once(wine_run, program, driver, out_dir, *extra):
    extra = list(extra)
    out_dir = os.path.abspath(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    runtime = os.path.join(out_dir, "pulse-" + driver)
    shutil.rmtree(runtime, ignore_errors=True)
    os.makedirs(runtime)
    raw_path = os.path.join(out_dir, driver + ".raw")
    daemon, env = start_daemon(runtime)
    failure = None
    try:
        rec = start_recorder(raw_path, env)
        try:
            time.sleep(0.5)
            play_env = player_env(env, runtime)
            played = subprocess.run(NICE + [wine_run, program, driver, str(SECONDS)] + extra, env=play_env, timeout=120 + SECONDS,
                                    capture_output=True, text=True)
            print(played.stdout, end="")
            print(played.stderr, end="", file=sys.stderr)
            time.sleep(0.5)
        finally:
            rec.terminate()
            rec.wait(timeout=10)
        if played.returncode == 77:
            cannot_run(f"no {driver} device under Wine")
        if played.returncode != 0:
            failure = f"the program ended with {played.returncode}"  # not tried again
        else:
            failure = check(raw_path, played.stdout, driver if not extra else None)
    finally:
        stop_pid(daemon)
    return failure


if __name__ == "__main__":
    sys.exit(main())
