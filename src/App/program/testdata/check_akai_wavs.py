#!/usr/bin/env python3
"""Checks the WAV files that the Akai import test had the program write:

    check_akai_wavs.py OUT_DIR

OUT_DIR/akai holds them (the test's "AkaiPath" folder). sox --i must report for each file the
sample rate and channels of the Akai sample it came from: GRAND_C3__.wav, the stereo pair, 44100 Hz
and 2 channels; BELL.wav 22050 Hz and 1 channel; both 44100 frames. Prints each finding; the exit
code is 1 when any is wrong.
"""
import os
import subprocess
import sys

EXPECTED = {"GRAND_C3__.wav": ("44100", "2"), "BELL.wav": ("22050", "1")}


def sox_info(path, switch):
    return subprocess.run(["sox", "--i", switch, path], capture_output=True, text=True, check=True).stdout.strip()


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
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
