#include "TSModul.h"

#include "EventProcessorEvents.h"
#include "EventRoutineChoice.h"
#include "ModuleDefinition.h"
#include "EditTestSupport_test.h"
#include "ProcessingTestSupport_test.h"
#include "TInstr.h"
#include "TSrcVar.h"
#include "VoiceStateRoutines.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using proctest::Structure;

namespace {

TEST(ModuleModes, MuteCascadesThroughChildrenAndSendReceivePairs) {
    Structure s;
    TSModul* macro = s.Add(MT_Macro);
    TSModul* inner = s.Add(macro, 170);
    TSModul* mutedBefore = s.Add(macro, 300);
    mutedBefore->Mute();
    macro->SetMute(true);
    EXPECT_TRUE(inner->IsMuted());
    macro->SetMute(false);
    EXPECT_FALSE(inner->IsMuted());
    EXPECT_FALSE(mutedBefore->IsMuted()); // unmuting a macro unmutes everything inside

    TSModul* send = s.Add(MT_Send);
    TSModul* r1 = s.Add(MT_Receive);
    TSModul* r2 = s.Add(MT_Receive);
    r1->mSendName = send->mName;
    r2->mSendName = send->mName;
    send->SetMute(true);
    EXPECT_TRUE(r1->mppOutPort[0]->IsMuted());
    EXPECT_TRUE(r2->mppOutPort[0]->IsMuted());
    send->SetMute(false);
    r1->SetMute(true);
    EXPECT_TRUE(send->mppInPort[0]->IsMuted());
}

TEST(ModuleModes, ForcedMonoCascadesToSwitchableModules) {
    Structure s(4);
    TSModul* macro = s.Add(MT_Macro);
    TSModul* osc = s.Add(macro, 170);      // switchable
    TSModul* send = s.Add(macro, MT_Send); // not switchable
    TSModul* spreader = s.Add(MT_VoiceSpreader);
    macro->ApplyMonoSetting();
    EXPECT_TRUE(macro->IsForcedMono());
    EXPECT_TRUE(osc->IsForcedMono());
    EXPECT_EQ(osc->mpMem->mNumVoices, 1);
    EXPECT_FALSE(send->IsForcedMono());
    spreader->ApplyMonoSetting();
    EXPECT_FALSE(spreader->IsForcedMono());

    macro->ApplyPolySetting();
    EXPECT_FALSE(osc->IsForcedMono());
    EXPECT_EQ(osc->mpMem->mNumVoices, 4);
}

TEST(ModuleModes, AlwaysActiveAndSampleLoadSuspension) {
    Structure s;
    TSModul* osc = s.Add(170);
    osc->SetAlwaysActive(0);
    EXPECT_EQ(s.processing.processingUpdates, 0); // the same value touches nothing
    osc->SetAlwaysActive(1);
    EXPECT_EQ(s.processing.processingUpdates, 1);

    TSModul* sampler = s.Add(220);
    sampler->SetSampleMode(2);
    sampler->SuspendForSampleLoad();
    sampler->SuspendForSampleLoad();
    EXPECT_EQ(sampler->GetMode(), 3);
    sampler->EndSampleLoad();
    EXPECT_EQ(sampler->GetMode(), 2); // the mode saved by the first suspension
    EXPECT_EQ(sampler->mBusy, 0);
}

TEST(ModuleActivity, MutedModulesAndUnboundReceivesActivateNothing) {
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* filter = s.Add(300);
    TSModul* osc = s.Add(170);
    Structure::Connect(osc, 0, filter, 1);
    Structure::Connect(filter, 1, out, 0);
    filter->Mute();
    s.Update();
    EXPECT_TRUE(filter->IsInactive());
    EXPECT_TRUE(osc->IsInactive()); // nothing upstream of a muted module becomes active through it

    TSModul* receive = s.Add(MT_Receive);
    receive->mSendName = "Nowhere";
    TSModul* send = s.Add(MT_Send);
    TSModul* osc2 = s.Add(170);
    Structure::Connect(osc2, 0, send, 0);
    Structure::Connect(receive, 0, out, 1);
    s.Update();
    EXPECT_TRUE(osc2->IsInactive());
    receive->mSendName = send->mName; // now it listens: the oscillator behind the Send runs
    s.Update();
    EXPECT_FALSE(osc2->IsInactive());
}

TEST(ModuleActivity, StoredFlagWordAndTopStructure) {
    Structure s;
    TSModul* macro = s.Add(MT_Macro);
    TSModul* inMacro = s.Add(macro, 170);
    TSModul* instrument = s.Add(MT_Instrument);
    TSModul* inInstrument = s.Add(instrument, 170);
    EXPECT_TRUE(inMacro->IsInTopStructure());
    EXPECT_FALSE(inInstrument->IsInTopStructure());
    EXPECT_FALSE(s.top->IsInTopStructure());

    EXPECT_EQ(TSModul::ResetStoredFlagWord(0xFFFFFFFFu, true), 0x9A10A138u);
    EXPECT_EQ(TSModul::ResetStoredFlagWord(0u, false), 0x0100A018u);

    TSModul* m = inMacro;
    m->mFlags2 = 0xE0;
    // b0 = 0x15, b1: remote (bit 2), remote type 2 (bits 3-4), mode 3 (-> 1), variant;
    // b2: bits 0-1 = 2, bit 2, bit 5, bit 6; b3: bits 2, 4, 5, 6.
    const uint32_t word = 0x15u | (0xF4u << 8) | (0x66u << 16) | (0x74u << 24);
    m->SetFlagsFromStoredWord(word);
    EXPECT_EQ(m->mFlags0, 0x15 | 0x20 | 0x80);
    EXPECT_EQ(m->mFlags1, 1 | 0x04 | 0x10 | 0x20 | 0x80);
    EXPECT_EQ(m->mFlags2, 0xE0 | 0x01 | 0x02 | 0x04 | 0x08 | 0x10);
}

TEST(ModuleActivity, VoiceReductionTakesInstrumentsInTurn) {
    Structure s;
    TSModul* a = s.Add(MT_Instrument);
    TSModul* b = s.Add(MT_Instrument);
    TSModul* single = s.Add(MT_Instrument);
    for (TSModul* i : {a, b, single}) {
        i->SetAutoVoiceReduction(true);
        i->mpInstr->mVoices = 4;
    }
    single->mpInstr->mVoices = 1;
    EXPECT_EQ(s.top->FindVoiceReductionInstrument(nullptr), a);
    EXPECT_EQ(s.top->FindVoiceReductionInstrument(a), b);
    EXPECT_EQ(s.top->FindVoiceReductionInstrument(b), nullptr);
    EXPECT_EQ(s.top->SumCpuLoad(false), 0.0f);
}

// --- Event routine choice

void MonoSampling(TModuleMem*, std::int32_t, float) {}
void PolySampling(TModuleMem*, std::int32_t, float) {}
void Mono(TModuleMem*, std::int32_t, float) {}
void Poly(TModuleMem*, std::int32_t, float) {}

TEST(EventRoutineChoice, TypeRowThenSamplingThenMonoThenPoly) {
    const EventRoutineTables tables{
        [](std::int32_t id) -> EventRoutine { return id == 2 || id == 342 ? &MonoSampling : nullptr; },
        [](std::int32_t id) -> EventRoutine { return id == 3 ? &PolySampling : nullptr; },
        [](std::int32_t id) -> EventRoutine { return id == 4 || id == 3 ? &Mono : nullptr; },
        [](std::int32_t id) -> EventRoutine { return id >= 3 && id <= 5 ? &Poly : nullptr; },
    };
    const EventRoutineTables previous = SetEventRoutineTables(tables);
    Structure s;
    TSModul* plain = s.Add(170); // no definition
    EXPECT_EQ(GetEventFkt(*plain, 1, 2), &MonoSampling);
    EXPECT_EQ(GetEventFkt(*plain, 1, 4), &Mono);
    EXPECT_EQ(GetEventFkt(*plain, 1, 5), nullptr);       // one voice never gets a polyphonic routine
    EXPECT_EQ(GetEventFkt(*plain, 4, 3), &PolySampling); // the sampling switch first
    EXPECT_EQ(GetEventFkt(*plain, 4, 4), &Poly);         // polyphonic never asks the mono table
    EXPECT_EQ(GetEventFkt(*plain, 4, 99), nullptr);      // unknown: takes no events
    // The pick of the type's row comes first.
    TSModul* router = s.Add(MT_Router);
    EXPECT_EQ(GetEventFkt(*router, 1, 342), &MonoRouterUpperEvent);
    EXPECT_EQ(GetEventFkt(*plain, 1, 342), &MonoSampling);

    // The stand-ins serve every known id with the empty routine.
    SetEventRoutineTables(StandInEventRoutineTables());
    EXPECT_EQ(GetEventFkt(*plain, 4, 35), &DoNothing);
    EXPECT_EQ(GetEventFkt(*plain, 1, -1), nullptr);
    SetEventRoutineTables(previous);
    EXPECT_TRUE(IsTableSuspended(1, true, false));
    EXPECT_FALSE(IsTableSuspended(0, true, false));
    EXPECT_TRUE(IsTableSuspended(0, false, false));
}

TEST(EventRoutineChoice, ConnectionsRegisterAndFallToZero) {
    Structure s;
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* adder = s.AddGrowing(MT_Adder, 2);
    TSModul* osc = s.Add(170);
    Structure::Connect(osc, 0, out, 0);
    s.top->ResolveSignalKinds();
    Structure::Connect(adder, 0, osc, 0); // the Adder's events drive "P"
    TSModul* constant = s.Add(MT_Constant);
    Structure::Connect(constant, 0, adder, 0);
    s.Update();
    EXPECT_EQ(adder->mSignalKind, TSModul::kSignalEvent);
    ASSERT_EQ(adder->mpMem->mNumLists, 1);
    ASSERT_EQ(adder->mpMem->mpListLengths[0], 1);
    EXPECT_EQ(adder->mpMem->mpppTargets[0][0], osc->mpMem);
    // The oscillator's pitch input has a routine of its own, and the Adder's list calls it.
    EXPECT_NE(osc->mppInPort[0]->mpEventRoutine, nullptr);
    EXPECT_NE(osc->mppInPort[0]->mpEventRoutine, &DoNothing);
    EXPECT_EQ(adder->mpMem->mppRoutines[0][0], osc->mppInPort[0]->mpEventRoutine);

    // Unwired, the entry leaves the Adder's list at the next update.
    osc->mppInPort[0]->Disconnect(adder->mppOutPort[0]);
    s.Update();
    EXPECT_TRUE(adder->IsInactive());
    EXPECT_EQ(osc->mppInPort[0]->mpEventRoutine, nullptr);
}

// --- Voice states

int gVoiceResets = 0;
int gMonoResets = 0;

TEST(VoiceStates, EveryVoiceOfTheGroupsIsReset) {
    const VoiceStateRoutines previous =
        SetVoiceStateRoutines({[](const TSModul&) { return true; }, [](TSModul&, int) { ++gVoiceResets; },
                               [](TSModul&) { ++gMonoResets; }, nullptr, nullptr});
    Structure s(5);
    // Every sample player binds its own records; a module with state that the installed hooks
    // report (here an oscillator) is reset through them, and its routine stays as it was.
    TSModul* sampler = s.Add(170);
    sampler->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
    gVoiceResets = gMonoResets = 0;
    sampler->UpdateSampleVoiceStates(true);
    EXPECT_EQ(gVoiceResets, 8);
    EXPECT_EQ(gMonoResets, 0);
    EXPECT_EQ(s.processing.routineUpdates, 0);
    sampler->mpMem->FreeArrays(s.ensemble.GetModuleHeap());
    sampler->mpMem->mNumVoices = 1;
    sampler->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
    gVoiceResets = gMonoResets = 0;
    sampler->UpdateSampleVoiceStates(false);
    EXPECT_EQ(gMonoResets, 1);
    EXPECT_EQ(gVoiceResets, 0);
    SetVoiceStateRoutines(previous);

    // Without state nothing is reset; the markers are absent.
    float first = 0.0f;
    float second = 0.0f;
    sampler->GetPlayMarkers(first, second);
    EXPECT_EQ(first, -1000000.0f);
    EXPECT_EQ(second, -1000000.0f);
}

} // namespace

namespace {

// Every instrument of a tree, nested ones too, takes the voice numbers its record stored.
TEST(RuntimeReset, VoiceNumbersAreAppliedThroughTheWholeTree) {
    edittest::EditStructure s;
    TSModul* outer = s.Create(MT_Instrument);
    TSModul* macro = s.Create(outer, MT_Macro);
    TSModul* inner = s.Create(macro, MT_Instrument);
    struct Case {
        TSModul* instrument;
        std::array<int32_t, 4> stored;
        int32_t voices;
        int32_t maxUnison;
    };
    const Case cases[] = {
        {s.top.get(), {0, 2, 1, 1}, 2, 1},
        {outer, {0, 6, 3, 2}, 6, 3},
        {inner, {(1 << 16) | (2 << 8) | 5, 0, 0, 0}, 5, 2}, // an older record's packed counts
    };
    for (const Case& c : cases)
        c.instrument->mpInstr->mStoredVoiceCounts = c.stored; // as the record reader keeps them
    s.top->ApplyVoiceCounts();
    for (const Case& c : cases) {
        EXPECT_EQ(c.instrument->mpInstr->mVoices, c.voices);
        EXPECT_EQ(c.instrument->mpInstr->GetMaxUnison(), c.maxUnison);
    }
}

} // namespace
