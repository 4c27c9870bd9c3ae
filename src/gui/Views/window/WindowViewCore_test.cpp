// The window view's core on the host: fitting the content around its children (8 pixels of margin,
// nothing moving on the screen), the re-fit held back while a mouse button is down, moves of the
// children as one undo step "Move Module" (rolled back when ending the move fails), the rubber band
// and its overlay, the context menus of the right button, the Delete key, the wire drawn during a
// wire drag, the window commands and the hover hint.
#include "WindowViewCore.h"

#include "Common/Region_GP.h"
#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "TessornKGLControl.h"
#include "TessornKGLControlBase.h"
#include "TextEditControl_KGL.h"
#include "UndoManager.h"
#include "ViewCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using edittest::EditStructure;
using QX::UIA::MouseButtonEvent;

namespace {

constexpr int32_t kShift = QX::UIA::kShiftBit;
constexpr int32_t kCtrl = QX::UIA::kCtrlBit;

// A child view: a plain control with its own selection mark.
class TestView : public TessornKGLControl<TessornKGLControlBase> {
public:
    TestView(TSModul* module, const TArea& rect, bool* deleted = nullptr)
        : TessornKGLControl<TessornKGLControlBase>(module), mpDeleted(deleted) {
        SetSelectable(true);
        layout({rect.left, rect.top, rect.right, rect.bottom});
    }
    ~TestView() override {
        if (mpDeleted != nullptr) *mpDeleted = true;
    }
    // A view of a module shares the module's selection mark, as the panel controls do.
    void SetSelected(bool select, bool /*exclusive*/) override {
        if (GetModule() != nullptr)
            SetModuleSelected(*GetModule(), select);
        else
            selected = select;
    }
    bool IsSelected() const override {
        return GetModule() != nullptr ? IsModuleSelected(*GetModule()) : selected;
    }
    bool IsLocked() const override { return false; }
    void Draw(IDrawContext& /*context*/, const TArea& /*update*/) override {}
    void SelectObject() override {}
    bool HandleCommand(int32_t /*id*/, int32_t /*phase*/, int32_t* /*value*/) override { return false; }
    bool GetInfoText(TStr& text, int32_t kind) override {
        kinds.push_back(kind);
        text = hint.c_str();
        return !hint.empty();
    }
    int32_t ContextMenu(const TPoint& point) override {
        menuPoints.push_back(point);
        return 1;
    }
    // The whole view selects (and offers its hint).
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override {
        if (code == kHitSelect) code = kHitWhole;
        return TessornKGLControlBase::HitTest(code, point, relative);
    }

    // The end of a drag is taken, as the module boxes take it for their provisional ports.
    int32_t OnDragEnd(QX::UIA::DragDropShortEvent& /*event*/) override {
        ++dragEnds;
        return 1;
    }

    bool selected = false;
    int dragEnds = 0;
    std::string hint;
    std::vector<int32_t> kinds;
    std::vector<TPoint> menuPoints;

private:
    bool* mpDeleted;
};

// A child that is a container whose end of a move fails.
class FailingBox : public TestView, public TessornKGLControlContainer {
public:
    using TestView::TestView;
    TessornKGLControlContainer* AsContainer() override { return this; }
    void EndMove() override { throw std::runtime_error("lost"); }
};

// The window core with the platform's part recorded: every inverted figure toggles in a set, so
// that an empty set means the window shows what it showed before.
class TestWindow : public WindowViewCore {
public:
    using WindowViewCore::WindowViewCore;

    void OnRightPress(MouseButtonEvent& /*event*/) override { ++rightPresses; }
    bool OnLeftPress(MouseButtonEvent& /*event*/) override {
        ++leftPresses;
        return false;
    }
    bool ViewMenu(const TPoint& point) override {
        calls.push_back("view " + Text(point));
        return true;
    }
    bool SelectionMenu(const TPoint& point) override {
        calls.push_back("selection " + Text(point));
        return true;
    }
    bool CanFrameSelect() const override { return frameSelect; }
    bool ShowHintsEnabled() const override { return hints; }
    bool RecordMovedChild(TessornKGLControlBase* view) override {
        if (!recordMoves || view->GetModule() == nullptr) return false;
        if (GetMoveCommand() != nullptr)
            GetMoveCommand()->AddEntry(view->GetModule(), ModuleViewHooks::kControlView, 1,
                                       view->GetPosition());
        return true;
    }
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override {
        if (id == kDeleteCommand) {
            if (phase == kPhaseEnabled) *value = deleteEnabled ? 1 : 0;
            if (phase == kPhaseExecute) calls.push_back("delete");
            return true;
        }
        return WindowViewCore::HandleCommand(id, phase, value);
    }

    static std::string Text(const TPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    int rightPresses = 0;
    int leftPresses = 0;
    bool frameSelect = true;
    bool hints = true;
    bool recordMoves = false;
    bool deleteEnabled = true;
    bool normal = true;
    bool wireFormat = true;
    int32_t buttons = 0;
    std::vector<std::string> calls;
    std::map<std::string, int> figures;
    std::vector<std::pair<int32_t, int32_t>> clientSizes;

protected:
    void InvertFigure(const TPoint* points, int32_t count, bool closed) override {
        std::string key = closed ? "frame" : "line";
        for (int32_t i = 0; i < count; ++i)
            key += " " + Text(points[i]);
        if (++figures[key] == 2) figures.erase(key);
    }
    int32_t GetMouseButtonsDown() const override { return buttons; }
    bool IsWireDragFormat(QX::UIA::DragDropFormat format) const override {
        return wireFormat && format == 77;
    }
    bool IsWindowNormal() const override { return normal; }
    void SetWindowClientSize(int32_t width, int32_t height) override {
        clientSizes.emplace_back(width, height);
    }
};

class Wire : public WireDragData {
public:
    TPoint GetWireStart() const override { return TPoint(5, 6); }
};

class WindowViewCoreTest : public ::testing::Test {
protected:
    // The form's dirty regions take their nodes from the region pool.
    static void SetUpTestSuite() { ASSERT_TRUE(QX::GP::Region::initPool()); }
    static void TearDownTestSuite() { QX::GP::Region::exitPool(); }

    void SetUp() override {
        window.resize({200, 150});
        window.SetContentSize(TPoint(200, 150));
    }
    void TearDown() override {
        // The form deletes the children's controls.
        while (!window.GetChildren().empty())
            window.RemoveChild(window.GetChildren().front(), false);
    }

    TestView* Add(const TArea& rect, TSModul* module = nullptr) {
        auto* view = new TestView(module, rect);
        window.AddChild(view, false);
        return view;
    }
    int Button(int32_t x, int32_t y, int32_t button, int32_t action, int32_t modifiers = 0) {
        MouseButtonEvent event{x, y, modifiers, button, action};
        return window.handleEvent(QX::UIA::kEventMouseButton, &event);
    }
    int Move(int32_t x, int32_t y) {
        QX::UIA::MouseMoveEvent event{x, y, 0};
        return window.handleEvent(QX::UIA::kEventMouseMove, &event);
    }
    void Tick() {
        QX::UIA::TimerEvent event{nullptr, 40};
        window.handleEvent(QX::UIA::kEventTimer, &event);
    }

    EditStructure s;
    TestWindow window{*s.top, nullptr};
};

// ---- fitting ----

TEST_F(WindowViewCoreTest, FitKeepsEightPixelsAroundTheChildrenAndNothingMovesOnTheScreen) {
    struct Case {
        const char* name;
        std::vector<TArea> children;
        std::vector<TPoint> positions; // afterwards, content coordinates
        TPoint scroll;
        TPoint content;
    };
    const Case cases[] = {
        // Left of and above the origin: the leftmost and topmost child end up 8 pixels from the new
        // origin, the scroll position follows, the content still covers the view.
        {"before the origin",
         {TArea(-20, -12, -10, -2), TArea(30, 30, 50, 50)},
         {TPoint(8, 8), TPoint(58, 50)},
         TPoint(-28, -20),
         TPoint(228, 170)},
        // Far to the right and below: nothing moves; the content reaches 8 pixels beyond.
        {"far out", {TArea(300, 200, 340, 220)}, {TPoint(300, 200)}, TPoint(0, 0), TPoint(348, 228)},
        // Close to the origin: the margin reaches past it, so the content's origin moves too.
        {"near", {TArea(2, 3, 12, 13)}, {TPoint(8, 8)}, TPoint(-6, -5), TPoint(206, 155)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        window.setScrollPosition(0, 0, true);
        std::vector<TestView*> views;
        std::vector<TPoint> onScreen;
        for (const TArea& rect : c.children) {
            views.push_back(Add(rect));
            onScreen.push_back(TPoint(rect.left, rect.top));
        }
        window.FitContent();
        for (size_t i = 0; i < views.size(); ++i) {
            EXPECT_EQ(views[i]->GetPosition(), c.positions[i]) << i;
            EXPECT_EQ(TPoint(views[i]->GetPosition().x + window.getScrollX(),
                             views[i]->GetPosition().y + window.getScrollY()),
                      onScreen[i])
                << i;
        }
        EXPECT_EQ(TPoint(window.getScrollX(), window.getScrollY()), c.scroll);
        EXPECT_EQ(window.GetSize(), c.content);
        EXPECT_FALSE(window.IsRefitPending());
    }
}

TEST_F(WindowViewCoreTest, ScrollingTheContentBackAndForthLeavesTheScreenAsItWas) {
    TestView* view = Add(TArea(8, 8, 28, 28));
    window.FitContent();
    const TPoint content = window.GetSize();
    window.ScrollContent(TPoint(-28, -20));
    EXPECT_EQ(view->GetPosition(), TPoint(36, 28));
    EXPECT_EQ(TPoint(window.getScrollX(), window.getScrollY()), TPoint(-28, -20));
    EXPECT_GE(window.GetSize().x, content.x + 28);
    window.ScrollContent(TPoint(28, 20));
    EXPECT_EQ(view->GetPosition(), TPoint(8, 8));
    EXPECT_EQ(TPoint(window.getScrollX(), window.getScrollY()), TPoint(0, 0));
    window.FitContent();
    EXPECT_EQ(window.GetSize(), content);
}

TEST_F(WindowViewCoreTest, ARefitWaitsUntilNoMouseButtonIsDown) {
    TestView* view = Add(TArea(20, 20, 40, 40));
    window.SetFit(true);
    window.MoveChild(view, TPoint(-16, 20), true);
    ASSERT_TRUE(window.IsRefitPending());

    // A tick during the drag and a right release leave the content as it is.
    window.buttons = 1;
    Tick();
    Button(50, 50, 2, 2);
    EXPECT_TRUE(window.IsRefitPending());
    EXPECT_EQ(view->GetPosition(), TPoint(-16, 20));

    // The left release fits.
    Button(50, 50, 1, 2);
    EXPECT_FALSE(window.IsRefitPending());
    EXPECT_EQ(view->GetPosition(), TPoint(8, 20));

    // So does the first tick without a button down.
    window.MoveChild(view, TPoint(8, -30), true);
    Tick();
    EXPECT_TRUE(window.IsRefitPending());
    window.buttons = 0;
    Tick();
    EXPECT_FALSE(window.IsRefitPending());
    EXPECT_EQ(view->GetPosition(), TPoint(8, 8));
}

TEST_F(WindowViewCoreTest, ChangesMarkNoRefitWithoutAutoFit) {
    TestView* view = Add(TArea(20, 20, 40, 40));
    EXPECT_FALSE(window.ContentChanged());
    window.MoveChild(view, TPoint(-16, 20), true);
    EXPECT_FALSE(window.IsRefitPending());
    window.SetFit(true);
    EXPECT_TRUE(window.ContentChanged());
    EXPECT_TRUE(window.IsRefitPending());
}

// ---- moves ----

TEST_F(WindowViewCoreTest, AMoveOfTheSelectionIsOneUndoStepWhenTheOwnerRecordsIt) {
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record ? "recorded" : "not recorded");
        TearDown();
        s.undo().Clear();
        window.recordMoves = record;
        TSModul* module = s.Create(MT_Fader);
        const std::string before = s.undo().GetUndoName();
        TestView* view = Add(TArea(20, 20, 40, 40), module);
        view->SetSelected(true, false);
        window.MoveSelected(TPoint(4, 0), false);
        window.MoveSelected(TPoint(4, 8), true);
        EXPECT_EQ(view->GetPosition(), TPoint(28, 28));
        window.EndMove();
        EXPECT_EQ(window.GetMoveState(), TessornKGLControlContainer::kMoveIdle);
        EXPECT_EQ(s.undo().GetGroupDepth(), 0);
        // A drag that the owner does not record leaves no step, not even an empty one.
        EXPECT_EQ(s.undo().GetUndoName(), record ? "Move Module" : before);
        // Ended already: nothing more.
        window.EndMove();
        EXPECT_EQ(s.undo().GetUndoName(), record ? "Move Module" : before);
        if (record) {
            s.undo().Undo();
            EXPECT_EQ(s.undo().GetUndoName(), before);
        }
    }
}

// The view layer's part of undoing a move, for one window and one view.
WindowViewCore* gHookWindow = nullptr;
TessornKGLControlBase* gHookView = nullptr;

class WindowHooks {
public:
    WindowHooks(WindowViewCore& window, TessornKGLControlBase& view) {
        gHookWindow = &window;
        gHookView = &view;
        ModuleViewHooks hooks;
        hooks.scroll = [](TSModul&, int, int, TPoint offset) { gHookWindow->ScrollContent(offset); };
        hooks.place = [](TSModul&, int, int, TPoint position, bool) { gHookView->MoveTo(position); };
        mBefore = SetModuleViewHooks(hooks);
    }
    ~WindowHooks() { SetModuleViewHooks(mBefore); }

private:
    ModuleViewHooks mBefore;
};

TEST_F(WindowViewCoreTest, UndoingAMoveThatFittedTheContentPutsTheViewBackOnTheScreen) {
    window.recordMoves = true;
    window.SetFit(true);
    TSModul* module = s.Create(MT_Fader);
    TestView* view = Add(TArea(20, 20, 40, 40), module);
    WindowHooks hooks(window, *view);
    const auto onScreen = [&] {
        return TPoint(view->GetPosition().x + window.getScrollX(),
                      view->GetPosition().y + window.getScrollY());
    };
    view->SetSelected(true, false);
    // Dragged left of the origin: the release fits the content while the move is under way.
    window.MoveSelected(TPoint(-40, 0), false);
    Button(10, 10, 1, 2);
    EXPECT_EQ(view->GetPosition(), TPoint(8, 20));
    EXPECT_EQ(onScreen(), TPoint(-20, 20));
    window.EndMove();
    ASSERT_EQ(s.undo().GetUndoName(), "Move Module");

    s.undo().Undo();
    EXPECT_EQ(onScreen(), TPoint(20, 20));
    EXPECT_EQ(view->GetPosition(), TPoint(20, 20));
    s.undo().Redo();
    EXPECT_EQ(onScreen(), TPoint(-20, 20));
}

TEST_F(WindowViewCoreTest, AFailureWhileAMoveEndsRollsTheStepBackAndClosesTheGroup) {
    window.recordMoves = true;
    TSModul* module = s.Create(MT_Fader);
    const std::string before = s.undo().GetUndoName();
    auto* box = new FailingBox(module, TArea(20, 20, 40, 40));
    window.AddChild(box, false);
    box->SetSelected(true, false);
    window.MoveSelected(TPoint(8, 0), false);
    EXPECT_NO_THROW(window.EndMove());
    EXPECT_EQ(s.undo().GetGroupDepth(), 0);
    EXPECT_EQ(s.undo().GetUndoName(), before);
    EXPECT_EQ(window.GetMoveState(), TessornKGLControlContainer::kMoveIdle);
    // The history goes on: the next move is a step of its own.
    window.RemoveChild(box, false);
    TestView* view = Add(TArea(60, 20, 80, 40), module);
    view->SetSelected(true, false);
    window.MoveSelected(TPoint(4, 0), false);
    window.EndMove();
    EXPECT_EQ(s.undo().GetUndoName(), "Move Module");
}

// ---- children ----

TEST_F(WindowViewCoreTest, ChildrenJoinTheFormWithIdsAndLeaveItDeleted) {
    bool deletedA = false, deletedB = false;
    auto* a = new TestView(nullptr, TArea(0, 0, 10, 10), &deletedA);
    auto* b = new TestView(nullptr, TArea(20, 0, 30, 10), &deletedB);
    window.AddChild(a, false);
    window.AddChild(b, false);
    EXPECT_EQ(window.getControl(a->getId()), a);
    EXPECT_NE(a->getId(), b->getId());
    EXPECT_EQ(a->GetContainer(), &window);
    window.SetHintSource(b);
    window.RemoveChild(b, false);
    EXPECT_TRUE(deletedB);
    EXPECT_FALSE(deletedA);
    EXPECT_EQ(window.GetHintSource(), nullptr);
    EXPECT_EQ(window.GetChildCount(), 1);
}

// ---- the mouse ----

TEST_F(WindowViewCoreTest, TheRubberBandSelectsWhatItMeetsAndKeepsAnExtendedSelection) {
    TSModul* ma = s.Create(MT_Fader);
    TSModul* mb = s.Create(MT_Fader);
    TSModul* mc = s.Create(MT_Fader);
    TestView* a = Add(TArea(10, 10, 30, 30), ma);
    TestView* b = Add(TArea(100, 10, 120, 30), mb);
    TestView* c = Add(TArea(10, 100, 30, 120), mc);
    c->SetSelected(true, false);

    // With Shift the selection is kept while the band passes over other children.
    EXPECT_EQ(Button(5, 5, 1, 1, kShift), 1);
    EXPECT_TRUE(window.IsSelectionFrameActive());
    EXPECT_EQ(window.GetKeptSelection(), std::vector<TSModul*>{mc});
    Move(40, 40);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(c->IsSelected());
    // The band drawn on the window is the current one only.
    EXPECT_EQ(window.figures, (std::map<std::string, int>{{"frame 5,5 40,5 40,40 5,40", 1}}));
    Move(3, 3); // meets nobody: a is let go, c kept
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(c->IsSelected());
    Button(3, 3, 1, 2);
    EXPECT_FALSE(window.IsSelectionFrameActive());
    EXPECT_TRUE(window.figures.empty());

    // A press without Shift or Ctrl clears the whole ensemble's selection, also of modules that
    // this view does not show; a scrolled view works in content coordinates.
    TSModul* elsewhere = s.Create(MT_Fader);
    SetModuleSelected(*elsewhere, true);
    window.setScrollPosition(-50, 0, true);
    Button(0, 0, 1, 1);
    EXPECT_FALSE(c->IsSelected());
    EXPECT_FALSE(IsModuleSelected(*elsewhere));
    Move(80, 40);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
    EXPECT_EQ(window.GetSelectionFrame(), TArea(50, 0, 130, 40));
    Button(80, 40, 1, 2);
    EXPECT_EQ(window.leftPresses, 2);
    EXPECT_TRUE(window.figures.empty());
}

TEST_F(WindowViewCoreTest, ALeftPressWithoutFrameSelectionDrawsNoBand) {
    window.frameSelect = false;
    Add(TArea(10, 10, 30, 30));
    EXPECT_EQ(Button(5, 5, 1, 1), 1);
    EXPECT_FALSE(window.IsSelectionFrameActive());
    Move(40, 40);
    EXPECT_TRUE(window.figures.empty());
    EXPECT_EQ(window.leftPresses, 1);
}

TEST_F(WindowViewCoreTest, TheRightButtonOpensTheMenuOfTheViewOfOneChildOrOfTheSelection) {
    TestView* a = Add(TArea(10, 10, 30, 30));
    TestView* b = Add(TArea(100, 10, 120, 30));
    struct Case {
        const char* name;
        bool aSelected, bSelected;
        int32_t modifiers;
        const char* expected; // "" for no menu at all
        int aMenus;
    };
    const Case cases[] = {
        {"background", false, false, 0, "view 60,70", 0},
        {"background with selection", true, false, 0, "view 60,70", 0},
        {"ctrl with one selected", true, false, kCtrl, "", 1},
        {"shift with two selected", true, true, kShift, "selection 60,70", 0},
        {"ctrl with none selected", false, false, kCtrl, "view 60,70", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->selected = c.aSelected;
        b->selected = c.bSelected;
        a->menuPoints.clear();
        window.calls.clear();
        const int presses = window.rightPresses;
        EXPECT_EQ(Button(60, 70, 2, 1, c.modifiers), 1);
        EXPECT_EQ(window.rightPresses, presses + 1);
        EXPECT_EQ(Button(60, 70, 2, 2, c.modifiers), 1);
        EXPECT_EQ(window.calls, std::string(c.expected).empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{c.expected});
        EXPECT_EQ(static_cast<int>(a->menuPoints.size()), c.aMenus);
        if (c.aMenus > 0) {
            EXPECT_EQ(a->menuPoints[0], TPoint(-1, -1));
        }
    }
    // A child that took the press: no menu of the view; nothing selected, nothing shown.
    a->selected = b->selected = false;
    window.calls.clear();
    window.SetOwnMenuOnRelease(false);
    EXPECT_EQ(Button(60, 70, 2, 2), 1);
    EXPECT_TRUE(window.calls.empty());
}

// ---- keys and commands ----

TEST_F(WindowViewCoreTest, DeleteAloneSendsTheDeleteCommandWhenItIsEnabled) {
    struct Case {
        const char* name;
        int32_t key;
        bool firstPress;
        bool enabled;
        int handled;
        bool sent;
    };
    const Case cases[] = {
        {"delete", 21, true, true, 1, true},
        {"disabled", 21, true, false, 1, false},
        {"keypad delete", 21 | QX::UIA::kKeypadBit, true, true, 1, true},
        {"shift delete", 21 | kShift, true, true, 0, false},
        {"ctrl delete", 21 | kCtrl, true, true, 0, false},
        {"repeat", 21, false, true, 0, false},
        {"other key", 22, true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.calls.clear();
        window.deleteEnabled = c.enabled;
        QX::UIA::KeyEvent event{c.key, -1, c.firstPress};
        EXPECT_EQ(window.handleEvent(QX::UIA::kEventKeyDown, &event), c.handled);
        EXPECT_EQ(window.calls, c.sent ? std::vector<std::string>{"delete"} : std::vector<std::string>{});
    }
}

TEST_F(WindowViewCoreTest, OptimizeWindowSizeOnlyInTheNormalStateAndInsertsOnlyWhenRun) {
    window.SetContentSize(TPoint(320, 240));
    for (const bool normal : {true, false}) {
        SCOPED_TRACE(normal ? "normal" : "maximised");
        window.normal = normal;
        window.clientSizes.clear();
        int32_t value = 1;
        EXPECT_TRUE(window.HandleCommand(1252, 1, &value));
        EXPECT_EQ(value, normal ? 1 : 0);
        EXPECT_TRUE(window.HandleCommand(1252, 0, &value));
        EXPECT_EQ(window.clientSizes.size(), normal ? 1u : 0u);
        if (normal) {
            EXPECT_EQ(window.clientSizes[0], std::make_pair(320, 240));
        }
    }
    // The insert ranges answer only when run; other ids are not the view's.
    for (const int32_t id : {8000, 11999, 5000, 6999, 1253, 12000, 4999}) {
        int32_t value = 1;
        EXPECT_FALSE(window.HandleCommand(id, 1, &value)) << id;
    }
}

// ---- wires ----

TEST_F(WindowViewCoreTest, ADraggedWireIsDrawnFromItsPortToThePointerAndErasedAtTheEnd) {
    Wire wire;
    QX::UIA::DragDropEvent over;
    over.format = 77;
    over.data = &wire;
    over.x = 40;
    over.y = 30;
    EXPECT_EQ(window.handleEvent(QX::UIA::kEventDragOver, &over), 1);
    EXPECT_TRUE(window.IsWireDrawn());
    EXPECT_EQ(window.figures, (std::map<std::string, int>{{"line 5,6 40,30", 1}}));
    window.handleEvent(QX::UIA::kEventDragOver, &over);
    EXPECT_EQ(window.figures, (std::map<std::string, int>{{"line 5,6 40,30", 1}}));
    window.setScrollPosition(-10, 0, true);
    window.handleEvent(QX::UIA::kEventDragOver, &over);
    EXPECT_EQ(window.figures, (std::map<std::string, int>{{"line 5,6 50,30", 1}}));
    QX::UIA::DragDropShortEvent end{77, &wire, false};
    QX::GP::Region dirty;
    window.getDirtyRegion(dirty);
    EXPECT_EQ(window.handleEvent(QX::UIA::kEventDragEnd, &end), 1);
    EXPECT_FALSE(window.IsWireDrawn());
    EXPECT_TRUE(window.figures.empty());
    // The whole form is drawn anew, so that no part of the line stays where the drop painted.
    ASSERT_TRUE(window.getDirtyRegion(dirty));
    const QX::GP::Region::Rect whole = dirty.extents();
    EXPECT_EQ(whole.right - whole.left, window.getSize().width);
    EXPECT_EQ(whole.bottom - whole.top, window.getSize().height);

    // A child that takes the end of the drag too (a module box) neither keeps the line drawn nor
    // misses the end.
    TestView* box = Add(TArea(100, 100, 140, 140));
    window.handleEvent(QX::UIA::kEventDragOver, &over);
    ASSERT_TRUE(window.IsWireDrawn());
    EXPECT_EQ(window.handleEvent(QX::UIA::kEventDragEnd, &end), 1);
    EXPECT_EQ(box->dragEnds, 1);
    EXPECT_FALSE(window.IsWireDrawn());
    EXPECT_TRUE(window.figures.empty()) << "the line stayed on the window";

    // Another format, or a wire format without a wire, draws nothing.
    over.format = 78;
    EXPECT_EQ(window.handleEvent(QX::UIA::kEventDragOver, &over), 0);
    over.format = 77;
    over.data = nullptr;
    EXPECT_EQ(window.handleEvent(QX::UIA::kEventDragOver, &over), 0);
    EXPECT_TRUE(window.figures.empty());
}

// ---- hints ----

TEST_F(WindowViewCoreTest, AHintShowsTwelveTicksAfterTheMouseStoppedOverItsSourceAndGoesWithTheNextEvent) {
    TestView* a = Add(TArea(10, 10, 30, 30));
    TestView* b = Add(TArea(40, 10, 60, 30));
    a->hint = "Level";
    EXPECT_EQ(window.SetHintSource(a), nullptr);
    EXPECT_EQ(window.SetHintSource(b), a);
    EXPECT_EQ(window.GetHintSource(), a);

    // A move over the view: every mouse event forgets the source, the form passes the move to
    // the child, which offers itself again.
    QX::UIA::MouseMoveEvent move{15, 15, 0};
    window.handleEvent(QX::UIA::kEventMouseMove, &move);
    EXPECT_EQ(window.GetHintSource(), a);
    ASSERT_NE(window.GetHintControl(), nullptr);
    EXPECT_EQ(window.GetHintControl()->getText(), "Level");
    EXPECT_EQ(a->kinds.back(), 1);
    for (int i = 0; i < 11; ++i)
        Tick();
    EXPECT_EQ(window.GetHintControl()->getRect().left, 0);
    Tick();
    // Placed beside the pointer, inside the view.
    const QX::KGL::Rect placed = window.GetHintControl()->getRect();
    EXPECT_EQ(placed.left, 25);
    EXPECT_EQ(placed.top, 5);
    EXPECT_GE(placed.right - placed.left, 50);
    EXPECT_LE(placed.right, 200);

    // Refreshed while shown: the source is asked again, without the first-query flag.
    a->hint = "Level 2";
    for (int i = 0; i < 13; ++i)
        Tick();
    EXPECT_EQ(a->kinds.back(), 0);
    EXPECT_EQ(window.GetHintControl()->getText(), "Level 2");

    // The next mouse event takes it away.
    Button(15, 15, 4, 1);
    EXPECT_EQ(window.GetHintControl(), nullptr);
    EXPECT_EQ(window.GetHintSource(), nullptr);

    // No text, or hints off: no hint.
    a->hint.clear();
    window.handleEvent(QX::UIA::kEventMouseMove, &move);
    EXPECT_EQ(window.GetHintSource(), a);
    EXPECT_EQ(window.GetHintControl(), nullptr);
    a->hint = "Level";
    window.hints = false;
    window.handleEvent(QX::UIA::kEventMouseMove, &move);
    EXPECT_EQ(window.GetHintControl(), nullptr);
    // The hint over a child that is removed goes with it.
    window.hints = true;
    window.handleEvent(QX::UIA::kEventMouseMove, &move);
    ASSERT_NE(window.GetHintControl(), nullptr);
    window.RemoveChild(a, false);
    EXPECT_EQ(window.GetHintControl(), nullptr);
    EXPECT_EQ(window.GetHintSource(), nullptr);
}

TEST_F(WindowViewCoreTest, TheWheelScrollsATallHintInsteadOfTakingItAway) {
    window.resize({200, 60});
    TestView* a = Add(TArea(10, 10, 30, 30));
    for (int line = 0; line < 30; ++line)
        a->hint += "line " + std::to_string(line) + "\n";
    QX::UIA::MouseMoveEvent move{15, 15, 0};
    window.handleEvent(QX::UIA::kEventMouseMove, &move);
    for (int i = 0; i < WindowViewCore::kHintTicks; ++i)
        Tick();
    QX::KGL::TextEditControl* hint = window.GetHintControl();
    ASSERT_NE(hint, nullptr);
    // No taller than the view.
    EXPECT_LE(hint->getRect().bottom - hint->getRect().top, 60);
    ASSERT_TRUE(hint->isVerticalBarShown());
    QX::UIA::MouseWheelEvent wheel{15, 15, 0, -QX::UIA::WheelDelta()};
    EXPECT_EQ(window.handleEvent(QX::UIA::kEventMouseWheel, &wheel), 1);
    EXPECT_EQ(window.GetHintControl(), hint);
    EXPECT_EQ(window.GetHintSource(), a);
}

} // namespace
