// The function pages of List, Receive, Multi Text and Switch: the list's generator (one step for
// all values, a single entry without a division by zero), entry counts and cell edits; the
// Receive's "Connect" menu, which moves the value without a step, and its use cells; the Multi
// Text's id kept within its strings; the Switch's "Always Active".
#include "ControlFunctionPages.h"

#include "CtrlData.h"
#include "DocumentAccess.h"
#include "FunctionPagesTestSupport_test.h"
#include "ListControl_KGL.h"
#include "ModuleTypeId.h"
#include "SendTerminalCommands.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace control_function_pages_test {

using functionpagetest::PageTest;

// Gives the tests of all four pages their helpers. A test makes its module, loads the page for it,
// works the page's controls and then reads the result back from the module's own data, so a page
// that only repainted itself would not pass. ReceivePage below builds on it.
class ControlPages : public PageTest {
protected:
    // A List of n numbered entries (values 1 to n).
    TSModul* MakeList(int32_t n) {
        // Going to zero first drops whatever entries a new List starts with, so all n are made by
        // the second call and carry the numbered labels and values the tests compare with. Both
        // calls change the data directly, so tests take their step count afterwards.
        TSModul* list = s->Create(MT_List);
        Entries(list).SetCount(0);
        Entries(list).SetCount(n);
        return list;
    }
    // For a List only: the cast's result is dereferenced without a check. The reference points
    // into the module, so later reads see the current entries.
    static ListCtrlData& Entries(TSModul* list) { return *dynamic_cast<ListCtrlData*>(list->mpCtrlData); }
    static std::vector<float> Values(TSModul* list) {
        std::vector<float> values;
        for (const auto& e : Entries(list).mEntries)
            values.push_back(e.value);
        return values;
    }
    // The id must be that of a list control on the page, as the cast's result is not checked here
    // either.
    static QX::KGL::ListControl& Rows(QX::KGL::Form& page, int32_t id) {
        return *dynamic_cast<QX::KGL::ListControl*>(page.getControl(id));
    }
    // A cell's text typed and its edit ended, as the list reports it.
    static void EditCell(QX::KGL::Form& page, int32_t row, int32_t column, const char* text) {
        QX::KGL::ListControl& list = Rows(page, PrpFuncListForm::kEntries);
        // The text goes into the cell before the event is sent, because the event built below
        // names the row and column but not the text.
        list.setCellText(row, column, text, nullptr);
        QX::KGL::ListEvent e{0, nullptr, row, column, false, false};
        // Form itself does not show the listener interface, hence the cast across to it. The event
        // lives on the stack and is valid only during this call.
        dynamic_cast<QX::KGL::ControlListener&>(page).controlChanged(PrpFuncListForm::kEntries,
                                                                     QX::KGL::kNotifyCellEditEnded, &e);
    }
};

// Five values leave four gaps, so 0 to 1 gives (1 - 0) / 4 = 0.25; three values from -2 to 2 give
// 4 / 2 = 2.
TEST_F(ControlPages, TheGeneratorSpacesTheValuesEvenlyInOneStep) {
    const struct Case {
        int32_t n;
        float min, max;
        float shownStep; // what STEPSIZE shows after Max is entered
        std::vector<float> values;
    } cases[] = {
        {5, 0.0f, 1.0f, 0.25f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {3, -2.0f, 2.0f, 2.0f, {-2.0f, 0.0f, 2.0f}},
        // A single entry has no step between values: it takes Min, which Max then shows.
        {1, 3.0f, 7.0f, 0.0f, {3.0f}},
    };
    // Each case gets its own List and page, so fields entered for one count cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        TSModul* list = MakeList(c.n);
        auto page = Load<PrpFuncListForm>(list);
        Enter(*page, PrpFuncListForm::kMin, c.min);
        Enter(*page, PrpFuncListForm::kMax, c.max);
        EXPECT_FLOAT_EQ(Value(*page, PrpFuncListForm::kStepSize), c.shownStep);
        // Guards the single entry: dividing by n - 1 = 0 would make the step (7 - 3) / 0 infinite,
        // and Max worked back from it, 3 + 0 x infinity, would be NaN.
        EXPECT_FALSE(std::isnan(Value(*page, PrpFuncListForm::kMax)));
        // Counted after the fields are filled, so that the difference is due to Apply alone.
        const int steps = Steps();
        Click(*page, PrpFuncListForm::kApply);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(LastStep(), "Generate List values");
        // An exact comparison of floats works here because every expected value is a multiple of
        // 0.25, which binary floats hold without rounding.
        EXPECT_EQ(Values(list), c.values);
        // The first Undo() fetches the undo manager, the second takes back one step. That one step
        // must restore the values 1 to n, which shows that no value was recorded separately.
        Undo().Undo();
        std::vector<float> numbered;
        for (int32_t i = 1; i <= c.n; ++i)
            numbered.push_back(static_cast<float>(i));
        EXPECT_EQ(Values(list), numbered);
    }
}

TEST_F(ControlPages, AStepSizeEnteredGivesMax) {
    TSModul* list = MakeList(5);
    auto page = Load<PrpFuncListForm>(list);
    const int steps = Steps();
    Enter(*page, PrpFuncListForm::kStepSize, 0.5f);
    // Min is still 0, so Max becomes 0 + 4 x 0.5 = 2. The generator's fields are not module data,
    // so nothing is recorded before Apply.
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncListForm::kMax), 2.0f);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ControlPages, ANewEntryCountIsOneStepAndResetsTheGenerator) {
    TSModul* list = MakeList(5);
    auto page = Load<PrpFuncListForm>(list);
    // A freshly loaded page shows Min 0 and step 1, so five entries give Max 4.
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncListForm::kMax), 4.0f);
    EXPECT_EQ(Rows(*page, PrpFuncListForm::kEntries).getRowCount(), 5);
    // Moves Max away from its default so that the reset after the new count can be seen; otherwise
    // Min and step would already hold the expected 0 and 1.
    Enter(*page, PrpFuncListForm::kMax, 9.0f);
    const int steps = Steps();
    Enter(*page, PrpFuncListForm::kNumEntries, 8.0f);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Set number of List entries");
    EXPECT_EQ(Entries(list).mEntries.size(), 8u);
    EXPECT_EQ(Rows(*page, PrpFuncListForm::kEntries).getRowCount(), 8);
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncListForm::kMin), 0.0f);
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncListForm::kMax), 7.0f);
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncListForm::kStepSize), 1.0f);
    // The same count again records nothing.
    Enter(*page, PrpFuncListForm::kNumEntries, 8.0f);
    EXPECT_EQ(Steps(), steps + 1);
}

// Rows count from 0, so row 1 is the entry that starts as "Entry 2" with value 2. Column 1 holds
// the label and column 2 the value. Typing what is already there must add no step, which the
// second and last cases check.
TEST_F(ControlPages, CellEditsRecordOnlyChanges) {
    const struct Case {
        int32_t column;
        const char* text;
        int added;
        const char* label;
        float value;
    } cases[] = {
        {1, "Low", 1, "Low", 2.0f},
        {1, "Entry 2", 0, "Entry 2", 2.0f},
        {2, "0.5", 1, "Entry 2", 0.5f},
        // Not a number: read as 0.
        {2, "abc", 1, "Entry 2", 0.0f},
        {2, "2", 0, "Entry 2", 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        TSModul* list = MakeList(3);
        auto page = Load<PrpFuncListForm>(list);
        const int steps = Steps();
        EditCell(*page, 1, c.column, c.text);
        EXPECT_EQ(Steps(), steps + c.added);
        EXPECT_EQ(std::string(Entries(list).GetEntry(1).label.GetText()), c.label);
        EXPECT_FLOAT_EQ(Entries(list).GetValue(1), c.value);
    }
}

TEST_F(ControlPages, InsertAndDeleteNeedASelectedRow) {
    TSModul* list = MakeList(3);
    auto page = Load<PrpFuncListForm>(list);
    const int steps = Steps();
    // Nothing is selected yet, so neither button has a row to work on and no step may appear.
    Click(*page, PrpFuncListForm::kDelete);
    Click(*page, PrpFuncListForm::kInsert);
    EXPECT_EQ(Steps(), steps);
    Rows(*page, PrpFuncListForm::kEntries).selectRow(0, true, false, false);
    Click(*page, PrpFuncListForm::kDelete);
    EXPECT_EQ(LastStep(), "Remove List entry");
    // Row 0 held the value 1, so 2 and 3 are left, in their old order.
    EXPECT_EQ(Values(list), (std::vector<float>{2.0f, 3.0f}));
    Click(*page, PrpFuncListForm::kAppend);
    EXPECT_EQ(LastStep(), "Add List entry");
    EXPECT_EQ(Rows(*page, PrpFuncListForm::kEntries).getRowCount(), 3);
}

// Three Sends, all entered and switched on in one Receive.
class ReceivePage : public ControlPages {
protected:
    // Runs after the base fixture's own set-up, which must come first because s is used here.
    void SetUp() override {
        ControlPages::SetUp();
        for (int i = 0; i < 3; ++i)
            sends.push_back(s->Create(MT_Send));
        receive = s->Create(MT_Receive);
        // Takes back and repeats the four creations, three Sends and the Receive. The pointers
        // stored above are used afterwards, so this relies on redo bringing back the same module
        // objects.
        for (int i = 0; i < 4; ++i)
            s->ensemble.Undo();
        for (int i = 0; i < 4; ++i)
            s->ensemble.Redo();
        // Send i becomes entry i with its use set to 1, which is the order and state the tests
        // below start from.
        for (int i = 0; i < 3; ++i)
            Undo().Execute(std::make_unique<EnQueueSendTerminalCommand>(receive, sends[i], i, 1));
    }
    std::vector<TSModul*> sends;
    TSModul* receive = nullptr;
};

TEST_F(ReceivePage, ConnectShowsTheTerminalOfTheValueAndSetsItWithoutAStep) {
    // The value runs against the order of the entries: with three of them, 3 stands for entry 0
    // and 1 for entry 2. That is why the caption is the first Send's name here, and why choosing
    // the last Send below gives 1.
    receive->SetControlStep(3, true, false);
    ASSERT_EQ(receive->GetDisplayValue(), 3);
    auto page = Load<PrpFuncReceiveTerminalForm>(receive);
    EXPECT_EQ(Caption(*page, PrpFuncReceiveTerminalForm::kConnect), ModuleName(*sends[0]));
    const int steps = Steps();
    Choose(*page, PrpFuncReceiveTerminalForm::kConnect, ModuleName(*sends[2]));
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(receive->GetDisplayValue(), 1);
    EXPECT_EQ(Caption(*page, PrpFuncReceiveTerminalForm::kConnect), ModuleName(*sends[2]));
    // The list: one row per entry, available and used.
    QX::KGL::ListControl& rows = Rows(*page, PrpFuncReceiveTerminalForm::kTerminals);
    ASSERT_EQ(rows.getRowCount(), 3);
    EXPECT_EQ(rows.getRow(1)->texts[1], ModuleName(*sends[1]));
    EXPECT_EQ(rows.getRow(1)->texts[2], "OK");
    EXPECT_EQ(rows.getRow(1)->texts[3], "X");
}

TEST_F(ReceivePage, AUseCellSwitchesTheEntryAndMovesKeepTheSelection) {
    auto page = Load<PrpFuncReceiveTerminalForm>(receive);
    QX::KGL::ListControl& rows = Rows(*page, PrpFuncReceiveTerminalForm::kTerminals);
    // Imitates a press on the use cell of the middle entry. It was switched on in SetUp, so the
    // press turns it off and the cell's mark goes.
    QX::KGL::ListEvent e{0, nullptr, 1, PrpFuncReceiveTerminalForm::kUseColumn, false, false};
    dynamic_cast<QX::KGL::ControlListener&>(*page).controlChanged(PrpFuncReceiveTerminalForm::kTerminals,
                                                                  QX::KGL::kNotifyRowPressedSelected, &e);
    EXPECT_EQ(LastStep(), "Change Use Send Terminal value");
    EXPECT_EQ(receive->GetReceiveList()->GetUseWord(1), 0);
    EXPECT_EQ(rows.getRow(1)->texts[3], "");

    const int steps = Steps();
    Click(*page, PrpFuncReceiveTerminalForm::kUp); // nothing selected
    EXPECT_EQ(Steps(), steps);
    rows.selectRow(0, true, false, false);
    Click(*page, PrpFuncReceiveTerminalForm::kUp); // the first entry has no neighbour above
    EXPECT_EQ(Steps(), steps);
    // Entry 0 and entry 1 change places. The selection follows the moved entry to row 1, so
    // another click would move the same entry on.
    Click(*page, PrpFuncReceiveTerminalForm::kDown);
    EXPECT_EQ(LastStep(), "Move Entry Down");
    EXPECT_EQ(std::string(receive->GetReceiveList()->GetLabel(1).GetText()), ModuleName(*sends[0]));
    EXPECT_EQ(rows.getSelectedRow(), 1);
}

TEST_F(ControlPages, MultiTextKeepsTheIdWithinItsStrings) {
    TSModul* texts = s->Create(MT_MultiText);
    auto& strings = *dynamic_cast<TextCtrlData*>(texts->mpCtrlData);
    // Removes the strings the new module starts with, so the ids 1 to 4 belong exactly to the
    // words added next.
    strings.Clear();
    for (const char* word : {"one", "two", "three", "four"})
        strings.SetEntry(strings.AppendEntry(), TStr(word));
    auto page = Load<PrpFuncMultiTextForm>(texts);
    auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(page->getControl(PrpFuncMultiTextForm::kTextId));
    auto* text = dynamic_cast<QX::KGL::TextEditControl*>(page->getControl(PrpFuncMultiTextForm::kText));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(text, nullptr);
    // Raises the field's limit so that it can hold 9, an id beyond the four strings, as if left
    // over from a longer list. The refresh must then fall back to 1, not to the nearest valid id,
    // 4.
    field->setMaximum(100.0f);
    field->setValue(9.0f, false, 0, nullptr, true);
    page->RefreshAll();
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncMultiTextForm::kTextId), 1.0f);
    EXPECT_EQ(text->getText(), "one");

    Enter(*page, PrpFuncMultiTextForm::kTextId, 3.0f);
    EXPECT_EQ(text->getText(), "three");
    Confirm(*page, PrpFuncMultiTextForm::kText, "drei");
    EXPECT_EQ(LastStep(), "Change Multi Text string");
    // Ids count from 1 and entries from 0, so id 3 changes entry 2.
    EXPECT_EQ(std::string(strings.GetEntry(2).GetText()), "drei");
    Click(*page, PrpFuncMultiTextForm::kDelete);
    EXPECT_EQ(LastStep(), "Remove Multi Text string");
    EXPECT_EQ(strings.mTexts.size(), 3u);

    // Without strings: id 0, the text field off, and the id's edits do nothing.
    strings.Clear();
    // Clearing the data directly does not go through the page, so it has to be refreshed by hand.
    page->RefreshAll();
    EXPECT_FLOAT_EQ(Value(*page, PrpFuncMultiTextForm::kTextId), 0.0f);
    EXPECT_FALSE(text->isEnabled());
    const int steps = Steps();
    Click(*page, PrpFuncMultiTextForm::kDelete);
    Click(*page, PrpFuncMultiTextForm::kInsert);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ControlPages, SwitchAlwaysActiveRecordsOnlyAChange) {
    TSModul* control = s->Create(MT_Switch);
    auto page = Load<PrpFuncSwitchForm>(control);
    // The click is a change only if the switch starts off, so the test stops here otherwise.
    ASSERT_FALSE(control->IsAlwaysActive());
    const int steps = Steps();
    Click(*page, PrpFuncSwitchForm::kAlwaysActive);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Always Active");
    EXPECT_TRUE(control->IsAlwaysActive());
    Undo().Undo();
    EXPECT_FALSE(control->IsAlwaysActive());
    // The page is refreshed before its state is read, so the button is checked against the module
    // after the undo.
    page->RefreshAll();
    EXPECT_EQ(State(*page, PrpFuncSwitchForm::kAlwaysActive), 0);
}

} // namespace control_function_pages_test
