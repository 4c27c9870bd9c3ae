/*
 * Checks the byte-swapping routines on known byte patterns. Values are filled from bytes and
 * compared as bytes, so the expectations show the memory layout directly. Each flagged
 * single-value routine is tried with several flags, and the array tests also look for changes
 * beyond the given count.
 */
#include "ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The stored bytes of a value.
template <class T> std::vector<uint8_t> bytesOf(const T* values, size_t count) {
    std::vector<uint8_t> out(sizeof(T) * count);
    std::memcpy(out.data(), values, out.size());
    return out;
}

// Copies as many bytes as the list holds, so values must have room for them all.
template <class T> void fill(T* values, const std::vector<uint8_t>& bytes) {
    std::memcpy(values, bytes.data(), bytes.size());
}

TEST(ByteOrder, SingleValues) {
    // Only a flag of exactly 1 swaps.
    for (int flag : {0, 2, -1, 1}) {
        SCOPED_TRACE(flag);
        const bool swaps = flag == 1;
        int16_t v2;
        fill(&v2, {0x11, 0x22});
        SwapBytes2(&v2, flag);
        EXPECT_EQ(bytesOf(&v2, 1), (swaps ? Bytes{0x22, 0x11} : Bytes{0x11, 0x22}));
        int32_t v4;
        fill(&v4, {0x11, 0x22, 0x33, 0x44});
        SwapBytes4(&v4, flag);
        EXPECT_EQ(bytesOf(&v4, 1), (swaps ? Bytes{0x44, 0x33, 0x22, 0x11} : Bytes{0x11, 0x22, 0x33, 0x44}));
        double v8;
        fill(&v8, {1, 2, 3, 4, 5, 6, 7, 8});
        SwapBytes8(&v8, flag);
        EXPECT_EQ(bytesOf(&v8, 1), (swaps ? Bytes{8, 7, 6, 5, 4, 3, 2, 1} : Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    uint32_t always = 0x11223344u;
    SwapBytes4Always(&always);
    EXPECT_EQ(always, 0x44332211u);
    // A big-endian double read back.
    double one = 1.0;
    SwapBytes8(&one, 1);
    // 1.0 is 0x3FF0000000000000, so its sign and exponent bytes now come first. Swapping again
    // restores it.
    EXPECT_EQ(bytesOf(&one, 1), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    SwapBytes8(&one, 1);
    EXPECT_EQ(one, 1.0);
}

TEST(ByteOrder, Arrays) {
    // Two 3-byte samples and one extra byte, which must stay 7.
    uint8_t samples[] = {1, 2, 3, 4, 5, 6, 7};
    SwapArray3(samples, 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(samples, samples + 7), (Bytes{3, 2, 1, 6, 5, 4, 7}));
    // A flag of 0, a count of 0 and a negative count must each change nothing.
    SwapArray3(samples, 2, 0);
    SwapArray3(samples, 0, 1);
    SwapArray3(samples, -2, 1);
    EXPECT_EQ(std::vector<uint8_t>(samples, samples + 7), (Bytes{3, 2, 1, 6, 5, 4, 7}));

    uint16_t words[3];
    fill(words, {1, 2, 3, 4, 5, 6});
    SwapArray2(words, 2, 1); // the third value stays
    EXPECT_EQ(bytesOf(words, 3), (Bytes{2, 1, 4, 3, 5, 6}));

    int32_t longs[2];
    fill(longs, {1, 2, 3, 4, 5, 6, 7, 8});
    // These 8 bytes are less than a 16-byte vector, so the one-at-a-time loop handles them.
    SwapArray4(longs, 2, 1);
    EXPECT_EQ(bytesOf(longs, 2), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
    SwapArray4(longs, 2, 2);
    SwapArray4(longs, 0, 1);
    EXPECT_EQ(bytesOf(longs, 2), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));

    double doubles[2];
    std::vector<uint8_t> raw(16);
    for (int i = 0; i < 16; ++i)
        raw[i] = static_cast<uint8_t>(i);
    fill(doubles, raw);
    // Two doubles fill exactly one vector, so with SSE2 nothing is left for the single-value loop.
    SwapArray8(doubles, 2, 1);
    EXPECT_EQ(bytesOf(doubles, 2), (Bytes{7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8}));
}

} // namespace
