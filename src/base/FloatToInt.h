// Float-to-integer conversion with the processor's truncation semantics.
//
// A plain C++ cast of a NaN, an infinity or a value outside the int32 range is undefined behaviour.
// These helpers use the SSE truncating conversions instead: the fraction is dropped (towards zero),
// and NaN, infinities and out-of-range values give INT_MIN. Code that uses the result as an index
// must still keep it in range.
#pragma once

#include <cstdint>
#include <emmintrin.h>

inline int32_t TruncToInt(float value) {
    return _mm_cvttss_si32(_mm_set_ss(value));
}

inline int32_t TruncToInt(double value) {
    return _mm_cvttsd_si32(_mm_set_sd(value));
}

// Rounds in the processor's current rounding mode (by default to the nearest integer, ties to
// even); NaN, infinities and out-of-range values give INT_MIN, as above.
inline int32_t RoundToInt(float value) {
    return _mm_cvtss_si32(_mm_set_ss(value));
}
