// Damaged tape files: a tape that a deck saved, cut short or with bytes changed, is opened into a
// deck as the user opens it (the module's Load Audio File) and played, looped, at speeds that run
// it forwards and backwards. Each file is refused with a message, or loads with a recorded length
// that its bytes can hold; either way the recorded length lies inside the tape and the deck plays
// only frames of it (the sanitizers of the host build watch every read).
#include "AudioRoutineChooser.h"
#include "TestFileName_test.h"
#include "AudioTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "IAudioBuf.h"
#include "MessageRecorder.h"
#include "ModuleCommands.h"
#include "SampleFileCommands.h"
#include "TFileName.h"
#include "TRecordBuffer.h"
#include "TapeDeck.h"
#include "TapeDeckRig_test.h"
#include "VoiceAccess.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tapefiletest {

namespace fs = std::filesystem;
using S = TapeDeckState;

using Deck = audiotest::DeckRig;

struct Folder {
    Folder() {
        path = fs::temp_directory_path() /
               ("tessorn_tape_files_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The damaged forms of a file: cut at every length of its head and at every 13th byte after it,
// each byte of its head changed by every single bit and by all bits, and every 11th byte after it
// changed by all bits.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Mutants(const std::vector<uint8_t>& good,
                                                                  size_t head) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> mutants;
    for (size_t n = 0; n < good.size(); n += n < head ? 1 : 13)
        mutants.emplace_back(
            "cut at " + std::to_string(n),
            std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
    for (size_t i = 0; i < good.size(); i += i < head ? 1 : 11) {
        for (const uint8_t change : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF}) {
            if (i >= head && change != 0xFF) continue;
            std::vector<uint8_t> mutant = good;
            mutant[i] = static_cast<uint8_t>(mutant[i] ^ change);
            mutants.emplace_back("byte " + std::to_string(i) + " ^ " + std::to_string(change), mutant);
        }
    }
    return mutants;
}

TEST(TapeFiles, DamagedTapeFilesAreRefusedOrLoadInsideTheTapeAndPlayInsideIt) {
    Folder folder;
    constexpr int kFrames = 120;
    // The good file: a recording of both inputs, saved by the tape.
    const fs::path good = folder.path / "take.wav";
    {
        Deck recorder(MT_Tapedeck2Ch);
        recorder.Event(S::kRecId, 1.0f);
        for (int f = 0; f < kFrames; ++f) {
            const float x = std::sin(0.1f * static_cast<float>(f)) * 0.5f;
            recorder.Run(x, x);
        }
        recorder.Event(S::kRecId, 0.0f);
        ASSERT_EQ(recorder.Tape().GetDataFrames(), kFrames);
        recorder.Tape().Save(TestFileName(good));
    }
    const std::vector<uint8_t> bytes = FileBytes(good);
    ASSERT_GT(bytes.size(), static_cast<size_t>(4 * kFrames));

    // Played forwards, fast, backwards and at an endless speed, looped.
    const float speeds[] = {1.0f, 7.5f, -3.0f, INFINITY};
    const fs::path damaged = folder.path / "damaged.wav";
    int loaded = 0, refused = 0;
    for (const int type : {MT_Tapedeck1Ch, MT_Tapedeck2Ch}) {
        Deck deck(type);
        ASSERT_NE(deck.module->mpRecordBuffer, nullptr);
        for (const auto& [what, mutant] : Mutants(bytes, 64)) {
            SCOPED_TRACE(std::to_string(type) + " " + what);
            WriteBytes(damaged, mutant);
            tessorn::testing::clearRecordedMessages();
            if (samplefiles::LoadTapeFile(*deck.module, TestFileName(damaged))) {
                ++loaded;
                EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
                // No more frames than the file's bytes can hold.
                ASSERT_LE(static_cast<size_t>(deck.Tape().GetDataFrames()), mutant.size());
            } else {
                // The reader's text, once; the deck plays what its tape holds.
                ++refused;
                EXPECT_EQ(tessorn::testing::recordedMessages().size(), 1u);
            }
            const int32_t recorded = deck.Tape().GetDataFrames();
            ASSERT_GE(recorded, 0);
            ASSERT_LE(recorded, deck.Tape().GetBuffer().GetNumFrames());
            ASSERT_GE(deck.Tape().GetLengthMs(), 0);
            deck.Event(S::kLoopId, 1.0f);
            for (const float speed : speeds) {
                deck.Event(S::kSpdId, speed);
                deck.Event(S::kPlayId, 1.0f);
                for (int f = 0; f < 2 * kFrames; ++f)
                    deck.Run(0.0f, 0.0f);
                deck.Event(S::kPlayId, 0.0f);
            }
            deck.Event(S::kLoopId, 0.0f);
            deck.Event(S::kSpdId, 1.0f);
        }
    }
    // Both outcomes occur: the sweep reaches the reader's refusals and the samples.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

} // namespace tapefiletest
