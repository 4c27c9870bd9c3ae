// Lane-wise helpers of the vector kernels: constants, bit masks and the masked choice.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

namespace lanes {

// Four equal 32-bit words, read as one aligned load. A vector constant written in the code is built
// by the compiler from one float and a shuffle, two instructions per constant and call; these groups
// are not const, so the compiler cannot build them in place, and no store of a step may alias them
// (a step stores floats, a group is read as integers), so each is loaded once per call, before the
// loop over the groups. Nothing ever writes them.
typedef std::int32_t WordGroup __attribute__((vector_size(16)));
template <std::uint32_t Bits> struct ConstantGroup {
    alignas(16) static inline WordGroup words = {
        static_cast<std::int32_t>(Bits), static_cast<std::int32_t>(Bits), static_cast<std::int32_t>(Bits),
        static_cast<std::int32_t>(Bits)};
};
template <std::uint32_t Bits> inline __m128i WordsOf() {
    return reinterpret_cast<__m128i>(ConstantGroup<Bits>::words);
}

// A float or double constant as a template argument, held as its bits (not every compiler takes a
// floating-point value there): Splat<1.0f>() converts 1.0f into one.
struct FloatBits {
    std::uint32_t bits;
    constexpr FloatBits(float x) : bits(std::bit_cast<std::uint32_t>(x)) {}
};
struct DoubleBits {
    std::uint64_t bits;
    constexpr DoubleBits(double x) : bits(std::bit_cast<std::uint64_t>(x)) {}
    constexpr double value() const { return std::bit_cast<double>(bits); }
};

// x in every lane: Splat<1.0f>() for a constant, Splat(x) for a value known only when the kernel runs.
template <FloatBits X> inline __m128 Splat() {
    return _mm_castsi128_ps(WordsOf<X.bits>());
}
inline __m128 Splat(float x) {
    return _mm_set1_ps(x);
}
inline __m128 SignMask() {
    return _mm_castsi128_ps(WordsOf<0x80000000u>());
}
inline __m128 AbsMask() {
    return _mm_castsi128_ps(WordsOf<0x7FFFFFFFu>());
}
inline __m128 Abs(__m128 x) {
    return _mm_and_ps(x, AbsMask());
}
// b where the mask is set, a elsewhere.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_andnot_ps(mask, a), _mm_and_ps(mask, b));
}
// x - amount where the mask is set, x elsewhere: the other lanes subtract +0.0, which leaves every
// value as it is, a negative zero included.
inline __m128 SubtractWhere(__m128 mask, __m128 x, __m128 amount) {
    return _mm_sub_ps(x, _mm_and_ps(mask, amount));
}
// -1.0 where the mask is set, +1.0 elsewhere.
inline __m128 MinusOneWhere(__m128 mask) {
    return _mm_or_ps(_mm_and_ps(mask, SignMask()), Splat<1.0f>());
}
// +1.0 where the mask is set, -1.0 elsewhere.
inline __m128 PlusOneWhere(__m128 mask) {
    return _mm_or_ps(_mm_andnot_ps(mask, SignMask()), Splat<1.0f>());
}
// -1.0 where `sign` is greater than 0.0, +1.0 elsewhere (NaN included).
inline __m128 FlippedSign(__m128 sign) {
    return MinusOneWhere(_mm_cmpgt_ps(sign, _mm_setzero_ps()));
}
// The lanes whose sign bit is clear.
inline __m128 SignClear(__m128 x) {
    return _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_castps_si128(x), WordsOf<0xFFFFFFFFu>()));
}
// The lanes that hold the bit pattern of +0.0.
inline __m128 IsPositiveZero(__m128 x) {
    return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(x), _mm_setzero_si128()));
}
// The integer words of a group of slots.
inline __m128i Words(__m128 x) {
    return _mm_castps_si128(x);
}
inline __m128 AsFloats(__m128i x) {
    return _mm_castsi128_ps(x);
}
// Lane k of a vector.
inline float Lane(__m128 x, int k) {
    alignas(16) float values[4];
    _mm_store_ps(values, x);
    return values[k];
}

} // namespace lanes
