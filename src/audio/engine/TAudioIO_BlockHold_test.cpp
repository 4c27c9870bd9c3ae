// Holding blocks off for an edit: blocks that come meanwhile are skipped, holds nest (an edit inside
// a processing update, an update inside an edit), and an edit waits for the block in progress.
#include "AudioTestSupport_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using audiotest::GatedVoice;
using audiotest::NoteDevice;

TEST(BlockHold, BlocksAreSkippedUntilTheOutermostHoldEnds) {
    GatedVoice voice(4);
    NoteDevice device(voice.audio);
    ASSERT_TRUE(device.RunBlock());
    const std::uint32_t skipped = voice.audio.GetSkippedBlocks();
    {
        TBlockHold edit(&voice.ensemble);
        EXPECT_TRUE(edit.IsHeld());
        {
            TBlockHold inner(&voice.ensemble);
            EXPECT_TRUE(inner.IsHeld());
        }
        // A processing update holds blocks off itself; its end does not end the edit's hold.
        voice.audio.UpdateProcessing(voice.top.get());
        EXPECT_FALSE(device.RunBlock());
        EXPECT_EQ(voice.audio.GetSkippedBlocks(), skipped + 1);
    }
    EXPECT_TRUE(device.RunBlock());
    EXPECT_EQ(voice.audio.GetSkippedBlocks(), skipped + 1);

    // Inside a block of its own the audio thread holds nothing and never waits for itself.
    bool heldInBlock = false;
    device.beforeNoteOn = [&] {
        TBlockHold hold(&voice.ensemble);
        heldInBlock = hold.IsHeld();
    };
    EXPECT_TRUE(device.RunBlock());
    EXPECT_TRUE(heldInBlock);
    EXPECT_EQ(voice.audio.GetSkippedBlocks(), skipped + 1);
}

TEST(BlockHold, ADeletionWaitsForTheBlockInProgressAndChangesNothingItReads) {
    GatedVoice voice(4);
    NoteDevice device(voice.audio);
    // Gate 1's connection list (the envelope, the mixer's level), which the note-on walks.
    const std::int32_t* length = &voice.gate1->mpMem->mpListLengths[0];
    ASSERT_EQ(*length, 2);

    // The first block waits at its note-on until the deletion has begun, then gives it time to
    // finish, were it not to wait, and reads the list again.
    std::atomic<int> stage{0};
    std::int32_t lengthAtStart = -1;
    std::int32_t lengthLater = -1;
    device.beforeNoteOn = [&] {
        if (stage.load() != 0) return;
        lengthAtStart = *length;
        stage.store(1);
        while (stage.load() < 2)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lengthLater = *length;
        stage.store(3);
    };
    std::thread audio([&device] { device.RunBlock(); });
    while (stage.load() < 1)
        std::this_thread::yield();
    stage.store(2);
    EXPECT_EQ(ModulDeleteCommand::doDelete(&voice.ensemble, voice.envelope, true), 1);
    EXPECT_EQ(stage.load(), 3); // the block had ended
    audio.join();
    EXPECT_EQ(lengthAtStart, 2);
    EXPECT_EQ(lengthLater, 2);
    EXPECT_EQ(*length, 1);
}

} // namespace
