// Snapshot recall, morph and randomize of an instrument: an instrument with panel controls made
// the way insertion makes them, snapshots stored through the instrument, and the ensemble's timer
// and MIDI dispatch as the program drives them.
#include "TInstr.h"

#include "EnsembleTestSupport_test.h"
#include "PanelValues.h"
#include "RealtimeScope.h"
#include "TEnsCom.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kKindController = 3;
constexpr int32_t kKindProgramChange = 4;

// Records the snapshot-window marks and browser notifications the timer passes on.
class SnapshotController : public enstest::RecordingController {
public:
    // Keeps the instrument with the bits, because one timer run can report several instruments and
    // TimerMarks has to pick out the one under test.
    void MarkSnapshotWindowDirty(TInstr* instrument, int32_t bits) override {
        marks.push_back({instrument, bits});
    }
    void NotifyBrowserStructureChanged(TSModul* structure) override { browser.push_back(structure); }
    struct Mark {
        TInstr* instrument;
        int32_t bits;
    };
    std::vector<Mark> marks;
    std::vector<TSModul*> browser;
};

// Each test gets a fresh ensemble holding one instrument module under the top module. Tests add
// controls with Add, move them with Set, store with Store, then check values directly or the marks
// delivered by a timer run.
class RecallTest : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        TSModul* top = ensemble.mpTopModule;
        instrModule = top->InsertIntoParent(top->CreateModule(MT_Instrument));
        // A fatal failure in SetUp keeps the test body from running, so tests can use instrModule
        // and instr without checking them again.
        ASSERT_NE(instrModule, nullptr);
        instr = instrModule->mpInstr;
        ASSERT_NE(instr, nullptr);
    }
    TSModul* Add(int type) {
        TSModul* module = instrModule->InsertIntoParent(instrModule->CreateModule(type));
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function returning a pointer. A failed insertion therefore still hands null to the
        // caller.
        EXPECT_NE(module, nullptr);
        return module;
    }
    static void Set(TSModul* module, float value) {
        SetModuleSourceValue(module->mpMem, value, kSourceUpdateAll, false);
    }
    static float Value(const TSModul* module) { return module->mpSrcVar->mValue; }
    // The value of a position of the control (values between positions are not kept).
    static float P(const TSModul* module, int32_t position) {
        // Expected values go through the same conversion as the values that are set, which is what
        // allows exact float comparison in most checks.
        return module->mpSrcVar->MidiToValue(position);
    }
    void Store(int32_t slot) { instr->StoreSnapshot(slot, TStr("s"), false, 0); }
    // Runs the timer and answers the marks it passed on for the instrument.
    std::vector<int32_t> TimerMarks() {
        // The list is cleared before the timer runs, so the result holds only what this tick
        // delivers. That includes changes made since the previous tick, which is why tests also
        // call this just to drain old marks.
        controller.marks.clear();
        ensemble.OnTimer();
        std::vector<int32_t> bits;
        for (const auto& mark : controller.marks)
            if (mark.instrument == instr) bits.push_back(mark.bits);
        return bits;
    }
    int32_t GlidingCount() { return ensemble.GetEnsCom()->GetGlidingCount(); }

    // Must stay declared before ensemble: the ensemble is given its address, and members are
    // destroyed in reverse order, so the controller outlives it.
    SnapshotController controller;
    TEnsemble ensemble{&controller};
    TSModul* instrModule = nullptr;
    TInstr* instr = nullptr;
};

TEST_F(RecallTest, AnUnusedSlotChangesNoValueAndOnlyMarksTheWindowAndThePanel) {
    TSModul* fader = Add(MT_Fader);
    Set(fader, P(fader, 32));
    Store(0);
    Set(fader, P(fader, 96));
    // Storing and moving the fader leave marks, a panel refresh and browser entries behind. These
    // three lines empty them so that the checks below see the effect of the recall alone.
    TimerMarks();
    instrModule->TakePanelRefresh();
    controller.browser.clear();

    instr->RecallSnapshot(5);

    EXPECT_EQ(Value(fader), P(fader, 96));
    EXPECT_EQ(instrModule->TakePanelRefresh(), TInstr::kPanelUpdateSettings);
    EXPECT_EQ(TimerMarks(), std::vector<int32_t>{1024});
    EXPECT_EQ(controller.browser, std::vector<TSModul*>{instrModule});
    // Outside 0..127 nothing at all.
    instr->RecallSnapshot(128);
    instr->RecallSnapshot(-1);
    // The marks were already drained by the check above, so an empty list here speaks for the two
    // out-of-range recalls only.
    EXPECT_TRUE(TimerMarks().empty());
}

TEST_F(RecallTest, RecallSetsTheStoredValuesAndTheMorphEnd) {
    TSModul* fader = Add(MT_Fader);
    TSModul* xy = Add(MT_XY);
    const float y = xy->mpSrcVar2->MidiToValue(16);
    Set(fader, P(fader, 32));
    SetModuleSourceValue2(xy->mpMem, y, kSourceUpdateAll);
    Store(3);
    // Both controls are moved away from the stored positions, otherwise the recall could do
    // nothing and the value checks would still pass.
    Set(fader, P(fader, 96));
    SetModuleSourceValue2(xy->mpMem, xy->mpSrcVar2->MidiToValue(112), kSourceUpdateAll);

    struct Case {
        float target; // morph target before the recall
        int32_t side;
        float position;
    };
    // The morph target decides which end takes the recalled slot. Target 0 gives side 1 with slot
    // 3 in end A at position 0; target 1 gives side 3 with slot 3 in end B at position 1.
    for (const Case c : {Case{0.0f, 1, 0.0f}, Case{1.0f, 3, 1.0f}}) {
        SCOPED_TRACE(c.target);
        instr->mMorphTarget = c.target;
        instr->RecallSnapshot(3);
        EXPECT_EQ(Value(fader), P(fader, 32));
        EXPECT_EQ(xy->mpSrcVar2->mValue, y);
        EXPECT_EQ(instr->mMorphSide, c.side);
        EXPECT_EQ(c.side == 3 ? instr->mMorphEndB : instr->mMorphEndA, 3);
        EXPECT_EQ(instr->mMorphPosition, c.position);
        EXPECT_EQ(instr->GetCurrentSnapshotSlot(), 3);
        // Moves the fader off the stored value again so that the second case has something to
        // recall.
        Set(fader, P(fader, 96));
    }
}

TEST_F(RecallTest, AGlideOfOneSecondAt400HzStepsEveryTickAndStopsOnTheTarget) {
    // A glide needs running audio; with audio stopped the new position is applied at once, as the
    // next test shows.
    controller.audioRunning = true;
    instr->SetMorphTime(1.0f);
    instr->SetMorphPosition(1.0f, false);
    ASSERT_EQ(GlidingCount(), 1);
    EXPECT_EQ(instr->mMorphPosition, 0.0f); // nothing moves before the first tick

    ensemble.UpdateMorphingInstruments();
    // One second at 400 ticks per second gives a step of 1/400 = 0.0025 per tick.
    EXPECT_EQ(instr->mMorphPosition, 1.0f / 400.0f);
    int ticks = 1;
    float before = instr->mMorphPosition;
    // The limit of 1000 ticks ends the loop with a failed count instead of hanging if the glide
    // does not finish.
    while (GlidingCount() > 0 && ticks < 1000) {
        before = instr->mMorphPosition;
        ensemble.UpdateMorphingInstruments();
        ++ticks;
    }
    // Adding 1/400 repeatedly in float gathers rounding error, so the arrival may fall one tick
    // either side of 400.
    EXPECT_GE(ticks, 399);
    EXPECT_LE(ticks, 401);
    EXPECT_LT(before, 1.0f);
    EXPECT_EQ(instr->mMorphPosition, 1.0f); // exactly on the target, never past it
    // One more tick after the gliding count has reached 0 must leave the position alone.
    ensemble.UpdateMorphingInstruments();
    EXPECT_EQ(instr->mMorphPosition, 1.0f);
}

TEST_F(RecallTest, WithoutAGlideTheMidpointIsAppliedAtOnce) {
    TSModul* fader = Add(MT_Fader);
    Set(fader, P(fader, 20));
    Store(0); // end A
    // Store also assigns the slot to the morph end chosen by the target, so this has to change
    // between the two Store calls to fill end B instead of end A.
    instr->mMorphTarget = 1.0f;
    Set(fader, P(fader, 80));
    Store(1); // end B
    struct Case {
        const char* what;
        float seconds;
        bool running;
    };
    // Two separate reasons for having no glide: a morph time of 0 while audio runs, and a morph
    // time of one second while audio is stopped.
    for (const Case c : {Case{"morph time 0", 0.0f, true}, Case{"audio stopped", 1.0f, false}}) {
        SCOPED_TRACE(c.what);
        controller.audioRunning = c.running;
        instr->SetMorphTime(c.seconds);
        instr->SetMorphPosition(0.0f, true);
        // Position 120 lies outside the range between the ends, so the midpoint result cannot be a
        // leftover from the previous pass.
        Set(fader, P(fader, 120));
        instr->SetMorphPosition(0.5f, false);
        EXPECT_EQ(GlidingCount(), 0);
        EXPECT_EQ(instr->mMorphPosition, 0.5f);
        // Halfway between the stored positions: 20 + 0.5 * (80 - 20) = 50. The tolerance allows
        // for rounding in the interpolation.
        EXPECT_NEAR(Value(fader), P(fader, 50), 0.01f);
    }
}

TEST_F(RecallTest, ARandomIsolatedFaderJumpsInsteadOfMorphing) {
    TSModul* morphing = Add(MT_Fader);
    TSModul* isolated = Add(MT_Fader);
    isolated->SetRandIsolate(true);
    Set(morphing, P(morphing, 20));
    Set(isolated, P(isolated, 20));
    Store(0);
    instr->mMorphTarget = 1.0f;
    Set(morphing, P(morphing, 100));
    Set(isolated, P(isolated, 100));
    Store(1);
    instr->SetMorphPosition(0.0f, true);
    // 64 differs from both stored positions (20 and 100) and from their midpoint 60, so it is
    // clear whether the morph touched the isolated fader.
    Set(isolated, P(isolated, 64));

    instr->SetMorphPosition(0.5f, false);
    EXPECT_NEAR(Value(morphing), P(morphing, 60), 0.01f);
    EXPECT_EQ(Value(isolated), P(isolated, 64));

    // The isolated fader takes a stored value only here, on the jump to an end. From the midpoint
    // the jump lands on end B, which gives 100 and side 3.
    EXPECT_FALSE(instr->JumpToMorphEnd(false, false));
    EXPECT_EQ(Value(isolated), P(isolated, 100));
    EXPECT_EQ(instr->mMorphSide, 3);
}

TEST_F(RecallTest, AMorphEndInADeletedBankReadsAsUnset) {
    TSModul* fader = Add(MT_Fader);
    Set(fader, P(fader, 20));
    Store(0);
    const int32_t row = instr->AddSnapBank(false);
    ASSERT_EQ(row, 1);
    // Store writes to the selected bank, so the new bank must be selected for position 110 to land
    // in its slot 0. Bank 0 keeps position 20 in its own slot 0.
    instr->SelectSnapBank(instr->GetBank(row), false);
    Set(fader, P(fader, 110));
    Store(0);
    instr->SelectSnapBank(instr->GetBank(0), false);
    instr->SetMorphSourceA(0, 0, false);
    instr->SetMorphSourceB(1, 0, false);
    instr->SetMorphPosition(0.0f, true);
    // End B still names row 1 when that bank goes away; the morph to 1 below then has to cope with
    // a row that has no bank.
    instr->DeleteSnapBank(instr->GetBank(1));
    ASSERT_EQ(instr->GetBank(1), nullptr);

    instr->SetMorphPosition(1.0f, false);
    // End B gives the default, and the deleted bank never becomes the current snapshot's.
    EXPECT_NEAR(Value(fader), fader->mpSrcVar->mDefault, 0.005f);
    EXPECT_EQ(instr->mCurrentSnapshotBankRow, 0);
}

TEST_F(RecallTest, TheRandomAmountIsClampedPercent) {
    struct Case {
        int32_t percent;
        float amount;
    };
    // Each case must differ from the amount before it, because an unchanged amount leaves no mark.
    // The list ends with 42 so that the call after the loop repeats the current value.
    for (const Case c : {Case{150, 1.0f}, Case{-20, 0.0f}, Case{42, 0.42f}}) {
        SCOPED_TRACE(c.percent);
        TimerMarks();
        instr->SetRandomAmount(c.percent, false);
        EXPECT_EQ(instr->mRandomAmount, c.amount);
        EXPECT_EQ(TimerMarks(), std::vector<int32_t>{64});
    }
    instr->SetRandomAmount(42, false);
    EXPECT_TRUE(TimerMarks().empty()); // unchanged: no mark
    instr->SetRandomAmount(10, true);  // from the parent without following it
    EXPECT_EQ(instr->mRandomAmount, 0.42f);
}

TEST_F(RecallTest, DefaultsSetEveryPanelControlButTheSnapshotModuleAndCaptureTheValuesBefore) {
    TSModul* fader = Add(MT_Fader);
    TSModul* xy = Add(MT_XY);
    TSModul* snapshot = Add(MT_Snapshot);
    fader->mpSrcVar->mDefault = P(fader, 10);
    Set(fader, P(fader, 90));
    SetModuleSourceValue2(xy->mpMem, xy->mpSrcVar2->MidiToValue(120), kSourceUpdateAll);
    const float snapshotValue = Value(snapshot);
    // Empties the undo history so that CanUndo below tells whether the reset itself added a step.
    ensemble.GetUndoManager().Clear();

    EXPECT_TRUE(instr->ResetToDefaults(false));
    EXPECT_EQ(Value(fader), P(fader, 10));
    EXPECT_TRUE(xy->mpSrcVar->IsSamePosition(xy->mpSrcVar->mDefault));
    EXPECT_TRUE(xy->mpSrcVar2->IsSamePosition(xy->mpSrcVar2->mDefault));
    EXPECT_EQ(Value(snapshot), snapshotValue);
    // The values before are kept in the capture slot.
    EXPECT_EQ(fader->mpSrcVar->GetStoredValue(instr->GetCurrentBankRow(), TInstr::kCaptureSlot),
              P(fader, 90));
    EXPECT_FALSE(ensemble.GetUndoManager().CanUndo());

    // At the defaults already: nothing changes; from a parent it does not follow: nothing either.
    EXPECT_FALSE(instr->ResetToDefaults(false));
    // Moves the fader off its default again; otherwise a reset that wrongly ran for the parent
    // could not be told from one that was ignored.
    Set(fader, P(fader, 90));
    EXPECT_FALSE(instr->ResetToDefaults(true));
    EXPECT_EQ(Value(fader), P(fader, 90));
}

TEST_F(RecallTest, CompareShowsTheStoredSnapshotAndBringsTheEditedValuesBack) {
    TSModul* fader = Add(MT_Fader);
    TSModul* xy = Add(MT_XY);
    Set(fader, P(fader, 30));
    SetModuleSourceValue2(xy->mpMem, xy->mpSrcVar2->MidiToValue(16), kSourceUpdateAll);
    Store(5);
    Set(fader, P(fader, 100));
    SetModuleSourceValue2(xy->mpMem, xy->mpSrcVar2->MidiToValue(112), kSourceUpdateAll);
    // Clears the modified state and drains the marks, so that both checks after switching compare
    // on belong to that switch.
    ensemble.SetModified(0);
    TimerMarks();

    instr->SetCompare(true);
    EXPECT_TRUE(instr->IsCompareOn());
    EXPECT_EQ(Value(fader), P(fader, 30));
    EXPECT_EQ(xy->mpSrcVar2->mValue, xy->mpSrcVar2->MidiToValue(16));
    EXPECT_EQ(ensemble.GetModified(), 1);
    EXPECT_EQ(TimerMarks(), std::vector<int32_t>{1024});
    // The current snapshot stays the stored one; switching on again keeps the kept values.
    EXPECT_EQ(instr->GetCurrentSnapshotSlot(), 5);
    // The fader shows 30 at this point. If a second switch-on captured the values again, switching
    // off would bring back 30 instead of the edited 100.
    instr->SetCompare(true);

    instr->SetCompare(false);
    EXPECT_FALSE(instr->IsCompareOn());
    EXPECT_EQ(Value(fader), P(fader, 100));
    EXPECT_EQ(xy->mpSrcVar2->mValue, xy->mpSrcVar2->MidiToValue(112));
    EXPECT_EQ(instr->GetCurrentSnapshotSlot(), 5);

    // Without a stored current snapshot, compare loads nothing and changes nothing.
    instr->DeleteSnapshot(instr->GetCurrentBankRow(), 5);
    // Reset so that the final check proves a compare with nothing to load leaves the ensemble
    // unmodified.
    ensemble.SetModified(0);
    instr->SetCompare(true);
    EXPECT_TRUE(instr->IsCompareOn());
    EXPECT_EQ(Value(fader), P(fader, 100));
    instr->SetCompare(false);
    EXPECT_EQ(Value(fader), P(fader, 100));
    EXPECT_EQ(ensemble.GetModified(), 0);
}

TEST_F(RecallTest, MidiRecallsSelectsBanksAndMorphs) {
    TSModul* fader = Add(MT_Fader);
    Set(fader, P(fader, 40));
    Store(5);
    Set(fader, P(fader, 90));

    ensemble.DispatchMidiEvent(0, kKindProgramChange, 0, 5, 0);
    EXPECT_EQ(Value(fader), P(fader, 90)); // Recall By Midi is off
    instr->mRecallByMidi = 1;
    // The same event as before now works: program number 5 recalls slot 5 directly, with no
    // offset.
    ensemble.DispatchMidiEvent(0, kKindProgramChange, 0, 5, 0);
    EXPECT_EQ(Value(fader), P(fader, 40));
    EXPECT_EQ(instr->GetCurrentSnapshotSlot(), 5);

    // Adds rows 1 to 3 beside the existing row 0, so that controller value 3 names a real bank and
    // 9 does not.
    for (int i = 0; i < 3; ++i)
        instr->AddSnapBank(false);
    ASSERT_NE(instr->GetBank(3), nullptr);
    // Baseline for the check that selecting a bank by MIDI adds no undo step.
    const int steps = ensemble.GetUndoManager().GetStepCount();
    ensemble.DispatchMidiEvent(0, kKindController, 0, 32, 3);
    EXPECT_EQ(instr->GetCurrentBankRow(), 3);
    EXPECT_EQ(ensemble.GetUndoManager().GetStepCount(), steps);
    ensemble.DispatchMidiEvent(0, kKindController, 0, 32, 9); // no such bank
    EXPECT_EQ(instr->GetCurrentBankRow(), 3);

    instr->mMorphController = 1;
    ensemble.DispatchMidiEvent(0, kKindController, 0, 1, 127);
    // 127 * 0.007874 is about 0.999998, so the highest controller value stops just short of 1. The
    // expected value is written as the same product to compare exactly.
    EXPECT_EQ(instr->mMorphPosition, 127.0f * 0.007874f);
}

TEST_F(RecallTest, NamesGivenUnderARealtimeScopeFollowAtTheTimerTick) {
    const TSnapBank& bank = *instr->GetBank(0);
    {
        // The scope lasts until the closing brace, so the three calls below run inside it and the
        // checks after the block run outside it.
        TRealtimeScope realtime;
        instr->NameSlotDefault(0, 9);
        // 129 is the highest slot that can be named, although recall accepts only 0 to 127.
        instr->NameSlotDefault(0, 129);
        instr->SetCurrentSnapshot(0, 9);
    }
    EXPECT_EQ(instr->GetCurrentSnapshotSlot(), 9); // the slot at once, the texts later
    EXPECT_STREQ(bank.mSnapName[9].GetText(), "");
    EXPECT_STREQ(instr->mCurrentSnapshotName.GetText(), "");

    ensemble.OnTimer();
    // Default names count from 1, so slot 9 becomes "Snap 10". The current snapshot's name follows
    // in the same tick.
    EXPECT_STREQ(bank.mSnapName[9].GetText(), "Snap 10");
    EXPECT_STREQ(bank.mSnapName[129].GetText(), "Snap 130");
    EXPECT_STREQ(instr->mCurrentSnapshotName.GetText(), "Snap 10");
    // Outside a scope at once; a row without bank and a slot out of range name nothing.
    instr->NameSlotDefault(0, 3);
    EXPECT_STREQ(bank.mSnapName[3].GetText(), "Snap 4");
    // Row 7 has no bank, and slot 130 on the next line is one past the last. Nothing is checked
    // afterwards; the calls only have to return.
    instr->NameSlotDefault(7, 3);
    instr->NameSlotDefault(0, 130);
}

} // namespace
