#!/usr/bin/env python3
"""Checks the shaper signals that mod_tests rendered (ShaperRenders_test) against independent numpy
models:

- freq_divider_*: a Frequency Divider with C+ = C- = count on a sine of `period` samples; the
  output's spectrum (numpy FFT, Hann window, after the start-up) peaks at the sine's frequency
  divided by count, and not at the sine's own frequency.
- saturator2_*: the Saturator 2's output over the inputs -4 .. 4 (step 0.01) after its voice was
  reset and the control inputs "LA", "KH", "KHA" and "Offs" arrived in that order; the curve
  parameters are modelled in 32-bit floats as the control routines store them, the curve in double
  precision, and every sample must match to 1e-6.

usage: check_shaper_renders.py RENDER_FOLDER

Each render is <name>.f32 (little-endian float32) with <name>.txt ("key value" lines).
Prints one line per check and exits non-zero when one fails or a render is missing.
"""
import glob
import os
import sys

import numpy as np

from render_checks import F32, FAILURES, check, load


# ---------------------------------------------------------------------------------------------
# Frequency Divider


def check_divider(name, info, data):
    period = info["period"]
    count = info["count"]
    tail = data[len(data) // 4:].astype(np.float64)
    tail = tail - tail.mean()
    spectrum = np.abs(np.fft.rfft(tail * np.hanning(len(tail))))
    freqs = np.fft.rfftfreq(len(tail))
    peak = freqs[int(np.argmax(spectrum))]
    expected = 1.0 / (period * count)
    bin_width = 1.0 / len(tail)
    check(name + " peak", abs(peak - expected) <= bin_width,
          "peak at %.6f cycles/sample, expected %.6f" % (peak, expected))
    # Nothing left at the sine's own frequency: a square wave at half of it has odd harmonics only.
    at_input = spectrum[int(round((1.0 / period) / bin_width))]
    check(name + " no input frequency", at_input < 1e-3 * spectrum.max(),
          "%.3g at the input frequency against a peak of %.3g" % (at_input, spectrum.max()))


# ---------------------------------------------------------------------------------------------
# Saturator 2


def clamp(x, low, high):
    """Ordered comparisons: below the lower bound the lower bound, else above the upper one the
    upper one; NaN passes unchanged."""
    x = F32(x)
    if x < low:
        return F32(low)
    if x > high:
        return F32(high)
    return x


class Saturator2Voice:
    """The curve parameters of one voice, each a 32-bit float, named as the control inputs define
    them: offset, K+/W+/S+/positive compensation, K-/W-/S-/negative compensation, the levels L+ and
    L-, KH, KHA and the knee hardness of each side h+ and h-."""

    def __init__(self):
        self.offset = F32(0.0)
        self.kp = self.wp = self.sp = self.cp = F32(0.0)
        self.kn = self.wn = self.sn = self.cn = F32(0.0)
        self.lp = self.ln = F32(0.0)
        self.kh = self.kha = F32(0.0)
        self.hp = self.hn = F32(0.0)

    def reset(self):
        self.lp, self.ln = F32(2.0), F32(-2.0)
        self.kh, self.kha = F32(0.0), F32(0.0)
        self.shape()
        self.compensate()

    def curve(self, x):
        """The curve of the control-input definition: identity below the knee, bent over the width
        to the level beyond it."""
        x = F32(x)
        if x >= 0:
            u = F32(x - self.kp)
            if u > self.wp:
                u = self.wp
            v = F32((u + abs(u)) * self.sp)
            return F32(self.kp + u * (F32(1.0) + (v - F32(8.0)) * v * v / F32(128.0)))
        u = F32(x - self.kn)
        if u < self.wn:
            u = self.wn
        v = F32((u - abs(u)) * self.sn)
        return F32(self.kn + u * (F32(1.0) + (v - F32(8.0)) * v * v / F32(128.0)))

    def shape(self):
        self.kp = F32(self.lp * self.hp)
        self.kn = F32(self.ln * self.hn)
        dp = F32(self.lp - self.kp)
        dn = F32(self.ln - self.kn)
        self.sp = F32(F32(1.0) / dp)
        self.sn = F32(F32(1.0) / dn)
        self.wp = F32(F32(2.0) * dp)
        self.wn = F32(F32(2.0) * dn)

    def compensate(self):
        c = self.curve(-self.offset)
        self.cp = F32(self.kp - c)
        self.cn = F32(self.kn - c)

    def knee(self):
        self.hp = F32(self.kh * (F32(1.0) - max(self.kha, F32(0.0))))
        self.hn = F32(self.kh * (F32(1.0) + min(self.kha, F32(0.0))))

    def level_asymmetry(self, x):
        a = clamp(x, F32(-0.99), F32(0.99))
        self.lp = F32(F32(2.0) * (F32(1.0) - max(a, F32(0.0))))
        self.ln = F32(F32(-2.0) * (F32(1.0) + min(a, F32(0.0))))
        self.shape()
        self.compensate()

    def knee_hardness(self, x):
        self.kh = clamp(x, F32(-0.99), F32(0.99))
        self.knee()
        self.shape()
        self.compensate()

    def knee_asymmetry(self, x):
        self.kha = clamp(x, F32(-1.0), F32(1.0))
        self.knee()
        self.shape()
        self.compensate()

    def set_offset(self, x):
        self.offset = F32(x)
        self.compensate()

    def audio(self, signal):
        """The audio step, in double precision: x = signal - offset; each side limits the distance
        past its knee to its width, bends it and adds its output offset."""
        x = float(signal) - float(self.offset)
        if x >= 0.0:
            w = x - float(self.kp)
            if not w <= float(self.wp):
                w = float(self.wp)
            g = (abs(w) + w) * float(self.sp)
            return w * (1.0 + (g - 8.0) * g * g * 0.0078125) + float(self.cp)
        w = x - float(self.kn)
        if not w >= float(self.wn):
            w = float(self.wn)
        g = (w - abs(w)) * float(self.sn)
        return w * (1.0 + (g - 8.0) * g * g * 0.0078125) + float(self.cn)


def check_saturator2(name, info, data):
    voice = Saturator2Voice()
    voice.reset()
    voice.level_asymmetry(info["la"])
    voice.knee_hardness(info["kh"])
    voice.knee_asymmetry(info["kha"])
    voice.set_offset(info["offs"])
    first = int(info["first"])
    inputs = [F32(i) * F32(0.01) for i in range(first, first + len(data))]
    model = np.array([voice.audio(x) for x in inputs])
    error = np.max(np.abs(model - data.astype(np.float64)))
    check(name, error <= 1e-6, "largest difference %.3g over %d inputs" % (error, len(data)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    expected = ["freq_divider_mono", "freq_divider_poly"] + [
        "saturator2_%s_%s" % (setting, form)
        for setting in ("plain", "asymmetric", "hard", "clamped") for form in ("mono", "poly")]
    present = {os.path.basename(p)[:-4] for p in glob.glob(os.path.join(folder, "*.txt"))}
    for name in expected:
        if name not in present:
            check(name, False, "no render")
            continue
        info, data = load(os.path.join(folder, name))
        if name.startswith("freq_divider"):
            check_divider(name, info, data)
        else:
            check_saturator2(name, info, data)
    if FAILURES:
        sys.exit("%d check(s) failed" % len(FAILURES))


if __name__ == "__main__":
    main()
