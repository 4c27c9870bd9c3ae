#!/usr/bin/env python3
"""Plays the OSC-driven sawtooth of tessorn_osc_play through MME into a PulseAudio null sink,
moves its pitch with oscsend and finds both tones in the recording of the sink's monitor.

    osc_null_sink.py WINE_RUN PROGRAM OUT_DIR

The daemon, the recorder and the player start as in the device library's null-sink check
(ksa/testdata/play_null_sink.py, whose helpers this script uses). Once the program reports that it
plays, oscsend sends "/pitch" 69.0 and, a second and a half later, 81.0. numpy then finds the
fundamental of every quarter second of the recording: a run of windows at 440 Hz must come before a
run at 880 Hz. Dropouts of Wine's PulseAudio feed only shorten the windows' runs, so they are not
judged here. Exit code 77 when PulseAudio, parec or oscsend is missing or the machine has no MME
device (a skip; a failure where checks are required, testing/required_checks.py).
"""
import os
import shutil
import socket
import subprocess
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "ksa", "testdata"))
import play_null_sink as sink  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "testing"))
from required_checks import cannot_run  # noqa: E402

RATE = sink.RATE
SECONDS = 6
WINDOW = RATE // 4


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def send_pitch(port, pitch):
    subprocess.run(["oscsend", "localhost", str(port), "/pitch", "f", str(pitch)], check=True, timeout=10)
    print(f"sent /pitch {pitch}")


def fundamentals(raw_path):
    """The fundamental of each quarter second that holds a tone (None for quiet ones)."""
    data = np.fromfile(raw_path, dtype="<i2")
    data = data[: len(data) // 2 * 2].reshape(-1, 2).astype(np.float64)
    left = data[:, 0]
    found = []
    for start in range(0, len(left) - WINDOW + 1, WINDOW):
        window = left[start: start + WINDOW]
        if np.max(np.abs(window)) < 1000:
            found.append(None)
            continue
        spectrum = np.abs(np.fft.rfft((window - np.mean(window)) * np.hanning(WINDOW)))
        freqs = np.fft.rfftfreq(WINDOW, 1.0 / RATE)
        spectrum[freqs < 100.0] = 0.0  # the pitch before the first message (pitch 0, 8 Hz)
        found.append(float(freqs[np.argmax(spectrum)]))
    return found


def check(found):
    near = lambda f, target: f is not None and abs(f - target) <= 8.0  # noqa: E731 (4 Hz bins)
    low = [i for i, f in enumerate(found) if near(f, 440.0)]
    high = [i for i, f in enumerate(found) if near(f, 880.0)]
    print("windows:", " ".join("-" if f is None else f"{f:.0f}" for f in found))
    if len(low) < 2:
        return "no 440 Hz tone after the first message"
    if len(high) < 2:
        return "no 880 Hz tone after the second message"
    if max(low) > min(high):
        return "the 440 Hz tone does not end before the 880 Hz tone"
    return None


def main():
    wine_run, program, out_dir = sys.argv[1:4]
    for tool in ("pulseaudio", "parec", "oscsend"):
        if not shutil.which(tool):
            cannot_run(f"{tool} is missing (packages pulseaudio, pulseaudio-utils, liblo-tools)")
    out_dir = os.path.abspath(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    runtime = os.path.join(out_dir, "pulse-osc")
    shutil.rmtree(runtime, ignore_errors=True)
    os.makedirs(runtime)
    raw_path = os.path.join(out_dir, "osc.raw")
    port = free_udp_port()
    daemon, env = sink.start_daemon(runtime)
    try:
        rec = sink.start_recorder(raw_path, env)
        try:
            player = subprocess.Popen(sink.NICE + [wine_run, program, str(SECONDS), str(port)],
                                      env=sink.player_env(env, runtime),
                                      stdout=subprocess.PIPE, text=True)
            output = []
            started = False
            for line in player.stdout:
                output.append(line)
                print(line, end="")
                if line.strip() == "playing":
                    started = True
                    break
            if started:
                time.sleep(1.0)
                send_pitch(port, 69.0)
                time.sleep(1.5)
                send_pitch(port, 81.0)
            rest, _ = player.communicate(timeout=120)
            print(rest, end="")
            output.append(rest)
        finally:
            rec.terminate()
            rec.wait(timeout=10)
    finally:
        sink.stop_pid(daemon)
    if player.returncode == 77:
        cannot_run("no MME device under Wine")
    if player.returncode != 0 or not started:
        print(f"FAIL: the program ended with {player.returncode}")
        return 1
    failure = check(fundamentals(raw_path))
    if failure:
        print("FAIL: " + failure)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
