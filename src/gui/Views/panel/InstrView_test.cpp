// The instrument box on the host: an instrument's box made by its record in a panel window shows
// the instrument's knobs on its hosted form below the header, snaps them from the header's bottom
// edge, records a moved knob as one undoable "Move Module" step, switches and minimizes its panel,
// copies its layout to the other panel as one step, answers the menus of its state, and a right
// click with two controls selected brings up the window's selection menu. Below its header it
// draws the instrument's panel picture (locked: in the holder's picture option; edited: once at the
// top-left), takes dropped macro files and panel-control module types while it may be edited,
// deletes its instrument as one step "Delete Instrument", tells its window when the instrument's
// panel lock changed, and a move's scroll reaches the window that shows the moved control.
#include "InstrView.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "Events_UIA.h"
#include "FaderView.h"
#include "InstrViewHeaderControl.h"
#include "KGLDrawContext.h"
#include "KglControlHost_test.h"
#include "ModuleTreeStream.h"
#include "PanelViewHooks.h"
#include "ResourcePictures.h"
#include "ResourceStream_KGL.h"
#include "SharedBmp.h"
#include "SnapView.h"
#include "PanelWindowCore.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TreeWalk.h"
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

    void OnPanelLockChanged() override { ++lockChanges; }

    PanelWindowCore core;
    std::vector<std::vector<PanelMenuLine>> menus;
    int32_t chosen = 0;
    int lockChanges = 0;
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
    // The ensemble panel with the instrument's box (record B) on it.
    std::unique_ptr<TestPanelWindow> OpenEnsemblePanel() {
        auto panel = std::make_unique<TestPanelWindow>(*s_.top, PanelWindowCore::kEnsemblePanel);
        panel->setResourceManager(&res);
        panel->setContainer(&container);
        panel->setSize({400, 300});
        panel->updateAppearance();
        Holder().GetData(2)->mArea = TArea(4, 40, 204, 160);
        Holder().GetData(2)->CreateViewIn(*panel, 2);
        return panel;
    }
    InstrView* EnsembleBox() const { return dynamic_cast<InstrView*>(Holder().GetData(2)->mpViewA); }
    bool InTree(const TSModul* module) const {
        bool found = false;
        treewalk::Walk(s_.top.get(), [&](TSModul& m) { found = found || &m == module; });
        return found;
    }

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

// "Duplicate" on a knob of the unlocked panel: the copy shows in the box at once, 4 pixels right of
// and below the knob, and one step of the history takes it away again (and brings it back).
TEST_F(InstrViewTest, ADuplicatedKnobShowsInTheBox) {
    // The module tree's reader and writer, which duplicates go through, as at the program's start.
    InstallModuleTreeIO();
    InstrView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    const int children = instrument_->mNumChildren;
    const TPoint start = KnobView(0)->GetPosition();
    // Selected, as the right press that opens the menu selects it.
    KnobView(0)->SetSelected(true, true);
    int32_t value = 0;
    ASSERT_TRUE(KnobView(0)->HandleCommand(1561, TessornCmdHandler::kPhaseExecute, &value));
    ASSERT_EQ(instrument_->mNumChildren, children + 1);
    TSModul* copy = instrument_->mppChild[children];
    CtrlView* shown = copy->mpCtrlData->GetData(1)->mpViewA;
    ASSERT_NE(shown, nullptr) << "the copy has no view in the box";
    EXPECT_EQ(shown->GetContainer(), box);
    EXPECT_EQ(box->GetChildCount(), 3);
    EXPECT_EQ(shown->GetPosition(), TPoint(start.x + 4, start.y + 4));
    EXPECT_EQ(KnobView(0)->GetPosition(), start);
    s_.undo().Undo();
    EXPECT_EQ(instrument_->mNumChildren, children);
    EXPECT_EQ(box->GetChildCount(), 2);
    s_.undo().Redo();
    ASSERT_EQ(instrument_->mNumChildren, children + 1);
    EXPECT_EQ(box->GetChildCount(), 3);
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

// The content below the header: the instrument's panel picture where it lies, the panel colour
// where it leaves room; a locked panel draws it in the holder's picture option (1: fitted into the
// whole content), an edited one always once at the top-left.
TEST_F(InstrViewTest, TheContentShowsThePanelPictureByTheLock) {
    InstrView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    constexpr uint32_t kRed = 0xffff0000u;
    IBmp picture;
    ASSERT_TRUE(picture.create(20, 20));
    picture.fill(kRed);
    struct Case {
        bool withPicture;
        bool borders; // the picture's middle is tiled when it is fitted
        bool locked;
        int32_t option;
        bool pictureNearTop; // at (5, 30), inside the picture's 20 x 20 below the header
        bool pictureFarAway; // at (60, 90), outside it
    };
    const Case cases[] = {
        {false, false, true, 1, false, false}, {true, true, false, 0, true, false},
        {true, true, false, 1, true, false},   {true, true, true, 0, true, false},
        {true, true, true, 1, true, true},     {true, false, true, 1, true, false},
    };
    for (const Case& c : cases) {
        picture.setTopBottomBorders(c.borders);
        picture.setLeftRightBorders(c.borders);
        instrument_->mpInstr->SetBackgroundPicture(c.withPicture ? &picture : nullptr);
        instrument_->mpInstr->SetPanelLocked(c.locked);
        Holder().mPictureOption = c.option;
        const TPoint size = box->GetSize();
        ASSERT_GT(size.x, 60);
        ASSERT_GT(size.y, 90);
        QX::UIA::Picture canvas;
        ASSERT_TRUE(canvas.create(size.x, size.y));
        canvas.fill(0xff000000u);
        {
            KGLDrawContext context(canvas);
            box->Draw(context, TArea(0, 0, size.x, size.y));
        }
        const uint32_t back = canvas.getPixel(50, 10); // the header's strip: the panel colour
        const std::string label = std::string(c.withPicture ? "picture" : "none") +
                                  (c.borders ? " with borders" : "") + (c.locked ? " locked" : " edited") +
                                  " option " + std::to_string(c.option);
        EXPECT_NE(back, kRed) << label;
        EXPECT_EQ(canvas.getPixel(5, 30), c.pictureNearTop ? kRed : back) << label;
        EXPECT_EQ(canvas.getPixel(60, 90), c.pictureFarAway ? kRed : back) << label;
        EXPECT_EQ(canvas.getPixel(5, 23 + 21), c.pictureFarAway ? kRed : back)
            << label << ": below the picture";
    }
    instrument_->mpInstr->SetBackgroundPicture(nullptr);
}

// Which drags the box takes: macro files and panel-control module types below the header while
// the ensemble is not protected and the panel is edited; the taken point is the insert point.
TEST_F(InstrViewTest, TheBoxTakesMacroFilesAndControlTypesWhileEdited) {
    auto panel = OpenEnsemblePanel();
    InstrView* box = EnsembleBox();
    ASSERT_NE(box, nullptr);
    QX::UIA::DragDropFileNameData macros;
    macros.emplace_back();
    macros.back().assign("C:\\lib\\filters.mdl");
    QX::UIA::DragDropFileNameData instruments;
    instruments.emplace_back();
    instruments.back().assign("C:\\lib\\lead.ism");
    ModuleTypesDragData controls;
    controls.types = {MT_Mixer, MT_Fader2};
    ModuleTypesDragData plain;
    plain.types = {MT_Mixer};
    struct Case {
        const char* what;
        QX::UIA::DragDropData* data;
        int32_t y; // box coordinates
        bool locked;
        bool protectedEnsemble;
        bool taken;
    };
    const Case cases[] = {
        {"macro file", &macros, 40, false, false, true},
        {"macro file in the header", &macros, 22, false, false, false},
        {"macro file at the header's edge", &macros, 23, false, false, true},
        {"macro file, locked", &macros, 40, true, false, false},
        {"macro file, protected", &macros, 40, false, true, false},
        {"instrument file", &instruments, 40, false, false, false},
        {"a control among the types", &controls, 40, false, false, true},
        {"no control among the types", &plain, 40, false, false, false},
        {"no data", nullptr, 40, false, false, false},
    };
    const TPoint at = box->GetPosition();
    for (const Case& c : cases) {
        s_.ensemble.SetPanelLock(c.protectedEnsemble ? 1 : 0);
        instrument_->mpInstr->SetPanelLocked(c.locked);
        Holder().SetInsertPoint(TPoint(8, 27));
        QX::UIA::DragDropEvent drag;
        drag.data = c.data;
        drag.x = at.x + 30;
        drag.y = at.y + c.y;
        const int answer = box->GetControl().processEvent(QX::UIA::kEventDragOver, &drag);
        EXPECT_EQ(answer != 0, c.taken) << c.what;
        EXPECT_EQ(drag.target, c.taken ? &box->GetControl() : nullptr) << c.what;
        EXPECT_EQ(drag.x, at.x + 30) << c.what << ": the form's point is given back";
        const TPoint insert = Holder().GetData(1)->mInsertPoint;
        EXPECT_EQ(insert, c.taken ? TPoint(28, 23 + (c.y - 23) / 4 * 4) : TPoint(8, 27)) << c.what;
    }
    s_.ensemble.SetPanelLock(0);
    Holder().GetData(2)->RemoveViews();
}

// The top structure's box takes macro files, never module types.
TEST_F(InstrViewTest, TheTopStructuresBoxTakesNoModuleTypes) {
    auto panel = std::make_unique<TestPanelWindow>(*s_.top, PanelWindowCore::kEnsemblePanel);
    panel->setResourceManager(&res);
    panel->setContainer(&container);
    panel->updateAppearance();
    auto& top = static_cast<InstrData&>(*s_.top->mpCtrlData);
    top.GetData(2)->CreateViewIn(*panel, 2);
    auto* box = dynamic_cast<InstrView*>(top.GetData(2)->mpViewA);
    ASSERT_NE(box, nullptr);
    s_.top->mpInstr->SetPanelLocked(false);
    ModuleTypesDragData controls;
    controls.types = {MT_Fader2};
    QX::UIA::DragDropFileNameData macros;
    macros.emplace_back();
    macros.back().assign("C:\\lib\\filters.mdl");
    EXPECT_FALSE(box->AcceptsDrop(&controls, TPoint(30, 40)));
    EXPECT_TRUE(box->AcceptsDrop(&macros, TPoint(30, 40)));
    top.GetData(2)->RemoveViews();
}

// "Delete Instrument" on the ensemble panel's box: the box alone is selected and the window's
// deletion takes the instrument away as one step, also while its panel is locked; undo brings it
// back. While the ensemble is protected the item is disabled and does nothing.
TEST_F(InstrViewTest, DeleteInstrumentOnTheEnsemblePanelIsOneStep) {
    auto panel = OpenEnsemblePanel();
    InstrView* box = EnsembleBox();
    ASSERT_NE(box, nullptr);
    instrument_->mpInstr->SetPanelLocked(true);
    SetModuleSelected(*knobs_[0], true);
    constexpr int32_t kDelete = 1553;
    int32_t value = 1;
    s_.ensemble.SetPanelLock(1);
    ASSERT_TRUE(box->HandleCommand(kDelete, 1, &value));
    EXPECT_EQ(value, 0) << "protected";
    box->HandleCommand(kDelete, 0, &value);
    EXPECT_FALSE(panel->GetPendingDelete());
    s_.ensemble.SetPanelLock(0);
    instrument_->mpInstr->SetPanelLocked(true);
    value = 1;
    ASSERT_TRUE(box->HandleCommand(kDelete, 1, &value));
    EXPECT_EQ(value, 1);
    box->HandleCommand(kDelete, 0, &value);
    EXPECT_TRUE(panel->GetPendingDelete());
    EXPECT_TRUE(box->IsSelected());
    EXPECT_FALSE(IsModuleSelected(*knobs_[0])) << "the box alone";

    const int steps = s_.undo().GetStepCount();
    EXPECT_TRUE(panel->core.DeleteSelectedControls());
    EXPECT_FALSE(InTree(instrument_));
    EXPECT_EQ(s_.undo().GetStepCount(), steps + 1);
    EXPECT_EQ(s_.undo().GetUndoName(), "Delete Instrument");
    EXPECT_EQ(Holder().GetData(2)->mpViewA, nullptr) << "its box left the panel";
    s_.undo().Undo();
    EXPECT_TRUE(InTree(instrument_));
    Holder().GetData(2)->RemoveViews();
}

// In the instrument's own window its box selected alone asks for the deletion, which runs after
// the window's event; a request whose instrument left the tree meanwhile does nothing.
TEST_F(InstrViewTest, TheOwnWindowDeletesItsInstrumentAfterTheEvent) {
    InstrView* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->SetSelected(true, true);
    EXPECT_TRUE(window_->core.DeleteSelectedControls());
    EXPECT_TRUE(InTree(instrument_)) << "not inside the window's own event";
    EXPECT_EQ(s_.ensemble.GetInstrumentToDelete(), instrument_);
    PanelWindowCore::DeletePendingInstrument(s_.ensemble);
    EXPECT_EQ(s_.ensemble.GetInstrumentToDelete(), nullptr);
    EXPECT_FALSE(InTree(instrument_));
    EXPECT_EQ(s_.undo().GetUndoName(), "Delete Instrument");
    // Asked again for the module that is gone: nothing.
    const int steps = s_.undo().GetStepCount();
    s_.ensemble.SetInstrumentToDelete(instrument_);
    PanelWindowCore::DeletePendingInstrument(s_.ensemble);
    EXPECT_EQ(s_.undo().GetStepCount(), steps);
    EXPECT_EQ(s_.ensemble.GetInstrumentToDelete(), nullptr);
    s_.undo().Undo();
    EXPECT_TRUE(InTree(instrument_));
}

// A change of the instrument's panel lock reaches the window that holds the box, once per change.
TEST_F(InstrViewTest, TheWindowLearnsOfLockChanges) {
    ASSERT_NE(OpenBox(), nullptr);
    EXPECT_EQ(window_->lockChanges, 0);
    instrument_->mpInstr->SetPanelLocked(true);
    EXPECT_EQ(window_->lockChanges, 1);
    instrument_->mpInstr->SetPanelLocked(true);
    EXPECT_EQ(window_->lockChanges, 1);
    instrument_->mpInstr->SetPanelLocked(false);
    EXPECT_EQ(window_->lockChanges, 2);
}

// The move's scroll of a control (a box on the ensemble panel) scrolls the window that shows it:
// its children move the other way.
TEST_F(InstrViewTest, AMovesScrollReachesTheWindowOfTheControl) {
    auto panel = OpenEnsemblePanel();
    InstrView* box = EnsembleBox();
    ASSERT_NE(box, nullptr);
    const TPoint before = box->GetPosition();
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    ASSERT_NE(hooks.scroll, nullptr);
    hooks.scroll(*instrument_, ModuleViewHooks::kControlView, 2, TPoint(-12, -8));
    EXPECT_EQ(box->GetPosition(), TPoint(before.x + 12, before.y + 8));
    // Panel A's record has no view on this panel: the instrument's own window is not open here.
    hooks.scroll(*instrument_, ModuleViewHooks::kControlView, 1, TPoint(-12, -8));
    EXPECT_EQ(box->GetPosition(), TPoint(before.x + 12, before.y + 8));
    Holder().GetData(2)->RemoveViews();
}

} // namespace
