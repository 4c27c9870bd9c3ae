// The vector kernels of the sine oscillators (OscillatorKernels.h; slots as in OscillatorState.h).
// One period is 256.0 phase units, the intervals of SineTable; the phase is held within 0.0 ..
// 256.0, and 256.0 itself is not wrapped. All arithmetic is single precision except the sync
// restart of Sine Sync, which is formed in double precision and rounded once.
#include "KernelFrame.h"
#include "LaneOps.h"
#include "OscillatorKernels.h"
#include "OscillatorState.h"
#include "SharedTables.h"

#include <cstdint>
#include <cstring>

namespace {

using lanes::Abs;
using lanes::Select;
using lanes::SignMask;
using lanes::Splat;

// The table index of a phase x: x truncated toward zero (NaN and values beyond the 32-bit range
// give its most negative value), saturated to -32768 .. 32767, as four 32-bit lanes.
struct TableIndex {
    __m128i t;
    __m128 frac; // x - t
};
TableIndex Truncate(__m128 x) {
    __m128i t = _mm_cvttps_epi32(x);
    t = _mm_packs_epi32(t, t);
    t = _mm_srai_epi32(_mm_unpacklo_epi16(t, t), 16);
    return {t, _mm_sub_ps(x, _mm_cvtepi32_ps(t))};
}

// An entry of SinePairTable with its slope. Read as floats (not through __m64, whose loads the
// compiler treats as touching any memory), so the pointer tables of a step stay in registers.
typedef float FloatPair __attribute__((vector_size(8)));

// The pairs of SinePairTable at two indexes within 0 .. 256, the low and high halves of `two`:
// entry and slope of the low index, then entry and slope of the high one.
__m128 PairsAt(std::uint64_t two) {
    const FloatPair low = *reinterpret_cast<const FloatPair*>(SinePairTable + 2 * (two & 0xFFFFFFFFu));
    const FloatPair high = *reinterpret_cast<const FloatPair*>(SinePairTable + 2 * (two >> 32));
    return reinterpret_cast<__m128>(__builtin_shufflevector(low, high, 0, 1, 2, 3));
}

// frac x SineSlopeTable[i] + SineTable[i] for the four indexes, each within 0 .. 256: one 8-byte
// read of the pair table per lane brings its entry with its slope.
__m128 ReadSine(__m128i index, __m128 frac) {
    const __m128 lanes01 = PairsAt(static_cast<std::uint64_t>(_mm_cvtsi128_si64(index)));
    const __m128 lanes23 =
        PairsAt(static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index))));
    const __m128 entry = _mm_shuffle_ps(lanes01, lanes23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 slope = _mm_shuffle_ps(lanes01, lanes23, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_add_ps(_mm_mul_ps(frac, slope), entry);
}

// The sine at phase x: an index within 0 .. 256 is read as it is; any other (a NaN phase gives
// -32768) by its low eight bits, so a NaN phase reads entry 0. The low eight bits keep every index
// but 256, which is put back.
__m128 SineAt(__m128 x) {
    const TableIndex i = Truncate(x);
    const __m128i top = _mm_set1_epi32(256);
    const __m128i index =
        _mm_or_si128(_mm_and_si128(i.t, _mm_set1_epi32(0xFF)), _mm_and_si128(_mm_cmpeq_epi32(i.t, top), top));
    return ReadSine(index, i.frac);
}

// The sine of a partial of Multi-Sine at phase x: the index always by its low eight bits.
__m128 PartialSineAt(__m128 x) {
    const TableIndex i = Truncate(x);
    return ReadSine(_mm_and_si128(i.t, _mm_set1_epi32(0xFF)), i.frac);
}

// The phase of Sine and Multi-Sine: phase + increment, -256.0 where the sum is above 256.0; stored.
__m128 SineAdvance(const Lanes& l) {
    __m128 p = _mm_add_ps(l.Get(PhaseSlots::kPhase), l.Get(PhaseSlots::kRate));
    p = lanes::SubtractWhere(_mm_cmpgt_ps(p, Splat<256.0f>()), p, Splat<256.0f>());
    l.Set(PhaseSlots::kPhase, p);
    return p;
}

// Sine (183): input A; arrays 0 increment, 1 phase, 2 Out.
struct SineKernel {
    static void Step(const Lanes& l) {
        l.Set(PeriodicSlots::kOut, _mm_mul_ps(SineAt(SineAdvance(l)), l.In(0)));
    }
};

// The phase of Sine FM and Sine Sync (inputs A, F): the increment inc = (slot 0 + F) x rate; the
// step is |inc| limited to 128.0 (NaN stays NaN), negative where inc <= 0.0 (so 0.0 steps by -0.0).
// A downward step wraps by +256.0 below 0.0, an upward one by -256.0 above 256.0. A sum that is NaN
// restarts at 0.0. Stored.
__m128 TwoSidedAdvance(const Lanes& l, __m128 inc) {
    const __m128 down = _mm_cmple_ps(inc, _mm_setzero_ps());
    const __m128 m = _mm_min_ps(Splat<128.0f>(), Abs(inc)); // a NaN magnitude taken as it is
    const __m128 d = _mm_or_ps(m, _mm_and_ps(down, SignMask()));
    __m128 p = _mm_add_ps(l.Get(PhaseSlots::kPhase), d);
    const __m128 below = _mm_and_ps(down, _mm_cmplt_ps(p, _mm_setzero_ps()));
    const __m128 above = _mm_andnot_ps(down, _mm_cmpgt_ps(p, Splat<256.0f>()));
    const __m128 period = _mm_or_ps(_mm_and_ps(below, SignMask()), Splat<256.0f>()); // -256.0 below
    p = lanes::SubtractWhere(_mm_or_ps(below, above), p, period);
    p = _mm_and_ps(_mm_cmpord_ps(p, p), p);
    l.Set(PhaseSlots::kPhase, p);
    return p;
}

__m128 FmIncrement(const Lanes& l) {
    return _mm_mul_ps(_mm_add_ps(l.Get(PhaseSlots::kRate), l.In(1)), l.Rate());
}

// Sine FM (184): inputs A, F; arrays 0 frequency, 1 phase, 2 Out.
struct SineFMKernel {
    static void Step(const Lanes& l) {
        const __m128 p = TwoSidedAdvance(l, FmIncrement(l));
        l.Set(PeriodicSlots::kOut, _mm_mul_ps(SineAt(p), l.In(0)));
    }
};

std::uint32_t BitsOf(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Sine Sync (185): inputs A, F, Snc, Ph; arrays 0 frequency, 1 phase, 2 Out, 3 the negated s of the
// previous frame, where s = Snc - 2^-126 (so that Snc = 0.0 counts as below zero). A lane fires where
// the sign bits of array 3 and s are both clear (and neither is NaN): s rose to 0.0 or above. A firing
// lane whose s is +0.0 keeps its phase and array 3; any other restarts at 128 x, with x = s / ((array
// 3 + s) x 128) x inc + Ph (inc not limited), x limited to 2.0 above 0.0 and taken as x + 2.0 (0.0
// when that is below 0.0 or NaN) at or below it.
struct SineSyncKernel {
    using S = BiasedSyncSlots;
    static void Step(const Lanes& l) {
        const __m128 inc = FmIncrement(l);
        __m128 p = TwoSidedAdvance(l, inc);
        const __m128 s = _mm_sub_ps(l.In(2), Splat<1.17549435e-38f>());
        const __m128 memory = l.Get(S::kSyncMemory);
        const __m128 fires = _mm_cmpge_ps(_mm_or_ps(memory, s), _mm_setzero_ps());
        const __m128 negated = _mm_xor_ps(s, SignMask());
        if (_mm_movemask_ps(fires) == 0) {
            l.Set(S::kSyncMemory, negated);
        } else {
            // The lanes one by one: the sync input, its memory, the increment, the phase input, the
            // advanced phase and the negated sync input.
            alignas(16) float sv[kLanes], mv[kLanes], iv[kLanes], ph[kLanes], pv[kLanes], nv[kLanes];
            _mm_store_ps(sv, s);
            _mm_store_ps(mv, memory);
            _mm_store_ps(iv, inc);
            _mm_store_ps(ph, l.In(3));
            _mm_store_ps(pv, p);
            _mm_store_ps(nv, negated);
            const int mask = _mm_movemask_ps(fires);
            for (int k = 0; k < 4; ++k) {
                if ((mask & (1 << k)) == 0) {
                    mv[k] = nv[k];
                } else if (BitsOf(sv[k]) != 0) {
                    const double r = static_cast<double>(sv[k]) /
                                     ((static_cast<double>(mv[k]) + static_cast<double>(sv[k])) * 128.0);
                    float x = static_cast<float>(r * static_cast<double>(iv[k]) + static_cast<double>(ph[k]));
                    if (x > 0.0f) {
                        x = x > 2.0f ? 2.0f : x;
                    } else {
                        const float y = x + 2.0f;
                        x = y >= 0.0f ? y : 0.0f;
                    }
                    pv[k] = x * 128.0f;
                    mv[k] = nv[k];
                }
            }
            p = _mm_load_ps(pv);
            l.Set(PhaseSlots::kPhase, p);
            l.Set(S::kSyncMemory, _mm_load_ps(mv));
        }
        l.Set(S::kOut, _mm_mul_ps(SineAt(p), l.In(0)));
    }
};

// Multi-Sine (186): inputs A1, F1, A2, F2, A3, F3, A4, F4; arrays 0 increment, 1 phase, 2 Out, 3 .. 6
// the partials S1 .. S4. Partial k reads the table at F_k x phase by the low eight bits of its
// index; Out = ((S1 + S2) + S3) + S4.
struct MultiSineKernel {
    using S = MultiSineSlots;
    static void Step(const Lanes& l) {
        const __m128 p = SineAdvance(l);
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < S::kPartialCount; ++k) {
            const __m128 partial = _mm_mul_ps(PartialSineAt(_mm_mul_ps(l.In(2 * k + 1), p)), l.In(2 * k));
            l.Set(S::kPartial1 + k, partial);
            sum = k == 0 ? partial : _mm_add_ps(sum, partial);
        }
        l.Set(S::kOut, sum);
    }
};

} // namespace

const KernelForms* SineKernelForms() {
    return &kKernelForms<SineKernel>;
}
const KernelForms* SineFMKernelForms() {
    return &kKernelForms<SineFMKernel>;
}
const KernelForms* SineSyncKernelForms() {
    return &kKernelForms<SineSyncKernel>;
}
const KernelForms* MultiSineKernelForms() {
    return &kKernelForms<MultiSineKernel>;
}

const KernelForms* PickSineKernel(const TSModul&) {
    return SineKernelForms();
}
const KernelForms* PickSineFMKernel(const TSModul&) {
    return SineFMKernelForms();
}
const KernelForms* PickSineSyncKernel(const TSModul&) {
    return SineSyncKernelForms();
}
const KernelForms* PickMultiSineKernel(const TSModul&) {
    return MultiSineKernelForms();
}
