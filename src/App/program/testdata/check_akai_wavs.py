#!/usr/bin/env python3
"""Checks the WAV files that the Akai import test had the program write:

    check_akai_wavs.py OUT_DIR

OUT_DIR/akai holds them (the test's "AkaiPath" folder). sox --i must report for each file the
sample rate and channels of the Akai sample it came from: GRAND_C3__.wav, the stereo pair, 44100 Hz
and 2 channels; BELL.wav 22050 Hz and 1 channel; both 44100 frames.

OUT_DIR/monitor.raw is the null sink's recording (16-bit little-endian stereo at 44100 Hz) and
OUT_DIR/akai-notes.txt lists a line "HERTZ FIRST END" for each key played after the map editor's
import: the tone the imported sample plays at that key and the recording's frames that hold the
note. Each note's strongest frequency (numpy's FFT over a Hann window of its middle part) must lie
within 1 % of the tone's. Prints each finding; the exit code is 1 when any is wrong.
"""
import os
import subprocess
import sys

import numpy as np

RATE = 44100
PLAYED_KEYS = 2

EXPECTED = {"GRAND_C3__.wav": ("44100", "2"), "BELL.wav": ("22050", "1")}


def sox_info(path, switch):
    return subprocess.run(["sox", "--i", switch, path], capture_output=True, text=True, check=True).stdout.strip()


def strongest_frequency(samples):
    window = np.hanning(len(samples))
    spectrum = np.abs(np.fft.rfft(samples * window))
    spectrum[0] = 0.0
    peak = int(np.argmax(spectrum))
    if 0 < peak < len(spectrum) - 1:
        a, b, c = spectrum[peak - 1], spectrum[peak], spectrum[peak + 1]
        denominator = a - 2 * b + c
        offset = 0.5 * (a - c) / denominator if denominator != 0 else 0.0
    else:
        offset = 0.0
    return (peak + offset) * RATE / len(samples)


def check_played(out):
    notes = os.path.join(out, "akai-notes.txt")
    if not os.path.exists(notes):
        print("akai-notes.txt: missing")
        return 1
    raw = np.fromfile(os.path.join(out, "monitor.raw"), dtype="<i2")
    left = raw[0::2].astype(np.float64) / 32768.0
    entries = [line.split() for line in open(notes, encoding="ascii").read().split("\n") if line.strip()]
    wrong = 0
    if len(entries) != PLAYED_KEYS:
        print(f"akai-notes.txt lists {len(entries)} notes, not {PLAYED_KEYS}")
        wrong += 1
    for hertz, first, end in entries:
        expected, first, end = float(hertz), int(first), int(end)
        part = left[first:end]
        middle = part[len(part) // 4: len(part) * 3 // 4]
        found = strongest_frequency(middle) if len(middle) >= 8192 else 0.0
        ok = abs(found - expected) <= expected * 0.01
        print(f"imported sample at {expected:.1f} Hz: heard at {found:.2f} Hz: {'ok' if ok else 'WRONG'}")
        wrong += 0 if ok else 1
    return wrong


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = os.path.join(sys.argv[1], "akai")
    wrong = 0
    for name, (rate, channels) in EXPECTED.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            print(f"{name}: missing")
            wrong += 1
            continue
        found = (sox_info(path, "-r"), sox_info(path, "-c"), sox_info(path, "-s"))
        print(f"{name}: {found[0]} Hz, {found[1]} channels, {found[2]} frames")
        if found != (rate, channels, "44100"):
            print(f"{name}: expected {rate} Hz, {channels} channels, 44100 frames")
            wrong += 1
    wrong += check_played(sys.argv[1])
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
