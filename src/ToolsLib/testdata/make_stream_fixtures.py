#!/usr/bin/env python3
"""Writes the audio files that the disk-streaming tests play, made by sox from raw 16-bit samples,
into the given folder:

- stream_ramp.wav and stream_ramp.aif: 16-bit stereo, 48000 Hz, 100003 frames (more than the
  streams' read-ahead ring, and no multiple of any block), frame i holding
  left = (i % 30011) - 15000 and right = 15000 - (i % 29989);
- stream_short.wav: 16-bit mono, 44100 Hz, 1000 frames, frame i holding (i * 37) % 20000 - 10000.
"""
import os
import subprocess
import sys

import numpy as np


def sox(raw, rate, channels, out):
    subprocess.run(["sox", "-t", "raw", "-r", str(rate), "-e", "signed", "-b", "16", "-c", str(channels),
                    "-L", raw, out], check=True)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    i = np.arange(100003, dtype=np.int64)
    ramp = np.empty((len(i), 2), dtype="<i2")
    ramp[:, 0] = (i % 30011) - 15000
    ramp[:, 1] = 15000 - (i % 29989)
    raw = os.path.join(folder, "stream_ramp.raw")
    ramp.tofile(raw)
    sox(raw, 48000, 2, os.path.join(folder, "stream_ramp.wav"))
    sox(raw, 48000, 2, os.path.join(folder, "stream_ramp.aif"))
    k = np.arange(1000, dtype=np.int64)
    short = ((k * 37) % 20000 - 10000).astype("<i2")
    raw = os.path.join(folder, "stream_short.raw")
    short.tofile(raw)
    sox(raw, 44100, 1, os.path.join(folder, "stream_short.wav"))


if __name__ == "__main__":
    main()
