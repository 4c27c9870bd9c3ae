// The range and default sub-forms: values the module keeps within its limits show at once where
// the whole sub-form refreshes after a change; the hand-wired switches record their named steps.
#include "PrpSubRangeForms.h"

#include "ModuleTypeId.h"
#include "PrpSubFormsTestSupport_test.h"
#include "TSModul.h"

namespace {

using subformtest::SubFormTest;
using RangeForms = SubFormTest;

// "SubMidiRange": a lower limit of 126 under an upper limit of 100 gives 126 and 127; an upper
// limit of 0 gives 1 (each field shows what the module kept once the page reloads).
TEST_F(RangeForms, MidiLimitsStayInOrder) {
    TSModul* fader = s.Create(MT_Fader);
    auto form = Load<PrpSubMidiRangeForm>(fader);
    const struct Case {
        int32_t id;
        float typed;
        int32_t lower, upper;
    } cases[] = {
        {9, 100.0f, 0, 100}, {7, 126.0f, 126, 127}, {7, 0.0f, 0, 127}, {9, 0.0f, 0, 1}, {9, 126.5f, 0, 127}};
    for (const Case& c : cases) {
        const int steps = Steps();
        Type(*form, c.id, c.typed);
        EXPECT_EQ(Steps(), steps + 1) << c.id << " " << c.typed;
        EXPECT_EQ(fader->GetMidiLowerLimit(), c.lower) << c.id << " " << c.typed;
        EXPECT_EQ(fader->GetMidiUpperLimit(), c.upper) << c.id << " " << c.typed;
        form->SetTarget(fader, 0);
        EXPECT_EQ(Value(*form, 7), static_cast<float>(c.lower));
        EXPECT_EQ(Value(*form, 9), static_cast<float>(c.upper));
    }
    EXPECT_EQ(LastStep(), "MIDI Upper Limit");
}

// "SubRangeKnob": a step size of 0 gives 127 steps, one beyond the range 1 step; the steps field
// shows it at once (every handler refreshes the whole sub-form).
TEST_F(RangeForms, TheStepSizeSetsTheSteps) {
    TSModul* fader = s.Create(MT_Fader);
    auto form = Load<PrpSubRangeKnobForm>(fader);
    Type(*form, 3, 0.0f);
    Type(*form, 4, 2.0f);
    const struct Case {
        float size;
        int32_t steps;
    } cases[] = {{0.5f, 4}, {0.0f, 127}, {5.0f, 1}, {0.25f, 8}};
    for (const Case& c : cases) {
        Type(*form, 7, c.size);
        EXPECT_EQ(fader->GetNumSteps(), c.steps) << c.size;
        EXPECT_EQ(Value(*form, 8), static_cast<float>(c.steps)) << c.size;
    }
    EXPECT_EQ(LastStep(), "Step Size");
    Type(*form, 14, 0.75f);
    EXPECT_EQ(fader->GetDefaultValue(), 0.75f);
    EXPECT_EQ(LastStep(), "Default Value");
}

// "SubRangeButton": "Toggle" records one step and leaves only "Toggle" on; the value fields show the
// range; undo puts back the mode the button had.
TEST_F(RangeForms, TheButtonModesAreExclusive) {
    TSModul* button = s.Create(MT_Button);
    button->SetRangeMin(0.0f);
    button->SetRangeMax(5.0f);
    auto form = Load<PrpSubRangeButtonForm>(button);
    EXPECT_EQ(Value(*form, 4), 5.0f);
    EXPECT_EQ(Value(*form, 3), 0.0f);
    const int32_t mode = button->GetButtonMode();
    const int steps = Steps();
    Click(*form, 9);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(button->GetButtonMode(), 3);
    EXPECT_EQ(State(*form, 9), 1);
    EXPECT_EQ(State(*form, 8), 0);
    EXPECT_EQ(State(*form, 10), 0);
    Click(*form, 8);
    EXPECT_EQ(button->GetButtonMode(), 2);
    EXPECT_EQ(State(*form, 9), 0);
    EXPECT_EQ(State(*form, 8), 1);
    s.undo().Undo();
    s.undo().Undo();
    EXPECT_EQ(button->GetButtonMode(), mode);
    Click(*form, 17);
    EXPECT_EQ(button->GetDefaultOn(), 1);
    EXPECT_EQ(LastStep(), "Default Pos");
}

// "SubFuncSwitch" on a switch of four entries: 9 makes the last entry the default and the field
// shows 4; 0 clears the default.
TEST_F(RangeForms, TheDefaultEntryOfASwitch) {
    TSModul* sw = edittest::CreateGrown(s, MT_Switch, 4, 1);
    auto form = Load<PrpSubFuncSwitch>(sw);
    const struct Case {
        float typed;
        int32_t shown;
    } cases[] = {{9.0f, 4}, {2.0f, 2}, {0.0f, 0}};
    for (const Case& c : cases) {
        Type(*form, 1, c.typed);
        EXPECT_EQ(sw->GetSwitchDefault(), c.shown) << c.typed;
        EXPECT_EQ(Value(*form, 1), static_cast<float>(c.shown)) << c.typed;
    }
    Click(*form, 8);
    EXPECT_EQ(sw->GetEnableSwitchOff(), 1);
    EXPECT_EQ(LastStep(), "Enable Switch Off");
}

// "SubDefault": "Events Thru" off stores 1 in the event-thru word and rebuilds the processing.
TEST_F(RangeForms, EventsThruStopsTheEvents) {
    TSModul* fader = s.Create(MT_Fader);
    auto form = Load<PrpSubDefault>(fader);
    ASSERT_EQ(fader->GetEventThru(), 0);
    EXPECT_EQ(State(*form, 8), 1);
    const int rebuilt = s.listener.processing;
    Click(*form, 8);
    EXPECT_EQ(fader->GetEventThru(), 1);
    EXPECT_EQ(LastStep(), "Event Thru on");
    EXPECT_GT(s.listener.processing, rebuilt);
    s.undo().Undo();
    EXPECT_EQ(fader->GetEventThru(), 0);
}

// "SubSnapshotID": the id of another control of the instrument changes nothing (the field shows
// the kept id); a free one is taken; the isolation switches record their steps.
TEST_F(RangeForms, ATakenSnapshotIdIsKept) {
    TSModul* a = s.Create(MT_Fader);
    TSModul* b = s.Create(MT_Fader);
    a->SetSnapId(40);
    auto form = Load<PrpSubSnapIdForm>(b);
    Type(*form, 1, 77.0f);
    EXPECT_EQ(b->GetSnapId(), 77);
    Type(*form, 1, 40.0f);
    EXPECT_EQ(b->GetSnapId(), 77);
    EXPECT_EQ(Value(*form, 1), 77.0f);
    Click(*form, 3);
    EXPECT_TRUE(b->GetSnapIsolate());
    EXPECT_EQ(LastStep(), "Snap Isolate on");
}

} // namespace
