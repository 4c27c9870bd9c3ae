#include "MidiClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using QX::AB::MidiClock;

// Eleven intervals far from the tempo release the lock and zero the tempo, so the next interval's
// estimate becomes the tempo itself.
double TempoFromFreshEstimate(int intervalMs) {
    MidiClock clock;
    int ms = 1000;
    clock.clockTick(100, 512, 5, ms);
    // The first estimate (from time -1) is far off; 21 ms intervals then pull the tempo to 119.05
    // until it locks.
    for (int i = 0; i < 20; ++i)
        clock.clockTick(200, 512, 5, ms += 21);
    EXPECT_TRUE(clock.isLocked());
    for (int i = 0; i < 11; ++i)
        clock.clockTick(300, 512, 5, ms += 40); // 62.5 BPM: far away
    EXPECT_FALSE(clock.isLocked());
    EXPECT_EQ(clock.tempo(), 0.0);
    clock.clockTick(400, 512, 5, ms += intervalMs);
    return clock.tempo();
}

TEST(MidiClock, IntervalsOf20And21MsEstimate125And11905Bpm) {
    EXPECT_DOUBLE_EQ(TempoFromFreshEstimate(20), 125.0);
    EXPECT_NEAR(TempoFromFreshEstimate(21), 119.05, 0.005);
}

TEST(MidiClock, LocksOnlyWithinThreePercentAndNotAtFrameZero) {
    struct Case {
        int interval;
        int frame;
        bool locks;
        double tempo;
    };
    const Case cases[] = {
        {20, 5, false, 0.7 * 120 + 0.3 * 125.0},                  // 125 is 4.2 % away: smoothed
        {21, 5, true, 0.99 * 120 + 0.01 * (60000.0 / (24 * 21))}, // 119.05: within 3 %
        {21, 0, false, 0.7 * 120 + 0.3 * (60000.0 / (24 * 21))},  // at frame 0: no lock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval * 10 + c.frame);
        MidiClock clock;
        // The first message's interval counts from time -1.
        clock.clockTick(100, 512, c.frame, c.interval - 1);
        EXPECT_EQ(clock.isLocked(), c.locks);
        EXPECT_NEAR(clock.tempo(), c.tempo, 1e-9);
    }
}

TEST(MidiClock, SameMillisecondCountsButKeepsTempoAndLockedTempoStaysInRange) {
    MidiClock clock;
    clock.clockTick(100, 512, 3, 1000);
    const double tempo = clock.tempo();
    clock.clockTick(101, 512, 4, 1000);
    EXPECT_EQ(clock.clocks(), 2);
    EXPECT_EQ(clock.tempo(), tempo);

    // Locked, a clock that keeps running 5 % ahead of the tempo pulls it up to 240 and no further.
    MidiClock fast;
    int ms = 20;
    fast.clockTick(1, 512, 3, ms);
    ASSERT_TRUE(fast.isLocked());
    for (int i = 0; i < 3000; ++i) {
        const long interval = std::max(1L, std::lround(2500.0 / (1.05 * fast.tempo())));
        fast.clockTick(3, 512, 3, ms += static_cast<int>(interval));
        ASSERT_TRUE(fast.isLocked());
        ASSERT_LE(fast.tempo(), 240.0);
    }
    EXPECT_EQ(fast.tempo(), 240.0);
}

TEST(MidiClock, SongPositionStartsTheCountAndFlagsTellTheTransport) {
    MidiClock clock;
    clock.songPosition(0, 384);
    EXPECT_EQ(clock.storedSongPosition(), 384);
    clock.start(0);
    EXPECT_EQ(clock.clocks(), 384);
    EXPECT_TRUE(clock.isPlaying());
    // Lock, then the first record after start has bit 0 and the playing flags; the next does not.
    clock.clockTick(10, 512, 3, 20);
    ASSERT_TRUE(clock.isLocked());
    clock.beginBlock(0, 512);
    clock.clockTick(30, 512, 3, 41);
    EXPECT_EQ(clock.computeTimeInfo().flags, 0x603);
    clock.beginBlock(512, 512);
    clock.clockTick(40, 512, 3, 62);
    EXPECT_EQ(clock.computeTimeInfo().flags, 0x602);
    clock.stop();
    clock.beginBlock(1024, 512);
    clock.clockTick(50, 512, 3, 83);
    EXPECT_EQ(clock.computeTimeInfo().flags, 0x601);
    // Unlocked: no flags.
    MidiClock idle;
    EXPECT_EQ(idle.computeTimeInfo().flags, 0);
}

} // namespace
