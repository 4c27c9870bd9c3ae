// The position rules of the routing modules (Selector/Scanner, Distributor/Panner, the routers)
// and the Sine gain curve of the crossfading ones. Every rule is a template over the count N of
// the things it selects among and over Wrap, so that the count is a constant of the routine that
// uses it; the audio routines of both voice forms and the event routines share them, so that an
// audio-rate position and an event position select alike.
//
//   SelectIndex<N, false>: Pos limited to 0 .. N - 0.5 (NaN gives 0), truncated toward zero.
//   SelectIndex<N, true>:  floor(Pos) reduced modulo N into 0 .. N - 1 (Pos = -0.5 gives N - 1).
//   PairIndex<N, false>:   Pos > 0 below N - 1: i = trunc(Pos), f = Pos - i; from N - 1 on:
//                          i = N - 2, f = 1; Pos <= 0 or NaN: i = 0, f = 0. j = i + 1.
//   PairIndex<N, true>:    m = floor(Pos), i = m modulo N, j = i + 1 or 0 after N - 1,
//                          f = Pos - m in double precision (0 <= f < 1).
//
// A wrapped rule whose Pos is NaN, infinite or at least 2^31 in magnitude takes floor in double
// precision and reduces it with fmod; NaN and the infinities select 0 with f = 0. No rule gives an
// index outside 0 .. N - 1.
#pragma once

#include <cmath>
#include <cstdint>
#include <emmintrin.h>

// The pair of neighbours that a position lies between and the fraction of the way from i to j.
struct PositionPair {
    std::int32_t i;
    std::int32_t j;
    double f;
};

namespace positionrules {

inline constexpr float kIntRange = 2147483648.0f; // 2^31

// The Sine gain curve's coefficients, as 32-bit floats.
inline constexpr double kSineFadeA = static_cast<double>(-1.26795f);
inline constexpr double kSineFadeB = static_cast<double>(0.26795f);

// floor(pos) modulo N for a pos whose floor is a 32-bit integer.
template <int N> constexpr std::int32_t WrapInt(std::int32_t m) {
    const std::int32_t r = m % N;
    return r < 0 ? r + N : r;
}

// floor(pos) modulo N for NaN, the infinities and |pos| >= 2^31 (kept out of the common path).
template <int N> std::int32_t WrapFar(float pos) {
    if (!std::isfinite(pos)) return 0;
    double r = std::fmod(std::floor(static_cast<double>(pos)), static_cast<double>(N));
    if (r < 0.0) r += N;
    const auto i = static_cast<std::int32_t>(r);
    return i >= 0 && i < N ? i : 0;
}

// floor(pos) as a 32-bit integer; valid for |pos| < 2^31.
constexpr std::int32_t FloorInt(float pos) {
    const auto t = static_cast<std::int32_t>(pos);
    return static_cast<float>(t) > pos ? t - 1 : t;
}

constexpr bool Near(float pos) {
    return pos > -kIntRange && pos < kIntRange;
}

} // namespace positionrules

template <int N, bool Wrap> constexpr std::int32_t SelectIndex(float pos) {
    static_assert(N >= 1);
    if constexpr (N == 1) {
        return 0;
    } else if constexpr (Wrap) {
        if (positionrules::Near(pos)) [[likely]]
            return positionrules::WrapInt<N>(positionrules::FloorInt(pos));
        return positionrules::WrapFar<N>(pos);
    } else {
        constexpr float kTop = static_cast<float>(N) - 0.5f;
        const float p = pos >= 0.0f ? (pos <= kTop ? pos : kTop) : 0.0f;
        return static_cast<std::int32_t>(p);
    }
}

template <int N, bool Wrap> constexpr PositionPair PairIndex(float pos) {
    static_assert(N >= 2);
    if constexpr (Wrap) {
        if (positionrules::Near(pos)) [[likely]] {
            const std::int32_t m = positionrules::FloorInt(pos);
            const std::int32_t i = positionrules::WrapInt<N>(m);
            return {i, i == N - 1 ? 0 : i + 1, static_cast<double>(pos) - m};
        }
        // Far positions are whole numbers: f is 0 (and NaN or an infinity selects 0).
        const std::int32_t i = positionrules::WrapFar<N>(pos);
        return {i, i == N - 1 ? 0 : i + 1, 0.0};
    } else {
        if (pos > 0.0f) {
            if (pos < static_cast<float>(N - 1)) {
                const auto t = static_cast<std::int32_t>(pos);
                return {t, t + 1, static_cast<double>(pos) - t};
            }
            return {N - 2, N - 1, 1.0};
        }
        return {0, 1, 0.0};
    }
}

// PairIndex<N, true> of four positions at once: lanes 0..3 of i and j, and f of lanes 0, 1 (fLow)
// and 2, 3 (fHigh), equal to what the one-position rule gives for each.
struct PositionPairs4 {
    __m128i i;
    __m128i j;
    __m128d fLow;
    __m128d fHigh;
};

template <int N> inline PositionPairs4 WrappedPairs4(const float* pos) {
    static_assert(N >= 2);
    const __m128 p = _mm_loadu_ps(pos);
    const __m128 magnitude = _mm_and_ps(p, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    if (_mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(positionrules::kIntRange))) != 0xF) [[unlikely]] {
        // NaN, an infinity or a far position among them: the rule lane by lane.
        alignas(16) std::int32_t i[4];
        alignas(16) std::int32_t j[4];
        alignas(16) double f[4];
        for (int lane = 0; lane < 4; ++lane) {
            const PositionPair pair = PairIndex<N, true>(pos[lane]);
            i[lane] = pair.i;
            j[lane] = pair.j;
            f[lane] = pair.f;
        }
        return {_mm_load_si128(reinterpret_cast<const __m128i*>(i)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(j)), _mm_load_pd(f), _mm_load_pd(f + 2)};
    }
    // floor: the truncation, one less where it lies above the position (the compare gives -1).
    const __m128i t = _mm_cvttps_epi32(p);
    const __m128i m = _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), p)));
    __m128i i;
    if constexpr ((N & (N - 1)) == 0) {
        i = _mm_and_si128(m, _mm_set1_epi32(N - 1));
    } else {
        const __m128i inside =
            _mm_andnot_si128(_mm_cmplt_epi32(m, _mm_setzero_si128()), _mm_cmplt_epi32(m, _mm_set1_epi32(N)));
        if (_mm_movemask_epi8(inside) == 0xFFFF) [[likely]] {
            i = m;
        } else {
            alignas(16) std::int32_t r[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(r), m);
            for (std::int32_t& x : r)
                x = positionrules::WrapInt<N>(x);
            i = _mm_load_si128(reinterpret_cast<const __m128i*>(r));
        }
    }
    const __m128i next = _mm_add_epi32(i, _mm_set1_epi32(1));
    const __m128i j = _mm_andnot_si128(_mm_cmpeq_epi32(next, _mm_set1_epi32(N)), next);
    const __m128d fLow = _mm_sub_pd(_mm_cvtps_pd(p), _mm_cvtepi32_pd(m));
    const __m128d fHigh =
        _mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(p, p)), _mm_cvtepi32_pd(_mm_shuffle_epi32(m, 0x4E)));
    return {i, j, fLow, fHigh};
}

// The Sine gain curve g(t) = 1 + t^2 (-1.26795 + 0.26795 t^2), coefficients as 32-bit floats and
// the arithmetic in double precision: g(0) = 1, g(0.5) = 0.69976, g(1) = -2^-24.
constexpr double SineFadeGain(double t) {
    const double t2 = t * t;
    return 1.0 + t2 * (positionrules::kSineFadeA + positionrules::kSineFadeB * t2);
}

// SineFadeGain of two values at once, with the same operations in the same order.
inline __m128d SineFadeGain2(__m128d t) {
    const __m128d t2 = _mm_mul_pd(t, t);
    const __m128d inner = _mm_add_pd(_mm_set1_pd(positionrules::kSineFadeA),
                                     _mm_mul_pd(_mm_set1_pd(positionrules::kSineFadeB), t2));
    return _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(t2, inner));
}

// The Stereo Pan's curved gain P(u) = 1.429062 + u (-0.452994 + 0.0239322 u), taken at
// u = (1 + Pan)^2 for the left and (1 - Pan)^2 for the right output; coefficients as 32-bit floats.
constexpr double PanGain(double u) {
    constexpr double kC0 = static_cast<double>(1.429062f);
    constexpr double kC1 = static_cast<double>(-0.452994f);
    constexpr double kC2 = static_cast<double>(0.0239322f);
    return kC0 + u * (kC1 + kC2 * u);
}
