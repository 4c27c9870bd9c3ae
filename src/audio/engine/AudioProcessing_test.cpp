#include "AudioProcessing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// The levels as a scan in sample order finds them: a sample below the low level becomes it, one
// above the high level becomes it.
void ScanInOrder(const std::vector<float>& samples, float& low, float& high) {
    for (const float x : samples) {
        if (x < low)
            low = x;
        else if (x > high)
            high = x;
    }
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Buffers of every length from 0 to 11 (whole groups of four and each remainder), with an extreme
// sample, a zero of either sign or NaN in every position, and a NaN in every other position or
// none, measured from levels of 0 and from wider ones; the input levels and the scaled output peaks
// agree with the scan in order bit for bit.
TEST(AudioProcessing, LevelsAgreeWithTheScanInSampleOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = {-0.75f, 0.875f, nan, -0.0f, 0.0f, 1e-30f, -3.5f};
    const float starts[][2] = {{0.0f, 0.0f}, {-0.5f, 0.25f}, {-4.0f, 4.0f}};
    for (int length = 0; length < 12; ++length)
        for (int at = 0; at < std::max(length, 1); ++at)
            for (int nanAt = -1; nanAt < length; ++nanAt)
                for (const float special : specials)
                    for (const auto& start : starts) {
                        std::vector<float> samples(static_cast<std::size_t>(length));
                        for (int i = 0; i < length; ++i)
                            samples[static_cast<std::size_t>(i)] =
                                0.0625f * static_cast<float>((i * 5) % 7 - 3);
                        if (length > 0) samples[static_cast<std::size_t>(at)] = special;
                        if (nanAt >= 0 && nanAt != at) samples[static_cast<std::size_t>(nanAt)] = nan;
                        float low = start[0], high = start[1];
                        WidenRange(samples.data(), length, low, high);
                        float wantLow = start[0], wantHigh = start[1];
                        ScanInOrder(samples, wantLow, wantHigh);
                        EXPECT_TRUE(SameBits(low, wantLow) && SameBits(high, wantHigh))
                            << "length " << length << " special at " << at << ", NaN at " << nanAt << ": "
                            << low << ".." << high << " for " << wantLow << ".." << wantHigh;

                        std::vector<float> scaled = samples;
                        float* buffers[16] = {};
                        buffers[1] = scaled.data();
                        float minEven = 9, maxEven = 9, minOdd = 9, maxOdd = 9;
                        ScaleBuffersAndFindPeaks(buffers, length, minEven, maxEven, minOdd, maxOdd, -2.0f);
                        std::vector<float> product = samples;
                        for (float& x : product)
                            x *= -2.0f;
                        float peakLow = 0.0f, peakHigh = 0.0f;
                        ScanInOrder(product, peakLow, peakHigh);
                        EXPECT_TRUE(SameBits(minOdd, peakLow) && SameBits(maxOdd, peakHigh))
                            << "length " << length;
                        for (std::size_t i = 0; i < product.size(); ++i)
                            EXPECT_TRUE(SameBits(scaled[i], product[i]))
                                << "length " << length << ", sample " << i;
                    }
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
