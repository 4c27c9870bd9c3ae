// The MIDI and clock pages: a menu choice or a value the module already has records nothing; a
// new one records one named command; a drag of the clock's output records every value passed.
#include "MidiFunctionPages.h"

#include "DocumentAccess.h"
#include "FunctionPagesTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TSModul.h"

#include <gtest/gtest.h>

namespace midi_function_pages_test {

using functionpagetest::PageTest;
using MidiPages = PageTest;

// Checks the menu choice, the stored ticks and undo together, with a fresh page for each case.
TEST_F(MidiPages, SyncRateRecordsOnlyAChange) {
    TSModul* clock = s->Create(MT_SyncClock);
    struct Case {
        int32_t rate;
        const char* chosen;
        int32_t stored;
        int added;
    };
    // A quarter note is 24 ticks, so "1/8T" is 12 * 2 / 3 = 8 and "4/1" is 16 * 24 = 384. The
    // first case chooses the rate already stored and must add no step.
    for (const Case c : {Case{8, "1/8T", 8, 0}, Case{24, "1/8T", 8, 1}, Case{96, "4/1", 384, 1}}) {
        // Written straight into the module, before the page loads and outside the undo history, so
        // the step count starts from a known rate.
        clock->mSyncClockParam1 = c.rate;
        auto page = Load<PrpFuncMIDISyncForm>(clock);
        const int steps = Steps();
        Choose(*page, PrpFuncMIDISyncForm::kRate, c.chosen);
        EXPECT_EQ(Steps(), steps + c.added) << c.rate << " " << c.chosen;
        EXPECT_EQ(SyncRateOf(*clock), c.stored);
        if (c.added == 1) {
            EXPECT_EQ(LastStep(), "SyncRate");
            Undo().Undo();
            EXPECT_EQ(SyncRateOf(*clock), c.rate);
        }
    }
}

TEST_F(MidiPages, SyncMenusShowTheTicksItemAndUnknownTicksAsTheFirst) {
    TSModul* clock = s->Create(MT_SyncClock);
    clock->mSyncClockParam1 = 16;
    // No menu item stands for 5 ticks, so the duration falls back to the first item, "4/1"; 16
    // ticks are a real item, "1/4T".
    clock->mSyncClockParam2 = 5;
    auto page = Load<PrpFuncMIDISyncForm>(clock);
    EXPECT_EQ(Caption(*page, PrpFuncMIDISyncForm::kRate), "1/4T");
    EXPECT_EQ(Caption(*page, PrpFuncMIDISyncForm::kDuration), "4/1");
    Choose(*page, PrpFuncMIDISyncForm::kDuration, "1/16");
    EXPECT_EQ(LastStep(), "Sync Duration");
    EXPECT_EQ(SyncDurationOf(*clock), 6);
}

TEST_F(MidiPages, NoteGateRecordsOnlyANewNote) {
    TSModul* gate = s->Create(MT_SelGate);
    gate->SetNoteNr(60);
    auto page = Load<PrpFuncMIDISelNGateForm>(gate);
    EXPECT_FLOAT_EQ(Value(*page, 13), 60.0f);
    const int steps = Steps();
    Enter(*page, 13, 60.0f);
    EXPECT_EQ(Steps(), steps);
    // The half rounds away from zero: 61.5 is stored and shown as 62.
    Enter(*page, 13, 61.5f);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Note");
    EXPECT_EQ(gate->GetNoteNr(), 62);
    EXPECT_FLOAT_EQ(Value(*page, 13), 62.0f);
}

TEST_F(MidiPages, ClockOutputRecordsEveryValueOfADrag) {
    TSModul* clock = s->Create(MT_Clock96);
    auto page = Load<PrpFuncMIDIClockForm>(clock);
    const int steps = Steps();
    // These are unfinished values of a drag, and each differs from the one before, so each adds a
    // step.
    for (float value : {0.25f, 0.5f, 0.75f})
        Enter(*page, 3, value, false);
    // The final event repeats 0.75, which is already stored, so the count stays at three.
    Enter(*page, 3, 0.75f, true);
    EXPECT_EQ(Steps(), steps + 3);
    EXPECT_EQ(LastStep(), "Output Value");
    EXPECT_FLOAT_EQ(clock->GetRangeMin(), 0.75f);
}

TEST_F(MidiPages, SoftTakeoverSwitchRecordsAndShowsTheModule) {
    TSModul* controller = s->Create(MT_Controller);
    auto page = Load<PrpFuncMIDICtrlSelForm>(controller);
    // The switch must start off, otherwise the click would turn it off and the checks below would
    // mean the opposite.
    ASSERT_FALSE(controller->GetSoftTakeover());
    const int steps = Steps();
    Click(*page, PrpFuncMIDICtrlSelForm::kSoftTakeover);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(controller->GetSoftTakeover());
    EXPECT_EQ(State(*page, PrpFuncMIDICtrlSelForm::kSoftTakeover), 1);
    Undo().Undo();
    EXPECT_FALSE(controller->GetSoftTakeover());
}

} // namespace midi_function_pages_test
