#include "TAudioIO.h"

#include "AudioTestSupport_test.h"
#include "ModuleCommands.h"
#include "NInputAudioRoutines.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using audiotest::Engine;
using audiotest::kPlainType;

namespace {

int gTicks = 0;
void CountTick(TModuleMem*) {
    ++gTicks;
}

AudioRoutine TickOfPlainModules(const TSModul& module) {
    return module.mType == kPlainType ? &CountTick : nullptr;
}

AudioRoutine TickOfEveryModule(const TSModul&) {
    return &CountTick;
}

void OtherRoutine(TModuleMem*) {}

// The modules of the process list in order, a Unit Delay's second entry as null.
std::vector<TSModul*> Order(const TAudioIO& audio) {
    std::vector<TSModul*> order;
    const TProcessList& list = audio.GetProcessList();
    for (int i = 0; i < list.Count(); ++i)
        order.push_back(list.IsInputStep(i) ? nullptr : list.GetModule(i));
    return order;
}

TEST(ProcessLists, AUnitDelayHasTwoEntriesThatLeaveTogether) {
    Engine e;
    TSModul* before = e.Enter(kPlainType);
    TSModul* delay = e.Enter(MT_UnitDelay);
    TSModul* after = e.Enter(kPlainType);
    const TProcessList& list = e.audio->GetProcessList();
    ASSERT_EQ(Order(*e.audio), (std::vector<TSModul*>{before, delay, nullptr, after}));
    EXPECT_EQ(list.GetRecord(1), delay->mpMem);
    EXPECT_EQ(list.GetRecord(2), delay->mpMem);
    EXPECT_EQ(list.GetRoutine(2), &MonoCopy); // the second entry copies the input into the state
    EXPECT_EQ(e.audio->GetCalcKernel(2), &MonoCopy);

    // Entering a listed module again leaves exactly one pair.
    e.audio->AddModule(*delay);
    EXPECT_EQ(Order(*e.audio), (std::vector<TSModul*>{before, after, delay, nullptr}));

    e.audio->RemoveModule(delay->mpMem, true);
    EXPECT_EQ(Order(*e.audio), (std::vector<TSModul*>{before, after}));
    EXPECT_TRUE(e.audio->IsRebuildPending());
}

TEST(ProcessLists, UnitDelayEntriesSeparatedByTheOrderLeaveTogether) {
    // Mixer -> Unit Delay -> Mixer, and Mixer -> Audio Out: the delay's main step runs before the
    // mixer, its input step after it.
    Engine e;
    TSModul* out = e.Add(MT_AudioOut);
    TSModul* mixer = e.Add(kPlainType);
    TSModul* delay = e.Add(MT_UnitDelay);
    const int mixerIn = mixer->mNumInPorts - 1;
    mixer->mppInPort[mixerIn]->ConnectFrom(delay->mppOutPort[0]);
    delay->mppInPort[0]->ConnectFrom(mixer->mppOutPort[0]);
    out->mppInPort[0]->ConnectFrom(mixer->mppOutPort[0]);
    e.audio->UpdateProcessing(e.tree->top.get());
    const std::vector<TSModul*> order = Order(*e.audio);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], delay);
    EXPECT_EQ(order[1], mixer);
    EXPECT_EQ(order[2], nullptr);
    // The published chain is the sorted list.
    const TAudioIO::ChainSnapshot& chain = e.audio->GetPublishedChain();
    ASSERT_EQ(chain.Count(), 3u);
    EXPECT_EQ(chain.records[0], delay->mpMem);
    EXPECT_EQ(chain.records[2], delay->mpMem);
    EXPECT_EQ(chain.routines[1], e.audio->GetProcessList().GetRoutine(1));

    e.audio->RemoveModule(delay->mpMem, true);
    EXPECT_EQ(Order(*e.audio), (std::vector<TSModul*>{mixer}));
}

TEST(ProcessLists, ShortListsIgnoreEntriesBeyondTwoHundred) {
    const audiotest::ControlRateChooser chooser({&TickOfPlainModules, &TickOfPlainModules, nullptr});
    Engine e;
    e.audio->SetRoutineChooser(chooser);
    // Three macros hold the modules: a structure has 128 places.
    std::vector<TSModul*> modules;
    for (int m = 0; m < 3; ++m) {
        TSModul* macro = e.tree->Add(e.tree->top.get(), MT_Macro);
        for (int i = 0; i < 67; ++i) {
            TSModul* module = e.tree->Add(macro, kPlainType);
            module->AllocVoiceMemory();
            module->mpMem->SetVoiceLayout(e.tree->ensemble.GetModuleHeap());
            modules.push_back(module);
        }
    }
    for (TSModul* module : modules)
        e.audio->AddModule(*module);
    EXPECT_EQ(e.audio->GetTickListCount(), TAudioIO::kMaxShortList);
    EXPECT_EQ(e.audio->GetClockListCount(), TAudioIO::kMaxShortList);
    EXPECT_EQ(e.audio->GetProcessList().Count(), 201);
    EXPECT_EQ(e.audio->GetTickEntry(199).record, modules[199]->mpMem); // the 201st is not listed

    e.audio->RequestRebuild(true);
    gTicks = 0;
    e.host->Render(1, 1); // the first frame ticks
    EXPECT_EQ(gTicks, 200);

    // A place that becomes free takes the next module entered.
    e.audio->RemoveModule(modules[0]->mpMem, true);
    e.audio->AddModule(*modules[200]);
    EXPECT_EQ(e.audio->GetTickListCount(), TAudioIO::kMaxShortList);
    EXPECT_EQ(e.audio->GetTickEntry(199).record, modules[200]->mpMem);
}

TEST(ProcessLists, AModuleWithoutRoutineMayStillTick) {
    const audiotest::ControlRateChooser chooser({&TickOfEveryModule, nullptr, nullptr});
    Engine e(4); // the meter has no routine: its view reads its input
    e.audio->SetRoutineChooser(chooser);
    TSModul* meter = e.Enter(MT_Meter);
    EXPECT_EQ(e.audio->GetProcessList().Count(), 0);
    EXPECT_EQ(e.audio->GetTickListCount(), 1);

    // Taking it out of the tick list alone needs a new chain snapshot too: the audio thread runs
    // the published copy of the short lists.
    e.audio->RequestRebuild(true);
    EXPECT_EQ(e.audio->GetPublishedChain().ticks.size(), 1u);
    e.audio->RemoveModule(meter->mpMem, true);
    EXPECT_TRUE(e.audio->IsRebuildPending());
    e.audio->RequestRebuild(true);
    EXPECT_TRUE(e.audio->GetPublishedChain().ticks.empty());
}

TEST(ProcessLists, AnUnchangedRoutineRequestsNoRebuild) {
    Engine e;
    TSModul* module = e.Enter(kPlainType);
    e.audio->RequestRebuild(true);
    const std::int64_t rebuilds = e.audio->GetRebuildCount();
    const AudioRoutine routine = e.audio->GetProcessList().GetRoutine(0);

    e.audio->UpdateModuleRoutines(*module, true);
    EXPECT_EQ(e.audio->GetRebuildCount(), rebuilds);
    EXPECT_FALSE(e.audio->IsRebuildPending());

    // A replaced routine is requested without waiting; choosing again puts the chosen one back and
    // rebuilds once.
    e.audio->ReplaceModuleRoutine(*module, &OtherRoutine);
    EXPECT_EQ(e.audio->GetProcessList().GetRoutine(0), &OtherRoutine);
    EXPECT_TRUE(e.audio->IsRebuildPending());
    EXPECT_EQ(e.audio->GetRebuildCount(), rebuilds);
    e.audio->UpdateModuleRoutines(*module, true);
    EXPECT_EQ(e.audio->GetProcessList().GetRoutine(0), routine);
    EXPECT_EQ(e.audio->GetRebuildCount(), rebuilds + 1);
    EXPECT_EQ(e.audio->GetPublishedChain().routines[0], routine);
}

// --- Vector kernels ---

void Sampling24(TModuleMem*) {}
void SamplingAny(TModuleMem*) {}
void Polyphon24(TModuleMem*) {}
void Polyphon58(TModuleMem*) {}
void PolyphonCalc(TModuleMem*) {}
AudioRoutine PickSampling24(const TSModul&) {
    return &Sampling24;
}
AudioRoutine PickSamplingAny(const TSModul&) {
    return &SamplingAny;
}
AudioRoutine PickPolyphon24(const TSModul&) {
    return &Polyphon24;
}
AudioRoutine PickPolyphon58(const TSModul&) {
    return &Polyphon58;
}
AudioRoutine PickPolyphonCalc(const TSModul&) {
    return &PolyphonCalc;
}

// Kernel selectors a test gives: a picker per form (calc, 2-4, 5-8, any), polyphonic then
// sampling; a null picker selects none.
using KernelPick = AudioRoutine (*)(const TSModul&);
struct KernelPicks {
    KernelPick polyphon[4];
    KernelPick sampling[4];
};
class PickedKernelChooser : public ModuleRoutineChooser {
public:
    explicit PickedKernelChooser(const KernelPicks& picks) : mPicks(picks) {}
    AudioRoutine SelectPolyphonKernel(const TSModul& module, KernelForm form) const override {
        return Pick(mPicks.polyphon, module, form);
    }
    AudioRoutine SelectSamplingKernel(const TSModul& module, KernelForm form) const override {
        return Pick(mPicks.sampling, module, form);
    }

private:
    static AudioRoutine Pick(const KernelPick (&picks)[4], const TSModul& module, KernelForm form) {
        const KernelPick pick = picks[static_cast<int>(form)];
        return pick != nullptr ? pick(module) : nullptr;
    }
    KernelPicks mPicks;
};

TEST(RoutineChoice, VectorKernelsByVoiceCountWhenOptimisationIsOn) {
    struct Case {
        int voices;
        KernelPicks picks;
        AudioRoutine expected;
    };
    const Case cases[] = {
        {3,
         {{nullptr, &PickPolyphon24, nullptr, nullptr},
          {nullptr, &PickSampling24, nullptr, &PickSamplingAny}},
         &Sampling24},
        {3,
         {{nullptr, &PickPolyphon24, nullptr, nullptr}, {nullptr, nullptr, nullptr, &PickSamplingAny}},
         &SamplingAny},
        {3,
         {{nullptr, &PickPolyphon24, &PickPolyphon58, nullptr}, {nullptr, nullptr, nullptr, nullptr}},
         &Polyphon24},
        {6,
         {{nullptr, &PickPolyphon24, &PickPolyphon58, nullptr}, {nullptr, nullptr, nullptr, nullptr}},
         &Polyphon58},
    };
    for (const Case& c : cases) {
        const PickedKernelChooser chooser(c.picks);
        Engine e(c.voices);
        e.audio->SetRoutineChooser(chooser);
        TSModul* module = e.Add(MT_Order); // events only: no audio routine of its own
        EXPECT_EQ(ChooseProcessRoutine(*module), nullptr) << "optimisation off";
        e.host->SetOptimization(true);
        EXPECT_EQ(ChooseProcessRoutine(*module), c.expected) << c.voices << " voices";
        EXPECT_EQ(ChooseAudioRoutine(*module), c.expected);
    }
}

TEST(RoutineChoice, TheCalcKernelIsThePlainTwin) {
    const PickedKernelChooser chooser(
        {{&PickPolyphonCalc, &PickPolyphon24, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}});
    Engine e(4);
    e.audio->SetRoutineChooser(chooser);
    e.host->SetOptimization(true);
    TSModul* module = e.Enter(MT_UnitDelay);
    ASSERT_EQ(e.audio->GetProcessList().Count(), 2);
    EXPECT_EQ(e.audio->GetProcessList().GetRoutine(0), &Polyphon24);
    EXPECT_EQ(e.audio->GetCalcKernel(0), &PolyphonCalc);
    EXPECT_EQ(e.audio->GetProcessList().GetRoutine(1), &PolyCopy);
    EXPECT_EQ(e.audio->GetCalcKernel(1), &PolyCopy);
    EXPECT_EQ(ChooseCalcKernel(*module), &PolyphonCalc);
}

TEST(RoutineChoice, PassThroughByVoiceCount) {
    Engine mono(1);
    EXPECT_EQ(ChoosePassThroughRoutine(*mono.Add(kPlainType)), &MonoCopy);
    Engine poly(5);
    EXPECT_EQ(ChoosePassThroughRoutine(*poly.Add(kPlainType)), &PolyCopy);
    // Without value slots there is nothing to copy into.
    TSModul* bare = poly.tree->Add(poly.tree->top.get(), kPlainType);
    EXPECT_EQ(ChoosePassThroughRoutine(*bare), nullptr);
    EXPECT_EQ(ChooseAudioRoutine(*bare), nullptr);
}

// --- Hidden modules ---

// The Audio In and Audio Out that the ensemble registers when they are inserted, with the
// processing update that the history's commands run after each edit.
TEST(HiddenModules, ADroppedModuleIsInactiveUntilAnUpdateFindsItActive) {
    modtest::RecordingObserver controller;
    TEnsemble ensemble(&controller);
    TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
    UndoManager& history = ensemble.GetUndoManager();
    auto create = [&](int type) {
        TSModul* module = top->CreateModule(type);
        history.Execute(std::make_unique<ModulCreateCommand>(module));
        return module;
    };
    TSModul* in = create(MT_AudioIn);
    TSModul* out = create(MT_AudioOut);
    history.Execute(std::make_unique<WireCreateCommand>(out->mppInPort[0], in->mppOutPort[0]));
    TAudioIO& audio = *TAudioIO::Of(ensemble);
    ASSERT_EQ(audio.GetPlayerModule(), in);
    ASSERT_EQ(audio.GetOutputModule(), out);
    ASSERT_FALSE(in->IsInactive());
    ASSERT_FALSE(out->IsInactive());

    audio.SetPlayerModule(nullptr);
    audio.SetOutputModule(nullptr);
    EXPECT_TRUE(in->IsInactive());
    EXPECT_TRUE(out->IsInactive());
    EXPECT_FALSE(in->IsMuted());
    EXPECT_FALSE(out->IsMuted());
    audio.UpdateProcessing(top);
    EXPECT_EQ(audio.GetPlayerModule(), in);
    EXPECT_EQ(audio.GetOutputModule(), out);
    EXPECT_FALSE(in->IsInactive());
    EXPECT_FALSE(out->IsInactive());

    // A deleted output module comes back with the undo and is heard again: the mark lasts only
    // until the next update.
    ModulDeleteCommand::doDelete(&ensemble, out, true);
    EXPECT_EQ(audio.GetOutputModule(), nullptr);
    history.Undo();
    EXPECT_EQ(audio.GetOutputModule(), out);
    EXPECT_FALSE(out->IsInactive());
    EXPECT_FALSE(out->IsMuted());
}

// --- Settings ---

// A settings store of its own for the test, removed afterwards.
class MaxUsageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Audio Test", "Tsn4")); }
    void TearDown() override {
        if (QX::GP::Registry* store = QX::GP::Registry::instance()) store->deleteValue("MaxUsage", false);
        QX::GP::Registry::destroy();
    }
};

TEST_F(MaxUsageTest, OutsideOneToHundredReadsAs95) {
    for (const int stored : {0, 150, -3, 50}) {
        SetSettingInt(TStr("MaxUsage"), stored);
        TAudioIO audio(nullptr);
        EXPECT_EQ(audio.GetMaxUsage(), stored == 50 ? 50 : 95) << stored;
    }
    TAudioIO audio(nullptr);
    audio.SetMaxUsage(0);
    EXPECT_EQ(audio.GetMaxUsage(), 1);
    audio.SetMaxUsage(150);
    EXPECT_EQ(audio.GetMaxUsage(), 100);
    audio.SetMaxUsage(95);
}

} // namespace
