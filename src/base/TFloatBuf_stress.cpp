// Sets of float channels made and destroyed on several threads at once (decks and tapes are made
// while streams run): every set takes its channels from the one shared heap that the first living
// set makes and the last one destroys.
#include "TFloatBuf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(SharedHeapRace, FloatSetsComeAndGoOnSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round) {
                const int32_t frames = 64 + (round % 5) * 32;
                TFloatBuf set(2, 2, 44100, frames);
                const float mark = static_cast<float>(t * kRounds + round);
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < frames; ++i)
                        set.Channel(c)[i] = mark;
                if (set.Channel(0)[frames - 1] != mark || set.Channel(1)[0] != mark) wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(TFloatBuf::LiveSets(), 0);
    EXPECT_EQ(TFloatBuf::SharedHeap(), nullptr);
}
