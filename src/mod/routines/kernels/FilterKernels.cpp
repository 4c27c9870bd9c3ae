#include "FilterKernels.h"

#include "FilterState.h"
#include "KernelFrame.h"
#include "LaneOps.h"
#include "ModuleTypeId.h"

#include <iterator>

namespace {

using lanes::Select;
using lanes::Splat;

// The frequency coefficient of the FM types: c = (Hz + F) x scale, the sum first; a lane where c
// is not at most the limit takes the limit (a NaN c too, as in the plain routines, so that a NaN F
// never reaches the filter's state), else a lane where c < 0.0 takes 0.0.
__m128 GuardedCoefficient(__m128 hz, __m128 f, __m128 scale, __m128 limit) {
    const __m128 c = _mm_mul_ps(_mm_add_ps(hz, f), scale);
    const __m128 above = _mm_cmpnle_ps(c, limit);
    const __m128 below = _mm_cmplt_ps(c, _mm_setzero_ps());
    return Select(above, _mm_andnot_ps(below, c), limit);
}

// The signals of one state-variable stage; bp and lp are also its new state.
struct Stage {
    __m128 hp, bp, lp;
};

// The state-variable step: hp = u - (bp d + lp); bp' = hp f + bp; lp' = bp' f + lp.
Stage SvfStep(__m128 u, __m128 f, __m128 d, __m128 bp, __m128 lp) {
    Stage s;
    s.hp = _mm_sub_ps(u, _mm_add_ps(_mm_mul_ps(bp, d), lp));
    s.bp = _mm_add_ps(_mm_mul_ps(s.hp, f), bp);
    s.lp = _mm_add_ps(_mm_mul_ps(s.bp, f), lp);
    return s;
}

// The notch step: n = u - bp; hp = n d - lp; bp' = hp f + bp; lp' = bp' f + lp. It is the
// state-variable step driven by d u; the band output has gain 1 at the resonance and n rejects it.
struct NotchStage : Stage {
    __m128 n;
};
NotchStage NotchStep(__m128 u, __m128 f, __m128 d, __m128 bp, __m128 lp) {
    NotchStage s;
    s.n = _mm_sub_ps(u, bp);
    s.hp = _mm_sub_ps(_mm_mul_ps(s.n, d), lp);
    s.bp = _mm_add_ps(_mm_mul_ps(s.hp, f), bp);
    s.lp = _mm_add_ps(_mm_mul_ps(s.bp, f), lp);
    return s;
}

// --- One-pole filters, differentiator, integrator

// 300 HP/LP 1-Pole: In; arrays 0 g, 1 HP, 2 LP (state). HP = x - LP; LP' = LP + HP g.
struct HPLP1PoleKernel {
    static void Step(const Lanes& l) {
        using namespace OnePoleSlot;
        const __m128 lp = l.Get(kLowPass);
        const __m128 hp = _mm_sub_ps(l.In(0), lp);
        l.Set(kHighPass, hp);
        l.Set(kLowPass, _mm_add_ps(lp, _mm_mul_ps(hp, l.Get(kCutoff))));
    }
};

// 301 HP/LP 1-Pole FM: In, F; arrays 0 Hz, 1 HP, 2 LP. g = (Hz + F) x rate; a lane with 1.0 < g
// takes LP' = x, else a lane where g is not at least 0.0 (NaN too, as in the plain routine) takes
// LP' = 0.0, others LP' = LP + HP g.
struct HPLP1PoleFMKernel {
    static void Step(const Lanes& l) {
        using namespace OnePoleSlot;
        const __m128 x = l.In(0);
        const __m128 lp = l.Get(kLowPass);
        const __m128 hp = _mm_sub_ps(x, lp);
        l.Set(kHighPass, hp);
        const __m128 g = _mm_mul_ps(_mm_add_ps(l.Get(kCutoff), l.In(1)), l.Rate());
        const __m128 above = _mm_cmplt_ps(Splat<1.0f>(), g);
        const __m128 below = _mm_cmpnge_ps(g, _mm_setzero_ps());
        const __m128 next = _mm_andnot_ps(below, _mm_add_ps(lp, _mm_mul_ps(hp, g)));
        l.Set(kLowPass, Select(above, next, x));
    }
};

// 302 Allpass 1-Pole: In; arrays 0 c, 1 s, 2 Out. s' = s + (x - Out) c; Out' = s' - x.
struct Allpass1PoleKernel {
    static void Step(const Lanes& l) {
        using namespace AllpassSlot;
        const __m128 x = l.In(0);
        const __m128 s = _mm_add_ps(l.Get(kState), _mm_mul_ps(_mm_sub_ps(x, l.Get(kOut)), l.Get(kCutoff)));
        l.Set(kState, s);
        l.Set(kOut, _mm_sub_ps(s, x));
    }
};

// 320 Differentiator: In; arrays 0 previous input, 1 Out. Out = (x - previous) x rate.
struct DifferentiatorKernel {
    static void Step(const Lanes& l) {
        using namespace DifferentiatorSlot;
        const __m128 x = l.In(0);
        l.Set(kOut, _mm_mul_ps(_mm_sub_ps(x, l.Get(kPreviousIn)), l.Rate()));
        l.Set(kPreviousIn, x);
    }
};

// 321 Integrator: In; array 0 Out (state; the Set event overwrites it). Out' = Out + x rate.
struct IntegratorKernel {
    static void Step(const Lanes& l) {
        using IntegratorSlot::kOut;
        l.Set(kOut, _mm_add_ps(l.Get(kOut), _mm_mul_ps(l.In(0), l.Rate())));
    }
};

// --- State-variable filters (MultiSlot): f in array 0, or Hz with the limit in array 5 (FM);
// d in array 4; the first stage's HP, BP, LP in arrays 1 to 3.

template <bool FM> __m128 SvfCoefficient(const Lanes& l) {
    using namespace MultiSlot;
    if constexpr (FM)
        return GuardedCoefficient(l.Get(kCutoff), l.In(1), l.Rate(), l.Get(kMaxCoefficient));
    else
        return l.Get(kCutoff);
}

// The step on u with the first stage's arrays; answers its signals.
Stage FirstStage(const Lanes& l, __m128 u, __m128 f, __m128 d) {
    using namespace MultiSlot;
    const Stage s = SvfStep(u, f, d, l.Get(kBandPass), l.Get(kLowPass));
    l.Set(kHighPass, s.hp);
    l.Set(kBandPass, s.bp);
    l.Set(kLowPass, s.lp);
    return s;
}

// 303 Multi 2-Pole (In) and 304 Multi 2-Pole FM (In, F).
template <bool FM> struct Multi2Pole {
    static void Step(const Lanes& l) {
        FirstStage(l, l.In(0), SvfCoefficient<FM>(l), l.Get(MultiSlot::kDamping));
    }
};
using Multi2PoleKernel = Multi2Pole<false>;
using Multi2PoleFMKernel = Multi2Pole<true>;

// 305 Multi/Notch 2-Pole (In; N in array 9) and 306 Multi/Notch 2-Pole FM (In, F; N in array 6).
template <bool FM> struct MultiNotch2Pole {
    static void Step(const Lanes& l) {
        using namespace MultiSlot;
        const NotchStage s =
            NotchStep(l.In(0), SvfCoefficient<FM>(l), l.Get(kDamping), l.Get(kBandPass), l.Get(kLowPass));
        l.Set(FM ? kNotchFM : kNotch, s.n);
        l.Set(kHighPass, s.hp);
        l.Set(kBandPass, s.bp);
        l.Set(kLowPass, s.lp);
    }
};
using MultiNotch2PoleKernel = MultiNotch2Pole<false>;
using MultiNotch2PoleFMKernel = MultiNotch2Pole<true>;

// 307 to 310: the first stage on x, then a second stage with the same f and d on this sample's
// LP2 (LP types) or HP2 (HP types); its HP, BP, LP go to arrays 9 to 11 (6 to 8 in the FM types).
template <bool HighPass, bool FM> struct FourPole {
    static constexpr int kSecond = FM ? MultiSlot::kSecondStageFM : MultiSlot::kSecondStage;
    static void Step(const Lanes& l) {
        const __m128 f = SvfCoefficient<FM>(l);
        const __m128 d = l.Get(MultiSlot::kDamping);
        const Stage first = FirstStage(l, l.In(0), f, d);
        const Stage s = SvfStep(HighPass ? first.hp : first.lp, f, d, l.Get(kSecond + 1), l.Get(kSecond + 2));
        l.Set(kSecond, s.hp);
        l.Set(kSecond + 1, s.bp);
        l.Set(kSecond + 2, s.lp);
    }
};
using MultiLP4PoleKernel = FourPole<false, false>;
using MultiLP4PoleFMKernel = FourPole<false, true>;
using MultiHP4PoleKernel = FourPole<true, false>;
using MultiHP4PoleFMKernel = FourPole<true, true>;

// --- Equalisers

// 314 Peak EQ (In; f in array 0, Out in array 9) and 315 Peak EQ FM (In, F; Hz in array 0, the
// limit in array 5, Out in array 6): the notch step with d = array 4 on the states in arrays 1 and
// 2, then Out = k BP' + x with k = array 3.
template <bool FM> struct PeakEQ {
    static void Step(const Lanes& l) {
        using namespace PeakSlot;
        const __m128 x = l.In(0);
        const __m128 f = SvfCoefficient<FM>(l);
        const NotchStage s = NotchStep(x, f, l.Get(kResonance), l.Get(kBandPass), l.Get(kLowPass));
        l.Set(kBandPass, s.bp);
        l.Set(kLowPass, s.lp);
        l.Set(FM ? kOutFM : kOut, _mm_add_ps(_mm_mul_ps(l.Get(kGain), s.bp), x));
    }
};
using PeakEQKernel = PeakEQ<false>;
using PeakEQFMKernel = PeakEQ<true>;

// The low-pass of the shelving types on h = x - LP: LP' = h c + LP, with c the stored coefficient
// (array 6) or, in the FM types, (Hz + F) x the shelf factor (array 4) held at the limit (array 5);
// a lane whose coefficient is negative or NaN keeps its state.
template <bool FM> __m128 ShelfLowPass(const Lanes& l, __m128 h, __m128 lp) {
    using namespace HighShelfSlot; // the same slots in LowShelfSlot
    if constexpr (FM) {
        const __m128 c = _mm_mul_ps(_mm_add_ps(l.Get(kCutoff), l.In(1)), l.Get(kHzFactor));
        const __m128 limit = l.Get(kLimit);
        const __m128 held = Select(_mm_cmplt_ps(limit, c), c, limit);
        const __m128 next = _mm_add_ps(_mm_mul_ps(h, held), lp);
        return Select(_mm_cmpge_ps(held, _mm_setzero_ps()), lp, next);
    } else {
        return _mm_add_ps(_mm_mul_ps(h, l.Get(kStep)), lp);
    }
}

// 316 High Shelf EQ (In) and 317 High Shelf EQ FM (In, F): h = x - LP (array 2); LP' as above;
// Out = h k + x with k = array 1, from the state before the update.
template <bool FM> struct HighShelfEQ {
    static void Step(const Lanes& l) {
        using namespace HighShelfSlot;
        const __m128 x = l.In(0);
        const __m128 lp = l.Get(kLowPass);
        const __m128 h = _mm_sub_ps(x, lp);
        l.Set(kLowPass, ShelfLowPass<FM>(l, h, lp));
        l.Set(kOut, _mm_add_ps(_mm_mul_ps(h, l.Get(kGain)), x));
    }
};
using HighShelfEQKernel = HighShelfEQ<false>;
using HighShelfEQFMKernel = HighShelfEQ<true>;

// 318 Low Shelf EQ (In) and 319 Low Shelf EQ FM (In, F): LP' = (x - LP) c + LP (array 1);
// Out = k LP' + x with k = array 3, from the new state.
template <bool FM> struct LowShelfEQ {
    static void Step(const Lanes& l) {
        using namespace LowShelfSlot;
        const __m128 x = l.In(0);
        const __m128 lp = l.Get(kLowPass);
        const __m128 next = ShelfLowPass<FM>(l, _mm_sub_ps(x, lp), lp);
        l.Set(kLowPass, next);
        l.Set(kOut, _mm_add_ps(_mm_mul_ps(l.Get(kGain), next), x));
    }
};
using LowShelfEQKernel = LowShelfEQ<false>;
using LowShelfEQFMKernel = LowShelfEQ<true>;

// The kernels by type id, from 300.
constexpr int kFirstFilterType = MT_OnePoleFilter;
constexpr const KernelForms* kFilterKernels[] = {
    &kKernelForms<HPLP1PoleKernel>,
    &kKernelForms<HPLP1PoleFMKernel>,
    &kKernelForms<Allpass1PoleKernel>,
    &kKernelForms<Multi2PoleKernel>,
    &kKernelForms<Multi2PoleFMKernel>,
    &kKernelForms<MultiNotch2PoleKernel>,
    &kKernelForms<MultiNotch2PoleFMKernel>,
    &kKernelForms<MultiLP4PoleKernel>,
    &kKernelForms<MultiLP4PoleFMKernel>,
    &kKernelForms<MultiHP4PoleKernel>,
    &kKernelForms<MultiHP4PoleFMKernel>,
    nullptr, // 311 Lyndrel-7
    nullptr, // 312 Ladder
    nullptr, // 313 Ladder FM
    &kKernelForms<PeakEQKernel>,
    &kKernelForms<PeakEQFMKernel>,
    &kKernelForms<HighShelfEQKernel>,
    &kKernelForms<HighShelfEQFMKernel>,
    &kKernelForms<LowShelfEQKernel>,
    &kKernelForms<LowShelfEQFMKernel>,
    &kKernelForms<DifferentiatorKernel>,
    &kKernelForms<IntegratorKernel>,
};
static_assert(kFirstFilterType + static_cast<int>(std::size(kFilterKernels)) - 1 == MT_Integrator);

} // namespace

const KernelForms* FilterKernelForms(int typeId) {
    const int i = typeId - kFirstFilterType;
    if (i < 0 || i >= static_cast<int>(std::size(kFilterKernels))) return nullptr;
    return kFilterKernels[i];
}
