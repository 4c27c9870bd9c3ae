#include "ShaperKernels.h"

#include "KernelFrame.h"
#include "LaneOps.h"
#include "ModuleTypeId.h"

namespace {

using lanes::Select;
using lanes::Splat;

inline __m128 Zero() {
    return _mm_setzero_ps();
}
inline __m128 Negated(__m128 x) {
    return _mm_xor_ps(x, lanes::SignMask());
}
// (x - bp) sl + bp where bp < x, else x.
inline __m128 BendAbove(__m128 x, __m128 bp, __m128 sl) {
    return Select(_mm_cmplt_ps(bp, x), x, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(x, bp), sl), bp));
}
// (x - bp) sl + bp where x < bp, else x.
inline __m128 BendBelow(__m128 x, __m128 bp, __m128 sl) {
    return Select(_mm_cmplt_ps(x, bp), x, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(x, bp), sl), bp));
}

// max where max < x, else min where x < min, else x. maxps(min, x) is min where x < min and x
// otherwise, a NaN in either of them and equal zeros of either sign included.
inline __m128 Clipped(__m128 x, __m128 max, __m128 min) {
    return Select(_mm_cmplt_ps(max, x), _mm_max_ps(min, x), max);
}

// Array 1 = array 0: the input the engine's copy entry stored after the previous frame.
struct UnitDelayKernel {
    static void Step(const Lanes& l) { l.Set(1, l.Get(0)); }
};

// a = |x|; r = 2.0 where 4.0 < a, else (a a) (-0.125) + a; with x's sign (a zero keeps its sign,
// as in the plain routine).
struct SaturatorKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0);
        const __m128 a = lanes::Abs(x);
        const __m128 curve = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(a, a), Splat<-0.125f>()), a);
        const __m128 r = Select(_mm_cmplt_ps(Splat<4.0f>(), a), curve, Splat<2.0f>());
        l.Set(0, _mm_or_ps(r, _mm_and_ps(x, lanes::SignMask())));
    }
};

// In, Max, Min: Max where Max < In, else Min where In < Min, else In.
struct ClipperKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0), max = l.In(1), min = l.In(2);
        l.Set(0, Clipped(x, max, min));
    }
};

// In, M: where M <= 0.0 both signs flip (x', L); L where L < x', else -L where x' < -L, else x'.
struct ModClipperKernel {
    static void Step(const Lanes& l) {
        const __m128 flip = _mm_and_ps(_mm_cmple_ps(l.In(1), Zero()), lanes::SignMask());
        const __m128 x = _mm_xor_ps(l.In(0), flip), limit = _mm_xor_ps(l.In(1), flip);
        l.Set(0, Clipped(x, limit, Negated(limit)));
    }
};

// In, Max: Max 2.0 - In where Max < In, else In.
struct Mirror1LevelKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0), max = l.In(1);
        l.Set(0, Select(_mm_cmplt_ps(max, x), x, _mm_sub_ps(_mm_mul_ps(max, Splat<2.0f>()), x)));
    }
};

// In, Max, Min: one reflection, at Max where Max < In, else at Min where In < Min.
struct Mirror2LevelsKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0), max = l.In(1), min = l.In(2);
        // The level of the reflection: Max where Max < In, else Min.
        const __m128 above = _mm_cmplt_ps(max, x);
        const __m128 level = Select(above, min, max);
        const __m128 reflect = _mm_or_ps(above, _mm_cmplt_ps(x, min));
        l.Set(0, Select(reflect, x, _mm_sub_ps(_mm_mul_ps(level, Splat<2.0f>()), x)));
    }
};

// M, In, X: X In where 0.0 < M, else In.
struct ChopperKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(1);
        l.Set(0, Select(_mm_cmplt_ps(Zero(), l.In(0)), x, _mm_mul_ps(l.In(2), x)));
    }
};

// In, Bp, Sl.
struct Shaper1BPKernel {
    static void Step(const Lanes& l) { l.Set(0, BendAbove(l.In(0), l.In(1), l.In(2))); }
};

// In, Bp1, Sl1, Bp2, Sl2: one bend, as in the plain routine: the upper breakpoint's where Bp1 < In,
// else the lower one's where In < Bp2, else In. With crossed breakpoints (Bp2 above Bp1) or a
// negative Sl1 the upper bend's result is never bent again.
struct Shaper2BPKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0), bp1 = l.In(1);
        l.Set(0, Select(_mm_cmplt_ps(bp1, x), BendBelow(x, l.In(3), l.In(4)),
                        _mm_add_ps(_mm_mul_ps(_mm_sub_ps(x, bp1), l.In(2)), bp1)));
    }
};

// As Shaper 2 BP, then Sl+ u where 0.0 < u, else u Sl- (inputs 5 and 6).
struct Shaper3BPKernel {
    static void Step(const Lanes& l) {
        const __m128 u = BendBelow(BendAbove(l.In(0), l.In(1), l.In(2)), l.In(3), l.In(4));
        l.Set(0, Select(_mm_cmplt_ps(Zero(), u), _mm_mul_ps(u, l.In(6)), _mm_mul_ps(l.In(5), u)));
    }
};

// In, Lin, Par: In (Par In + Lin).
struct ShaperParabolicKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0);
        l.Set(0, _mm_mul_ps(x, _mm_add_ps(_mm_mul_ps(l.In(2), x), l.In(1))));
    }
};

// In, Lin, Par, Cub: In ((Cub In + Par) In + Lin).
struct ShaperCubicKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0);
        const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(l.In(3), x), l.In(2)), x), l.In(1));
        l.Set(0, _mm_mul_ps(x, p));
    }
};

// In, Up, Dn; array 0 the output and state y. up = Up R, dn = (-R) Dn, d = In - y. Where up < d,
// y + up if 0.0 < up, else y; else where d < dn, y + dn if dn < 0.0, else y; else In.
struct SlewLimiterKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0), y = l.Get(0), rate = l.Rate();
        const __m128 up = _mm_mul_ps(l.In(1), rate);
        const __m128 dn = _mm_mul_ps(Negated(rate), l.In(2));
        const __m128 d = _mm_sub_ps(x, y);
        const __m128 rise = Select(_mm_cmplt_ps(Zero(), up), y, _mm_add_ps(y, up));
        const __m128 fall = Select(_mm_cmplt_ps(dn, Zero()), y, _mm_add_ps(y, dn));
        l.Set(0, Select(_mm_cmplt_ps(up, d), Select(_mm_cmplt_ps(d, dn), x, fall), rise));
    }
};

// In; array 0 the peak, array 1 the release factor: p = peak factor; |In| where p < |In|, else p.
struct PeakDetectorKernel {
    static void Step(const Lanes& l) {
        const __m128 p = _mm_mul_ps(l.Get(0), l.Get(1));
        const __m128 a = lanes::Abs(l.In(0));
        l.Set(0, Select(_mm_cmplt_ps(p, a), p, a));
    }
};

// Trig, In; array 0 the previous Trig, array 1 the held value: a lane whose Trig rises from at or
// below 0.0 to above it takes In.
struct SampleHoldKernel {
    static void Step(const Lanes& l) {
        const __m128 trig = l.In(0);
        const __m128 fire = _mm_and_ps(_mm_cmple_ps(l.Get(0), Zero()), _mm_cmplt_ps(Zero(), trig));
        // A group in which no lane fires keeps its held values: nothing is written, so that the
        // next frame's read of them waits for no store of this one.
        if (_mm_movemask_ps(fire) != 0) l.Set(1, Select(fire, l.Get(1), l.In(1)));
        l.Set(0, trig);
    }
};

// In, C+, C-, A; arrays 0 the crossing sign, 1 the output, 2 the polarity, 3 and 4 the counts of
// the positive and negative halves. A lane rises where sign <= 0.0 < In and falls where
// In <= 0.0 < sign; either sets the sign and counts: in the half of the polarity (the positive one
// where 0.0 < polarity), a count above its limit becomes 2.0 and turns the polarity, others grow
// by 1.0. Output = A polarity.
struct FrequencyDividerKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0), sign = l.Get(0);
        const __m128 rise = _mm_and_ps(_mm_cmple_ps(sign, Zero()), _mm_cmplt_ps(Zero(), x));
        const __m128 fall = _mm_and_ps(_mm_cmplt_ps(Zero(), sign), _mm_cmple_ps(x, Zero()));
        const __m128 cross = _mm_or_ps(rise, fall);
        __m128 polarity = l.Get(2);
        if (_mm_movemask_ps(cross) != 0) {
            l.Set(0, Select(rise, Select(fall, sign, Splat<-1.0f>()), Splat<1.0f>()));
            const __m128 positive = _mm_cmplt_ps(Zero(), polarity);
            const __m128 plus = l.Get(3), minus = l.Get(4);
            const __m128 count = Select(positive, minus, plus);
            const __m128 over = _mm_cmpgt_ps(count, Select(positive, l.In(2), l.In(1)));
            const __m128 next = Select(over, _mm_add_ps(Splat<1.0f>(), count), Splat<2.0f>());
            const __m128 turn = _mm_and_ps(cross, over);
            polarity = Select(turn, polarity, lanes::PlusOneWhere(_mm_andnot_ps(positive, turn)));
            l.Set(2, polarity);
            l.Set(3, Select(_mm_and_ps(cross, positive), plus, next));
            l.Set(4, Select(_mm_andnot_ps(positive, cross), minus, next));
        }
        l.Set(1, _mm_mul_ps(l.In(3), polarity));
    }
};

// The same kernels under the names of their two-vector and group-loop sets.
using Mirror1Kernel = Mirror1LevelKernel;
using Mirror2Kernel = Mirror2LevelsKernel;
using Shaper1Kernel = Shaper1BPKernel;
using Shaper2Kernel = Shaper2BPKernel;
using Shaper3Kernel = Shaper3BPKernel;
using ParabolicShaperKernel = ShaperParabolicKernel;
using CubicShaperKernel = ShaperCubicKernel;

struct TypeKernel {
    int type;
    const KernelForms* forms;
};

constexpr TypeKernel kShaperKernels[] = {
    {MT_UnitDelay, &kKernelForms<UnitDelayKernel>},
    {MT_Saturator, &kKernelForms<SaturatorKernel>},
    {MT_Clipper, &kKernelForms<ClipperKernel>},
    {MT_ModClipper, &kKernelForms<ModClipperKernel>},
    {MT_Mirror1, &kKernelForms<Mirror1Kernel>},
    {MT_Mirror2, &kKernelForms<Mirror2Kernel>},
    {MT_Chopper, &kKernelForms<ChopperKernel>},
    {MT_Shaper1BP, &kKernelForms<Shaper1Kernel>},
    {MT_Shaper2BP, &kKernelForms<Shaper2Kernel>},
    {MT_Shaper3BP, &kKernelForms<Shaper3Kernel>},
    {MT_ParabolShp, &kKernelForms<ParabolicShaperKernel>},
    {MT_CubicShp, &kKernelForms<CubicShaperKernel>},
    {MT_SlewLimiter, &kKernelForms<SlewLimiterKernel>},
    {MT_PeakDetect, &kKernelForms<PeakDetectorKernel>},
    {MT_SampleHold, &kKernelForms<SampleHoldKernel>},
    {MT_AudioFreqDivider, &kKernelForms<FrequencyDividerKernel>},
};

} // namespace

const KernelForms* ShaperKernelForms(int typeId) {
    for (const TypeKernel& k : kShaperKernels)
        if (k.type == typeId) return k.forms;
    return nullptr;
}
