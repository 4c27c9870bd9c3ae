#!/usr/bin/env python3
"""Checks the amplitude period of the WAV that the LFO render test wrote.

usage: check_lfo_render.py <render folder>

The instrument holds one note while a 2 Hz LFO moves the amp's level: the signal's envelope (the
RMS of 20 ms windows every 10 ms, after the note's attack and decay) must swing by at least a
third of its mean, and its autocorrelation must peak at 0.5 s (within 20 ms). Exit code 77 when
the test program wrote no render
(a skip; a failure where checks are required, testing/required_checks.py).
"""
import os
import sys
import wave

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "testing"))
from required_checks import cannot_run  # noqa: E402

RATE = 44100
HOP = 441  # 10 ms
WINDOW = 882  # 20 ms: several periods of the note
SETTLE = 0.3  # s: the envelope's attack and decay are over
EXPECTED_PERIOD = 0.5  # s
TOLERANCE = 0.02  # s


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getframerate() != RATE:
            raise SystemExit(f"{path}: expected 16-bit at {RATE} Hz")
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
        return data.reshape(-1, w.getnchannels())[:, 0] / 32768.0


def envelope(signal):
    starts = range(int(SETTLE * RATE), len(signal) - WINDOW, HOP)
    return np.array([np.sqrt(np.mean(signal[s : s + WINDOW] ** 2)) for s in starts])


def main():
    wav = os.path.join(sys.argv[1], "lfo_amp.wav")
    if not os.path.exists(wav):
        cannot_run(f"{wav} was not written (the render test did not run)")
    env = envelope(read_wav(wav))
    failures = []
    if len(env) < 150 or env.mean() < 1e-3:
        failures.append(f"the render holds no sound to measure ({len(env)} windows, mean {env.mean():.2g})")
    else:
        depth = (env.max() - env.min()) / env.mean()
        if depth < 1.0 / 3.0:
            failures.append(f"the amplitude swings by {depth:.2f} of its mean: the LFO does not move it")
        centred = env - env.mean()
        corr = np.correlate(centred, centred, mode="full")[len(centred) - 1 :]
        hop = HOP / RATE
        lo, hi = int(0.3 / hop), int(0.8 / hop)
        period = (lo + int(np.argmax(corr[lo:hi]))) * hop
        print(f"amplitude period {period:.3f} s, depth {depth:.2f}")
        if abs(period - EXPECTED_PERIOD) > TOLERANCE:
            failures.append(f"amplitude period {period:.3f} s, expected {EXPECTED_PERIOD} s")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
