// The grain players and the Beat Loop on samples of their map: grain sizes, crossfades and the
// traversal of Grain Resynth, the pitch period and analysis marks of Grain Pitchformer, the clock of
// Beat Loop, and bad values on every audio input.
#include "GrainPlayers.h"

#include "IAudioAnalysis.h"
#include "SampleModuleSuite_test.h"
#include "SamplerVoices.h"
#include "SharedTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace grainplayerstest {

using G = GrainResynthState;
using R = SegmentReaderFields;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class GrainPlayers : public samplemodules::SampleModuleSuite {
protected:
    void SetUp() override {
        SampleModuleSuite::SetUp();
        ASSERT_TRUE(InitAudioTables());
    }
    void TearDown() override {
        for (TSModul* module : wired)
            for (int k = 0; k < module->mpMem->mNumInputs; ++k)
                module->mpMem->mppInputs[k] = &ZeroBuffer[0];
        SampleModuleSuite::TearDown();
    }
    // A one-voice module of the type with one sample (root key 60) over the whole map, bound.
    TSModul* Player(int type, int32_t frames, const std::function<float(int32_t, int32_t)>& signal,
                    int32_t channels = 1) {
        TSModul* module = Sampler(type);
        wired.push_back(module);
        entry = AddSample(module, channels == 1 ? "s.wav" : "st.wav", frames, channels, 44100, 0, 127, 60,
                          signal);
        EXPECT_NE(entry, nullptr);
        if (type != MT_PitchFormer) entry->SetAnalysisWanted(0);
        module->SetModeQuick(1);
        module->UpdateSampleVoiceStates(false);
        return module;
    }
    // Input k reads the value held here.
    void Wire(TSModul* module, int k, float value) {
        values[k] = value;
        module->mpMem->mppInputs[k] = &values[k];
    }
    void Run(TSModul* module, int frames) {
        const AudioRoutine routine = Routine(module);
        ASSERT_NE(routine, nullptr);
        for (int f = 0; f < frames; ++f)
            routine(module->mpMem);
    }
    float Reader(TSModul* module, int base, int field) { return Cell(module, base + field); }
    std::int32_t ReaderInt(TSModul* module, int base, int field) { return IntCell(module, base + field); }

    float values[16] = {};
    std::vector<TSModul*> wired;
    TAudioFileMapEntry* entry = nullptr;
};

float Ramp(int32_t f, int32_t) {
    return 0.25f + 1e-6f * static_cast<float>(f);
}

// Grain Resynth at its root key on a sample at the engine's rate: the grain period is Gr in frames,
// 5 to 20000; the crossfade lasts Sm of it, Sm at or below 0 a hundred-thousandth.
TEST_F(GrainPlayers, ResynthGrainPeriodAndCrossfadeFollowGrAndSm) {
    const struct Case {
        float gr, sm;
        bool grWired, smWired;
        double period, fade;
    } cases[] = {
        {0.0f, 0.0f, false, false, 220.5, 0.1},    // unconnected: 5 ms, Sm 0.1
        {10.0f, 1.0f, true, true, 441.0, 1.0},     // the whole period
        {0.0f, 0.0f, true, true, 5.0, 1e-5},       // 0 ms: five frames; Sm 0: 1e-5
        {0.05f, -3.0f, true, true, 5.0, 1e-5},     // 2.2 frames: five
        {1000.0f, 0.5f, true, true, 20000.0, 0.5}, // 44100 frames: cut
        {kNaN, kNaN, true, true, 5.0, 1e-5},       // NaN: the shortest
        {kInf, kInf, true, true, 20000.0, 1.0},    // inf: the longest
        {-kInf, 1e30f, true, true, 5.0, 1.0},      //
    };
    for (const Case& c : cases) {
        TSModul* resynth = Player(MT_Resynth, 100000, &Ramp);
        if (c.grWired) Wire(resynth, kInGr, c.gr);
        if (c.smWired) Wire(resynth, kInSm, c.sm);
        Event(resynth, kGrainResynthGateId, 1.0f);
        Run(resynth, 1);
        const double n = IntCell(resynth, G::mGrainCountdown) + 1;
        EXPECT_NEAR(n + Cell(resynth, G::mPeriodCarry), c.period, 1e-3 * c.period) << c.gr;
        EXPECT_NEAR(1.0 / (Cell(resynth, G::mFadeStep) * n), c.fade, 1e-3 * c.fade) << c.sm;
        EXPECT_EQ(Cell(resynth, G::mFadePos), Cell(resynth, G::mFadeStep))
            << "the fade started with the grain";
    }
}

// The traversal: unconnected Sp follows the transposition, Sp 0 keeps every grain at one place, and
// grains start where the Pos output says.
TEST_F(GrainPlayers, ResynthSpeedZeroFreezesTheTraversal) {
    const struct Case {
        bool spWired;
        float sp;
        bool frozen;
    } cases[] = {{false, 0.0f, false}, {true, 0.0f, true}, {true, 2.0f, false}};
    for (const Case& c : cases) {
        TSModul* resynth = Player(MT_Resynth, 100000, &Ramp);
        if (c.spWired) Wire(resynth, kInSp, c.sp);
        Wire(resynth, kInGr, 10.0f);
        Event(resynth, kGrainResynthGateId, 1.0f);
        std::set<std::int32_t> starts;
        for (int grain = 0; grain < 6; ++grain) {
            Run(resynth, 441);
            const std::int32_t start = ReaderInt(resynth, G::kReaderA, R::mSegStart);
            starts.insert(start);
            EXPECT_NEAR(Cell(resynth, G::mPosOut) * 44.1f, static_cast<float>(start), 1.0f);
        }
        EXPECT_EQ(starts.size() == 1, c.frozen) << c.sp;
        EXPECT_NE(Cell(resynth, G::mOutL), 0.0f);
    }
}

// Pan of the grain: centre 0.75 on both sides, +1 right only.
TEST_F(GrainPlayers, ResynthGrainGainsFollowPan) {
    const struct Case {
        float pan, left, right;
    } cases[] = {{0.0f, 0.75f, 0.75f}, {1.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}, {kNaN, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        TSModul* resynth = Player(MT_Resynth, 100000, &Ramp);
        Wire(resynth, kInPan, c.pan);
        Event(resynth, kGrainResynthGateId, 1.0f);
        Run(resynth, 1);
        EXPECT_FLOAT_EQ(Reader(resynth, G::kReaderA, R::mGainL), c.left) << c.pan;
        EXPECT_FLOAT_EQ(Reader(resynth, G::kReaderA, R::mGainR), c.right) << c.pan;
    }
}

// A pulse train of period 150 frames with a slow swell, whose analysis finds its periods.
float Pulses(int32_t f, int32_t) {
    const float phase = static_cast<float>(f % 150) / 150.0f;
    return (0.3f + 0.2f * std::sin(0.0003f * static_cast<float>(f))) * std::exp(-8.0f * phase) *
           std::sin(6.2831853f * 3.0f * phase);
}

// Grain Pitchformer with P unconnected: one period of note 60 per grain (168.56 frames at 44.1 kHz),
// every grain on an analysis mark, the grains read at the sample's own speed.
TEST_F(GrainPlayers, PitchformerGrainsLastOnePeriodAndStartOnMarks) {
    TSModul* former = Player(MT_PitchFormer, 44100, &Pulses);
    IAudioAnalysis* analysis = entry->GetAudioData()->GetAnalysisIfAny();
    ASSERT_NE(analysis, nullptr) << "binding starts the analysis";
    const std::int32_t* marks = analysis->GetMarkTable();
    ASSERT_NE(marks, nullptr);
    const std::set<std::int32_t> markSet(marks, marks + analysis->GetNumFrames());
    Event(former, kPitchformerGateId, 1.0f);
    const std::int32_t n = IntCell(former, G::mGrainCountdown);
    EXPECT_NEAR(n + Cell(former, G::mPeriodCarry), 44100.0 / 261.6256, 0.05);
    int grains = 0;
    std::int32_t last = -1;
    for (int f = 0; f < 20000; ++f) {
        Run(former, 1);
        const std::int32_t start = ReaderInt(former, G::kReaderA, R::mSegStart);
        if (start == last) continue;
        ++grains;
        last = start;
        EXPECT_EQ(markSet.count(start), 1u) << start;
        EXPECT_FLOAT_EQ(Reader(former, G::kReaderA, SamplerState::mIncrement), 1.0f);
    }
    EXPECT_GT(grains, 20);
}

// A sawtooth that sox made (220 Hz, 200.45 frames per period): the grains start on its analysis
// marks, whole periods apart.
TEST_F(GrainPlayers, PitchformerFollowsTheMarksOfASoxSawtooth) {
    const char* folder = std::getenv("TESSORN_TABLE_WAVS");
    if (folder == nullptr) GTEST_SKIP() << "TESSORN_TABLE_WAVS is not set";
    TSModul* former = Sampler(MT_PitchFormer);
    wired.push_back(former);
    TFileName name;
    name.SetPath(TStr((samplemodules::fs::path(folder) / "saw220.wav").string().c_str()));
    entry = former->mpSampleMap->AddSamples(name.GetFileName(), 0, 127, 0, 127, 60);
    ASSERT_NE(entry, nullptr);
    former->SetModeQuick(1);
    former->UpdateSampleVoiceStates(false);
    IAudioAnalysis* analysis = entry->GetAudioData()->GetAnalysisIfAny();
    ASSERT_NE(analysis, nullptr);
    const std::int32_t* marks = analysis->GetMarkTable();
    const std::set<std::int32_t> markSet(marks, marks + analysis->GetNumFrames());
    Event(former, kPitchformerGateId, 1.0f);
    std::vector<std::int32_t> starts{ReaderInt(former, G::kReaderA, R::mSegStart)};
    for (int f = 0; f < 30000; ++f) {
        Run(former, 1);
        const std::int32_t start = ReaderInt(former, G::kReaderA, R::mSegStart);
        if (start != starts.back()) starts.push_back(start);
    }
    ASSERT_GT(starts.size(), 20u);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(markSet.count(starts[i]), 1u) << starts[i];
        if (i < 2) continue; // the first marks may lie before the first whole period
        const double periods = (starts[i] - starts[i - 1]) / (44100.0 / 220.0);
        EXPECT_NEAR(periods, std::round(periods), 0.02) << starts[i - 1] << " to " << starts[i];
    }
}

// --- Beat Loop: two seconds at the entries' 85 beats per minute hold 16 16ths of 5512.5 frames.

struct BeatCase {
    bool stWired, lsWired, llWired;
    float st, ls, ll;
    std::int32_t firstSixteenths[5]; // P16 at ticks 0, 3, 9, 15, 21
    std::int32_t loopStart16;
};

TEST_F(GrainPlayers, BeatLoopCountsSixteenthsInItsLoopRegion) {
    const BeatCase cases[] = {
        {true, false, false, 4.0f, 0.0f, 0.0f, {4, 5, 6, 7, 8}, 0},
        {true, true, true, 2.0f, 8.0f, 4.0f, {10, 11, 8, 9, 10}, 8},
        {true, true, true, 0.0f, 14.0f, 4.0f, {12, 13, 14, 15, 12}, 12},
        {false, true, true, 0.0f, kNaN, -kInf, {0, 0, 0, 0, 0}, 0},
        {true, true, true, 1e30f, 1e30f, 1e30f, {15, 0, 1, 2, 3}, 0},
    };
    for (const BeatCase& c : cases) {
        TSModul* beat = Player(MT_BeatLoop, 88200, &Ramp);
        ASSERT_EQ(IntCell(beat, G::mNum16ths), 16);
        if (c.stWired) Wire(beat, kInSt, c.st);
        if (c.lsWired) Wire(beat, kInLS, c.ls);
        if (c.llWired) Wire(beat, kInLL, c.ll);
        std::vector<std::int32_t> seen;
        for (int tick = 0; tick < 22; ++tick) {
            Event(beat, kBeatClockId, 1.0f);
            if (tick == 0) {
                EXPECT_EQ(Cell(beat, G::mCount16), 0.0f);
                EXPECT_EQ(Cell(beat, G::mFadePos), 1.0f) << "no fade at the first segment";
            }
            if (tick == 6) {
                EXPECT_EQ(Cell(beat, G::mCount16), 1.0f);
            }
            if (tick == 0 || tick == 3 || tick == 9 || tick == 15 || tick == 21)
                seen.push_back(static_cast<std::int32_t>(Cell(beat, G::mPos16)));
            Run(beat, 100);
        }
        EXPECT_EQ(seen, std::vector<std::int32_t>(c.firstSixteenths, c.firstSixteenths + 5))
            << c.st << " " << c.ls;
        EXPECT_EQ(IntCell(beat, SamplerState::mLoopStart),
                  static_cast<std::int32_t>(c.loopStart16 * 5512.5f));
    }
}

// Tick 0 starts its 16th without pre-roll, tick 3 half a 16th early at the current speed; with Sm 1
// the fade lasts three tick periods.
TEST_F(GrainPlayers, BeatLoopSegmentsStartEarlyAndFade) {
    TSModul* beat = Player(MT_BeatLoop, 88200, &Ramp);
    Wire(beat, kInSt, 4.0f);
    Wire(beat, kInSm, 1.0f);
    Wire(beat, kInP, 72.0f); // an octave up: twice the speed
    Event(beat, kBeatClockId, 1.0f);
    EXPECT_EQ(ReaderInt(beat, G::kReaderA, R::mSegStart), 22050);
    for (int tick = 1; tick <= 3; ++tick) {
        Run(beat, 100);
        Event(beat, kBeatClockId, 1.0f);
    }
    const float speed = Reader(beat, G::kReaderA, SamplerState::mIncrement);
    EXPECT_NEAR(speed, 2.0f, 1e-3f);
    const auto early = static_cast<std::int32_t>(300.0 * speed);
    EXPECT_EQ(ReaderInt(beat, G::kReaderA, R::mSegStart), 27562 - early);
    EXPECT_NEAR(Cell(beat, G::mFadeStep), 1.0f / 300.0f, 1e-7f);
}

// Stopping the clock silences the loop about two tick periods after the last tick, not at once.
TEST_F(GrainPlayers, BeatLoopFallsSilentTwoTickPeriodsAfterTheClockStops) {
    TSModul* beat = Player(MT_BeatLoop, 88200, &Ramp);
    for (int tick = 0; tick < 12; ++tick) {
        Event(beat, kBeatClockId, 1.0f);
        Run(beat, 100);
    }
    int lastSound = -1;
    for (int f = 100; f < 600; ++f) {
        Run(beat, 1);
        if (Cell(beat, SamplerState::mOutL) != 0.0f) lastSound = f;
    }
    EXPECT_GE(lastSound, 199);
    EXPECT_LE(lastSound, 201);
}

// A clock running long enough to count 2^31 frames keeps its tick period and the loop its sound.
TEST_F(GrainPlayers, BeatLoopFrameCountSaturates) {
    TSModul* beat = Player(MT_BeatLoop, 88200, &Ramp);
    Event(beat, kBeatClockId, 1.0f);
    float* cell = &beat->mpMem->mpOut[G::mSampleCount];
    SetInt(*cell, INT32_MAX - 2);
    Run(beat, 10);
    EXPECT_EQ(IntOf(*cell), INT32_MAX);
    Event(beat, kBeatClockId, 1.0f);
    EXPECT_EQ(IntCell(beat, G::mSamplesPerTick), INT32_MAX);
}

// NaN, infinities and huge values on every audio input, with gates and clocks running: no read
// outside the sample (the address sanitizer watches), readers inside their segments.
TEST_F(GrainPlayers, BadValuesOnEveryInputStayInsideTheSample) {
    const float bad[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e9f};
    const int types[] = {MT_Resynth, MT_PitchFormer, MT_BeatLoop};
    for (int type : types) {
        TSModul* module = Player(type, 3000, &Ramp, 2);
        const std::int32_t gate = type == MT_PitchFormer ? kPitchformerGateId : kGrainResynthGateId;
        for (int k = 0; k < module->mpMem->mNumInputs; ++k) {
            for (float value : bad) {
                for (int q = 0; q < 3; ++q) {
                    module->SetModeQuick(q);
                    Wire(module, k, value);
                    for (int block = 0; block < 30; ++block) {
                        if (type == MT_BeatLoop) {
                            Event(module, kBeatClockId, 1.0f);
                            if (block == 13) Event(module, kBeatResetId, 1.0f);
                        } else if (block % 10 == 0) {
                            Event(module, gate, block == 20 ? -1.0f : 1.0f);
                        }
                        Run(module, 37);
                        for (int base : {G::kReaderA, G::kReaderB}) {
                            const std::int64_t start = ReaderInt(module, base, R::mSegStart);
                            const std::int64_t length = ReaderInt(module, base, R::mSegLength);
                            const std::int32_t pos = ReaderInt(module, base, SamplerState::mPos);
                            ASSERT_GE(start, 0) << type << " in " << k << " = " << value;
                            ASSERT_LE(start + length, 3000) << type << " in " << k << " = " << value;
                            ASSERT_GE(pos, 0) << type << " in " << k << " = " << value;
                            ASSERT_LT(pos, length) << type << " in " << k << " = " << value;
                        }
                    }
                }
            }
            module->mpMem->mppInputs[k] = &ZeroBuffer[0];
        }
    }
}

// The routine choice: three qualities by stereo map by type, quality 3 none.
TEST_F(GrainPlayers, RoutineChoiceByTypeQualityAndStereoMap) {
    std::set<AudioRoutine> routines;
    for (int type : {MT_Resynth, MT_PitchFormer, MT_BeatLoop}) {
        for (int channels = 1; channels <= 2; ++channels) {
            TSModul* module = Player(type, 1000, &Ramp, channels);
            for (int q = 0; q < 4; ++q) {
                module->SetModeQuick(q);
                const AudioRoutine routine = Routine(module);
                if (q == 3) {
                    EXPECT_EQ(routine, nullptr);
                    continue;
                }
                EXPECT_NE(routine, nullptr);
                routines.insert(routine);
            }
        }
    }
    EXPECT_EQ(routines.size(), 18u);
}

} // namespace grainplayerstest
