#!/usr/bin/env python3
"""Checks the recordings that the disk-streaming tests of toolslib_tests wrote into the render folder
(argument 1), stream-record-<frames>.wav: sox reports 16-bit stereo at 44100 Hz with exactly that
many frames, and python soundfile (or, where it is not installed, the wave module) reads the
same samples: frame i of the left channel holds
trunc(((i % 1000) / 1000 - 0.5) * 32768) (frame 0: 32767, limited from 1.5), the right one its
negation.

Exits 77 when the test program wrote none
(a skip; a failure where checks are required, testing/required_checks.py)."""
import re
import subprocess
import sys
from pathlib import Path

import wave

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "testing"))
from required_checks import cannot_run  # noqa: E402

try:
    import soundfile
except ImportError:
    soundfile = None


def read_int16(path):
    """The samples as an int16 array of frames x channels."""
    if soundfile is not None:
        return soundfile.read(str(path), dtype="int16")[0]
    with wave.open(str(path)) as w:
        raw = w.readframes(w.getnframes())
        return np.frombuffer(raw, dtype="<i2").reshape(-1, w.getnchannels())

folder = Path(sys.argv[1])
files = sorted(folder.glob("stream-record-*.wav"))
if not files:
    cannot_run(f"no stream-record-*.wav in {folder} (the streaming tests did not run)")

failed = False
for wav in files:
    frames = int(re.search(r"stream-record-(\d+)\.wav", wav.name).group(1))
    samples = int(subprocess.run(["sox", "--i", "-s", str(wav)], capture_output=True, text=True, check=True).stdout)
    channels = int(subprocess.run(["sox", "--i", "-c", str(wav)], capture_output=True, text=True, check=True).stdout)
    bits = subprocess.run(["sox", "--i", "-b", str(wav)], capture_output=True, text=True, check=True).stdout.strip()
    rate = subprocess.run(["sox", "--i", "-r", str(wav)], capture_output=True, text=True, check=True).stdout.strip()
    if (samples, channels, bits, rate) != (frames, 2, "16", "44100"):
        print(f"{wav.name}: sox reads {samples} frames, {channels} channels, {bits} bits, {rate} Hz", file=sys.stderr)
        failed = True
        continue
    data = read_int16(wav).astype(np.int64)
    i = np.arange(frames)
    left = np.trunc(((i % 1000).astype(np.float32) / np.float32(1000.0) - np.float32(0.5)) * np.float32(32768.0))
    left[0] = 32767
    if data.shape != (frames, 2) or np.max(np.abs(data[:, 0] - left)) > 1 or np.max(np.abs(data[:, 1] + left)) > 1:
        print(f"{wav.name}: the reader finds other samples", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
