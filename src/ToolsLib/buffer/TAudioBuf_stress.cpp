// Audio buffers made, filled and destroyed on several threads at once: the disk streams' worker and
// the main thread do this while files load. Every buffer takes its blocks from the one shared heap,
// which the first living buffer makes and the last one destroys.
#include "TAudioBuf.h"

#include "ThreadRounds_test.h"

#include <gtest/gtest.h>

TEST(SharedHeapRace, BuffersComeAndGoOnSeveralThreads) {
    constexpr int kRounds = 3000;
    const int wrong = stresstest::WrongRoundsOnThreads(4, kRounds, [](int t, int round) {
        // Short lives on every thread, so the live count keeps reaching 0 and 1 again.
        TAudioBuf buffer(1, 0, 32, 2, 44100, 64 + (round % 7) * 16, 0);
        const float mark = static_cast<float>(t * kRounds + round);
        for (int32_t c = 0; c < 2; ++c) {
            auto* samples = static_cast<float*>(buffer.GetSampleAddress(0, c));
            for (int32_t i = 0; i < buffer.GetNumFrames(); ++i)
                samples[i] = mark;
        }
        buffer.SetNumChannels(1);
        return buffer.GetSample(buffer.GetNumFrames() - 1, 0) == mark;
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(TAudioBuf::LiveBuffers(), 0);
    EXPECT_EQ(TAudioBuf::SharedHeap(), nullptr);
}
