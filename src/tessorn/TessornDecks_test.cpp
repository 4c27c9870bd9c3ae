// The player and recorder decks as the program has them: every ensemble that gets its audio
// controller gets both decks; an ensemble file carries their settings and files through the
// program's writer and reader; the opened ensemble's player plays its file on a MIDI note that
// arrives through the device bridge, and the recorder records what the device is given.

#include "TessornAudioBridge.h"
#include "ModuleFileTypes_test.h"
#include "TessornController.h"

#include "AudioFileInterface.h"
#include "BridgeTestSupport_test.h"
#include "FileChooser.h"
#include "MessageRecorder.h"
#include "ModuleFiles.h"
#include "ModuleTypeId.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TPlayDeck.h"
#include "TRecordDeck.h"
#include "TSModul.h"
#include "TStr.h"
#include "WireCommands.h"

#include "Common/Init_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Threading/Thread_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace programdecks {

namespace fs = std::filesystem;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;

constexpr int kBlock = 441; // 10 ms at 44100 Hz
constexpr int kWavFrames = 3000;

QX::GP::FileName NameOf(const fs::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    return name.GetFileName();
}

std::string PathOf(const fs::path& path) {
    return NameOf(path).path();
}

// The left channel's 16-bit samples of the test file (none is 0); the right one is its negation.
int16_t WavSample(int frame) {
    return static_cast<int16_t>(1000 + (frame * 37) % 20000);
}

void Put(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit stereo PCM WAV file at 44100 Hz, written byte by byte.
void WriteWav(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t data = kWavFrames * 4;
    out.write("RIFF", 4);
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, 2, 2);
    Put(out, 44100, 4);
    Put(out, 44100 * 4, 4);
    Put(out, 4, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, data, 4);
    for (int i = 0; i < kWavFrames; ++i) {
        Put(out, static_cast<uint16_t>(WavSample(i)), 2);
        Put(out, static_cast<uint16_t>(static_cast<int16_t>(-WavSample(i))), 2);
    }
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's controller with its audio controller, made as the program makes them.
struct Program {
    std::unique_ptr<TessornController> owned = std::make_unique<TessornController>();
    TessornController& controller = *owned;
    TEnsemble* ensemble = nullptr;
    TAudioIO* audio = nullptr;

    Program() {
        controller.CreateEnsemble();
        ensemble = controller.GetAttachedEnsemble();
        audio = &TAudioIO::AttachNew(*ensemble);
    }
    TPlayDeck* Player() const { return dynamic_cast<TPlayDeck*>(ensemble->GetPlayDeck()); }
    TRecordDeck* Recorder() const { return dynamic_cast<TRecordDeck*>(ensemble->GetRecordDeck()); }
};

// An untitled ensemble whose hidden input module's first two outputs are wired to the hidden
// output module's first two inputs, through the edit history.
void WireInputToOutput(Program& p) {
    p.controller.LoadNewEnsembleFile();
    TSModul* top = p.ensemble->mpTopModule;
    TSModul* in = top->FindByType(MT_AudioIn);
    TSModul* out = top->FindByType(MT_AudioOut);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    for (int k = 0; k < 2; ++k)
        p.ensemble->GetUndoManager().Execute(
            std::make_unique<WireCreateCommand>(out->mppInPort[k], in->mppOutPort[k]));
}

class ProgramDecks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QX::GP::isStarted()) {
            ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
            startedLibrary = true;
        }
        RegisterModuleFileTypesOnce();
        folder = fs::temp_directory_path() / "tessorn_program_decks";
        fs::remove_all(folder);
        fs::create_directories(folder / "sounds");
        wav = folder / "sounds" / "Loop.wav";
        WriteWav(wav);
        clearRecordedMessages();
    }
    void TearDown() override {
        fs::remove_all(folder);
        if (startedLibrary) QX::GP::exit();
    }

    // An ensemble file written by the program: its player holds the test's WAV, its recorder
    // records into Take.wav, and its deck settings are those given.
    void WriteEnsemble(const fs::path& file, const IAudioProcessing::DeckSettings& settings) {
        Program writer;
        WireInputToOutput(writer);
        writer.audio->SetDeckSettings(settings);
        ASSERT_NE(writer.Player(), nullptr);
        ASSERT_NE(writer.Recorder(), nullptr);
        writer.Player()->SetFile(NameOf(wav));
        writer.Recorder()->SetFile(NameOf(folder / "sounds" / "Take.wav"));
        ASSERT_TRUE(writer.controller.SaveEnsembleFile(NameOf(file)));
    }

    bool startedLibrary = false;
    fs::path folder;
    fs::path wav;
};

// Whichever way the program makes or clears its ensemble, both decks are there.
TEST_F(ProgramDecks, EveryEnsembleWithItsAudioControllerHasBothDecks) {
    Program p;
    const auto bothDecks = [&] { return p.Player() != nullptr && p.Recorder() != nullptr; };
    EXPECT_TRUE(bothDecks());
    p.controller.LoadNewEnsembleFile();
    EXPECT_TRUE(bothDecks());
    ASSERT_TRUE(p.controller.SaveEnsembleFile(NameOf(folder / "Empty.ens")));
    ASSERT_TRUE(p.controller.OpenEnsemble(NameOf(folder / "Empty.ens")));
    EXPECT_TRUE(bothDecks());
}

// Written, opened by a program that has never seen them, and written again: the settings and
// files reach the engine and the decks, and the two files are the same byte for byte. A player
// file that is gone keeps its name in the next save.
TEST_F(ProgramDecks, DeckSettingsAndFilesSurviveSaveLoadSave) {
    IAudioProcessing::DeckSettings settings;
    settings.syncLength = 8;
    settings.syncStart = 4;
    settings.playerStartMode = 2;
    settings.playerStopMode = 2;
    settings.restart = 1;
    settings.recorderLoop = 1;
    settings.playerLoop = 1;
    const fs::path first = folder / "First.ens";
    WriteEnsemble(first, settings);
    if (HasFatalFailure()) return;
    // The writer took the files from the decks.
    const std::string firstBytes = Bytes(first);
    EXPECT_NE(firstBytes.find(PathOf(wav)), std::string::npos);
    EXPECT_NE(firstBytes.find(PathOf(folder / "sounds" / "Take.wav")), std::string::npos);

    {
        Program reader;
        ASSERT_NE(reader.Player(), nullptr);
        ASSERT_NE(reader.Recorder(), nullptr);
        ASSERT_TRUE(reader.controller.OpenEnsemble(NameOf(first))) << reader.controller.GetLoadFailure();
        const IAudioProcessing::DeckSettings read = reader.audio->GetDeckSettings();
        EXPECT_EQ(read.syncLength, 8);
        EXPECT_EQ(read.syncStart, 4);
        EXPECT_EQ(read.playerStartMode, 2);
        EXPECT_EQ(read.playerStopMode, 2);
        EXPECT_EQ(read.restart, 1);
        EXPECT_EQ(read.recorderLoop, 1);
        EXPECT_EQ(read.playerLoop, 1);
        EXPECT_EQ(reader.Player()->GetCommand().loop, 1);
        EXPECT_EQ(reader.Recorder()->GetCommand().loop, 1);
        EXPECT_EQ(std::string(reader.Player()->GetFileName().GetText()), PathOf(wav));
        EXPECT_TRUE(reader.audio->IsPlayerLoaded());
        EXPECT_EQ(std::string(reader.Recorder()->GetFileName().GetText()),
                  PathOf(folder / "sounds" / "Take.wav"));
        ASSERT_TRUE(reader.controller.SaveEnsembleFile(NameOf(folder / "Second.ens")));
        EXPECT_TRUE(Bytes(folder / "Second.ens") == firstBytes);
    }

    fs::remove(wav);
    Program missing;
    ASSERT_NE(missing.Player(), nullptr);
    ASSERT_TRUE(missing.controller.OpenEnsemble(NameOf(first)));
    EXPECT_FALSE(missing.audio->IsPlayerLoaded());
    EXPECT_EQ(missing.Player()->GetFileName().GetLength(), 0);
    ASSERT_TRUE(missing.controller.SaveEnsembleFile(NameOf(folder / "Third.ens")));
    EXPECT_TRUE(Bytes(folder / "Third.ens") == firstBytes);
    EXPECT_TRUE(recordedMessages().empty());
}

// The stored player file is looked for beside the ensemble file when its own folder is gone.
TEST_F(ProgramDecks, APlayerFileWhoseFolderIsGoneIsFoundBesideTheEnsemble) {
    const fs::path moved = folder / "moved";
    fs::create_directories(moved);
    WriteEnsemble(moved / "Song.ens", {});
    if (HasFatalFailure()) return;
    fs::rename(wav, moved / "Loop.wav");
    fs::remove_all(folder / "sounds");

    Program p;
    ASSERT_NE(p.Player(), nullptr);
    ASSERT_TRUE(p.controller.OpenEnsemble(NameOf(moved / "Song.ens")));
    EXPECT_EQ(std::string(p.Player()->GetFileName().GetText()), PathOf(moved / "Loop.wav"));
    EXPECT_TRUE(p.audio->IsPlayerLoaded());
}

// The program opens the ensemble with the device running; a note through the MIDI driver starts
// the player (start mode 2) and the recorder (record start mode 2): the file's samples come out
// of the device from the note's frame on, and the recording reads back as what the device got.
TEST_F(ProgramDecks, ANoteStartsThePlayerAndTheRecorderRecordsWhatTheDeviceGets) {
    IAudioProcessing::DeckSettings settings;
    settings.playerStartMode = 2;
    WriteEnsemble(folder / "Song.ens", settings);
    if (HasFatalFailure()) return;
    const fs::path take = folder / "sounds" / "Take.wav";
    ASSERT_FALSE(fs::exists(take));

    abtest::ScopedRig rig;
    auto store = abtest::TestStore();
    Program p;
    TessornAudioBridge bridge(std::move(p.owned), *p.audio);
    QX::AB::InterfaceKSA* ksa = bridge.getInterfaceKSA();
    ksa->setSettingsStore(store.get());
    store->writeString(ksa->settingName("AudioDevice").c_str(), "Test Device", false);
    for (int c = 0; c < 2; ++c) {
        store->writeInt(ksa->settingName("InputChannel " + std::to_string(c)).c_str(), c, false);
        store->writeInt(ksa->settingName("OutputChannel " + std::to_string(c)).c_str(), c, false);
    }
    ASSERT_TRUE(bridge.open(0));
    ASSERT_NE(p.Player(), nullptr);
    ASSERT_NE(p.Recorder(), nullptr);
    ASSERT_TRUE(p.controller.OpenEnsemble(NameOf(folder / "Song.ens")));
    ASSERT_TRUE(p.controller.IsAudioRunning());
    ASSERT_TRUE(p.audio->IsPlayerLoaded());
    // The recorder settings form's start mode: at a note-on.
    p.audio->mRecordStartMode = 2;
    p.Recorder()->Arm();
    ASSERT_TRUE(p.audio->IsRecording());

    abtest::TestAudioDevice& device = *abtest::rig().audio[0];
    constexpr int kNoteBlock = 5;
    constexpr int kBlocks = 14; // the file ends inside the last blocks
    for (int b = 0; b < kBlocks; ++b) {
        if (b == kNoteBlock) abtest::rig().midi->receive(0x90, 60, 100, static_cast<uint64_t>(b) * 10000u);
        device.run(kBlock, static_cast<uint64_t>(b + 1) * 10);
        // A device's pace, so that the player's stream keeps up.
        QX::GP::sleep(2);
    }
    p.Recorder()->Stop();
    ASSERT_FALSE(p.audio->IsRecording());

    const std::vector<float>& left = device.output[0];
    const std::vector<float>& right = device.output[1];
    ASSERT_EQ(left.size(), static_cast<std::size_t>(kBlocks * kBlock));
    std::size_t start = 0;
    while (start < left.size() && left[start] == 0.0f)
        ++start;
    ASSERT_GE(start, static_cast<std::size_t>(kNoteBlock * kBlock)) << "the player sounded before the note";
    ASSERT_LT(start, static_cast<std::size_t>((kNoteBlock + 1) * kBlock))
        << "the note did not start the player";
    for (int i = 0; i < kWavFrames && start + static_cast<std::size_t>(i) < left.size(); ++i) {
        const std::size_t at = start + static_cast<std::size_t>(i);
        ASSERT_EQ(left[at], WavSample(i) / 32768.0f) << i;
        ASSERT_EQ(right[at], -WavSample(i) / 32768.0f) << i;
    }

    // The recording begins with the block of the note and holds the device's samples.
    EPtr<IAudioFile> read(OpenAudioFileForReading(NameOf(take), 65536, 0));
    const int32_t frames = read->GetNumFileFrames();
    const std::size_t first = static_cast<std::size_t>(kNoteBlock * kBlock);
    ASSERT_EQ(read->GetNumChannels(), 2);
    ASSERT_EQ(static_cast<std::size_t>(frames), left.size() - first);
    ASSERT_EQ(read->ReadFrames(0), frames);
    for (int32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            int16_t stored;
            std::memcpy(&stored, read->GetSampleAddress(i, c), sizeof stored);
            const float heard = (c == 0 ? left : right)[first + static_cast<std::size_t>(i)];
            ASSERT_EQ(stored, static_cast<int16_t>(heard * 32768.0f)) << i << "/" << c;
        }
    }
    EXPECT_TRUE(recordedMessages().empty());
}

} // namespace programdecks
