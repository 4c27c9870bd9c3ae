#!/usr/bin/env python3
"""Writes the expected columns of the filter and equaliser graph curves, from the transfer
functions of the filters evaluated by scipy.signal.freqz:

    python3 make_filter_curves.py OUTPUT_FOLDER

filter_curves.txt holds one case per line:

    type rate_factor count height slots... ; values...

where slots are pairs "slot=value" of the module's entries and values hold one column each: the
height in pixels, "none" for a column beyond the axis limit, "skip" for a column whose level lies
on a clamp (not compared). Entries and the rate factor are float32, as the module keeps them.
"""
import os
import sys

import numpy as np
from scipy import signal

F = np.float32
OCTAVES = float(F(10.965784))
SLOPE = float(F(0.14476483))
LIMIT = float(F(3.0999999))
FM_TYPES = {301, 304, 306, 308, 310, 315, 317, 319}


def coefficient(t, e, rf):
    if t in (300, 302, 303, 305, 307, 309, 314):
        return float(e[0])
    if t == 301:
        return min(max(float(rf) * float(e[0]), 0.0), 1.0)
    if t in (304, 306, 308, 310, 315):
        f = float(rf) * float(e[0])
        fmax = float(e[5])
        return fmax if f > fmax else max(f, float(F(9.9999999e-13)))
    if t in (316, 318):
        return float(e[6])
    return float(e[0]) * float(e[4])  # 317, 319


def transfer(t, e, f):
    """(numerator, denominator, power of |H|^2, offset) of the type's curve."""
    if t in (300, 301, 302):
        return [f], [1.0, f - 1.0], 1, 0.6
    if t in (303, 304, 305, 306, 307, 308, 309, 310, 314, 315):
        q = float(e[4])
        if t in (305, 306):
            q = max(q, float(F(0.0099999998)))
        a = [1.0, f * (q + f) - 2.0, 1.0 - f * q]
        if t in (303, 304):
            return [f * f], a, 1, 0.6
        if t in (305, 306):
            return [f * f * q], a, 1, 0.8
        if t in (307, 308):
            return [f * f], a, 2, 0.6
        if t in (309, 310):
            return [1.0, -2.0, 1.0], a, 2, 0.6
        g = float(e[3])
        return [1.0 + q * g * f, ((1.0 - g) * q + f) * f - 2.0, 1.0 - f * q], a, 1, 0.6
    if t in (316, 317):
        g = float(e[1])
        return [g + 1.0, f - 1.0 - g], [1.0, f - 1.0], 1, 0.6
    g = float(e[3])  # 318, 319
    return [f * g + 1.0, f - 1.0], [1.0, f - 1.0], 1, 0.6


def case(t, entries, rf, count, height):
    e = {k: F(v) for k, v in entries.items()}
    e_get = {k: e.get(k, F(0)) for k in range(8)}
    rf = F(rf)
    f = coefficient(t, e_get, rf)
    b, a, power, offset = transfer(t, e_get, f)
    x = np.arange(count, dtype=np.float64) / count
    w = np.exp2(x * OCTAVES) * 10.0 * float(rf)
    _, h = signal.freqz(b, a, worN=w)
    g = power * np.log(np.abs(h) ** 2)
    out = []
    for wi, gi in zip(w, g):
        if wi > LIMIT:
            out.append("none")
        elif not np.isfinite(gi) or abs(gi) > 90.0:
            out.append("skip")
        else:
            out.append(repr((height - 1) * (gi * SLOPE + float(F(offset)))))
    slots = " ".join(f"{k}={float(v)!r}" for k, v in e.items())
    return f"{t} {float(rf)!r} {count} {height} {slots} ; {' '.join(out)}"


RF44 = 6.283 / 44100
RF22 = 6.283 / 22050
CASES = [
    (300, {0: 0.05}, RF44, 200, 101),
    (300, {0: 1.0}, RF44, 50, 101),      # flat at 60 %
    (301, {0: 1000.0}, RF44, 200, 101),
    (301, {0: 30000.0}, RF44, 100, 101),  # limited to 1
    (302, {0: 0.2}, RF44, 200, 101),
    (303, {0: 0.1, 4: 0.5}, RF44, 300, 201),
    (304, {0: 2000.0, 4: 0.3, 5: 1.2}, RF44, 300, 201),
    (304, {0: 40000.0, 4: 0.3, 5: 0.9}, RF44, 100, 201),  # above fmax
    (304, {0: 0.0, 4: 0.3, 5: 0.9}, RF44, 100, 201),      # floor 1e-12
    (305, {0: 0.3, 4: 0.2}, RF44, 300, 201),
    (305, {0: 0.3, 4: 0.001}, RF44, 100, 201),            # k raised to 0.01
    (306, {0: 3000.0, 4: 0.7, 5: 1.0}, RF44, 300, 201),
    (307, {0: 0.2, 4: 1.0}, RF44, 300, 201),
    (308, {0: 800.0, 4: 0.4, 5: 1.1}, RF44, 300, 201),
    (309, {0: 0.15, 4: 0.8}, RF44, 300, 201),
    (310, {0: 5000.0, 4: 1.2, 5: 1.3}, RF44, 300, 201),
    (314, {0: 0.1, 3: 2.5, 4: 0.4}, RF44, 300, 201),
    (315, {0: 1500.0, 3: 0.3, 4: 0.6, 5: 1.2}, RF44, 300, 201),
    (316, {1: 1.5, 6: 0.3}, RF44, 300, 201),
    (317, {0: 4000.0, 1: -0.5, 4: 0.00014247}, RF44, 300, 201),
    (318, {3: 2.0, 6: 0.05}, RF44, 300, 201),
    (319, {0: 200.0, 3: -0.7, 4: 0.00014247}, RF44, 300, 201),
    (300, {0: 0.05}, RF22, 400, 101),   # columns above about 10.9 kHz have no point
    (307, {0: 0.2, 4: 1.0}, RF22, 400, 101),
]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "filter_curves.txt"), "w") as out:
        for t, entries, rf, count, height in CASES:
            out.write(case(t, entries, rf, count, height) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
