#!/usr/bin/env python3
"""Checks the impulse and step responses of the filter kernels that mod_tests rendered
(FilterKernels_test) against scipy.signal.lfilter on the transfer functions of the recurrences.

usage: check_filter_kernel_renders.py RENDER_FOLDER

Each render is kernel_<name>_impulse or kernel_<name>_step: <name>.f32 (little-endian float32) with
<name>.txt ("key value" lines: the frame count, the type, the array the render shows, the F input,
the rate factor and the voice's arrays slot0, slot1, ... as the events left them). The FM types'
coefficient is formed here as the kernel forms it: (Hz + F) x rate in single precision, held
between 0 and the voice's limit. Prints one line per check and exits non-zero when one fails.
"""
import glob
import os
import sys

import numpy as np
from scipy.signal import lfilter

from render_checks import F32, FAILURES, check, load


# The recurrences, with z^-1 the previous sample:
# One pole, coefficient g: LP = g / (1 - (1 - g) z^-1); HP = x - z^-1 LP = (1 - z^-1) / (same).
# Allpass, coefficient c: Out = (c - 1 + z^-1) / (1 + (c - 1) z^-1).
# State-variable step (f, d): hp = u - d bp[n-1] - lp[n-1]; bp = bp[n-1] + f hp; lp = lp[n-1] + f bp.
#   With D = 1 + (f d + f^2 - 2) z^-1 + (1 - f d) z^-2: HP = (1 - z^-1)^2 / D, BP = f (1 - z^-1) / D,
#   LP = f^2 / D. Two stages in series multiply.
# Notch step: the state-variable step driven by d u; N = u - z^-1 BP = (1 + (f^2 - 2) z^-1 + z^-2) / D.
# Peak: out = x + k BP of the notch step.
# Shelves, one-pole low-pass with coefficient c: high out = x + k (x - z^-1 LP); low out = x + k LP.
# Differentiator: r (1 - z^-1). Integrator: r / (1 - z^-1).

DIFF = [1.0, -1.0]


def poly(*factors):
    out = np.array([1.0])
    for f in factors:
        out = np.convolve(out, f)
    return out


def guarded(info, scale, limit):
    c = (F32(info["slot0"]) + F32(info["f"])) * F32(scale)
    return float(min(max(c, F32(0.0)), F32(limit)))


def transfer(info):
    s = lambda k: float(F32(info["slot%d" % k]))
    t = int(info["type"])
    out = int(info["array"])
    rate = float(F32(info["rate"]))
    if t in (300, 301):
        g = s(0) if t == 300 else float((F32(info["slot0"]) + F32(info["f"])) * F32(rate))
        assert 0.0 <= g <= 1.0
        a = [1.0, -(1.0 - g)]
        return ([g], a) if out == 2 else (DIFF, a)
    if t == 302:
        c = s(0)
        return [c - 1.0, 1.0], [1.0, c - 1.0]
    if 303 <= t <= 310 or t in (314, 315):
        fm = t in (304, 306, 308, 310, 315)
        f = guarded(info, rate, s(5)) if fm else s(0)
        d = s(4)
        D = [1.0, f * d + f * f - 2.0, 1.0 - f * d]
        hp, bp, lp = poly(DIFF, DIFF), poly(DIFF) * f, np.array([f * f])
        if t in (303, 304):
            return {1: hp, 2: bp, 3: lp}[out], D
        if t in (305, 306):
            if out in (9, 6):
                return [1.0, f * f - 2.0, 1.0], D
            return {1: hp * d, 2: bp * d, 3: lp * d}[out], D
        if t in (307, 308):
            second = {9: hp, 6: hp, 10: bp, 7: bp, 11: lp, 8: lp}[out]
            return poly(lp, second), poly(D, D)
        if t in (309, 310):
            second = {9: hp, 6: hp, 10: bp, 7: bp, 11: lp, 8: lp}[out]
            return poly(hp, second), poly(D, D)
        k = s(3)
        return np.add(D, [k * f * d, -k * f * d, 0.0]), D
    if t in (316, 317, 318, 319):
        c = s(6) if t in (316, 318) else guarded(info, s(4), s(5))
        k = s(1) if t in (316, 317) else s(3)
        a = [1.0, -(1.0 - c)]
        if t in (316, 317):
            return [1.0 + k, -(1.0 - c) - k], a
        return [1.0 + k * c, -(1.0 - c)], a
    if t == 320:
        return [rate, -rate], [1.0]
    if t == 321:
        return [rate], [1.0, -1.0]
    raise ValueError(t)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    paths = sorted(p[:-4] for p in glob.glob(os.path.join(sys.argv[1], "kernel_*.txt")))
    check("filter kernel renders present", len(paths) >= 40, "%d renders" % len(paths))
    for path in paths:
        name = os.path.basename(path)
        info, data = load(path)
        b, a = transfer(info)
        x = np.zeros(len(data)) if name.endswith("_impulse") else np.ones(len(data))
        x[0] = 1.0
        ref = lfilter(b, a, x)
        peak = float(np.max(np.abs(ref)))
        diff = float(np.max(np.abs(ref - data.astype(np.float64))))
        # The integrator's step response is a sum of 2048 rounded terms: its error grows with it.
        tolerance = 3e-5 if name == "kernel_integrator_step" else 1e-5
        check(name, peak > 1e-3 and diff <= tolerance * peak,
              "max difference %.3g, relative %.3g (peak %.3g)" % (diff, diff / max(peak, 1e-30), peak))
    if FAILURES:
        sys.exit("%d checks failed" % len(FAILURES))
    print("all checks passed")


if __name__ == "__main__":
    main()
