#include "OscillatorKernels.h"

#include "KernelFrame.h"
#include "LaneOps.h"
#include "OscillatorKernelSteps.h"
#include "OscillatorState.h"

namespace {

using lanes::Select;
using lanes::SignMask;
using lanes::Splat;

using osckernel::BipolarWrap;
using osckernel::OutputStage;

// Within one increment of the wrap, t = (1 - |p|) x r < 1.0: the value moves by (t - 1)^2 towards
// 0.0 (down for a positive phase, up for a negative one), reaching 0.0 at the wrap. 1 - |p| is
// formed as -|p| + 1, the same value, which the add forms in the register of -|p| without a copy
// of 1.0.
__m128 EdgeSmoothing(__m128 p, __m128 r) {
    return _mm_sub_ps(p,
                      osckernel::StepCorrection(_mm_add_ps(_mm_or_ps(p, SignMask()), Splat<1.0f>()), p, r));
}

struct SawtoothKernel {
    using S = EmphasisSlots;
    static void Step(const Lanes& l) {
        const __m128 inc = l.Get(S::kRate);
        const __m128 p = BipolarWrap(_mm_add_ps(l.Get(S::kPhase), inc));
        l.Set(S::kPhase, p);
        OutputStage(l, EdgeSmoothing(p, _mm_rcp_ps(inc)), l.In(0), S::kOut, S::kEmphasis);
    }
};

// Saw FM, Saw Sync: the advance of the FM forms (F is input 0) and the shaped value before the
// validity mask.
struct FmIncrement {
    __m128 inc;
    __m128 valid;
    __m128 p; // the wrapped phase
    __m128 y; // the shaped value, before the validity mask
};
FmIncrement AdvanceFm(const Lanes& l) {
    const osckernel::FmPhase f = osckernel::AdvanceFmPhase<0>(l);
    return {f.inc, f.valid, f.p, EdgeSmoothing(f.p, _mm_rcp_ps(f.magnitude))};
}

// Saw FM (171): inputs F, A; arrays 0 frequency, 1 phase, 2 Out, 3 previous shaped value.
struct SawFMKernel {
    using S = EmphasisSlots;
    static void Step(const Lanes& l) {
        const FmIncrement f = AdvanceFm(l);
        l.Set(S::kPhase, f.p);
        OutputStage(l, _mm_and_ps(f.valid, f.y), l.In(1), S::kOut, S::kEmphasis);
    }
};

// Saw Sync (172): inputs F, A, Snc, Ph; arrays 0 frequency, 1 phase, 2 Out, 3 previous Snc, 4
// previous shaped value. Snc rising from 0.0 or below to above 0.0 restarts the phase at Ph, moved
// by the part of the sample interval after the crossing, and blends the shaped value towards it.
struct SawSyncKernel {
    using S = PlainSyncSlots;
    static void Step(const Lanes& l) {
        FmIncrement f = AdvanceFm(l);
        const __m128 s = l.In(2);
        const __m128 sp = l.Get(S::kPreviousSync);
        const __m128 edge = _mm_and_ps(_mm_cmple_ps(sp, _mm_setzero_ps()), _mm_cmpgt_ps(s, _mm_setzero_ps()));
        if (_mm_movemask_ps(edge) == 0) {
            l.Set(S::kPhase, f.p);
        } else {
            const __m128 frac = _mm_mul_ps(s, _mm_rcp_ps(_mm_sub_ps(s, sp)));
            __m128 q = _mm_add_ps(_mm_mul_ps(f.inc, _mm_sub_ps(frac, Splat<0.5f>())), l.In(3));
            q = _mm_max_ps(_mm_min_ps(q, Splat<1.0f>()), Splat<-1.0f>());
            l.Set(S::kPhase, Select(edge, f.p, q));
            f.y = Select(edge, f.y, _mm_add_ps(f.y, _mm_mul_ps(frac, _mm_sub_ps(q, f.y))));
        }
        l.Set(S::kPreviousSync, s);
        OutputStage(l, _mm_and_ps(f.valid, f.y), l.In(1), S::kOut, S::kEmphasis);
    }
};

// Saw Pulse (173): input A, Slp; arrays 0 increment, 1 phase over 0.0 .. 2.0, 2 Out, 3 ramp flag
// (0.0 on the ramp, 1.0 once it has reached its held level), 4 held level. A phase sum of 2.0 or
// more wraps by 2.0 and starts the ramp again; on the ramp h = (1 + Slp) p - 2, and the first h
// above 0.0 ends it at the held level p / 2.
struct SawPulseKernel {
    using S = SawPulseSlots;
    static void Step(const Lanes& l) {
        __m128 p = _mm_add_ps(l.Get(S::kPhase), l.Get(S::kRate));
        const __m128 wrap = _mm_cmpge_ps(p, Splat<2.0f>());
        p = lanes::SubtractWhere(wrap, p, Splat<2.0f>());
        l.Set(S::kPhase, p);
        const __m128 flag = _mm_andnot_ps(wrap, l.Get(S::kHoldFlag));
        __m128 level = l.Get(S::kHoldLevel);
        const __m128 ramp = _mm_cmpeq_ps(flag, _mm_setzero_ps());
        const __m128 h = _mm_add_ps(_mm_mul_ps(_mm_add_ps(Splat<1.0f>(), l.In(1)), p), Splat<-2.0f>());
        const __m128 ends = _mm_and_ps(ramp, _mm_cmpgt_ps(h, _mm_setzero_ps()));
        level = Select(ends, level, _mm_mul_ps(Splat<0.5f>(), p));
        l.Set(S::kHoldLevel, level);
        l.Set(S::kHoldFlag, Select(ends, flag, Splat<1.0f>()));
        const __m128 onRamp = _mm_andnot_ps(ends, ramp);
        l.Set(S::kOut, _mm_mul_ps(Select(onRamp, level, _mm_add_ps(level, h)), l.In(0)));
    }
};

// Bi-Saw (174): inputs A, W; arrays 0 increment, 1 phase, 2 Out. y = p (W + 1); the output is y A
// where -1.0 < y < 1.0 and 0.0 elsewhere. The phase wraps at 1.0 and above only.
struct BiSawKernel {
    using S = PeriodicSlots;
    static void Step(const Lanes& l) {
        __m128 p = _mm_add_ps(l.Get(S::kPhase), l.Get(S::kRate));
        p = lanes::SubtractWhere(_mm_cmpge_ps(p, Splat<1.0f>()), p, Splat<2.0f>());
        l.Set(S::kPhase, p);
        const __m128 y = _mm_mul_ps(p, _mm_add_ps(l.In(1), Splat<1.0f>()));
        const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(y, Splat<-1.0f>()), _mm_cmplt_ps(y, Splat<1.0f>()));
        l.Set(S::kOut, _mm_and_ps(inside, _mm_mul_ps(y, l.In(0))));
    }
};

} // namespace

const KernelForms* SawFMKernelForms() {
    return &kKernelForms<SawFMKernel>;
}
const KernelForms* SawSyncKernelForms() {
    return &kKernelForms<SawSyncKernel>;
}
const KernelForms* PickSawFMKernel(const TSModul&) {
    return SawFMKernelForms();
}
const KernelForms* PickSawSyncKernel(const TSModul&) {
    return SawSyncKernelForms();
}

const KernelForms* SawtoothKernelForms() {
    return &kKernelForms<SawtoothKernel>;
}

const KernelForms* PickSawtoothKernel(const TSModul&) {
    return SawtoothKernelForms();
}

const KernelForms* SawPulseKernelForms() {
    return &kKernelForms<SawPulseKernel>;
}
const KernelForms* BiSawKernelForms() {
    return &kKernelForms<BiSawKernel>;
}
const KernelForms* PickSawPulseKernel(const TSModul&) {
    return SawPulseKernelForms();
}
const KernelForms* PickBiSawKernel(const TSModul&) {
    return BiSawKernelForms();
}
