/*
 * Pins down the truncating conversions at the edges of the int32 range, where a plain cast would
 * be undefined.
 */
#include "FloatToInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

TEST(TruncToInt, FloatTruncatesAndGivesIntMinForWhatDoesNotFit) {
    const float inf = std::numeric_limits<float>::infinity();
    // 2147483520 is the largest float below 2^31, so the next float up already gives INT_MIN. For
    // -2147483648 INT_MIN is the exact result.
    const struct {
        float value;
        int32_t expected;
    } cases[] = {
        {1.9f, 1},
        {-1.9f, -1},
        {-0.5f, 0},
        {33.9f, 33},
        {2147483520.0f, 2147483520},
        {2147483648.0f, INT_MIN},
        {-2147483648.0f, INT_MIN},
        {-3e9f, INT_MIN},
        {inf, INT_MIN},
        {-inf, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncToInt(c.value), c.expected) << c.value;
}

TEST(TruncToInt, DoubleTruncatesAndGivesIntMinForWhatDoesNotFit) {
    // The fraction goes before the range counts: 2147483647.9 still fits as INT_MAX, and
    // -2147483648.9 truncates to exactly INT_MIN.
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {75.99999, 75},
        {-75.99999, -75},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncToInt(c.value), c.expected) << c.value;
}

} // namespace
