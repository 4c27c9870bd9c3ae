#include "SnapshotEvents.h"

#include "EditTestSupport_test.h"
#include "EventDispatcher.h"
#include "EventRoutineChoice.h"
#include "ModuleCommands.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSnapBank.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using edittest::EditStructure;

namespace snapshotevents_test {

// What the targets received: (event output, value), in order.
using Sent = std::vector<std::pair<int, float>>;
Sent& SentEvents() {
    static Sent received;
    return received;
}
template <int kList> void ReceiveOn(TModuleMem*, std::int32_t, float value) {
    SentEvents().emplace_back(kList, value);
}
constexpr EventRoutine kSnapshotReceivers[kSnapshotWords] = {
    &ReceiveOn<0>, &ReceiveOn<1>, &ReceiveOn<2>, &ReceiveOn<3>, &ReceiveOn<4>,  &ReceiveOn<5>,
    &ReceiveOn<6>, &ReceiveOn<7>, &ReceiveOn<8>, &ReceiveOn<9>, &ReceiveOn<10>, &ReceiveOn<11>};

// One target module that receives every event output of a module on its own list.
TSModul* AddReceiver(EditStructure& s, TModuleMem& source, int lists) {
    TSModul* target = s.Create(170);
    target->mFlags0 &= static_cast<uint8_t>(~TSModul::kF0Inactive);
    for (int k = 0; k < lists; ++k)
        source.AddTarget(k, kSnapshotReceivers[k], target->mpMem);
    return target;
}

// Lays out the module's memory for `inputs` inputs, `words` value words and `lists` event outputs,
// as the processing update does once the module is active.
void LayOut(EditStructure& s, TSModul* module, int inputs, int words, int lists) {
    TModuleMem& mem = *module->mpMem;
    mem.FreeArrays(s.ensemble.GetModuleHeap());
    mem.FreeLists();
    mem.mNumInputs = inputs;
    mem.mNumOut = words;
    mem.mNumLists = lists;
    mem.SetVoiceLayout(s.ensemble.GetModuleHeap());
    mem.BuildLists();
}

// A Snapshot module created in the top instrument, its memory laid out as its ports give it (two
// value inputs Snp and Bnk, twelve words and event outputs), Snp and Bnk fed from `snp` and `bnk`.
class SnapshotModule : public ::testing::Test {
protected:
    SnapshotModule() {
        LayOut(s, module, 2, kSnapshotWords, kSnapshotWords);
        TModuleMem& mem = *module->mpMem;
        mem.mppInputs[0] = &snp;
        mem.mppInputs[1] = &bnk;
        AddReceiver(s, mem, kSnapshotWords);
        SentEvents().clear();
    }
    ~SnapshotModule() override {
        if (module->mpMem != nullptr && module->mpMem->mppInputs != nullptr)
            module->mpMem->mppInputs[0] = module->mpMem->mppInputs[1] = ZeroBuffer;
    }

    TModuleMem* Mem() const { return module->mpMem; }
    float Word(int w) const { return Mem()->mpOut[w]; }
    // The two sends every Snapshot routine starts with, then `more`.
    Sent Expect(Sent more = {}) const {
        Sent all{{kSnapWordSnp, snp}, {kSnapWordBnk, bnk}};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    // The routine sent Snp and Bnk first and, when it took the value, its own word last (the
    // instrument's operations tell the Snapshot modules of their results in between); nothing else
    // when it did not.
    void ExpectSends(const Sent& own, const char* what) const {
        const Sent& got = SentEvents();
        ASSERT_GE(got.size(), 2u) << what;
        EXPECT_EQ(Sent(got.begin(), got.begin() + 2), Expect()) << what;
        if (own.empty())
            EXPECT_EQ(got.size(), 2u) << what;
        else
            EXPECT_EQ(got.back(), own.back()) << what;
    }
    // Stores the panel's values into slot `slot` of the bank at `row` (banks added without history
    // up to that row first).
    void StoreInto(int32_t row, int32_t slot) {
        while (instr->GetBank(row) == nullptr)
            ASSERT_GE(instr->AddSnapBank(false), 0);
        instr->SelectSnapBank(instr->GetBank(row), false);
        instr->StoreSnapshot(slot, instr->NewSnapshotName(), false, 0);
    }

    EditStructure s;
    TSModul* module = s.Create(MT_Snapshot);
    TInstr* instr = s.top->mpInstr;
    float snp = 0.0f;
    float bnk = 0.0f;
};

TEST_F(SnapshotModule, RoutinesAreListedForOneVoiceOnly) {
    const std::pair<std::int32_t, EventRoutine> rows[] = {
        {221, &MonoSetRandomEvent},         {241, &MonoSnapshotRecallEvent},
        {242, &MonoSnapshotStoreEvent},     {250, &MonoSnapshotMorphAEvent},
        {251, &MonoSnapshotMorphBEvent},    {252, &MonoSnapshotMorphEvent},
        {253, &MonoSnapshotMorphTimeEvent}, {255, &MonoSnapshotRandomizeEvent},
        {256, &MonoSnapshotAmountEvent},    {257, &MonoSnapshotMergeEvent},
        {258, &MonoSnapshotSwitchEvent},    {363, &MonoSnapValueEvent},
    };
    for (const auto& [id, routine] : rows) {
        EXPECT_EQ(ChooseMonoEventRoutine(id), routine) << id;
        EXPECT_EQ(ChoosePolyEventRoutine(id), &DoNothing) << id;
    }
}

// Every routine sends Snp and Bnk first; without an instrument or while a bulk update runs (a
// recall writing into the structure) it does nothing more, whatever the value.
TEST_F(SnapshotModule, EveryRoutineSendsSnpAndBnkAndStopsThereDuringABulkUpdate) {
    const EventRoutine routines[] = {&MonoSnapshotRecallEvent,    &MonoSnapshotStoreEvent,
                                     &MonoSnapshotMorphAEvent,    &MonoSnapshotMorphBEvent,
                                     &MonoSnapshotMorphEvent,     &MonoSnapshotSwitchEvent,
                                     &MonoSnapshotMorphTimeEvent, &MonoSnapshotRandomizeEvent,
                                     &MonoSnapshotAmountEvent,    &MonoSnapshotMergeEvent};
    StoreInto(0, 4);
    snp = 5.0f;
    bnk = 1.0f;
    const float morphTime = instr->GetMorphTime();
    const int32_t current = instr->GetCurrentSnapshotSlot();
    for (const bool withoutInstrument : {false, true}) {
        for (EventRoutine routine : routines) {
            SentEvents().clear();
            {
                TMorphSuspension suspension(withoutInstrument ? nullptr : &s.ensemble);
                TInstr* saved = Mem()->mpInstr;
                if (withoutInstrument) Mem()->mpInstr = nullptr;
                routine(Mem(), 0, 1.0f);
                Mem()->mpInstr = saved;
            }
            EXPECT_EQ(SentEvents(), Expect()) << withoutInstrument;
            EXPECT_EQ(Word(kSnapWordSnp), 5.0f);
            EXPECT_EQ(Word(kSnapWordBnk), 1.0f);
        }
    }
    EXPECT_EQ(instr->GetMorphTime(), morphTime);
    EXPECT_EQ(instr->GetCurrentSnapshotSlot(), current);
    EXPECT_EQ(s.ensemble.GetModified(), 0);
    // The store was never asked for: the timer has nothing to do.
    SentEvents().clear();
    instr->RunRequestedSnapshotStore();
    EXPECT_TRUE(SentEvents().empty());
    EXPECT_EQ(instr->GetBankCount(), 1);
}

TEST_F(SnapshotModule, RecallTakesSnpFromOneAndBnkZeroAsTheCurrentBank) {
    StoreInto(0, 4); // snapshot 5 of bank 1
    StoreInto(2, 6); // snapshot 7 of bank 3, which is now current
    StoreInto(0, 9);
    struct Case {
        const char* what;
        float snp, bnk, value;
        bool recalls;
        int32_t currentRow; // afterwards
        int32_t slot;       // the current snapshot afterwards, when recalled
    };
    const Case cases[] = {
        {"Snp 5, Bnk 0: the current bank", 5.0f, 0.0f, 1.0f, true, 0, 4},
        {"Snp 5.9 truncates to 5", 5.9f, 0.0f, 1.0f, true, 0, 4},
        {"Snp 7, Bnk 3: bank 3 first", 7.0f, 3.0f, 1.0f, true, 2, 6},
        {"Snp 0", 0.0f, 0.0f, 1.0f, false, 0, -1},
        {"Snp 129", 129.0f, 0.0f, 1.0f, false, 0, -1},
        {"Snp beyond int32", 1e10f, 0.0f, 1.0f, false, 0, -1},
        {"value 0", 5.0f, 0.0f, 0.0f, false, 0, -1},
        {"an empty snapshot", 6.0f, 0.0f, 1.0f, false, 0, -1},
        {"an absent bank", 5.0f, 5.0f, 1.0f, false, 0, -1},
        {"Bnk 17: the current bank", 10.0f, 17.0f, 1.0f, true, 0, 9},
    };
    for (const Case& c : cases) {
        instr->SelectSnapBank(instr->GetBank(0), false);
        instr->SetCurrentSnapshot(0, 100);
        snp = c.snp;
        bnk = c.bnk;
        SentEvents().clear();
        MonoSnapshotRecallEvent(Mem(), 0, c.value);
        ExpectSends(c.recalls ? Sent{{kSnapWordRecall, 1.0f}} : Sent{}, c.what);
        EXPECT_EQ(instr->GetCurrentBankRow(), c.currentRow) << c.what;
        EXPECT_EQ(instr->GetCurrentSnapshotSlot(), c.recalls ? c.slot : 100) << c.what;
    }
}

// A store names its slot and may make a bank: the routine leaves it to the timer, which stores,
// then sends St.
TEST_F(SnapshotModule, StoreIntoAnAbsentBankCreatesSelectsAndStoresAtTheTimer) {
    snp = 3.0f;
    bnk = 4.0f;
    MonoSnapshotStoreEvent(Mem(), 0, 1.0f);
    EXPECT_EQ(SentEvents(), Expect());
    EXPECT_EQ(instr->GetBank(3), nullptr);
    SentEvents().clear();
    instr->RunRequestedSnapshotStore();
    ASSERT_NE(instr->GetBank(3), nullptr);
    EXPECT_EQ(instr->GetBankCount(), 2);
    EXPECT_EQ(instr->GetCurrentBankRow(), 3);
    EXPECT_NE(instr->GetBank(3)->mUsed[2], 0);
    ASSERT_FALSE(SentEvents().empty());
    EXPECT_EQ(SentEvents().back(), (std::pair{kSnapWordStore, 1.0f}));
    EXPECT_EQ(Word(kSnapWordStore), 1.0f);
    // Done once.
    SentEvents().clear();
    instr->RunRequestedSnapshotStore();
    EXPECT_TRUE(SentEvents().empty());

    // Bnk 0 stores into the current bank.
    snp = 9.0f;
    bnk = 0.0f;
    MonoSnapshotStoreEvent(Mem(), 0, 1.0f);
    instr->RunRequestedSnapshotStore();
    EXPECT_EQ(instr->GetBankCount(), 2);
    EXPECT_NE(instr->GetBank(3)->mUsed[8], 0);
    EXPECT_EQ(instr->GetBank(0)->mUsed[8], 0);
}

TEST_F(SnapshotModule, StoreRequestsAreKeptUntilTheTimerAndOutOfRangeOnesAreNotMade) {
    // A value of 0 and Snp outside 1..128 ask for nothing.
    for (const auto& [number, value] : {std::pair{0.0f, 1.0f}, {129.0f, 1.0f}, {2.0f, 0.0f}, {2.0f, -1.0f}}) {
        snp = number;
        MonoSnapshotStoreEvent(Mem(), 0, value);
    }
    instr->RunRequestedSnapshotStore();
    EXPECT_EQ(instr->GetBank(0)->GetLastUsedSlot(), -1);

    // The first request waits; a second one before the timer is dropped.
    snp = 1.0f;
    bnk = 2.0f;
    MonoSnapshotStoreEvent(Mem(), 0, 1.0f);
    snp = 6.0f;
    bnk = 0.0f;
    MonoSnapshotStoreEvent(Mem(), 0, 1.0f);
    EXPECT_FALSE(instr->RequestSnapshotStore(module, 0, 7));
    instr->RunRequestedSnapshotStore();
    ASSERT_NE(instr->GetBank(1), nullptr);
    EXPECT_NE(instr->GetBank(1)->mUsed[0], 0);
    EXPECT_EQ(instr->GetBank(0)->GetLastUsedSlot(), -1);
    // The slot is free again.
    EXPECT_TRUE(instr->RequestSnapshotStore(module, 1, 7));
    instr->RunRequestedSnapshotStore();
    EXPECT_NE(instr->GetBank(1)->mUsed[7], 0);
}

// The module may be deleted between the request and the timer: the store is made, nothing is sent
// through the module.
TEST_F(SnapshotModule, StoreOfADeletedModuleSendsNothing) {
    snp = 2.0f;
    MonoSnapshotStoreEvent(Mem(), 0, 1.0f);
    s.undo().Execute(std::make_unique<ModulDeleteCommand>(module));
    SentEvents().clear();
    instr->RunRequestedSnapshotStore();
    EXPECT_NE(instr->GetBank(0)->mUsed[1], 0);
    EXPECT_TRUE(SentEvents().empty());
}

TEST_F(SnapshotModule, MorphRandomAndSwitchInputsCallTheInstrumentOnlyForValuesTheyTake) {
    StoreInto(1, 6); // snapshot 7 of bank 2
    instr->SelectSnapBank(instr->GetBank(0), false);
    struct Case {
        const char* what;
        EventRoutine routine;
        float snp, bnk, value;
        Sent more; // after Snp and Bnk
    };
    const Case cases[] = {
        {"A, Bnk 0: no bank named", &MonoSnapshotMorphAEvent, 7.0f, 0.0f, 1.0f, {}},
        {"A, an absent bank", &MonoSnapshotMorphAEvent, 7.0f, 3.0f, 1.0f, {}},
        {"A, value 0", &MonoSnapshotMorphAEvent, 7.0f, 2.0f, 0.0f, {}},
        {"A, Snp 7 of bank 2", &MonoSnapshotMorphAEvent, 7.9f, 2.0f, 1.0f, {{kSnapWordMorphA, 7.0f}}},
        {"B, Snp 7 of bank 2", &MonoSnapshotMorphBEvent, 7.0f, 2.0f, 0.5f, {{kSnapWordMorphB, 7.0f}}},
        {"B, Snp 129", &MonoSnapshotMorphBEvent, 129.0f, 2.0f, 1.0f, {}},
        {"Mph takes every value", &MonoSnapshotMorphEvent, 0.0f, 0.0f, -3.0f, {{kSnapWordMorph, -3.0f}}},
        {"Sw 0 calls nothing", &MonoSnapshotSwitchEvent, 0.0f, 0.0f, 0.0f, {{kSnapWordSwitch, 0.0f}}},
        {"Sw -1", &MonoSnapshotSwitchEvent, 0.0f, 0.0f, -1.0f, {{kSnapWordSwitch, -1.0f}}},
        {"MT 250 ms", &MonoSnapshotMorphTimeEvent, 0.0f, 0.0f, 250.0f, {{kSnapWordMorphTime, 250.0f}}},
        {"MT -1", &MonoSnapshotMorphTimeEvent, 0.0f, 0.0f, -1.0f, {}},
        {"Rnd", &MonoSnapshotRandomizeEvent, 0.0f, 0.0f, 0.5f, {{kSnapWordRandomize, 1.0f}}},
        {"Rnd 0", &MonoSnapshotRandomizeEvent, 0.0f, 0.0f, 0.0f, {}},
        {"Amt 0.5", &MonoSnapshotAmountEvent, 0.0f, 0.0f, 0.5f, {{kSnapWordAmount, 0.5f}}},
        {"Amt 1.5", &MonoSnapshotAmountEvent, 0.0f, 0.0f, 1.5f, {}},
        {"Amt -0.1", &MonoSnapshotAmountEvent, 0.0f, 0.0f, -0.1f, {}},
        {"Mrg", &MonoSnapshotMergeEvent, 0.0f, 0.0f, 2.0f, {{kSnapWordMerge, 1.0f}}},
        {"Mrg -1", &MonoSnapshotMergeEvent, 0.0f, 0.0f, -1.0f, {}},
    };
    for (const Case& c : cases) {
        snp = c.snp;
        bnk = c.bnk;
        SentEvents().clear();
        c.routine(Mem(), 0, c.value);
        ExpectSends(c.more, c.what);
    }
}

TEST_F(SnapshotModule, MorphTimeIsTakenInMillisecondsAndAmountInPercent) {
    MonoSnapshotMorphTimeEvent(Mem(), 0, 250.0f);
    EXPECT_FLOAT_EQ(instr->GetMorphTime(), 0.25f);
    MonoSnapshotMorphTimeEvent(Mem(), 0, -1.0f);
    EXPECT_FLOAT_EQ(instr->GetMorphTime(), 0.25f);
    MonoSnapshotMorphTimeEvent(Mem(), 0, 0.0f);
    EXPECT_EQ(instr->GetMorphTime(), 0.0f);

    MonoSnapshotAmountEvent(Mem(), 0, 0.5f);
    EXPECT_FLOAT_EQ(instr->mRandomAmount, 0.5f);
    MonoSnapshotAmountEvent(Mem(), 0, 1.5f);
    EXPECT_FLOAT_EQ(instr->mRandomAmount, 0.5f);
    MonoSnapshotAmountEvent(Mem(), 0, 1.0f);
    EXPECT_FLOAT_EQ(instr->mRandomAmount, 1.0f);
}

TEST_F(SnapshotModule, MorphEndsComeFromBnkAndSnp) {
    StoreInto(1, 6);
    snp = 7.0f;
    bnk = 2.0f;
    MonoSnapshotMorphAEvent(Mem(), 0, 1.0f);
    snp = 1.0f;
    bnk = 0.0f; // no bank named: end B stays unset
    MonoSnapshotMorphBEvent(Mem(), 0, 1.0f);
    EXPECT_NE(instr->mMorphEndA, -1);
    EXPECT_EQ(instr->mMorphEndB, -1);
}

// The memory of a module whose type gives it fewer words than the Snapshot layout ignores events.
TEST(SnapshotEvents, AMemoryWithoutTheSnapshotLayoutIgnoresTheEvent) {
    EditStructure s;
    TSModul* module = s.Create(MT_Snapshot);
    module->mpMem->mNumOut = 0;
    MonoSnapshotMorphTimeEvent(module->mpMem, 0, 250.0f);
    MonoSnapshotRecallEvent(nullptr, 0, 1.0f);
    EXPECT_EQ(s.top->mpInstr->GetMorphTime(), 1.0f);
}

TEST(SnapshotEvents, SetRandomSeedsTheInstrumentsRandomState) {
    const std::pair<float, std::uint32_t> cases[] = {
        {0.0f, 0x5AA55AA5u},
        {-0.5f, 0x5AA55AA5u}, // truncated to 0
        {1.0f, 0x5AA55AA5u ^ 0x00040201u},
        {1.9f, 0x5AA55AA5u ^ 0x00040201u},
        {2.0f, 0x5AA55AA5u ^ 0x00080402u},
        {-1.0f, 0x5AA55AA5u ^ 0xFFFFFFFFu ^ 0xFFFFFE00u ^ 0xFFFC0000u},
        // The top bits shift out: 0x40000000 << 9 is 0.
        {1073741824.0f, 0x5AA55AA5u ^ 0x40000000u},
        // NaN and values beyond int32 count as INT_MIN.
        {std::numeric_limits<float>::quiet_NaN(), 0x5AA55AA5u ^ 0x80000000u},
        {1e20f, 0x5AA55AA5u ^ 0x80000000u},
    };
    EditStructure s;
    TSModul* setRandom = s.Create(MT_SetRandom);
    TInstr* instr = s.top->mpInstr;
    for (const auto& [seed, state] : cases) {
        instr->mRandomState = 1;
        MonoSetRandomEvent(setRandom->mpMem, 0, seed);
        EXPECT_EQ(instr->mRandomState, state) << seed;
    }
    // Equal seeds give equal sequences.
    MonoSetRandomEvent(setRandom->mpMem, 0, 42.0f);
    const float first = instr->NextRandom();
    MonoSetRandomEvent(setRandom->mpMem, 0, 42.0f);
    EXPECT_EQ(instr->NextRandom(), first);
    // A record without module leaves the state alone.
    TModuleMem loose{};
    loose.mpInstr = instr;
    instr->mRandomState = 7;
    MonoSetRandomEvent(&loose, 0, 0.0f);
    EXPECT_EQ(instr->mRandomState, 7u);
}

TEST(SnapshotEvents, SnapValuePassesEventsOnAndMarksTheInstrumentChangedWhenTheValueChanges) {
    struct Case {
        const char* what;
        float stored;
        float value;
        bool isolated;
        bool bulkUpdate;
        bool marks;
    };
    const Case cases[] = {
        {"a new value", 0.0f, 2.5f, false, false, true},
        {"the same value", 2.5f, 2.5f, false, false, false},
        {"isolated from snapshots", 0.0f, 2.5f, true, false, false},
        {"during a bulk update", 0.0f, 2.5f, false, true, false},
    };
    for (const Case& c : cases) {
        EditStructure s;
        TSModul* snapValue = s.Create(MT_SnapValue);
        LayOut(s, snapValue, 0, 2, 1); // event mode
        TInstr* instr = s.top->mpInstr;
        ASSERT_NE(snapValue->mpSrcVar, nullptr);
        AddReceiver(s, *snapValue->mpMem, 1);
        snapValue->mpSrcVar->mValue = c.stored;
        // As a record read with the flag gives it (the type table offers no isolation setter for
        // this type).
        snapValue->mpSrcVar->mSnapIsolate = c.isolated;
        snapValue->mpSrcVar->CopyToRecord();
        ASSERT_EQ(instr->mChanged, 0);
        SentEvents().clear();
        {
            TMorphSuspension suspension(c.bulkUpdate ? &s.ensemble : nullptr);
            MonoSnapValueEvent(snapValue->mpMem, 0, c.value);
        }
        EXPECT_EQ(SentEvents(), (Sent{{0, c.value}})) << c.what;
        EXPECT_EQ(snapValue->mpMem->mpOut[0], c.value) << c.what;
        EXPECT_EQ(snapValue->mpSrcVar->mValue, c.value) << c.what;
        EXPECT_EQ(instr->mChanged != 0, c.marks) << c.what;
    }
}

TEST(SnapshotEvents, SnapValueInAudioModeKeepsTheInputAndSendsNothing) {
    EditStructure s;
    TSModul* snapValue = s.Create(MT_SnapValue);
    LayOut(s, snapValue, 0, 2, 1);
    AddReceiver(s, *snapValue->mpMem, 1);
    snapValue->mSignalKind = TSModul::kSignalAudio;
    snapValue->mpMem->CopyOwnerValues(); // as the resolution of the signal kinds does
    snapValue->mpSrcVar->mValue = 1.0f;
    SentEvents().clear();
    MonoSnapValueEvent(snapValue->mpMem, 0, 3.0f);
    EXPECT_EQ(snapValue->mpMem->mpOut[1], 3.0f);
    EXPECT_EQ(snapValue->mpMem->mpOut[0], 0.0f);
    EXPECT_EQ(snapValue->mpSrcVar->mValue, 1.0f);
    EXPECT_TRUE(SentEvents().empty());
    EXPECT_EQ(s.top->mpInstr->mChanged, 0);
    // An audio-mode memory has its output word only: nothing is written beyond it.
    snapValue->mpMem->mNumOut = 1;
    snapValue->mpMem->mpOut[1] = -7.0f;
    MonoSnapValueEvent(snapValue->mpMem, 0, 4.0f);
    EXPECT_EQ(snapValue->mpMem->mpOut[1], -7.0f);
    snapValue->mpMem->mNumOut = 2;
}

} // namespace snapshotevents_test
