// The vector kernels of the triangle and parabola oscillators (OscillatorKernels.h; slots as in
// OscillatorState.h). All arithmetic is single precision, in the same order in every form.
#include "KernelFrame.h"
#include "LaneOps.h"
#include "OscillatorKernels.h"
#include "OscillatorState.h"

namespace {

using lanes::Abs;
using lanes::FlippedSign;
using lanes::Select;
using lanes::Splat;

// --- Alternating ramps: the phase runs over -1.0 .. 1.0 and the direction (array 3) flips at
// every wrap; it starts at 0.0, so the output is 0.0 until the first wrap.

// The phase of Triangle and Parabol: a sum of 1.0 or more wraps by -2.0.
struct RampPhase {
    __m128 p, direction;
};
RampPhase SimpleRamp(const Lanes& l) {
    using S = DirectionSlots;
    const __m128 sum = _mm_add_ps(l.Get(S::kPhase), l.Get(S::kRate));
    const __m128 wrap = _mm_cmpge_ps(sum, Splat<1.0f>());
    const __m128 d = l.Get(S::kDirection);
    const RampPhase r{lanes::SubtractWhere(wrap, sum, Splat<2.0f>()), Select(wrap, d, FlippedSign(d))};
    l.Set(S::kPhase, r.p);
    l.Set(S::kDirection, r.direction);
    return r;
}

// The phase of Tri FM and Par FM: p = (F + frequency) x rate + phase; a phase beyond 1.0 in
// magnitude continues from p -/+ 2.0, and one beyond 3.0 restarts at 0.0. Lanes that do not wrap
// keep p as it is, whatever the other lanes do.
RampPhase FmRamp(const Lanes& l) {
    using S = DirectionSlots;
    const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_add_ps(l.In(0), l.Get(S::kRate)), l.Rate()), l.Get(S::kPhase));
    const __m128 magnitude = Abs(p);
    const __m128 wrap = _mm_cmpgt_ps(magnitude, Splat<1.0f>());
    RampPhase r{p, l.Get(S::kDirection)};
    if (_mm_movemask_ps(wrap) != 0) {
        __m128 b = Select(wrap, magnitude, _mm_add_ps(magnitude, Splat<-2.0f>()));
        b = Select(_mm_and_ps(wrap, _mm_cmpgt_ps(b, _mm_setzero_ps())), b, _mm_setzero_ps());
        const __m128 wrapped = Select(_mm_cmpgt_ps(p, _mm_setzero_ps()), _mm_xor_ps(b, lanes::SignMask()), b);
        r.p = Select(wrap, p, wrapped);
        r.direction = Select(wrap, r.direction, FlippedSign(r.direction));
        l.Set(S::kDirection, r.direction);
    }
    l.Set(S::kPhase, r.p);
    return r;
}

// The triangle: p x direction x A.
__m128 TriangleWave(const RampPhase& r, __m128 a) {
    return _mm_mul_ps(_mm_mul_ps(r.p, r.direction), a);
}
// The parabola: (A x direction) x (p^2 - 1).
__m128 ParabolaWave(const RampPhase& r, __m128 a) {
    return _mm_mul_ps(_mm_mul_ps(a, r.direction), _mm_add_ps(_mm_mul_ps(r.p, r.p), Splat<-1.0f>()));
}

// Triangle (175), Parabol (179): input A, the simple ramp. Tri FM (176), Par FM (180): inputs F, A,
// the FM ramp.
template <RampPhase (*Advance)(const Lanes&), int AInput, bool Parabola> struct AlternatingKernel {
    static void Step(const Lanes& l) {
        const RampPhase r = Advance(l);
        const __m128 a = l.In(AInput);
        l.Set(DirectionSlots::kOut, Parabola ? ParabolaWave(r, a) : TriangleWave(r, a));
    }
};
using TriangleKernel = AlternatingKernel<&SimpleRamp, 0, false>;
using ParabolKernel = AlternatingKernel<&SimpleRamp, 0, true>;
using TriFMKernel = AlternatingKernel<&FmRamp, 1, false>;
using ParFMKernel = AlternatingKernel<&FmRamp, 1, true>;

// --- Four-unit phase with sync (Tri Sync, Par Sync): inputs F, A, Snc, Ph; the phase lies in
// -2.0 .. 2.0. The sync test offsets Snc by the smallest normal float, so that 0.0 counts as not
// above zero: s = Snc - 2^-126, array 3 holds -s of the previous frame, and a lane syncs when both
// sign bits are clear and s is not +0.0. A lane whose s is +0.0 with the previous sign bit clear
// keeps array 3 as it was.

constexpr float kSyncOffset = 1.17549435e-38f;

// The sync: array 3 updated, and the phase restarted where a lane syncs, at
// Restart(2 Ph + frac x inc) with frac = s / (array 3 + s), the part of the frame after the
// crossing, and inc the unlimited increment.
template <class Restart> __m128 Sync(const Lanes& l, __m128 p, __m128 inc) {
    using S = BiasedSyncSlots;
    const __m128 s = _mm_sub_ps(l.In(2), Splat<kSyncOffset>());
    const __m128 previous = l.Get(S::kSyncMemory);
    // Both sign bits clear: the sign bit of s | previous clear.
    const __m128 candidate = lanes::SignClear(_mm_or_ps(s, previous));
    const __m128 negated = _mm_xor_ps(s, lanes::SignMask());
    if (_mm_movemask_ps(candidate) == 0) {
        l.Set(S::kSyncMemory, negated);
        return p;
    }
    const __m128 stay = _mm_and_ps(candidate, lanes::IsPositiveZero(s));
    const __m128 sync = _mm_andnot_ps(stay, candidate);
    const __m128 frac = _mm_div_ps(s, _mm_add_ps(previous, s));
    const __m128 q = _mm_add_ps(_mm_mul_ps(Splat<2.0f>(), l.In(3)), _mm_mul_ps(frac, inc));
    l.Set(S::kSyncMemory, Select(stay, negated, previous));
    return Select(sync, p, Restart::Phase(q));
}

// Tri Sync (177): the step limited to 2.0 in magnitude; a phase beyond 2.0 wraps by 4.0 against
// the direction of travel; the restart is min(max(q, -1), 3) - 1. Out = (1 - |p|) A.
struct TriSyncKernel {
    static __m128 Phase(__m128 q) {
        const __m128 limited = _mm_add_ps(_mm_max_ps(q, Splat<-1.0f>()), Splat<-1.0f>());
        return Select(_mm_cmpgt_ps(q, Splat<3.0f>()), limited, Splat<2.0f>());
    }
    static void Step(const Lanes& l) {
        using S = BiasedSyncSlots;
        const __m128 inc = _mm_mul_ps(_mm_add_ps(l.In(0), l.Get(S::kRate)), l.Rate());
        const __m128 rising = _mm_cmpgt_ps(inc, _mm_setzero_ps());
        const __m128 step = _mm_min_ps(Abs(inc), Splat<2.0f>());
        __m128 p = _mm_add_ps(l.Get(S::kPhase), _mm_xor_ps(step, _mm_andnot_ps(rising, lanes::SignMask())));
        const __m128 wrap = _mm_cmpgt_ps(Abs(p), Splat<2.0f>());
        p = lanes::SubtractWhere(wrap, p, _mm_or_ps(_mm_andnot_ps(rising, lanes::SignMask()), Splat<4.0f>()));
        p = Sync<TriSyncKernel>(l, p, inc);
        l.Set(S::kPhase, p);
        l.Set(S::kOut, _mm_mul_ps(_mm_add_ps(_mm_xor_ps(Abs(p), lanes::SignMask()), Splat<1.0f>()), l.In(1)));
    }
};

// Par Sync (181): the step unlimited; a phase beyond 2.0 in magnitude continues from p -/+ 4.0,
// kept within 2.0; the restart is max(q, -2) up to 2. Out = (A p) (2 - |p|).
struct ParSyncKernel {
    static __m128 Phase(__m128 q) {
        return Select(_mm_cmpgt_ps(q, Splat<2.0f>()), _mm_max_ps(q, Splat<-2.0f>()), Splat<2.0f>());
    }
    static void Step(const Lanes& l) {
        using S = BiasedSyncSlots;
        const __m128 inc = _mm_mul_ps(_mm_add_ps(l.In(0), l.Get(S::kRate)), l.Rate());
        __m128 p = _mm_add_ps(l.Get(S::kPhase), inc);
        const __m128 magnitude = Abs(p);
        const __m128 wrap = _mm_cmpgt_ps(magnitude, Splat<2.0f>());
        if (_mm_movemask_ps(wrap) != 0) {
            __m128 b = Select(wrap, magnitude, _mm_add_ps(magnitude, Splat<-4.0f>()));
            b = Select(_mm_cmpgt_ps(b, Splat<2.0f>()), b, Splat<2.0f>());
            p = Select(wrap, p,
                       Select(_mm_cmpgt_ps(p, _mm_setzero_ps()), _mm_xor_ps(b, lanes::SignMask()), b));
        }
        p = Sync<ParSyncKernel>(l, p, inc);
        l.Set(S::kPhase, p);
        const __m128 rest = _mm_add_ps(_mm_xor_ps(Abs(p), lanes::SignMask()), Splat<2.0f>());
        l.Set(S::kOut, _mm_mul_ps(_mm_mul_ps(l.In(1), p), rest));
    }
};

// --- Two-unit phase: the phase runs over -1.0 .. 1.0.

// Tri/Par Symm (178): input A. A sum above 1.0 wraps by -2.0. tri = p / o within |p| < -o, and
// (p - sign p) / (o + 1) outside; Tri = A tri, Par = A tri (2 + tri) for p > 0.0 and
// A tri (2 - tri) for p <= 0.0.
struct TriParSymmKernel {
    using S = TriParSymmSlots;
    static void Step(const Lanes& l) {
        __m128 p = _mm_add_ps(l.Get(S::kPhase), l.Get(S::kRate));
        p = lanes::SubtractWhere(_mm_cmpgt_ps(p, Splat<1.0f>()), p, Splat<2.0f>());
        l.Set(S::kPhase, p);
        const __m128 positive = _mm_cmpgt_ps(p, _mm_setzero_ps());
        const __m128 s1 = lanes::PlusOneWhere(positive);
        const __m128 inner = _mm_cmplt_ps(Abs(p), _mm_xor_ps(l.Get(S::kBreakpoint), lanes::SignMask()));
        const __m128 tri = Select(inner, _mm_mul_ps(_mm_sub_ps(p, s1), l.Get(S::kOuterSlope)),
                                  _mm_mul_ps(p, l.Get(S::kBreakpointSlope)));
        const __m128 t = _mm_xor_ps(tri, _mm_andnot_ps(positive, lanes::SignMask())); // -tri where p <= 0.0
        const __m128 a = l.In(0);
        l.Set(S::kTri, _mm_mul_ps(a, tri));
        l.Set(S::kPar, _mm_mul_ps(_mm_mul_ps(a, tri), _mm_add_ps(t, Splat<2.0f>())));
    }
};

// Par PWM (182): input A. A sum of 1.0 or more wraps by -2.0. Above the width c:
// (p ((p - c) - 1) + c (c + 2) / 3) A x 3 / (c - 1); at or below it: (p ((p - c) + 1) +
// c (c - 2) / 3) A x 3 / (c + 1).
struct ParPWMKernel {
    using S = ParPwmSlots;
    static void Step(const Lanes& l) {
        __m128 p = _mm_add_ps(l.Get(S::kPhase), l.Get(S::kRate));
        p = lanes::SubtractWhere(_mm_cmpge_ps(p, Splat<1.0f>()), p, Splat<2.0f>());
        l.Set(S::kPhase, p);
        const __m128 c = l.Get(S::kWidth);
        const __m128 up = _mm_cmplt_ps(c, p);
        const __m128 d = _mm_sub_ps(p, c);
        const __m128 arc = _mm_add_ps(_mm_mul_ps(p, _mm_add_ps(d, lanes::MinusOneWhere(up))),
                                      Select(up, l.Get(S::kLowerOffset), l.Get(S::kUpperOffset)));
        const __m128 scale = Select(up, l.Get(S::kLowerScale), l.Get(S::kUpperScale));
        l.Set(S::kOut, _mm_mul_ps(_mm_mul_ps(arc, l.In(0)), scale));
    }
};

} // namespace

const KernelForms* TriangleKernelForms() {
    return &kKernelForms<TriangleKernel>;
}
const KernelForms* ParabolKernelForms() {
    return &kKernelForms<ParabolKernel>;
}
const KernelForms* TriFMKernelForms() {
    return &kKernelForms<TriFMKernel>;
}
const KernelForms* ParFMKernelForms() {
    return &kKernelForms<ParFMKernel>;
}
const KernelForms* TriSyncKernelForms() {
    return &kKernelForms<TriSyncKernel>;
}
const KernelForms* ParSyncKernelForms() {
    return &kKernelForms<ParSyncKernel>;
}
const KernelForms* TriParSymmKernelForms() {
    return &kKernelForms<TriParSymmKernel>;
}
const KernelForms* ParPWMKernelForms() {
    return &kKernelForms<ParPWMKernel>;
}

const KernelForms* PickTriangleKernel(const TSModul&) {
    return TriangleKernelForms();
}
const KernelForms* PickParabolKernel(const TSModul&) {
    return ParabolKernelForms();
}
const KernelForms* PickTriFMKernel(const TSModul&) {
    return TriFMKernelForms();
}
const KernelForms* PickParFMKernel(const TSModul&) {
    return ParFMKernelForms();
}
const KernelForms* PickTriSyncKernel(const TSModul&) {
    return TriSyncKernelForms();
}
const KernelForms* PickParSyncKernel(const TSModul&) {
    return ParSyncKernelForms();
}
const KernelForms* PickTriParSymmKernel(const TSModul&) {
    return TriParSymmKernelForms();
}
const KernelForms* PickParPWMKernel(const TSModul&) {
    return ParPWMKernelForms();
}
