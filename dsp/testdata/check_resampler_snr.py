#!/usr/bin/env python3
"""Measures the signal-to-noise ratio of the resampler's sine renders.

usage: check_resampler_snr.py <render folder>

dsp_tests writes a 1 kHz sine (amplitude 0.5, 44.1 kHz, one second) converted 2:1 and 1:2 as raw
little-endian floats. A sine of 1 kHz at the output rate (with any amplitude, phase and offset) is
fitted by least squares after the first 64 samples; what the fit leaves is the noise: aliases,
images and rounding. Exit code 77 when the test program wrote no render
(a skip; a failure where checks are required, testing/required_checks.py).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from required_checks import cannot_run  # noqa: E402

INPUT_RATE = 44100
FREQUENCY = 1000.0
# (file, output rate, floor in dB). 2:1 is a linear filter that leaves a 1 kHz sine a sine: only
# rounding remains. 1:2 gives every input twice (once filtered, once as it is), a sample-and-hold
# whose image at 43.1 kHz stands about 29 dB below the tone.
RENDERS = [("sine_2to1.f32", INPUT_RATE // 2, 120.0), ("sine_1to2.f32", INPUT_RATE * 2, 27.0)]


def snr_db(signal, rate):
    t = np.arange(len(signal)) / rate
    basis = np.column_stack([np.sin(2 * np.pi * FREQUENCY * t), np.cos(2 * np.pi * FREQUENCY * t), np.ones_like(t)])
    coef, *_ = np.linalg.lstsq(basis, signal, rcond=None)
    fit = basis @ coef
    noise = signal - fit
    return 10 * np.log10(np.sum(fit**2) / np.sum(noise**2))


def main():
    folder = sys.argv[1]
    failures = 0
    for name, rate, floor in RENDERS:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            cannot_run(f"{path} was not written (the render test did not run)")
        signal = np.fromfile(path, dtype="<f4").astype(np.float64)[64:]
        snr = snr_db(signal, rate)
        ok = snr >= floor
        failures += 0 if ok else 1
        print(f"{name}: SNR {snr:.1f} dB (floor {floor:.0f} dB) {'ok' if ok else 'BELOW THE FLOOR'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
