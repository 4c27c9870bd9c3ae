// The per-voice steps of the math modules at audio rate, the shapers and signal modifiers and the
// Saturator 2 (VoiceAccess.h kernels): each step reads the audio inputs of one voice, computes in
// double precision and stores float results in the voice's slots. MonoForm and PolyForm turn a step
// into the monophonic and polyphonic routines of the family's type rows. Modulo is a lane step
// (VoiceAccess.h): two voices at a time, each lane bit for bit the one-voice arithmetic.
//
// Math (inputs in input-table order; slots, named in MathState.h):
//   Invert 112 (x; 0), Reciprocal 113 (x; 0), Divide 114 (X, Y; 0), Subtract 115 (a, b; 0),
//   Mult/Add 116 (a, b, c; 0), Expon. (F) 117 (P; 0), Expon. (A) 118 (Lvl; 0), Log. (A) 119 (x; 0),
//   Log. (F) 120 (x; 0), Modulo 121 (A, B; 0 Mod, 1 Div), Rectify 122 (In; 0), Rectify/Sign 123
//   (In; 0 Out, 1 Sign), Compare 124 (A, B; 0 >, 1 <=), Compare/Equal 125 (A, B; 0 >, 1 <, 2 =,
//   3 !=), Power 126 (x, y; 0), Square Root 127, 1 / Square Root 128, Sine 129 (x; 0), Sine/Cosine
//   130 (x; 0 sin, 1 cos), ArcSin 131, ArcCos 132, ArcTan 133 (x; 0), Quantize 134 (In, St, Ofs;
//   0 Out, 1 Err).
// The exponential modules read the shared 2^((i - 1200) / 60) table (the AmplitudeTable, 2401
// entries and their slopes) through ExpTableAt.
//
// Saturator 2 361 (In; slots 0 output, 1 input offset, 2 K+ knee, 3 W+ width, 4 S+ scale, 5 positive
// output offset, 6 K-, 7 W-, 8 S-, 9 negative output offset; 10 to 15 the control values its event
// routines keep, see Saturator2Routines.h).
#pragma once

#include "LaneOps.h"
#include "MathEventRoutines.h"
#include "MathState.h"
#include "MonoModifierRoutines.h"
#include "TableLookup.h"
#include "VoiceAccess.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace mathkernels {

// 1 / (2 pi) as the single-precision value held in a double: radians to periods.
inline constexpr double kRadiansToPeriods = 0.15915493667125702;

// True for a divisor that is neither 0 (either sign) nor NaN.
inline bool UsableDivisor(double d) {
    return d > 0.0 || d < 0.0;
}

// h rounded to the nearest whole number, ties to the even one (TableLookup.h: the processor's
// rounding, no integer conversion, so any input is defined); NaN and infinities unchanged, and a
// zero keeps its sign.
inline float RoundHalfEvenKeepingZero(float h) {
    const float n = RoundHalfEven(h);
    return h == 0.0f ? h : n;
}

// Level in dB to amplitude and pitch to frequency in Hz, from the shared exponential table: the
// table positions, and the lookups of one voice.
inline constexpr double kDbScale = 9.965784072875977;
inline constexpr double kDbOffset = 1200.0;
inline constexpr double kPitchScale = 5.0;
inline constexpr double kPitchOffset = 1381.881591796875;
inline float DbToAmplitude(double db) {
    return ExpTableAt(db * kDbScale + kDbOffset);
}
inline float PitchToHertzAt(double pitch) {
    return ExpTableAt(pitch * kPitchScale + kPitchOffset);
}
inline double LogLevel(double x) {
    return x > 0.0 ? std::log(x) * 8.685890197753906 : -300.0;
}
inline double LogPitch(double x) {
    return x > 0.0 ? std::log(x) * 17.312339782714844 - 36.376319885253906 : -300.0;
}
inline double ArcSinPeriods(double x) {
    if (x > 1.0) return 0.25;
    if (!(x >= -1.0)) return -0.25;
    return std::asin(x) * kRadiansToPeriods;
}
inline double ArcCosPeriods(double x) {
    if (x > 1.0) return 0.0;
    if (!(x >= -1.0)) return 0.5;
    return std::acos(x) * kRadiansToPeriods;
}

template <class V> constexpr bool kMonoForm = std::is_same_v<V, MonoVoice> || std::is_same_v<V, MonoLanes>;

template <class V> inline double In(const V& v, int k) {
    return v.In(k);
}
template <class V> inline void Put(const V& v, int slot, double value) {
    v[slot] = static_cast<float>(value);
}

// --- Math.

struct Invert {
    template <class V> static void Step(const V& v, TModuleMem&) { v[MathSlot::kOut] = -v.In(0); }
};
struct Reciprocal {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0);
        Put(v, MathSlot::kOut, UsableDivisor(x) ? 1.0 / x : 0.0);
    }
};
struct Divide {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double y = In(v, 1);
        Put(v, MathSlot::kOut, UsableDivisor(y) ? In(v, 0) / y : 0.0);
    }
};
struct Subtract {
    template <class V> static void Step(const V& v, TModuleMem&) {
        Put(v, MathSlot::kOut, In(v, 0) - In(v, 1));
    }
};
struct MultAdd {
    template <class V> static void Step(const V& v, TModuleMem&) {
        Put(v, MathSlot::kOut, In(v, 0) * In(v, 1) + In(v, 2));
    }
};
// Two voices at a time: ExpTableLanes gives each lane ExpTableAt's result.
template <lanes::DoubleBits Scale, lanes::DoubleBits Offset> struct ExponLookup {
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        v.Put(MathSlot::kOut, ExpTableLanes(_mm_add_pd(_mm_mul_pd(v.In(0), _mm_set1_pd(Scale.value())),
                                                       _mm_set1_pd(Offset.value()))));
    }
};
struct ExponPitch : ExponLookup<kPitchScale, kPitchOffset> {};
struct ExponLevel : ExponLookup<kDbScale, kDbOffset> {};
struct LogLevelKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        Put(v, MathSlot::kOut, LogLevel(In(v, 0)));
    }
};
struct LogPitchKernel {
    template <class V> static void Step(const V& v, TModuleMem&) {
        Put(v, MathSlot::kOut, LogPitch(In(v, 0)));
    }
};
// floor(x) in each lane, with std::floor's results (zeros keep their sign, NaN and the
// infinities pass): the magnitude rounded to a whole number by the processor's rounding at 2^52,
// given x's sign, less 1 where that went above x. Magnitudes of 2^52 and more are whole already.
inline __m128d FloorLanes(__m128d x) {
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d whole = _mm_set1_pd(4503599627370496.0);
    const __m128d magnitude = _mm_andnot_pd(sign, x);
    const __m128d nearest = _mm_or_pd(_mm_sub_pd(_mm_add_pd(magnitude, whole), whole), _mm_and_pd(sign, x));
    const __m128d down = _mm_sub_pd(nearest, _mm_and_pd(_mm_cmpgt_pd(nearest, x), _mm_set1_pd(1.0)));
    return SelectLanes(_mm_cmplt_pd(magnitude, whole), x, down);
}

// Mod = A - Div B with Div = floor(A / B): the remainder takes B's sign. Both 0 when B is 0 or NaN.
struct Modulo {
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        const __m128d a = v.In(0), b = v.In(1);
        const __m128d zero = _mm_setzero_pd();
        const __m128d usable = _mm_or_pd(_mm_cmpgt_pd(b, zero), _mm_cmplt_pd(b, zero));
        const __m128d q = _mm_and_pd(usable, FloorLanes(_mm_div_pd(a, b)));
        v.Put(ModuloSlot::kMod, _mm_and_pd(usable, _mm_sub_pd(a, _mm_mul_pd(q, b))));
        v.Put(ModuloSlot::kDiv, q);
    }
};
struct Rectify {
    template <class V> static void Step(const V& v, TModuleMem&) { v[MathSlot::kOut] = std::fabs(v.In(0)); }
};
// In >= 0 (-0 included): (In, 1); otherwise, NaN included: (-In, -1).
struct RectifySign {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float x = v.In(0);
        const bool positive = x >= 0.0f;
        v[RectifySignSlot::kOut] = positive ? x : -x;
        v[RectifySignSlot::kSign] = positive ? 1.0f : -1.0f;
    }
};
// The comparators compare the inputs' floats two voices at a time; true lanes give 1.0, false ones
// +0.0. The monophonic form tests A > B, the polyphonic one B >= A: they part only for a NaN.
struct Compare {
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        const __m128 a = v.InBits(0), b = v.InBits(1);
        const __m128 greater = kMonoForm<L> ? _mm_cmpgt_ps(a, b) : _mm_cmpnge_ps(b, a);
        const __m128 one = _mm_set1_ps(1.0f);
        v.PutBits(CompareSlot::kGreater, _mm_and_ps(greater, one));
        v.PutBits(CompareSlot::kNotGreater, _mm_andnot_ps(greater, one));
    }
};
// The monophonic form gives the four ordered comparisons (a NaN: only != is 1); the polyphonic one
// tests B > A, then B = A, and takes a NaN as A > B.
struct CompareEqual {
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        const __m128 a = v.InBits(0), b = v.InBits(1);
        const __m128 less = _mm_cmplt_ps(a, b);
        const __m128 equal = _mm_cmpeq_ps(a, b);
        const __m128 notGreater = kMonoForm<L> ? _mm_cmpngt_ps(a, b) : _mm_or_ps(less, equal);
        const __m128 one = _mm_set1_ps(1.0f);
        v.PutBits(CompareEqualSlot::kGreater, _mm_andnot_ps(notGreater, one));
        v.PutBits(CompareEqualSlot::kLess, _mm_and_ps(less, one));
        v.PutBits(CompareEqualSlot::kEqual, _mm_and_ps(equal, one));
        v.PutBits(CompareEqualSlot::kNotEqual, _mm_andnot_ps(equal, one));
    }
};
// x^y; 0 to a power that is not at least 0 gives 0.
struct Power {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0), y = In(v, 1);
        Put(v, MathSlot::kOut, x == 0.0 && !(y >= 0.0) ? 0.0 : std::pow(x, y));
    }
};
// NaN gives 0. Two voices at a time: the processor's square root and division in each lane.
struct SquareRoot {
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        const __m128d x = v.In(0);
        v.Put(MathSlot::kOut, _mm_and_pd(_mm_cmpgt_pd(x, _mm_setzero_pd()), _mm_sqrt_pd(x)));
    }
};
struct InverseSquareRoot {
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        const __m128d x = v.In(0);
        v.Put(MathSlot::kOut,
              _mm_and_pd(_mm_cmpgt_pd(x, _mm_setzero_pd()), _mm_div_pd(_mm_set1_pd(1.0), _mm_sqrt_pd(x))));
    }
};
// floor(p) in each float lane, with std::floor's results (zeros keep their sign, NaN and the
// infinities pass): as FloorLanes, at 2^23.
inline __m128 FloorFloatLanes(__m128 p) {
    const __m128 sign = lanes::SignMask();
    const __m128 whole = lanes::Splat<8388608.0f>();
    const __m128 magnitude = _mm_andnot_ps(sign, p);
    const __m128 nearest = _mm_or_ps(_mm_sub_ps(_mm_add_ps(magnitude, whole), whole), _mm_and_ps(sign, p));
    const __m128 down = _mm_sub_ps(nearest, _mm_and_ps(_mm_cmpgt_ps(nearest, p), lanes::Splat<1.0f>()));
    return SelectFloatLanes(_mm_cmplt_ps(magnitude, whole), p, down);
}
// The sine table at the indexes (0 to 255) of the first `Voices` lanes plus each fraction times the
// entry's slope, read from the pair table: SinePeriods's interpolation in each of those lanes.
template <int Voices> inline __m128 SineTableLanes(__m128 fraction, __m128i index) {
    const float* const pairs = SinePairTable;
    // The pairs' offsets (twice the index), taken as unsigned so that they widen without a sign.
    const __m128i offsets = _mm_slli_epi32(index, 1);
    const auto pairAt = [pairs](std::uint32_t offset) {
        return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(pairs + offset)));
    };
    if constexpr (Voices == 1) {
        // entry, slope
        const __m128 pair = pairAt(static_cast<std::uint32_t>(_mm_cvtsi128_si32(offsets)));
        return _mm_add_ps(_mm_mul_ps(fraction, _mm_shuffle_ps(pair, pair, 1)), pair);
    } else {
        alignas(16) std::uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), offsets);
        // entry 0, entry 1, slope 0, slope 1; and the same of lanes 2 and 3
        const __m128 low = _mm_unpacklo_ps(pairAt(at[0]), pairAt(at[1]));
        const __m128 high = Voices == 4 ? _mm_unpacklo_ps(pairAt(at[2]), pairAt(at[3])) : low;
        return _mm_add_ps(_mm_mul_ps(fraction, _mm_movehl_ps(high, low)), _mm_movelh_ps(low, high));
    }
}
// SinePeriods of the phases (x in periods) in the first `Voices` lanes, bit for bit, and with
// Cosine a quarter period on.
template <int Voices, bool Cosine> struct SineOfPhase {
    __m128 sine, cosine;
    explicit SineOfPhase(__m128 x) {
        const __m128 p = _mm_mul_ps(x, lanes::Splat<256.0f>());
        const __m128 f = FloorFloatLanes(p);
        // Beyond the int32 range (NaN included) the truncation gives INT_MIN, whose low bits read
        // entry 0, as in SinePeriods.
        const __m128i k = _mm_cvttps_epi32(f);
        const __m128i mask = lanes::WordsOf<255>();
        const __m128 fraction = _mm_sub_ps(p, f);
        sine = SineTableLanes<Voices>(fraction, _mm_and_si128(k, mask));
        cosine = Cosine ? SineTableLanes<Voices>(fraction,
                                                 _mm_and_si128(_mm_add_epi32(k, lanes::WordsOf<64>()), mask))
                        : sine;
    }
};
// Four voices at a time.
struct Sine {
    static constexpr bool kFourVoices = true;
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        v.PutBits(MathSlot::kOut, SineOfPhase<L::kVoices, false>(v.InBits(0)).sine);
    }
};
struct SineCosine {
    static constexpr bool kFourVoices = true;
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        const SineOfPhase<L::kVoices, true> s(v.InBits(0));
        v.PutBits(SineCosineSlot::kSine, s.sine);
        v.PutBits(SineCosineSlot::kCosine, s.cosine);
    }
};
struct ArcSin {
    template <class V> static void Step(const V& v, TModuleMem&) {
        Put(v, MathSlot::kOut, ArcSinPeriods(In(v, 0)));
    }
};
struct ArcCos {
    template <class V> static void Step(const V& v, TModuleMem&) {
        Put(v, MathSlot::kOut, ArcCosPeriods(In(v, 0)));
    }
};
struct ArcTan {
    template <class V> static void Step(const V& v, TModuleMem&) {
        Put(v, MathSlot::kOut, std::atan(In(v, 0)) * kRadiansToPeriods);
    }
};
// Out = Ofs + n St with n = (In - Ofs) / St as a float, rounded ties to even; Err = Out - In. A
// step of 0 or NaN passes In (its bits) with no error. Two voices at a time: n is rounded in float
// lanes by RoundHalfEvenKeepingZero's steps.
struct Quantize {
    // The signal, step and offset in three entries; a memory laid out with fewer (the module's own
    // layout takes its signal as events) has no signal to read here.
    static bool Runs(const TModuleMem& mem) { return mem.mNumInputs >= 3; }
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        const __m128 xBits = v.InBits(0), stepBits = v.InBits(1);
        const __m128d x = _mm_cvtps_pd(xBits), step = _mm_cvtps_pd(stepBits), offset = v.In(2);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        // A usable step is neither zero (either sign) nor NaN: its magnitude lies above 0.
        const __m128 usable = _mm_cmpgt_ps(_mm_and_ps(stepBits, magnitude), _mm_setzero_ps());
        const __m128 h = _mm_cvtpd_ps(_mm_div_pd(_mm_sub_pd(x, offset), step));
        // Whole below 2^23 by the processor's rounding; larger magnitudes, NaN and zeros as they are.
        const __m128 shift = _mm_set1_ps(12582912.0f);
        const __m128 rounds = _mm_andnot_ps(_mm_cmpeq_ps(h, _mm_setzero_ps()),
                                            _mm_cmplt_ps(_mm_and_ps(h, magnitude), _mm_set1_ps(8388608.0f)));
        const __m128 n = SelectFloatLanes(rounds, h, _mm_sub_ps(_mm_add_ps(h, shift), shift));
        const __m128 out = _mm_cvtpd_ps(_mm_add_pd(offset, _mm_mul_pd(_mm_cvtps_pd(n), step)));
        const __m128 error = _mm_cvtpd_ps(_mm_sub_pd(_mm_cvtps_pd(out), x));
        v.PutBits(QuantizeSlot::kOut, SelectFloatLanes(usable, xBits, out));
        v.PutBits(QuantizeSlot::kError, _mm_and_ps(usable, error));
    }
};

// --- Shapers and signal modifiers (input order as in MonoModifierRoutines.h).

struct Saturator {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0);
        double y;
        if (x > 0.0)
            y = x >= 4.0 ? 2.0 : x * (1.0 - 0.125 * x);
        else
            y = x <= -4.0 ? -2.0 : x * (1.0 + 0.125 * x);
        Put(v, MathSlot::kOut, y);
    }
};
struct Clipper {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0), upper = In(v, 1), lower = In(v, 2);
        Put(v, MathSlot::kOut, x > upper ? upper : (x >= lower ? x : lower));
    }
};
// In clipped to -|M| .. |M|, inverted when M < 0.
struct ModClipper {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0), m = In(v, 1);
        double y;
        if (x > 0.0)
            y = x < m ? x : (-x > m ? -x : m);
        else if (-x < -m)
            y = -x;
        else if (x <= -m)
            y = -m;
        else
            y = x;
        Put(v, MathSlot::kOut, y);
    }
};
struct Mirror1 {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0), level = In(v, 1);
        Put(v, MathSlot::kOut, level - std::fabs(x - level));
    }
};
struct Mirror2 {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0), upper = In(v, 1), lower = In(v, 2);
        Put(v, MathSlot::kOut, x > upper ? 2.0 * upper - x : (x < lower ? 2.0 * lower - x : x));
    }
};
struct Chopper {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double m = In(v, 0), x = In(v, 1), factor = In(v, 2);
        Put(v, MathSlot::kOut, m > 0.0 ? x * factor : x);
    }
};
struct Shaper1BP {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0), bp = In(v, 1), slope = In(v, 2);
        Put(v, MathSlot::kOut, bp >= x ? x : bp + (x - bp) * slope);
    }
};
struct Shaper2BP {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0), bp1 = In(v, 1), sl1 = In(v, 2), bp2 = In(v, 3), sl2 = In(v, 4);
        double y = x;
        if (x > bp1)
            y = bp1 + (x - bp1) * sl1;
        else if (x < bp2)
            y = bp2 + (x - bp2) * sl2;
        Put(v, MathSlot::kOut, y);
    }
};
struct Shaper3BP {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0), bp1 = In(v, 1), sl1 = In(v, 2), bp2 = In(v, 3), sl2 = In(v, 4);
        double b = x;
        if (x > bp1) b = bp1 + (x - bp1) * sl1;
        if (b < bp2) b = bp2 + (b - bp2) * sl2;
        Put(v, MathSlot::kOut, b > 0.0 ? b * In(v, 5) : b * In(v, 6));
    }
};
struct ShaperParabolic {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0);
        Put(v, MathSlot::kOut, x * (x * In(v, 2) + In(v, 1)));
    }
};
struct ShaperCubic {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0);
        Put(v, MathSlot::kOut, x * (x * (x * In(v, 3) + In(v, 2)) + In(v, 1)));
    }
};
// The output rises by at most Up and falls by at most Dn times the rate factor per frame.
struct SlewLimiter {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const double x = In(v, 0);
        const double rate = mem.mRateFactor;
        double y = v[MathSlot::kOut];
        const double d = x - y;
        const double up = rate * In(v, 1);
        const double down = -rate * In(v, 2);
        if (d > up) {
            if (up > 0.0) y += up;
        } else if (d >= down) {
            y = x;
        } else if (down < 0.0) {
            y += down;
        }
        Put(v, MathSlot::kOut, y);
    }
};
struct PeakDetector {
    template <class V> static void Step(const V& v, TModuleMem&) {
        double peak = (static_cast<double>(v[PeakDetectorSlot::kPeak]) + kDenormalGuard) *
                      v[PeakDetectorSlot::kRelease];
        const double level = std::fabs(In(v, 0));
        if (level > peak) peak = level;
        Put(v, PeakDetectorSlot::kPeak, peak);
    }
};
// Samples In on a rising edge of Trig (from <= 0 to > 0).
struct SampleHold {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float trig = v.In(0);
        if (v[SampleHoldSlot::kLastTrig] <= 0.0f && trig > 0.0f) v[SampleHoldSlot::kOut] = v.In(1);
        v[SampleHoldSlot::kLastTrig] = trig;
    }
};
struct FrequencyDivider {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const double x = In(v, 0);
        float& sign = v[AudioDividerSlot::kSign];
        float& polarity = v[AudioDividerSlot::kPolarity];
        bool crossing = false;
        if (sign > 0.0f && x <= 0.0) {
            sign = -1.0f;
            crossing = true;
        } else if (sign <= 0.0f && x > 0.0) {
            sign = 1.0f;
            crossing = true;
        }
        if (crossing) {
            const bool positive = polarity > 0.0f;
            float& count = v[positive ? AudioDividerSlot::kPositiveCount : AudioDividerSlot::kNegativeCount];
            if (count > v.In(positive ? 1 : 2)) {
                polarity = positive ? -1.0f : 1.0f;
                count = 2.0f;
            } else {
                count += 1.0f;
            }
        }
        Put(v, AudioDividerSlot::kOut, static_cast<double>(polarity) * In(v, 3));
    }
};
struct UnitDelay {
    template <class V> static void Step(const V& v, TModuleMem&) {
        v[UnitDelaySlot::kOut] = v[UnitDelaySlot::kStored] + kDenormalGuard;
    }
};

// --- Saturator 2.

// The audio curve: x = In - offset; each side bends from its knee over its width and adds its
// output offset. NaN takes the negative side and ends at its width. Four voices at a time (two in
// the monophonic form and at the end of an odd count), the side of each chosen by masks: the
// coefficients are chosen as floats for all the voices at once, the curve runs in double
// precision on each half.
struct Saturator2 {
    static constexpr bool kFourVoices = true;
    template <class L> __attribute__((always_inline)) static void Lanes(const L& v) {
        constexpr int n = L::kHalves;
        const __m128 in = v.InBits(0), inputOffset = v.SlotBits(Saturator2Slot::kInputOffset);
        __m128d x[n], positive[n];
        for (int h = 0; h < n; ++h) {
            x[h] = _mm_sub_pd(WidenHalf(in, h), WidenHalf(inputOffset, h));
            positive[h] = _mm_cmpge_pd(x[h], _mm_setzero_pd());
        }
        // Each lane's side: its knee, width, scale and output offset chosen as floats.
        const __m128 side = FloatMaskOfHalves(positive);
        const auto pick = [&](int plus, int minus) {
            return SelectFloatLanes(side, v.SlotBits(minus), v.SlotBits(plus));
        };
        using S = Saturator2Slot;
        const __m128 knee = pick(S::kKneePlus, S::kKneeMinus), width = pick(S::kWidthPlus, S::kWidthMinus);
        const __m128 scale = pick(S::kScalePlus, S::kScaleMinus),
                     offset = pick(S::kOffsetPlus, S::kOffsetMinus);
        __m128d out[n];
        for (int h = 0; h < n; ++h) {
            const __m128d widthH = WidenHalf(width, h);
            // The negative side mirrored by its sign bit: u >= W- as -u <= -W-, and w - |w| as w + -|w|.
            const __m128d flip = _mm_andnot_pd(positive[h], _mm_set1_pd(-0.0));
            const __m128d u = _mm_sub_pd(x[h], WidenHalf(knee, h));
            const __m128d w =
                SelectLanes(_mm_cmple_pd(_mm_xor_pd(u, flip), _mm_xor_pd(widthH, flip)), widthH, u);
            const __m128d g = _mm_mul_pd(_mm_add_pd(w, _mm_xor_pd(AbsLanes(w), flip)), WidenHalf(scale, h));
            const __m128d bend = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_sub_pd(g, _mm_set1_pd(8.0)), g), g),
                                            _mm_set1_pd(0.0078125));
            out[h] = _mm_add_pd(_mm_mul_pd(w, _mm_add_pd(_mm_set1_pd(1.0), bend)), WidenHalf(offset, h));
        }
        v.PutBits(Saturator2Slot::kOut, NarrowHalves(out));
    }
};

} // namespace mathkernels
