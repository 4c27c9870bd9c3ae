// Position-to-element rules of the tables, shared by the table object, the Audio Table routines
// and the table event routines, so that a read and a write at the same position meet the same
// element in every form.
//
// Positions are doubles (the scaled input). Wrap-around floors the position, so that every negative
// whole position -k reads and writes element N - k (mod N); the floor and the remainder are taken
// in double, so positions beyond the 32-bit range stay inside. A position that is not a finite
// number (NaN, +-inf) counts as 0. Clipping limits the position to 0 .. N - 1, NaN giving 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace tableindex {

// floor(p) without a library call: exact for every finite p (a magnitude of 2^52 or more is whole
// already); NaN and the infinities come back as they are. Only the sign of a zero may differ from
// std::floor, which no index or fraction below depends on.
inline double Floor(double p) {
    if (std::fabs(p) < 4503599627370496.0) {
        const double t = static_cast<double>(static_cast<std::int64_t>(p));
        return t > p ? t - 1.0 : t;
    }
    return p;
}

// The element index 0 .. n - 1 of whole position `whole` (already floored), n >= 1.
inline std::int32_t Wrapped(double whole, std::int32_t n) {
    if (whole >= 0.0 && whole < static_cast<double>(n)) return static_cast<std::int32_t>(whole);
    if (!std::isfinite(whole)) return 0;
    double r = std::fmod(whole, static_cast<double>(n));
    if (r < 0.0) r += n;
    const auto i = static_cast<std::int32_t>(r);
    return i < n ? i : n - 1;
}

// The element count of an axis with its bounds as doubles: n (the end of wrap-around's inline
// range) and n - 1 (the clipping limit), converted once for a whole routine call; a count converts to it.
struct Extent {
    std::int32_t n;
    double end;
    double top;
    Extent(std::int32_t count)
        : n(count), end(static_cast<double>(count)), top(static_cast<double>(count - 1)) {}
};

// The common case of a position inside 0 .. n, where the floor is the truncation, is taken inline;
// the others call out, so that a routine's loop around these stays small.
__attribute__((noinline)) inline std::int32_t WrapIndexOutside(double p, std::int32_t n) {
    return Wrapped(Floor(p), n);
}

// Plain index, wrap-around.
inline std::int32_t WrapIndex(double p, const Extent& e) {
    if (p >= 0.0 && p < e.end) return static_cast<std::int32_t>(p);
    return WrapIndexOutside(p, e.n);
}

// Plain index, clipped: p not >= 0 (also NaN) gives 0, p above n - 1 gives n - 1.
inline std::int32_t ClipIndex(double p, const Extent& e) {
    if (!(p >= 0.0)) return 0;
    if (p > e.top) return e.n - 1;
    return static_cast<std::int32_t>(p);
}

inline std::int32_t Index(double p, const Extent& e, bool clip) {
    return clip ? ClipIndex(p, e) : WrapIndex(p, e);
}

// An interpolated position: the element, the fraction 0 <= f < 1 towards the neighbour, and the
// neighbour ((i + 1) mod n with wrap-around, i + 1 limited to n - 1 with clipping).
struct Split {
    std::int32_t index;
    std::int32_t next;
    double fraction;
};

// p limited to 0 .. n - 1; NaN gives 0.
inline double LimitPosition(double p, const Extent& e) {
    return p >= 0.0 ? (p <= e.top ? p : e.top) : 0.0;
}

// The wrap-around split of a position outside 0 .. n (and of NaN and the infinities, which read
// element 0).
__attribute__((noinline)) inline Split WrapSplitOutside(double p, std::int32_t n) {
    Split s;
    const double whole = Floor(p);
    if (!std::isfinite(whole)) {
        s.index = 0;
        s.fraction = 0.0;
    } else {
        s.index = Wrapped(whole, n);
        s.fraction = p - whole;
        if (!(s.fraction < 1.0)) s.fraction = 0.0; // a position too large to hold a fraction
    }
    s.next = s.index + 1 < n ? s.index + 1 : 0;
    return s;
}

inline Split SplitPosition(double p, const Extent& e, bool clip) {
    const std::int32_t n = e.n;
    Split s;
    if (clip) {
        const double q = LimitPosition(p, e);
        s.index = static_cast<std::int32_t>(q);
        s.fraction = q - s.index;
        s.next = s.index + 1 < n ? s.index + 1 : n - 1;
    } else if (p >= 0.0 && p < e.end) {
        s.index = static_cast<std::int32_t>(p);
        s.fraction = p - s.index;
        s.next = s.index + 1 < n ? s.index + 1 : 0;
    } else {
        s = WrapSplitOutside(p, n);
    }
    return s;
}

// a + f * (b - a) in double, rounded to float once.
inline float Mix(float a, float b, double f) {
    return static_cast<float>(a + f * (static_cast<double>(b) - a));
}

// Interpolation of a table read: which axes are mixed.
enum Interp : std::int32_t { kInterpNone = 0, kInterpX = 1, kInterpY = 2, kInterpXY = 3 };

// The element at the element numbers of both axes of a table nx values wide, row after row, by
// mode: an axis without interpolation reads its index alone. Modes other than 1 to 3 read without
// interpolation. With X and Y interpolation the X mix is applied only for a fraction above 0 and
// the row mix only for a row fraction other than 0.
__attribute__((always_inline)) inline float ReadSplits(const float* values, std::int32_t nx, const Split& x,
                                                       const Split& y, std::int32_t mode) {
    if (mode == kInterpX) {
        const float* row = values + static_cast<std::int64_t>(y.index) * nx;
        return x.fraction != 0.0 ? Mix(row[x.index], row[x.next], x.fraction) : row[x.index];
    }
    if (mode == kInterpY) {
        const float a = values[x.index + static_cast<std::int64_t>(y.index) * nx];
        return y.fraction != 0.0
                   ? Mix(a, values[x.index + static_cast<std::int64_t>(y.next) * nx], y.fraction)
                   : a;
    }
    if (mode == kInterpXY) {
        const float* row = values + static_cast<std::int64_t>(y.index) * nx;
        float a = row[x.index];
        if (x.fraction > 0.0) a = Mix(a, row[x.next], x.fraction);
        if (y.fraction == 0.0) return a;
        const float* next = values + static_cast<std::int64_t>(y.next) * nx;
        float b = next[x.index];
        if (x.fraction > 0.0) b = Mix(b, next[x.next], x.fraction);
        return Mix(a, b, y.fraction);
    }
    return values[x.index + static_cast<std::int64_t>(y.index) * nx];
}

// Whether the mode interpolates along X and along Y.
inline bool MixesX(std::int32_t mode) {
    return mode == kInterpX || mode == kInterpXY;
}
inline bool MixesY(std::int32_t mode) {
    return mode == kInterpY || mode == kInterpXY;
}

// The split of a position on an axis the mode mixes along, its index alone on another.
inline Split AxisSplit(double p, const Extent& e, bool clip, bool mixes) {
    if (mixes) return SplitPosition(p, e, clip);
    return {Index(p, e, clip), 0, 0.0};
}

// The element at (px, py) of a table of nx by ny values, row after row, by mode and clip.
__attribute__((always_inline)) inline float Read(const float* values, const Extent& ex, const Extent& ey,
                                                 double px, double py, std::int32_t mode, bool clip) {
    return ReadSplits(values, ex.n, AxisSplit(px, ex, clip, MixesX(mode)),
                      AxisSplit(py, ey, clip, MixesY(mode)), mode);
}

} // namespace tableindex
