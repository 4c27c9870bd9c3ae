/*
 * Exercises the float channel sets through their public calls and watches the state all sets
 * share, the heap and the count of living sets. The tests rely on each other's cleanup: a set left
 * alive by one would break the zero count that others expect. Buffers are filled with known
 * values, so a clear that reaches too far or a lent buffer that gets mixed up shows in the
 * samples.
 */
#include "TFloatBuf.h"

#include "THeap.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

TEST(TFloatBuf, SharedHeapLivesAsLongAsTheSets) {
    ASSERT_EQ(TFloatBuf::LiveSets(), 0);
    ASSERT_EQ(TFloatBuf::SharedHeap(), nullptr);
    auto first = std::make_unique<TFloatBuf>(2, 2, 44100, 64);
    THeap* heap = TFloatBuf::SharedHeap();
    ASSERT_NE(heap, nullptr);
    auto second = std::make_unique<TFloatBuf>(1, 1, 44100, 64);
    EXPECT_EQ(TFloatBuf::SharedHeap(), heap);
    EXPECT_EQ(TFloatBuf::LiveSets(), 2);
    // The set that made the heap goes first: the heap hangs on the count of living sets, not on
    // its maker, so the second set can still free into it.
    first.reset();
    EXPECT_EQ(TFloatBuf::SharedHeap(), heap);
    second.reset();
    EXPECT_EQ(TFloatBuf::SharedHeap(), nullptr);
    EXPECT_EQ(TFloatBuf::LiveSets(), 0);
    {
        // After the count has fallen to zero, a new set must be able to make the heap again.
        TFloatBuf third(1, 1, 48000, 16);
        EXPECT_NE(TFloatBuf::SharedHeap(), nullptr);
    }
    EXPECT_EQ(TFloatBuf::SharedHeap(), nullptr);
}

TEST(TFloatBuf, ChannelsAndClearing) {
    TFloatBuf set(2, 2, 44100, 193);
    EXPECT_EQ(set.Frames(), 193);
    EXPECT_EQ(set.SecondFrameCount(), 193);
    EXPECT_EQ(set.ChannelCount(), 2);
    EXPECT_EQ(set.SampleRate(), 44100);
    EXPECT_EQ(set.Counter(), 0);
    EXPECT_EQ(set.Flag(), 1);
    for (int ch = 0; ch < 2; ++ch) {
        ASSERT_NE(set.Channel(ch), nullptr);
        for (int i = 0; i < 193; ++i)
            set.Channel(ch)[i] = 1.0f;
    }
    // Count -1 stands for all 193 frames; the other channel must keep its ones.
    set.ClearChannel(1, -1, 0);
    for (int i = 0; i < 193; ++i) {
        EXPECT_EQ(set.Channel(1)[i], 0.0f) << i;
        EXPECT_EQ(set.Channel(0)[i], 1.0f) << i;
    }

    // A range running beyond the end is cut; bad ranges do nothing.
    set.ClearChannel(0, 20, 180); // 13 samples up to the end
    EXPECT_EQ(set.Channel(0)[179], 1.0f);
    EXPECT_EQ(set.Channel(0)[180], 0.0f);
    EXPECT_EQ(set.Channel(0)[192], 0.0f);
    // Offset 193 is one past the last sample, so nothing is left to clear. The calls after it try
    // a negative offset, a negative count other than -1 and channels on both sides of the valid
    // range.
    set.ClearChannel(0, 5, 193);
    set.ClearChannel(0, 5, -1);
    set.ClearChannel(0, -2, 0);
    set.ClearChannel(5, -1, 0);
    set.ClearChannel(-1, -1, 0);
    EXPECT_EQ(set.Channel(0)[0], 1.0f);
}

TEST(TFloatBuf, SlotsBeyondTheChannelsStayEmpty) {
    TFloatBuf set(2, 4, 44100, 32);
    EXPECT_EQ(set.Capacity(), 4);
    EXPECT_NE(set.Channels()[1], nullptr);
    EXPECT_EQ(set.Channels()[2], nullptr);
    EXPECT_EQ(set.Channels()[3], nullptr);
    // Both calls name slots inside the capacity that have no buffer; they must return without
    // writing through the null pointer.
    set.ClearChannel(2, -1, 0);
    set.ClearChannel(3, 8, 0);

    // More channels than slots: only the slots get buffers.
    TFloatBuf small(5, 2, 44100, 32);
    EXPECT_EQ(small.ChannelCount(), 2);
    EXPECT_EQ(small.Channel(2), nullptr);
}

TEST(TFloatBuf, LentChannelsAreGivenBackAndNotFreed) {
    std::vector<float> mine(64, 2.0f);
    std::vector<float> other(64, 3.0f);
    {
        TFloatBuf set(2, 2, 44100, 64);
        float* own = set.Channel(1);
        EXPECT_TRUE(set.LendChannel(1, mine.data()));
        EXPECT_TRUE(set.IsLent(1));
        EXPECT_EQ(set.Channel(1), mine.data());
        // The clear goes through the channel's current pointer, so it lands in the lent buffer:
        // samples 0 to 3 become zero and sample 4 stays.
        set.ClearChannel(1, 4, 0);
        EXPECT_EQ(mine[3], 0.0f);
        EXPECT_EQ(mine[4], 2.0f);

        // Lending again replaces the lent buffer and still gives the set's own back.
        EXPECT_TRUE(set.LendChannel(1, other.data()));
        // One return is enough after two loans, because the second loan must not put the first
        // lent buffer in the place of the saved one.
        EXPECT_TRUE(set.ReturnChannel(1));
        EXPECT_EQ(set.Channel(1), own);
        EXPECT_FALSE(set.ReturnChannel(1));

        EXPECT_FALSE(set.LendChannel(0, nullptr));
        EXPECT_FALSE(set.LendChannel(2, mine.data()));
        EXPECT_FALSE(set.LendChannel(-1, mine.data()));

        // Lent at destruction: the set frees its own buffer (the sanitizers see a leak or a bad
        // free otherwise), never the lent one.
        EXPECT_TRUE(set.LendChannel(0, mine.data()));
    }
    EXPECT_EQ(mine[10], 2.0f);
    EXPECT_EQ(TFloatBuf::LiveSets(), 0);
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty()); // no refused free
}

TEST(TFloatBuf, BadSizesAreRefusedWithoutASetLeftBehind) {
    EXPECT_THROW(TFloatBuf(-1, 2, 44100, 10), std::invalid_argument);
    EXPECT_THROW(TFloatBuf(1, -2, 44100, 10), std::invalid_argument);
    EXPECT_THROW(TFloatBuf(1, 2, 44100, -10), std::invalid_argument);
    // 0x20000000 frames of 4 bytes make 0x80000000 bytes, one more than a signed 32-bit size can
    // hold.
    EXPECT_THROW(TFloatBuf(1, 2, 44100, 0x20000000), std::invalid_argument);
    // A constructor that throws gets no destructor call, so a refused set must leave neither a
    // count nor a heap behind by itself.
    EXPECT_EQ(TFloatBuf::LiveSets(), 0);
    EXPECT_EQ(TFloatBuf::SharedHeap(), nullptr);
    // Zero sizes are valid, unlike negative ones; such a set simply has no channel to hand out.
    TFloatBuf empty(0, 0, 44100, 0);
    EXPECT_EQ(empty.Channel(0), nullptr);
}

} // namespace
