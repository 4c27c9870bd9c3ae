#include "AudioProcessing.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(AudioProcessing, ScaleBuffersAppliesTheGainAndMeasuresEvenAndOddChannels) {
    std::vector<float> even(8, -0.5f);
    std::vector<float> odd = {0.25f, -0.125f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<float> nan(8, std::numeric_limits<float>::quiet_NaN());
    float* buffers[16] = {};
    buffers[0] = even.data();
    buffers[3] = odd.data();
    buffers[5] = nan.data(); // NaN samples are scaled but never become a level
    float minEven = 9, maxEven = 9, minOdd = 9, maxOdd = 9;
    ScaleBuffersAndFindPeaks(buffers, 8, minEven, maxEven, minOdd, maxOdd, 2.0f);
    EXPECT_EQ(minEven, -1.0f);
    EXPECT_EQ(maxEven, 0.0f);
    EXPECT_EQ(minOdd, -0.25f);
    EXPECT_EQ(maxOdd, 1.0f);
    EXPECT_EQ(even[7], -1.0f);
    EXPECT_EQ(odd[2], 1.0f);
}

TEST(AudioProcessing, ClipBuffersLimitsToTheLargest16BitSample) {
    std::vector<float> a = {0.99996f, 1.5f, -1.5f, -0.99996f, 0.0f};
    float* buffers[2] = {a.data(), nullptr};
    ClipBuffers(buffers, 2, 5);
    EXPECT_EQ(a[0], 0.99996f);
    EXPECT_EQ(a[1], 0.999969482421875f);
    EXPECT_EQ(a[2], -0.999969482421875f);
    EXPECT_EQ(a[3], -0.99996f);
    EXPECT_EQ(a[4], 0.0f);
}

} // namespace
