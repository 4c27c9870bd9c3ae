// The control event handlers on real number fields and switches of a form, over modules of an
// ensemble with its undo manager: the value rules of final values, the commands they record, what
// refresh and undo show, and the passing of targets to a hosted sub-form.
#include "ControlEventHandler.h"

#include "BaseException.h"
#include "EditTestSupport_test.h"
#include "Form_KGL.h"
#include "KglTestControls_test.h"
#include "ModuleTypeId.h"
#include "SubFormControl_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using QX::KGL::SwitchControl;
using QX::KGL::ValueEditControl;

// The ids TestPage gives its controls and the handlers look them up by; the 99 used in a test
// below matches none of them.
constexpr int32_t kField = 10;
constexpr int32_t kOther = 11;
constexpr int32_t kSwitch = 12;

// A page of handlers on a plain form with two number fields (range -1000 to 1000) and a switch.
class TestPage : public QX::KGL::Form, public ControlEventHandlerContainer {
public:
    TestPage() {
        for (int32_t id : {kField, kOther}) {
            auto* field = new ValueEditControl;
            field->setId(id);
            // The range is part of what is tested: ValueOfEvent reads these bounds from the field
            // and refuses a final value outside them.
            field->setMinimum(-1000.0f);
            field->setMaximum(1000.0f);
            addControl(field);
        }
        auto* button = new SwitchControl;
        button->setId(kSwitch);
        addControl(button);
    }
    // The cast is unchecked, so the id must be kField or kOther, which the constructor gave to
    // number fields.
    ValueEditControl& Field(int32_t id) { return *static_cast<ValueEditControl*>(getControl(id)); }
    SwitchControl& Switch() { return *static_cast<SwitchControl*>(getControl(kSwitch)); }
    // Counts the calls that arrive through the virtual RefreshAll, whether from SetTarget or from
    // a handler with the refresh-all flag.
    int refreshes = 0;
    void RefreshAll() override {
        ++refreshes;
        ControlEventHandlerContainer::RefreshAll();
    }
};

// Gives each test two knob modules, an empty undo history and a fresh page. The handlers are
// locals of the test bodies and are gone before TearDown, while the page's list still holds their
// addresses, so nothing may refresh or retarget the page after a body ends.
struct Handlers : kgltest::KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        structure = std::make_unique<edittest::EditStructure>();
        knob = structure->Create(MT_Knob);
        other = structure->Create(MT_Knob);
        // Leaves the history empty, so that step counts and CanUndo reflect only what the test
        // does.
        structure->undo().Clear();
        page = std::make_unique<TestPage>();
    }
    void TearDown() override {
        // The page holds a pointer to its target module, so it goes before the structure; the
        // library's own teardown comes last, after the controls are gone.
        page.reset();
        structure.reset();
        KglStarted::TearDown();
    }
    UndoManager& Undo() { return structure->undo(); }
    // The field's final (or drag) value as the field itself notifies it.
    void Enter(int32_t id, float value, bool final = true) {
        // The true argument makes the field notify, unlike in ShowValue, so the value travels the
        // real way through controlChanged into the bound handler.
        page->Field(id).setValue(value, true, 0, nullptr, final);
    }

    std::unique_ptr<edittest::EditStructure> structure;
    TSModul* knob = nullptr;
    TSModul* other = nullptr;
    std::unique_ptr<TestPage> page;
};

// The rows separate the three checks. Infinity between infinite bounds fails only the finite test;
// 3e9 passes a range of 1e30 but does not fit 32 bits; -0.6 fails a minimum of 0 because the range
// is checked before any rounding.
TEST(HandlerValueRules, IntegersRoundHalfAwayFromZeroAndBadValuesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value, minimum, maximum;
        bool taken;
        int32_t whole;
    } cases[] = {
        {-0.5f, -1.0f, 127.0f, true, -1}, {0.49f, -1.0f, 127.0f, true, 0}, {126.5f, -1.0f, 127.0f, true, 127},
        {2.5f, 0.0f, 10.0f, true, 3},     {-2.5f, -10.0f, 0.0f, true, -3}, {2.49f, 0.0f, 10.0f, true, 2},
        {0.0f, 0.0f, 0.0f, true, 0},      {nan, -1e30f, 1e30f, false, 0},  {inf, -inf, inf, false, 0},
        {-inf, -inf, inf, false, 0},      {3e9f, -1e30f, 1e30f, false, 0}, {-3e9f, -1e30f, 1e30f, false, 0},
        {200.0f, 0.0f, 127.0f, false, 0}, {-0.6f, 0.0f, 127.0f, false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 4242, so a refused value that still wrote its result would show.
        int32_t whole = 4242;
        EXPECT_EQ(properties::IntegerFromField(c.value, c.minimum, c.maximum, whole), c.taken) << c.value;
        EXPECT_EQ(whole, c.taken ? c.whole : 4242) << c.value;
    }
    float kept = 7.0f;
    EXPECT_TRUE(properties::FloatFromField(0.3f, 0.0f, 1.0f, kept));
    EXPECT_EQ(kept, 0.3f) << "a float property takes the value unrounded";
    // 2.0 is finite and fails only against the maximum of 1; the other three fail the finite test.
    for (float bad : {nan, inf, -inf, 2.0f}) {
        kept = 7.0f;
        EXPECT_FALSE(properties::FloatFromField(bad, 0.0f, 1.0f, kept)) << bad;
        EXPECT_EQ(kept, 7.0f);
    }
}

// Follows edits from the field through the handler and Cmd to the undo manager and back, with a
// real property of the knob.
TEST_F(Handlers, AFinalValueRecordsOneNamedStepThatUndoRestores) {
    ValueHandlerLong resolution(page.get(), kField, "Mouse Resolution", &TSModul::GetMouseResolution,
                                &TSModul::SetMouseResolution);
    page->BindAll(*page);
    page->SetTarget(knob, 0);
    const int32_t before = knob->GetMouseResolution();
    EXPECT_EQ(page->Field(kField).getValue(), static_cast<float>(before)) << "the target's value is shown";

    // Dragging changes nothing; releasing records one step.
    Enter(kField, 300.0f, false);
    Enter(kField, 310.0f, false);
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_EQ(knob->GetMouseResolution(), before);
    // With the half added this is 320.9, which is cut to 320.
    Enter(kField, 320.4f);
    EXPECT_EQ(knob->GetMouseResolution(), 320);
    ASSERT_TRUE(Undo().CanUndo());
    EXPECT_EQ(Undo().GetUndoName(), "Mouse Resolution");

    // The same value again is a step of its own.
    Enter(kField, 320.0f);
    EXPECT_EQ(Undo().GetStepCount(), 2);
    // Cmd does not compare old and new, so the second step went from 320 to 320. The first undo
    // therefore changes nothing visible, and the second restores the starting value.
    Undo().Undo();
    Undo().Undo();
    EXPECT_EQ(knob->GetMouseResolution(), before);
    // Redo reads the old value afresh: undo restores what Do read, not what the field showed.
    knob->SetMouseResolution(400);
    Undo().Redo();
    EXPECT_EQ(knob->GetMouseResolution(), 320);
    // The redone Do read 400 before it set 320, so 400 is what comes back.
    Undo().Undo();
    EXPECT_EQ(knob->GetMouseResolution(), 400);
}

TEST_F(Handlers, RoundsIntegersKeepsFloatsAndRefusesWhatTheFieldCannotHold) {
    int32_t stored = 5;
    // Getter and setter work on a local variable and ignore the module, so the test sees exactly
    // what the handler passes on.
    ValueHandlerInt whole(
        page.get(), kField, "Whole", [&](TSModul&) { return stored; },
        [&](TSModul&, int value) { stored = value; });
    ValueHandlerFloat range(page.get(), kOther, "Range Max", &TSModul::GetRangeMax, &TSModul::SetRangeMax);
    page->BindAll(*page);
    page->SetTarget(knob, 0);

    // Only the first element names std::pair; the others take their type from it. All three values
    // lie within the field's range, so rounding alone decides the result.
    for (const auto& [typed, kept] : {std::pair{-0.5f, -1}, {0.49f, 0}, {126.5f, 127}}) {
        Enter(kField, typed);
        EXPECT_EQ(stored, kept) << typed;
    }
    // 12.25 has an exact binary form, so the comparison below can be for equality.
    Enter(kOther, 12.25f);
    EXPECT_EQ(knob->GetRangeMax(), 12.25f);

    // A value the field would never send (its range or no number at all) records nothing.
    const int steps = Undo().GetStepCount();
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e20f}) {
        // The event is built by hand and given straight to the handlers, bypassing the field. 1e20
        // is finite and is refused only because it lies above the field's maximum of 1000.
        QX::KGL::ValueEditEvent event{0, nullptr, bad, true};
        // A refused value still returns true: the event counts as handled although no command is
        // submitted.
        EXPECT_TRUE(whole.onControlEvent(kField, QX::KGL::kNotifyValueChanged, &event)) << bad;
        EXPECT_TRUE(range.onControlEvent(kOther, QX::KGL::kNotifyValueChanged, &event)) << bad;
    }
    // Compared with the earlier count and not with zero, because the accepted entries above have
    // recorded steps.
    EXPECT_EQ(Undo().GetStepCount(), steps);
    EXPECT_EQ(stored, 127);
    EXPECT_EQ(knob->GetRangeMax(), 12.25f);
}

// Calls the handler directly, so its return value can be checked along with the state it sets.
TEST_F(Handlers, ASwitchRecordsItsStateAndOtherEventsAreNotHandled) {
    int32_t state = 0;
    SwitchHandlerLong mono(
        page.get(), kSwitch, "Mono", [&](TSModul&) { return static_cast<long>(state); },
        [&](TSModul&, long value) { state = static_cast<int32_t>(value); });
    page->BindAll(*page);
    QX::KGL::SwitchEvent event{1000, nullptr, 1};
    // The missing target is noticed before the event's data is read, and no command is made.
    EXPECT_FALSE(mono.onControlEvent(kSwitch, QX::KGL::kNotifyValueChanged, &event)) << "no target yet";
    page->SetTarget(knob, 0);
    // The target is set now, so it is the code alone that makes the handler decline.
    EXPECT_FALSE(mono.onControlEvent(kSwitch, 100002, &event));
    EXPECT_TRUE(mono.onControlEvent(kSwitch, QX::KGL::kNotifyValueChanged, &event));
    EXPECT_EQ(state, 1);
    event.value = 0;
    mono.onControlEvent(kSwitch, QX::KGL::kNotifyValueChanged, &event);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(Undo().GetStepCount(), 2);
    // Changed without a command, so the button can only learn of it when Refresh calls the getter.
    state = 1;
    mono.Refresh();
    EXPECT_EQ(page->Switch().getValue(), 1);
}

// A switch without a picture shows its state by its colour; one with a picture keeps its colour
// (its frames show the state).
TEST_F(Handlers, ASwitchWithoutAPictureShowsItsStateByItsColour) {
    SwitchControl& plain = page->Switch();
    properties::ShowValue(&plain, int32_t{1});
    const uint32_t on = plain.getItem().getColour();
    // The float argument picks the other overload, which cuts the value to an integer before
    // setting the state; both must give the same colours.
    properties::ShowValue(&plain, 0.0f);
    const uint32_t off = plain.getItem().getColour();
    EXPECT_EQ(plain.getValue(), 0);
    EXPECT_NE(on, off) << "on and off look the same";
    properties::ShowValue(&plain, 1.0f);
    EXPECT_EQ(plain.getItem().getColour(), on);

    SwitchControl pictured;
    // The id only has to differ from 0, as that is what ShowSwitchState tests before it touches
    // the colour.
    pictured.setBackgroundPictureId(100);
    pictured.setBackgroundColour(0xff102030);
    properties::ShowValue(&pictured, int32_t{1});
    EXPECT_EQ(pictured.getValue(), 1);
    EXPECT_EQ(pictured.getItem().getColour(), 0xff102030u);
}

TEST_F(Handlers, RefreshAllShowsTheOtherFieldsAfterAChange) {
    // The maximum limits nothing here; the other handler shows a value the first one changes.
    int32_t shared = 1;
    // Both handlers share one variable, so an edit in either field leaves the other out of date
    // until something refreshes it.
    const auto get = [&](TSModul&) { return shared; };
    const auto set = [&](TSModul&, int value) { shared = value; };
    ValueHandlerInt refreshing(page.get(), kField, "Refreshing", get, set, true);
    ValueHandlerInt plain(page.get(), kOther, "Plain", get, set, false);
    page->BindAll(*page);
    page->SetTarget(knob, 0);
    EXPECT_EQ(page->Field(kOther).getValue(), 1.0f);

    // Submit first runs the command, which sets shared to 9, then refreshes the page, and the
    // second handler's getter returns that 9.
    Enter(kField, 9.0f);
    EXPECT_EQ(page->Field(kOther).getValue(), 9.0f) << "refresh-all shows the other field's new value";
    // Here Submit stops after the command: shared is 4, but the first field is not asked to read
    // it and stays at 9.
    Enter(kOther, 4.0f);
    EXPECT_EQ(page->Field(kField).getValue(), 9.0f) << "without the flag only the edited field changes";
    EXPECT_EQ(shared, 4);
}

TEST_F(Handlers, BindingIsOnceAndAHandlerWithoutControlTargetOrContainerLeavesThingsAlone) {
    ValueHandlerLong resolution(page.get(), kField, "Mouse Resolution", &TSModul::GetMouseResolution,
                                &TSModul::SetMouseResolution);
    ValueHandlerLong missing(page.get(), 99, "Missing", &TSModul::GetMouseResolution,
                             &TSModul::SetMouseResolution);
    // Passes true for refresh-all on purpose; with no container the constructor ignores it, as the
    // check below confirms.
    ValueHandlerLong loose(nullptr, kOther, "Loose", &TSModul::GetMouseResolution,
                           &TSModul::SetMouseResolution, true);
    EXPECT_EQ(page->GetHandlers().size(), 2u) << "a handler without container belongs to no page";
    EXPECT_FALSE(loose.GetRefreshAll());

    page->BindAll(*page);
    // The second call finds each handler's bound flag set and returns without adding another
    // listener.
    page->BindAll(*page);
    EXPECT_TRUE(missing.IsBound());
    EXPECT_EQ(missing.GetControl(), nullptr);
    page->SetTarget(knob, 0);
    // Has a target but no control, so it must return before the value is read or shown.
    missing.Refresh();

    // Bound twice would record two steps for one event.
    Enter(kField, 50.0f);
    EXPECT_EQ(Undo().GetStepCount(), 1);
}

TEST_F(Handlers, TheContainerKeepsItsSelectorAndPassesTargetsInOrder) {
    ValueHandlerLong first(page.get(), kField, "First", &TSModul::GetMouseResolution,
                           &TSModul::SetMouseResolution);
    ValueHandlerLong second(page.get(), kOther, "Second", &TSModul::GetMouseResolution,
                            &TSModul::SetMouseResolution);
    page->BindAll(*page);
    page->SetTarget(knob, 2);
    // The page passes on its stored selector, not the 0 it was given, so the handlers receive 2
    // again along with the new target.
    page->SetTarget(other, 0);
    EXPECT_EQ(page->GetViewSelector(), 2);
    EXPECT_EQ(first.GetViewSelector(), 2);
    EXPECT_EQ(second.GetTarget(), other);
    // One for each SetTarget: BindAll does not refresh, and the handlers' own refreshes do not go
    // through the page.
    EXPECT_EQ(page->refreshes, 2);
}

TEST_F(Handlers, InstrumentHandlersFollowTheTargetsInstrument) {
    // GetTune fits the getter type as it is, while SetTune takes a second argument, so a lambda
    // brings it to the instrument-and-value form of the setter.
    InstrValueHandlerFloat tune(page.get(), kOther, "Tune", &TInstr::GetTune,
                                [](TInstr& instrument, float value) { instrument.SetTune(value, false); });
    page->BindAll(*page);
    page->SetTarget(knob, 0);
    // The same lookup the handler makes in SetTarget, so both must arrive at the same instrument.
    TInstr* instrument = OwningInstrument(*knob);
    ASSERT_NE(instrument, nullptr);
    EXPECT_EQ(tune.GetInstrument(), instrument);
    const float before = instrument->GetTune();
    Enter(kOther, 3.5f);
    EXPECT_EQ(instrument->GetTune(), 3.5f);
    // InstrCmd keeps the value its Do read from the instrument, and undo sets that one again.
    Undo().Undo();
    EXPECT_EQ(instrument->GetTune(), before);
}

TEST_F(Handlers, GroupsRollBackWhenACommandFails) {
    const float before = knob->GetRangeMax();
    const bool done = properties::RunCommandGroup(Undo(), "Set Both", [&] {
        // Runs before the throw, so the range maximum is already 77 and the rollback has a real
        // change to take back.
        Undo().Execute(
            std::make_unique<Cmd<float>>(knob, &TSModul::GetRangeMax, &TSModul::SetRangeMax, 77.0f));
        throw BadInitCmdException();
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(knob->GetRangeMax(), before);
    // The failed group must leave no step behind, not even an empty one.
    EXPECT_FALSE(Undo().CanUndo());

    // The same edit without the throw, to show that a group can be opened and kept after one was
    // rolled back.
    EXPECT_TRUE(properties::RunCommandGroup(Undo(), "Set Both", [&] {
        Undo().Execute(
            std::make_unique<Cmd<float>>(knob, &TSModul::GetRangeMax, &TSModul::SetRangeMax, 77.0f));
    }));
    EXPECT_EQ(knob->GetRangeMax(), 77.0f);
    // The command was never given a name, so this text can only be the group's.
    EXPECT_EQ(Undo().GetUndoName(), "Set Both");
}

} // namespace
