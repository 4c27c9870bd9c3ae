/*
 * Checks both difference functions on fixed readings around multiples of 2^32, then the real
 * counter across a short loop.
 */
#include "System/Timer_GP.h"

#include <gtest/gtest.h>

namespace {

using QX::GP::Timer;

TEST(Timer, DiffUsesTheLowHalves) {
    struct Case {
        int64_t from, to;
        uint32_t expected;
    };
    const int64_t k32 = int64_t(1) << 32;
    // In the first row the low halves are 0xFFFFFFF0 and 16, and 16 - 0xFFFFFFF0 wraps to 32.
    const Case cases[] = {
        {k32 - 16, k32 + 16, 32},
        {5 * k32 - 16, 6 * k32 + 16, 32}, // the high halves do not take part
        {7 * k32 - 16, 16, 32},
        {100, 250, 150},
        {250, 100, 0xFFFFFF6Au}, // backwards wraps
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Timer::diff(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(Timer, Diff64) {
    struct Case {
        int64_t from, to, expected;
    };
    const int64_t k32 = int64_t(1) << 32;
    // The second row keeps the full 2^32 + 32 where diff gives 32.
    const Case cases[] = {
        {k32 - 16, k32 + 16, 32},
        {5 * k32 - 16, 6 * k32 + 16, k32 + 32},
        {250, 100, -150},
        {INT64_MIN, INT64_MAX, -1}, // wraps like the counter arithmetic, no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(Timer::diff64(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(Timer, CountsForward) {
    EXPECT_GT(Timer::getFrequency(), 0u);
    Timer timer;
    timer.start();
    // Volatile keeps the compiler from removing the loop.
    volatile unsigned sink = 0;
    for (int i = 0; i < 100000; ++i)
        sink = sink + static_cast<unsigned>(i);
    timer.stop();
    // Zero is allowed, as two readings may be equal.
    EXPECT_GE(Timer::diff64(timer.startCount, timer.endCount), 0);
    EXPECT_GE(Timer::getCount(), timer.endCount);
}

} // namespace
