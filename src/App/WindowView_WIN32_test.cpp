// The window view in a real MDI child window of the real main window: the owners' opening order
// (children added before the placement are fitted, OnShown after the window shows), "Optimize
// Window Size" in the normal and the maximised state, the rubber band inverted on the window and
// restored (also across a repaint), the hover hint as the window's popup, and the back-buffer
// files that a panel window writes for the program's screenshot tests.
#include "WindowView_WIN32.h"

#include "BackBufferDump_KGL.h"
#include "DragDropFormats.h"
#include "GuiTest_WIN32.h"
#include "Init_KGL.h"
#include "ModuleWindows.h"
#include "ResourceManager_KGL.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornKGLControl.h"
#include "TessornKGLControlBase.h"
#include "TessornMainWindow_WIN32.h"
#include "TessornModuleWindows_WIN32.h"
#include "TessornWindow_WIN32.h"
#include "UiaTestProgram_test.h"
#include "WndProperty.h"

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "FormManager_KGL.h"
#include "Menu_UIA_WIN32.h"
#include "PopupMenu_KGL.h"
#include "TextEditControl_KGL.h"
#include "MenuBar_WIN32.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace gui = tessorn::testing::gui;

// A selectable child that paints nothing, so a window's pixels come from the view alone, and that
// offers one fixed hint text for the hint test to compare.
class HintView : public TessornKGLControl<TessornKGLControlBase> {
public:
    HintView(TSModul* module, const TArea& rect) : TessornKGLControl<TessornKGLControlBase>(module) {
        SetSelectable(true);
        layout({rect.left, rect.top, rect.right, rect.bottom});
    }
    void SetSelected(bool select, bool /*exclusive*/) override { selected = select; }
    bool IsSelected() const override { return selected; }
    bool IsLocked() const override { return false; }
    void Draw(IDrawContext& /*context*/, const TArea& /*update*/) override {}
    void SelectObject() override {}
    bool HandleCommand(int32_t /*id*/, int32_t /*phase*/, int32_t* /*value*/) override { return false; }
    // Answers the same text for whatever kind is asked, so the hint test doesn't depend on which
    // kind the view requests.
    bool GetInfoText(TStr& text, int32_t /*kind*/) override {
        text = "Attack";
        return true;
    }
    // A selection hit is passed to the base as a whole-control hit, so a point that counts for the
    // whole control also selects it; other codes pass unchanged.
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override {
        return TessornKGLControlBase::HitTest(code == kHitSelect ? kHitWhole : code, point, relative);
    }
    bool selected = false;
};

// Records when OnShown runs. The starting values 0 and -1 can't be mistaken for a proper opening,
// which leaves one call and an opening count of 0.
class OpenedView : public WindowView {
public:
    using WindowView::WindowView;
    void OnRightPress(QX::UIA::MouseButtonEvent& /*event*/) override {}
    // The count is read inside the hook, because the order matters: CreateWindow raised it and
    // ShowCreatedWindow must have lowered it before this call. Read after opening, it would be 0
    // in either order.
    void OnShown() override {
        ++shown;
        openingCountWhenShown = GetOpeningCount();
    }
    bool ShowHintsEnabled() const override { return true; }
    int shown = 0;
    int32_t openingCountWhenShown = -1;
};

// Starts the real toolkit, main window and controller for each test and takes them down again.
// Tests open views through Open, feed them events directly or through the message queue, then
// check view state, window pixels or menus.
class WindowViews : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp, as a failed ASSERT does, but TearDown still runs. It
        // therefore has to cope with a setup that stopped at any line.
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
        module.setInstance(GetModuleHandleA(nullptr));
        ASSERT_TRUE(QX::UIA::InitAppModule());
        // Set only after the start succeeded, so TearDown shuts down just what is running; the
        // same goes for kglStarted.
        uiaStarted = true;
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        kglStarted = true;
        ASSERT_TRUE(resources.open(0, 0));
        RegisterDragDropFormats();
        menuBar.create();
        ASSERT_TRUE(BuildMenuBar(menuBar));
        QX::UIA::GetApplication()->setMenuBar(menuBar);
        ASSERT_TRUE(controller.CreateEnsemble());
        ensemble = controller.GetAttachedEnsemble();
        controller.SetResourceManager(&resources);
        main = new TessornMainWindow(&controller, nullptr);
        main->Create();
        ASSERT_NE(main->getHandle(), nullptr);
        main->show(true);
        // The main window must have its handle before the controller gets it, since views opened
        // through the controller become MDI children inside it.
        controller.SetMainWindow(main);
        controller.SetModuleWindows(&windows);
        top = TopStructureOf();
    }
    void TearDown() override {
        controller.SetModuleWindows(nullptr);
        if (uiaStarted) {
            // Destroying the main window also destroys its MDI children, and each hosting window
            // deletes its view; that is why no test deletes the view it opened. The pump then
            // handles leftover messages while the controller still knows the main window.
            if (main != nullptr && main->getHandle() != nullptr) main->destroy();
            gui::pumpUntilIdle(20, 500);
            controller.SetMainWindow(nullptr);
        }
        UnregisterDragDropFormats();
        // Resources and libraries go only after the windows that use them, and KGL ends before the
        // UIA module that was started ahead of it.
        resources.close();
        if (kglStarted) QX::KGL::ExitKGL();
        if (uiaStarted) QX::UIA::ShutdownAppModule();
    }
    TSModul* TopStructureOf() const { return ensemble != nullptr ? ensemble->mpTopModule : nullptr; }

    // The owners' opening order, with a child added before the placement.
    OpenedView* Open(const TArea& child) {
        // Needs a non-null top, which SetUp takes from the attached ensemble.
        auto* view = new OpenedView(*top, &controller);
        view->CreateWindow();
        // The child has to be there before RestoreWindow, which fits the content; a child added
        // later would miss that fit.
        view->AddChild(new HintView(nullptr, child), false);
        TWndProperty placement;
        placement.SetDefault({0, 20, 20, 0, 0, 260, 200, 0});
        placement.SetStored(true);
        view->RestoreWindow(placement);
        view->SetWindowIcon(7101);
        view->RaiseWindow();
        view->ShowCreatedWindow();
        // Lets the posted messages and the first paint finish, so that tests read a settled
        // window.
        gui::pumpUntilIdle(20, 1000);
        return view;
    }
    // Answers null when either the view or its window is missing, so callers need a single check.
    // It takes the host type, which lets the panel test pass a window found in the list.
    static HWND Handle(const WindowViewHost* view) {
        return view != nullptr && view->GetWindow() != nullptr
                   ? static_cast<HWND>(view->GetWindow()->getHandle())
                   : nullptr;
    }
    static SIZE ClientSize(HWND window) {
        RECT r{};
        GetClientRect(window, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // Reads what is on the window now, drawn overlays included. GetPixel answers CLR_INVALID for a
    // point outside the visible area.
    static COLORREF Pixel(HWND window, int x, int y) {
        HDC dc = GetDC(window);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return colour;
    }
    // Hands the event straight to the view, so neither the real pointer's place nor the focus
    // matters. Action 1 is the press and 2 the release; coordinates are the view's own.
    int Mouse(WindowView* view, int32_t x, int32_t y, int32_t button, int32_t action) {
        QX::UIA::MouseButtonEvent event{x, y, 0, button, action};
        return view->handleEvent(QX::UIA::kEventMouseButton, &event);
    }

    uia_test::PlainAppModule module;
    gui::Watchdog dog{120, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    bool uiaStarted = false;
    bool kglStarted = false;
    QX::KGL::ResourceManager resources;
    QX::UIA::HMenuBar menuBar;
    TTessorn controller;
    // Holds on to the controller, so it is declared after it and is destroyed before it.
    TessornModuleWindows windows{controller};
    TEnsemble* ensemble = nullptr;
    TSModul* top = nullptr;
    TessornMainWindow* main = nullptr;
};

TEST_F(WindowViews, AnOpenedWindowFitsTheChildrenAddedBeforeItsPlacementAndTellsWhenShown) {
    OpenedView* view = Open(TArea(-12, 20, 8, 40));
    const HWND window = Handle(view);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(view->shown, 1);
    EXPECT_EQ(view->openingCountWhenShown, 0);
    ASSERT_EQ(view->GetChildCount(), 1);
    // 8 pixels from the content's new origin; the view then takes the stored scroll position.
    const TessornKGLControlBase* child = view->GetChildren().front();
    // The fit moves the child right by 20, from left -12 to 8. Its top of 20 needs no move and
    // stays.
    EXPECT_EQ(child->GetPosition(), TPoint(8, 20));
    EXPECT_EQ(view->getScrollX(), 0);
    EXPECT_TRUE(view->GetFit());
}

// Repeats the opening steps instead of calling Open, because Open sets the icon itself and the
// check for a window without one would then fail.
TEST_F(WindowViews, ThePanelsShowModeGivesTheWindowThePanelIcon) {
    auto* view = new OpenedView(*top, &controller);
    view->CreateWindow();
    TWndProperty placement;
    placement.SetDefault({0, 20, 20, 0, 0, 260, 200, 0});
    placement.SetStored(true);
    view->RestoreWindow(placement);
    const HWND window = Handle(view);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
    view->ShowWindowMode(7101);
    EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0) << "icon 7101";
    view->RaiseWindow();
    view->ShowCreatedWindow();
    gui::pumpUntilIdle(20, 1000);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(WindowViews, OptimizeWindowSizeFitsTheClientToTheContentOnlyInTheNormalState) {
    OpenedView* view = Open(TArea(10, 10, 30, 30));
    const HWND window = Handle(view);
    ASSERT_NE(window, nullptr);
    view->SetContentSize(TPoint(300, 180));
    int32_t value = 1;
    // Phase 1 asks whether the command is available and phase 0 runs it. The value starts at 1, so
    // here the view has to leave it, while in the maximised state below it has to clear it to 0.
    EXPECT_TRUE(view->HandleCommand(1252, 1, &value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(view->HandleCommand(1252, 0, &value));
    gui::pumpUntilIdle(20, 500);
    EXPECT_EQ(ClientSize(window).cx, 300);
    EXPECT_EQ(ClientSize(window).cy, 180);

    SendMessageA(main->getMDIClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    gui::pumpUntilIdle(20, 500);
    const SIZE maximised = ClientSize(window);
    // A size unlike the first one and the maximised client, so a fit that wrongly ran would show
    // in the comparison below.
    view->SetContentSize(TPoint(120, 90));
    value = 1;
    EXPECT_TRUE(view->HandleCommand(1252, 1, &value));
    EXPECT_EQ(value, 0);
    // The command still counts as handled, though it changes nothing: true means the id was
    // recognised, not that the window was resized.
    EXPECT_TRUE(view->HandleCommand(1252, 0, &value));
    gui::pumpUntilIdle(20, 500);
    EXPECT_EQ(ClientSize(window).cx, maximised.cx);
    EXPECT_EQ(ClientSize(window).cy, maximised.cy);
}

// The band runs from (10, 10) to (60, 50), well away from the child at (200, 150). Pixel (30, 10)
// lies on its top edge and (30, 30) inside it, where nothing may change.
TEST_F(WindowViews, TheRubberBandIsInvertedOnTheWindowAndLeavesItAsItWas) {
    OpenedView* view = Open(TArea(200, 150, 220, 170));
    const HWND window = Handle(view);
    ASSERT_NE(window, nullptr);
    const COLORREF edge = Pixel(window, 30, 10);
    const COLORREF inside = Pixel(window, 30, 30);
    // An unreadable pixel would give the same invalid value before and after, and the final
    // comparison would pass without proving anything.
    ASSERT_NE(edge, CLR_INVALID);

    EXPECT_EQ(Mouse(view, 10, 10, 1, 1), 1);
    QX::UIA::MouseMoveEvent move{60, 50, 0};
    view->handleEvent(QX::UIA::kEventMouseMove, &move);
    // Inverting flips all 24 colour bits, so white 0xFFFFFF becomes 0x000000. A second inversion
    // restores the colour, which is how the band is removed without a repaint.
    EXPECT_EQ(Pixel(window, 30, 10), edge ^ 0xFFFFFFu);
    EXPECT_EQ(Pixel(window, 30, 30), inside);
    // A repaint covers the band; the window draws it again over its picture.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // RDW_UPDATENOW paints before RedrawWindow returns, so no pump is needed. The band must be
    // inverted exactly once over the fresh picture; a second time would cancel it.
    EXPECT_EQ(Pixel(window, 30, 10), edge ^ 0xFFFFFFu);

    EXPECT_EQ(Mouse(view, 60, 50, 1, 2), 1);
    EXPECT_FALSE(view->IsSelectionFrameActive());
    EXPECT_EQ(Pixel(window, 30, 10), edge);
}

TEST_F(WindowViews, AHintShowsAsTheWindowsPopupAndGoesWithTheNextClick) {
    OpenedView* view = Open(TArea(20, 20, 60, 60));
    ASSERT_NE(Handle(view), nullptr);
    QX::KGL::FormManager* manager = view->GetWindow()->getFormManager();
    QX::UIA::MouseMoveEvent move{30, 30, 0};
    view->handleEvent(QX::UIA::kEventMouseMove, &move);
    ASSERT_NE(view->GetHintControl(), nullptr);
    // The move over the child has already made the hint control, but it becomes the popup only
    // after kHintTicks timer events. Sending them by hand spares the test the real waiting time.
    for (int i = 0; i < WindowViewCore::kHintTicks; ++i) {
        QX::UIA::TimerEvent tick{nullptr, 40};
        view->handleEvent(QX::UIA::kEventTimer, &tick);
    }
    EXPECT_EQ(manager->getPopupId(), WindowViewCore::kHintControlId);
    EXPECT_EQ(view->GetHintControl()->getForm(), &manager->getOverlay());
    EXPECT_EQ(view->GetHintControl()->getText(), "Attack");

    // The press is at (100, 100), outside the child's 20 to 60 square, so a click anywhere in the
    // view has to remove the hint, not just one on its source.
    Mouse(view, 100, 100, 4, 1);
    EXPECT_EQ(view->GetHintControl(), nullptr);
    EXPECT_FALSE(manager->getOverlay().isEnabled());
}

// Enables every item but 4002 and checks 4003; counts the questions.
class MenuHandler : public TessornCmdHandler {
public:
    // The menu asks through the phases enabled and checked before it shows. An execute call would
    // be counted, and the tests expect none, because tracking only answers the chosen id.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override {
        if (phase == kPhaseEnabled) {
            asked.push_back(id);
            *value = id == 4002 ? 0 : 1;
        }
        if (phase == kPhaseChecked) *value = id == 4003 ? 1 : 0;
        if (phase == kPhaseExecute) ++executed;
        return true;
    }
    std::vector<int32_t> asked;
    int executed = 0;
};

// Keys typed into the menu's own loop once it runs.
std::vector<gui::KeyAction> gMenuKeys;
// Runs from the menu's modal message loop, the only code that gets a turn while tracking blocks
// the test. A timer without a window repeats until killed, so it is stopped first, by the id the
// system passes in.
void CALLBACK typeIntoMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (const gui::KeyAction& action : gMenuKeys)
        gui::queueKeys({action});
}

TEST_F(WindowViews, AFormLibraryMenuShowsAsTheWindowsMenuAndAnswersTheChosenIdWithoutRunningIt) {
    OpenedView* view = Open(TArea(20, 20, 60, 60));
    const HWND window = Handle(view);
    ASSERT_NE(window, nullptr);
    // Typed keys go to the foreground window, so without this they could miss the menu and leave
    // tracking blocked.
    ASSERT_TRUE(gui::bringToFront(window));
    QX::KGL::PopupMenu menu;
    menu.addItem("Properties", "", 4000);
    menu.addSeparator();
    menu.addItem("Greyed", "", 4002);
    menu.addItem("Checked", "", 4003);
    MenuHandler handler;
    // Virtual key, scan code and extended flag. The arrow keys need the flag, since scan code 0x50
    // without it is the 2 on the number pad.
    const gui::Key down{VK_DOWN, 0x50, true};
    const gui::Key enter{VK_RETURN, 0x1C, false};
    const gui::Key escape{VK_ESCAPE, 0x01, false};

    // Each key is a press (false) followed by a release (true). Down highlights the first item and
    // Enter chooses it, which gives 4000.
    gMenuKeys = {{down, false}, {down, true}, {enter, false}, {enter, true}};
    // The timer has to be set before TrackPopupMenu, which returns only once the menu has closed.
    SetTimer(nullptr, 0, 300, typeIntoMenu);
    EXPECT_EQ(view->TrackPopupMenu(&menu, &handler, 10, 10), 4000);
    EXPECT_EQ(handler.executed, 0);
    // Each item is asked once, in menu order, and the separator not at all.
    EXPECT_EQ(handler.asked, (std::vector<int32_t>{4000, 4002, 4003}));

    gMenuKeys = {{escape, false}, {escape, true}};
    SetTimer(nullptr, 0, 300, typeIntoMenu);
    EXPECT_EQ(view->TrackPopupMenu(&menu, &handler, -1, -1), -1);
}

// A menu of lines with a sub-menu shows as the Windows menu with a cascading sub-menu: Down to the
// sub-menu's item, Right into it, Down and Enter choose its second line; every line, the sub-menu's
// too, is asked for its state first.
TEST_F(WindowViews, MenuLinesWithASubMenuShowAsACascadingWindowsMenu) {
    OpenedView* view = Open(TArea(20, 20, 60, 60));
    const HWND window = Handle(view);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gui::bringToFront(window));
    // Lines naming the same group share one sub-menu, and a null text with id -1 is a separator at
    // its own level. Right opens Group with Inner A highlighted, and Down passes over the
    // separator to Inner B, id 4011.
    const std::vector<ViewMenuLine> lines = {{"Top", 4000},          {"Inner A", 4010, "Group"},
                                             {nullptr, -1, "Group"}, {"Inner B", 4011, "Group"},
                                             {nullptr, -1},          {"Last", 4001}};
    MenuHandler handler;
    const gui::Key down{VK_DOWN, 0x50, true};
    const gui::Key right{VK_RIGHT, 0x4D, true};
    const gui::Key enter{VK_RETURN, 0x1C, false};
    gMenuKeys = {{down, false}, {down, true},  {down, false}, {down, true},   {right, false},
                 {right, true}, {down, false}, {down, true},  {enter, false}, {enter, true}};
    SetTimer(nullptr, 0, 300, typeIntoMenu);
    EXPECT_EQ(view->ShowMenuTree(lines, &handler, 10, 10), 4011);
    EXPECT_EQ(handler.executed, 0);
    std::vector<int32_t> asked = handler.asked;
    // Sorted because the test requires each line to be asked once, not whether the sub-menu's
    // lines come before or after the outer ones.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int32_t>{4000, 4001, 4010, 4011}));
}

// The texts of the shown menu's items, read while it is tracked; then Escape closes it.
std::vector<std::string> gShownTexts;
void CALLBACK readMenuAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    gShownTexts.clear();
    // Carries the result out through the LPARAM, because a lambda used as a Windows callback can't
    // capture anything.
    struct Found {
        HWND menu = nullptr;
    } found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM context) {
            char name[16] = {};
            GetClassNameA(window, name, sizeof name);
            // #32768 is the window class Windows uses for menus. The enumeration goes on after a
            // match, so the last visible one is kept.
            if (std::string(name) == "#32768" && IsWindowVisible(window))
                reinterpret_cast<Found*>(context)->menu = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (HMENU shown = found.menu != nullptr
                          ? reinterpret_cast<HMENU>(SendMessageA(found.menu, MN_GETHMENU, 0, 0))
                          : nullptr) {
        for (int i = 0; i < GetMenuItemCount(shown); ++i) {
            // Zeroed for each item, so one without a string, such as a separator, adds an empty
            // entry and the list keeps the menu's positions.
            char text[128] = {};
            GetMenuStringA(shown, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            gShownTexts.push_back(text);
        }
    }
    // Sent even if no menu was found, because the test stays blocked in tracking until the menu
    // closes. The text list is then empty and the comparison fails.
    const gui::Key escape{VK_ESCAPE, 0x01, false};
    gui::queueKeys({{escape, false}, {escape, true}});
}

// A form-library item without a caption of its own (whose caption is then its text) shows its text
// once; an item with a caption shows the caption after a tab, as a shortcut.
TEST_F(WindowViews, AFormLibraryMenuItemShowsItsTextOnceAndItsCaptionAsAShortcut) {
    OpenedView* view = Open(TArea(20, 20, 60, 60));
    const HWND window = Handle(view);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gui::bringToFront(window));
    QX::KGL::PopupMenu menu;
    menu.addItem("Duplicate", nullptr, 1561);
    menu.addItem("Delete", "", 1553);
    menu.addSeparator();
    menu.addItem("Select All", "Ctrl+A", 1554);
    MenuHandler handler;
    SetTimer(nullptr, 0, 300, readMenuAndClose);
    EXPECT_EQ(view->TrackPopupMenu(&menu, &handler, 10, 10), -1);
    // Windows puts the text after a tab in the menu's shortcut column. An item whose caption
    // merely repeats its text must not get a tab, or the text would show twice.
    EXPECT_EQ(gShownTexts, (std::vector<std::string>{"Duplicate", "Delete", "", "Select All\tCtrl+A"}));
}

TEST_F(WindowViews, APanelWindowWritesItsBackBufferWhenTheSwitchNamesAFolder) {
    const fs::path folder = fs::temp_directory_path() / "tessorn-window-view-dumps";
    // Removes files of an earlier run, so the file waited for below can only come from this one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    QX::KGL::SetBackBufferDumpFolder(folder.string());
    controller.InsertModule(MT_Instrument, top, 0);
    // The inserted instrument is taken to be the top structure's last child.
    TSModul& instrument = *top->mppChild[top->mNumChildren - 1];
    TSModul::OpenPanel(instrument, 0);
    WindowViewHost* panel = windows.Find(instrument, ModuleWindowKind::kPanel);
    ASSERT_NE(panel, nullptr);
    const HWND window = Handle(panel);
    ASSERT_NE(window, nullptr);
    // Forces a paint at once, after the dump folder is set, so there is a picture to write; the
    // wait below then allows up to five seconds for the file.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const std::string file = QX::KGL::BackBufferDumpFile(folder.string(), window);
    EXPECT_TRUE(gui::pumpUntil([&] { return fs::exists(file); }, 5000)) << file;
    QX::KGL::SetBackBufferDumpFolder("");
    fs::remove_all(folder);
}

} // namespace
