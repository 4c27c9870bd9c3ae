/*
 * Checks that repeated calibrations agree on a plausible tick rate and that the cycle counter
 * advances across a sleep.
 */
#include "CQTime.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(CQTime, CalibrationGivesAConsistentPositiveRate) {
    CQTime clock; // calibrates on construction
    const int64_t first = clock.TicksPerMs();
    EXPECT_GT(first, 1);

    // No passing calibration returns -1, so the equality below shows that out was written.
    int64_t out = -1;
    const int64_t second = clock.Calibrate(&out);
    EXPECT_GT(second, 1);
    EXPECT_EQ(out, second);
    EXPECT_EQ(clock.TicksPerMs(), second);
    // Two measurements of the same counter agree far better than this.
    EXPECT_LT(first, 2 * second);
    EXPECT_LT(second, 2 * first);

    EXPECT_GT(clock.Calibrate(nullptr), 1);
}

TEST(CQTime, CounterAdvancesWhileSleeping) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t c1 = CQTime::ReadTSC();
    SleepWrap(20);
    const uint64_t c2 = CQTime::ReadTSC();
    const auto slept = std::chrono::steady_clock::now() - start;
    EXPECT_GT(c2, c1);
    // Asks for only half of the 20 milliseconds, leaving room for a sleep that wakes early.
    EXPECT_GE(slept, std::chrono::milliseconds(10));
    SleepWrap(0);  // yields only
    SleepWrap(-5); // as 0
}

} // namespace
