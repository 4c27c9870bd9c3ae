// The tape decks on the tape the engine makes for them: recording and playing back in memory,
// the tape's event outputs, loops and their wraps, speed and position, the tape's lengths, names
// and files, and bad values that must never read or write outside the tape.
#include "AudioFileInterface.h"
#include "AudioRoutineChooser.h"
#include "AudioTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "AnsweringChooser_test.h"
#include "IAudioBuf.h"
#include "IAudioFile.h"
#include "MessageRecorder.h"
#include "ModuleCommands.h"
#include "SampleFileCommands.h"
#include "Settings.h"
#include "TAudioBuf.h"
#include "TFileName.h"
#include "TInOut.h"
#include "THDStreaming.h"
#include "TRecordBuffer.h"
#include "TapeDeck.h"
#include "TapeDeckRig_test.h"
#include "VoiceAccess.h"
#include "Common/Message_GP.h"
#include "System/Registry_GP.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace tapedecktest {

namespace fs = std::filesystem;
using S = TapeDeckState;

// 16-bit steps: what a recorded sample may differ from its input.
constexpr float kLsb = 1.0f / 32768.0f;

using audiotest::DeckRig;

// Distinct values on both channels, well inside the 16-bit range.
float SignalL(int frame) {
    return std::sin(0.05f * static_cast<float>(frame)) * 0.8f;
}
float SignalR(int frame) {
    return -0.5f + static_cast<float>(frame % 97) / 100.0f;
}

// Records `frames` frames of the two signals and stops.
void RecordSignals(DeckRig& rig, int frames) {
    rig.Event(S::kRecId, 1.0f);
    for (int f = 0; f < frames; ++f)
        rig.Run(SignalL(f), SignalR(f));
    rig.Event(S::kRecId, 0.0f);
}

// A folder of the test's own.
struct Folder {
    Folder() {
        path =
            fs::temp_directory_path() /
            ("tessorn_tape_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

// "TmpDir" set to a folder of the test's own while it lives.
struct TmpDirFolder : Folder {
    TmpDirFolder() {
        QX::GP::Registry::create("Tessorn 4 Tape Test", "Tsn4");
        SetSettingString(TStr("TmpDir"), TStr(path.string().c_str()));
    }
    ~TmpDirFolder() {
        if (QX::GP::Registry* store = QX::GP::Registry::instance()) store->deleteValue("TmpDir", false);
        QX::GP::Registry::destroy();
    }
};

using choosertest::NameOf;

TEST(TapeDeck, RecordsAndPlaysBackWhatItRecorded) {
    for (const int type : {MT_Tapedeck1Ch, MT_Tapedeck2Ch}) {
        SCOPED_TRACE(type);
        DeckRig rig(type);
        ASSERT_NE(rig.module->mpRecordBuffer, nullptr);
        constexpr int kFrames = 3000;
        rig.Event(S::kRecId, 1.0f);
        rig.Run(SignalL(0), SignalR(0));
        EXPECT_EQ(rig.Cell(S::mRecOut), 1.0f);
        // The monitor passes the input while recording.
        EXPECT_EQ(rig.Cell(S::mOutL), SignalL(0));
        for (int f = 1; f < kFrames; ++f)
            rig.Run(SignalL(f), SignalR(f));
        EXPECT_FLOAT_EQ(rig.Cell(S::mPosMs), (kFrames - 1) * 1000.0f / 44100.0f);
        rig.Event(S::kRecId, 0.0f);
        EXPECT_EQ(rig.Tape().GetDataFrames(), kFrames);
        EXPECT_EQ(rig.Tape().IsModified(), 1);

        rig.Event(S::kPlayId, 1.0f);
        for (int f = 0; f < kFrames; ++f) {
            rig.Run(0.0f, 0.0f);
            ASSERT_NEAR(rig.Cell(S::mOutL), SignalL(f), kLsb) << f;
            if (type == MT_Tapedeck2Ch)
                ASSERT_NEAR(rig.Cell(S::mOutR), SignalR(f), kLsb) << f;
            else
                ASSERT_EQ(rig.Cell(S::mOutR), 0.0f);
        }
        // The first played frame showed Play and took Rec back; the length went out on Len.
        EXPECT_EQ(rig.Cell(S::mRecOut), 0.0f);
        EXPECT_EQ(rig.Cell(S::mPlayOut), 1.0f);
        EXPECT_EQ(rig.Cell(S::mLen), static_cast<float>(kFrames * 1000 / 44100));
        // The position at the tape's rate, taken before the advance.
        EXPECT_FLOAT_EQ(rig.Cell(S::mPosMs), (kFrames - 1) * 1000.0f / 44100.0f);
    }
}

TEST(TapeDeck, RecordedSamplesAreLimitedToSixteenBits) {
    DeckRig rig(MT_Tapedeck2Ch);
    rig.Event(S::kRecId, 1.0f);
    const float inputs[][2] = {
        {1.5f, -1.5f}, {1.0f, -1.0f}, {std::numeric_limits<float>::infinity(), -1e30f}};
    for (const auto& in : inputs)
        rig.Run(in[0], in[1]);
    rig.Event(S::kRecId, 0.0f);
    IAudioBuf& audio = rig.Tape().GetBuffer();
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(audio.GetSample(f, 0), 32767.0f / 32768.0f) << f;
        EXPECT_EQ(audio.GetSample(f, 1), -32767.0f / 32768.0f) << f;
    }
}

TEST(TapeDeck, LoopWrapsAndSendsWrapWhileUnloopedPlaybackStops) {
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        DeckRig rig(MT_Tapedeck1Ch);
        RecordSignals(rig, 1000);
        rig.Event(S::kLoopId, loop ? 1.0f : 0.0f);
        rig.Event(S::kPlayId, 1.0f);
        // Positions 0 .. 1000: frame 1000 lies past the recording (silence).
        for (int f = 0; f <= 1000; ++f)
            rig.Run(0.25f);
        EXPECT_EQ(rig.Cell(S::mOutL), 0.0f);
        EXPECT_EQ(rig.Cell(S::mWrapOut), 0.0f);
        rig.Run(0.25f);
        if (loop) {
            // Position 1001 is frame 1 of the next round.
            EXPECT_NEAR(rig.Cell(S::mOutL), SignalL(1), kLsb);
            EXPECT_EQ(rig.Cell(S::mWrapOut), 1.0f);
            EXPECT_EQ(rig.Int(S::mDeckState), S::kPlaying);
        } else {
            // Stopped: back at the start, the input passes, Play goes to 0 on the next frame.
            EXPECT_EQ(rig.Int(S::mDeckState), S::kIdle);
            EXPECT_EQ(rig.Cell(S::mOutL), 0.25f);
            EXPECT_EQ(TapeDeck::PlayPosition(*rig.module), 0.0);
            rig.Run(0.25f);
            EXPECT_EQ(rig.Cell(S::mPlayOut), 0.0f);
        }
    }
}

TEST(TapeDeck, PauseFreezesPlaybackAndRecording) {
    DeckRig rig(MT_Tapedeck1Ch);
    RecordSignals(rig, 100);
    rig.Event(S::kPlayId, 1.0f);
    for (int f = 0; f < 10; ++f)
        rig.Run(0.5f);
    rig.Event(S::kPauseId, 1.0f);
    rig.Run(0.5f);
    EXPECT_EQ(rig.Cell(S::mPauseOut), 1.0f);
    EXPECT_EQ(rig.Cell(S::mOutL), 0.0f); // playing: silence
    EXPECT_EQ(TapeDeck::PlayPosition(*rig.module), 10.0);
    rig.Event(S::kPauseId, 0.0f);
    rig.Run(0.5f);
    EXPECT_EQ(rig.Cell(S::mPauseOut), 0.0f);
    EXPECT_NEAR(rig.Cell(S::mOutL), SignalL(10), kLsb);

    // While recording the input passes and nothing is written.
    rig.Event(S::kRecId, 1.0f);
    rig.Run(0.5f);
    rig.Event(S::kPauseId, 1.0f);
    rig.Run(0.75f);
    EXPECT_EQ(rig.Cell(S::mOutL), 0.75f);
    EXPECT_EQ(TapeDeck::RecordPosition(*rig.module), 1.0);
}

TEST(TapeDeck, SpeedAndPosition) {
    DeckRig rig(MT_Tapedeck1Ch);
    RecordSignals(rig, 1000);
    // Twice the speed plays every second frame.
    rig.Event(S::kSpdId, 2.0f);
    rig.Event(S::kPlayId, 1.0f);
    for (int f = 0; f < 5; ++f) {
        rig.Run(0.0f);
        EXPECT_NEAR(rig.Cell(S::mOutL), SignalL(2 * f), kLsb) << f;
    }
    // A negative speed holds the position.
    rig.Event(S::kSpdId, -2.0f);
    rig.Run(0.0f);
    rig.Run(0.0f);
    EXPECT_EQ(TapeDeck::PlayPosition(*rig.module), 10.0);
    // Pos in ms starts playback there at once in memory mode, and Play restarts from it.
    rig.Event(S::kSpdId, 1.0f);
    rig.Event(S::kPosId, 10.0f);
    EXPECT_NEAR(TapeDeck::PlayPosition(*rig.module), 441.0, 1e-3);
    rig.Event(S::kPlayId, 1.0f);
    rig.Run(0.0f);
    EXPECT_NEAR(rig.Cell(S::mOutL), SignalL(441), 2 * kLsb);
}

TEST(TapeDeck, BadValuesNeverReachOutsideTheTape) {
    // Positions and speeds no tape has; the sanitizers see every read.
    const float values[] = {
        -1e30f, -5.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        2.5e6f};
    for (const float value : values) {
        for (const bool loop : {true, false}) {
            SCOPED_TRACE(testing::Message() << value << " loop " << loop);
            DeckRig rig(MT_Tapedeck2Ch);
            RecordSignals(rig, 500);
            rig.Event(S::kLoopId, loop ? 1.0f : 0.0f);
            rig.Event(S::kPosId, value);
            rig.Event(S::kPlayId, 1.0f);
            rig.Event(S::kSpdId, value);
            for (int f = 0; f < 50; ++f) {
                rig.Run(0.0f, 0.0f);
                ASSERT_TRUE(std::fabs(rig.Cell(S::mOutL)) <= 1.0f) << f;
                ASSERT_TRUE(std::fabs(rig.Cell(S::mOutR)) <= 1.0f) << f;
            }
        }
    }
}

TEST(TapeDeck, ATapeMadeShorterThanItsRecordingIsNeverReadPastItsEnd) {
    DeckRig rig(MT_Tapedeck1Ch);
    RecordSignals(rig, 44100);
    rig.Tape().SetLengthMs(100);
    EXPECT_EQ(rig.Tape().GetBuffer().GetNumFrames(), 4410);
    EXPECT_LE(rig.Tape().GetDataFrames(), 4410);
    rig.Event(S::kPlayId, 1.0f);
    for (int f = 0; f < 5000; ++f)
        rig.Run(0.0f);
    EXPECT_EQ(rig.Int(S::mDeckState), S::kIdle);
    // Recording stops by itself at the end of the tape.
    rig.Event(S::kRecId, 1.0f);
    for (int f = 0; f < 5000; ++f)
        rig.Run(0.5f);
    EXPECT_EQ(rig.Int(S::mDeckState), S::kIdle);
    EXPECT_EQ(rig.Tape().GetDataFrames(), 4410);
}

TEST(RecordBuffer, LengthsAreClampedToOneHour) {
    DeckRig rig(MT_Tapedeck1Ch);
    // A new tape holds 20 s at the ensemble's rate.
    EXPECT_EQ(rig.Tape().GetBuffer().GetNumFrames(), 20 * 44100);
    EXPECT_EQ(rig.Tape().GetLengthMs(), 20000);
    const struct {
        int ms;
        int expected;
    } cases[] = {{5000000, 3600000}, {1000, 1000}, {-5, 0}};
    for (const auto& c : cases) {
        rig.Tape().SetLengthMs(c.ms);
        EXPECT_EQ(rig.Tape().GetLengthMs(), c.expected) << c.ms;
    }
}

TEST(RecordBuffer, NewNamesSkipTheFilesThatExist) {
    TmpDirFolder folder;
    for (const char* name : {"untitled.wav", "untitled1.wav"})
        std::ofstream(folder.path / name) << "x";
    DeckRig rig(MT_Tapedeck1Ch);
    EXPECT_EQ(rig.Tape().GetFileName().fileName(), "untitled2.wav");
    EXPECT_EQ(rig.Tape().GetFileName().getDirectoryPath(), NameOf(folder.path / "x.wav").getDirectoryPath());
}

TEST(RecordBuffer, SavesSixteenBitsAndLoadsThemBack) {
    Folder folder;
    DeckRig rig(MT_Tapedeck2Ch);
    RecordSignals(rig, 777);
    const QX::GP::FileName name = NameOf(folder.path / "take.wav");
    rig.Tape().Save(name);
    EXPECT_EQ(rig.Tape().IsModified(), 0);
    {
        EPtr<IAudioFile> file(OpenAudioFileForReading(name, 0, 0));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetBitsPerSample(), 16);
        EXPECT_EQ(file->GetNumChannels(), 2);
        EXPECT_EQ(file->GetNumFileFrames(), 777);
        EXPECT_EQ(file->GetRootKey(), 60);
        EXPECT_EQ(file->GetLoopOn(), 0);
        file->Close();
    }
    DeckRig other(MT_Tapedeck2Ch);
    other.Tape().Load(name);
    EXPECT_EQ(other.Tape().GetDataFrames(), 777);
    EXPECT_EQ(other.Tape().GetBuffer().GetNumFrames(), 777);
    EXPECT_EQ(other.Tape().GetBuffer().GetNumChannels(), 2);
    EXPECT_NEAR(other.Tape().GetBuffer().GetSample(1, 1), SignalR(1), kLsb);
    other.Event(S::kPlayId, 1.0f);
    for (int f = 0; f < 777; ++f) {
        other.Run(0.0f, 0.0f);
        ASSERT_NEAR(other.Cell(S::mOutL), SignalL(f), kLsb) << f;
        ASSERT_NEAR(other.Cell(S::mOutR), SignalR(f), kLsb) << f;
    }
    EXPECT_EQ(other.Cell(S::mLen), static_cast<float>(777 * 1000 / 44100));
}

TEST(RecordBuffer, SavingWhileRecordingOrWithoutDataWritesNothing) {
    Folder folder;
    DeckRig rig(MT_Tapedeck1Ch);
    const QX::GP::FileName empty = NameOf(folder.path / "empty.wav");
    rig.Tape().Save(empty);
    EXPECT_FALSE(fs::exists(folder.path / "empty.wav"));
    RecordSignals(rig, 100);
    rig.Event(S::kRecId, 1.0f);
    rig.Run(0.5f);
    rig.Tape().Save(NameOf(folder.path / "busy.wav"));
    EXPECT_FALSE(fs::exists(folder.path / "busy.wav"));
    EXPECT_EQ(rig.Int(S::mDeckState), S::kRecording);
}

TEST(RecordBuffer, PositionsCountFramesAtTheTapesOwnRate) {
    // A 48 kHz tape in a 44.1 kHz ensemble: 1000 ms is frame 48000 of the tape.
    Folder folder;
    const fs::path path = folder.path / "tape48k.wav";
    {
        EPtr<IAudioBuf> samples(TAudioBuf::Create(0, 1, 16, 1, 48000, 96000, 0));
        for (int f = 0; f < 96000; ++f)
            samples->SetSample(f, static_cast<float>(f % 1000) / 1000.0f, 0);
        EPtr<IAudioFile> file(OpenAudioFileForWriting(NameOf(path), 0, 1, 16, 1, 48000, 0, 96000, 0, 0, 0, 0,
                                                      95999, 60, nullptr, 0));
        ASSERT_TRUE(file);
        file->Save(*samples, 96000);
        file->Close();
    }
    DeckRig rig(MT_Tapedeck1Ch);
    rig.Tape().Load(NameOf(path));
    rig.Event(S::kPosId, 1000.0f);
    EXPECT_NEAR(rig.Cell(S::mStartPos), 48000.0f, 0.01f);
    rig.Event(S::kPlayId, 1.0f);
    rig.Run(0.0f);
    EXPECT_NEAR(rig.Cell(S::mOutL), 0.0f, 0.01f); // frame 48000 holds 48000 % 1000
    EXPECT_NEAR(rig.Cell(S::mPosMs), 1000.0f, 0.01f);
}

using choosertest::AnsweringChooser;

TEST(RecordBuffer, DiskModeMakesNamesAndRenamesOnlyWithinItsFolder) {
    TmpDirFolder folder;
    DeckRig rig(MT_Tapedeck2Ch);
    TRecordBuffer& tape = rig.Tape();
    // Memory mode: renaming does nothing.
    EXPECT_EQ(tape.Rename(TStr("take")), 1);
    EXPECT_EQ(tape.GetFileName().fileName(), "untitled.wav");
    // Disk mode makes the empty file of the tape's name; a new file takes the next free name.
    ASSERT_EQ(tape.SetDiskMode(true), 1);
    EXPECT_TRUE(fs::exists(folder.path / "untitled.wav"));
    EXPECT_EQ(tape.NewFile(), 0);
    EXPECT_EQ(tape.GetFileName().fileName(), "untitled1.wav");
    EXPECT_TRUE(fs::exists(folder.path / "untitled1.wav"));
    {
        EPtr<IAudioFile> file(OpenAudioFileForReading(tape.GetFileName(), 0, 0));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetNumChannels(), 2);
        EXPECT_EQ(file->GetBitsPerSample(), 16);
        file->Close();
    }
    // Names that hold a folder would move the file elsewhere: refused, the file stays.
    for (const char* bad : {"../escaped", "sub/take", "..", "C:take"}) {
        SCOPED_TRACE(bad);
        tessorn::testing::clearRecordedMessages();
        EXPECT_EQ(tape.Rename(TStr(bad)), 0);
        EXPECT_EQ(tape.GetFileName().fileName(), "untitled1.wav");
        EXPECT_TRUE(fs::exists(folder.path / "untitled1.wav"));
        ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
        EXPECT_EQ(tessorn::testing::recordedMessages()[0].text.rfind("Renaming failed!", 0), 0u);
    }
    EXPECT_FALSE(fs::exists(folder.path.parent_path() / "escaped.wav"));
    // A plain name gets the type's extension.
    EXPECT_EQ(tape.Rename(TStr("take")), 1);
    EXPECT_EQ(tape.GetFileName().fileName(), "take.wav");
    EXPECT_TRUE(fs::exists(folder.path / "take.wav"));
    EXPECT_FALSE(fs::exists(folder.path / "untitled1.wav"));
    // Onto an existing file: No keeps both, Yes replaces it.
    std::ofstream(folder.path / "other.wav") << "x";
    tessorn::testing::answerNextMessage(QX::GP::kResultNo);
    EXPECT_EQ(tape.Rename(TStr("other.wav")), 0);
    EXPECT_EQ(tape.GetFileName().fileName(), "take.wav");
    EXPECT_TRUE(fs::exists(folder.path / "take.wav"));
    tessorn::testing::answerNextMessage(QX::GP::kResultYes);
    EXPECT_EQ(tape.Rename(TStr("other.wav")), 1);
    EXPECT_EQ(tape.GetFileName().fileName(), "other.wav");
    EXPECT_FALSE(fs::exists(folder.path / "take.wav"));
    EXPECT_GT(fs::file_size(folder.path / "other.wav"), 1u);
}

TEST(RecordBuffer, FileCommandsLoadAndSaveTheTape) {
    TmpDirFolder folder;
    AnsweringChooser chooser;
    DeckRig rig(MT_Tapedeck2Ch);
    RecordSignals(rig, 500);
    // Saving asks for the file and writes the recording; the module takes the name.
    const fs::path saved = folder.path / "saved.wav";
    chooser.answers = {saved};
    samplefiles::SaveModuleAudioFile(*rig.module);
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Save Audio File");
    EXPECT_EQ(chooser.asked[0].kind, FileChoice::kSave);
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(rig.Tape().IsModified(), 0);
    // While the deck records nothing is asked and nothing written.
    rig.Event(S::kRecId, 1.0f);
    rig.Run(0.5f);
    chooser.answers = {folder.path / "busy.wav"};
    samplefiles::SaveModuleAudioFile(*rig.module);
    EXPECT_EQ(chooser.asked.size(), 1u);
    EXPECT_FALSE(fs::exists(folder.path / "busy.wav"));
    rig.Event(S::kRecId, 0.0f);

    // Another deck opens the saved file through the dialog; a cancelled dialog changes nothing.
    DeckRig other(MT_Tapedeck2Ch);
    chooser.answers = {fs::path()};
    EXPECT_FALSE(samplefiles::OpenAudioFile(*other.module, false));
    EXPECT_EQ(other.Tape().GetDataFrames(), 0);
    chooser.answers = {saved};
    EXPECT_TRUE(samplefiles::OpenAudioFile(*other.module, false));
    EXPECT_EQ(chooser.asked.back().title, "Open Audio File");
    EXPECT_EQ(other.Tape().GetDataFrames(), 500);
    EXPECT_EQ(other.Tape().GetFileName().fileName(), "saved.wav");
    // A file that is no audio file shows the reader's text and fails.
    const fs::path junk = folder.path / "junk.wav";
    std::ofstream(junk) << "not a wave file at all";
    tessorn::testing::clearRecordedMessages();
    EXPECT_FALSE(samplefiles::LoadTapeFile(*other.module, NameOf(junk)));
    EXPECT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    // The tape's own dialog opens into "TmpDir".
    chooser.answers = {saved};
    other.Tape().ChooseFile();
    EXPECT_EQ(chooser.asked.back().title, "Open Audio File...");
    EXPECT_EQ(fs::path(chooser.asked.back().folder), folder.path);
    EXPECT_EQ(other.Tape().GetDataFrames(), 500);
}

// Lets the deck's streaming thread run the jobs posted so far (as the frames of a device would).
void SettleStream(DeckRig& rig) {
    const THDStreaming* stream = rig.module->mpDeckStream;
    ASSERT_NE(stream, nullptr);
    for (int waited = 0; stream->IsBusy() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(stream->IsBusy());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(TapeDeck, DiskModeRecordsIntoTheFileAndPlaysItBack) {
    TmpDirFolder folder;
    DeckRig rig(MT_Tapedeck2Ch);
    ASSERT_EQ(rig.Tape().SetDiskMode(true), 1);
    SettleStream(rig);
    // More than one disk block and a partial last one: every frame reaches the file.
    const int frames = 3 * rig.Int(S::mBlockFrames) + 77;
    rig.Event(S::kRecId, 1.0f);
    SettleStream(rig);
    for (int f = 0; f < frames; ++f)
        rig.Run(SignalL(f), SignalR(f));
    rig.Event(S::kRecId, 0.0f);
    SettleStream(rig);
    EXPECT_EQ(rig.Tape().GetDataFrames(), frames);
    {
        EPtr<IAudioFile> file(OpenAudioFileForReading(rig.Tape().GetFileName(), 4096, 0));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetNumFileFrames(), frames);
        EXPECT_EQ(file->GetBitsPerSample(), 16);
        file->Close();
    }
    rig.Event(S::kPlayId, 1.0f);
    SettleStream(rig);
    for (int f = 0; f < frames; ++f) {
        rig.Run(0.0f, 0.0f);
        ASSERT_EQ(rig.Int(S::mDeckState), S::kPlaying) << f;
        ASSERT_NEAR(rig.Cell(S::mOutL), SignalL(f), kLsb) << f;
        ASSERT_NEAR(rig.Cell(S::mOutR), SignalR(f), kLsb) << f;
    }
    // Without loop the end of the file stops the deck.
    for (int f = 0; f < 4 && rig.Int(S::mDeckState) == S::kPlaying; ++f)
        rig.Run(0.0f, 0.0f);
    EXPECT_EQ(rig.Int(S::mDeckState), S::kIdle);
}

TEST(RecordBuffer, TheModuleRecordKeepsTheTapeLengthWithinOneHour) {
    constexpr std::int32_t kVersion = 357;
    DeckRig rig(MT_Tapedeck1Ch);
    rig.Tape().SetLengthMs(7000);
    MemoryFile written;
    written.create(3, 0, 4096);
    rig.module->WriteTapePart(written);
    written.setPosition(0, QX::GP::kSeekStart);
    DeckRig other(MT_Tapedeck1Ch);
    other.module->ReadTapePart(written, kVersion);
    EXPECT_EQ(other.Tape().GetLengthMs(), 7000);
    EXPECT_FALSE(other.Tape().IsDiskMode());
    // Stored lengths no tape may have: never more than one hour, never below nothing.
    for (const int seconds : {2000000000, -5}) {
        SCOPED_TRACE(seconds);
        MemoryFile stored;
        stored.create(3, 0, 4096);
        stored << 0 << seconds << seconds;
        stored.setPosition(0, QX::GP::kSeekStart);
        other.module->ReadTapePart(stored, kVersion);
        EXPECT_LE(other.Tape().GetLengthMs(), TRecordBuffer::kMaxLengthMs);
        EXPECT_GE(other.Tape().GetLengthMs(), 0);
    }
}

} // namespace tapedecktest
