/*
 * Reverses the bytes of stored values in place or while copying. The flagged routines act only on
 * a flag of 1 and a non-null pointer; single values go through reverse, and arrays of 2, 4 or
 * 8-byte values through SwapCopy with the same block as source and target. Three-byte samples have
 * a loop of their own.
 */
#include "ByteOrder.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kSwapped = 1;

// Reverses the bytes of one value of Size bytes at p (p need not be aligned).
template <size_t Size> void reverse(void* p) {
    unsigned char* bytes = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < Size / 2; ++i)
        std::swap(bytes[i], bytes[Size - 1 - i]);
}

} // namespace

// 16 bytes at a time with SSE2 (the x86-64 baseline), the rest one value at a time.
template <int Size> void SwapCopy(void* dst, const void* src, int count) {
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    int i = 0;
#if defined(__SSE2__)
    constexpr int kPerVector = 16 / Size;
    // With 7 values of 4 bytes, one pass handles 4 and the loop below the other 3. Each vector is
    // loaded whole before it is stored, so working in place is fine.
    for (; i + kPerVector <= count; i += kPerVector) {
        const size_t at = static_cast<size_t>(i) * Size;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        if constexpr (Size == 4) {
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1); // swap the 16-bit halves
        } else if constexpr (Size == 8) {
            // Bytes 0 to 7 become 6 7 4 5 2 3 0 1 here, and the swap within each pair then gives 7
            // down to 0.
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B); // reverse the 16-bit quarters
        }
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); // swap the bytes of each 16 bits
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), v);
    }
#endif
    for (; i < count; ++i) {
        const size_t at = static_cast<size_t>(i) * Size;
        // The copy keeps the source bytes readable when dst and src are the same block.
        unsigned char value[Size];
        std::memcpy(value, s + at, Size);
        for (int b = 0; b < Size; ++b)
            d[at + b] = value[Size - 1 - b];
    }
}

// The body is visible only here, so these are the sizes other files can link against.
template void SwapCopy<2>(void*, const void*, int);
template void SwapCopy<4>(void*, const void*, int);
template void SwapCopy<8>(void*, const void*, int);

void SwapBytes2(int16_t* value, int flag) {
    if (flag == kSwapped && value != nullptr) reverse<2>(value);
}

void SwapBytes4(int32_t* value, int flag) {
    if (flag == kSwapped && value != nullptr) reverse<4>(value);
}

void SwapBytes8(double* value, int flag) {
    if (flag == kSwapped && value != nullptr) reverse<8>(value);
}

void SwapBytes4Always(uint32_t* value) {
    if (value != nullptr) reverse<4>(value);
}

void SwapArray2(uint16_t* values, int count, int flag) {
    if (flag == kSwapped && values != nullptr && count > 0) SwapCopy<2>(values, values, count);
}

void SwapArray4(int32_t* values, int count, int flag) {
    if (flag == kSwapped && values != nullptr && count > 0) SwapCopy<4>(values, values, count);
}

void SwapArray8(double* values, int count, int flag) {
    if (flag == kSwapped && values != nullptr && count > 0) SwapCopy<8>(values, values, count);
}

// The middle byte of each value stays put.
void SwapArray3(uint8_t* values, int count, int flag) {
    if (flag != kSwapped || values == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i)
        std::swap(values[3 * static_cast<size_t>(i)], values[3 * static_cast<size_t>(i) + 2]);
}
