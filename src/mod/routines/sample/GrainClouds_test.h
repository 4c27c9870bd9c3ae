// What the tests of the grain clouds share: a fixture that makes Grain Clouds on a map of one
// constant sample and Cloud Delays on test rings, feeds their inputs and runs their routines, and
// the check of a voice's grain pool lists.
#pragma once

#include "CloudDelay.h"
#include "GrainCloud.h"
#include "AudioRoutineChooser.h"
#include "EnsembleTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "GrainCloudRandom.h"
#include "GrainSettings.h"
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

// Values that are not ordinary numbers, for feeding inputs and events.
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Saves a 44100 Hz file in which each frame of each channel holds the same value, so inside the
// sample a grain's level does not depend on the frame it reads.
inline void WriteWav(const fs::path& path, int32_t frames, int32_t channels, float value) {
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
    // Links, times and counts are integers kept in float cells, so they are read through IntOf.
    const auto get = [&](std::int32_t g, int f) { return IntOf(cell(P::Slot(g, f))); };
    std::set<std::int32_t> seen, active;
    std::int32_t prev = kNone;
    bool inActive = true;
    std::int32_t lastTime = std::numeric_limits<std::int32_t>::min();
    // When no record is free this is kNone, which the walk below never visits, so the whole chain
    // then counts as active.
    const std::int32_t free = IntOf(cell(S::kFirstFree));
    for (std::int32_t g = IntOf(cell(S::kHead)); g != kNone; g = get(g, grainpool::gNext)) {
        ASSERT_TRUE(g >= 0 && g < S::kCount) << g;
        // Checked before the step to the next record: a loop in the links would otherwise keep the
        // walk from ending, while the failed assertion returns from the function.
        ASSERT_TRUE(seen.insert(g).second) << "a loop in the chain at " << g;
        ASSERT_EQ(get(g, grainpool::gPrev), prev);
        if (g == free) inActive = false;
        // The flag never turns back on, so records from the first free one onward skip the checks
        // of mark and time and are not counted.
        if (inActive) {
            ASSERT_LT(g, IntOf(cell(S::kHighWater))) << "an active grain above the high-water mark";
            active.insert(g);
            ASSERT_GE(get(g, grainpool::mEventTime), lastTime);
            lastTime = get(g, grainpool::mEventTime);
        }
        prev = g;
    }
    // No index came up twice, so kCount visits mean that no record has dropped out of the chain.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(S::kCount));
    ASSERT_EQ(static_cast<int>(active.size()), IntOf(cell(S::kActive)));
    // The pending start holds a record too, so the active part is not empty even when no grain
    // sounds.
    ASSERT_GE(active.size(), 1u);
    std::set<std::int32_t> aged;
    std::int32_t older = kNone;
    for (std::int32_t g = IntOf(cell(S::kOldest)); g != kNone; g = get(g, grainpool::mNewer)) {
        ASSERT_TRUE(aged.insert(g).second);
        ASSERT_EQ(get(g, grainpool::mOlder), older);
        older = g;
    }
    // Here older is the last record reached, so an age list that breaks off early fails.
    ASSERT_EQ(older, IntOf(cell(S::kNewest)));
    ASSERT_EQ(aged, active);
}

// Gives each test its own ensemble, instrument and folder. Make, Cloud and CloudDelay build
// modules in the instrument, Feed ties their inputs to floats of the test, Run steps the audio
// routine, and Cell, Int and Grain look into the voice memory. Call Unfeed before the fed floats
// go out of scope.
class GrainClouds : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitAudioTables());
        folder = fs::temp_directory_path() /
                 ("tessorn_clouds_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before TearDown may have left files under the same test name.
        fs::remove_all(folder);
        fs::create_directories(folder);
        synth = ensemble.mpTopModule->InsertIntoParent(ensemble.mpTopModule->CreateModule(MT_Instrument));
        // A fixed random state makes jittered grains repeat from run to run.
        GrainCloudRandom::SetState(4242);
    }
    void TearDown() override { fs::remove_all(folder); }

    TSModul* Make(int type, int voices = 1) {
        // The voice count belongs to the instrument and has to be set before the module is created
        // in it.
        synth->mpInstr->mVoices = voices;
        TSModul* module = synth->InsertIntoParent(synth->CreateModule(type));
        EXPECT_NE(module->mpMem, nullptr);
        // Cell and Feed need one of the two layouts, so one is made here if creation gave neither.
        if (module->mpMem->mpOut == nullptr && module->mpMem->mppOut == nullptr)
            module->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
        return module;
    }
    // A Grain Cloud with one sample of constant value over all keys and velocities.
    TSModul* Cloud(int voices = 1, int32_t frames = 44100, int channels = 1) {
        TSModul* cloud = Make(MT_GrainCloud, voices);
        // The running number gives each cloud a file of its own, so a second cloud in a test does
        // not overwrite the first one's sample.
        const fs::path file = folder / ("s" + std::to_string(++samples) + ".wav");
        WriteWav(file, frames, channels, 0.5f);
        TFileName name;
        name.SetPath(TStr(file.string().c_str()));
        EXPECT_NE(cloud->mpSampleMap->AddSamples(name.GetFileName(), 0, 127, 0, 127, 60), nullptr);
        cloud->SetModeQuick(1);
        // Comes last, when the map has its entry and the quality is set.
        cloud->UpdateSampleVoiceStates(false);
        return cloud;
    }
    TSModul* CloudDelay(int voices = 1, int frames = 44101) {
        TSModul* delay = Make(MT_CloudDelay, voices);
        // The rings have to be in place before the voice states are updated below.
        delay->mpBuffer = new TestRings(voices, frames);
        delay->SetModeQuick(1);
        delay->UpdateDelayVoiceStates(false);
        return delay;
    }
    // One slot of the voice memory, in either layout: mpOut has one float per slot and ignores the
    // voice, mppOut has a row per slot with one float per voice. The reference also lets a test
    // write the cell.
    static float& Cell(TSModul* m, int slot, int voice = 0) {
        TModuleMem* mem = m->mpMem;
        return mem->mpOut != nullptr ? mem->mpOut[slot] : mem->mppOut[slot][voice];
    }
    static std::int32_t Int(TSModul* m, int slot, int voice = 0) { return IntOf(Cell(m, slot, voice)); }
    template <class S> static float& Grain(TSModul* m, std::int32_t g, int f, int voice = 0) {
        return Cell(m, grainpool::Pool<S>::Slot(g, f), voice);
    }
    static AudioRoutine Routine(TSModul* m) {
        // The choice follows the voice count of the memory, the same count that Event passes on.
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
            // The input points straight at the test's float, so a change to it is seen at once.
            mem->mppInputs[k] = value;
        } else {
            // A row covers whole groups of four, including lanes beyond the voice count. It holds
            // 0.0 until Run copies the value in.
            feeds.emplace_back(static_cast<std::size_t>(mem->mNumGroups * 4), 0.0f);
            mem->mppInputs[k] = feeds.back().data();
            fed.push_back({&feeds.back(), value});
        }
    }
    void Unfeed(TSModul* m) {
        // Inputs go back to the zero buffer first, so that none of this module's points into a row
        // freed below. The rows are dropped for the whole fixture, not per module.
        for (int k = 0; k < m->mpMem->mNumInputs; ++k)
            m->mpMem->mppInputs[k] = ZeroBuffer;
        fed.clear();
        feeds.clear();
    }
    // Runs n samples; `each` after every sample.
    template <class Each> void Run(TSModul* m, int n, Each each) {
        // Chosen once per call, so a change of quality takes effect with the next Run.
        AudioRoutine routine = Routine(m);
        ASSERT_NE(routine, nullptr);
        for (int i = 0; i < n; ++i) {
            // Copied anew before each sample: a value that the callback changes after sample i
            // reaches the routine at sample i + 1.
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
    // Declared after the controller, whose address it takes, and so destroyed before it.
    TEnsemble ensemble{&controller};
    TSModul* synth = nullptr;
    fs::path folder;
    int samples = 0;
    // A deque, because adding a row must not move the earlier ones: fed keeps pointers to them.
    std::deque<std::vector<float>> feeds;
    std::vector<std::pair<std::vector<float>*, float*>> fed;
};

} // namespace graincloudtest
