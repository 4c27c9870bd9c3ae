// Edits of the structure while another thread processes blocks that play notes: modules that the
// note-ons feed are deleted and brought back by undo, over and over. The sanitizers of the build
// (ThreadSanitizer in its own configuration) watch every list and pointer both threads touch.
#include "AudioTestSupport_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using audiotest::BlockThread;
using audiotest::GatedVoice;
using audiotest::NoteDevice;

constexpr int kRounds = 10000;

TEST(EditRace, DeletingAndUndoingMidiFedModulesWhileBlocksPlayNotes) {
    GatedVoice voice(4);
    NoteDevice device(voice.audio);
    ASSERT_TRUE(voice.IsWired());
    ASSERT_TRUE(audiotest::InNoteOnTable(voice.instrument, voice.gate1->mpMem));
    ASSERT_TRUE(audiotest::InNoteOnTable(voice.instrument, voice.gate2->mpMem));

    {
        BlockThread blocks([&device] { device.RunBlock(); });
        for (int round = 0; round < kRounds; ++round) {
            // Gate 2 is fed by the note-ons themselves; the envelope by Gate 1, whose connection
            // list loses it and takes it back while the note-ons walk that list.
            TSModul* module = round % 2 == 0 ? voice.gate2 : voice.envelope;
            {
                UndoGroup group(voice.undo, "Delete Modul");
                ASSERT_EQ(ModulDeleteCommand::doDelete(&voice.ensemble, module, true), 1);
            }
            ASSERT_EQ(voice.top->mNumChildren, 5);
            voice.ensemble.Undo();
            ASSERT_EQ(voice.top->mNumChildren, 6);
        }
        // A few blocks more on the last structure.
        const long before = device.blocks.load();
        for (int i = 0; i < 10000 && device.blocks.load() < before + 10; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Blocks ran, and sounded, while the edits went on.
    EXPECT_GT(device.blocks.load(), 0);
    EXPECT_GT(device.sounding.load(), 0);

    // The last undo left the voice as it was made: the wires, one connection entry per wire in the
    // gates' lists (the envelope and the mixer's level; the envelope's sustain), and the sound.
    EXPECT_TRUE(voice.IsWired());
    ASSERT_NE(voice.gate1->mpMem, nullptr);
    ASSERT_NE(voice.gate2->mpMem, nullptr);
    EXPECT_EQ(voice.gate1->mpMem->mpListLengths[0], 2);
    EXPECT_EQ(voice.gate2->mpMem->mpListLengths[0], 1);
    EXPECT_TRUE(audiotest::InNoteOnTable(voice.instrument, voice.gate2->mpMem));
    bool sounded = false;
    for (int i = 0; i < 4; ++i)
        sounded = device.RunBlock() || sounded;
    EXPECT_TRUE(sounded);
}

} // namespace
