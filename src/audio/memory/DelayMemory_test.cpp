// The delay buffers that the engine makes for delay modules, and the delay lines that run on them:
// lengths and voice counts, failures that keep the old rings, the saved file, the Single and
// Diffuser Delay routines on their rings (taps, interpolation, the all-pass response, bad input), and
// the Scope's traces.
#include "AudioFileInterface.h"
#include "ModuleRoutineTable.h"
#include "TestFileName_test.h"
#include "AudioRoutineChooser.h"
#include "AudioTestSupport_test.h"
#include "DelayLine.h"
#include "DocumentAccess.h"
#include "EventRoutineChoice.h"
#include "IAudioBuf.h"
#include "IDelayBuffer.h"
#include "MessageRecorder.h"
#include "ScopeCapture.h"
#include "ModuleDefinition.h"
#include "ModuleCommands.h"
#include "OscillatorState.h"
#include "TDelayBuffer.h"
#include "TFileName.h"
#include "TSrcVar.h"
#include "TickRoutineGetters.h"
#include "WireCommands.h"
#include "VoiceAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace delaymemorytest {

using tessorn::testing::recordedMessages;

// The oscillator that feeds the delays.
constexpr int kSawType = 170;
using audiotest::EditedEnsemble;

// A delay module of the type in an ensemble as the program makes it (with its audio controller),
// made and wired through the commands of its history: an oscillator feeds In, Out feeds the audio
// output (through a voice combiner in an instrument of several voices, since the audio output takes
// one voice). The quality is set through the module's interpolation setting.
// With `running`, a device that runs blocks is attached before anything is made, so every edit
// takes the way it takes while audio runs.
struct DelayRig : EditedEnsemble {
    explicit DelayRig(int type, int voices = 1, int quality = 1, bool running = false) {
        if (running) device = std::make_unique<audiotest::NoteDevice>(engine);
        top->mpInstr->mVoices = voices;
        top->mpInstr->AllNotesOff(false);
        output = Create(MT_AudioOut);
        source = Create(kSawType);
        module = Create(type);
        Wire(source, 0, module, InputOf(type));
        // The Scope has no output: it is a sink that the oscillator feeds, and the oscillator is
        // active through Audio Out.
        TSModul* last = module->mNumOutPorts > 0 ? module : source;
        if (voices > 1) {
            TSModul* combiner = Create(MT_AudioVoiceCombiner);
            Wire(last, 0, combiner, 0);
            last = combiner;
        }
        Wire(last, 0, output, 0);
        module->SetSampleMode(quality);
    }
    // A Single Delay of events: a Fader feeds In, Out triggers a Scope, whose In records the
    // oscillator that plays through the audio output. The delay's signal kind resolves to events
    // and the Scope, a sink, brings the delay into processing.
    struct Events {};
    explicit DelayRig(Events) {
        output = Create(MT_AudioOut);
        source = Create(kSawType);
        Wire(source, 0, output, 0);
        TSModul* scope = Create(MT_Scope);
        Wire(source, 0, scope, 0);
        TSModul* fader = Create(MT_Fader);
        module = Create(MT_SingleDelay);
        Wire(fader, 0, module, InputOf(MT_SingleDelay));
        Wire(module, 0, scope, kScopeTrigInput);
    }
    ~DelayRig() { TDelayBuffer::FailRingsAfter(-1); }

    IDelayBuffer& Buffer() const { return *module->mpBuffer; }
    TModuleMem& Mem() const { return *module->mpMem; }
    // One frame of the module's routine with In = x (one voice): x stands in the oscillator's
    // output, which In reads.
    float Run(float x) {
        *const_cast<float*>(Mem().mppInputs[0]) = x;
        ChooseAudioRoutine (*module)(&Mem());
        return Mem().mpOut[DelayLineState::Audio::mLineOut];
    }
    void Event(std::int32_t id, float value) { GetEventFkt(*module, 1, id)(&Mem(), 0, value); }
    // A Dly value in ms that is exactly `frames` frames at the module's rate.
    float DelayOfFrames(float frames) const {
        const float perMs = Mem().mRateFactor;
        float ms = frames / perMs;
        while (ms * perMs < frames)
            ms = std::nextafter(ms, 1e30f);
        while (ms * perMs > frames)
            ms = std::nextafter(ms, -1e30f);
        return ms;
    }

    // The input that records: In (the Scope's first input).
    static int InputOf(int type) {
        switch (type) {
        case MT_SingleDelay:
            return 1;
        case MT_DiffuserDelay:
            return 2;
        case MT_GrainDelay:
            return 6;
        default:
            return 0;
        }
    }

    static constexpr int kScopeTrigInput = 1;
    TSModul* output = nullptr;
    TSModul* source = nullptr;
    TSModul* module = nullptr;
    std::unique_ptr<audiotest::NoteDevice> device;
};

// The platform's name of a host path (with the file type of its extension, which writing needs).
std::string RenderFolder() {
    const char* folder = std::getenv("TESSORN_AUDIO_RENDERS");
    return folder != nullptr ? folder : "";
}

TEST(DelayBuffer, LengthsInMillisecondsAndRoundedVoiceCounts) {
    DelayRig rig(MT_SingleDelay, 5);
    ASSERT_NE(rig.module->mpBuffer, nullptr);
    IDelayBuffer& buffer = rig.Buffer();
    // 1000 ms, the type's setting, at 44100 Hz.
    EXPECT_EQ(buffer.GetMaxDelayFrames(), 44100);
    buffer.SetMaxDelayTime(1);
    EXPECT_EQ(buffer.GetMaxDelayFrames(), 45);
    EXPECT_EQ(buffer.GetMaxDelayTime(), 1);
    // 5 voices take whole groups of 4: 8 rings, the entries above are empty.
    EXPECT_EQ(buffer.GetNumVoices(), 8);
    for (int v = 0; v < 8; ++v) {
        ASSERT_NE(buffer.GetVoiceBuffer(v), nullptr) << v;
        EXPECT_EQ(buffer.GetVoiceBuffer(v)->GetNumFrames(), 45);
        EXPECT_EQ(buffer.GetVoiceBuffer(v)->GetGuardFrames(), 3);
    }
    EXPECT_EQ(buffer.GetVoiceBuffer(8), nullptr);
    // The save voice: out-of-range values change nothing; it follows a smaller voice count.
    buffer.SetSaveVoice(8);
    buffer.SetSaveVoice(0);
    buffer.SetSaveVoice(9);
    EXPECT_EQ(buffer.GetSaveVoice(), 8);
}

// Every delay type made in an instrument of 5 voices, while audio runs or not, has a ring for each
// voice of its memory, and so it has after the instrument's voice count changes; its voices write
// the rings that the buffer holds now.
TEST(DelayBuffer, EveryDelayTypeGetsItsRingsInAnInstrumentOfSeveralVoices) {
    for (bool running : {true, false}) {
        for (int type : {MT_SingleDelay, MT_DiffuserDelay, MT_MultiTapDelay, MT_GrainDelay}) {
            SCOPED_TRACE("type " + std::to_string(type) + (running ? ", audio running" : ""));
            DelayRig rig(type, 5, 1, running);
            ASSERT_NE(rig.module->mpMem, nullptr);
            EXPECT_FALSE(rig.module->IsInactive());
            // 5 voices take two groups of 4, 9 voices three. The last change comes while the
            // module is out of the processing (its output unwired), and it comes back.
            for (const auto& [voices, rings] :
                 {std::pair{5, 8}, std::pair{9, 12}, std::pair{2, 4}, std::pair{7, 8}}) {
                SCOPED_TRACE(std::to_string(voices) + " voices");
                const bool away = voices == 7;
                if (away) {
                    rig.ensemble.GetUndoManager().Undo();
                    ASSERT_TRUE(rig.module->IsInactive());
                }
                rig.top->mpInstr->SetVoiceNumbers(voices, -1, -1);
                if (away) rig.ensemble.GetUndoManager().Redo();
                ASSERT_FALSE(rig.module->IsInactive());
                ASSERT_NE(rig.module->mpBuffer, nullptr);
                ASSERT_EQ(rig.Mem().mNumVoices, voices);
                ASSERT_EQ(rig.Buffer().GetNumVoices(), rings);
                for (int v = 0; v < rings; ++v) {
                    ASSERT_NE(rig.Buffer().GetVoiceBuffer(v), nullptr) << v;
                    EXPECT_GT(rig.Buffer().GetVoiceBuffer(v)->GetNumFrames(), 0) << v;
                }
                // The oscillator reaches every voice of the delay: one frame of the module's
                // routine writes each voice's value into the voice's ring.
                ASSERT_EQ(rig.module->mppInPort[DelayRig::InputOf(type)]->mFlags & TInPort::kInvalidPoly, 0u);
                ASSERT_NE(rig.Mem().mppInputs[0], ZeroBuffer);
                for (int v = 0; v < voices; ++v)
                    const_cast<float*>(rig.Mem().mppInputs[0])[v] = 1.0f + static_cast<float>(v);
                ChooseAudioRoutine (*rig.module)(&rig.Mem());
                for (int v = 0; v < voices; ++v) {
                    IAudioBuf& ring = *rig.Buffer().GetVoiceBuffer(v);
                    int written = 0;
                    for (int f = 0; f < ring.GetNumFrames(); ++f)
                        written += ring.GetSample(f, 0) == 1.0f + static_cast<float>(v) ? 1 : 0;
                    EXPECT_EQ(written, 1) << "voice " << v;
                }
            }
        }
    }
}

TEST(DelayBuffer, TheSameVoiceCountAllocatesNothing) {
    DelayRig rig(MT_SingleDelay, 5);
    IDelayBuffer& buffer = rig.Buffer();
    std::vector<IAudioBuf*> before;
    for (int v = 0; v < 8; ++v)
        before.push_back(buffer.GetVoiceBuffer(v));
    TDelayBuffer::FailRingsAfter(0); // any ring made now would fail
    buffer.SetNumVoices(6);          // rounds to the 8 there are
    rig.module->UpdateDelayVoiceStates(true);
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(buffer.GetVoiceBuffer(v), before[static_cast<std::size_t>(v)]);
    EXPECT_TRUE(recordedMessages().empty());
}

TEST(DelayBuffer, AFailedLengthChangeKeepsTheOldRingsAndSaysSo) {
    DelayRig rig(MT_SingleDelay, 1);
    IDelayBuffer& buffer = rig.Buffer();
    buffer.SetMaxDelayTime(10);
    IAudioBuf* ring = buffer.GetVoiceBuffer(0);
    ring->SetSample(7, 0.25f, 0);
    TDelayBuffer::FailRingsAfter(0);
    buffer.SetMaxDelayTime(2000);
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text.rfind("Couldn't change maximum Delay Time!\n", 0), 0u)
        << recordedMessages()[0].text;
    EXPECT_EQ(buffer.GetMaxDelayFrames(), 441);
    EXPECT_EQ(buffer.GetVoiceBuffer(0), ring);
    EXPECT_EQ(ring->GetSample(7, 0), 0.25f);
}

TEST(DelayBuffer, SavingAfterAFailedVoiceChangeIsRefused) {
    DelayRig rig(MT_SingleDelay, 4);
    IDelayBuffer& buffer = rig.Buffer();
    TDelayBuffer::FailRingsAfter(0);
    EXPECT_THROW(buffer.SetNumVoices(1), std::bad_alloc);
    EXPECT_EQ(buffer.GetNumVoices(), 0);
    EXPECT_EQ(buffer.GetSaveVoice(), 0);
    EXPECT_EQ(buffer.GetVoiceBuffer(0), nullptr);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tessorn-delay-refused.wav";
    std::filesystem::remove(file);
    buffer.SaveToFile(TestFileName(file.string()));
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(
        recordedMessages()[0].text.rfind("Couldn't save audio data to file tessorn-delay-refused.wav!\n", 0),
        0u)
        << recordedMessages()[0].text;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DelayBuffer, ASavedRingIsA16BitMonoFileOfItsLengthWithRootKey60) {
    DelayRig rig(MT_SingleDelay, 2);
    IDelayBuffer& buffer = rig.Buffer();
    buffer.SetMaxDelayFrames(1234);
    buffer.SetSaveVoice(2);
    IAudioBuf* ring = buffer.GetVoiceBuffer(1);
    for (int f = 0; f < 1234; ++f)
        ring->SetSample(f, 0.5f * std::sin(f * 0.05f), 0);
    std::string folder = RenderFolder();
    if (folder.empty()) folder = std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/delay-buffer.wav";
    buffer.SaveToFile(TestFileName(path));
    EXPECT_TRUE(recordedMessages().empty());
    EPtr<IAudioFile> file(OpenAudioFileForReading(TestFileName(path), 4096, 0));
    EXPECT_EQ(file->GetNumFileFrames(), 1234);
    EXPECT_EQ(file->GetNumChannels(), 1);
    EXPECT_EQ(file->GetBitsPerSample(), 16);
    EXPECT_EQ(file->GetRootKey(), 60);
    EXPECT_EQ(file->GetSampleRate(), 44100);
}

// --- Single Delay

TEST(SingleDelay, TheDefinitionHandsOutOneRoutinePerQualityAndNoneForQuality3) {
    DelayRig rig(MT_SingleDelay, 1, 0);
    std::vector<AudioRoutine> routines;
    for (int quality = 0; quality <= 3; ++quality) {
        rig.module->SetSampleMode(quality);
        routines.push_back(ChooseAudioRoutine(*rig.module));
        // The sampling chooser leaves the delay lines to their rows.
        EXPECT_EQ(ChooseMonoSamplingRoutine(*rig.module), nullptr) << quality;
    }
    EXPECT_NE(routines[0], nullptr);
    EXPECT_NE(routines[1], nullptr);
    EXPECT_NE(routines[2], nullptr);
    EXPECT_NE(routines[0], routines[1]);
    EXPECT_NE(routines[1], routines[2]);
    EXPECT_EQ(routines[3], nullptr);
    // The audio form takes Dly as events and In as audio: its row has no event routine for In.
    EXPECT_NE(PickTypeEvent(*rig.module, 1, DelayLine::kDlyId), nullptr);
    EXPECT_EQ(PickTypeEvent(*rig.module, 1, DelayLine::kInId), nullptr);
}

TEST(SingleDelay, DelayZeroGivesTheInputOfTheSameFrame) {
    for (int quality = 0; quality <= 2; ++quality) {
        DelayRig rig(MT_SingleDelay, 1, quality);
        rig.Event(DelayLine::kDlyId, 0.0f);
        const float inputs[] = {0.5f, -0.25f, 1.0f, 0.125f};
        for (float x : inputs)
            EXPECT_EQ(rig.Run(x), x + 1e-12f) << quality;
    }
}

TEST(SingleDelay, HalfAFrameLinearGivesTheMeanOfTheLastTwoInputs) {
    DelayRig rig(MT_SingleDelay, 1, 1);
    rig.Event(DelayLine::kDlyId, rig.DelayOfFrames(0.5f));
    float previous = 0.0f;
    const float inputs[] = {1.0f, 0.5f, -0.5f, 0.25f, 2.0f};
    for (float x : inputs) {
        EXPECT_NEAR(rig.Run(x), 0.5f * x + 0.5f * previous, 1e-6f);
        previous = x;
    }
}

TEST(SingleDelay, TapsWrapAroundTheRingBehindTheWritePosition) {
    DelayRig rig(MT_SingleDelay, 1, 2);
    rig.Buffer().SetMaxDelayFrames(1000);
    for (int n = 0; n < 5; ++n)
        rig.Run(static_cast<float>(n + 1));
    EXPECT_EQ(IntOf(rig.Mem().mpOut[DelayLineState::Audio::mWriteCell]), 5);
    rig.Event(DelayLine::kDlyId, rig.DelayOfFrames(10.0f));
    const int expected[] = {996, 995, 994, 993};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(IntOf(rig.Mem().mpOut[DelayLineState::Audio::mTap0 + k]), expected[k]) << k;
    // Run on: each output is the input of ten frames before (the first five frames were 1 to 5).
    for (int n = 5; n < 1200; ++n) {
        const float out = rig.Run(static_cast<float>(n + 1));
        const float want = n - 10 >= 0 ? static_cast<float>(n - 10 + 1) : 0.0f;
        ASSERT_NEAR(out, want, 1e-3f) << n;
    }
    // A delay beyond the ring reads the oldest frame, ring length - 1 frames back: frame 201,
    // whose input was 202.
    rig.Event(DelayLine::kDlyId, 1e6f);
    EXPECT_NEAR(rig.Run(5000.0f), 202.0f, 1e-3f);
}

TEST(SingleDelay, BadValuesOnEveryInputStayInsideTheRing) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         3e38f,
                         -3e38f,
                         1e9f,
                         -1e9f};
    for (int type : {MT_SingleDelay, MT_DiffuserDelay}) {
        for (int quality = 0; quality <= 2; ++quality) {
            DelayRig rig(type, 1, quality);
            rig.Buffer().SetMaxDelayFrames(16);
            for (float d : bad) {
                rig.Event(DelayLine::kDlyId, d);
                if (type == MT_DiffuserDelay) rig.Event(DelayLine::kDffsId, d);
                for (int n = 0; n < 40; ++n)
                    rig.Run(n % 2 == 0 ? d : 0.5f);
                for (int k = 0; k < 4; ++k) {
                    const int tap = IntOf(rig.Mem().mpOut[DelayLineState::Audio::mTap0 + k]);
                    EXPECT_TRUE(tap >= 0 && tap < 16) << type << " " << quality << " " << d;
                }
            }
        }
    }
}

TEST(SingleDelay, AVoiceWithoutARingOutputsSilence) {
    DelayRig rig(MT_SingleDelay, 1, 1);
    rig.Buffer().SetMaxDelayFrames(0);
    rig.Event(DelayLine::kDlyId, 3.0f);
    EXPECT_EQ(rig.Run(0.75f), 0.0f);
    EXPECT_EQ(IntOf(rig.Mem().mpOut[DelayLineState::Audio::mRingFrames]), 0);
}

// --- Diffuser Delay

// The event form keeps (time, value) pairs in a ring of twice the buffer-size setting: with room
// for n pairs at most n - 1 events wait; one that arrives at a full queue is lost, the ones before
// it are sent on time, in the (D + 2)-th frame after they arrived.
TEST(SingleDelay, TheEventFormWithCapacityNKeepsNMinusOneEvents) {
    using E = DelayLineState::Event;
    DelayRig rig{DelayRig::Events{}};
    ASSERT_FALSE(rig.module->IsAudio());
    ASSERT_FALSE(rig.module->IsInactive());
    ASSERT_NE(rig.module->mpBuffer, nullptr);
    for (const std::int32_t n : {2, 4, 7}) {
        SCOPED_TRACE("capacity " + std::to_string(n));
        rig.Buffer().SetMaxDelayFrames(2 * n);
        ASSERT_EQ(IntOf(rig.Mem().mpOut[E::mCapacity]), n);
        constexpr int kFrames = 60;
        rig.Event(DelayLine::kDlyId, rig.DelayOfFrames(20.0f));
        const std::int32_t delay = IntOf(rig.Mem().mpOut[E::mDelayFrames]);
        ASSERT_GE(delay, 19);
        // What the Fader sent when it was wired goes out first.
        for (int frame = 0; frame < kFrames; ++frame)
            ChooseAudioRoutine (*rig.module)(&rig.Mem());
        // n + 2 events, one per frame: the first n - 1 fill the queue.
        std::vector<std::pair<int, float>> sent;
        float last = rig.Mem().mpOut[E::mEventOut];
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame < n + 2)
                rig.Event(DelayLine::kInId, 100.0f * static_cast<float>(n) + static_cast<float>(frame));
            ChooseAudioRoutine (*rig.module)(&rig.Mem());
            const float out = rig.Mem().mpOut[E::mEventOut];
            if (out != last) sent.emplace_back(frame, out);
            last = out;
        }
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(n - 1));
        for (int k = 0; k < n - 1; ++k) {
            EXPECT_EQ(sent[static_cast<std::size_t>(k)].second,
                      100.0f * static_cast<float>(n) + static_cast<float>(k));
            EXPECT_EQ(sent[static_cast<std::size_t>(k)].first, k + delay + 1) << k;
        }
    }
}

TEST(DiffuserDelay, AnImpulseThroughTenMillisecondsIsTheAllPassResponse) {
    DelayRig rig(MT_DiffuserDelay, 1, 0);
    const float g = 0.5f;
    rig.Event(DelayLine::kDffsId, g);
    rig.Event(DelayLine::kDlyId, 10.0f);
    std::vector<float> out;
    for (int n = 0; n < 2000; ++n)
        out.push_back(rig.Run(n == 0 ? 1.0f : 0.0f));
    EXPECT_FLOAT_EQ(out[0], g);
    EXPECT_NEAR(out[442], 1.0f - g * g, 1e-6f);
    EXPECT_NEAR(out[884], -g * (1.0f - g * g), 1e-6f);
    EXPECT_NEAR(out[441], 0.0f, 1e-6f);
    // The whole response for the independent check (scipy.signal.lfilter) after the test program.
    const std::string folder = RenderFolder();
    if (folder.empty()) return;
    std::filesystem::create_directories(folder);
    std::ofstream file(folder + "/diffuser-impulse.txt");
    file << "g " << g << " delay 442\n";
    for (float v : out)
        file << v << "\n";
}

// --- In an instrument of several voices

// Four voices playing four notes: each voice's sawtooth takes its pitch from its note and its
// amplitude from its gate. The delays are made and wired through the commands; their voices meet
// in a voice combiner that feeds the audio output. The offline host renders one frame per block,
// so each voice's values can be read frame by frame.
struct FourVoices : EditedEnsemble {
    static constexpr int kVoices = 4;
    static constexpr std::uint8_t kKeys[kVoices] = {48, 55, 60, 67};

    // With `pitchToSaw` false the note pitches do not reach the sawtooth (a test wires them).
    explicit FourVoices(bool pitchToSaw = true) {
        top->mpInstr->SetVoiceNumbers(kVoices, -1, -1);
        output = Create(MT_AudioOut);
        combiner = Create(MT_AudioVoiceCombiner);
        Wire(combiner, 0, output, 0);
        pitch = Create(MT_NotePitch);
        gate = Create(MT_Gate);
        gate->SetRangeMax(0.2f); // four voices stay below full scale
        saw = Create(kSawType);
        if (pitchToSaw) Wire(pitch, 0, saw, 0);
        Wire(gate, 0, saw, 1);
        for (std::uint8_t key : kKeys)
            host.QueueMidi(0, 0x90, key, 100);
    }
    // A Fader moved to its top, `value`, as the panel moves it, feeding the input; its value.
    float Fader(float value, TSModul* to, int input) {
        TSModul* fader = Create(MT_Fader);
        fader->SetRangeMin(0.0f);
        fader->SetRangeMax(value);
        Wire(fader, 0, to, input);
        fader->SetControlStep(127, false, false);
        return *fader->mpMem->OutputValue(0);
    }
    // The value of a voice of an output slot of a module.
    static float At(const TSModul* m, int slot, int voice) { return m->mpMem->mppOut[slot][voice]; }

    OfflineEngineHost host{engine, 0, 2};
    TSModul* output = nullptr;
    TSModul* combiner = nullptr;
    TSModul* pitch = nullptr;
    TSModul* gate = nullptr;
    TSModul* saw = nullptr;
};

// Per frame and voice, the sawtooth that feeds a delay and the delay's output, and the audio output.
struct Recording {
    std::vector<std::array<float, FourVoices::kVoices>> in, out;
    std::vector<float> mixed;
};

Recording Render(FourVoices& rig, TSModul* delay, int frames) {
    Recording r;
    for (int n = 0; n < frames; ++n) {
        rig.host.RenderBlock(1);
        std::array<float, FourVoices::kVoices> x{}, y{};
        for (int v = 0; v < FourVoices::kVoices; ++v) {
            x[static_cast<std::size_t>(v)] = FourVoices::At(rig.saw, PeriodicSlots::kOut, v);
            y[static_cast<std::size_t>(v)] = FourVoices::At(delay, DelayLineState::Audio::mLineOut, v);
        }
        r.in.push_back(x);
        r.out.push_back(y);
    }
    r.mixed = rig.host.Output(0);
    return r;
}

// The voices are four different signals, and the audio output is their sum through the combiner.
void ExpectFourVoicesMixed(const Recording& r) {
    const std::size_t last = r.in.size() - 1;
    for (std::size_t v = 0; v < FourVoices::kVoices; ++v) {
        float peak = 0.0f;
        for (const auto& frame : r.in)
            peak = std::max(peak, std::fabs(frame[v]));
        EXPECT_GT(peak, 0.05f) << "voice " << v;
        for (std::size_t w = v + 1; w < FourVoices::kVoices; ++w)
            EXPECT_NE(r.in[last][v], r.in[last][w]) << v << " " << w;
    }
    ASSERT_EQ(r.mixed.size(), r.out.size());
    for (std::size_t n = 0; n < r.out.size(); ++n) {
        float sum = 0.0f;
        for (float y : r.out[n])
            sum += y;
        ASSERT_NEAR(r.mixed[n], sum, 1e-5f) << "frame " << n;
    }
}

// A polyphonic oscillator into a Single Delay of each interpolation quality: each voice comes out
// delayed by Dly (x = Dly x frames per ms, with a fraction), read from the voice's own past by the
// quality's curve; the combiner sums the delayed voices.
TEST(DelaysInAnInstrument, EachVoiceOfASingleDelayIsDelayedByDly) {
    for (int quality = 0; quality <= 2; ++quality) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        FourVoices rig;
        TSModul* delay = rig.Create(MT_SingleDelay);
        rig.Wire(rig.saw, 0, delay, 1);
        rig.Wire(delay, 0, rig.combiner, 0);
        delay->SetSampleMode(quality);
        const float dly = rig.Fader(2.0f, delay, 0);
        ASSERT_TRUE(delay->IsAudio());
        ASSERT_EQ(delay->mpMem->mNumVoices, FourVoices::kVoices);
        ASSERT_EQ(delay->mppInPort[1]->mFlags & TInPort::kInvalidPoly, 0u);
        ASSERT_EQ(FourVoices::At(delay, DelayLineState::Audio::mDelayMs, 3), dly);
        const float x = dly * delay->mpMem->mRateFactor;
        const int c = static_cast<int>(x);
        const float f = x - static_cast<float>(c);
        ASSERT_GT(f, 0.1f);
        const Recording r = Render(rig, delay, 400);
        ExpectFourVoicesMixed(r);
        for (std::size_t v = 0; v < FourVoices::kVoices; ++v) {
            // The input k frames before frame n (0 before the first frame).
            auto past = [&](int n, int k) {
                return n - k >= 0 ? r.in[static_cast<std::size_t>(n - k)][v] : 0.0f;
            };
            for (int n = 0; n < static_cast<int>(r.out.size()); ++n) {
                const float x0 = past(n, c - 1), x1 = past(n, c), x2 = past(n, c + 1), x3 = past(n, c + 2);
                float want = x1;
                if (quality == 1) want = x1 + (x2 - x1) * f;
                if (quality == 2) {
                    const float c1 = 0.5f * (x2 - x0), c3 = 0.5f * ((x3 - x0) + 3.0f * (x1 - x2));
                    const float c2 = x0 - x1 + c1 - c3;
                    want = x1 + f * (c1 + f * (c2 + f * c3));
                }
                ASSERT_NEAR(r.out[static_cast<std::size_t>(n)][v], want, 1e-5f)
                    << "voice " << v << " frame " << n;
            }
        }
    }
}

// A polyphonic oscillator into a Diffuser Delay with Dly and Dffs from Faders: each voice is the
// all-pass (g + z^-M)/(1 + g z^-M) of its own input, M = trunc(Dly x frames per ms) + 1.
TEST(DelaysInAnInstrument, EachVoiceOfADiffuserDelayIsItsOwnAllPass) {
    FourVoices rig;
    TSModul* delay = rig.Create(MT_DiffuserDelay);
    rig.Wire(rig.saw, 0, delay, 2);
    rig.Wire(delay, 0, rig.combiner, 0);
    delay->SetSampleMode(0);
    const float dly = rig.Fader(2.0f, delay, 0);
    const float g = rig.Fader(0.5f, delay, 1);
    ASSERT_EQ(delay->mpMem->mNumVoices, FourVoices::kVoices);
    ASSERT_EQ(delay->mppInPort[2]->mFlags & TInPort::kInvalidPoly, 0u);
    ASSERT_GT(g, 0.4f);
    const int m = static_cast<int>(dly * delay->mpMem->mRateFactor) + 1;
    const Recording r = Render(rig, delay, 400);
    ExpectFourVoicesMixed(r);
    for (std::size_t v = 0; v < FourVoices::kVoices; ++v) {
        std::vector<double> y;
        for (int n = 0; n < static_cast<int>(r.in.size()); ++n) {
            const double xn = r.in[static_cast<std::size_t>(n)][v];
            const double xm = n >= m ? r.in[static_cast<std::size_t>(n - m)][v] : 0.0;
            const double ym = n >= m ? y[static_cast<std::size_t>(n - m)] : 0.0;
            y.push_back(g * xn + xm - g * ym);
            ASSERT_NEAR(r.out[static_cast<std::size_t>(n)][v], y.back(), 1e-5)
                << "voice " << v << " frame " << n;
        }
    }
}

// Note pitches through an event Single Delay into the sawtooth's pitch: each voice's note leaves
// the delay D + 2 frames after it came (D = Dly in frames) and sets that voice's pitch.
TEST(DelaysInAnInstrument, AnEventSingleDelayDelaysEachVoicesEvents) {
    using E = DelayLineState::Event;
    FourVoices rig(false);
    TSModul* delay = rig.Create(MT_SingleDelay);
    // The note pitches reach the sawtooth only through the delay.
    rig.Wire(rig.pitch, 0, delay, 1);
    rig.Wire(delay, 0, rig.saw, 0);
    rig.Wire(rig.saw, 0, rig.combiner, 0);
    rig.Fader(0.5f, delay, 0);
    ASSERT_FALSE(delay->IsAudio());
    ASSERT_FALSE(delay->IsInactive());
    ASSERT_EQ(delay->mpMem->mNumVoices, FourVoices::kVoices);
    ASSERT_EQ(delay->mppInPort[1]->mFlags & TInPort::kInvalidPoly, 0u);
    const std::int32_t d = IntOf(delay->mpMem->mppOut[E::mDelayFrames][0]);
    ASSERT_EQ(d, static_cast<std::int32_t>(0.5f * delay->mpMem->mRateFactor));
    // Per voice, the frame whose block sent the voice's note on, and the sawtooth's rate per frame.
    std::array<int, FourVoices::kVoices> sentAt{};
    sentAt.fill(-1);
    std::array<std::vector<float>, FourVoices::kVoices> rates;
    std::vector<float> keys;
    for (int n = 0; n < d + 10; ++n) {
        rig.host.RenderBlock(1);
        for (std::size_t v = 0; v < FourVoices::kVoices; ++v) {
            const float out = FourVoices::At(delay, E::mEventOut, static_cast<int>(v));
            rates[v].push_back(FourVoices::At(rig.saw, PeriodicSlots::kRate, static_cast<int>(v)));
            if (sentAt[v] < 0 && out >= 48.0f) {
                sentAt[v] = n;
                keys.push_back(out);
            }
        }
    }
    // Each voice's note leaves D + 2 frames after it came, and the sawtooth's voice takes its pitch
    // in that frame and keeps it.
    for (std::size_t v = 0; v < FourVoices::kVoices; ++v) {
        const int at = sentAt[v];
        ASSERT_EQ(at, d + 1) << "voice " << v;
        EXPECT_NE(rates[v][static_cast<std::size_t>(at)], rates[v][static_cast<std::size_t>(at - 1)]) << v;
        for (std::size_t n = static_cast<std::size_t>(at); n < rates[v].size(); ++n)
            EXPECT_EQ(rates[v][n], rates[v].back()) << "voice " << v << " frame " << n;
        for (std::size_t w = v + 1; w < FourVoices::kVoices; ++w)
            EXPECT_NE(rates[v].back(), rates[w].back()) << v << " " << w;
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<float>{48.0f, 55.0f, 60.0f, 67.0f}));
}

// --- Scope

// A Scope's record cell as an integer (ring positions; -1 none).
std::int32_t ScopeCell(const DelayRig& rig, int slot) {
    return IntOf(rig.Mem().mpOut[slot]);
}

// The buffer length as the properties window sets it: the Scope's in milliseconds, the event
// delay's in events (two words each). The buffer takes it and the module stores it; a muted module
// shows the stored length; a length the buffer cannot take is not stored.
TEST(DelayBuffer, TheLengthAccessorAsksTheBufferAndStoresWhatItTook) {
    DelayRig scope(MT_Scope);
    ASSERT_NE(scope.module->mpBuffer, nullptr);
    SetDelayBufferLength(*scope.module, 250);
    EXPECT_EQ(scope.Buffer().GetMaxDelayFrames(), 11025);
    EXPECT_EQ(DelayBufferLength(*scope.module), 250);
    EXPECT_EQ(scope.module->mpSrcVar->mRangeHigh, 250.0f);
    // The trace runs on the new ring.
    scope.Event(kScopeTimeScaleId, 1e6f);
    scope.Event(kScopeTrigId, 1.0f);
    for (int n = 0; n < 11025; ++n)
        scope.Run(0.5f);
    EXPECT_EQ(ScopeCell(scope, SampleReadState::mTraceEnd), 11025);
    // Beyond the largest length, and below 0.
    SetDelayBufferLength(*scope.module, -5);
    EXPECT_EQ(DelayBufferLength(*scope.module), 0);
    SetDelayBufferLength(*scope.module, 40);
    // Rings the memory cannot give: the old length stays and the stored one too.
    TDelayBuffer::FailRingsAfter(0);
    const std::size_t messages = recordedMessages().size();
    SetDelayBufferLength(*scope.module, 500);
    TDelayBuffer::FailRingsAfter(-1);
    EXPECT_EQ(recordedMessages().size(), messages + 1);
    EXPECT_EQ(DelayBufferLength(*scope.module), 40);
    EXPECT_EQ(scope.module->mpSrcVar->mRangeHigh, 40.0f);
    // Muted, the stored setting shows.
    scope.module->mpSrcVar->mRangeHigh = 70.0f;
    scope.module->Mute();
    EXPECT_EQ(DelayBufferLength(*scope.module), 70);

    DelayRig delay{DelayRig::Events{}};
    ASSERT_NE(delay.module->mpBuffer, nullptr);
    SetEventDelayBufferLength(*delay.module, 100);
    EXPECT_EQ(delay.Buffer().GetMaxDelayFrames(), 200);
    EXPECT_EQ(EventDelayBufferLength(*delay.module), 100);
    EXPECT_EQ(delay.module->mpSrcVar->mRangeHigh, 100.0f);
    EXPECT_EQ(IntOf(delay.Mem().mpOut[DelayLineState::Event::mCapacity]), 100);
}

// The frames a trace takes until it is shown, by TP and TS (ms) at 44100 Hz over a ring of 4410
// frames: the display end is TP + TS in frames, truncated and kept inside the ring.
TEST(Scope, ATraceIsShownOnceItReachesTheDisplayEnd) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Case {
        float tp, ts;
        std::int32_t frames;
    } cases[] = {
        {0.0f, 10.0f, 441}, {0.0f, 1.0f, 44},      {5.0f, 10.0f, 661}, {-5.0f, 10.0f, 220},
        {-50.0f, 1.0f, 1},  {100.0f, 10.0f, 4410}, {nan, 10.0f, 1},    {0.0f, 1e30f, 4410},
    };
    for (const Case& c : cases) {
        DelayRig rig(MT_Scope);
        ASSERT_EQ(ChooseAudioRoutine(*rig.module), &ScopeCapture);
        rig.Buffer().SetMaxDelayTime(100);
        rig.Event(kScopeTimePosId, c.tp);
        rig.Event(kScopeTimeScaleId, c.ts);
        rig.module->TakePanelRefresh();
        rig.Event(kScopeTrigId, 1.0f);
        for (std::int32_t n = 1; n < c.frames; ++n)
            rig.Run(static_cast<float>(n));
        EXPECT_EQ(ScopeCell(rig, SampleReadState::mTraceEnd), SampleReadState::kNone) << c.tp << " " << c.ts;
        EXPECT_EQ(rig.module->TakePanelRefresh() & kScopeRedrawCode, 0) << c.tp << " " << c.ts;
        rig.Run(static_cast<float>(c.frames));
        EXPECT_EQ(ScopeCell(rig, SampleReadState::mTraceEnd), c.frames) << c.tp << " " << c.ts;
        EXPECT_NE(rig.module->TakePanelRefresh() & kScopeRedrawCode, 0) << c.tp << " " << c.ts;
        // The samples stand in the ring as they came.
        IAudioBuf* ring = rig.Buffer().GetVoiceBuffer(0);
        for (std::int32_t f = 0; f < c.frames; ++f)
            ASSERT_EQ(ring->GetSample(f, 0), static_cast<float>(f + 1)) << f;
    }
}

TEST(Scope, ATraceFillsTheRingOnceAndTriggersWaitForIt) {
    DelayRig rig(MT_Scope);
    rig.Buffer().SetMaxDelayFrames(100);
    IAudioBuf* ring = rig.Buffer().GetVoiceBuffer(0);
    // Without a trigger nothing is written, whatever the input.
    for (float x : {1.0f, std::numeric_limits<float>::infinity(), -3e38f})
        rig.Run(x);
    EXPECT_EQ(ring->GetSample(0, 0), 0.0f);
    rig.Event(kScopeTimeScaleId, 1e6f); // the display end is the ring's end
    rig.Event(kScopeTrigId, 1.0f);
    for (int n = 0; n < 50; ++n)
        rig.Run(1.0f);
    // A trigger while the trace has not reached the display end is ignored.
    rig.Event(kScopeTrigId, 1.0f);
    EXPECT_EQ(ScopeCell(rig, SampleReadState::mCapture), 50);
    rig.module->TakePanelRefresh();
    for (int n = 50; n < 99; ++n)
        rig.Run(2.0f);
    EXPECT_EQ(rig.module->TakePanelRefresh() & kScopeRedrawCode, 0);
    // The last frame shows the trace and ends it; the next writes nothing.
    rig.Run(3.0f);
    EXPECT_NE(rig.module->TakePanelRefresh() & kScopeRedrawCode, 0);
    EXPECT_EQ(ScopeCell(rig, SampleReadState::mCapture), SampleReadState::kNone);
    EXPECT_EQ(ScopeCell(rig, SampleReadState::mTraceEnd), 100);
    rig.Run(4.0f);
    EXPECT_EQ(ring->GetSample(99, 0), 3.0f);
    EXPECT_EQ(ring->GetSample(0, 0), 1.0f);
    // Triggers wait while the views have a redraw to make, while the ensemble updates, and count
    // only above 0.
    rig.module->SetTraceRedrawPending(true);
    rig.Event(kScopeTrigId, 1.0f);
    rig.module->SetTraceRedrawPending(false);
    rig.ensemble.RaiseMorphSuspend();
    rig.Event(kScopeTrigId, 1.0f);
    rig.ensemble.LowerMorphSuspend();
    rig.Event(kScopeTrigId, 0.0f);
    rig.Event(kScopeTrigId, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(ScopeCell(rig, SampleReadState::mCapture), SampleReadState::kNone);
    // The next trace keeps the finished one for the display.
    rig.Event(kScopeTrigId, 0.5f);
    EXPECT_EQ(ScopeCell(rig, SampleReadState::mCapture), 0);
    EXPECT_EQ(ScopeCell(rig, SampleReadState::mPrevTraceEnd), 100);
    EXPECT_EQ(ScopeCell(rig, SampleReadState::mTraceEnd), SampleReadState::kNone);
}

// A trace of 1, 5, -3, 2, ... read by the graph: one frame per point, or the extreme of a window
// farther from the value before.
TEST(Scope, TheGraphReadsTheTraceScaledAndNeverBeforeTheRing) {
    DelayRig rig(MT_Scope);
    rig.Buffer().SetMaxDelayFrames(8);
    rig.Event(kScopeTimeScaleId, rig.DelayOfFrames(4.0f)); // TS of 4 frames
    rig.Event(kScopeTrigId, 1.0f);
    // No trace yet: no value.
    EXPECT_EQ(ReadScopeAveraged(*rig.module, 0.0f, 0.25f), kScopeNoValue);
    const float trace[] = {1.0f, 5.0f, -3.0f, 2.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (float x : trace)
        rig.Run(x);
    // Points a quarter of TS apart read one frame each.
    const struct Case {
        float yp, ys, tpFrames, point, want;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, 5.0f},           // frame 1
        {1.0f, 2.0f, 0.0f, 2.0f, -0.5f},          // YS 2 halves, YP lifts: 1 + -3 / 2
        {0.75f, 0.0f, 0.0f, 3.0f, 0.75f},         // YS 0: flat at YP
        {0.0f, 1.0f, 0.0f, 8.0f, kScopeNoValue},  // past the trace
        {0.0f, 1.0f, -2.0f, 0.0f, kScopeNoValue}, // a negative TP: before the ring
        {0.0f, 1.0f, -2.0f, 2.0f, 1.0f},          // ... and frame 0 two points on
    };
    for (const Case& c : cases) {
        rig.Event(kScopeYPosId, c.yp);
        rig.Event(kScopeYScaleId, c.ys);
        rig.Event(kScopeTimePosId, rig.DelayOfFrames(c.tpFrames));
        EXPECT_FLOAT_EQ(ReadScopeAveraged(*rig.module, c.point, 0.25f), c.want)
            << c.tpFrames << " " << c.point;
    }
    // Points a whole TS apart read windows of four frames; a window that starts before the ring has
    // no value.
    rig.Event(kScopeTimePosId, rig.DelayOfFrames(-3.0f));
    EXPECT_EQ(ReadScopeAveraged(*rig.module, 0.0f, 1.0f), kScopeNoValue);
    rig.Event(kScopeTimePosId, 0.0f);
    rig.Event(kScopeYPosId, 0.0f);
    rig.Event(kScopeYScaleId, 1.0f);
    EXPECT_FLOAT_EQ(ReadScopeAveraged(*rig.module, 1.0f, 1.0f), 0.5f); // frames 4 to 7
    // Frames 0 to 3 hold 5 and -3: after 0.5 the one farther is 5, after 5 it is -3.
    EXPECT_FLOAT_EQ(ReadScopeAveraged(*rig.module, 0.0f, 1.0f), 5.0f);
    EXPECT_FLOAT_EQ(ReadScopeAveraged(*rig.module, 0.0f, 1.0f), -3.0f);
    // A window that reaches the end of the trace has no value.
    EXPECT_EQ(ReadScopeAveraged(*rig.module, 1.25f, 1.0f), kScopeNoValue);
}

// The Scope's graph routine: column i of count reads the trace i x TS / count frames on, scaled to
// (s + 1) x (height - 1) / 2; without a trace no column has a point.
TEST(Scope, TheGraphViewDrawsTheTraceAcrossItsColumns) {
    DelayRig rig(MT_Scope);
    rig.Buffer().SetMaxDelayFrames(8);
    rig.Event(kScopeTimeScaleId, rig.DelayOfFrames(4.0f));
    const GraphRoutine routine = ChooseGraphRoutine(*rig.module);
    ASSERT_NE(routine, nullptr);
    std::vector<float> values(4, -7.0f);
    routine(rig.module->mpMem, values.data(), 4, 11);
    EXPECT_EQ(values, std::vector<float>(4, kScopeNoValue));
    rig.Event(kScopeTrigId, 1.0f);
    for (float x : {1.0f, 5.0f, -3.0f, 2.0f, 0.5f, 0.5f, 0.5f, 0.5f})
        rig.Run(x);
    rig.Event(kScopeYScaleId, 1.0f);
    routine(rig.module->mpMem, values.data(), 4, 11);
    EXPECT_EQ(values, (std::vector<float>{10.0f, 30.0f, -10.0f, 15.0f}));
    // Eight columns over a TS of 4 frames: two columns per frame; a count of 0 writes nothing.
    std::vector<float> eight(8, -7.0f);
    routine(rig.module->mpMem, eight.data(), 8, 3);
    EXPECT_EQ(eight, (std::vector<float>{2.0f, 2.0f, 6.0f, 6.0f, -2.0f, -2.0f, 3.0f, 3.0f}));
    routine(rig.module->mpMem, eight.data(), 0, 3);
    EXPECT_EQ(eight[0], 2.0f);
}

TEST(Scope, BadValuesOnEveryInputStayInsideTheRing) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         3e38f,
                         -3e38f,
                         1e9f,
                         -1e9f};
    for (std::int32_t frames : {0, 1, 16}) {
        DelayRig rig(MT_Scope);
        rig.Buffer().SetMaxDelayFrames(frames);
        for (float d : bad) {
            for (std::int32_t id :
                 {kScopeTimePosId, kScopeTimeScaleId, kScopeYPosId, kScopeYScaleId, kScopeTrigId})
                rig.Event(id, d);
            rig.Event(kScopeTrigId, 1.0f);
            for (int n = 0; n < 40; ++n)
                rig.Run(d);
            const std::int32_t capture = ScopeCell(rig, SampleReadState::mCapture);
            EXPECT_TRUE(capture == SampleReadState::kNone || (capture >= 0 && capture <= frames)) << frames;
            const std::int32_t end = ScopeCell(rig, SampleReadState::mDisplayEnd);
            EXPECT_TRUE(end >= 0 && end <= frames) << frames << " " << d;
            for (float point : {0.0f, 1.0f, 100.0f, -1.0f, d})
                for (float spacing : {0.25f, 1.0f, 40.0f, d})
                    ReadScopeAveraged(*rig.module, point, spacing);
        }
        // A ring of no frames never completes a trace.
        if (frames == 0) {
            EXPECT_EQ(ScopeCell(rig, SampleReadState::mTraceEnd), SampleReadState::kNone);
        }
    }
}

} // namespace delaymemorytest
