// The vector kernels of the pulse oscillators (OscillatorKernels.h; slots as in OscillatorState.h).
// One period is 2.0 phase units. The corrected pulses (Pulse, Pulse FM, Pulse Sync) spread each
// step of the naive pulse over two samples and pass it through the output stage of the sawtooth;
// their step distances and the sync fraction use the processor's reciprocal estimate, so their
// values may differ from the plain routines' exact division in the last bits, while every form of
// a kernel gives the same. The ramp pulses and Bi-Pulse have no correction.
#include "KernelFrame.h"
#include "LaneOps.h"
#include "OscillatorKernelSteps.h"
#include "OscillatorKernels.h"
#include "OscillatorState.h"

namespace {

using lanes::Abs;
using lanes::Select;
using lanes::SignMask;
using lanes::Splat;
using osckernel::BipolarWrap;
using osckernel::OutputStage;
using osckernel::StepCorrection;

// The pulse of a wrapped phase p for the width input W and the reciprocal r of the increment's
// magnitude: w = W limited to -1.0 .. 1.0; the level is +1.0 from p = w (p - w >= +0.0) up to the
// wrap and -1.0 below; c1 is the correction of the fall at the wrap and c2 that of the rise at w
// (its distance p - w wrapped into -1.0 .. 1.0). The naive pulse is w + level, whose mean over a
// period is 0.0. `withWidth`: y = ((w + level) - c1) - c2; else y = (level - c1) - c2, w added later.
struct PulseCore {
    __m128 w;
    __m128 y;
};
PulseCore Pulse(__m128 p, __m128 width, __m128 r, bool withWidth) {
    PulseCore c;
    c.w = _mm_max_ps(_mm_min_ps(width, Splat<1.0f>()), Splat<-1.0f>());
    const __m128 q = _mm_sub_ps(p, c.w);
    const __m128 level = _mm_or_ps(_mm_and_ps(q, SignMask()), Splat<1.0f>()); // 1.0 with the sign of q
    const __m128 c1 = StepCorrection(_mm_sub_ps(Splat<1.0f>(), Abs(p)), p, r);
    const __m128 qw = BipolarWrap(q);
    const __m128 c2 = StepCorrection(Abs(qw), qw, r);
    c.y = _mm_sub_ps(_mm_sub_ps(withWidth ? _mm_add_ps(c.w, level) : level, c1), c2);
    return c;
}

// Pulse (187): inputs A, W; arrays 0 increment, 1 phase, 2 Out, 3 previous shaped value.
struct PulseKernel {
    using S = EmphasisSlots;
    static void Step(const Lanes& l) {
        const __m128 inc = l.Get(S::kRate);
        const __m128 p = BipolarWrap(_mm_add_ps(l.Get(S::kPhase), inc));
        l.Set(S::kPhase, p);
        OutputStage(l, Pulse(p, l.In(1), _mm_rcp_ps(inc), true).y, l.In(0), S::kOut, S::kEmphasis);
    }
};

// Pulse FM (188): inputs A, W, F; arrays 0 frequency, 1 phase, 2 Out, 3 previous shaped value. A
// lane whose increment reaches 1.0 in magnitude (or is NaN) restarts at phase 0.0 and is silent.
struct PulseFMKernel {
    using S = EmphasisSlots;
    static void Step(const Lanes& l) {
        const osckernel::FmPhase f = osckernel::AdvanceFmPhase<2>(l);
        l.Set(S::kPhase, f.p);
        const __m128 y = Pulse(f.p, l.In(1), _mm_rcp_ps(f.magnitude), true).y;
        OutputStage(l, _mm_and_ps(f.valid, y), l.In(0), S::kOut, S::kEmphasis);
    }
};

// Pulse Sync (189): inputs A, W, F, Snc, Ph; arrays 0 frequency, 1 phase, 2 Out, 3 previous Snc, 4
// previous shaped value. Snc rising from 0.0 or below to above 0.0 restarts the phase at Ph, moved
// by the part g of the sample interval after the crossing and limited to -1.0 .. 1.0 (a NaN Ph gives
// 1.0), and blends the pulse by g towards the level of the new phase. A lane that syncs takes the
// new phase even when it is silent.
struct PulseSyncKernel {
    using S = PlainSyncSlots;
    static void Step(const Lanes& l) {
        const osckernel::FmPhase f = osckernel::AdvanceFmPhase<2>(l);
        PulseCore c = Pulse(f.p, l.In(1), _mm_rcp_ps(f.magnitude), false);
        const __m128 s = l.In(3);
        const __m128 sp = l.Get(S::kPreviousSync);
        const __m128 edge = _mm_and_ps(_mm_cmple_ps(sp, _mm_setzero_ps()), _mm_cmpgt_ps(s, _mm_setzero_ps()));
        if (_mm_movemask_ps(edge) == 0) {
            l.Set(S::kPhase, f.p);
        } else {
            const __m128 g = _mm_mul_ps(s, _mm_rcp_ps(_mm_sub_ps(s, sp)));
            __m128 q = _mm_add_ps(_mm_mul_ps(f.inc, _mm_sub_ps(g, Splat<0.5f>())), l.In(4));
            q = _mm_max_ps(_mm_min_ps(q, Splat<1.0f>()), Splat<-1.0f>());
            l.Set(S::kPhase, Select(edge, f.p, q));
            const __m128 target = Select(_mm_cmple_ps(c.w, q), Splat<-1.0f>(), Splat<1.0f>());
            c.y = Select(edge, c.y, _mm_add_ps(c.y, _mm_mul_ps(g, _mm_sub_ps(target, c.y))));
        }
        l.Set(S::kPreviousSync, s);
        OutputStage(l, _mm_and_ps(f.valid, _mm_add_ps(c.w, c.y)), l.In(0), S::kOut, S::kEmphasis);
    }
};

// x limited to -1.0 .. 1.0, a NaN kept (the limits stand first, so a NaN lane takes x).
__m128 Clamp(__m128 x) {
    return _mm_min_ps(Splat<1.0f>(), _mm_max_ps(Splat<-1.0f>(), x));
}

// The phase of Pulse 1-ramp and Pulse 2-ramp (F is input 0): p = inc + phase; above 1.0 it wraps by
// -2.0 and is kept at 1.0 at most, below -1.0 by +2.0 and kept at -1.0 at least; stored.
__m128 RampAdvance(const Lanes& l, __m128 inc) {
    __m128 p = _mm_add_ps(inc, l.Get(PhaseSlots::kPhase));
    const __m128 high = _mm_cmpgt_ps(p, Splat<1.0f>());
    const __m128 low = _mm_cmplt_ps(p, Splat<-1.0f>());
    p = Clamp(lanes::SubtractWhere(low, lanes::SubtractWhere(high, p, Splat<2.0f>()), Splat<-2.0f>()));
    l.Set(PhaseSlots::kPhase, p);
    return p;
}

__m128 RampIncrement(const Lanes& l) {
    return _mm_mul_ps(_mm_add_ps(l.In(0), l.Get(PhaseSlots::kRate)), l.Rate());
}

// Pulse 1-ramp (190): inputs F, A, W, Slp; arrays 0 frequency, 1 phase, 2 Out. y = (p + W) x Slp,
// set to 1.0 above 1.0 and to -1.0 below -1.0; Out = y x A.
struct Pulse1RampKernel {
    static void Step(const Lanes& l) {
        const __m128 p = RampAdvance(l, RampIncrement(l));
        const __m128 y = _mm_mul_ps(_mm_add_ps(p, l.In(2)), l.In(3));
        l.Set(PeriodicSlots::kOut, _mm_mul_ps(Clamp(y), l.In(1)));
    }
};

// Pulse 2-ramp (191): inputs F, A, W, Up, Dn; arrays 0 frequency, 1 phase, 2 direction, 3 level,
// 4 Out. Past the width point (W < p) the level falls by inc x Dn and stops at -1.0; up to it, it
// rises by inc x Up and stops at 1.0. The direction array holds 0.0 and is left as it is.
struct Pulse2RampKernel {
    using S = Pulse2RampSlots;
    static void Step(const Lanes& l) {
        const __m128 inc = RampIncrement(l);
        const __m128 p = RampAdvance(l, inc);
        const __m128 high = _mm_cmplt_ps(l.In(2), p);
        const __m128 slope = Select(high, l.In(3), _mm_xor_ps(l.In(4), SignMask()));
        __m128 level = _mm_add_ps(_mm_mul_ps(inc, slope), l.Get(S::kLevel));
        level = Select(high, _mm_min_ps(Splat<1.0f>(), level), _mm_max_ps(Splat<-1.0f>(), level));
        l.Set(S::kLevel, level);
        l.Set(S::kOut, _mm_mul_ps(level, l.In(1)));
    }
};

// Bi-Pulse (192): inputs A, W; arrays 0 increment, 1 phase, 2 Out. A sum of 1.0 or more wraps by
// -2.0 (no lower wrap). Out is 0.0 where |p| > 1 - W, -A where p < 0.0 and A elsewhere.
struct BiPulseKernel {
    static void Step(const Lanes& l) {
        __m128 p = _mm_add_ps(l.Get(PhaseSlots::kPhase), l.Get(PhaseSlots::kRate));
        p = lanes::SubtractWhere(_mm_cmpge_ps(p, Splat<1.0f>()), p, Splat<2.0f>());
        l.Set(PhaseSlots::kPhase, p);
        const __m128 off = _mm_cmplt_ps(_mm_or_ps(p, SignMask()), _mm_sub_ps(l.In(1), Splat<1.0f>()));
        const __m128 a = l.In(0);
        const __m128 signedA = _mm_xor_ps(a, _mm_and_ps(_mm_cmplt_ps(p, _mm_setzero_ps()), SignMask()));
        l.Set(PeriodicSlots::kOut, _mm_andnot_ps(off, signedA));
    }
};

} // namespace

const KernelForms* PulseKernelForms() {
    return &kKernelForms<PulseKernel>;
}
const KernelForms* PulseFMKernelForms() {
    return &kKernelForms<PulseFMKernel>;
}
const KernelForms* PulseSyncKernelForms() {
    return &kKernelForms<PulseSyncKernel>;
}
const KernelForms* Pulse1RampKernelForms() {
    return &kKernelForms<Pulse1RampKernel>;
}
const KernelForms* Pulse2RampKernelForms() {
    return &kKernelForms<Pulse2RampKernel>;
}
const KernelForms* BiPulseKernelForms() {
    return &kKernelForms<BiPulseKernel>;
}

const KernelForms* PickPulseKernel(const TSModul&) {
    return PulseKernelForms();
}
const KernelForms* PickPulseFMKernel(const TSModul&) {
    return PulseFMKernelForms();
}
const KernelForms* PickPulseSyncKernel(const TSModul&) {
    return PulseSyncKernelForms();
}
const KernelForms* PickPulse1RampKernel(const TSModul&) {
    return Pulse1RampKernelForms();
}
const KernelForms* PickPulse2RampKernel(const TSModul&) {
    return Pulse2RampKernelForms();
}
const KernelForms* PickBiPulseKernel(const TSModul&) {
    return BiPulseKernelForms();
}
