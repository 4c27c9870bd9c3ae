#!/usr/bin/env python3
"""Writes the WAV files that mod_tests loads into tables, made by sox from raw samples:

    python3 make_table_wavs.py OUTPUT_FOLDER

    stereo16.wav: 16-bit stereo at 8000 Hz, left 16384, -16384, 8192, 0;
                  right 0, 16384, -8192, -32768 (channel means 0.25, 0, 0, -0.5)
    mono24.wav:   24-bit mono at 22050 Hz, 0x400000, -0x200000, 0x100000 (0.5, -0.25, 0.125)
    saw220.wav:   16-bit mono at 44100 Hz, one second of sox's 220 Hz sawtooth at half scale (periods
                  of 200.45 frames, for the analysis marks the grain players follow)
"""
import os
import struct
import subprocess
import sys


def sox_from_raw(raw, out, rate, bits, channels):
    subprocess.run(["sox", "-t", "raw", "-r", str(rate), "-e", "signed-integer", "-b", str(bits),
                    "-c", str(channels), "-L", raw, out], check=True)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    raw = os.path.join(folder, "samples.raw")
    left = [16384, -16384, 8192, 0]
    right = [0, 16384, -8192, -32768]
    with open(raw, "wb") as f:
        for l, r in zip(left, right):
            f.write(struct.pack("<hh", l, r))
    sox_from_raw(raw, os.path.join(folder, "stereo16.wav"), 8000, 16, 2)
    with open(raw, "wb") as f:
        for v in [0x400000, -0x200000, 0x100000]:
            f.write(struct.pack("<i", v)[:3])
    sox_from_raw(raw, os.path.join(folder, "mono24.wav"), 22050, 24, 1)
    os.remove(raw)
    subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", os.path.join(folder, "saw220.wav"),
                    "synth", "1", "sawtooth", "220", "vol", "0.5"], check=True)


if __name__ == "__main__":
    main(sys.argv[1])
