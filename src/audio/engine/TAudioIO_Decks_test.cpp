// The player and recorder decks through the offline host: a sox-made 48 kHz file played into a
// 44.1 kHz engine, recordings read back, the count-in and punch-out by the clock, the recorder's
// file commands and their refusals, and the MIDI file player stepped by the engine per frame.
#include "TAudioIO.h"

#include "TestFileName_test.h"
#include "AudioFileInterface.h"
#include "AudioTestSupport_test.h"
#include "EnsembleMidiTestSupport_test.h"
#include "MessageRecorder.h"
#include "MidiFileTarget.h"
#include "OfflineEngineHost.h"
#include "THDStreaming.h"
#include "THDStreamingImpl.h"
#include "TFileName.h"
#include "TMFPlayer.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TStr.h"
#include "ModuleTypeId.h"

#include "Common/Message_GP.h"
#include "Threading/Thread_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRampFrames = 100003;

std::string Fixture(const char* file) {
    const char* folder = std::getenv("TESSORN_AUDIO_FIXTURES");
    return folder != nullptr ? std::string(folder) + "/" + file : std::string();
}

float RampSample(int64_t frame, int channel) {
    const int64_t value = channel == 0 ? (frame % 30011) - 15000 : 15000 - (frame % 29989);
    return static_cast<float>(value) / 32768.0f;
}

// A fresh folder of the test's own.
fs::path Folder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / (std::string("tessorn_decks_") + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void Touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

// The engine with its hidden input module wired straight to its hidden output module: outputs 0
// and 1 of the input module reach inputs 0 and 1 of the output module.
struct DeckEngine {
    audiotest::Engine e{1, 2, 2};
    TSModul* input = nullptr;
    TSModul* output = nullptr;
    DeckEngine() {
        input = e.Add(MT_AudioIn);
        output = e.Add(MT_AudioOut);
        output->mpMem->mppInputs[0] = input->mpMem->mpOut;
        output->mpMem->mppInputs[1] = input->mpMem->mpOut + 1;
        e.audio->SetPlayerModule(input);
        e.audio->SetOutputModule(output);
        e.audio->SetMasterGain(1.0f);
    }
    TAudioIO& Audio() { return *e.audio; }
    // Blocks of 512 frames paced at a few times real time, as a device would call them.
    void RenderPaced(int64_t frames) {
        for (int64_t done = 0; done < frames; done += 512) {
            e.host->RenderBlock(static_cast<int>(std::min<int64_t>(512, frames - done)));
            QX::GP::sleep(2);
        }
    }
    void Player(int32_t code, DeckCommand& command) {
        command.code = code;
        Audio().ExecuteDeckCommand(command);
    }
    void Recorder(int32_t code, RecorderFileSpec& command) {
        command.code = code;
        Audio().ExecuteRecorderCommand(command);
    }
};

bool MessageShown(const std::string& part) {
    for (const auto& m : tessorn::testing::recordedMessages())
        if (m.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(Decks, PlayerPlaysA48kHzFileLongerThanItsBuffersAtTheRightPitchAndRewindsAtItsEnd) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture runs sox)";
    DeckEngine d;
    DeckCommand command;
    command.file = TestFileName(Fixture("stream_ramp.wav"));
    d.Player(DeckCommand::kChoosePlayFile, command);
    ASSERT_TRUE(d.Audio().IsPlayerLoaded());
    EXPECT_EQ(command.sampleRate, 48000);
    EXPECT_NEAR(command.length, kRampFrames / 48000.0, 1e-4);
    d.Player(DeckCommand::kPlay, command);
    EXPECT_EQ(command.active, 1);

    // The whole file at 48000 / 44100 file frames per engine frame, and a little beyond its end.
    const double ratio = 48000.0 / 44100.0;
    const auto frames = static_cast<int64_t>(kRampFrames / ratio) + 2000;
    d.RenderPaced(frames);
    const auto& left = d.e.host->Output(0);
    const auto& right = d.e.host->Output(1);
    int64_t mismatches = 0, firstBad = -1, lastSounding = -1;
    for (int64_t j = 0; j < frames; ++j) {
        const double at = static_cast<double>(j) * ratio;
        const auto i = static_cast<int64_t>(at);
        float wantL = 0.0f, wantR = 0.0f;
        if (i + 1 < kRampFrames) {
            const auto frac = static_cast<float>(at - static_cast<double>(i));
            wantL = RampSample(i, 0) + frac * (RampSample(i + 1, 0) - RampSample(i, 0));
            wantR = RampSample(i, 1) + frac * (RampSample(i + 1, 1) - RampSample(i, 1));
            lastSounding = j;
        } else if (i < kRampFrames) {
            continue; // the last frame has no neighbour to interpolate with
        }
        const auto k = static_cast<std::size_t>(j);
        if (std::abs(left[k] - wantL) > 1e-4f || std::abs(right[k] - wantR) > 1e-4f) {
            if (firstBad < 0) firstBad = j;
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << "first at engine frame " << firstBad << " of " << lastSounding;
    EXPECT_EQ(d.Audio().GetPlayerStream()->GetUnderruns(), 0);

    // The end of the file without loop: stopped, rewound, and the next play starts at frame 0.
    EXPECT_FALSE(d.Audio().IsPlayerPlaying());
    d.Player(DeckCommand::kUpdateStatus, command);
    EXPECT_EQ(command.active, 0);
    EXPECT_EQ(command.stopped, 1);
    EXPECT_EQ(command.position, 0.0f);
    d.Player(DeckCommand::kPlay, command);
    d.RenderPaced(1);
    EXPECT_EQ(d.e.host->Output(0).back(), RampSample(0, 0));
}

// What a reader of the input meter sees while a block runs (a module's routine reads it once a
// frame, as the UI thread may at any moment).
TAudioIO* gMeteredAudio = nullptr;
float gSeenPeaks[512];
int gSeen = 0;
void ReadInputMeter(TModuleMem*) {
    if (gSeen < 512) gSeenPeaks[gSeen++] = gMeteredAudio->GetInputPeak1();
}

// The meters read the peaks of the last whole block, published at its end: the player's samples
// count as inputs 1 and 2 (wired here to outputs 1 and 2 unchanged), and a read during a block
// sees the block before it, never a part of the running one.
TEST(Decks, TheMetersShowThePeaksOfTheLastWholeBlockThePlayersSamplesAmongTheInputs) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture runs sox)";
    DeckEngine d;
    TSModul* reader = d.e.Enter(audiotest::kPlainType);
    d.Audio().ReplaceModuleRoutine(*reader, &ReadInputMeter);
    d.Audio().RequestRebuild(true);
    gMeteredAudio = &d.Audio();
    DeckCommand command;
    command.file = TestFileName(Fixture("stream_ramp.wav"));
    d.Player(DeckCommand::kChoosePlayFile, command);
    d.Player(DeckCommand::kPlay, command);
    constexpr int kBlock = 512;
    float before = 0.0f;
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        gSeen = 0;
        d.RenderPaced(kBlock);
        ASSERT_TRUE(d.Audio().IsPlayerPlaying());
        ASSERT_EQ(gSeen, kBlock);
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ(gSeenPeaks[i], before) << "read at frame " << i << " of the block";
        float peaks[2] = {0.0f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            const std::vector<float>& out = d.e.host->Output(k);
            ASSERT_GE(out.size(), static_cast<std::size_t>(kBlock));
            for (std::size_t i = out.size() - kBlock; i < out.size(); ++i)
                peaks[k] = std::max(peaks[k], std::abs(out[i]));
        }
        EXPECT_GT(peaks[0], 0.0f);
        EXPECT_EQ(d.Audio().GetInputPeak1(), peaks[0]);
        EXPECT_EQ(d.Audio().GetInputPeak2(), peaks[1]);
        EXPECT_EQ(d.Audio().GetOutputPeak1(), peaks[0]);
        EXPECT_EQ(d.Audio().GetOutputPeak2(), peaks[1]);
        before = peaks[0];
    }
    gMeteredAudio = nullptr;
}

TEST(Decks, PlayerCommandsFollowTheirStates) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture runs sox)";
    DeckEngine d;
    DeckCommand command;
    // Nothing loaded: play does nothing.
    d.Player(DeckCommand::kPlay, command);
    EXPECT_EQ(command.active, 0);
    EXPECT_FALSE(d.Audio().IsPlayerPlaying());

    command.file = TestFileName(Fixture("stream_ramp.wav"));
    d.Player(DeckCommand::kChoosePlayFile, command);
    d.Player(DeckCommand::kPlay, command);
    d.RenderPaced(1000);
    // Pause silences the player's outputs and keeps the position; pause again plays on from it.
    d.Player(DeckCommand::kPause, command);
    d.Player(DeckCommand::kUpdateStatus, command);
    EXPECT_EQ(command.paused, 1);
    EXPECT_EQ(command.active, 1);
    EXPECT_NEAR(command.position, 1000 * (48000.0 / 44100.0) / 48000.0, 1e-4);
    d.RenderPaced(100);
    EXPECT_EQ(d.e.host->Output(0).back(), 0.0f);
    // Play while paused starts again from the beginning.
    d.Player(DeckCommand::kPlay, command);
    d.RenderPaced(1);
    EXPECT_EQ(d.e.host->Output(0).back(), RampSample(0, 0));
    // Stop rewinds; a MIDI note in start mode 2 starts the player from its beginning.
    d.Player(DeckCommand::kStop, command);
    d.Player(DeckCommand::kUpdateStatus, command);
    EXPECT_EQ(command.stopped, 1);
    d.Audio().mPlayerStartMode = 2;
    d.Audio().PlayerFollowNote(true);
    d.RenderPaced(1);
    EXPECT_TRUE(d.Audio().IsPlayerPlaying());
    EXPECT_EQ(d.e.host->Output(0).back(), RampSample(0, 0));
    // No file: the stream is closed and a note starts nothing.
    d.Player(DeckCommand::kNoPlayFile, command);
    EXPECT_FALSE(d.Audio().IsPlayerLoaded());
    d.Audio().PlayerFollowNote(true);
    EXPECT_FALSE(d.Audio().IsPlayerPlaying());
}

// MIDI notes start the player on the audio thread, several in one block: while its stream has a
// job to run, each start finds the stream busy and stops the player again. Once the stream caught
// up it is idle, and the player plays its file from the beginning.
TEST(Decks, PlayerStartedByNotesWhileItsStreamIsBusyPlaysAgainAfterwards) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture runs sox)";
    DeckEngine d;
    DeckCommand command;
    command.file = TestFileName(Fixture("stream_ramp.wav"));
    d.Player(DeckCommand::kChoosePlayFile, command);
    d.Player(DeckCommand::kPlay, command);
    d.RenderPaced(1000);
    ASSERT_TRUE(d.Audio().IsPlayerPlaying());
    // A job the streaming thread is late to run: the player's next block cannot be had.
    auto* stream = dynamic_cast<THDStreamingImpl*>(d.Audio().GetPlayerStream());
    ASSERT_NE(stream, nullptr);
    stream->HoldJobs(true);
    stream->Stop(false);
    d.RenderPaced(512);
    EXPECT_FALSE(d.Audio().IsPlayerPlaying());
    d.Audio().mPlayerStartMode = 2;
    for (int note = 0; note < 4; ++note) {
        d.Audio().PlayerFollowNote(true);
        d.e.host->RenderBlock(1);
        EXPECT_FALSE(d.Audio().IsPlayerPlaying()) << note;
    }
    stream->HoldJobs(false);
    for (int waited = 0; stream->IsBusy() && waited < 5000; ++waited)
        QX::GP::sleep(1);
    ASSERT_FALSE(stream->IsBusy());
    d.Player(DeckCommand::kUpdateStatus, command);
    d.Player(DeckCommand::kPlay, command);
    d.RenderPaced(1);
    EXPECT_TRUE(d.Audio().IsPlayerPlaying());
    EXPECT_EQ(d.e.host->Output(0).back(), RampSample(0, 0));
}

TEST(Decks, RecorderWritesTheOutputsInto16BitStereoWavFiles) {
    const char* renders = std::getenv("TESSORN_AUDIO_RENDERS");
    const fs::path folder = renders != nullptr ? fs::path(renders) : Folder("record");
    fs::create_directories(folder);
    // A length that is no multiple of the blocks or of the write buffers (sox checks the file).
    constexpr int32_t kFrames = 5000;
    const fs::path file = folder / ("stream-record-" + std::to_string(kFrames) + ".wav");
    fs::remove(file);

    DeckEngine d;
    std::vector<float> left(kFrames), right(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        left[static_cast<std::size_t>(i)] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
        right[static_cast<std::size_t>(i)] = -left[static_cast<std::size_t>(i)];
    }
    left[0] = 1.5f;
    right[0] = -1.5f;
    d.e.host->SetInput(0, left);
    d.e.host->SetInput(1, right);

    RecorderFileSpec command;
    command.file = TestFileName(file);
    d.Recorder(RecorderFileSpec::kRecordArm, command);
    ASSERT_TRUE(d.Audio().IsRecording());
    d.Recorder(RecorderFileSpec::kUpdateRecStatus, command);
    EXPECT_EQ(command.recording, 1);
    EXPECT_EQ(command.paused, 1); // armed
    d.Recorder(RecorderFileSpec::kRecordPause, command);
    EXPECT_TRUE(d.Audio().IsRecorderRecording());
    EXPECT_EQ(d.Audio().mCountInBeats, 0);
    const int blocks[] = {100, 512, 37};
    d.e.host->Render(kFrames, blocks);
    d.Recorder(RecorderFileSpec::kRecordStop, command);
    EXPECT_FALSE(d.Audio().IsRecording());
    EXPECT_NEAR(command.length, kFrames / 44100.0, 1e-5);

    EPtr<IAudioFile> read(OpenAudioFileForReading(TestFileName(file), kFrames, 0));
    ASSERT_EQ(read->GetNumFileFrames(), kFrames);
    ASSERT_EQ(read->GetNumChannels(), 2);
    ASSERT_EQ(read->ReadFrames(0), kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        for (int c = 0; c < 2; ++c) {
            int16_t stored;
            std::memcpy(&stored, read->GetSampleAddress(i, c), sizeof stored);
            const float want = (c == 0 ? left : right)[static_cast<std::size_t>(i)];
            const float limited = std::max(-0.999969482421875f, std::min(want, 0.999969482421875f));
            ASSERT_LE(std::abs(stored - limited * 32768.0f), 1.0f) << i << "/" << c;
        }
    }

    // Played back, the file is added to the device outputs.
    d.e.host->SetInput(0, {});
    d.e.host->SetInput(1, {});
    d.Recorder(RecorderFileSpec::kRecordPlay, command);
    d.RenderPaced(600);
    d.Recorder(RecorderFileSpec::kUpdateRecStatus, command);
    EXPECT_EQ(command.playing, 1);
    const auto& out = d.e.host->Output(0);
    EXPECT_NEAR(out[out.size() - 1], left[599], 1.0f / 32768.0f);
    d.Recorder(RecorderFileSpec::kRecordStop, command);
}

TEST(Decks, WithoutRoutedDeviceOutputsTheOutputModuleIsRecordedFrameByFrame) {
    const fs::path folder = Folder("unrouted");
    audiotest::Engine e{1, 2, 0};
    TSModul* input = e.Add(MT_AudioIn);
    TSModul* output = e.Add(MT_AudioOut);
    output->mpMem->mppInputs[0] = input->mpMem->mpOut;
    output->mpMem->mppInputs[1] = input->mpMem->mpOut + 1;
    e.audio->SetPlayerModule(input);
    e.audio->SetOutputModule(output);
    e.host->SetInput(0, std::vector<float>(3172, 0.25f));
    e.host->SetInput(1, std::vector<float>(3172, -0.5f));
    RecorderFileSpec command;
    command.file = TestFileName(folder / "take.wav");
    command.code = RecorderFileSpec::kRecordArm;
    e.audio->ExecuteRecorderCommand(command);
    command.code = RecorderFileSpec::kRecordPause;
    e.audio->ExecuteRecorderCommand(command);
    e.host->Render(3172, 256);
    command.code = RecorderFileSpec::kRecordStop;
    e.audio->ExecuteRecorderCommand(command);
    EPtr<IAudioFile> read(OpenAudioFileForReading(command.file, 4096, 0));
    EXPECT_EQ(read->GetNumFileFrames(), 3172);
}

TEST(Decks, CountInAndRecordLengthFollowTheClock) {
    const fs::path folder = Folder("countin");
    DeckEngine d;
    d.e.host->SetInput(0, std::vector<float>(300000, 0.25f));
    TAudioIO& audio = d.Audio();
    audio.mRecordStartMode = 1;
    audio.mRecordStopMode = 3;
    audio.mCountInBeats = 8;
    audio.mRecordLengthBeats = 4;
    RecorderFileSpec command;
    command.file = TestFileName(folder / "count-in.wav");
    d.Recorder(RecorderFileSpec::kRecordArm, command);
    ASSERT_TRUE(audio.IsRecording());
    audio.SetSongPosition(0, true);
    audio.ClockStart(0, true, false);
    EXPECT_TRUE(audio.IsWaitingForCountIn());

    // 24 clock ticks per quarter note at 120 BPM: 48 ticks a second.
    const double framesPerTick = 44100.0 / 48.0;
    int64_t started = -1, paused = -1;
    for (int64_t frame = 0; frame < static_cast<int64_t>(300 * framesPerTick); frame += 64) {
        d.e.host->RenderBlock(64);
        // The offline host renders far faster than a device plays; the streaming thread that writes
        // the recording behind gets the time a device would give it, so its ring never overruns.
        if (frame % 1024 == 960) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (started < 0 && audio.IsRecorderRecording()) started = frame;
        if (started >= 0 && paused < 0 && audio.IsRecorderPaused()) paused = frame;
    }
    ASSERT_GE(started, 0);
    ASSERT_GE(paused, 0);
    EXPECT_NEAR(static_cast<double>(started), 192 * framesPerTick, 64);
    EXPECT_NEAR(static_cast<double>(paused), 288 * framesPerTick, 64);
    EXPECT_EQ(audio.mCountInBeats, 8);
    d.Recorder(RecorderFileSpec::kRecordStop, command);
    // Exactly the frames from the punch-in to the punch-out frame.
    EXPECT_NEAR(command.length * 44100.0, 96 * framesPerTick, 2.0);
}

TEST(Decks, NewFileTakesTheNextFreeUntitledName) {
    const fs::path folder = Folder("newfile");
    Touch(folder / "untitled Audiofile.wav");
    Touch(folder / "untitled Audiofile1.wav");
    DeckEngine d;
    RecorderFileSpec command;
    command.file = TestFileName(folder / "whatever.wav");
    d.Recorder(RecorderFileSpec::kRecordNewFile, command);
    EXPECT_EQ(command.file.fileName(), "untitled Audiofile2.wav");
    EXPECT_EQ(command.file.getDirectoryPath(), TestFileName(folder / "whatever.wav").getDirectoryPath());
    EXPECT_FALSE(fs::exists(folder / "untitled Audiofile2.wav"));

    tessorn::testing::clearRecordedMessages();
    command.file = TestFileName(folder / "missing" / "x.wav");
    d.Recorder(RecorderFileSpec::kRecordNewFile, command);
    EXPECT_TRUE(MessageShown("Please choose a valid Directory"));
}

TEST(Decks, RecorderRefusesFilesThePlayerHoldsAndFoldersThatDoNotExist) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture runs sox)";
    const fs::path folder = Folder("refuse");
    fs::copy_file(Fixture("stream_short.wav"), folder / "held.wav");
    DeckEngine d;
    DeckCommand player;
    player.file = TestFileName(folder / "held.wav");
    d.Player(DeckCommand::kChoosePlayFile, player);
    ASSERT_TRUE(d.Audio().IsPlayerLoaded());

    struct Case {
        const char* what;
        int32_t code;
        fs::path file;
        const char* message;
    };
    const Case cases[] = {
        {"arm into the player's file", RecorderFileSpec::kRecordArm, folder / "held.wav",
         "cannot be recorded to because it is used in the Player"},
        {"arm into a missing folder", RecorderFileSpec::kRecordArm, folder / "none" / "x.wav",
         "Please select a Folder and a File where to record to."},
        {"play the player's file", RecorderFileSpec::kRecordPlay, folder / "held.wav",
         "cannot be played back because it is used in the Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tessorn::testing::clearRecordedMessages();
        RecorderFileSpec command;
        command.file = TestFileName(c.file);
        d.Recorder(c.code, command);
        EXPECT_TRUE(MessageShown(c.message));
        EXPECT_EQ(d.Audio().GetRecorderStream()->GetMode(), THDStreaming::kModeIdle);
    }
    // An existing file is overwritten only when the question is answered with OK.
    Touch(folder / "old.wav");
    RecorderFileSpec command;
    command.file = TestFileName(folder / "old.wav");
    tessorn::testing::answerNextMessage(QX::GP::kResultCancel);
    d.Recorder(RecorderFileSpec::kRecordArm, command);
    EXPECT_FALSE(d.Audio().IsRecording());
    d.Recorder(RecorderFileSpec::kRecordArm, command);
    EXPECT_TRUE(d.Audio().IsRecording());
    d.Recorder(RecorderFileSpec::kRecordStop, command);
}

TEST(Decks, RenameStaysInTheRecordingFolder) {
    const fs::path folder = Folder("rename");
    struct Case {
        const char* newName;
        bool moved;
        const char* message;
    };
    const Case cases[] = {
        {"Take 2", true, nullptr},
        {"TAKE", false, nullptr}, // the same name without regard to case
        {"../escaped", false, "not a file name in the recording folder"},
        {"sub/inner", false, "not a file name in the recording folder"},
        {"..", false, "not a file name in the recording folder"},
    };
    DeckEngine d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        fs::remove_all(folder);
        fs::create_directories(folder);
        Touch(folder / "take.wav");
        tessorn::testing::clearRecordedMessages();
        RecorderFileSpec command;
        command.file = TestFileName(folder / "take.wav");
        command.newName = c.newName;
        d.Recorder(RecorderFileSpec::kRecordRename, command);
        EXPECT_EQ(fs::exists(folder / "take.wav"), !c.moved);
        if (c.moved) {
            EXPECT_EQ(command.file.fileName(), std::string(c.newName) + ".wav");
        }
        EXPECT_EQ(c.message != nullptr && MessageShown(c.message), c.message != nullptr);
        EXPECT_FALSE(fs::exists(folder.parent_path() / "escaped.wav"));
    }
}

// The MIDI file player stepped by the engine: mido's times of the fixture's notes.
class DeckMidiFile : public enstest::EnsembleMidiTest {};
using enstest::gHeard;

TEST_F(DeckMidiFile, EngineStepsTheMidiFilePlayerSoEveryNoteFallsOnItsFrame) {
    if (Fixture("x").empty())
        GTEST_SKIP() << "TESSORN_AUDIO_FIXTURES is not set (the ctest fixture runs mido)";
    TAudioIO::AttachNew(ensemble);
    TAudioIO* audio = TAudioIO::Of(ensemble);
    Listener(1);
    OfflineEngineHost host(*audio);
    TMFPlayer* player = audio->GetMidiFilePlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->Load(TestFileName(Fixture("poly_synth.mid"))), 1);
    audio->GetMidiFileTarget()->SetPlayback(true);
    audio->SetSongPosition(0, true);
    audio->ClockStart(0, true, false);

    // poly_synth.mid: 480 ticks a beat at 120 BPM; (beat, notes heard by then).
    struct Due {
        double beat;
        std::size_t heard;
    };
    const Due dues[] = {{1.0, 3}, {2.0, 4}, {3.0, 7}, {4.0, 8}, {5.0, 9}, {7.0, 10}};
    for (const Due& due : dues) {
        SCOPED_TRACE(due.beat);
        const auto frame = static_cast<int64_t>(std::llround(due.beat * 0.5 * 44100.0));
        // Not one frame early (frames before frame - 1 rendered), and there within one frame.
        host.Render(frame - 1 - host.RenderedFrames(), 256);
        EXPECT_LT(gHeard.size(), due.heard);
        host.Render(3, 1);
        EXPECT_EQ(gHeard.size(), due.heard);
    }
    // Three notes of one tick go out in their track's order.
    ASSERT_GE(gHeard.size(), 3u);
    EXPECT_EQ(gHeard[0].number, 60);
    EXPECT_EQ(gHeard[1].number, 64);
    EXPECT_EQ(gHeard[2].number, 67);
    // Stopping the clock releases nothing twice: every note has ended.
    audio->ClockStop();
    EXPECT_EQ(player->CountSoundingNotes(), 0);
}

} // namespace
