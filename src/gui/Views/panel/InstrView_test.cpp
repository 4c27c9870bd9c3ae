// The instrument box on the host: an instrument's box made by its record in a panel window shows
// the instrument's knobs on its hosted form below the header, snaps them from the header's bottom
// edge, records a moved knob as one undoable "Move Module" step, switches and minimizes its panel,
// copies its layout to the other panel as one step, answers the menus of its state, and a right
// click with two controls selected brings up the window's selection menu.
#include "InstrView.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "EditTestSupport_test.h"
#include "Events_UIA.h"
#include "FaderView.h"
#include "InstrViewHeaderControl.h"
#include "KglControlHost_test.h"
#include "PanelViewHooks.h"
#include "ResourcePictures.h"
#include "ResourceStream_KGL.h"
#include "SharedBmp.h"
#include "SnapView.h"
#include "PanelWindowCore.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "WindowViewCore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using edittest::EditStructure;

namespace {

// A panel window on the host: its menus are recorded and answered by `chosen`.
class TestPanelWindow : public WindowViewCore {
public:
    TestPanelWindow(TSModul& module, int32_t kind)
        : WindowViewCore(module, nullptr),
          core(*this, kind, [this](const std::vector<PanelMenuLine>& lines, const TPoint&) {
              menus.push_back(lines);
              return chosen;
          }) {}
    void OnRightPress(QX::UIA::MouseButtonEvent& /*event*/) override {}
    bool SelectionMenu(const TPoint& point) override { return core.SelectionMenu(point); }
    void RemoveChild(TessornKGLControlBase* child, bool redraw) override { core.RemoveChild(child, redraw); }
    bool ViewMenu(const TPoint& point) override { return core.PanelMenu(point); }
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override {
        return WindowViewCore::HandleCommand(id, phase, value) || core.HandleCommand(id, phase, value);
    }

    PanelWindowCore core;
    std::vector<std::vector<PanelMenuLine>> menus;
    int32_t chosen = 0;
};

class InstrViewTest : public kglcontrols::ControlHost {
protected:
    void SetUp() override {
        ControlHost::SetUp();
        saved_ = GetModuleViewHooks();
        InstallPanelViewHooks();
        InstallInstrViewHooks();
        // The knob pictures come from the program's resources (a folder on the host).
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        InstallResourcePictureReader();
        s_.top->CreateEnsembleRoot();
        instrument_ = s_.Create(MT_Instrument);
        instrument_->mName = "Lead";
        instrument_->mpInstr->SetPanelLocked(false);
        for (int i = 0; i < 2; ++i) {
            knobs_[i] = s_.Create(instrument_, MT_Fader2);
            for (int panel = 1; panel <= 2; ++panel)
                knobs_[i]->mpCtrlData->GetData(panel)->mArea = TArea(8 + 48 * i, 28, 48 + 48 * i, 80);
        }
        Holder().GetData(1)->mArea = TArea(4, 4, 204, 124);
        window_ = std::make_unique<TestPanelWindow>(*instrument_, PanelWindowCore::kInstrumentPanel);
        window_->setResourceManager(&res);
        window_->setContainer(&container);
        window_->setSize({400, 300});
        window_->resize({400, 300});
        window_->updateAppearance();
    }
    void TearDown() override {
        Holder().GetData(1)->RemoveViews();
        Holder().GetData(2)->RemoveViews();
        window_.reset();
        TBmpManager::Clear();
        SetModuleViewHooks(saved_);
        ControlHost::TearDown();
    }
    InstrData& Holder() const { return static_cast<InstrData&>(*instrument_->mpCtrlData); }
    InstrView* OpenBox() {
        Holder().GetData(1)->CreateViewIn(*window_, 1);
        return dynamic_cast<InstrView*>(Holder().GetData(1)->mpViewA);
    }
    CtrlView* KnobView(int i, int panel = 1) const { return knobs_[i]->mpCtrlData->GetData(panel)->mpViewA; }

    ModuleViewHooks saved_;
    EditStructure s_;
    TSModul* instrument_ = nullptr;
    TSModul* knobs_[2] = {};
    std::unique_ptr<TestPanelWindow> window_;
};

TEST_F(InstrViewTest, TheBoxShowsTheKnobsBelowItsHeader) {
    InstrView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetContainer(), window_.get());
    EXPECT_EQ(box->GetChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        CtrlView* knob = KnobView(i);
        ASSERT_NE(dynamic_cast<FaderView*>(knob), nullptr);
        EXPECT_EQ(knob->GetContainer(), box);
        EXPECT_EQ(knob->GetControl().getForm(), box->getHostedForm()) << "on the box's own form";
    }
    InstrViewHeaderControl* header = box->GetHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getId(), InstrViewHeaderControl::kControlId);
    EXPECT_EQ(header->getRect(), (QX::KGL::Rect{0, 0, box->GetSize().x - 1, InstrView::kHeaderHeight}));
    // Points in the box snap to the grid from the header's bottom edge.
    TPoint p(5, 30);
    box->SnapPoint(p);
    EXPECT_EQ(p, TPoint(4, 27));
    EXPECT_EQ(box->GetMargins(), TArea(8, 27, 8, 8));
}

// Dragging a knob inside the box is one step "Move Module"; undo puts the knob's record and its
// views back, on both panels where the box of the other panel shows the same layout.
TEST_F(InstrViewTest, AMovedKnobIsOneUndoableStep) {
    InstrView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    TestPanelWindow other(*s_.top, PanelWindowCore::kEnsemblePanel);
    other.setResourceManager(&res);
    other.setContainer(&container);
    other.updateAppearance();
    Holder().GetData(2)->ShowPanel(1);
    Holder().GetData(2)->CreateViewIn(other, 2);
    CtrlView* mirror = knobs_[0]->mpCtrlData->GetData(1)->mpViewB;
    EXPECT_NE(mirror, nullptr) << "the ensemble box shows panel A too";
    if (mirror == nullptr) {
        Holder().GetData(2)->RemoveViews();
        return;
    }

    CtrlView* knob = KnobView(0);
    const TPoint start = knob->GetPosition();
    knob->SetSelected(true, true);
    window_->MoveSelected(TPoint(9, 4), true);
    window_->EndMove();
    EXPECT_EQ(s_.undo().GetUndoName(), "Move Module");
    const TPoint moved = knob->GetPosition();
    EXPECT_EQ(moved, TPoint(start.x + 8, start.y + 4));
    EXPECT_EQ(knobs_[0]->mpCtrlData->GetData(1)->mArea.left, moved.x);
    s_.undo().Undo();
    EXPECT_EQ(knob->GetPosition(), start);
    EXPECT_EQ(mirror->GetPosition(), start);
    EXPECT_EQ(knobs_[0]->mpCtrlData->GetData(1)->mArea.left, start.x);
    s_.undo().Redo();
    EXPECT_EQ(knob->GetPosition(), moved);
    Holder().GetData(2)->RemoveViews();
}

// An arrow key moves the selected knob by 4 pixels (40 with Ctrl), each press one step "Move
// Module" at once, which undo takes back.
TEST_F(InstrViewTest, EachArrowKeyMoveIsOneUndoableStep) {
    ASSERT_NE(OpenBox(), nullptr);
    CtrlView* knob = KnobView(0);
    const TPoint start = knob->GetPosition();
    knob->SetSelected(true, true);
    constexpr int32_t kRight = 0x84;
    constexpr int32_t kDown = 0x82;
    QX::UIA::KeyEvent right{kRight, kRight, true};
    ASSERT_EQ(knob->GetControl().processEvent(QX::UIA::kEventKeyDown, &right), 1);
    EXPECT_EQ(knob->GetPosition(), TPoint(start.x + 4, start.y));
    EXPECT_EQ(s_.undo().GetUndoName(), "Move Module");
    QX::UIA::KeyEvent down{kDown | QX::UIA::kCtrlBit, kDown, true};
    ASSERT_EQ(knob->GetControl().processEvent(QX::UIA::kEventKeyDown, &down), 1);
    EXPECT_EQ(knob->GetPosition(), TPoint(start.x + 4, start.y + 40));
    s_.undo().Undo();
    EXPECT_EQ(knob->GetPosition(), TPoint(start.x + 4, start.y));
    EXPECT_EQ(knobs_[0]->mpCtrlData->GetData(1)->mArea.TopLeft(), TPoint(start.x + 4, start.y));
    s_.undo().Undo();
    EXPECT_EQ(knob->GetPosition(), start);
}

// The window's timer ticks reach the controls inside the box: a snapshot selector there follows a
// store at the next tick.
TEST_F(InstrViewTest, TheWindowsTimerTicksReachTheControlsInTheBox) {
    TSModul* selector = s_.Create(instrument_, MT_Snapshot);
    for (int panel = 1; panel <= 2; ++panel)
        selector->mpCtrlData->GetData(panel)->mArea = TArea(120, 28, 170, 78);
    ASSERT_NE(OpenBox(), nullptr);
    auto* view = dynamic_cast<SnapView*>(selector->mpCtrlData->GetData(1)->mpViewA);
    ASSERT_NE(view, nullptr);
    QX::UIA::TimerEvent tick{nullptr, 40};
    window_->handleEvent(QX::UIA::kEventTimer, &tick);
    ASSERT_FALSE(view->IsRebuildPending());
    const int32_t before = view->GetRebuildCount();
    instrument_->mpInstr->StoreSnapshot(0, TStr("One"), true, 0);
    EXPECT_TRUE(view->IsRebuildPending());
    window_->handleEvent(QX::UIA::kEventTimer, &tick);
    EXPECT_FALSE(view->IsRebuildPending());
    EXPECT_EQ(view->GetRebuildCount(), before + 1);
    EXPECT_EQ(view->GetEntryCount(), 1);
}

TEST_F(InstrViewTest, ViewAndMinimizeSwitchTheShownPanel) {
    InstrView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    int32_t value = 1;
    ASSERT_TRUE(box->HandleCommand(InstrView::kCmdToggleMinimized, 0, &value));
    EXPECT_TRUE(box->IsMinimized());
    EXPECT_EQ(box->GetSize().y, InstrView::kHeaderHeight);
    // "View A"/"View B" shows the other panel and restores the box.
    ASSERT_TRUE(box->HandleCommand(InstrView::kCmdToggleView, 0, &value));
    EXPECT_FALSE(box->IsMinimized());
    EXPECT_EQ(box->GetShownPanel(), 2);
    EXPECT_EQ(Holder().GetData(1)->PanelWord(), 2);
    ASSERT_NE(KnobView(0, 2), nullptr) << "the knobs of panel B";
    EXPECT_EQ(KnobView(0, 1), nullptr);
}

TEST_F(InstrViewTest, CopyToTheOtherPanelIsOneStep) {
    InstrView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    knobs_[0]->mpCtrlData->GetData(1)->mArea = TArea(100, 60, 140, 112);
    const int before = s_.undo().GetStepCount();
    int32_t value = 1;
    box->HandleCommand(InstrView::kCmdCopyToOther, 0, &value);
    EXPECT_EQ(s_.undo().GetStepCount(), before + 1);
    EXPECT_EQ(knobs_[0]->mpCtrlData->GetData(2)->mArea, TArea(100, 60, 140, 112));
    s_.undo().Undo();
    EXPECT_EQ(knobs_[0]->mpCtrlData->GetData(2)->mArea.left, 8);
}

TEST_F(InstrViewTest, MenusFollowTheLocks) {
    InstrView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    std::vector<std::string> texts;
    // Two selected knobs: a right click shows the window's selection menu, one the panel menu.
    KnobView(0)->SetSelected(true, true);
    KnobView(1)->SetSelected(true, false);
    // With Shift held the right button keeps the selection.
    QX::UIA::MouseButtonEvent press{300, 200, QX::UIA::kShiftBit, 2, 1};
    QX::UIA::MouseButtonEvent release{300, 200, QX::UIA::kShiftBit, 2, 2};
    window_->handleEvent(QX::UIA::kEventMouseButton, &press);
    window_->handleEvent(QX::UIA::kEventMouseButton, &release);
    ASSERT_EQ(window_->menus.size(), 1u);
    EXPECT_TRUE(std::any_of(window_->menus[0].begin(), window_->menus[0].end(),
                            [](const PanelMenuLine& line) { return line.id == PanelWindowCore::kDelete; }));
    // Locked, the selection menu has no Delete and no Duplicate.
    instrument_->mpInstr->SetPanelLocked(true);
    window_->handleEvent(QX::UIA::kEventMouseButton, &press);
    window_->handleEvent(QX::UIA::kEventMouseButton, &release);
    ASSERT_EQ(window_->menus.size(), 2u);
    for (const PanelMenuLine& line : window_->menus[1]) {
        EXPECT_NE(line.id, PanelWindowCore::kDelete);
        EXPECT_NE(line.id, PanelWindowCore::kDuplicate);
    }
}

} // namespace
