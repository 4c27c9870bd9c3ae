// The sample players: the lookups on the exponential table, the voice's loop and start steps, the
// trigger and gate inputs through the event switches, the routine choice and the per-frame reads
// of Sampler, Sampler Loop and Sample Lookup on samples of their map.
#include "SamplerVoices.h"

#include "SampleModuleSuite_test.h"

#include "AudioRoutineChooser.h"
#include "EnsembleTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "IAudioBuf.h"
#include "ModuleTypeId.h"
#include "SampleVoice.h"
#include "SharedTables.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace samplervoicestest {

namespace fs = std::filesystem;
using S = SamplerState;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// --- The voice steps on one record of cells

struct Cells {
    float cells[S::kSlots] = {};
    float& operator[](int slot) { return cells[slot]; }
};
struct CellRef {
    Cells& c;
    float& operator[](int slot) const { return c[slot]; }
};

// A voice bound to a 3000-frame sample at 44.1 kHz with the given loop options (the entry is only
// named; the voice never reads it).
struct Voice {
    explicit Voice(int loopOn, int alternate, int reverse = 0, int loopStart = 100, int loopEnd = 200) {
        static int dummy;
        e.entry = reinterpret_cast<TAudioFileMapEntry*>(&dummy);
        e.frames = 3000;
        e.framesPerMs = 44.1f;
        e.loopOn = loopOn;
        e.alternate = alternate;
        e.reverse = reverse;
        e.loopStart = loopStart;
        e.loopEnd = loopEnd;
        e.rate = 1.0f;
        LoopingSampleVoice::Bind(v(), 1.0f / 44100.0f, false);
        LoopingSampleVoice::AssignEntry(v(), e);
    }
    CellRef v() { return CellRef{c}; }
    std::int32_t Int(int slot) { return IntOf(c[slot]); }
    EntryView e;
    Cells c;
};

class SamplerLookups : public enstest::PlatformSuite {};

TEST_F(SamplerLookups, LookupsOnTheExponentialTable) {
    ASSERT_TRUE(InitAudioTables());
    ASSERT_NE(PitchTable(), nullptr);
    const struct {
        float (*lookup)(float);
        float x, expected, tolerance;
    } cases[] = {
        {&SemitoneRatio, 12.0f, 2.0f, 1e-5f},    {&SemitoneRatio, -12.0f, 0.5f, 1e-6f},
        {&SemitoneRatio, 7.0f, 1.49831f, 1e-5f}, {&PitchToHz, 69.0f, 439.996f, 5e-4f},
        {&PitchToHz, 60.0f, 261.623f, 5e-4f},    {&PitchToHz, 0.0f, 8.17573f, 1e-4f},
        {&PitchToHz, 127.0f, 12543.74f, 0.02f},  {&PitchToHz, 204.0f, 1048576.0f, 1.0f},
        {&PitchToHz, -277.0f, 0.0f, 0.0f},       {&PitchToHz, kNaN, 0.0f, 0.0f},
        {&PitchToHz, kInf, 1048576.0f, 1.0f},    {&PitchToHz, -kInf, 0.0f, 0.0f},
        {&PitchToHz, 1e30f, 1048576.0f, 1.0f},   {&DecibelsToGain, -6.0f, 0.50119f, 1e-5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.lookup(c.x), c.expected, c.tolerance) << c.x;
}

TEST(SamplerVoices, NotesAndVelocitiesSaturateIntoTheMapRange) {
    const struct {
        float value;
        std::int32_t expected;
    } cases[] = {{60.7f, 60}, {0.5f * 127.0f, 63}, {-5.5f, 5},   {127.9f, 127}, {300.0f, 127},
                 {kNaN, 0},   {kInf, 127},         {-kInf, 127}, {-1e30f, 127}, {1e30f, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(MapNumber(c.value), c.expected) << c.value;
}

// The end of the part: an alternating loop turns, a plain loop wraps, a voice without loop stops.
TEST(SamplerVoices, TheEndOfThePartWrapsTurnsOrStops) {
    const struct Case {
        int loopOn, alternate;
        float increment;
        std::int32_t from, to, direction;
    } cases[] = {
        {1, 1, 5.0f, 198, 197, -1},                                // wrapped to 103, turned round
        {1, 0, 5.0f, 198, 103, 1},   {1, 0, 1005.0f, 198, 103, 1}, // several loop lengths at once
        {0, 0, 5.0f, 2998, 2998, 0},                               // stops at the frame before the end
        {0, 0, -0.5f, 0, 0, 0},                                    // backward to frame -1: stops at 0
        {1, 0, kNaN, 150, 150, 1},                                 // a NaN step leaves the voice in its loop
        {1, 0, 3e9f, 198, 147, 1}, // a step beyond the integer range stays inside the loop
    };
    for (const Case& c : cases) {
        Voice voice(c.loopOn, c.alternate);
        voice.c[S::mGate] = 1.0f;
        voice.c[S::mPitchHz] = 1.0f;
        voice.c[S::mOutL] = 0.25f;
        LoopingSampleVoice::EntryLoopRegion(voice.v());
        SetInt(voice.c[S::mPos], c.from);
        SetInt(voice.c[S::mDirection], c.increment < 0.0f ? -1 : 1);
        voice.c[S::mFrac] = c.increment;
        LoopingSampleVoice::AdvanceEntryLoop(voice.v());
        EXPECT_EQ(voice.Int(S::mPos), c.to) << c.from << " + " << c.increment;
        EXPECT_EQ(voice.Int(S::mDirection), c.direction) << c.from << " + " << c.increment;
        EXPECT_GE(voice.c[S::mFrac], 0.0f);
        EXPECT_LT(voice.c[S::mFrac], 1.0f);
        if (c.direction == 0) {
            EXPECT_EQ(voice.c[S::mRestL], 0.25f) << "the rest takes the output";
        }
    }
}

// Loop points from LS and LL in ms: clamped into the sample, a negative length counts as 0.
TEST(SamplerVoices, LoopInputsAreClampedIntoTheSample) {
    const struct Case {
        float ls, ll;
        bool lsWired, llWired;
        std::int32_t start, end;
    } cases[] = {
        {10.0f, 0.0f, true, false, 441, 541},   // LS wired: the entry's length
        {10.0f, -5.0f, true, true, 441, 441},   // negative length: 0
        {-10.0f, 1.0f, true, true, 0, 44},      // negative start: 0
        {60.0f, 10.0f, true, true, 2559, 3000}, // moved back so the loop fits
        {10.0f, 1000.0f, true, true, 0, 3000},  // longer than the sample
        {kNaN, kNaN, true, true, 0, 0},         // NaN: start 0, length 0
        {kInf, kInf, true, true, 0, 3000},      // whole sample
        {1e30f, -kInf, true, true, 3000, 3000}, // start at the end, length 0
    };
    for (const Case& c : cases) {
        Voice voice(1, 0);
        SetInt(voice.c[S::mPos], 150);
        LoopingSampleVoice::UpdateLoop(voice.v(), c.ls, c.lsWired, c.ll, c.llWired, true);
        EXPECT_EQ(voice.Int(S::mLoopStart), c.start) << c.ls << "/" << c.ll;
        EXPECT_EQ(voice.Int(S::mLoopEnd), c.end) << c.ls << "/" << c.ll;
        EXPECT_GE(voice.Int(S::mLoopStart), 0);
        EXPECT_LE(voice.Int(S::mLoopEnd), 3000);
        EXPECT_GE(voice.Int(S::mPos), 0);
        EXPECT_LE(voice.Int(S::mPos), 3000);
    }
}

// The start of a note: St in ms, a reverse sample from the loop end.
TEST(SamplerVoices, StartPositionAndDirection) {
    const struct Case {
        int reverse;
        float ms;
        std::int32_t pos, direction;
    } cases[] = {
        {0, 100.0f, 4410, 1},  {1, 11.35f, 2000, -1}, {0, 56.7f, 1000, 1}, {1, 34.025f, 1500, -1},
        {1, 113.4f, 2999, -1}, {0, -3.0f, 0, 1},      {0, kNaN, 0, 1},     {1, kInf, 2999, -1},
    };
    for (const Case& c : cases) {
        Voice voice(1, 0, c.reverse, 1000, c.ms == 100.0f ? 4500 : 2000);
        LoopingSampleVoice::EntryLoopRegion(voice.v());
        LoopingSampleVoice::StartAt(voice.v(), c.ms);
        EXPECT_EQ(voice.Int(S::mPos), c.pos) << c.reverse << " " << c.ms;
        EXPECT_EQ(voice.Int(S::mDirection), c.direction) << c.reverse << " " << c.ms;
    }
}

// --- Modules with sample maps

class SamplerModules : public samplemodules::SampleModuleSuite {};

// Choice: Sampler by quality, Sampler Loop by stereo map x wired F x quality, quality 3 none; a
// stereo sample changes the Sampler Loop's routine but not the Sampler's.
TEST_F(SamplerModules, RoutineChoiceByQualityStereoMapAndWiredF) {
    TSModul* sampler = Sampler(MT_Sampler);
    TSModul* loop = Sampler(MT_SamplerLoop);
    TSModul* source = Make(synth, MT_SamplerLoop);
    auto mono = [](int32_t f, int32_t) { return 0.001f * static_cast<float>(f); };
    ASSERT_NE(AddSample(sampler, "s.wav", 100, 1, 44100, 0, 127, 60, mono), nullptr);
    ASSERT_NE(AddSample(loop, "l.wav", 100, 1, 44100, 0, 59, 60, mono), nullptr);
    std::set<AudioRoutine> loopRoutines;
    std::vector<AudioRoutine> samplerBefore;
    for (int stereo = 0; stereo < 2; ++stereo) {
        if (stereo == 1) {
            ASSERT_NE(AddSample(loop, "st.wav", 100, 2, 44100, 60, 127, 60, mono), nullptr);
            ASSERT_NE(AddSample(sampler, "st.wav", 100, 2, 44100, 0, 0, 60, mono), nullptr);
        }
        for (int wired = 0; wired < 2; ++wired) {
            if (wired == 1)
                loop->mppInPort[3]->ConnectFrom(source->mppOutPort[0]);
            else if (loop->mppInPort[3]->mpSource != nullptr)
                loop->mppInPort[3]->Disconnect(loop->mppInPort[3]->mpSource);
            EXPECT_EQ(FmWired(*loop), wired == 1);
            for (int q = 0; q < 4; ++q) {
                loop->SetModeQuick(q);
                sampler->SetModeQuick(q);
                const AudioRoutine routine = Routine(loop);
                if (q == 3) {
                    EXPECT_EQ(routine, nullptr);
                    EXPECT_EQ(Routine(sampler), nullptr);
                    continue;
                }
                EXPECT_NE(routine, nullptr);
                loopRoutines.insert(routine);
                if (stereo == 0 && wired == 0) samplerBefore.push_back(Routine(sampler));
                if (stereo == 1) {
                    EXPECT_EQ(Routine(sampler), samplerBefore[static_cast<std::size_t>(q)]);
                }
            }
        }
    }
    EXPECT_EQ(loopRoutines.size(), 12u);
    EXPECT_EQ(std::set<AudioRoutine>(samplerBefore.begin(), samplerBefore.end()).size(), 3u);
}

// Five voices with groups of four bind eight records.
TEST_F(SamplerModules, FiveVoicesBindEightRecords) {
    TSModul* sampler = Sampler(MT_Sampler, 5);
    ASSERT_EQ(sampler->mpMem->mNumVoices, 5);
    ASSERT_NE(AddSample(sampler, "s.wav", 100, 1, 44100, 0, 127, 60, [](int32_t, int32_t) { return 0.5f; }),
              nullptr);
    sampler->UpdateSampleVoiceStates(false);
    EXPECT_EQ(sampler->CountVoiceStates(), 8);
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(IntCell(sampler, S::mVoice, v), v);
        EXPECT_EQ(IntCell(sampler, S::mNumFrames, v), 100) << v;
    }
}

// Sampler FM: Trig 0.5 with P 60.7 looks up note 60 at velocity 63 and starts at St.
TEST_F(SamplerModules, SamplerFmTriggerLooksUpNoteAndVelocityAndStartsAtSt) {
    TSModul* fm = Sampler(MT_SamplerFM);
    auto ramp = [](int32_t f, int32_t) { return 0.0001f * static_cast<float>(f); };
    TAudioFileMapEntry* low = AddSample(fm, "low.wav", 10000, 1, 44100, 0, 59, 60, ramp);
    TAudioFileMapEntry* high = AddSample(fm, "high.wav", 10000, 1, 44100, 60, 127, 60, ramp);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    float st = 100.0f;
    fm->mpMem->mppInputs[kInSt] = &st; // St reads a source that holds 100 ms
    Event(fm, kPitchId, 60.7f);
    Event(fm, kSamplerFmTrigId, 0.5f);
    EXPECT_EQ(IntCell(fm, S::mVelocity), 63);
    EXPECT_EQ(fm->mpSampleEntry.load(), high);
    EXPECT_EQ(IntCell(fm, S::mPos), 4410);
    EXPECT_EQ(IntCell(fm, S::mDirection), 1);
    fm->mpMem->mppInputs[kInSt] = &ZeroBuffer[0];
}

// Sampler at pitch 69 on a sample with root key 69 at the engine's rate: the reads follow the file.
TEST_F(SamplerModules, SamplerReadsTheSampleAtItsOwnPitch) {
    TSModul* sampler = Sampler(MT_Sampler);
    auto sine = [](int32_t f, int32_t) { return std::sin(0.01f * static_cast<float>(f)); };
    ASSERT_NE(AddSample(sampler, "sine.wav", 2000, 1, 44100, 0, 127, 69, sine), nullptr);
    sampler->SetModeQuick(1);
    AudioRoutine routine = Routine(sampler);
    ASSERT_NE(routine, nullptr);
    float a = 1.0f;
    sampler->mpMem->mppInputs[kInA] = &a;
    Event(sampler, kPitchId, 69.0f);
    Event(sampler, kSamplerTrigId, 1.0f);
    EXPECT_NEAR(Cell(sampler, S::mIncrement), 439.996f / 440.0f, 1e-5f);
    // The file's own samples (as the buffer holds them), linearly between frames.
    IAudioBuf* file = sampler->mpSampleEntry.load()->GetAudioData()->GetAudioBuf();
    for (int32_t f = 0; f < 100; ++f) {
        routine(sampler->mpMem);
        const double x = static_cast<double>(f) * Cell(sampler, S::mIncrement);
        const auto i = static_cast<int32_t>(x);
        const double s0 = file->GetSample(i, 0), s1 = file->GetSample(i + 1, 0);
        EXPECT_NEAR(Cell(sampler, S::mOutL), s0 + (s1 - s0) * (x - i), 1e-5) << f;
    }
    sampler->mpMem->mppInputs[kInA] = &ZeroBuffer[0];
}

// A sine made by sox, written again by libsndfile with root key 69 in its "smpl" chunk: the shared
// buffer takes the root key from the file, and at pitch 69 (a step of 439.996 / 440 frames) the
// Sampler reads the samples as sox decodes them, with no interpolation and linearly.
TEST_F(SamplerModules, ASoxSineWithRootKey69PlaysTheFileAtPitch69) {
    const char* folder = std::getenv("TESSORN_TABLE_WAVS");
    if (folder == nullptr) GTEST_SKIP() << "TESSORN_TABLE_WAVS is not set";
    std::vector<float> decoded(4410);
    {
        std::ifstream raw(fs::path(folder) / "sine_root69.f32", std::ios::binary);
        raw.read(reinterpret_cast<char*>(decoded.data()), static_cast<std::streamsize>(decoded.size() * 4));
        ASSERT_TRUE(raw.good());
    }
    for (const int quality : {0, 1}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        TSModul* sampler = Sampler(MT_Sampler);
        TFileName name;
        name.SetPath(TStr((fs::path(folder) / "sine_root69.wav").string().c_str()));
        TAudioFileMapEntry* entry = sampler->mpSampleMap->AddSampleFiles(name.GetFileName());
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->GetAudioData()->GetRootKey(), 69);
        // The entry plays the file at the root key the file gives.
        entry->SetRootKey(entry->GetAudioData()->GetRootKey());
        sampler->SetModeQuick(quality);
        AudioRoutine routine = Routine(sampler);
        ASSERT_NE(routine, nullptr);
        float a = 1.0f;
        sampler->mpMem->mppInputs[kInA] = &a;
        Event(sampler, kPitchId, 69.0f);
        Event(sampler, kSamplerTrigId, 1.0f);
        const double step = Cell(sampler, S::mIncrement);
        EXPECT_NEAR(step, 439.996 / 440.0, 1e-5);
        int worst = -1;
        double most = 0.0;
        for (int32_t f = 0; f < 4000; ++f) {
            routine(sampler->mpMem);
            const double x = static_cast<double>(f) * step;
            const auto i = static_cast<std::size_t>(x);
            const double want =
                quality == 0 ? decoded[i] : decoded[i] + (decoded[i + 1] - decoded[i]) * (x - i);
            const double error = std::fabs(Cell(sampler, S::mOutL) - want);
            if (error > most) {
                most = error;
                worst = f;
            }
        }
        EXPECT_LE(most, 1e-5) << "frame " << worst;
        sampler->mpMem->mppInputs[kInA] = &ZeroBuffer[0];
    }
}

// Oscillator mode: one pass through the loop lasts one period of the pitch, so at pitch 69 a loop of
// 100 frames is read at 100 x 439.996 frames per second (the sample holds its frame numbers / 4096).
TEST_F(SamplerModules, OscillatorModeReadsALoopOncePerPeriodOfThePitch) {
    TSModul* sampler = Sampler(MT_Sampler);
    auto ramp = [](int32_t f, int32_t) { return static_cast<float>(f) / 4096.0f; };
    TAudioFileMapEntry* entry = AddSample(sampler, "ramp.wav", 2000, 1, 44100, 0, 127, 60, ramp);
    ASSERT_NE(entry, nullptr);
    entry->SetLoop(1000, 100);
    sampler->SetModeQuick(0);
    sampler->SetOscillatorMode(true);
    AudioRoutine routine = Routine(sampler);
    ASSERT_NE(routine, nullptr);
    float a = 1.0f;
    sampler->mpMem->mppInputs[kInA] = &a;
    Event(sampler, kPitchId, 69.0f);
    Event(sampler, kSamplerTrigId, 1.0f);
    for (int f = 0; f < 2000; ++f)
        routine(sampler->mpMem);
    // One second: the frames read, counted through the wraps of the loop.
    double read = 0.0;
    float before = Cell(sampler, S::mOutL) * 4096.0f;
    for (int f = 0; f < 44100; ++f) {
        routine(sampler->mpMem);
        const float now = std::round(Cell(sampler, S::mOutL) * 4096.0f);
        ASSERT_GE(now, 1000.0f);
        ASSERT_LT(now, 1100.0f);
        read += now >= before ? now - before : now + 100.0f - before;
        before = now;
    }
    EXPECT_NEAR(read, 100.0 * 439.996, 1.0);
    sampler->mpMem->mppInputs[kInA] = &ZeroBuffer[0];
}

// Sample Lookup: Pos 1000 ms on a 48 kHz sample reads frame 48000; outside the sample the frame is
// clamped; bad Pos values never read outside the sample.
TEST_F(SamplerModules, SampleLookupReadsTheFrameOfPos) {
    TSModul* lookup = Sampler(MT_Lookup);
    auto ramp = [](int32_t f, int32_t c) {
        return static_cast<float>(f % 30000 + 100) / (c == 1 ? -40000.0f : 40000.0f);
    };
    ASSERT_NE(AddSample(lookup, "l.wav", 50000, 2, 48000, 0, 127, 60, ramp), nullptr);
    lookup->SetModeQuick(0);
    AudioRoutine routine = Routine(lookup);
    ASSERT_NE(routine, nullptr);
    float pos = 0.0f, a = 1.0f;
    lookup->mpMem->mppInputs[kInPos] = &pos;
    lookup->mpMem->mppInputs[kInA] = &a;
    const struct {
        float ms;
        int32_t frame;
    } cases[] = {{1000.0f, 48000}, {-5.0f, 0}, {5000.0f, 49999}, {kNaN, 0}, {kInf, 49999}, {1e30f, 49999}};
    IAudioBuf* file = lookup->mpSampleEntry.load()->GetAudioData()->GetAudioBuf();
    for (const auto& c : cases) {
        pos = c.ms;
        routine(lookup->mpMem);
        EXPECT_EQ(Cell(lookup, S::mOutL), file->GetSample(c.frame, 0)) << c.ms;
        EXPECT_EQ(Cell(lookup, S::mOutR), file->GetSample(c.frame, 1)) << c.ms;
        EXPECT_NE(file->GetSample(c.frame, 0), file->GetSample(c.frame, 1)) << c.ms;
    }
    lookup->mpMem->mppInputs[kInPos] = &ZeroBuffer[0];
    lookup->mpMem->mppInputs[kInA] = &ZeroBuffer[0];
}

} // namespace samplervoicestest
