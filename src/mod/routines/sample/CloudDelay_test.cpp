// Cloud Delay on rings of a delay buffer: its defaults, the delay's bound, the freeze input, the
// curve of the ring and a voice without a ring.
#include "CloudDelay.h"

#include "GrainClouds_test.h"

#include "GraphCurves.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <vector>

#include <gtest/gtest.h>

namespace graincloudtest {

// Cloud Delay with only In: 30 ms grains every 20 ms at ratio 1 with delay 0.
TEST_F(GrainClouds, CloudDelayDefaults) {
    TSModul* delay = CloudDelay();
    float in = 0.25f;
    Feed(delay, kDelayIn, &in);
    ASSERT_NEAR(Cell(delay, D::mSamplesPerMs), 44.1f, 1e-4f);
    Run(delay, 1);
    EXPECT_NEAR(Cell(delay, D::mGrainLen), 30.0f, 1e-4f);
    EXPECT_EQ(Cell(delay, D::mDlyOut), 0.0f);
    EXPECT_EQ(Int(delay, D::mNextDistance), 882);
    EXPECT_EQ(Grain<D>(delay, 0, D::mReadRate), 1.0f);
    EXPECT_EQ(Int(delay, D::mGrainSpan), 1323);
    // The grain reads the ring: once it has passed the frames never written it sounds In.
    Run(delay, 44100 + 882 * 2);
    EXPECT_GT(Cell(delay, D::mOutL), 0.0f);
    Unfeed(delay);
}

// Dly beyond the buffer: ring - 1 samples, reported in ms; Frz 1 stops the ring, 0 resumes.
TEST_F(GrainClouds, CloudDelayClampsTheDelayAndFreezes) {
    TSModul* delay = CloudDelay(1, 4411);
    float in = 0.0f, dly = 5000.0f;
    Feed(delay, kDelayIn, &in);
    Feed(delay, kDelayDly, &dly);
    Run(delay, 1);
    const std::int32_t ring = Int(delay, D::mRingSize);
    EXPECT_EQ(ring, 4410);
    EXPECT_EQ(Int(delay, D::mDelay), ring - 1);
    EXPECT_NEAR(Cell(delay, D::mDlyOut), (ring - 1) / 44.1f, 1e-3f);
    IAudioBuf* buffer = delay->mpBuffer->GetVoiceBuffer(0);
    const auto* frames = static_cast<const float*>(buffer->GetSampleAddress(0, 0));
    in = 1.0f;
    Event(delay, kCloudDelayFreezeId, 1.0f);
    const std::int32_t w = Int(delay, D::mWritePos);
    Run(delay, 100);
    EXPECT_EQ(Int(delay, D::mWritePos), w);
    for (int i = 0; i < ring; ++i)
        ASSERT_EQ(frames[i], 0.0f) << i;
    Event(delay, kCloudDelayFreezeId, 0.0f);
    Run(delay, 1);
    EXPECT_EQ(Int(delay, D::mWritePos), w + 1);
    EXPECT_EQ(frames[w % ring], 1.0f);
    Event(delay, kCloudDelayFreezeId, 0.001f);
    EXPECT_EQ(Int(delay, D::mFreeze), 1);
    Unfeed(delay);
}

// The curve of the ring: one frame per column from the oldest at the left to the newest at the
// right; a frozen ring keeps the curve drawn before; no ring, or one shorter than the view, draws
// no points.
TEST_F(GrainClouds, CloudDelayCurve) {
    for (const int voices : {1, 3}) {
        TSModul* delay = CloudDelay(voices, 101);
        ASSERT_EQ(Int(delay, D::mRingSize), 100);
        // The module is inactive here (nothing takes its output): the getters answer for it.
        GraphRoutine curve = voices > 1 ? GetPolyGraphRoutine(*delay) : GetMonoGraphRoutine(*delay);
        ASSERT_NE(curve, nullptr);
        // Sample k records k / 1000: 250 samples leave frames 150 to 249 in the ring.
        float in = 0.0f;
        Feed(delay, kDelayIn, &in);
        Run(delay, 250, [&](int i) { in = static_cast<float>(i + 1) * 0.001f; });
        std::vector<float> values(25, -7.0f);
        curve(delay->mpMem, values.data(), 25, 201);
        const auto sampleOf = [](float y) { return std::lround((y / 100.0 - 1.0) * 1000.0); };
        EXPECT_GE(sampleOf(values[0]), 150);
        EXPECT_LT(sampleOf(values[0]), 158);
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_EQ(sampleOf(values[i]) - sampleOf(values[i - 1]), 4) << voices << " column " << i;
        EXPECT_GE(sampleOf(values.back()), 242);

        Event(delay, kCloudDelayFreezeId, 1.0f, voices - 1);
        Run(delay, 30, [&](int) { in = -0.5f; });
        std::vector<float> frozen(25, -7.0f);
        curve(delay->mpMem, frozen.data(), 25, 201);
        EXPECT_EQ(frozen, std::vector<float>(25, -7.0f));
        Event(delay, kCloudDelayFreezeId, 0.0f, voices - 1);
        curve(delay->mpMem, frozen.data(), 25, 201);
        EXPECT_EQ(frozen, values);

        std::vector<float> wide(101, -7.0f);
        curve(delay->mpMem, wide.data(), 101, 201);
        EXPECT_EQ(wide, std::vector<float>(101, kNoPoint));
        Unfeed(delay);
    }
    TSModul* empty = Make(MT_CloudDelay);
    empty->UpdateDelayVoiceStates(false);
    std::vector<float> values(10, -7.0f);
    GetMonoGraphRoutine (*empty)(empty->mpMem, values.data(), 10, 100);
    EXPECT_EQ(values, std::vector<float>(10, kNoPoint));
}

// A voice without a ring: silence, nothing recorded, no grain scheduled.
TEST_F(GrainClouds, CloudDelayWithoutRingIsSilent) {
    TSModul* delay = Make(MT_CloudDelay);
    delay->UpdateDelayVoiceStates(false);
    EXPECT_EQ(Int(delay, D::mRingSize), 0);
    float in = 1.0f;
    Feed(delay, kDelayIn, &in);
    Run(delay, 100, [&](int) { ASSERT_EQ(Cell(delay, D::mOutL), 0.0f); });
    EXPECT_EQ(Int(delay, D::mClock), 0);
    Unfeed(delay);
}

} // namespace graincloudtest
