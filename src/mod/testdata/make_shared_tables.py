#!/usr/bin/env python3
"""Writes the expected contents of the program-wide lookup tables (sine, pitch ratio, their slopes
and the two curve tables) as raw little-endian float32 files, for the tests of src/mod (mod_tests).

usage: make_shared_tables.py OUTPUT_FOLDER

The model is independent of the program: every transcendental value is evaluated in decimal
arithmetic to 60 digits and rounded once to the nearest float32, and every step that the program
does in single precision (the constants, the slopes) is done here with numpy.float32, in the same
order.

Files (float32, little-endian):
  sine.bin              257 entries  sin(i * 6.2831855f * 0.00390625f)
  sine_slope.bin        257 entries  sine[i+1] - sine[i]; entry 256 repeats entry 0
  pitch_ratio.bin      2401 entries  2 ** ((i - 1200) * 0.016666668f); entry 0 = 2 ** -20
  pitch_ratio_slope.bin 2400 entries pitch[i+1] - pitch[i]
  curve_a.bin, curve_b.bin  121 entries each: the stored curve values, row by row
"""
import os
import sys
from decimal import Decimal, getcontext
from fractions import Fraction

import numpy as np

getcontext().prec = 60

F32 = np.float32
SINE_STEP = F32(6.2831855)
SINE_SCALE = F32(0.00390625)
PITCH_STEP = F32(0.016666668)


def exact(value):
    """The exact rational value of a float32 or float."""
    return Fraction(float(value))


def dec(fraction):
    return Decimal(fraction.numerator) / Decimal(fraction.denominator)


def to_f32(value):
    """A decimal value rounded once to the nearest float32 (ties to even)."""
    candidate = F32(float(value))  # within one float32 step of the answer
    best = None
    for c in (np.nextafter(candidate, F32(-np.inf)), candidate, np.nextafter(candidate, F32(np.inf))):
        err = abs(dec(exact(c)) - value)
        if best is None or err < best[0] or (err == best[0] and (c.view(np.uint32) & 1) == 0):
            best = (err, c)
    return best[1]


PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494459")
LN2 = Decimal(2).ln()


def sin(x):
    """sin of a decimal value in [0, 2 pi] by its Taylor series."""
    x = x - 2 * PI if x > PI else x  # |x| <= pi
    term, total, n = x, x, 1
    while abs(term) > Decimal(10) ** -58:
        term = -term * x * x / ((2 * n) * (2 * n + 1))
        total += term
        n += 1
    return total


def sine_tables():
    sine = [F32(0)] * 257
    slope = [F32(0)] * 257
    for i in range(1, 257):
        # The argument is taken in extended precision from the two single-precision constants.
        arg = Fraction(i) * exact(SINE_STEP) * exact(SINE_SCALE)
        sine[i] = to_f32(sin(dec(arg)))
        slope[i - 1] = F32(sine[i] - sine[i - 1])
    slope[256] = slope[0]
    return sine, slope


def pitch_tables():
    pitch = [F32(0)] * 2401
    slope = [F32(0)] * 2400
    pitch[0] = F32(2.0 ** -20)
    for i in range(1, 2401):
        exponent = Fraction(i - 1200) * exact(PITCH_STEP)
        pitch[i] = to_f32((dec(exponent) * LN2).exp())
        slope[i - 1] = F32(pitch[i] - pitch[i - 1])
    return pitch, slope


CURVE_A = [
    [0, 0.28179, 0.50392, 0.67389, 0.79907, 0.88669, 0.94379, 0.97723, 0.99363, 0.99928, 1],
    [0, 0.26786, 0.48407, 0.65359, 0.78162, 0.87363, 0.93532, 0.97267, 0.99182, 0.99893, 1],
    [0, 0.26856, 0.48734, 0.65972, 0.78975, 0.88224, 0.94279, 0.97777, 0.99423, 0.99942, 1],
    [0, 0.27649, 0.50324, 0.68189, 0.81531, 0.90772, 0.96477, 0.99359, 1.00275, 1.00181, 1],
    [0, 0.28623, 0.52349, 0.71124, 0.85073, 0.94503, 0.9993, 1.02091, 1.01969, 1.0079, 1],
    [0, 0.29479, 0.54314, 0.74218, 0.89103, 0.99094, 1.04567, 1.06171, 1.0489, 1.02123, 1],
    [0, 0.30096, 0.56004, 0.77212, 0.93399, 1.04458, 1.10525, 1.12022, 1.09724, 1.04906, 1],
    [0, 0.30477, 0.57404, 0.80089, 0.97993, 1.10753, 1.18205, 1.20407, 1.17679, 1.10642, 1],
    [0, 0.30704, 0.58651, 0.83036, 1.03154, 1.18417, 1.28356, 1.32609, 1.30851, 1.22458, 1],
    [0, 0.30915, 0.6, 0.86424, 1.09408, 1.28234, 1.42234, 1.50739, 1.52901, 1.46875, 1],
    [0, 0.31287, 0.61803, 0.90798, 1.17557, 1.41421, 1.61803, 1.78201, 1.90211, 1.97538, 1],
]

CURVE_B = [
    [2, 1.71821, 1.49608, 1.32611, 1.20093, 1.11331, 1.05621, 1.02277, 1.00637, 1.00072, 1],
    [1.91498, 1.67581, 1.48093, 1.32643, 1.20819, 1.12193, 1.06314, 1.02696, 1.00814, 1.00107, 1],
    [1.70715, 1.531, 1.38353, 1.26343, 1.16909, 1.0987, 1.05009, 1.02033, 1.0055, 1.00057, 1],
    [1.45825, 1.34133, 1.24241, 1.16103, 1.09683, 1.04942, 1.0181, 1.0014, 0.99642, 0.99816, 1],
    [1.21543, 1.14522, 1.0866, 1.03954, 1.00412, 0.9806, 0.96907, 0.96905, 0.97842, 0.99199, 1],
    [0.99227, 0.95591, 0.9278, 0.90798, 0.8968, 0.89479, 0.90257, 0.92044, 0.94731, 0.9785, 1],
    [0.78587, 0.77299, 0.76648, 0.76669, 0.77413, 0.78964, 0.81432, 0.84938, 0.89542, 0.95031, 1],
    [0.58928, 0.59101, 0.59814, 0.61116, 0.63087, 0.65844, 0.69558, 0.74466, 0.80887, 0.89204, 1],
    [0.39527, 0.40389, 0.41692, 0.43503, 0.45924, 0.49105, 0.53275, 0.588, 0.6631, 0.77138, 1],
    [0.1992, 0.2072, 0.21803, 0.23231, 0.25094, 0.27533, 0.30773, 0.35206, 0.41611, 0.52063, 1],
    [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1],
]


def curve(rows):
    assert len(rows) == 11 and all(len(r) == 11 for r in rows)
    return [F32(v) for row in rows for v in row]


def write(folder, name, values):
    data = np.array(values, dtype="<f4")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.tobytes())


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    sine, sine_slope = sine_tables()
    pitch, pitch_slope = pitch_tables()
    # Checks of the model itself against the known points of the formulas.
    assert sine[64] == F32(1) and abs(float(sine[128])) < 1e-6 and sine_slope[256] == sine_slope[0]
    # The single-precision step lies a little above 1/60: entry 1140 falls one float32 step below
    # 0.5, and the top entry is 2 ** 20 + 0.75.
    assert pitch[1200] == F32(1) and pitch[1260] == F32(2)
    assert pitch[1140] == np.nextafter(F32(0.5), F32(0))
    assert pitch[2400] == F32(1048576.75), pitch[2400]
    write(folder, "sine.bin", sine)
    write(folder, "sine_slope.bin", sine_slope)
    write(folder, "pitch_ratio.bin", pitch)
    write(folder, "pitch_ratio_slope.bin", pitch_slope)
    write(folder, "curve_a.bin", curve(CURVE_A))
    write(folder, "curve_b.bin", curve(CURVE_B))


if __name__ == "__main__":
    main()
