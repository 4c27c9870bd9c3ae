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

// The pair of neighbours that a position lies between and the fraction of the way from i to j.
struct PositionPair {
    std::int32_t i;
    std::int32_t j;
    double f;
};

namespace positionrules {

inline constexpr float kIntRange = 2147483648.0f; // 2^31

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

// The Sine gain curve g(t) = 1 + t^2 (-1.26795 + 0.26795 t^2), coefficients as 32-bit floats and
// the arithmetic in double precision: g(0) = 1, g(0.5) = 0.69976, g(1) = -2^-24.
constexpr double SineFadeGain(double t) {
    constexpr double kA = static_cast<double>(-1.26795f);
    constexpr double kB = static_cast<double>(0.26795f);
    const double t2 = t * t;
    return 1.0 + t2 * (kA + kB * t2);
}

// The Stereo Pan's curved gain P(u) = 1.429062 + u (-0.452994 + 0.0239322 u), taken at
// u = (1 + Pan)^2 for the left and (1 - Pan)^2 for the right output; coefficients as 32-bit floats.
constexpr double PanGain(double u) {
    constexpr double kC0 = static_cast<double>(1.429062f);
    constexpr double kC1 = static_cast<double>(-0.452994f);
    constexpr double kC2 = static_cast<double>(0.0239322f);
    return kC0 + u * (kC1 + kC2 * u);
}
