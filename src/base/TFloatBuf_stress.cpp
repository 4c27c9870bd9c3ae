// Sets of float channels made and destroyed on several threads at once (decks and tapes are made
// while streams run): every set takes its channels from the one shared heap that the first living
// set makes and the last one destroys.
#include "TFloatBuf.h"

#include "ThreadRounds_test.h"

#include <gtest/gtest.h>

TEST(SharedHeapRace, FloatSetsComeAndGoOnSeveralThreads) {
    constexpr int kRounds = 3000;
    const int wrong = stresstest::WrongRoundsOnThreads(4, kRounds, [](int t, int round) {
        const int32_t frames = 64 + (round % 5) * 32;
        TFloatBuf set(2, 2, 44100, frames);
        const float mark = static_cast<float>(t * kRounds + round);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                set.Channel(c)[i] = mark;
        return set.Channel(0)[frames - 1] == mark && set.Channel(1)[0] == mark;
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(TFloatBuf::LiveSets(), 0);
    EXPECT_EQ(TFloatBuf::SharedHeap(), nullptr);
}
