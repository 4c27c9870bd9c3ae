#include "ArithmeticKernels.h"

#include "FloatToInt.h"
#include "KernelFrame.h"
#include "LaneOps.h"
#include "ModuleTypeId.h"
#include "SharedTables.h"

#include <cstdint>

namespace {

using lanes::Select;
using lanes::Splat;

inline __m128 One() {
    return Splat<1.0f>();
}

// 1.0 where the mask is set, 0.0 elsewhere.
inline __m128 Truth(__m128 mask) {
    return _mm_and_ps(mask, One());
}

// n / d, and 0.0 in the lanes where d compares equal to 0.0 (either sign).
inline __m128 GuardedQuotient(__m128 n, __m128 d) {
    return _mm_andnot_ps(_mm_cmpeq_ps(d, _mm_setzero_ps()), _mm_div_ps(n, d));
}

struct InvertKernel {
    static void Step(const Lanes& l) { l.Set(0, _mm_xor_ps(l.In(0), lanes::SignMask())); }
};

struct ReciprocalKernel {
    static void Step(const Lanes& l) { l.Set(0, GuardedQuotient(One(), l.In(0))); }
};

struct DivideKernel {
    static void Step(const Lanes& l) { l.Set(0, GuardedQuotient(l.In(0), l.In(1))); }
};

struct SubtractKernel {
    static void Step(const Lanes& l) { l.Set(0, _mm_sub_ps(l.In(0), l.In(1))); }
};

struct MultaddKernel {
    static void Step(const Lanes& l) { l.Set(0, _mm_add_ps(_mm_mul_ps(l.In(0), l.In(1)), l.In(2))); }
};

// The table lookup of the exponentiators: y = x a + b, i = y truncated; 0.0 where i < 0 (NaN, -inf
// and y <= -2^31 truncate to INT_MIN), the last entry where 2399 < y (+inf and y >= 2^31
// included), else T[i] + f D[i] with f = y - i. Each lane reads its entry and slope as one pair of
// Exp2PairTable at y held at 0 .. 2400 and then truncated: inside the table that is i; above it
// the last pair, whose slope 0.0 times f = 0.0 (y held at 2400 for the fraction too, so that an
// infinite y gives no NaN) leaves the last entry as it is; below it the lane is cleared.
template <int Kind> struct ExponKernel {
    static void Step(const Lanes& l) {
        constexpr float kScale = Kind == MT_ExpF ? 5.0f : 9.965784f;
        constexpr float kOffset = Kind == MT_ExpF ? 1381.8816f : 1200.0f;
        constexpr float kLast = static_cast<float>(kPitchRatioTableSize - 1);
        const __m128 y = _mm_add_ps(_mm_mul_ps(l.In(0), Splat<kScale>()), Splat<kOffset>());
        // Truncation gives INT_MIN for a y beyond the integers of either sign: only the lanes not
        // above the table count as below it.
        const __m128 below = _mm_andnot_ps(_mm_cmplt_ps(Splat<kLast - 1.0f>(), y),
                                           _mm_castsi128_ps(_mm_srai_epi32(_mm_cvttps_epi32(y), 31)));
        // maxps gives its second operand for a NaN y: 0.0, a lane that is cleared anyway.
        const __m128 held = _mm_min_ps(_mm_max_ps(y, _mm_setzero_ps()), Splat<kLast>());
        const __m128i index = _mm_cvttps_epi32(held);
        const __m128 f = _mm_sub_ps(_mm_min_ps(y, Splat<kLast>()), _mm_cvtepi32_ps(index));
        // The indices of lanes 0 and 1, then of lanes 2 and 3, in the halves of one 64-bit word.
        const std::uint64_t first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index));
        const std::uint64_t second =
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
        const double* const pairs = reinterpret_cast<const double*>(Exp2PairTable);
        const auto pairAt = [pairs](std::uint64_t k) { return _mm_castpd_ps(_mm_load_sd(pairs + k)); };
        // (entry 0, entry 1, slope 0, slope 1) and the same of lanes 2 and 3.
        const __m128 low = _mm_unpacklo_ps(pairAt(first & 0xFFFFFFFFu), pairAt(first >> 32));
        const __m128 high = _mm_unpacklo_ps(pairAt(second & 0xFFFFFFFFu), pairAt(second >> 32));
        const __m128 entry = _mm_movelh_ps(low, high);
        const __m128 slope = _mm_movehl_ps(high, low);
        l.Set(0, _mm_andnot_ps(below, _mm_add_ps(entry, _mm_mul_ps(f, slope))));
    }
};
using ExponFKernel = ExponKernel<MT_ExpF>;
using ExponAKernel = ExponKernel<MT_ExpA>;

struct RectifyKernel {
    static void Step(const Lanes& l) { l.Set(0, lanes::Abs(l.In(0))); }
};

struct RectifySignKernel {
    static void Step(const Lanes& l) {
        const __m128 x = l.In(0);
        const __m128 negative = _mm_cmplt_ps(x, _mm_setzero_ps());
        l.Set(0, _mm_xor_ps(x, _mm_and_ps(negative, lanes::SignMask())));
        l.Set(1, lanes::MinusOneWhere(negative));
    }
};

struct CompareKernel {
    static void Step(const Lanes& l) {
        const __m128 greater = Truth(_mm_cmplt_ps(l.In(1), l.In(0)));
        l.Set(0, greater);
        l.Set(1, _mm_xor_ps(greater, One()));
    }
};

struct CompareEqualKernel {
    static void Step(const Lanes& l) {
        const __m128 a = l.In(0), b = l.In(1);
        const __m128 greater = Truth(_mm_cmplt_ps(b, a));
        const __m128 less = Truth(_mm_cmplt_ps(a, b));
        const __m128 unequal = _mm_or_ps(greater, less);
        l.Set(0, greater);
        l.Set(1, less);
        l.Set(2, _mm_xor_ps(unequal, One()));
        l.Set(3, unequal);
    }
};

// The two halves of a float group as doubles, and two double pairs back as one float group.
inline __m128d LowPair(__m128 x) {
    return _mm_cvtps_pd(x);
}
inline __m128d HighPair(__m128 x) {
    return _mm_cvtps_pd(_mm_movehl_ps(x, x));
}
inline __m128 Floats(__m128d low, __m128d high) {
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// In, St, Ofs in inputs 0 to 2; Out and Err in arrays 0 and 1. A memory with fewer inputs (the
// module's layout while it takes events) has no signal to quantize. The plain routine's rule in
// every lane: t = (In - Ofs) / St in double, rounded to single precision, then to the nearest whole
// number with ties to even (magnitudes of 2^23 and more, zeros and NaN stay as they are); Out =
// Ofs + n St in double, rounded once; Err = Out - In. A step of zero (either sign) or NaN passes In
// with Err 0.0.
struct QuantizeKernel {
    static void Step(const Lanes& l) {
        if (l.mem.mNumInputs < 3) return;
        const __m128 in = l.In(0), step = l.In(1), offset = l.In(2);
        const __m128d inLow = LowPair(in), inHigh = HighPair(in);
        const __m128d stepLow = LowPair(step), stepHigh = HighPair(step);
        const __m128d offsetLow = LowPair(offset), offsetHigh = HighPair(offset);
        const __m128 t = Floats(_mm_div_pd(_mm_sub_pd(inLow, offsetLow), stepLow),
                                _mm_div_pd(_mm_sub_pd(inHigh, offsetHigh), stepHigh));
        const __m128 shift = Splat<12582912.0f>(); // 1.5 * 2^23: adding it drops the fraction
        const __m128 rounds = _mm_andnot_ps(_mm_cmpeq_ps(t, _mm_setzero_ps()),
                                            _mm_cmplt_ps(lanes::Abs(t), Splat<8388608.0f>()));
        const __m128 n = Select(rounds, t, _mm_sub_ps(_mm_add_ps(t, shift), shift));
        const __m128 out = Floats(_mm_add_pd(offsetLow, _mm_mul_pd(LowPair(n), stepLow)),
                                  _mm_add_pd(offsetHigh, _mm_mul_pd(HighPair(n), stepHigh)));
        const __m128 error = Floats(_mm_sub_pd(LowPair(out), inLow), _mm_sub_pd(HighPair(out), inHigh));
        const __m128 usable = _mm_cmpgt_ps(lanes::Abs(step), _mm_setzero_ps());
        l.Set(0, Select(usable, in, out));
        l.Set(1, _mm_and_ps(usable, error));
    }
};

struct TypeKernel {
    int type;
    const KernelForms* forms;
};

constexpr TypeKernel kArithmeticKernels[] = {
    {MT_Invert, &kKernelForms<InvertKernel>},
    {MT_Reciprocal, &kKernelForms<ReciprocalKernel>},
    {MT_Divide, &kKernelForms<DivideKernel>},
    {MT_Subtract, &kKernelForms<SubtractKernel>},
    {MT_MultAdd, &kKernelForms<MultaddKernel>},
    {MT_ExpF, &kKernelForms<ExponFKernel>},
    {MT_ExpA, &kKernelForms<ExponAKernel>},
    {MT_Rectify, &kKernelForms<RectifyKernel>},
    {MT_RectifySign, &kKernelForms<RectifySignKernel>},
    {MT_Compare, &kKernelForms<CompareKernel>},
    {MT_CompareEqual, &kKernelForms<CompareEqualKernel>},
    {MT_Quantize, &kKernelForms<QuantizeKernel>},
};

} // namespace

const KernelForms* ArithmeticKernelForms(int typeId) {
    for (const TypeKernel& k : kArithmeticKernels)
        if (k.type == typeId) return k.forms;
    return nullptr;
}
