// The appearance stack over its forms: the page of each control kind, the panel choice kept
// across targets, the copy between panels, and the pages' own controls as the user works them:
// each change one named step (or none), shown again after the refresh, with both panels chosen a
// difference shown as mixed. Typed cell texts that are no number (NaN and infinities included)
// change nothing.
#include "AppearancePages.h"
#include "PropertiesAppearanceForm.h"
#include "StructureAppearancePages.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FunctionPagesTestSupport_test.h"
#include "GridParams.h"
#include "InstrColourCommands.h"
#include "ListControl_KGL.h"
#include "ModuleTypeId.h"
#include "PanelColours.h"
#include "PropertySubForms.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "SubFormControl_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "ViewParams.h"
#include "ZoomParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace appearance_pages_test {

using QX::KGL::Form;

// Selector value for both panels chosen. The other values used below are 1 for panel A and 2 for
// panel B; 0 is no choice of its own and leaves the stack's choice as it is.
constexpr int32_t kBoth = PropertiesStackedForm::kBothPanels;

// Gives direct access to one panel's record, past the undo manager and past the page: a write
// through it adds no step, and a page already shown has to be shown again before its controls are
// checked. Neither pointer is tested, so the module must have control data and a record for that
// panel.
CtrlViewData& Panel(TSModul* m, int32_t panel) {
    return *ControlDataOf(*m)->GetData(panel);
}

class AppearanceStack : public functionpagetest::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The sub-forms are registered before the stack exists, because the pages host them by
        // class name (such as "SubPanelSelect").
        RegisterPropertySubForms();
        stack = std::make_unique<PropertiesAppearanceForm>();
        stack->setResourceManager(&resources);
        stack->setSize({208, 600});
        stack->updateAppearance();
        instrument = s->Create(MT_Instrument);
        instrument->Rename(TStr("Inst"));
        // Creating and renaming the instrument may leave steps behind, so the history is emptied
        // last and Steps() counts from zero in the test body.
        s->undo().Clear();
    }
    void TearDown() override {
        // The stack goes first: it still refers to the resources and to modules of the session,
        // which the base class takes down afterwards.
        stack.reset();
        PageTest::TearDown();
    }

    // Without a parent the module goes into the fixture's instrument. Each call also empties the
    // undo history, so a Make in the middle of a test sets Steps() back to zero and discards what
    // could be undone before it.
    TSModul* Make(int type, const char* name, TSModul* parent = nullptr) {
        TSModul* m = s->Create(parent != nullptr ? parent : instrument, type);
        m->Rename(TStr(name));
        s->undo().Clear();
        return m;
    }
    // The stack shows the target's page (with the selector, 0 keeping the stack's).
    Form& Show(TSModul* target, int32_t selector = 0) {
        // Tests also call this again with the same target just to refresh its page, and then go on
        // using the reference they got the first time. They rely on the stack keeping one page
        // object per form.
        stack->SetTarget(target, selector);
        return *stack->getCurrentPage();
    }
    int32_t ShownForm() const { return stack->getCurrentPage()->getResourceId(); }
    // The page's panel choice: its "SubPanelSelect" control and the form it hosts.
    static QX::KGL::SubFormControl* PanelChoiceHost(Form& page) {
        // The host's id differs between pages (2 on most, 7 on the XY page), so it is found by its
        // class name. The scan ends at id 63; a host with a higher id would not be found. Ids that
        // belong to other kinds of control fail the cast and are passed over.
        for (int32_t id = 0; id < 64; ++id)
            if (auto* host = dynamic_cast<QX::KGL::SubFormControl*>(page.getControl(id)))
                if (host->getClassName() == "SubPanelSelect") return host;
        return nullptr;
    }
    static Form* PanelChoice(Form& page) {
        QX::KGL::SubFormControl* host = PanelChoiceHost(page);
        return host != nullptr ? host->getHostedForm() : nullptr;
    }
    // A switch of the panel choice pressed and released (the mouse events as its form hands them on).
    static void ClickPanelSwitch(Form& page, int32_t id) {
        Form* choice = PanelChoice(page);
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks. It also requires the helper to return void.
        ASSERT_NE(choice, nullptr);
        auto* control = dynamic_cast<QX::KGL::SwitchControl*>(choice->getControl(id));
        ASSERT_NE(control, nullptr) << id;
        // Both events aim at the middle of the switch, so they land inside it: a rectangle from 10
        // to 30 is hit at 20.
        const QX::KGL::Rect r = control->getRect();
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent e{(r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 1, action};
            control->handleEvent(QX::UIA::kEventMouseButton, &e);
        }
    }
    // A cell's text typed into a list and confirmed.
    static void EditCell(Form& page, int32_t listId, int32_t row, int32_t column, const std::string& text) {
        auto* list = dynamic_cast<QX::KGL::ListControl*>(page.getControl(listId));
        ASSERT_NE(list, nullptr);
        // The editor may be used only after the edit has begun, hence the hard stop here. Whether
        // the page accepts the text is not judged in this helper; callers compare the step count
        // and the cell text afterwards.
        ASSERT_TRUE(list->beginEdit(row, column)) << row << "," << column;
        list->getEditor()->setTextString(text);
        list->endEdit(true, QX::UIA::kEventKeyDown, nullptr);
    }
    static std::string Cell(Form& page, int32_t listId, int32_t row, int32_t column) {
        auto* list = dynamic_cast<QX::KGL::ListControl*>(page.getControl(listId));
        // A missing list or row yields a text that no expectation uses, so the comparison fails
        // readably instead of crashing. The column is not checked and must exist in the row.
        return list != nullptr && list->getRow(row) != nullptr
                   ? list->getRow(row)->texts[static_cast<std::size_t>(column)]
                   : "(none)";
    }
    // Separate from EditCell because editing a cell does not choose its row, and the instrument
    // page applies colour edits to the chosen row.
    static void SelectRow(Form& page, int32_t listId, int32_t row) {
        auto* list = dynamic_cast<QX::KGL::ListControl*>(page.getControl(listId));
        ASSERT_NE(list, nullptr);
        list->selectRow(row, true, true, false);
    }

    std::unique_ptr<PropertiesAppearanceForm> stack;
    TSModul* instrument = nullptr;
};

} // namespace appearance_pages_test

using namespace appearance_pages_test;

TEST(AppearancePageChoice, TheControlKindChoosesTheForm) {
    // One call of the page choice and the form id it must give. Kind 7 is listed with two types
    // and kind 10 with both values of root, since there the kind alone does not settle the form: 7
    // gives 140 for a Scope and 91 for type 25, 10 gives 142 for the root and 41 otherwise. Kinds
    // 22 and -1 fall back to form 65, as kind 0 does.
    struct Case {
        int32_t kind;
        int32_t type;
        bool root;
        int32_t form;
    };
    const Case cases[] = {
        {0, MT_Instrument, false, 65},
        {22, 0, false, 65},
        {-1, 0, false, 65},
        {1, MT_Fader, false, 86},
        {2, MT_Button, false, 87},
        {3, MT_Switch, false, 88},
        {14, 0, false, 88},
        {4, MT_Lamp, false, 89},
        {5, MT_RGBLamp, false, 123},
        {6, MT_Meter, false, 90},
        {7, MT_Scope, false, 140},
        {7, 25, false, 91},
        {19, 0, false, 91},
        {8, 0, false, 44},
        {9, MT_Macro, false, 42},
        {10, MT_Instrument, true, 142},
        {10, MT_Instrument, false, 41},
        {11, 0, false, 92},
        {12, 0, false, 92},
        {13, 0, false, 119},
        {15, 0, false, 43},
        {16, 0, false, 43},
        {17, 0, false, 126},
        {18, 0, false, 126},
        {20, MT_List, false, 124},
        {21, 0, false, 124},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppearancePageFormFor(c.kind, c.type, c.root), c.form)
            << "kind " << c.kind << " type " << c.type << " root " << c.root;
}

TEST_F(AppearanceStack, EachTargetShowsThePageOfItsKind) {
    EXPECT_EQ(ShownForm(), 65) << "before any target";
    const struct {
        int type;
        int32_t form;
    } cases[] = {{MT_Fader, 86},         {MT_Button, 87},  {MT_Switch, 88}, {MT_Lamp, 89},
                 {MT_Meter, 90},         {MT_Text, 92},    {MT_List, 124},  {MT_XY, 44},
                 {MT_EventTable, 43},    {MT_Macro, 42},   {MT_Scope, 140}, {MT_Tapedeck1Ch, 126},
                 {MT_MultiPicture, 119}, {MT_RGBLamp, 123}};
    for (const auto& c : cases) {
        Show(Make(c.type, "C"));
        EXPECT_EQ(ShownForm(), c.form) << "type " << c.type;
    }
    Show(instrument);
    EXPECT_EQ(ShownForm(), 41);
    // The top module is an instrument too, but as the root it gets form 142 instead of 41.
    Show(s->top.get());
    EXPECT_EQ(ShownForm(), 142);
    // A null target keeps the page.
    stack->SetTarget(nullptr, 0);
    EXPECT_EQ(ShownForm(), 142);
}

TEST_F(AppearanceStack, ThePanelChoiceGoesToThePageAndStaysForTheNextTarget) {
    TSModul* knob = Make(MT_Fader, "Knob");
    TSModul* lamp = Make(MT_Lamp, "Lamp");
    Form& knobPage = Show(knob);
    EXPECT_EQ(stack->GetViewSelector(), kBoth);
    ClickPanelSwitch(knobPage, PrpAppearBaseForm::kPanelB);
    EXPECT_EQ(stack->GetViewSelector(), 2);
    // The choice is held in two places, the stack and the page's handler container, and both must
    // follow the click. The page's copy decides which panels its sub-forms work on.
    EXPECT_EQ(dynamic_cast<ControlEventHandlerContainer&>(knobPage).GetViewSelector(), 2);
    // Panel B again: nothing changes, no step, the switch still shows the choice.
    ClickPanelSwitch(knobPage, PrpAppearBaseForm::kPanelB);
    EXPECT_EQ(stack->GetViewSelector(), 2);
    EXPECT_EQ(State(*PanelChoice(knobPage), PrpAppearBaseForm::kPanelB), 1);
    EXPECT_EQ(Steps(), 0);

    // The lamp has a different form from the knob, and Show passes selector 0 here, so panel B can
    // reach this page only through the choice the stack kept.
    Form& lampPage = Show(lamp);
    EXPECT_EQ(dynamic_cast<ControlEventHandlerContainer&>(lampPage).GetViewSelector(), 2);
    EXPECT_EQ(State(*PanelChoice(lampPage), PrpAppearBaseForm::kPanelB), 1);
    EXPECT_EQ(State(*PanelChoice(lampPage), PrpAppearBaseForm::kPanelA), 0);
}

TEST_F(AppearanceStack, CopyingAControlIsOneStepAStructureOneGroup) {
    TSModul* knob = Make(MT_Fader, "Knob");
    Make(MT_Lamp, "Lamp");
    // The panels are made to differ before the copy, so that the label flag arriving on panel B
    // proves the copy took place.
    Panel(knob, 1).SetLabelHidden(1);
    ASSERT_EQ(Panel(knob, 2).IsLabelHidden(), 0);
    ClickPanelSwitch(Show(knob), PrpAppearBaseForm::kCopyAToB);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(LastStep(), "Appearance 'Knob' Panel A->B");
    EXPECT_EQ(Panel(knob, 2).IsLabelHidden(), 1);

    // The instrument holds two controls, the knob and the lamp. The count rising by one, and a
    // single undo taking it back to 1, show that their copies are joined in one group.
    ClickPanelSwitch(Show(instrument), PrpAppearBaseForm::kCopyBToA);
    EXPECT_EQ(Steps(), 2);
    EXPECT_NE(LastStep().find("B->A"), std::string::npos) << LastStep();
    Undo().Undo();
    EXPECT_EQ(Steps(), 1);
}

TEST_F(AppearanceStack, TheMeterOrientationIsOneNamedGroupAndSegmentsTakeOnlyFinalValues) {
    TSModul* meter = Make(MT_Meter, "Mtr");
    // Orientation 64 is horizontal and 0 vertical. Both panels start out horizontal, so the first
    // check sees a plain 1 and not the mixed state 2.
    Panel(meter, 1).SetOrientation(64);
    Panel(meter, 2).SetOrientation(64);
    Form& page = Show(meter);
    EXPECT_EQ(State(page, PrpAppearMeterForm::kHorizontal), 1);
    Click(page, PrpAppearMeterForm::kVertical);
    EXPECT_EQ(LastStep(), "Set Meter Vertical Orientation");
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Panel(meter, 1).GetOrientation(), 0);
    EXPECT_EQ(Panel(meter, 2).GetOrientation(), 0);
    EXPECT_EQ(State(page, PrpAppearMeterForm::kVertical), 1);
    EXPECT_EQ(State(page, PrpAppearMeterForm::kHorizontal), 0);

    // Panels differing: both switches mixed.
    Panel(meter, 2).SetOrientation(64);
    // The line before wrote past the page, so the page must be shown again to notice the
    // difference. State 2 means mixed, and both switches carry it because neither orientation
    // holds for the two panels together.
    Show(meter);
    EXPECT_EQ(State(page, PrpAppearMeterForm::kHorizontal), 2);
    EXPECT_EQ(State(page, PrpAppearMeterForm::kVertical), 2);

    // The last argument false marks a value still being dragged, which must not reach the undo
    // manager. The final 12.6 is then rounded to 13 segments, unlike the XY fade, which is cut.
    Enter(page, PrpAppearMeterForm::kSegments, 30.0f, false);
    EXPECT_EQ(Steps(), 1) << "a drag step records nothing";
    Enter(page, PrpAppearMeterForm::kSegments, 12.6f);
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(dynamic_cast<MeterViewData&>(Panel(meter, 1)).GetMeterSize(), 13);
    EXPECT_EQ(dynamic_cast<MeterViewData&>(Panel(meter, 2)).GetMeterSize(), 13);
}

TEST_F(AppearanceStack, AListWithDifferentStylesShowsNoneAndAChoiceSetsBoth) {
    TSModul* list = Make(MT_List, "List");
    // Panel A gets "Menu" (65536) and panel B "Spin" (262144). No single entry describes both, so
    // the menu's caption is empty. Choosing "Spin" then writes 262144 to both panels, although B
    // already has it.
    Panel(list, 1).SetStyle(65536);
    Panel(list, 2).SetStyle(262144);
    Form& page = Show(list);
    EXPECT_EQ(Caption(page, 10), "");
    Choose(page, 10, "Spin");
    EXPECT_EQ(LastStep(), "Set Spin");
    EXPECT_EQ(Panel(list, 1).GetStyle(), 262144);
    EXPECT_EQ(Panel(list, 2).GetStyle(), 262144);
    Show(list);
    EXPECT_EQ(Caption(page, 10), "Spin");
    // "Show Entries" off sets the entries-hidden bit.
    Click(page, PrpAppearListForm::kShowEntries);
    EXPECT_EQ(LastStep(), "Set Entries");
}

TEST_F(AppearanceStack, TextMenusSetBothPanelsWhateverTheChoice) {
    TSModul* text = Make(MT_Text, "Txt");
    // Only panel B is chosen, yet panel A must change as well: the two text menus ignore the
    // choice.
    Form& page = Show(text, 2);
    Choose(page, PrpAppearSingleTextForm::kAlignment, "Right");
    EXPECT_EQ(LastStep(), "Set Text Alignment");
    // What a style number means depends on the control kind: 131072 is "Right" on a text, "Text
    // Panel" on a list and the 3D frame on a macro.
    EXPECT_EQ(Panel(text, 1).GetStyle(), 131072);
    EXPECT_EQ(Panel(text, 2).GetStyle(), 131072);
    Choose(page, PrpAppearSingleTextForm::kFrame, "Flat");
    EXPECT_EQ(Panel(text, 1).GetFrameStyle(), 8);
    EXPECT_EQ(Panel(text, 2).GetFrameStyle(), 8);
    EXPECT_EQ(Caption(page, PrpAppearSingleTextForm::kFrame), "Flat");
}

TEST_F(AppearanceStack, HasFrameShowsMixedWhenOnlyOnePanelHasAFrameStyle) {
    struct Case {
        int type;
        int32_t frameA;
        int32_t frameB;
        int32_t selector;
        int32_t shown;
    };
    // Mixed depends on whether each panel has a frame style at all, not on the exact number. 8 and
    // 0 differ in that, so they show 2; 16 and 8 both have one, so they are no mixture, and the
    // switch shows 0 because panel A's 16 is not 8. With one panel chosen the other does not
    // count: 8/0 with selector 2 looks at the 0 alone and shows 0.
    const Case cases[] = {
        {MT_Lamp, 8, 8, kBoth, 1},         {MT_Lamp, 8, 0, kBoth, 2},
        {MT_Lamp, 16, 8, kBoth, 0},        {MT_Lamp, 8, 0, 2, 0},
        {MT_RGBLamp, 0, 16, kBoth, 2},     {MT_MultiPicture, 8, 0, kBoth, 2},
        {MT_MultiPicture, 8, 8, kBoth, 1}, {MT_MultiPicture, 0, 8, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + std::to_string(c.frameA) + "/" +
                     std::to_string(c.frameB));
        TSModul* m = Make(c.type, "M");
        Panel(m, 1).SetFrameStyle(c.frameA);
        Panel(m, 2).SetFrameStyle(c.frameB);
        // Every case passes a selector other than 0. The stack keeps its choice across targets, so
        // with 0 a case would inherit the panel of the one before.
        Form& page = Show(m, c.selector);
        EXPECT_EQ(State(page, 8), c.shown);
    }
    // The lamp's switch sets frame style 8 on the chosen panels.
    TSModul* lamp = Make(MT_Lamp, "L");
    Panel(lamp, 1).SetFrameStyle(0);
    Panel(lamp, 2).SetFrameStyle(0);
    // With panel A chosen, the click must leave panel B's 0 alone, in contrast to the text menus,
    // which write to both.
    Form& page = Show(lamp, 1);
    Click(page, 8);
    EXPECT_EQ(LastStep(), "Set Lamp Frame");
    EXPECT_EQ(Panel(lamp, 1).GetFrameStyle(), 8);
    EXPECT_EQ(Panel(lamp, 2).GetFrameStyle(), 0);
}

TEST_F(AppearanceStack, TheXYPageSubmitsOnlyChangedValuesAndCutsTheFade) {
    TSModul* xy = Make(MT_XY, "XY");
    Form& page = Show(xy);
    // This refers to the control's live record, so the checks after each entry read the new value
    // without fetching it again.
    const TXYViewParams& params = *XYViewParamsOf(*xy);
    Choose(page, PrpAppearXYForm::kObjectType, "Bar");
    EXPECT_EQ(Steps(), 0) << "the type already set";
    Choose(page, PrpAppearXYForm::kObjectType, "Scope");
    EXPECT_EQ(LastStep(), "Set XY Object Type");
    EXPECT_EQ(params.GetObjectType(), 8);
    // The fade is cut to a whole number, not rounded: 7.9 is stored as 7. The later 7.2 also cuts
    // to 7, equals the stored fade and is not submitted.
    Enter(page, PrpAppearXYForm::kFade, 7.9f);
    EXPECT_EQ(params.GetFade(), 7);
    EXPECT_EQ(LastStep(), "Set XY Fade Time");
    const int steps = Steps();
    Enter(page, PrpAppearXYForm::kFade, 7.2f);
    EXPECT_EQ(Steps(), steps) << "7.2 cuts to the fade already set";
    Choose(page, PrpAppearXYForm::kCursorType, "Huge");
    EXPECT_EQ(params.GetCursorType(), 5);
}

TEST_F(AppearanceStack, GridCellsTakeNumbersAndRefuseTextThatIsNone) {
    TSModul* table = Make(MT_EventTable, "Tab");
    TArrayViewParams& params = *TableViewParamsOf(*table);
    // The X grid is switched on before the page is shown, so row 0 has values to edit, while row
    // 1, whose grid is off, shows a dash.
    params.GetXGrid().SetEnabled(1);
    Form& page = Show(table);
    EXPECT_EQ(Cell(page, PrpAppearArrayForm::kGridList, 1, 1), " -") << "the Y grid is off";
    EXPECT_EQ(Cell(page, PrpAppearArrayForm::kGridList, 0, 0), "  X");
    EXPECT_EQ(Cell(page, PrpAppearArrayForm::kGridList, 2, 0), "Value");

    EditCell(page, PrpAppearArrayForm::kGridList, 0, 1, "-3");
    EXPECT_EQ(LastStep(), "Grid Step");
    EXPECT_EQ(params.GetXGrid().GetStep(), 0.0f);
    // Column 1 is the step and the levels start at column 2, so column 3 is level index 1. A level
    // below 1 becomes 1, where a negative step becomes 0.
    EditCell(page, PrpAppearArrayForm::kGridList, 0, 3, "0");
    EXPECT_EQ(LastStep(), "Grid Size");
    EXPECT_EQ(params.GetXGrid().GetLevel(1), 1);
    EditCell(page, PrpAppearArrayForm::kGridList, 0, 1, "0.25");
    EXPECT_EQ(params.GetXGrid().GetStep(), 0.25f);
    EXPECT_EQ(Cell(page, PrpAppearArrayForm::kGridList, 0, 1), "0.25");

    const int steps = Steps();
    // "3.5" would be a valid step, so it is typed into column 2, where a level must be an integer.
    // The others go into the step column; "1e40" is refused there because it lies beyond the range
    // of a float.
    for (const char* text : {"abc", "nan", "inf", "-infinity", "1e40", "", "2x", "3.5"}) {
        const int column = std::string(text) == "3.5" ? 2 : 1;
        EditCell(page, PrpAppearArrayForm::kGridList, 0, column, text);
        EXPECT_EQ(Steps(), steps) << text;
        // A refused text must not stay in the cell either: the stored value, 0.25 or 1, is shown
        // again.
        EXPECT_EQ(Cell(page, PrpAppearArrayForm::kGridList, 0, column), column == 1 ? "0.25" : "1") << text;
    }
    EXPECT_EQ(params.GetXGrid().GetStep(), 0.25f);
}

TEST_F(AppearanceStack, TheTablePageSetsItsDisplayAndBothPanelsSizes) {
    TSModul* table = Make(MT_EventTable, "Tab");
    TArrayViewParams& params = *TableViewParamsOf(*table);
    // Panel B is chosen here, and the later calls of Show without a selector keep that choice for
    // the whole test.
    Form& page = Show(table, 2);
    Choose(page, PrpAppearArrayForm::kGraph, "2D Color");
    EXPECT_EQ(params.GetDisplayStyle(), 3);
    EXPECT_EQ(LastStep(), "Table Graph Mode");
    Show(table);
    EXPECT_EQ(Caption(page, PrpAppearArrayForm::kGraph), "2D Color");
    params.SetDisplayStyle(5);
    Show(table);
    EXPECT_EQ(Caption(page, PrpAppearArrayForm::kGraph), "Fill");

    Panel(table, 1).SetCtrlSize(TPoint(100, 60));
    Panel(table, 2).SetCtrlSize(TPoint(120, 60));
    Show(table);
    auto* width = dynamic_cast<QX::KGL::ValueEditControl*>(page.getControl(PrpAppearArrayForm::kWidth));
    ASSERT_NE(width, nullptr);
    // The widths are 100 and 120. The page compares both panels although only B is chosen, shows
    // the difference as "?", and writes the typed 200 to both.
    EXPECT_EQ(width->getText(), "?");
    Enter(page, PrpAppearArrayForm::kWidth, 200.0f);
    EXPECT_EQ(Panel(table, 1).GetCtrlSize().x, 200);
    EXPECT_EQ(Panel(table, 2).GetCtrlSize().x, 200);

    Enter(page, PrpAppearArrayForm::kYAlign, 1.0f);
    EXPECT_EQ(LastStep(), "Table > Align");
    EXPECT_EQ(params.GetRowZoom().GetAlign(), 1.0f);

    // The picture switch with only panel B chosen: both panels.
    Click(page, PrpAppearArrayForm::kPicture);
    EXPECT_EQ(LastStep(), "Set Picture Visibility");
    // The visibility before the click is not set by this test, so the check is that the two panels
    // agree, not that they have a certain value.
    EXPECT_EQ(Panel(table, 1).IsPictureHidden(), Panel(table, 2).IsPictureHidden());
}

TEST_F(AppearanceStack, InstrumentColourCellsClampAndRefuseNonNumbers) {
    TInstr& instr = *OwningInstrument(*instrument);
    // Colours are packed as alpha, red, green, blue from the highest byte down, so 0xff102030
    // shows as 16, 32 and 48 in columns 1 to 3 of the "Grid" row.
    instr.GetColours().Set(PCC_Grid, 0xff102030u);
    Form& page = Show(instrument);
    EXPECT_EQ(Cell(page, PrpAppearInstrForm::kColours, 5, 0), "Grid");
    EXPECT_EQ(Cell(page, PrpAppearInstrForm::kColours, 5, 1), "16");
    EXPECT_EQ(Cell(page, PrpAppearInstrForm::kColours, 5, 3), "48");

    // No row chosen: a cell edit changes nothing.
    EditCell(page, PrpAppearInstrForm::kColours, 5, 1, "99");
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Cell(page, PrpAppearInstrForm::kColours, 5, 1), "16");

    SelectRow(page, PrpAppearInstrForm::kColours, 5);
    struct Case {
        int column;
        const char* text;
        uint32_t colour;
        bool step;
    };
    // The cases build on one another, so their order matters. "300" is clamped to 255 and gives
    // 0xffff2030, "-4" to 0 and gives 0xffff0030; the four refused texts keep that colour without
    // a step, and "7" ends at 0xffff0007.
    const Case cases[] = {
        {1, "300", 0xffff2030u, true},  {2, "-4", 0xffff0030u, true},   {3, "abc", 0xffff0030u, false},
        {3, "nan", 0xffff0030u, false}, {3, "inf", 0xffff0030u, false}, {3, "7.5", 0xffff0030u, false},
        {3, "7", 0xffff0007u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int steps = Steps();
        EditCell(page, PrpAppearInstrForm::kColours, 5, c.column, c.text);
        EXPECT_EQ(instr.GetColours().Get(PCC_Grid), c.colour);
        EXPECT_EQ(Steps(), steps + (c.step ? 1 : 0));
        if (c.step) {
            EXPECT_EQ(LastStep(), "Set Instrument Grid Color");
        }
        // Picks the edited component out of the expected colour: column 1 shifts by 16, column 2
        // by 8, column 3 by 0. After "300" in column 1 the cell must therefore show 255, not the
        // typed text.
        const uint32_t shown = (c.colour >> (c.column == 1 ? 16 : c.column == 2 ? 8 : 0)) & 0xFFu;
        EXPECT_EQ(Cell(page, PrpAppearInstrForm::kColours, 5, c.column), std::to_string(shown));
    }
}

TEST_F(AppearanceStack, TheColourDialogSetsTheChosenRowUnlessCancelledOrUnchanged) {
    TInstr& instr = *OwningInstrument(*instrument);
    uint32_t answer = 0xff445566u;
    bool confirm = true;
    int asked = 0;
    // Stands in for the colour dialog, so nothing waits for a user. It captures locals by
    // reference, so the previous chooser must be put back before the test returns. On a cancel it
    // leaves the passed colour untouched and returns false.
    auto previous = appearance::SetColourChooser([&](Form&, uint32_t& colour) {
        ++asked;
        if (confirm) colour = answer;
        return confirm;
    });
    Form& page = Show(instrument);
    Click(page, PrpAppearInstrForm::kChooseColour);
    EXPECT_EQ(asked, 0) << "no row chosen";
    SelectRow(page, PrpAppearInstrForm::kColours, 1);
    Click(page, PrpAppearInstrForm::kChooseColour);
    EXPECT_EQ(LastStep(), "Set Instrument Indicator Color");
    EXPECT_EQ(instr.GetColours().Get(PCC_Indicator), answer);
    Click(page, PrpAppearInstrForm::kChooseColour);
    EXPECT_EQ(Steps(), 1) << "the same colour";
    confirm = false;
    answer = 0xff000001u;
    Click(page, PrpAppearInstrForm::kChooseColour);
    EXPECT_EQ(Steps(), 1) << "cancelled";
    // The dialog was asked for the new colour, the same colour and the cancelled one; only the
    // click without a chosen row never reached it.
    EXPECT_EQ(asked, 3);
    appearance::SetColourChooser(previous);
}

TEST_F(AppearanceStack, SchemesAreOneGroupOfNineAndCustomColoursAreStoredRedBlueExchanged) {
    // The custom scheme needs a settings store. One that already exists is used and left in place;
    // a store created here is destroyed at the end.
    const bool ownStore = QX::GP::Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Appearance Test", "Tsn4"));
    }
    TInstr& instr = *OwningInstrument(*instrument);
    instr.GetColours().Set(PCC_Back, 0xff102030u);
    instr.DerivePanelColors();
    // Every panel colour cell is remembered, not just those with a row on the page, so the undo
    // has to restore the derived colours too.
    std::vector<uint32_t> before;
    for (int cell = 0; cell < kPanelColourCells; ++cell)
        before.push_back(instr.GetColours().Get(cell));
    Form& page = Show(instrument);

    Choose(page, PrpAppearInstrForm::kScheme, "Save as Custom");
    EXPECT_EQ(Steps(), 0);
    // Red and blue change places in the stored value: 0xff102030 becomes 0xff302010, with alpha
    // and green unchanged. Saving alters the settings and not the instrument, hence no step.
    EXPECT_EQ(static_cast<uint32_t>(GetSettingInt(TStr("Custom Back Color"), 0)), 0xff302010u);

    Choose(page, PrpAppearInstrForm::kScheme, "Set to Default");
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(LastStep(), "Set Instrument Colors to Default");
    for (int row = 0; row < kInstrColourRows; ++row)
        EXPECT_EQ(instr.GetColours().Get(InstrColourCellOfRow(row)), appearance::DefaultColourOfRow(row))
            << row;
    EXPECT_EQ(appearance::DefaultColourOfRow(4), 0xff4c4c4cu);
    EXPECT_EQ(appearance::DefaultColourOfRow(5), 0xff939393u);
    Undo().Undo();
    for (int cell = 0; cell < kPanelColourCells; ++cell)
        EXPECT_EQ(instr.GetColours().Get(cell), before[static_cast<std::size_t>(cell)]) << "cell " << cell;

    // The custom scheme comes back from the settings.
    Choose(page, PrpAppearInstrForm::kScheme, "Set to Default");
    Choose(page, PrpAppearInstrForm::kScheme, "Set to Custom");
    EXPECT_EQ(LastStep(), "Set Instrument Colors to Custom");
    EXPECT_EQ(instr.GetColours().Get(PCC_Back), 0xff102030u);
    // The store may not belong to this test, so the entries written by "Save as Custom" are
    // removed whoever created it.
    for (int row = 0; row < kInstrColourRows; ++row)
        DeleteSetting(TStr(appearance::CustomColourSetting(row)));
    if (ownStore) QX::GP::Registry::destroy();
}

TEST_F(AppearanceStack, HidingAllControlsOfAnInstrumentLeavesNestedInstrumentsAndTheOtherPanel) {
    TSModul* knob = Make(MT_Fader, "Knob");
    TSModul* macro = Make(MT_Macro, "Mac");
    TSModul* inner = Make(MT_Button, "Btn", macro);
    TSModul* nested = Make(MT_Instrument, "Nested");
    TSModul* nestedKnob = Make(MT_Fader, "K2", nested);
    // With panel A chosen, hiding goes down through the macro to the button inside it, but stops
    // at the nested instrument: neither that instrument nor its knob changes.
    Form& page = Show(instrument, 1);
    Click(page, PrpAppearInstrForm::kAllInvisible);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(LastStep(), "Set All Controls InVisible of Inst");
    for (TSModul* m : {knob, macro, inner}) {
        EXPECT_FALSE(Panel(m, 1).IsVisible()) << ModuleName(*m);
        EXPECT_TRUE(Panel(m, 2).IsVisible()) << ModuleName(*m);
    }
    EXPECT_TRUE(Panel(nested, 1).IsVisible());
    EXPECT_TRUE(Panel(nestedKnob, 1).IsVisible());
    Undo().Undo();
    EXPECT_TRUE(Panel(knob, 1).IsVisible());
    EXPECT_TRUE(Panel(inner, 1).IsVisible());
}

TEST_F(AppearanceStack, LayoutAndFrameInclusionAreNoStepsLineFrameRunsAgain) {
    Form& ensemblePage = Show(s->top.get());
    // The starting value is not fixed, so the click is checked as a toggle. The change goes around
    // the undo manager, which is why no step appears.
    const bool layout = s->ensemble.GetAutomaticLayout();
    Click(ensemblePage, PrpAppearEnsForm::kAutomaticLayout);
    EXPECT_NE(s->ensemble.GetAutomaticLayout(), layout);
    EXPECT_EQ(Steps(), 0);

    TSModul* macro = Make(MT_Macro, "Mac");
    const auto* data = dynamic_cast<const MacroData*>(ControlDataOf(*macro));
    ASSERT_NE(data, nullptr);
    Form& macroPage = Show(macro);
    const bool includes = data->IncludesFrame();
    Click(macroPage, PrpAppearMacroForm::kIncludesFrame);
    EXPECT_NE(data->IncludesFrame(), includes);
    EXPECT_EQ(Steps(), 0);

    // Unlike the XY menus, this switch submits its style even when it is already set, so two
    // clicks make two steps.
    Click(macroPage, PrpAppearMacroForm::kLineFrame);
    Click(macroPage, PrpAppearMacroForm::kLineFrame);
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(LastStep(), "Set Macro Line Frame Style");
    Click(macroPage, PrpAppearMacroForm::k3DFrame);
    EXPECT_EQ(Panel(macro, 1).GetStyle(), 131072);
    EXPECT_EQ(State(macroPage, PrpAppearMacroForm::k3DFrame), 1);
    EXPECT_EQ(State(macroPage, PrpAppearMacroForm::kLineFrame), 0);
}

TEST_F(AppearanceStack, TheEnsembleColourFieldsClampTheTypedByte) {
    TInstr& instr = *OwningInstrument(*s->top);
    instr.GetColours().Set(PCC_Back, 0xff102030u);
    Form& page = Show(s->top.get());
    EXPECT_EQ(Value(page, PrpAppearEnsForm::kGreen), 32.0f);
    // The typed 200.7 is cut to 200, which is 0xc8, and replaces only the red byte. Blue is
    // already 48 (0x30), so entering it again adds no step.
    Enter(page, PrpAppearEnsForm::kRed, 200.7f);
    EXPECT_EQ(LastStep(), "Set Ensemble Panel Color");
    EXPECT_EQ(instr.GetColours().Get(PCC_Back), 0xffc82030u);
    Enter(page, PrpAppearEnsForm::kBlue, 48.0f);
    EXPECT_EQ(Steps(), 1) << "unchanged";
}

TEST(AppearanceCellTexts, OnlyWholeFiniteNumbersConvert) {
    struct Case {
        const char* text;
        bool step;
        float stepValue;
        bool level;
        int32_t levelValue;
        bool component;
        int32_t componentValue;
    };
    // "99999999999" fits a float but not a 32-bit integer, so as a level or component it is
    // refused, not clamped, whereas "300" as a component is clamped to 255. "1e39" is too large
    // even for a float. Spaces before or after the number make the text invalid for all three
    // conversions.
    const Case cases[] = {
        {"-3", true, 0.0f, true, 1, true, 0},        {"0", true, 0.0f, true, 1, true, 0},
        {"2.5", true, 2.5f, false, 0, false, 0},     {"300", true, 300.0f, true, 300, true, 255},
        {"abc", false, 0, false, 0, false, 0},       {"nan", false, 0, false, 0, false, 0},
        {"NaN", false, 0, false, 0, false, 0},       {"inf", false, 0, false, 0, false, 0},
        {"-Infinity", false, 0, false, 0, false, 0}, {"1e39", false, 0, false, 0, false, 0},
        {" 5", false, 0, false, 0, false, 0},        {"5 ", false, 0, false, 0, false, 0},
        {"", false, 0, false, 0, false, 0},          {"99999999999", true, 1e11f, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // No case expects -1, so a conversion that returns true without writing its result fails
        // the value check.
        float step = -1.0f;
        int32_t level = -1;
        int32_t component = -1;
        EXPECT_EQ(appearance::GridStepOfText(c.text, step), c.step);
        if (c.step) {
            EXPECT_EQ(step, c.stepValue);
        }
        EXPECT_EQ(appearance::GridLevelOfText(c.text, level), c.level);
        if (c.level) {
            EXPECT_EQ(level, c.levelValue);
        }
        EXPECT_EQ(appearance::ColourComponentOfText(c.text, component), c.component);
        if (c.component) {
            EXPECT_EQ(component, c.componentValue);
        }
    }
}
