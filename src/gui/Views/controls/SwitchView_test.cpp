// Switch and list views in a real form: the column of buttons clicked with real mouse records, the
// pop-up menu, list box and spin field with its step buttons as embedded children, the "Off"
// position only where the module allows it, and a List module's entries from its holder.
#include "SwitchView.h"

#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "ResourceManager_KGL.h"
#include "PanelColours.h"
#include "PanelFonts.h"
#include "PanelPicture.h"
#include "PanelTestSupport_test.h"
#include "TInPort.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TessornKGLSubForm.h"
#include "TessornPanelControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using paneltest::PanelFixture;

// Checks the drag arithmetic alone, without a form. The start is scaled to the resolution, moved
// by the pixels and scaled back with rounding: 30 pixels down from 64 leave 34, and 34 * 4 / 127 =
// 1.07 gives position 1.
TEST(SwitchViewSpin, ADragWalksThePositionsScaledToTheMouseResolution) {
    const struct {
        int32_t start, dy, entries, resolution, position;
    } cases[] = {
        // From position 2 of 4 with N = 127: u = 64; 10 pixels up give 74 (2.33), 30 give 94 (2.96).
        {2, 10, 4, 127, 2},
        {2, 30, 4, 127, 3},
        {2, -30, 4, 127, 1},
        // The ends: u stays within 0 to N, the position within 0 to the entries.
        {2, 1000, 4, 127, 4},
        {2, -1000, 4, 127, 0},
        {4, 5, 4, 127, 4},
        {9, 0, 4, 127, 4},
        // A resolution below 1 counts as 1.
        {1, 0, 2, 0, 2},
        {0, 1, 2, 0, 2},
        {2, -1, 2, 0, 0},
        // No entries: nothing to walk to, the start stays.
        {2, 30, 0, 127, 2},
        {0, -5, 0, 127, 0},
    };
    // In the rows with resolution 0 the scale has just the steps 0 and 1. Position 1 of 2 scales
    // to 0.5, rounds up to 1 and comes back as 2, even though the mouse has not moved.
    for (const auto& c : cases)
        EXPECT_EQ(TessornPanelSpin::DragPosition(c.start, c.dy, c.entries, c.resolution), c.position)
            << c.start << " moved " << c.dy << " over " << c.entries << " by " << c.resolution;
}

// A locked, coloured panel with real fonts and pictures. MakeSwitch creates a new module on each
// call and leaves it in sw, so a test that loops over cases works on a fresh switch each time and
// removes the old view at the end of the round.
struct SwitchPanel : PanelFixture {
    void SetUp() override {
        PanelFixture::SetUp();
        // A fatal failure in the base class ends just its own SetUp, so it has to be checked here
        // before structure is used.
        if (HasFatalFailure()) return;
        PanelColours& colours = structure->top->mpInstr->GetColours();
        colours.Set(PCC_Back, 0xff8090a0u);
        colours.Set(PCC_Indicator, 0xffe05010u);
        // Called after both colours are set, so that it works from the new values.
        colours.DerivePanelColors();
        // The switch view hosts its children on a form of its own, which takes the panel form's
        // resources: the program's, with the panel fonts the labels are measured in.
        RegisterViewFormTypes();
        // The resources have to be open before the form receives them and the fonts are loaded
        // from them.
        ASSERT_TRUE(resources.open(1, 1)) << resources.getError();
        panelA->form.setResourceManager(&resources);
        IFnt::AcquireAll(&resources);
        // Buttons and children take input on a locked panel; the tests about selection unlock it
        // again.
        Lock(true);
    }
    void TearDown() override {
        // The base fixture goes first, while the fonts and resources its panel uses still exist;
        // these are then given up in the reverse order of SetUp.
        PanelFixture::TearDown();
        IFnt::ReleaseAll(&resources);
        resources.close();
    }
    // A Switch of n inputs named "In 1", "In 2", ... in the style, shown on panel A.
    SwitchView* MakeSwitch(int32_t inputs, int32_t style, bool offAllowed, int32_t flags = 0) {
        sw = Create(MT_Switch);
        // Each loop ends at the wanted number or as soon as the module refuses a change, so it
        // cannot run on forever; the check after them reports a number that was not reached.
        while (sw->mNumInPorts < inputs && sw->AddPortBlock(sw->mNumInPorts, 1, sw->mNumOutPorts, 0) == 1) {
        }
        while (sw->mNumInPorts > inputs && sw->RemoveInBlock(sw->mNumInPorts - 1, false) == 1) {
        }
        EXPECT_EQ(sw->mNumInPorts, inputs);
        for (int32_t i = 0; i < sw->mNumInPorts; ++i)
            sw->mppInPort[i]->SetName(TStr("In %d", i + 1));
        // Off, style and flags are written straight into the fields, because the view is created
        // afterwards and finds them at its first layout.
        sw->mpSrcVar->mSwitchOffEnabled = offAllowed ? 1 : 0;
        CtrlViewData* record = Record(sw, 1);
        // The style bits are replaced, while the flags are added to those the record already has.
        record->mFlags = (record->mFlags & ~CtrlViewData::kStyleMask) | style | flags;
        // Null when the module's view is of another class, which the tests catch before they use
        // it.
        return dynamic_cast<SwitchView*>(Show(sw, 1, TArea(40, 40, 40, 40)));
    }
    // The middle of button b (from the top) of the column, in panel coordinates.
    static TPoint ButtonPoint(const SwitchView& view, int32_t b) {
        // The graphic area is relative to the view, so the view's position is added. Half a frame
        // keeps the point clear of the button's edges: with frames 15 high, button 2 is hit 2 * 15
        // + 7 = 37 below the top.
        const TArea& g = view.GetGraphicArea();
        const int32_t h = view.GetButtonPicture()->getFrameHeight();
        return TPoint(view.GetPosition().x + (g.left + g.right) / 2,
                      view.GetPosition().y + g.top + b * h + h / 2);
    }
    // The middle of a child control, in panel coordinates.
    static TPoint ChildPoint(const SwitchView& view, const QX::KGL::Control& child) {
        // A child's rectangle is relative to the hosted form, which lies at the view's position.
        const QX::KGL::Rect& r = child.getRect();
        return TPoint(view.GetPosition().x + (r.left + r.right) / 2,
                      view.GetPosition().y + (r.top + r.bottom) / 2);
    }
    // The release matters as much as the press: it ends the mouse grab that a press on the buttons
    // starts.
    void Click(const TPoint& at) {
        panelA->Press(at.x, at.y);
        panelA->Release(at.x, at.y);
    }
    static std::vector<std::string> MenuTexts(TessornPanelMenu& menu) {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < menu.getMenu().getItemCount(); ++i)
            texts.push_back(menu.getMenu().getItem(i)->text);
        return texts;
    }

    QX::KGL::ResourceManager resources;
    // The module MakeSwitch made last.
    TSModul* sw = nullptr;
};

TEST_F(SwitchPanel, ThreeButtonsSendTheirPositionsAndTheLitOneGoesOffOnlyWhereOffIsAllowed) {
    const struct {
        bool offAllowed;
        int32_t start, button, position;
    } cases[] = {
        {false, 1, 0, 3},                   // the top button is position 3
        {false, 3, 2, 1},                   // the bottom one position 1
        {false, 3, 1, 2}, {false, 2, 1, 2}, // the lit button without off: nothing
        {true, 2, 1, 0},                    // with off: position 0
        {true, 0, 0, 3},
    };
    // The cases cover both ends of the column, the lit button with and without off, and a start at
    // off, where no button is lit.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " button " << c.button);
        SwitchView* view = MakeSwitch(3, SwitchViewData::kStyleButtons, c.offAllowed);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetButtonPicture(), nullptr);
        EXPECT_EQ(view->GetButtonCount(), 3);
        sw->SetControlStep(c.start, true, false);
        // Guards the case itself: if the module did not take the start, the result of the click
        // would prove nothing.
        ASSERT_EQ(sw->GetDisplayValue(), c.start);
        const TPoint at = ButtonPoint(*view, c.button);
        // Press and release are sent apart, because the position changes at the press and the
        // pressed frames can be seen just in between.
        panelA->Press(at.x, at.y);
        EXPECT_TRUE(view->IsPressed());
        // At position 0 the lit index is 3 - 0 = 3, which no button has, so the loop below expects
        // frame 0 for each of the three.
        EXPECT_EQ(sw->GetDisplayValue(), c.position);
        // Only the lit button shows the pressed frame.
        for (int32_t b = 0; b < 3; ++b)
            EXPECT_EQ(view->FrameOfButton(b), b == 3 - c.position ? 3 : 0) << b;
        // The release changes the picture and not the position: the lit button goes from frame 3
        // to frame 1.
        panelA->Release(at.x, at.y);
        EXPECT_FALSE(view->IsPressed());
        for (int32_t b = 0; b < 3; ++b)
            EXPECT_EQ(view->FrameOfButton(b), b == 3 - c.position ? 1 : 0) << b;
        // The next round shows its view at the same place, so this one is taken away first and
        // cannot receive the clicks meant for it.
        Record(sw, 1)->RemoveViews();
    }
}

TEST_F(SwitchPanel, TheButtonsStandRightOfTheirLabels) {
    // Without the module's name above, which centres the column under it.
    SwitchView* labelled = MakeSwitch(3, SwitchViewData::kStyleButtons, false, CtrlViewData::kNoLabel);
    ASSERT_NE(labelled, nullptr);
    const int32_t shift = labelled->GetGraphicArea().left;
    // LayoutGraphic adds at least 4 pixels to the widest label, so a shift of exactly 4 would mean
    // labels without any width.
    EXPECT_GT(shift, 4) << "room for the labels";
    EXPECT_EQ(shift % 4, 0);
    SwitchView* bare = MakeSwitch(3, SwitchViewData::kStyleButtons, false,
                                  SwitchViewData::kNoEntryLabels | CtrlViewData::kNoLabel);
    ASSERT_NE(bare, nullptr);
    // Without entry labels the shift is left out and the buttons start at the view's left edge.
    EXPECT_EQ(bare->GetGraphicArea().left, 0);
    // The frames stand directly on each other, with no gap to count.
    EXPECT_EQ(bare->GetGraphicArea().Height(), 3 * bare->GetButtonPicture()->getFrameHeight());
}

TEST_F(SwitchPanel, OneToggleButtonFlipsBetweenTheFirstAndTheLastEntry) {
    const struct {
        int32_t inputs;
        std::vector<int32_t> positions;
        std::vector<int32_t> frames;
    } cases[] = {
        // Over four entries: 4 and 1, lit at 4.
        {4, {4, 1, 4}, {1, 0, 1}},
        // Over one entry (which a Switch may switch off): 1 and 0.
        {1, {0, 1, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs);
        SwitchView* view =
            MakeSwitch(c.inputs, SwitchViewData::kStyleButtons, false, SwitchViewData::kOneToggle);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetButtonCount(), 1);
        // The flag is set in both rounds, but a single entry has nothing to toggle between, so
        // there the button is an ordinary on and off one.
        EXPECT_EQ(view->IsOneToggle(), c.inputs > 1);
        // Both rounds start at position 1, which means different things: over four entries it is
        // the unlit end and the first click goes to 4; over one entry it is on and the first click
        // goes to 0.
        sw->SetControlStep(1, true, false);
        for (size_t i = 0; i < c.positions.size(); ++i) {
            Click(ButtonPoint(*view, 0));
            EXPECT_EQ(sw->GetDisplayValue(), c.positions[i]) << i;
            EXPECT_EQ(view->FrameOfButton(0), c.frames[i]) << i;
        }
        Record(sw, 1)->RemoveViews();
    }
}

TEST_F(SwitchPanel, AMenuListsTheEntriesWithOffWhereAllowedAndSendsTheChoice) {
    // The two rounds differ in whether off is allowed, which decides both the last item and what a
    // choice of row 3 does.
    for (bool offAllowed : {false, true}) {
        SCOPED_TRACE(offAllowed);
        SwitchView* view = MakeSwitch(3, SwitchViewData::kStyleMenu, offAllowed);
        ASSERT_NE(view, nullptr);
        TessornPanelMenu* menu = view->GetMenu();
        ASSERT_NE(menu, nullptr);
        // The getters of the other styles stay null, since one style's children exist at a time.
        EXPECT_EQ(view->GetList(), nullptr);
        EXPECT_EQ(view->GetSpin(), nullptr);
        std::vector<std::string> expected = {"In 1", "In 2", "In 3"};
        if (offAllowed) expected.push_back("Off");
        EXPECT_EQ(MenuTexts(*menu), expected);
        EXPECT_EQ(view->GetGraphicArea().Height(), SwitchView::kRowHeight);
        sw->SetControlStep(3, true, false);
        EXPECT_EQ(menu->getItem().getText(), "In 1") << "position 3 is the first entry";
        // The menu's choices as the pop-up reports them: item k is position 3 - k.
        for (int32_t k : {2, 1, 3}) {
            // The choice is handed to the menu as a finished record, so no pop-up has to be opened
            // and clicked. From there it travels through the menu's own listener to the view and
            // the module.
            QX::KGL::MenuChoiceRecord choice{QX::UIA::kEventMouseButton, nullptr, k, &menu->getMenu()};
            menu->controlChanged(menu->getId(), QX::KGL::kNotifyValueChanged, &choice);
            // Row 3 comes last on purpose. Without off it must leave the module at position 2,
            // which the row 1 before it has set.
            if (k < 3 || offAllowed)
                EXPECT_EQ(sw->GetDisplayValue(), 3 - k) << k;
            else
                EXPECT_EQ(sw->GetDisplayValue(), 2) << "no Off item, nothing chosen";
        }
        // The text follows the module: position 0 reads Off, and position 2 of 3 is row 1, "In 2".
        EXPECT_EQ(menu->getItem().getText(), offAllowed ? "Off" : "In 2");
        Record(sw, 1)->RemoveViews();
    }
}

TEST_F(SwitchPanel, TheSpinsStepButtonsStopAtTheEnds) {
    const struct {
        bool offAllowed;
        int32_t start;
        bool up;
        int32_t position;
    } cases[] = {
        {false, 1, false, 1}, {true, 1, false, 0},  {true, 0, false, 0}, {false, 3, true, 3},
        {false, 2, true, 3},  {false, 2, false, 1}, {true, 0, true, 1},
    };
    // Down from 1 stays at 1 without off and reaches 0 with it; down from 0 and up from 3 stay
    // where they are.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start << (c.up ? " up" : " down") << (c.offAllowed ? " with off" : ""));
        SwitchView* view = MakeSwitch(3, SwitchViewData::kStyleSpin, c.offAllowed);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetSpin(), nullptr);
        ASSERT_NE(view->GetUpButton(), nullptr);
        ASSERT_NE(view->GetDownButton(), nullptr);
        EXPECT_EQ(view->GetMenu(), nullptr);
        // The buttons at the right end, the field before them.
        const int32_t right = view->GetGraphicArea().right;
        // These offsets repeat the layout in UpdateChildren: each button is 14 wide, and the up
        // button and the field end where their right neighbour begins.
        EXPECT_EQ(view->GetDownButton()->getRect().right, right - 1);
        EXPECT_EQ(view->GetUpButton()->getRect().right, right - 15);
        EXPECT_EQ(view->GetSpin()->getRect().right, right - 29);
        sw->SetControlStep(c.start, true, false);
        ASSERT_EQ(sw->GetDisplayValue(), c.start);
        const TPoint at = ChildPoint(*view, c.up ? *view->GetUpButton() : *view->GetDownButton());
        // Clicked through the panel, so the whole way from the panel form to the hosted child and
        // back to the module is covered.
        Click(at);
        EXPECT_EQ(sw->GetDisplayValue(), c.position);
        // Position p is entry 3 - p, and the names count from 1, so position 3 reads "In 1" and
        // position 1 reads "In 3".
        const std::string shown = c.position == 0 ? "Off" : "In " + std::to_string(4 - c.position);
        EXPECT_EQ(view->GetSpin()->getText(), shown);
        Record(sw, 1)->RemoveViews();
    }
}

TEST_F(SwitchPanel, ASpinDraggedUpWalksThePositionsScaledToTheResolution) {
    SwitchView* view = MakeSwitch(4, SwitchViewData::kStyleSpin, false);
    ASSERT_NE(view, nullptr);
    // The expected positions are worked out for this resolution; with another one the same drags
    // would end elsewhere.
    ASSERT_EQ(sw->GetMouseResolution(), 127);
    const struct { int32_t dy, position; } drags[] = {{10, 2}, {30, 3}, {-30, 1}, {500, 4}};
    for (const auto& d : drags) {
        // Each drag starts from position 2 again, so the rows of the table do not depend on each
        // other.
        sw->SetControlStep(2, true, false);
        const TPoint at = ChildPoint(*view, *view->GetSpin());
        panelA->Press(at.x, at.y);
        EXPECT_TRUE(view->GetSpin()->IsDragging());
        // y grows downwards, so an upward drag subtracts. 30 pixels up reach position 3, and 500
        // are held at the top position, 4.
        panelA->Move(at.x, at.y - d.dy);
        EXPECT_EQ(sw->GetDisplayValue(), d.position) << d.dy;
        panelA->Release(at.x, at.y - d.dy);
        EXPECT_FALSE(view->GetSpin()->IsDragging());
    }
}

TEST_F(SwitchPanel, ListBoxRowsAreTheEntriesAndAChosenRowSendsItsPosition) {
    SwitchView* view = MakeSwitch(3, SwitchViewData::kStyleList, true);
    ASSERT_NE(view, nullptr);
    TessornPanelList* list = view->GetList();
    ASSERT_NE(list, nullptr);
    // Three entries and the Off row after them.
    ASSERT_EQ(list->getRowCount(), 4);
    EXPECT_EQ(list->getRow(3)->texts[0], "Off");
    sw->SetControlStep(1, true, false);
    EXPECT_EQ(list->getSelectedRow(), 2) << "position 1 is the last entry";
    // From row 2, each of these rows differs from the one selected before it, so each is a real
    // change. They give the positions 3, 0 and 2.
    for (int32_t row : {0, 3, 1}) {
        list->selectRow(row, true, true, false);
        EXPECT_EQ(sw->GetDisplayValue(), 3 - row) << row;
        // The module's answer runs back through ShowPosition and must land on the row the user
        // chose.
        EXPECT_EQ(list->getSelectedRow(), row);
    }
}

TEST_F(SwitchPanel, AListViewShowsTheHoldersEntries) {
    TSModul* listModule = Create(MT_List);
    auto* entries = dynamic_cast<ListCtrlData*>(listModule->mpCtrlData);
    ASSERT_NE(entries, nullptr);
    entries->Clear();
    entries->SetCount(3);
    // The new entry goes in front and is named "Entry 1" like the former first one, which is why
    // that name appears twice in the rows below.
    entries->InsertEntry(0);
    auto* view = dynamic_cast<ListView*>(Show(listModule, 1, TArea(40, 40, 40, 40)));
    ASSERT_NE(view, nullptr);
    // No style is set in this test, so this is the one a List module's record starts with.
    EXPECT_EQ(view->GetStyle(), SwitchViewData::kStyleList);
    EXPECT_EQ(view->GetEntryCount(), 4);
    TessornPanelList* list = view->GetList();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list->getRowCount(); ++i)
        rows.push_back(list->getRow(i)->texts[0]);
    EXPECT_EQ(rows, (std::vector<std::string>{"Entry 1", "Entry 1", "Entry 2", "Entry 3"}));
    // The list box fills the record's size below the label.
    EXPECT_EQ(view->GetGraphicArea().Width(), 50);
    EXPECT_EQ(view->GetGraphicArea().Height(), 50);
}

TEST_F(SwitchPanel, AStyleChangeKeepsOnlyTheNewStylesChildren) {
    SwitchView* view = MakeSwitch(3, SwitchViewData::kStyleMenu, false);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetMenu(), nullptr);
    const struct {
        int32_t style;
        bool menu, list, spin;
    } steps[] = {{SwitchViewData::kStyleSpin, false, false, true},
                 {SwitchViewData::kStyleList, false, true, false},
                 {SwitchViewData::kStyleButtons, false, false, false},
                 {SwitchViewData::kStyleMenu, true, false, false}};
    // The last step returns to the menu style, so a child that was dropped has to be made anew.
    for (const auto& s : steps) {
        CtrlViewData* record = Record(sw, 1);
        record->SetFlags((record->GetFlags() & ~CtrlViewData::kStyleMask) | s.style);
        // The changed flags take effect on the same view through this layout notification, which
        // leads to UpdateChildren.
        record->NotifyViews(CtrlView::kNotifyLayout);
        EXPECT_EQ(view->GetMenu() != nullptr, s.menu) << s.style;
        EXPECT_EQ(view->GetList() != nullptr, s.list) << s.style;
        EXPECT_EQ(view->GetSpin() != nullptr, s.spin) << s.style;
        EXPECT_EQ(view->GetUpButton() != nullptr, s.spin) << s.style;
        // The hosted form holds exactly the children of the style.
        int32_t children = 0;
        // Ids 1 to 5 are the menu, list, field, down and up button. Asking the form, not the
        // view's pointers, also finds a child that the view has let go but left on the form.
        for (int32_t id = 1; id <= 5; ++id)
            children += view->getHostedForm()->getControl(id) != nullptr ? 1 : 0;
        // The spin style counts three: the field and its two step buttons.
        EXPECT_EQ(children, (s.menu ? 1 : 0) + (s.list ? 1 : 0) + (s.spin ? 3 : 0)) << s.style;
    }
}

TEST_F(SwitchPanel, AClickIntoAChildSelectsTheControlAndModifierClicksToggleIt) {
    // Unlocked before the view is made, so its list is created disabled and a click into it is
    // free to select the control.
    Lock(false);
    SwitchView* view = MakeSwitch(3, SwitchViewData::kStyleList, false);
    ASSERT_NE(view, nullptr);
    TSModul* other = Create(MT_Knob);
    CtrlView* knob = Show(other, 1, TArea(200, 40, 200, 40));
    ASSERT_NE(knob, nullptr);
    // The knob starts out selected, so that the plain click has something to deselect.
    knob->SetSelected(true, true);
    const TPoint at = ChildPoint(*view, *view->GetList());
    // A plain click: this control alone.
    Click(at);
    EXPECT_TRUE(view->IsSelected());
    EXPECT_FALSE(knob->IsSelected());
    // With the modifier into the selected list: it goes, the others stay.
    knob->SetSelected(true, false);
    // Both controls are selected at this point, so the click shows that it removes the one under
    // the mouse and spares the other.
    panelA->Press(at.x, at.y, panelcontrols::kAddToSelection);
    panelA->Release(at.x, at.y, panelcontrols::kAddToSelection);
    EXPECT_FALSE(view->IsSelected());
    EXPECT_TRUE(knob->IsSelected());
}

TEST_F(SwitchPanel, ASpinOverNoEntriesDoesNotMove) {
    TSModul* listModule = Create(MT_List);
    auto* entries = dynamic_cast<ListCtrlData*>(listModule->mpCtrlData);
    ASSERT_NE(entries, nullptr);
    entries->Clear();
    CtrlViewData* record = Record(listModule, 1);
    record->mFlags = (record->mFlags & ~CtrlViewData::kStyleMask) | SwitchViewData::kStyleSpin;
    auto* view = dynamic_cast<ListView*>(Show(listModule, 1, TArea(40, 40, 40, 40)));
    ASSERT_NE(view, nullptr);
    // UpdateChildren goes by the style alone, so the field exists even over an empty list.
    ASSERT_NE(view->GetSpin(), nullptr);
    const int32_t before = listModule->GetDisplayValue();
    const TPoint at = ChildPoint(*view, *view->GetSpin());
    panelA->Press(at.x, at.y);
    // Drags short and long, up and down: with no entries each has to give back the position the
    // drag started from.
    for (int32_t dy : {10, 60, -60, 500})
        panelA->Move(at.x, at.y - dy);
    panelA->Release(at.x, at.y);
    // Compared with the value read before the drag, so the test does not rest on which position an
    // empty list reports.
    EXPECT_EQ(listModule->GetDisplayValue(), before);
    EXPECT_FALSE(view->GetSpin()->IsDragging());
}

TEST_F(SwitchPanel, ADoubleClickIntoAMenuLeavesTheSelectionAlone) {
    Lock(false);
    SwitchView* view = MakeSwitch(3, SwitchViewData::kStyleMenu, false);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetMenu(), nullptr);
    const TPoint at = ChildPoint(*view, *view->GetMenu());
    // Deselected explicitly, so a selection found later can only come from the clicks.
    view->SetSelected(false, true);
    QX::UIA::MouseButtonEvent twice{at.x, at.y, 0, 1, 3};
    // The double click is sent to the panel form as a single record, with no plain click before it
    // that would select the view.
    panelA->form.handleEvent(QX::UIA::kEventMouseButton, &twice);
    EXPECT_FALSE(view->IsSelected());
    // The counter-check: a plain click at the same point does select, so the point was right and
    // the double click made the difference.
    Click(at);
    EXPECT_TRUE(view->IsSelected());
    // Any pop-up the clicks may have opened is closed before the fixture takes the panel down.
    QX::KGL::PopupMenu::closeAll();
}

} // namespace
