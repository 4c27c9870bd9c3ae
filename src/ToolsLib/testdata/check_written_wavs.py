#!/usr/bin/env python3
"""Reads the WAV files that toolslib_tests wrote with other programs' readers: python soundfile
(libsndfile) and sox must give the samples the test lists, sndfile-info the root key and loop.

    python3 check_written_wavs.py WRITES_FOLDER

Each NAME.wav has NAME.txt beside it with the lines "channels C", "rate R", "root K",
"loop START END MODE" (END exclusive, MODE forward or alternating) and "samples ..." (interleaved
16-bit values). Exits 77 when the folder holds no such pair
(a skip; a failure where checks are required, testing/required_checks.py).
"""
import glob
import os
import re
import subprocess
import sys

import numpy as np
import soundfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "testing"))
from required_checks import cannot_run  # noqa: E402


def expectation(path):
    fields = {}
    with open(path) as text:
        for line in text:
            key, _, rest = line.strip().partition(" ")
            fields[key] = rest.split()
    return fields


def check(wav, want):
    failures = []
    channels, rate = int(want["channels"][0]), int(want["rate"][0])
    samples = np.array([int(v) for v in want["samples"]], dtype=np.int16)
    data, file_rate = soundfile.read(wav, dtype="int16", always_2d=True)
    if file_rate != rate or data.shape[1] != channels:
        failures.append(f"soundfile: {data.shape[1]} channels at {file_rate} Hz")
    elif not np.array_equal(data.reshape(-1), samples):
        failures.append("soundfile: samples differ")
    raw = subprocess.run(["sox", wav, "-t", "s16", "-"], check=True, capture_output=True).stdout
    if not np.array_equal(np.frombuffer(raw, dtype="<i2"), samples):
        failures.append("sox: samples differ")
    info = subprocess.run(["sndfile-info", wav], check=True, capture_output=True, text=True).stdout
    start, end, mode = int(want["loop"][0]), int(want["loop"][1]), want["loop"][2]
    loop_type = {"forward": 0, "alternating": 1}[mode]
    if not re.search(r"Midi Note\s*:\s*%d\b" % int(want["root"][0]), info):
        failures.append("sndfile-info: root key")
    pattern = r"Type\s*:\s*%d\s+Start\s*:\s*%d\s+End\s*:\s*%d\b" % (loop_type, start, end - 1)
    if not re.search(pattern, info):
        failures.append("sndfile-info: loop")
    return failures


def main():
    folder = sys.argv[1]
    pairs = [w for w in sorted(glob.glob(os.path.join(folder, "*.wav"))) if os.path.exists(w[:-4] + ".txt")]
    if not pairs:
        cannot_run(f"no NAME.wav with NAME.txt in {folder} (toolslib_tests wrote none)")
    bad = 0
    for wav in pairs:
        failures = check(wav, expectation(wav[:-4] + ".txt"))
        print(os.path.basename(wav), "ok" if not failures else "; ".join(failures))
        bad += bool(failures)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
