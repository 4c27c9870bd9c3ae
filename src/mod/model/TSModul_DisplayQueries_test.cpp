// What the picture and delay-graph views read of their module: the frame a Multi Picture's value
// selects, the steps of its two value sources, and the Cloud Delay's last grain as fractions of its
// ring, with the odd values a module may hold (no number, beyond the ends, no ring).
#include "TSModul.h"

#include "CloudDelay.h"
#include "EditTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TModuleMem.h"
#include "TSrcVar.h"
#include "VoiceAccess.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(DisplayQueries, AMultiPicturesValueSelectsTheNearestFrame) {
    edittest::ConsumerStructure s;
    TSModul* picture = s.Create(MT_MultiPicture);
    ASSERT_NE(picture->mpSrcVar, nullptr);
    const struct Case {
        float value;
        int32_t highest;
        int32_t frame;
    } cases[] = {
        {0.0f, 7, 0},  {1.0f, 7, 7}, {0.5f, 7, 4}, {0.49f, 7, 3}, {0.5f, 0, 0},
        {1.0f, -1, 0}, {kNaN, 7, 0}, {2.0f, 7, 7}, {-1.0f, 7, 0},
    };
    for (const Case& c : cases) {
        picture->mpSrcVar->mValue = c.value;
        int32_t frame = -5;
        picture->GetPictureFrame(frame, c.highest);
        EXPECT_EQ(frame, c.frame) << c.value << " of " << c.highest;
    }
    // Without a value source every value is the first frame.
    TSModul* text = s.Create(MT_Text);
    int32_t frame = -5;
    text->GetPictureFrame(frame, 7);
    EXPECT_EQ(frame, 0);
}

TEST(DisplayQueries, EachValueSourceStepsOnItsOwn) {
    edittest::ConsumerStructure s;
    TSModul* picture = s.Create(MT_MultiPicture);
    s.Ready(picture);
    ASSERT_NE(picture->mpSrcVar2, nullptr);
    picture->SetControlStep(10, false, true);
    picture->SetControlStep2(100);
    const struct Case {
        int32_t step;
        int32_t first, second;
    } cases[] = {{1, 11, 101}, {-1, 9, 99}, {10, 20, 110}, {-10, 0, 90}, {-20, 0, 80}, {40, 50, 127}};
    for (const Case& c : cases) {
        EXPECT_EQ(picture->StepPosition(c.step), c.first) << c.step;
        EXPECT_EQ(picture->StepPosition2(c.step), c.second) << c.step;
    }
    // Nothing is applied.
    EXPECT_EQ(picture->GetDisplayValue(), 10);
    EXPECT_EQ(picture->GetDisplayValue2(), 100);
    // A fader has no second value source.
    TSModul* fader = s.Create(MT_Fader);
    EXPECT_EQ(fader->StepPosition2(1), 0);
}

// The last grain of the Cloud Delay's voice that its graph shows (the last of four), as fractions of
// the ring: the delay as the position, the delay less the span (pinned to the ring) as the end.
TEST(DisplayQueries, ACloudDelaysLastGrainIsReadAsFractionsOfItsRing) {
    edittest::ConsumerStructure s;
    TSModul* delay = s.Create(MT_CloudDelay);
    s.Ready(delay);
    TModuleMem* mem = delay->mpMem;
    ASSERT_NE(mem, nullptr);
    ASSERT_EQ(mem->mNumVoices, 4);
    ASSERT_NE(mem->mppOut, nullptr);
    auto set = [&](int field, int32_t value) { SetInt(mem->mppOut[field][3], value); };
    const struct Case {
        int32_t ring, delay, span;
        float position, end, length;
    } cases[] = {
        {1000, 250, 100, 0.25f, 0.15f, 0.1f}, {1000, 250, -100, 0.25f, 0.35f, -0.1f},
        {1000, 50, 100, 0.05f, 0.0f, 0.1f},   {1000, 999, -500, 0.999f, 1.0f, -0.5f},
        {1000, 2000, 0, 1.0f, 1.0f, 0.0f},    {0, 250, 100, 0.0f, 0.0f, 0.0f},
        {-8, 250, 100, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        set(GrainDelayState::mRingSize, c.ring);
        set(GrainDelayState::mDelay, c.delay);
        set(GrainDelayState::mGrainSpan, c.span);
        float end = -1.0f;
        float length = -1.0f;
        delay->GetPlayRange(end, length);
        EXPECT_FLOAT_EQ(delay->GetPlayPosition(), c.position) << c.ring << " " << c.delay << " " << c.span;
        EXPECT_FLOAT_EQ(end, c.end) << c.ring << " " << c.delay << " " << c.span;
        EXPECT_FLOAT_EQ(length, c.length) << c.ring << " " << c.delay << " " << c.span;
    }
    // Other modules have no grain to show.
    float end = -1.0f;
    float length = -1.0f;
    s.consumer->GetPlayRange(end, length);
    EXPECT_EQ(s.consumer->GetPlayPosition(), 0.0f);
    EXPECT_EQ(end, 0.0f);
    EXPECT_EQ(length, 0.0f);
}

} // namespace
