// The panel control view base on real knob views in a form: the value box's text, the context
// menu on locked and unlocked panels, the delete command, the hit areas and the keys of a selected
// control.
#include "CtrlView.h"

#include "FaderView.h"
#include "ModuleTypeId.h"
#include "PanelTestSupport_test.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using paneltest::PanelFixture;

TEST(CtrlViewValueText, ShowsTheValueInTheWidthItsRangeLeaves) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value, min, max;
        int32_t size;
        const char* text;
    } cases[] = {
        {64.5f, 0.0f, 127.0f, CtrlView::kSizeBig, "64.5"},
        {64.0f, 0.0f, 127.0f, CtrlView::kSizeBig, "64"},
        {0.25f, 0.0f, 1.0f, CtrlView::kSizeBig, "0.25"},
        {0.123456f, 0.0f, 1.0f, CtrlView::kSizeBig, "0.1235"},
        {0.123456f, 0.0f, 1.0f, CtrlView::kSizeSmall, "0.123"},
        {-5.5f, -10.0f, 10.0f, CtrlView::kSizeBig, "-5.5"},
        {5000.0f, -10000.0f, 10000.0f, CtrlView::kSizeSmall, "---"},
        {5000.0f, -10000.0f, 10000.0f, CtrlView::kSizeBig, "---"},
        {12345.0f, 0.0f, 20000.0f, CtrlView::kSizeBig, "12345"},
        // Huge and non-finite range ends: the integer width stays that of their sign and size.
        {3.0f, 0.0f, inf, CtrlView::kSizeBig, "3"},
        {3.0f, 0.0f, 1e30f, CtrlView::kSizeSmall, "---"},
        {3.0f, -inf, inf, CtrlView::kSizeBig, "---"},
        {3.0f, nan, nan, CtrlView::kSizeBig, "3"},
        {0.5f, nan, 1.0f, CtrlView::kSizeBig, "0.5"},
        // A value that is no number has no text.
        {nan, 0.0f, 1.0f, CtrlView::kSizeBig, "---"},
        {inf, 0.0f, 127.0f, CtrlView::kSizeBig, "---"},
    };
    for (const auto& c : cases) {
        const TStr text = CtrlView::FormatValue(c.value, c.min, c.max, c.size);
        EXPECT_STREQ(text.GetText(), c.text)
            << c.value << " in " << c.min << " .. " << c.max << ", size " << c.size;
    }
}

struct CtrlViewPanel : PanelFixture {
    void SetUp() override {
        PanelFixture::SetUp();
        if (HasFatalFailure()) return;
        knob = Create(MT_Knob);
        view = Show(knob, 1, TArea(40, 40, 40, 40));
        ASSERT_NE(view, nullptr);
    }
    // A right press on the view's graphic, then the menu as the panel window opens it there.
    paneltest::FormPanel::MenuShown OpenMenu() {
        const TPoint at = GraphicPoint();
        panelA->Press(at.x, at.y, 0, 2);
        view->ContextMenu(view->GetRightClickPoint());
        EXPECT_FALSE(panelA->shownMenus.empty());
        return panelA->shownMenus.empty() ? paneltest::FormPanel::MenuShown{} : panelA->shownMenus.back();
    }
    // The middle of the graphic, in panel coordinates.
    TPoint GraphicPoint() const {
        const TArea& g = view->GetGraphicArea();
        const TPoint p = view->GetPosition();
        return TPoint(p.x + (g.left + g.right) / 2, p.y + (g.top + g.bottom) / 2);
    }

    TSModul* knob = nullptr;
    CtrlView* view = nullptr;
};

TEST_F(CtrlViewPanel, TheMenuOfALockedPanelLacksDuplicateAndDelete) {
    Lock(false);
    const auto unlocked = OpenMenu();
    const std::vector<std::string> editable = {
        "Duplicate",          "Delete", "-", "MIDI Learn", "Set to Default", "-", "Show in Structure", "-",
        "\"Knob\" Properties"};
    EXPECT_EQ(unlocked.texts, editable);
    EXPECT_EQ(unlocked.ids, (std::vector<int32_t>{1561, 1553, -1, 4011, 4019, -1, 4018, -1, 4000}));
    EXPECT_EQ(unlocked.handler, view);

    Lock(true);
    const auto locked = OpenMenu();
    const std::vector<std::string> played = {"MIDI Learn", "Set to Default",     "-", "Show in Structure",
                                             "-",          "\"Knob\" Properties"};
    EXPECT_EQ(locked.texts, played);
    // The menu opens where the press fell.
    const TPoint at = GraphicPoint();
    EXPECT_EQ(locked.x, at.x);
    EXPECT_EQ(locked.y, at.y);
}

TEST_F(CtrlViewPanel, DeleteMarksThePanelOnlyWhenItIsUnlocked) {
    Lock(true);
    int32_t value = 0;
    EXPECT_TRUE(view->HandleCommand(1553, TessornCmdHandler::kPhaseExecute, &value));
    EXPECT_FALSE(panelA->GetPendingDelete());
    Lock(false);
    // Chosen from the menu.
    panelA->chooseId = 1553;
    OpenMenu();
    EXPECT_TRUE(panelA->GetPendingDelete());
    // Unknown ids are left to the next handler.
    EXPECT_FALSE(view->HandleCommand(3999, TessornCmdHandler::kPhaseEnabled, &value));
    EXPECT_FALSE(view->HandleCommand(12000, TessornCmdHandler::kPhaseExecute, &value));
}

TEST_F(CtrlViewPanel, DuplicateCopiesTheControlOnlyOnAnUnlockedPanel) {
    TSModul* top = structure->top.get();
    const int children = top->mNumChildren;
    int32_t value = 0;
    Lock(true);
    knob->mSelected = 1;
    EXPECT_TRUE(view->HandleCommand(1561, TessornCmdHandler::kPhaseExecute, &value));
    EXPECT_EQ(top->mNumChildren, children);
    // Unlocked, chosen from the menu that the right press opened (and selected the control for).
    Lock(false);
    knob->mSelected = 0;
    panelA->chooseId = 1561;
    OpenMenu();
    ASSERT_EQ(top->mNumChildren, children + 1);
    EXPECT_EQ(top->mppChild[children]->mType, MT_Fader);
    // One step of the history takes it back.
    structure->ensemble.Undo();
    EXPECT_EQ(top->mNumChildren, children);
}

TEST_F(CtrlViewPanel, AControlIsClickedByItsAreasNotByTheCornersOfItsRectangle) {
    Lock(false);
    const TArea rect = view->GetRect();
    const TArea& label = view->GetLabelArea();
    const TArea& graphic = view->GetGraphicArea();
    ASSERT_FALSE(graphic.IsEmpty());
    ASSERT_FALSE(view->GetValueArea().IsEmpty());
    // The rectangle holds the three areas, the label above the graphic above the value.
    EXPECT_LE(label.bottom, graphic.top);
    EXPECT_LE(graphic.bottom, view->GetValueArea().top);
    EXPECT_EQ(rect.Width(), (view->GetBounds() | label).right);
    EXPECT_EQ(rect.Height(), (view->GetBounds() | label).bottom);

    // A press inside the rectangle but beside the three areas selects nothing.
    TPoint corner(-1, -1);
    for (int32_t y = 0; y < rect.Height() && corner.x < 0; ++y)
        for (int32_t x = 0; x < rect.Width() && corner.x < 0; ++x)
            if (!label.Contains(TPoint(x, y)) && !graphic.Contains(TPoint(x, y)) &&
                !view->GetValueArea().Contains(TPoint(x, y)))
                corner = TPoint(x, y);
    ASSERT_GE(corner.x, 0);
    panelA->Press(rect.left + corner.x, rect.top + corner.y);
    panelA->Release(rect.left + corner.x, rect.top + corner.y);
    EXPECT_FALSE(view->IsSelected());
    const TPoint at = GraphicPoint();
    panelA->Press(at.x, at.y);
    panelA->Release(at.x, at.y);
    EXPECT_TRUE(view->IsSelected());
    // The rubber band must enclose the whole control.
    EXPECT_FALSE(view->IsInArea(TArea(rect.left, rect.top, rect.right - 1, rect.bottom)));
    EXPECT_TRUE(view->IsInArea(rect));
}

TEST_F(CtrlViewPanel, KeysMoveAnUnlockedControlAndStepALockedOne) {
    TSModul* other = Create(MT_Fader);
    CtrlView* fader = Show(other, 1, TArea(200, 40, 200, 40));
    ASSERT_NE(fader, nullptr);
    Lock(false);
    const TPoint at = GraphicPoint();
    panelA->Press(at.x, at.y);
    panelA->Release(at.x, at.y);
    ASSERT_TRUE(view->IsSelected());
    ASSERT_FALSE(fader->IsSelected());
    const TPoint start = view->GetPosition();
    const TPoint faderStart = fader->GetPosition();
    constexpr int32_t kRight = 0x84;
    constexpr int32_t kDown = 0x82;
    EXPECT_EQ(paneltest::FormPanel::Key(*view, kRight), 1);
    EXPECT_EQ(view->GetPosition(), TPoint(start.x + 4, start.y));
    EXPECT_EQ(paneltest::FormPanel::Key(*view, kDown | QX::UIA::kCtrlBit), 1);
    EXPECT_EQ(view->GetPosition(), TPoint(start.x + 4, start.y + 40));
    // The record follows its view; the unselected control stays.
    EXPECT_EQ(Record(knob, 1)->mArea.TopLeft(), view->GetPosition());
    EXPECT_EQ(fader->GetPosition(), faderStart);

    // Locked: Up steps the value one position and the key still reaches the panel.
    Lock(true);
    knob->SetControlStep(10, true, false);
    constexpr int32_t kUp = 0x81;
    EXPECT_EQ(paneltest::FormPanel::Key(*view, kUp), 0);
    EXPECT_EQ(knob->GetDisplayValue(), 11);
    EXPECT_EQ(view->GetPosition(), TPoint(start.x + 4, start.y + 40));
    constexpr int32_t kHome = 0x16;
    constexpr int32_t kEnd = 0x17;
    paneltest::FormPanel::Key(*view, kHome);
    EXPECT_EQ(knob->GetDisplayValue(), knob->GetMouseResolution());
    paneltest::FormPanel::Key(*view, kEnd);
    EXPECT_EQ(knob->GetDisplayValue(), 0);
    // An unselected control takes no keys.
    const int32_t before = other->GetDisplayValue();
    ASSERT_LT(before, other->GetMouseResolution());
    EXPECT_EQ(paneltest::FormPanel::Key(*fader, kUp), 0);
    EXPECT_EQ(other->GetDisplayValue(), before);
}

} // namespace
