#!/usr/bin/env python3
"""Checks what the delay tests of audio_tests wrote into the render folder (argument 1):

- diffuser-impulse.txt: the Diffuser Delay's impulse response against scipy.signal.lfilter of
  (g + z^-D) / (1 + g z^-D);
- delay-buffer.wav: a saved delay ring as sox and sndfile-info read it: 16-bit, mono, 1234 frames,
  root key 60 in the sampler chunk.

Exits 77 when the test program wrote neither file
(a skip; a failure where checks are required, testing/required_checks.py)."""
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
from scipy.signal import lfilter

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "testing"))
from required_checks import cannot_run  # noqa: E402

folder = Path(sys.argv[1])
impulse = folder / "diffuser-impulse.txt"
wav = folder / "delay-buffer.wav"
if not impulse.exists() and not wav.exists():
    cannot_run(f"neither {impulse} nor {wav} was written (the delay tests did not run)")

failed = False
if impulse.exists():
    lines = impulse.read_text().split("\n")
    head = lines[0].split()
    g, delay = float(head[1]), int(head[3])
    got = np.array([float(v) for v in lines[1:] if v.strip()])
    x = np.zeros(len(got))
    x[0] = 1.0
    b = np.zeros(delay + 1)
    a = np.zeros(delay + 1)
    b[0], b[delay] = g, 1.0
    a[0], a[delay] = 1.0, g
    want = lfilter(b, a, x)
    error = np.max(np.abs(got - want))
    if error > 1e-5:
        print(f"diffuser impulse differs from lfilter by {error}", file=sys.stderr)
        failed = True

if wav.exists():
    def sox(option):
        return subprocess.run(["sox", "--i", option, str(wav)], capture_output=True, text=True, check=True).stdout.strip()
    if sox("-b") != "16" or sox("-c") != "1" or sox("-s") != "1234":
        print(f"sox reads bits {sox('-b')}, channels {sox('-c')}, samples {sox('-s')}", file=sys.stderr)
        failed = True
    info = subprocess.run(["sndfile-info", str(wav)], capture_output=True, text=True, check=True).stdout
    wanted = [r"Channels\s*:\s*1\b", r"Frames\s*:\s*1234\b", r"Midi Note\s*:\s*60\b", r"Bit Width\s*:\s*16\b"]
    if not all(re.search(pattern, info) for pattern in wanted):
        print("sndfile-info:\n" + info, file=sys.stderr)
        failed = True

sys.exit(1 if failed else 0)
