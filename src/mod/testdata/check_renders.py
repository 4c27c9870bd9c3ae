#!/usr/bin/env python3
"""Checks the signals that mod_tests rendered (Oscillators_test, Filters_test, Envelopes_test and
the kernel tests) against independent models: numpy ports of the per-sample recurrences in single
precision, the fundamental frequency from an FFT, impulse responses of the transfer functions
derived from the recurrences (a direct-form IIR filter in numpy, as scipy.signal.lfilter computes
it), and the stage lengths of the envelope.

usage: check_renders.py RENDER_FOLDER

Each render is <name>.f32 (little-endian float32) with <name>.txt ("key value" lines: the frame
count, the routine's type, the coefficients that the event routines left in the voice memory).
Prints one line per check and exits non-zero when one fails.
"""
import math
import os
import sys

import numpy as np

F32 = np.float32
FAILURES = []


def check(name, ok, detail):
    print(("ok   " if ok else "FAIL ") + name + ": " + detail)
    if not ok:
        FAILURES.append(name)


def load(folder, name):
    with open(os.path.join(folder, name + ".txt")) as f:
        info = {}
        for line in f:
            key, value = line.split()
            info[key] = float(value)
    data = np.fromfile(os.path.join(folder, name + ".f32"), dtype="<f4")
    assert len(data) == int(info["frames"]), name
    return info, data


def lfilter(b, a, x):
    """y[n] = (sum b[k] x[n-k] - sum_{k>0} a[k] y[n-k]) / a[0], in double precision."""
    b = np.asarray(b, dtype=np.float64) / a[0]
    a = np.asarray(a, dtype=np.float64) / a[0]
    y = np.zeros(len(x))
    for n in range(len(x)):
        acc = 0.0
        for k in range(len(b)):
            if n - k >= 0:
                acc += b[k] * x[n - k]
        for k in range(1, len(a)):
            if n - k >= 0:
                acc -= a[k] * y[n - k]
        y[n] = acc
    return y


# ---------------------------------------------------------------------------------------------
# Oscillators

def sine_tables():
    step, scale = F32(6.2831855), F32(0.00390625)
    table = np.zeros(257, dtype=F32)
    for i in range(1, 257):
        table[i] = F32(math.sin(i * float(step) * float(scale)))
    slope = np.zeros(257, dtype=F32)
    slope[:256] = table[1:] - table[:256]
    slope[256] = slope[0]
    return table, slope


def wrap_correction(p, d):
    if p > 0:
        r = F32(1) - p
        if r < d:
            t = r / d - F32(1)
            return -(t * t)
    else:
        r = p + F32(1)
        if r < d:
            t = r / d - F32(1)
            return t * t
    return F32(0)


def rise_correction(m, d):
    if m < -1:
        m = m + F32(2)
    elif m > 1:
        m = m - F32(2)
    if m > 0:
        if m < d:
            t = m / d - F32(1)
            return -(t * t)
    elif -m < d:
        t = -m / d - F32(1)
        return t * t
    return F32(0)


def model_oscillator(kind, inc, width, frames):
    inc, w = F32(inc), F32(width)
    gain, back = F32(1.2062726), F32(0.171)
    table, slope = sine_tables()
    out = np.zeros(frames, dtype=F32)
    p, memory = F32(0), F32(0)
    for n in range(frames):
        if kind == "sine":
            p = p + inc
            if p > 256:
                p = p - F32(256)
            i = int(np.rint(p))
            out[n] = (p - F32(i)) * slope[i] + table[i]
            continue
        p = p + inc
        if p >= 1:
            p = p - F32(2)
        elif p <= -1:
            p = p + F32(2)
        if kind == "saw":
            y = p + wrap_correction(p, inc)
        else:
            naive = w + (F32(-1) if p - w <= 0 else F32(1))
            y = naive + wrap_correction(p, inc) + rise_correction(p - w, inc)
        z = gain * y
        out[n] = (z - back * memory) * F32(1)
        memory = z
    return out


def fundamental(signal, rate):
    n = len(signal)
    pad = 8 * n
    spectrum = np.abs(np.fft.rfft(signal * np.hanning(n), pad))
    k = int(np.argmax(spectrum[1:])) + 1
    a, b, c = np.log(spectrum[k - 1:k + 2])
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    return (k + offset) * rate / pad


def check_oscillators(folder):
    for name, kind in (("saw69", "saw"), ("pulse69", "pulse"), ("sine69", "sine")):
        info, data = load(folder, name)
        rate = info["samplerate"]
        # The phase runs over 2 units per period (256 for the sine table).
        span = 256.0 if kind == "sine" else 2.0
        implied = info["increment"] * rate / span
        measured = fundamental(data.astype(np.float64), rate)
        check(name + " fundamental", abs(measured - 440.0) < 0.05 and abs(measured - implied) < 0.02,
              "%.4f Hz (the pitch routine's increment stands for %.4f Hz)" % (measured, implied))
        model = model_oscillator(kind, info["increment"], info.get("width", 0.0), len(data))
        diff = float(np.max(np.abs(model.astype(np.float64) - data)))
        check(name + " recurrence", diff <= 1e-6, "max difference %.3g" % diff)
    # The vector kernel: every voice at pitch 69; its edge correction divides by the processor's
    # reciprocal estimate (relative error 1.5 x 2^-12), so the recurrence holds within 2e-3.
    for name, kind in (("sawkernel69", "saw"),):
        info, data = load(folder, name)
        rate = info["samplerate"]
        implied = info["increment"] * rate / 2.0
        measured = fundamental(data.astype(np.float64), rate)
        check(name + " fundamental", abs(measured - 440.0) < 0.05 and abs(measured - implied) < 0.02,
              "%.4f Hz (the pitch routine's increment stands for %.4f Hz)" % (measured, implied))
        model = model_oscillator(kind, info["increment"], 0.0, len(data))
        diff = float(np.max(np.abs(model.astype(np.float64) - data)))
        check(name + " recurrence", diff <= 2e-3, "max difference %.3g" % diff)


def model_sine_kernel(inc, frames):
    """The sine kernel: the entry below the phase (truncated index) and its slope."""
    inc = F32(inc)
    table, slope = sine_tables()
    out = np.zeros(frames, dtype=F32)
    p = F32(0)
    for n in range(frames):
        p = p + inc
        if p > 256:
            p = p + F32(-256)
        i = int(p)
        out[n] = (p - F32(i)) * slope[i] + table[i]
    return out


def check_kernel_renders(folder):
    # The sine, pulse and triangle kernels at pitch 69: the fundamental, and the sine's recurrence
    # (the table read by the truncated phase), in every voice alike.
    for name, span in (("sinekernel69", 256.0), ("pulsekernel69", 2.0), ("trianglekernel69", 4.0)):
        info, data = load(folder, name)
        rate = info["samplerate"]
        implied = info["increment"] * rate / span
        measured = fundamental(data.astype(np.float64), rate)
        check(name + " fundamental", abs(measured - 440.0) < 0.05 and abs(measured - implied) < 0.02,
              "%.4f Hz (the pitch routine's increment stands for %.4f Hz)" % (measured, implied))
    info, data = load(folder, "sinekernel69")
    model = model_sine_kernel(info["increment"], len(data))
    diff = float(np.max(np.abs(model.astype(np.float64) - data)))
    check("sinekernel69 recurrence", diff <= 1e-7, "max difference %.3g" % diff)


# ---------------------------------------------------------------------------------------------
# Filters: transfer functions derived from the recurrences (z^-1 as the next coefficient).
#
# Two-pole state-variable step with damping d: hp = x - lp[n-1] - d bp[n-1]; bp = bp[n-1] + f hp;
# lp = lp[n-1] + f bp. With D = 1 + (f d + f^2 - 2) z^-1 + (1 - f d) z^-2:
#   LP = f^2 / D,  BP = f (1 - z^-1) / D,  HP = (1 - z^-1)^2 / D.
# Notch form (gain k): hp = k (x - bp[n-1]) - lp[n-1]: the same D with d -> k, BP and LP times k,
#   Notch = x - z^-1 BP = (1 + (f^2 - 2) z^-1 + z^-2) / D.
# Peak EQ: bp as in the notch form; out = x + g BP.
# One pole: lp = lp[n-1] + f (x - lp[n-1]): LP = f / (1 - (1 - f) z^-1); HP = x - z^-1 LP.
# Allpass: (f - 1 + z^-1) / (1 + (f - 1) z^-1).
# Ladder stage (coefficient kappa, g = kappa / 1.3, a = 1 - kappa): g (1 + 0.3 z^-1) / (1 - a z^-1).

def transfer(name, info):
    s = lambda k: float(F32(info["slot%d" % k]))
    t = int(info["type"])
    out = int(info["output"])
    if t == 300:
        f = s(0)
        a = [1.0, -(1.0 - f)]
        return ([f], a) if out == 2 else ([1.0, -1.0], a)
    if t == 302:
        f = s(0)
        return [f - 1.0, 1.0], [1.0, f - 1.0]
    if t in (303, 305, 307, 309, 314):
        f, d = s(0), s(4)
        D = [1.0, f * d + f * f - 2.0, 1.0 - f * d]
        if t == 303:
            return {3: [f * f], 2: [f, -f], 1: [1.0, -2.0, 1.0]}[out], D
        if t == 305:
            if out == 9:
                return [1.0, f * f - 2.0, 1.0], D
            return {3: [f * f * d], 2: [f * d, -f * d]}[out], D
        if t == 307:
            return np.convolve([f * f], [f * f]), np.convolve(D, D)
        if t == 309:
            return np.convolve([1, -2, 1], [1, -2, 1]), np.convolve(D, D)
        g = s(3)
        return np.add(D, [g * f * d, -g * f * d, 0.0]), D
    if t == 316:
        c, g = s(6), s(1)
        return [1.0 + g, -(1.0 - c) - g], [1.0, -(1.0 - c)]
    if t == 318:
        c, g = s(6), s(3)
        return [1.0 + g * c, -(1.0 - c)], [1.0, -(1.0 - c)]
    if t == 312:
        kappa = min(F32(info["slot8"]), F32(0.785))
        g = float(kappa * F32(0.7692308))
        a = float(F32(1) - kappa)
        stage_b, stage_a = [g, 0.3 * g], [1.0, -a]
        stages = 4 if out == 5 else out - 9
        b, den = [1.0], [1.0]
        for _ in range(stages):
            b, den = np.convolve(b, stage_b), np.convolve(den, stage_a)
        return b, den
    raise ValueError(name)


def check_filters(folder):
    names = ["onepole_lp", "onepole_hp", "allpass", "svf_lp_a", "svf_bp_a", "svf_hp_a", "svf_lp_b",
             "notch_n", "notch_lp", "fourpole_lp", "fourpole_hp", "peak", "highshelf", "lowshelf",
             "ladder_std", "ladder_std_lp1"]
    for name in names:
        info, data = load(folder, name)
        b, a = transfer(name, info)
        impulse = np.zeros(len(data))
        impulse[0] = 1.0
        ref = lfilter(b, a, impulse)
        diff = float(np.max(np.abs(ref - data)))
        scale = max(1.0, float(np.max(np.abs(ref))))
        check(name + " impulse response", diff <= 2e-6 * scale and float(np.max(np.abs(ref))) > 1e-3,
              "max difference %.3g (peak %.3g)" % (diff, float(np.max(np.abs(ref)))))


# ---------------------------------------------------------------------------------------------
# ADSR: the stage machine of the gated envelope with the coefficients of its time inputs.

def check_adsr(folder):
    info, data = load(folder, "adsr")
    rate = info["samplerate"]
    gate, sustain = F32(info["gate"]), F32(info["sustain"])
    step = lambda t: 1000.0 * 10.0 ** (-t / 20.0) / rate
    expected = {
        "attackincrement": float(gate) * step(info["attacktime"]),
        "decayfactor": 1.0 - step(info["decaytime"]),
        "releasefactor": 1.0 - step(info["releasetime"]),
    }
    for key, value in expected.items():
        got = info[key]
        scale = value if key == "attackincrement" else 1.0 - value
        check("adsr " + key, abs(got - value) <= 1e-4 * scale, "%.9g for %.9g" % (got, value))

    e = F32(1e-12)
    inc, dec, rel = F32(info["attackincrement"]), F32(info["decayfactor"]), F32(info["releasefactor"])
    off = int(info["gateoff"])
    peak, level = gate, gate * sustain
    start_distance = peak - level
    distance = start_distance
    out, stage = F32(0), 3
    model = np.zeros(len(data), dtype=F32)
    for n in range(len(data)):
        if n == off:
            stage = 0
        if stage == 0:
            out = (out + e) * rel
        elif stage == 1:
            distance = (distance + e) * dec
            out = distance + level
        else:
            x = out + inc
            if x > peak:
                out, stage = peak, 1
            else:
                out = x
        model[n] = out
    diff = float(np.max(np.abs(model - data)))
    check("adsr recurrence", diff <= 1e-6, "max difference %.3g" % diff)

    # Stage lengths: the attack reaches the peak after gate / increment frames; the decay covers
    # 1 - 1/e of its distance in one time constant; so does the release.
    top = int(np.argmax(data >= gate))
    attack_frames = 10.0 ** (info["attacktime"] / 20.0) * rate / 1000.0
    check("adsr attack length", abs(top + 1 - attack_frames) <= 1.5, "%d frames for %.1f" % (top + 1, attack_frames))
    tau_d = 10.0 ** (info["decaytime"] / 20.0) * rate / 1000.0
    target = float(level) + float(start_distance) / math.e
    decay_frames = int(np.argmax(data[top:] <= target))
    check("adsr decay time constant", abs(decay_frames - tau_d) <= 2.0, "%d frames for %.1f" % (decay_frames, tau_d))
    check("adsr sustain level", abs(float(data[off - 1]) - float(level)) <= 1e-3,
          "%.6f for %.6f" % (float(data[off - 1]), float(level)))
    tau_r = 10.0 ** (info["releasetime"] / 20.0) * rate / 1000.0
    release_frames = int(np.argmax(data[off:] <= data[off - 1] / math.e)) + 1
    check("adsr release time constant", abs(release_frames - tau_r) <= 2.0,
          "%d frames for %.1f" % (release_frames, tau_r))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    check_oscillators(folder)
    check_kernel_renders(folder)
    check_filters(folder)
    check_adsr(folder)
    passed = "%d checks failed" % len(FAILURES) if FAILURES else "all checks passed"
    print(passed)
    sys.exit(1 if FAILURES else 0)


if __name__ == "__main__":
    main()
