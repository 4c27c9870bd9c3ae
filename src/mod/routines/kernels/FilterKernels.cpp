#include "FilterKernels.h"

#include "FilterState.h"
#include "KernelFrame.h"
#include "LaneOps.h"
#include "ModuleTypeId.h"
#include "TSModul.h"

#include <iterator>

namespace {

using lanes::Select;
using lanes::Splat;

// The frequency coefficient of the FM types: c = (Hz + F) x scale, the sum first; a lane where
// limit < c takes the limit, else a lane where c < 0.0 takes 0.0. Both comparisons are ordered:
// a NaN lane keeps its NaN. maxps(0.0, c) answers 0.0 where 0.0 > c and c elsewhere (a NaN or
// -0.0 lane keeps c): the clearing of the lanes below 0.0.
__m128 GuardedCoefficient(__m128 hz, __m128 f, __m128 scale, __m128 limit) {
    const __m128 c = _mm_mul_ps(_mm_add_ps(hz, f), scale);
    const __m128 above = _mm_cmplt_ps(limit, c);
    return Select(above, _mm_max_ps(_mm_setzero_ps(), c), limit);
}

// The state-variable steps below store each signal as soon as it is formed and read a coefficient
// or state where it is used: after a store the compiler must read the arrays again, so it takes
// them as operands of the arithmetic and needs no register copies (SSE2 arithmetic overwrites one
// of its operands). The order of the operations is that of the formulas.

// bp' = hp f + bp; lp' = bp' f + lp on the arrays bpArray and lpArray, each stored; answers lp'
// (bp' is left in bp).
template <class Coefficient>
__m128 BandAndLow(const Lanes& l, __m128 hp, Coefficient f, int bpArray, int lpArray, __m128& bp) {
    bp = _mm_add_ps(_mm_mul_ps(hp, f()), l.Get(bpArray));
    l.Set(bpArray, bp);
    const __m128 lp = _mm_add_ps(_mm_mul_ps(bp, f()), l.Get(lpArray));
    l.Set(lpArray, lp);
    return lp;
}

// The signals of one state-variable stage; bp and lp are also its new state.
struct Stage {
    __m128 hp, bp, lp;
};

// The state-variable step on u for the stage whose HP, BP and LP are the arrays from hpArray on:
// hp = u - (bp d + lp); bp' = hp f + bp; lp' = bp' f + lp.
template <class Coefficient, class Damping>
Stage SvfStage(const Lanes& l, __m128 u, Coefficient f, Damping d, int hpArray) {
    Stage s;
    s.hp = _mm_sub_ps(u, _mm_add_ps(_mm_mul_ps(l.Get(hpArray + 1), d()), l.Get(hpArray + 2)));
    l.Set(hpArray, s.hp);
    s.lp = BandAndLow(l, s.hp, f, hpArray + 1, hpArray + 2, s.bp);
    return s;
}

// The notch step: n = u - bp; hp = n d - lp; bp' = hp f + bp; lp' = bp' f + lp. It is the
// state-variable step driven by d u; the band output has gain 1 at the resonance and n rejects it.
// n and hp go to nArray and hpArray where those are not negative; answers bp'.
template <class Coefficient>
__m128 NotchStage(const Lanes& l, __m128 u, Coefficient f, int dArray, int bpArray, int lpArray, int nArray,
                  int hpArray) {
    const __m128 n = _mm_sub_ps(u, l.Get(bpArray));
    if (nArray >= 0) l.Set(nArray, n);
    const __m128 hp = _mm_sub_ps(_mm_mul_ps(n, l.Get(dArray)), l.Get(lpArray));
    if (hpArray >= 0) l.Set(hpArray, hp);
    __m128 bp;
    BandAndLow(l, hp, f, bpArray, lpArray, bp);
    return bp;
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
// takes LP' = x, else a lane with g < 0.0 takes LP' = 0.0, others LP' = LP + HP g.
struct HPLP1PoleFMKernel {
    static void Step(const Lanes& l) {
        using namespace OnePoleSlot;
        const __m128 hp = _mm_sub_ps(l.In(0), l.Get(kLowPass));
        l.Set(kHighPass, hp);
        // In and LP read again after the store: operands, not register copies.
        const __m128 g = _mm_mul_ps(_mm_add_ps(l.Get(kCutoff), l.In(1)), l.Rate());
        const __m128 above = _mm_cmplt_ps(Splat<1.0f>(), g);
        const __m128 below = _mm_cmplt_ps(g, _mm_setzero_ps());
        const __m128 next = _mm_andnot_ps(below, _mm_add_ps(l.Get(kLowPass), _mm_mul_ps(hp, g)));
        l.Set(kLowPass, Select(above, next, l.In(0)));
    }
};

// 302 Allpass 1-Pole: In; arrays 0 c, 1 s, 2 Out. s' = s + (x - Out) c; Out' = s' - x.
struct Allpass1PoleKernel {
    static void Step(const Lanes& l) {
        using namespace AllpassSlot;
        const __m128 s =
            _mm_add_ps(l.Get(kState), _mm_mul_ps(_mm_sub_ps(l.In(0), l.Get(kOut)), l.Get(kCutoff)));
        l.Set(kState, s);
        l.Set(kOut, _mm_sub_ps(s, l.In(0))); // In read again after the store: an operand, not a copy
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

// The frequency coefficient as the steps read it: the stored f at each use, or the FM types'
// coefficient formed once.
template <bool FM> auto SvfCoefficient(const Lanes& l) {
    using namespace MultiSlot; // the same slots in PeakSlot
    if constexpr (FM) {
        const __m128 f = GuardedCoefficient(l.Get(kCutoff), l.In(1), l.Rate(), l.Get(kMaxCoefficient));
        return [f] { return f; };
    } else {
        return [&l] { return l.Get(kCutoff); };
    }
}

inline auto SvfDamping(const Lanes& l) {
    return [&l] { return l.Get(MultiSlot::kDamping); };
}

// 303 Multi 2-Pole (In) and 304 Multi 2-Pole FM (In, F).
template <bool FM> struct Multi2Pole {
    static void Step(const Lanes& l) {
        SvfStage(l, l.In(0), SvfCoefficient<FM>(l), SvfDamping(l), MultiSlot::kHighPass);
    }
};
using Multi2PoleKernel = Multi2Pole<false>;
using Multi2PoleFMKernel = Multi2Pole<true>;

// 305 Multi/Notch 2-Pole (In; N in array 9) and 306 Multi/Notch 2-Pole FM (In, F; N in array 6).
template <bool FM> struct MultiNotch2Pole {
    static void Step(const Lanes& l) {
        using namespace MultiSlot;
        NotchStage(l, l.In(0), SvfCoefficient<FM>(l), kDamping, kBandPass, kLowPass, FM ? kNotchFM : kNotch,
                   kHighPass);
    }
};
using MultiNotch2PoleKernel = MultiNotch2Pole<false>;
using MultiNotch2PoleFMKernel = MultiNotch2Pole<true>;

// 307 to 310: the first stage on x, then a second stage with the same f and d on this sample's
// LP2 (LP types) or HP2 (HP types); its HP, BP, LP go to arrays 9 to 11 (6 to 8 in the FM types).
template <bool HighPass, bool FM> struct FourPole {
    static constexpr int kSecond = FM ? MultiSlot::kSecondStageFM : MultiSlot::kSecondStage;
    static void Step(const Lanes& l) {
        const auto f = SvfCoefficient<FM>(l);
        const Stage first = SvfStage(l, l.In(0), f, SvfDamping(l), MultiSlot::kHighPass);
        SvfStage(l, HighPass ? first.hp : first.lp, f, SvfDamping(l), kSecond);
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
        const __m128 bp =
            NotchStage(l, l.In(0), SvfCoefficient<FM>(l), kResonance, kBandPass, kLowPass, -1, -1);
        l.Set(FM ? kOutFM : kOut, _mm_add_ps(_mm_mul_ps(l.Get(kGain), bp), l.In(0)));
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
        // minps(limit, c) answers limit where limit < c and c otherwise (NaN and equal lanes).
        const __m128 held = _mm_min_ps(l.Get(kLimit), c);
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
        const __m128 lp = l.Get(kLowPass);
        const __m128 h = _mm_sub_ps(l.In(0), lp);
        l.Set(kLowPass, ShelfLowPass<FM>(l, h, lp));
        l.Set(kOut, _mm_add_ps(_mm_mul_ps(h, l.Get(kGain)), l.In(0))); // In read again after the store
    }
};
using HighShelfEQKernel = HighShelfEQ<false>;
using HighShelfEQFMKernel = HighShelfEQ<true>;

// 318 Low Shelf EQ (In) and 319 Low Shelf EQ FM (In, F): LP' = (x - LP) c + LP (array 1);
// Out = k LP' + x with k = array 3, from the new state.
template <bool FM> struct LowShelfEQ {
    static void Step(const Lanes& l) {
        using namespace LowShelfSlot;
        const __m128 lp = l.Get(kLowPass);
        const __m128 next = ShelfLowPass<FM>(l, _mm_sub_ps(l.In(0), lp), lp);
        l.Set(kLowPass, next);
        l.Set(kOut, _mm_add_ps(_mm_mul_ps(l.Get(kGain), next), l.In(0))); // In read again, as above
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

const KernelForms* PickFilterKernel(const TSModul& module) {
    return FilterKernelForms(module.mType);
}
