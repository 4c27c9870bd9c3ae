#include "drivers/DirectSound/DirectSoundTiming.h"

#include <gtest/gtest.h>

namespace QX::KSA {
namespace {

TEST(DirectSoundTiming, BlockSizesTimerPeriodsAndLatencyRange) {
    struct Case {
        std::int32_t latency, rate, block, period;
    };
    const Case cases[] = {
        {30, 44100, 1408, 7}, // 1323 frames: 1280 + 128
        {8, 48000, 512, 2},   // 384 frames, an exact multiple, still gets 128 more
        {0, 44100, 128, 1},
        {500, 96000, 8192, 101},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectSoundTiming::blockFrames(c.latency, c.rate), c.block) << c.latency << " " << c.rate;
        EXPECT_EQ(DirectSoundTiming::timerPeriod(c.latency), c.period) << c.latency;
    }
    EXPECT_EQ(DirectSoundTiming::smallestLatency(44100), 2);
    EXPECT_EQ(DirectSoundTiming::largestLatency(44100), 92);
    EXPECT_EQ(DirectSoundTiming::latencyBytes(30, 44100, 2), 5292);
    EXPECT_EQ(DirectSoundTiming::latencyBytes(7, 44100, 3) % 6, 0);
}

TEST(DirectSoundTiming, ModuleNamesThatLimitTheDeviceToTwoOutputs) {
    struct Case {
        const char* name;
        bool vxd;
    };
    const Case cases[] = {{"a.vxd", true},  {"SNDX.VXD", true}, {".vxd", false},
                          {"a.VxD", false}, {"a.sys", false},   {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(DirectSoundTiming::isVxdModule(c.name), c.vxd) << c.name;
}

TEST(DirectSoundTiming, RingDistanceWrapsForward) {
    EXPECT_EQ(DirectSoundTiming::ringDistance(100, 200, 1000), 100);
    EXPECT_EQ(DirectSoundTiming::ringDistance(900, 100, 1000), 200);
    EXPECT_EQ(DirectSoundTiming::ringDistance(5, 5, 1000), 0);
    EXPECT_EQ(DirectSoundTiming::ringDistance(5, 6, 0), 0);
}

TEST(DirectSoundTiming, AWritePositionBehindTheWriteCursorIsAnUnderrun) {
    struct Case {
        std::int32_t play, write, position;
        bool passed;
    };
    const Case cases[] = {
        {100, 300, 500, false}, // ahead of the write cursor: the driver has not reached our data
        {100, 300, 300, false}, // exactly at the write cursor: just in time
        {100, 300, 299, true},  // inside the part the driver has taken
        {100, 300, 100, true},  // at the play cursor
        {900, 100, 50, true},   // the cursors wrapped, the position lies between them
        {900, 100, 150, false}, // the cursors wrapped, the position lies ahead
        {900, 100, 950, true},  // behind the write cursor before the wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectSoundTiming::writePositionPassed(c.play, c.write, c.position, 1000), c.passed)
            << c.play << " " << c.write << " " << c.position;
}

} // namespace
} // namespace QX::KSA
