// The grain clouds: the shared random generator, the scheduler, envelopes and stealing of Grain
// Cloud on the samples of its map, Cloud Delay on rings of a delay buffer, the gate and freeze
// inputs, the pool's lists under many grains, long runs of the counters and bad input values.
#include "GrainCloud.h"

#include "AudioRoutineChooser.h"
#include "EnsembleTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "GrainCloudRandom.h"
#include "GrainSettings.h"
#include "GraphCurves.h"
#include "IDelayBuffer.h"
#include "ModuleTypeId.h"
#include "SampleModuleSuite_test.h"
#include "SamplerVoices.h"
#include "SharedTables.h"
#include "TAudioBuf.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TestRings_test.h"
#include "TickRoutineGetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace graincloudtest {

namespace fs = std::filesystem;
using C = GrainCloudState;
using D = GrainDelayState;
using grainpool::kNone;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// --- The random generator

class GrainRandom : public ::testing::Test {
protected:
    void SetUp() override { saved = GrainCloudRandom::State(); }
    void TearDown() override { GrainCloudRandom::SetState(saved); }
    std::uint32_t saved = 0;
};

TEST_F(GrainRandom, DrawsAndSeedsFollowTheMinimalStandardGenerator) {
    GrainCloudRandom::SetState(1);
    EXPECT_EQ(GrainCloudRandom::Uniform(), 16807.0 * std::ldexp(1.0, -31));
    EXPECT_EQ(GrainCloudRandom::State(), 16807u);
    GrainCloudRandom::Uniform();
    EXPECT_EQ(GrainCloudRandom::State(), 282475249u);
    // Triangular: the two new states, read as one unsigned sum.
    GrainCloudRandom::SetState(2147483646u);
    const double a = 2147466840.0, b = 1865008398.0; // 16807 x state mod 2^31 - 1, twice
    EXPECT_DOUBLE_EQ(GrainCloudRandom::Triangular(), (a + b) * std::ldexp(1.0, -32));
    EXPECT_EQ(GrainCloudRandom::State(), 1865008398u);
    // No step for a stepped draw of n <= 1; a bipolar draw of 0 is 0 but steps.
    const struct {
        double (*draw)();
        bool steps;
        double result;
    } cases[] = {
        {[] { return GrainCloudRandom::Stepped(3.0f, 1); }, false, 0.0},
        {[] { return GrainCloudRandom::Stepped(3.0f, 0); }, false, 0.0},
        {[] { return GrainCloudRandom::Stepped(3.0f, -5); }, false, 0.0},
        {[] { return GrainCloudRandom::Bipolar(0.0f); }, true, 0.0},
    };
    for (const auto& c : cases) {
        GrainCloudRandom::SetState(777);
        EXPECT_EQ(c.draw(), c.result);
        EXPECT_EQ(GrainCloudRandom::State() != 777u, c.steps);
    }
    // A clock reading of 0 seeds 1; a seeded state stays.
    GrainCloudRandom::SeedFrom(0);
    EXPECT_EQ(GrainCloudRandom::State(), 1u);
    GrainCloudRandom::SetState(2);
    GrainCloudRandom::SeedIfUnseeded();
    EXPECT_EQ(GrainCloudRandom::State(), 2u);
    GrainCloudRandom::SetState(0);
    GrainCloudRandom::SeedIfUnseeded();
    EXPECT_GT(GrainCloudRandom::State(), 1u);
}

// Stepped(3, 2) gives -3, 0 and 3 with 2/9, 5/9 and 2/9 (chi-square over 10^6 draws, 2 degrees of
// freedom: 13.8 is the 0.1 % point). Bipolar stays within [-x, x).
TEST_F(GrainRandom, SteppedDrawsFollowTheTriangle) {
    GrainCloudRandom::SetState(12345);
    constexpr int kDraws = 1000000;
    int counts[3] = {};
    for (int i = 0; i < kDraws; ++i) {
        const double x = GrainCloudRandom::Stepped(3.0f, 2);
        ASSERT_TRUE(x == -3.0 || x == 0.0 || x == 3.0) << x;
        ++counts[x < 0.0 ? 0 : x == 0.0 ? 1 : 2];
    }
    const double expected[3] = {kDraws * 2.0 / 9.0, kDraws * 5.0 / 9.0, kDraws * 2.0 / 9.0};
    double chi = 0.0;
    for (int k = 0; k < 3; ++k)
        chi += (counts[k] - expected[k]) * (counts[k] - expected[k]) / expected[k];
    EXPECT_LT(chi, 13.8);
    for (int i = 0; i < 10000; ++i) {
        const double x = GrainCloudRandom::Bipolar(2.5f);
        ASSERT_GE(x, -2.5);
        ASSERT_LT(x, 2.5);
    }
}

// --- Modules

void WriteWav(const fs::path& path, int32_t frames, int32_t channels, float value) {
    TAudioFileBufList scratch;
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    TAudioFileBuf maker(nullptr, name.GetFileName(), &scratch);
    maker.GetAudioBuf()->SetFormat(1, 0, 32, channels, 44100, frames, 4);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            maker.GetAudioBuf()->SetSample(f, value, c);
    maker.Save(name.GetFileName());
}

// The pool's lists: one chain through all records with matching back links; the active part from
// the head up to the first free record, ordered by event time, as many as the count says, each
// below the high-water mark; the age list holding exactly the active grains.
template <class S, class Cell> void ExpectPoolLists(Cell cell) {
    using P = grainpool::Pool<S>;
    const auto get = [&](std::int32_t g, int f) { return IntOf(cell(P::Slot(g, f))); };
    std::set<std::int32_t> seen, active;
    std::int32_t prev = kNone;
    bool inActive = true;
    std::int32_t lastTime = std::numeric_limits<std::int32_t>::min();
    const std::int32_t free = IntOf(cell(S::kFirstFree));
    for (std::int32_t g = IntOf(cell(S::kHead)); g != kNone; g = get(g, grainpool::gNext)) {
        ASSERT_TRUE(g >= 0 && g < S::kCount) << g;
        ASSERT_TRUE(seen.insert(g).second) << "a loop in the chain at " << g;
        ASSERT_EQ(get(g, grainpool::gPrev), prev);
        if (g == free) inActive = false;
        if (inActive) {
            ASSERT_LT(g, IntOf(cell(S::kHighWater))) << "an active grain above the high-water mark";
            active.insert(g);
            ASSERT_GE(get(g, grainpool::mEventTime), lastTime);
            lastTime = get(g, grainpool::mEventTime);
        }
        prev = g;
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(S::kCount));
    ASSERT_EQ(static_cast<int>(active.size()), IntOf(cell(S::kActive)));
    ASSERT_GE(active.size(), 1u);
    std::set<std::int32_t> aged;
    std::int32_t older = kNone;
    for (std::int32_t g = IntOf(cell(S::kOldest)); g != kNone; g = get(g, grainpool::mNewer)) {
        ASSERT_TRUE(aged.insert(g).second);
        ASSERT_EQ(get(g, grainpool::mOlder), older);
        older = g;
    }
    ASSERT_EQ(older, IntOf(cell(S::kNewest)));
    ASSERT_EQ(aged, active);
}

class GrainClouds : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitAudioTables());
        folder = fs::temp_directory_path() /
                 ("tessorn_clouds_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        synth = ensemble.mpTopModule->InsertIntoParent(ensemble.mpTopModule->CreateModule(MT_Instrument));
        GrainCloudRandom::SetState(4242);
    }
    void TearDown() override { fs::remove_all(folder); }

    TSModul* Make(int type, int voices = 1) {
        synth->mpInstr->mVoices = voices;
        TSModul* module = synth->InsertIntoParent(synth->CreateModule(type));
        EXPECT_NE(module->mpMem, nullptr);
        if (module->mpMem->mpOut == nullptr && module->mpMem->mppOut == nullptr)
            module->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
        return module;
    }
    // A Grain Cloud with one sample of constant value over all keys and velocities.
    TSModul* Cloud(int voices = 1, int32_t frames = 44100, int channels = 1) {
        TSModul* cloud = Make(MT_GrainCloud, voices);
        const fs::path file = folder / ("s" + std::to_string(++samples) + ".wav");
        WriteWav(file, frames, channels, 0.5f);
        TFileName name;
        name.SetPath(TStr(file.string().c_str()));
        EXPECT_NE(cloud->mpSampleMap->AddSamples(name.GetFileName(), 0, 127, 0, 127, 60), nullptr);
        cloud->SetModeQuick(1);
        cloud->UpdateSampleVoiceStates(false);
        return cloud;
    }
    TSModul* CloudDelay(int voices = 1, int frames = 44101) {
        TSModul* delay = Make(MT_CloudDelay, voices);
        delay->mpBuffer = new TestRings(voices, frames);
        delay->SetModeQuick(1);
        delay->UpdateDelayVoiceStates(false);
        return delay;
    }
    static float& Cell(TSModul* m, int slot, int voice = 0) {
        TModuleMem* mem = m->mpMem;
        return mem->mpOut != nullptr ? mem->mpOut[slot] : mem->mppOut[slot][voice];
    }
    static std::int32_t Int(TSModul* m, int slot, int voice = 0) { return IntOf(Cell(m, slot, voice)); }
    template <class S> static float& Grain(TSModul* m, std::int32_t g, int f, int voice = 0) {
        return Cell(m, grainpool::Pool<S>::Slot(g, f), voice);
    }
    static AudioRoutine Routine(TSModul* m) {
        return m->mpMem->mNumVoices > 1 ? ChoosePolySamplingRoutine(*m) : ChooseMonoSamplingRoutine(*m);
    }
    void Event(TSModul* m, std::int32_t id, float value, int voice = 0) {
        EventRoutine routine = GetEventFkt(*m, m->mpMem->mNumVoices, id);
        ASSERT_NE(routine, nullptr) << id;
        routine(m->mpMem, voice, value);
    }
    // Feeds input k from a value of the test (every voice reads it).
    void Feed(TSModul* m, int k, float* value) {
        TModuleMem* mem = m->mpMem;
        if (mem->mpOut != nullptr) {
            mem->mppInputs[k] = value;
        } else {
            feeds.emplace_back(static_cast<std::size_t>(mem->mNumGroups * 4), 0.0f);
            mem->mppInputs[k] = feeds.back().data();
            fed.push_back({&feeds.back(), value});
        }
    }
    void Unfeed(TSModul* m) {
        for (int k = 0; k < m->mpMem->mNumInputs; ++k)
            m->mpMem->mppInputs[k] = ZeroBuffer;
        fed.clear();
        feeds.clear();
    }
    // Runs n samples; `each` after every sample.
    template <class Each> void Run(TSModul* m, int n, Each each) {
        AudioRoutine routine = Routine(m);
        ASSERT_NE(routine, nullptr);
        for (int i = 0; i < n; ++i) {
            for (auto& [cells, value] : fed)
                std::fill(cells->begin(), cells->end(), *value);
            routine(m->mpMem);
            each(i);
        }
    }
    void Run(TSModul* m, int n) {
        Run(m, n, [](int) {});
    }

    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
    TSModul* synth = nullptr;
    fs::path folder;
    int samples = 0;
    std::deque<std::vector<float>> feeds;
    std::vector<std::pair<std::vector<float>*, float*>> fed;
};

// Inputs unconnected: the first grain starts on the first sample at pitch 60 from frame 0, 20 ms
// long (4 ms attack, 12 ms sustain, 4 ms decay), the next 20 ms later.
TEST_F(GrainClouds, GrainCloudDefaultsStartGrainsOf20MsEvery20Ms) {
    TSModul* cloud = Cloud();
    std::vector<int> starts;
    std::int32_t newest = -2;
    Run(cloud, 2000, [&](int i) {
        // A start schedules a new pending record: the newest of the age list changes.
        if (Int(cloud, C::mNewest) != newest) {
            newest = Int(cloud, C::mNewest);
            starts.push_back(i);
        }
        if (i == 0) {
            const std::int32_t g = 0; // record 0 is the first pending start
            EXPECT_EQ(IntOf(Grain<C>(cloud, g, grainpool::mStage)), 1);
            EXPECT_NEAR(Grain<C>(cloud, g, grainpool::mAttackLen), 176.4f, 1e-3f);
            EXPECT_NEAR(Grain<C>(cloud, g, grainpool::mSustainLen), 529.2f, 1e-3f);
            EXPECT_NEAR(Grain<C>(cloud, g, grainpool::mDecayLen), 176.4f, 1e-3f);
            EXPECT_EQ(Cell(cloud, C::mPitch), 60.0f);
            EXPECT_EQ(IntOf(Grain<C>(cloud, g, C::gSegStart)), 0);
            EXPECT_EQ(Cell(cloud, C::mGrainTrig), 1.0f);
            EXPECT_NEAR(Cell(cloud, C::mGrainLen), 20.0f, 1e-4f);
            EXPECT_NEAR(Cell(cloud, C::mLen), 1000.0f, 1e-3f);
            EXPECT_EQ(Int(cloud, C::mNextDistance), 882);
            EXPECT_EQ(Int(cloud, C::mNextEventTime), 176);
        }
    });
    EXPECT_EQ(starts, (std::vector<int>{0, 882, 1764}));
    EXPECT_EQ(Int(cloud, C::mClock), 2000);
    EXPECT_GT(Cell(cloud, C::mOutL), 0.0f);
}

// The events of a grain start, through the cloud's event outputs: "GTr" 1.0, then "Len" from the
// sample chosen for the grain, then "GLn"; nothing else in that sample.
std::vector<std::pair<const TModuleMem*, float>> gStartEvents;
void RecordStartEvent(TModuleMem* target, std::int32_t, float value) {
    gStartEvents.emplace_back(target, value);
}

TEST_F(GrainClouds, AGrainStartSendsTriggerThenLengthOfSampleThenGrainLength) {
    TSModul* cloud = Cloud();
    // One listening module per output list: 0 "Len", 1 "GTr", 2 "GLn".
    TModuleMem* targets[3] = {};
    for (int list = 0; list < 3; ++list) {
        TSModul* listener = Make(MT_Sawtooth);
        listener->mFlags0 &=
            static_cast<std::uint8_t>(~(TSModul::kF0Inactive | TSModul::kF0InactiveCandidate));
        targets[list] = listener->mpMem;
        ASSERT_TRUE(cloud->mpMem->AddTarget(list, &RecordStartEvent, targets[list]));
    }
    gStartEvents.clear();
    Run(cloud, 1);
    ASSERT_EQ(gStartEvents.size(), 3u);
    EXPECT_EQ(gStartEvents[0].first, targets[1]);
    EXPECT_EQ(gStartEvents[0].second, 1.0f);
    EXPECT_EQ(gStartEvents[1].first, targets[0]);
    EXPECT_NEAR(gStartEvents[1].second, 1000.0f, 1e-3f);
    EXPECT_EQ(gStartEvents[2].first, targets[2]);
    EXPECT_NEAR(gStartEvents[2].second, 20.0f, 1e-4f);
    // The next start, 882 samples later, sends the same three in the same order.
    gStartEvents.clear();
    Run(cloud, 882);
    std::vector<const TModuleMem*> order;
    for (const auto& [target, value] : gStartEvents)
        if (target != targets[1] || value == 1.0f) order.push_back(target);
    EXPECT_EQ(order, (std::vector<const TModuleMem*>{targets[1], targets[0], targets[2]}));
}

// An entry that asks for its analysis has it made when the cloud is bound; its grains then start
// on the marks and last from mark to mark (here whole periods of a 100-frame sawtooth), where the
// same entry without the analysis starts at the Pos frame and lasts the 20 ms of Len.
TEST_F(GrainClouds, GrainsFollowTheAnalysisMarksOfTheirEntry) {
    for (const bool wanted : {false, true}) {
        TSModul* cloud = Make(MT_GrainCloud);
        const fs::path file = folder / (wanted ? "saw_marks.wav" : "saw_plain.wav");
        samplemodules::WriteWav(file, 44100, 1, 44100, [](int32_t f, int32_t) {
            return static_cast<float>(f % 100) / 50.0f - 1.0f;
        });
        TFileName name;
        name.SetPath(TStr(file.string().c_str()));
        TAudioFileMapEntry* entry = cloud->mpSampleMap->AddSamples(name.GetFileName(), 0, 127, 0, 127, 60);
        ASSERT_NE(entry, nullptr);
        entry->SetAnalysisWanted(wanted ? 1 : 0);
        cloud->SetModeQuick(1);
        cloud->UpdateSampleVoiceStates(false);
        IAudioAnalysis* analysis = entry->GetAudioData()->GetAnalysisIfAny();
        ASSERT_EQ(analysis != nullptr, wanted);
        float pos = 123.4f; // frame 5441
        Feed(cloud, kCloudPos, &pos);
        Run(cloud, 1);
        const std::int32_t start = IntOf(Grain<C>(cloud, 0, C::gSegStart));
        const double lengthFrames = Cell(cloud, C::mGrainLen) * 44.1;
        if (!wanted) {
            EXPECT_EQ(start, 5441);
            EXPECT_NEAR(lengthFrames, 882.0, 1e-2);
        } else {
            const std::int32_t* marks = analysis->GetMarkTable();
            const std::set<std::int32_t> markSet(marks, marks + analysis->GetNumFrames());
            EXPECT_EQ(markSet.count(start), 1u) << start;
            EXPECT_LE(start, 5441);
            EXPECT_GT(start, 5441 - 2 * analysis->GetBlockLength());
            EXPECT_GE(lengthFrames, 700.0);
            EXPECT_NEAR(lengthFrames / 100.0, std::round(lengthFrames / 100.0), 0.03) << lengthFrames;
        }
        Unfeed(cloud);
    }
}

// Att and Dec 0.7 scale to 0.5 each; 4 active grains scale the amplitude by 0.5, 1 by 1/sqrt(2).
TEST_F(GrainClouds, EnvelopeFractionsAndGrainCorrection) {
    TSModul* cloud = Cloud();
    float att = 0.7f, dec = 0.7f, dist = 1.0f;
    Feed(cloud, kCloudAtt, &att);
    Feed(cloud, kCloudDec, &dec);
    Feed(cloud, kCloudDist, &dist);
    std::vector<float> gains;
    std::int32_t newest = -2;
    Run(cloud, 200, [&](int) {
        // A start schedules a new pending record; the grain just started is the one before it.
        if (Int(cloud, C::mNewest) == newest) return;
        newest = Int(cloud, C::mNewest);
        const std::int32_t started = IntOf(Grain<C>(cloud, newest, grainpool::mOlder));
        ASSERT_NE(started, kNone);
        gains.push_back(Grain<C>(cloud, started, grainpool::gGainL));
        EXPECT_NEAR(Grain<C>(cloud, started, grainpool::mAttackLen), 441.0f, 1e-3f);
        EXPECT_NEAR(Grain<C>(cloud, started, grainpool::mSustainLen), 0.0f, 1e-3f);
    });
    ASSERT_GE(gains.size(), 4u);
    // Pan law at the centre: 0.75; entry gain 1.
    EXPECT_NEAR(gains[0], 0.75f * 0.70710677f, 1e-6f);
    EXPECT_NEAR(gains[3], 0.75f * 0.5f, 1e-6f);
    Unfeed(cloud);
}

// Every start reads the module's grain settings through the voice's references: with the
// correction off the amplitude is the pan law alone, however many grains sound.
TEST_F(GrainClouds, StartsReadTheCorrectionSetting) {
    const auto check = [&](auto layout, TSModul* m, int distInput) {
        using S = decltype(layout);
        ASSERT_NE(m->mpVoiceAux, nullptr);
        m->mpVoiceAux->correction = 0;
        float dist = 1.0f;
        Feed(m, distInput, &dist);
        std::int32_t newest = -2;
        int starts = 0;
        Run(m, 4000, [&](int) {
            if (Int(m, S::mNewest) == newest) return;
            newest = Int(m, S::mNewest);
            const std::int32_t started = IntOf(Grain<S>(m, newest, grainpool::mOlder));
            ASSERT_NE(started, kNone);
            ++starts;
            EXPECT_EQ(Grain<S>(m, started, grainpool::gGainL), 0.75f) << m->mType;
        });
        EXPECT_GT(starts, 50) << m->mType;
        Unfeed(m);
    };
    check(C{}, Cloud(), kCloudDist);
    check(D{}, CloudDelay(), kDelayDist);
}

// Gate -1 suppresses starts; 0.5 lifts it, starts the pending grain on the next sample and sets the
// lookup velocity to 63.5.
TEST_F(GrainClouds, GateSuppressesAndPullsTheNextStart) {
    TSModul* cloud = Cloud();
    Run(cloud, 10);
    Event(cloud, kGrainCloudGateId, -1.0f);
    const std::int32_t newest = Int(cloud, C::mNewest);
    Run(cloud, 3000);
    EXPECT_EQ(Int(cloud, C::mNewest), newest) << "no start while suppressed";
    Event(cloud, kGrainCloudGateId, -0.5f);
    EXPECT_EQ(Int(cloud, C::mSuppress), 0);
    Event(cloud, kGrainCloudGateId, 0.5f);
    EXPECT_EQ(Cell(cloud, C::mVelocity), 63.5f);
    EXPECT_EQ(Int(cloud, C::mNextEventTime), Int(cloud, C::mClock));
    const std::int32_t active = Int(cloud, C::mActiveCount);
    Run(cloud, 1);
    EXPECT_EQ(Int(cloud, C::mActiveCount), active + 1) << "the pending grain started and a new one waits";
    EXPECT_EQ(Cell(cloud, C::mGrainTrig), 1.0f);
}

// Many long grains: the lists stay sound at every sample; lowering the maximum from 128 to 1
// releases every older grain at the next start, and they end within 64 samples.
TEST_F(GrainClouds, PoolListsUnderManyGrainsAndALoweredMaximum) {
    TSModul* cloud = Cloud(5);
    float dist = 0.05f, len = 400.0f, dec = 0.5f;
    Feed(cloud, kCloudDist, &dist);
    Feed(cloud, kCloudLen, &len);
    Feed(cloud, kCloudDec, &dec);
    cloud->SetGrainResolution(128);
    int most = 0;
    Run(cloud, 3000, [&](int) {
        for (int v = 0; v < 5; ++v)
            ExpectPoolLists<C>([&](int slot) -> float& { return Cell(cloud, slot, v); });
        most = std::max(most, Int(cloud, C::mActiveCount, 4));
    });
    EXPECT_GE(most, 128);
    EXPECT_LE(most, C::kCount);
    cloud->SetGrainResolution(1);
    dist = 100.0f;
    int after = 0;
    Run(cloud, 80, [&](int i) {
        for (int v = 0; v < 5; ++v)
            ExpectPoolLists<C>([&](int slot) -> float& { return Cell(cloud, slot, v); });
        if (i == 70) after = Int(cloud, C::mActiveCount, 2);
    });
    EXPECT_EQ(after, 2) << "the grain started last and the pending start";
    Unfeed(cloud);
}

// Cloud Delay with only In: 30 ms grains every 20 ms at ratio 1 with delay 0.
TEST_F(GrainClouds, CloudDelayDefaults) {
    TSModul* delay = CloudDelay();
    float in = 0.25f;
    Feed(delay, kDelayIn, &in);
    ASSERT_NEAR(Cell(delay, D::mSamplesPerMs), 44.1f, 1e-4f);
    Run(delay, 1);
    EXPECT_NEAR(Cell(delay, D::mGrainLen), 30.0f, 1e-4f);
    EXPECT_EQ(Cell(delay, D::mDlyOut), 0.0f);
    EXPECT_EQ(Int(delay, D::mNextDistance), 882);
    EXPECT_EQ(Grain<D>(delay, 0, D::mReadRate), 1.0f);
    EXPECT_EQ(Int(delay, D::mGrainSpan), 1323);
    // The grain reads the ring: once it has passed the frames never written it sounds In.
    Run(delay, 44100 + 882 * 2);
    EXPECT_GT(Cell(delay, D::mOutL), 0.0f);
    Unfeed(delay);
}

// Dly beyond the buffer: ring - 1 samples, reported in ms; Frz 1 stops the ring, 0 resumes.
TEST_F(GrainClouds, CloudDelayClampsTheDelayAndFreezes) {
    TSModul* delay = CloudDelay(1, 4411);
    float in = 0.0f, dly = 5000.0f;
    Feed(delay, kDelayIn, &in);
    Feed(delay, kDelayDly, &dly);
    Run(delay, 1);
    const std::int32_t ring = Int(delay, D::mRingSize);
    EXPECT_EQ(ring, 4410);
    EXPECT_EQ(Int(delay, D::mDelay), ring - 1);
    EXPECT_NEAR(Cell(delay, D::mDlyOut), (ring - 1) / 44.1f, 1e-3f);
    IAudioBuf* buffer = delay->mpBuffer->GetVoiceBuffer(0);
    const auto* frames = static_cast<const float*>(buffer->GetSampleAddress(0, 0));
    in = 1.0f;
    Event(delay, kCloudDelayFreezeId, 1.0f);
    const std::int32_t w = Int(delay, D::mWritePos);
    Run(delay, 100);
    EXPECT_EQ(Int(delay, D::mWritePos), w);
    for (int i = 0; i < ring; ++i)
        ASSERT_EQ(frames[i], 0.0f) << i;
    Event(delay, kCloudDelayFreezeId, 0.0f);
    Run(delay, 1);
    EXPECT_EQ(Int(delay, D::mWritePos), w + 1);
    EXPECT_EQ(frames[w % ring], 1.0f);
    Event(delay, kCloudDelayFreezeId, 0.001f);
    EXPECT_EQ(Int(delay, D::mFreeze), 1);
    Unfeed(delay);
}

// The curve of the ring: one frame per column from the oldest at the left to the newest at the
// right; a frozen ring keeps the curve drawn before; no ring, or one shorter than the view, draws
// no points.
TEST_F(GrainClouds, CloudDelayCurve) {
    for (const int voices : {1, 3}) {
        TSModul* delay = CloudDelay(voices, 101);
        ASSERT_EQ(Int(delay, D::mRingSize), 100);
        // The module is inactive here (nothing takes its output): the getters answer for it.
        GraphRoutine curve = voices > 1 ? GetPolyGraphRoutine(*delay) : GetMonoGraphRoutine(*delay);
        ASSERT_NE(curve, nullptr);
        // Sample k records k / 1000: 250 samples leave frames 150 to 249 in the ring.
        float in = 0.0f;
        Feed(delay, kDelayIn, &in);
        Run(delay, 250, [&](int i) { in = static_cast<float>(i + 1) * 0.001f; });
        std::vector<float> values(25, -7.0f);
        curve(delay->mpMem, values.data(), 25, 201);
        const auto sampleOf = [](float y) { return std::lround((y / 100.0 - 1.0) * 1000.0); };
        EXPECT_GE(sampleOf(values[0]), 150);
        EXPECT_LT(sampleOf(values[0]), 158);
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_EQ(sampleOf(values[i]) - sampleOf(values[i - 1]), 4) << voices << " column " << i;
        EXPECT_GE(sampleOf(values.back()), 242);

        Event(delay, kCloudDelayFreezeId, 1.0f, voices - 1);
        Run(delay, 30, [&](int) { in = -0.5f; });
        std::vector<float> frozen(25, -7.0f);
        curve(delay->mpMem, frozen.data(), 25, 201);
        EXPECT_EQ(frozen, std::vector<float>(25, -7.0f));
        Event(delay, kCloudDelayFreezeId, 0.0f, voices - 1);
        curve(delay->mpMem, frozen.data(), 25, 201);
        EXPECT_EQ(frozen, values);

        std::vector<float> wide(101, -7.0f);
        curve(delay->mpMem, wide.data(), 101, 201);
        EXPECT_EQ(wide, std::vector<float>(101, kNoPoint));
        Unfeed(delay);
    }
    TSModul* empty = Make(MT_CloudDelay);
    empty->UpdateDelayVoiceStates(false);
    std::vector<float> values(10, -7.0f);
    GetMonoGraphRoutine (*empty)(empty->mpMem, values.data(), 10, 100);
    EXPECT_EQ(values, std::vector<float>(10, kNoPoint));
}

// A voice without a ring: silence, nothing recorded, no grain scheduled.
TEST_F(GrainClouds, CloudDelayWithoutRingIsSilent) {
    TSModul* delay = Make(MT_CloudDelay);
    delay->UpdateDelayVoiceStates(false);
    EXPECT_EQ(Int(delay, D::mRingSize), 0);
    float in = 1.0f;
    Feed(delay, kDelayIn, &in);
    Run(delay, 100, [&](int) { ASSERT_EQ(Cell(delay, D::mOutL), 0.0f); });
    EXPECT_EQ(Int(delay, D::mClock), 0);
    Unfeed(delay);
}

// Counters near 2^31: a voice that has run for hours goes on starting a grain every 20 ms.
TEST_F(GrainClouds, CountersStayInRangeAfterLongRuns) {
    const struct { int type; } cases[] = {{MT_GrainCloud}, {MT_CloudDelay}};
    for (const auto& c : cases) {
        TSModul* m = c.type == MT_GrainCloud ? Cloud() : CloudDelay(1, 4411);
        const bool isCloud = c.type == MT_GrainCloud;
        const int clockSlot = isCloud ? int{C::mClock} : int{D::mClock};
        const int nextSlot = isCloud ? int{C::mNextEventTime} : int{D::mNextEventTime};
        const int trigSlot = isCloud ? int{C::mGrainTrig} : int{D::mGrainTrig};
        Run(m, 10);
        // The state as hours of running leave it: every time moved on by the same amount (a
        // whole number of rings for the ring positions).
        const std::int32_t shift = 2147478000 - Int(m, clockSlot);
        SetInt(Cell(m, clockSlot), Int(m, clockSlot) + shift);
        SetInt(Cell(m, nextSlot), Int(m, nextSlot) + shift);
        for (std::int32_t g = 0; g < 192; ++g) {
            float& t =
                isCloud ? Grain<C>(m, g, grainpool::mEventTime) : Grain<D>(m, g, grainpool::mEventTime);
            if (IntOf(t) != 0) SetInt(t, IntOf(t) + shift);
        }
        if (!isCloud) {
            const std::int32_t rings = 2147478000 / 4410;
            SetInt(Cell(m, D::mWritePos), Int(m, D::mWritePos) + rings * 4410);
            for (std::int32_t g = 0; g < 192; ++g)
                SetInt(Grain<D>(m, g, D::mReadIndex), IntOf(Grain<D>(m, g, D::mReadIndex)) + rings * 4410);
        }
        int starts = 0;
        float last = 0.0f;
        Run(m, 882 * 5, [&](int) {
            ASSERT_GE(Int(m, clockSlot), 0);
            if (Cell(m, trigSlot) == 1.0f && last != 1.0f) ++starts;
            last = Cell(m, trigSlot);
            if (!isCloud) {
                ASSERT_GE(Int(m, D::mWritePos), 0);
            }
        });
        EXPECT_GE(starts, 4) << c.type;
        EXPECT_LE(starts, 6) << c.type;
    }
}

// NaN, infinities and huge values on every audio input never read outside a sample, a ring or the
// pool (run under the host build's sanitizers).
TEST_F(GrainClouds, BadInputValuesOnEveryInput) {
    const float values[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e9f, -3e9f};
    for (const int type : {MT_GrainCloud, MT_CloudDelay}) {
        for (const int voices : {1, 3}) {
            TSModul* m = type == MT_GrainCloud ? Cloud(voices, 500, 2) : CloudDelay(voices, 2000);
            for (int q = 0; q < 3; ++q) {
                m->SetModeQuick(q);
                for (const float bad : values) {
                    for (int k = 0; k < 16; ++k) {
                        float value = bad, other = 1.0f;
                        for (int j = 0; j < 16; ++j)
                            Feed(m, j, j == k ? &value : &other);
                        Run(m, 120);
                        Unfeed(m);
                        for (int v = 0; v < voices; ++v) {
                            if (type == MT_GrainCloud)
                                ExpectPoolLists<C>([&](int slot) -> float& { return Cell(m, slot, v); });
                            else
                                ExpectPoolLists<D>([&](int slot) -> float& { return Cell(m, slot, v); });
                        }
                    }
                }
            }
        }
    }
}

// The outputs of busy clouds, bit for bit: one- and two-channel maps and the ring, every quality, a
// memory of one voice and ones of four, five (whose last group has three voices that do not exist),
// twelve and sixteen voices (rows 4, 8, 12 and 16 floats apart), grains going forward and backward
// with slides up and down, jitter everywhere, grains reaching the ends of a short sample and a
// maximum low enough that starts steal. The sums keep the order of each voice's
// time list. The checksums are those of the outputs as these routines computed them one grain after
// the other.
std::uint64_t HashBits(std::uint64_t hash, float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    for (int b = 0; b < 4; ++b) {
        hash ^= (bits >> (8 * b)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

TEST_F(GrainClouds, BusyCloudsGiveTheSameOutputsBitForBit) {
    struct Case {
        int type;
        int channels;
        int voices;
        std::uint64_t hashes[3]; // by quality
    };
    const Case cases[] = {
        {MT_GrainCloud, 1, 1, {0xd1348680a11aac69, 0xdb7443ebc1a2fe08, 0xf83915c83340a6f1}},
        {MT_GrainCloud, 2, 5, {0x96187bddfb03a38c, 0x343b88a578bc3999, 0xc77fdea908cb6405}},
        {MT_GrainCloud, 1, 5, {0xd85004f997a0a4af, 0xd01e581a18653cc4, 0x6fd1376072af8f03}},
        {MT_GrainCloud, 2, 4, {0x0fafb7133e05e73a, 0xb1b76eb1161b73ac, 0x7bdcace0d447461b}},
        {MT_GrainCloud, 1, 12, {0x5186d96ad81dae4a, 0xb7e8b29464cf0f7e, 0xb0eef6bd8dfd128d}},
        {MT_GrainCloud, 2, 16, {0xadebc9b8c64383b2, 0x1d7718bf3c267bcf, 0x5ae611bcbd6c22b8}},
        {MT_CloudDelay, 1, 1, {0xb338b489fe5a8d98, 0x331f5b270860d888, 0xb9fd12d176a613b0}},
        {MT_CloudDelay, 1, 5, {0xaf6941873ea36dca, 0x4786a71e5a3a9bbf, 0xd7f77fede2a34744}},
    };
    for (const Case& c : cases) {
        for (int q = 0; q < 3; ++q) {
            GrainCloudRandom::SetState(99 + q);
            TSModul* m = nullptr;
            if (c.type == MT_GrainCloud) {
                m = Make(MT_GrainCloud, c.voices);
                const fs::path file = folder / ("busy" + std::to_string(++samples) + ".wav");
                samplemodules::WriteWav(file, 1500, c.channels, 44100, [](int32_t f, int32_t ch) {
                    return std::sin(0.05f * static_cast<float>(f) * static_cast<float>(ch + 1)) *
                           (0.5f + 0.0002f * static_cast<float>(f));
                });
                TFileName name;
                name.SetPath(TStr(file.string().c_str()));
                ASSERT_NE(m->mpSampleMap->AddSamples(name.GetFileName(), 0, 127, 0, 127, 60), nullptr);
            } else {
                m = Make(MT_CloudDelay, c.voices);
                m->mpBuffer = new TestRings(c.voices, 2205);
            }
            m->SetModeQuick(q);
            if (c.type == MT_GrainCloud)
                m->UpdateSampleVoiceStates(false);
            else
                m->UpdateDelayVoiceStates(false);
            m->SetGrainResolution(12);
            const bool cloud = c.type == MT_GrainCloud;
            float pitch = 62.0f, df = 1.0f, pj = 3.0f, ps = 5.0f, pos = 20.0f, psj = 15.0f, dist = 0.7f,
                  disj = 0.5f, len = 30.0f, lnj = 20.0f, att = 0.3f, dec = 0.4f, pan = 0.2f, pnj = 0.8f,
                  amp = 0.9f, dly = 12.0f, dlj = 10.0f, in = 0.0f;
            if (cloud) {
                Feed(m, kCloudP, &pitch);
                Feed(m, kCloudDF, &df);
                Feed(m, kCloudPJ, &pj);
                Feed(m, kCloudPS, &ps);
                Feed(m, kCloudPos, &pos);
                Feed(m, kCloudPsJ, &psj);
                Feed(m, kCloudDist, &dist);
                Feed(m, kCloudDisJ, &disj);
                Feed(m, kCloudLen, &len);
                Feed(m, kCloudLnJ, &lnj);
                Feed(m, kCloudAtt, &att);
                Feed(m, kCloudDec, &dec);
                Feed(m, kCloudPan, &pan);
                Feed(m, kCloudPnJ, &pnj);
                Feed(m, kCloudA, &amp);
            } else {
                pitch = 3.0f;
                Feed(m, kDelayP, &pitch);
                Feed(m, kDelayDF, &df);
                Feed(m, kDelayPJ, &pj);
                Feed(m, kDelayPS, &ps);
                Feed(m, kDelayDly, &dly);
                Feed(m, kDelayDlJ, &dlj);
                Feed(m, kDelayLen, &len);
                Feed(m, kDelayLnJ, &lnj);
                Feed(m, kDelayAtt, &att);
                Feed(m, kDelayDec, &dec);
                Feed(m, kDelayDist, &dist);
                Feed(m, kDelayDisJ, &disj);
                Feed(m, kDelayPan, &pan);
                Feed(m, kDelayPnJ, &pnj);
                Feed(m, kDelayA, &amp);
                Feed(m, kDelayIn, &in);
            }
            const int outL = cloud ? int{C::mOutL} : int{D::mOutL};
            const int outR = cloud ? int{C::mOutR} : int{D::mOutR};
            std::uint64_t hash = 0xCBF29CE484222325ull;
            int sounding = 0;
            Run(m, 6000, [&](int i) {
                // Direction and slide turn over every 700 samples; the input is a slow saw.
                df = (i / 700) % 2 == 0 ? 1.0f : -1.0f;
                ps = (i / 1100) % 2 == 0 ? 5.0f : -7.0f;
                in = static_cast<float>(i % 313) / 313.0f - 0.5f;
                for (int v = 0; v < c.voices; ++v) {
                    hash = HashBits(hash, Cell(m, outL, v));
                    hash = HashBits(hash, Cell(m, outR, v));
                    if (std::fabs(Cell(m, outL, v)) > 1e-3f && std::fabs(Cell(m, outR, v)) > 1e-3f)
                        ++sounding;
                }
            });
            EXPECT_GT(sounding, 6000 * c.voices / 2) << "the clouds sound most of the time";
            EXPECT_EQ(hash, c.hashes[q])
                << "type " << c.type << ", " << c.channels << " channels, " << c.voices << " voices, quality "
                << q << std::hex << ": 0x" << hash;
            Unfeed(m);
        }
    }
}

// Routine choice: by quality (3: none) and, for Grain Cloud, the stereo map.
TEST_F(GrainClouds, RoutineChoice) {
    TSModul* mono = Cloud(1, 100, 1);
    TSModul* stereo = Cloud(1, 100, 2);
    TSModul* delay = CloudDelay(1, 100);
    std::set<AudioRoutine> routines;
    for (int q = 0; q < 4; ++q) {
        for (TSModul* m : {mono, stereo, delay}) {
            m->SetModeQuick(q);
            const AudioRoutine r = Routine(m);
            EXPECT_EQ(r == nullptr, q == 3) << m->mType << " " << q;
            if (r != nullptr) routines.insert(r);
        }
    }
    EXPECT_EQ(routines.size(), 9u);
}

} // namespace graincloudtest
