/*
 * Exercises the window kinds with real Win32 windows and compares styles, positions, event order
 * and painted pixels with expected values. The fixture starts a program for each test, skips the
 * test without a display and drains messages afterwards. The frame tests share makeFrame, which
 * gives the application a menu bar before creating the frame that takes it over. Windows that
 * record commands write to one shared list, which is cleared before use so that the order of
 * delivery can be compared.
 */
#include "UiaTestProgram_test.h"

#include "DeviceContext_WIN32.h"
#include "GuiTest_WIN32.h"
#include "Menu_UIA_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace uia_test;
namespace gui = tessorn::testing::gui;

// Who saw which events, in order.
std::vector<std::string> gSeen;

// Wraps a window kind and logs its name for each command before deciding on the answer, so a
// window that merely passes the command on is recorded too. With mHandles set it answers 1 and the
// kind's own routing is skipped; otherwise Kind::handleEvent decides.
template <typename Kind> class Seen : public Kind {
public:
    explicit Seen(std::string name, bool handles = false) : mName(std::move(name)), mHandles(handles) {}
    int handleEvent(int code, void* record) override {
        if (code == kEventCommand) gSeen.push_back(mName);
        if (code == kEventCommand && mHandles) return 1;
        return Kind::handleEvent(code, record);
    }

private:
    std::string mName;
    bool mHandles;
};

class WindowKinds : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here keeps the test body from running, while TearDown is still called.
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
        ASSERT_TRUE(program.started);
        gSeen.clear();
    }
    // Runs before the fixture's members are destroyed, so leftover messages are handled while the
    // program still exists.
    void TearDown() override { gui::pumpUntilIdle(20, 500); }
    StartedProgram program;
    gui::Watchdog dog{120, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// Needs neither display nor program, hence no fixture. The variables start with other values to
// prove that the calls overwrite them.
TEST(WindowBase, AWindowNeverCreatedAnswersNeutralValues) {
    PopupWindow window;
    TPoint position(5, 5);
    window.getPosition(position, false);
    EXPECT_EQ(position, TPoint(-1, -1));
    int width = 7, height = 7;
    window.getSize(width, height, true);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    TArea area(1, 2, 3, 4);
    window.getRect(area, true);
    EXPECT_EQ(area, TArea(0, 0, 0, 0));
    window.getPlacementRect(area, false);
    EXPECT_EQ(area, TArea(0, 0, 0, 0));
    // Without an implementation, show, setPosition and setSize answer with the bool they were
    // given.
    EXPECT_TRUE(window.show(true));
    EXPECT_FALSE(window.show(false));
    EXPECT_TRUE(window.setPosition(TPoint(1, 1), true));
    EXPECT_FALSE(window.setSize(1, 1, false));
    EXPECT_EQ(window.getHandle(), nullptr);
    EXPECT_EQ(window.getDC(), nullptr);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.releaseCapture());
    EXPECT_FALSE(window.releaseFocus());
}

TEST_F(WindowKinds, PopupStylesFollowTheKindFlags) {
    // The first value is WS_POPUP 0x80000000, WS_CLIPCHILDREN 0x02000000, WS_CAPTION 0x00C00000
    // and WS_SYSMENU 0x00080000 added up. A dialog frame keeps 0x00400000 of the caption bits, and
    // kNoSystemMenu takes away 0x00080000.
    struct Case {
        uint32_t kindFlags;
        DWORD style;
    } cases[] = {
        {0, 0x82C80000},
        {kDialogFrame, 0x82480000},
        {kNoSystemMenu, 0x82C00000},
        {kNoCaption, 0x82000000},
        {kDialogFrame | kNoSystemMenu, 0x82400000},
    };
    for (const Case& c : cases) {
        PopupWindow window;
        WindowDescription d = clientDescription(100, 100, 200, 100);
        d.style = c.kindFlags;
        window.create(d);
        HWND handle = static_cast<HWND>(window.getHandle());
        ASSERT_NE(handle, nullptr);
        // WS_VISIBLE depends on showing and Windows adds WS_CLIPSIBLINGS to top-level windows by
        // itself, so both are masked out before comparing.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(handle, GWL_STYLE)) & ~(WS_VISIBLE | WS_CLIPSIBLINGS),
                  c.style)
            << c.kindFlags;
        EXPECT_TRUE(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        window.destroy();
        // destroy must also detach the implementation from its owner, not just close the window.
        EXPECT_EQ(window.getImpl(), nullptr);
    }
}

// A popup asks for its client size; over a parent (which counts no menu bar of its own) it gets the
// same, whatever its frame.
TEST_F(WindowKinds, APopupGetsTheClientSizeItAsksForWithOrWithoutAParent) {
    PopupWindow parent;
    parent.create(clientDescription(60, 60, 300, 200));
    ASSERT_NE(parent.getHandle(), nullptr);
    // Six windows in total: three kinds of frame, each without and with a parent.
    for (const bool overParent : {false, true})
        for (const uint32_t kindFlags :
             {0u, static_cast<uint32_t>(kDialogFrame), static_cast<uint32_t>(kNoCaption)}) {
            PopupWindow window;
            WindowDescription d = clientDescription(100, 100, 200, 100);
            d.style = kindFlags;
            if (overParent) {
                d.parent = &parent;
                d.flags |= WindowDescription::kParent;
            }
            window.create(d);
            HWND handle = static_cast<HWND>(window.getHandle());
            ASSERT_NE(handle, nullptr);
            RECT client = {};
            // A client rectangle starts at 0, 0, so right and bottom are its width and height.
            GetClientRect(handle, &client);
            EXPECT_EQ(client.right, 200) << "parent " << overParent << ", kind " << kindFlags;
            EXPECT_EQ(client.bottom, 100) << "parent " << overParent << ", kind " << kindFlags;
            window.destroy();
        }
    parent.destroy();
}

TEST_F(WindowKinds, AChildWithoutPlacementFillsItsParentsClientArea) {
    PopupWindow parent;
    parent.create(clientDescription(100, 100, 200, 100));
    ASSERT_NE(parent.getHandle(), nullptr);
    // The first two cases lack a placement bit and so get the parent's whole client area; the last
    // has both and keeps its own rectangle.
    struct Case {
        uint32_t flags;
        TArea area;
        TArea expected;
    } cases[] = {
        {0, TArea(), TArea(0, 0, 200, 100)},
        {WindowDescription::kSize, TArea(0, 0, 50, 50), TArea(0, 0, 200, 100)}, // size alone is not enough
        {WindowDescription::kSize | WindowDescription::kPosition, TArea(10, 20, 60, 50),
         TArea(10, 20, 60, 50)},
    };
    for (const Case& c : cases) {
        ChildWindow child;
        WindowDescription d;
        d.flags = c.flags | WindowDescription::kParent;
        d.area = c.area;
        d.parent = &parent;
        child.create(d);
        HWND handle = static_cast<HWND>(child.getHandle());
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(GetParent(handle), parent.getHandle());
        RECT r;
        GetWindowRect(handle, &r);
        // Converts from screen to parent client coordinates; the count of 2 treats the rectangle
        // as its two corner points.
        MapWindowPoints(nullptr, static_cast<HWND>(parent.getHandle()), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(TArea(r.left, r.top, r.right, r.bottom), c.expected) << c.flags;
    }
}

// A menu bar of seven menus of one item each.
HMenuBar sevenMenus() {
    HMenuBar bar;
    bar.create();
    // One item per menu matters: the window menu test recognises the menu that Windows extended by
    // a count above 1.
    for (int i = 0; i < 7; ++i) {
        HPopupMenu menu;
        menu.create();
        menu.insertItem(-1, "item", 100 + i, 0, 0);
        bar.insertSubMenu(-1, "menu", menu);
        // The wrapper lets go after the insertion; the menu stays reachable through the bar's
        // getSubMenu.
        menu.release();
    }
    return bar;
}

// The frame object is set to delete itself with its window, so tests do not delete it and must not
// use the pointer after DestroyWindow.
struct Frame {
    Seen<MDIFrameWindow>* window;
    HMenuBar bar;
};

Frame makeFrame(Application& app, bool frameHandles = false) {
    Frame f{new Seen<MDIFrameWindow>("frame", frameHandles), sevenMenus()};
    // Has to come before create, which asks the application for its menu bar.
    app.setMenuBar(f.bar);
    WindowDescription d = clientDescription(50, 50, 600, 400);
    // For a frame this is the identifier of the first MDI child, not a pointer.
    d.mdiLink = 50000;
    // Counted from the end: -2 plus 7 menus selects index 5.
    d.windowMenuPosition = -2;
    f.window->setAutoDelete(true);
    f.window->create(d);
    f.window->show(true);
    return f;
}

TEST_F(WindowKinds, TheMdiFrameTakesTheMenuBarAndItsWindowMenuCountsFromTheEnd) {
    Frame f = makeFrame(program.app());
    // Kept separately because the window is destroyed through this handle at the end of the test.
    HWND frame = static_cast<HWND>(f.window->getHandle());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetMenu(frame), f.bar.getHandle());
    EXPECT_EQ(program.app().getMainWindow(), f.window);
    ASSERT_NE(f.window->getMDIClient(), nullptr);
    MDIChildWindow child;
    WindowDescription d = clientDescription(10, 10, 200, 100);
    d.setTitle("document");
    // For a child the same field carries the frame's address, which create casts back.
    d.mdiLink = reinterpret_cast<intptr_t>(f.window);
    child.create(d);
    ASSERT_NE(child.getHandle(), nullptr);
    EXPECT_EQ(child.getFrame(), f.window);
    child.show(true);
    // Lets pending messages run before the menu items are counted.
    gui::pumpUntilIdle(20, 500);
    // The MDI client lists its children in the window menu: the sixth menu (index 5) alone grows.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.bar.getSubMenu(i).getItemCount() > 1, i == 5) << i;
    // The child goes first, since its destroy sends WM_MDIDESTROY to an MDI client that must still
    // exist.
    child.destroy();
    EXPECT_EQ(child.getImpl(), nullptr);
    DestroyWindow(frame);
}

TEST_F(WindowKinds, AnMdiChildWithoutAFrameGetsNoWindow) {
    MDIChildWindow child;
    // No frame is named here, so create returns before it makes an implementation and both getters
    // give null.
    child.create(clientDescription(10, 10, 200, 100));
    EXPECT_EQ(child.getHandle(), nullptr);
    EXPECT_EQ(child.getImpl(), nullptr);
}

TEST_F(WindowKinds, TheMdiClientStartsBelowAVisibleClientChild) {
    Frame f = makeFrame(program.app());
    HWND frame = static_cast<HWND>(f.window->getHandle());
    ASSERT_NE(frame, nullptr);
    ChildWindow toolbox;
    WindowDescription d;
    d.flags = WindowDescription::kSize | WindowDescription::kPosition | WindowDescription::kParent;
    d.area = TArea(0, 0, 100, 30);
    d.parent = f.window;
    toolbox.create(d);
    ASSERT_NE(toolbox.getHandle(), nullptr);
    RECT client;
    GetClientRect(frame, &client);
    // Reads the MDI client's rectangle in the frame's client coordinates, so it can be compared
    // directly with the toolbox height and the frame's client size.
    auto mdiRect = [&] {
        RECT r;
        GetWindowRect(f.window->getMDIClient(), &r);
        MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
        return TArea(r.left, r.top, r.right, r.bottom);
    };
    // Setting the client child triggers a layout: the toolbox is 30 high, so the MDI client begins
    // at 30.
    f.window->setClient(&toolbox);
    EXPECT_EQ(mdiRect(), TArea(0, 30, client.right, client.bottom));
    int width = 0, height = 0;
    toolbox.getSize(width, height, true);
    EXPECT_EQ(width, client.right); // the client child takes the full width
    toolbox.show(false);
    // Called again to force a layout while the toolbox is hidden; an invisible child takes no
    // space, so the top returns to 0.
    f.window->setClient(&toolbox);
    EXPECT_EQ(mdiRect(), TArea(0, 0, client.right, client.bottom));
    toolbox.show(true);
    f.window->setSize(500, 300, true); // the resize lays out again
    // Read again because the resize has changed the client area that the expected rectangle is
    // built from.
    GetClientRect(frame, &client);
    EXPECT_EQ(mdiRect(), TArea(0, 30, client.right, client.bottom));
    f.window->clearClient();
    // The toolbox is still visible here, but it no longer counts once it is not the client child.
    EXPECT_EQ(mdiRect(), TArea(0, 0, client.right, client.bottom));
    DestroyWindow(frame);
}

TEST_F(WindowKinds, AMenuCommandReachesTheActiveMdiChildFirstThenTheFrameThenTheApplication) {
    // When the child answers 1, the frame's dispatch stops at once and the application sees
    // nothing. When it does not, the command goes on to the frame's base dispatch and reaches the
    // application once.
    struct Case {
        bool childHandles;
        std::vector<std::string> seen;
        size_t appCommands;
    } cases[] = {
        {true, {"child"}, 0},
        // The child hands commands on to its frame; nobody handles it: the frame's own dispatch follows.
        {false, {"child", "frame", "frame"}, 1},
    };
    for (const Case& c : cases) {
        // Both cases share one program, so its events and the log must be emptied before each.
        program.app().events.clear();
        gSeen.clear();
        Frame f = makeFrame(program.app());
        HWND frame = static_cast<HWND>(f.window->getHandle());
        ASSERT_NE(frame, nullptr);
        Seen<MDIChildWindow> child("child", c.childHandles);
        WindowDescription d = clientDescription(10, 10, 200, 100);
        d.mdiLink = reinterpret_cast<intptr_t>(f.window);
        child.create(d);
        ASSERT_NE(child.getHandle(), nullptr);
        child.show(true);
        // Makes the child the active one, which is where the frame's dispatch looks first.
        child.bringToTop();
        // SendMessageA returns after the command has been handled, so the log is complete on the
        // next line. 777 lies outside the frame's own window arranging commands.
        SendMessageA(frame, WM_COMMAND, 777, 0);
        EXPECT_EQ(gSeen, c.seen);
        EXPECT_EQ(program.app().events.size(), c.appCommands);
        child.destroy();
        DestroyWindow(frame);
        // Clears what the destroyed windows left in the queue before the next case builds its
        // frame.
        gui::pumpUntilIdle(20, 300);
    }
}

TEST_F(WindowKinds, ClosingTheMainWindowAsksMayQuitAndAVetoKeepsItOpen) {
    Frame f = makeFrame(program.app());
    HWND frame = static_cast<HWND>(f.window->getHandle());
    ASSERT_NE(frame, nullptr);
    // One answer for each close attempt: the first vetoes, the second agrees.
    program.app().quitAnswers = {false, true};
    // The false answer travels through mayQuit into the request's mayClose, so the window survives
    // and the program does not start quitting.
    SendMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_FALSE(program.app().isQuitting());
    SendMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(program.app().quitQueries, 2);
    EXPECT_TRUE(program.app().isQuitting()); // the main window's end ends the loop
}

// Paints its picture through the device context of the paint event.
class PaintedWindow : public PopupWindow {
public:
    Picture picture;
    int paints = 0;
    bool sawDeviceContext = false;
    int handleEvent(int code, void* record) override {
        if (code != kEventPaint) return 0;
        DeviceContext* dc = static_cast<PaintEvent*>(record)->dc;
        ++paints;
        // A paint event's context must have both a handle and paint data; the one lent by getDC
        // further down has a handle but no paint data.
        sawDeviceContext = dc && dc->getHandle() && dc->getPaint();
        if (dc) dc->drawPicture(picture);
        return 1;
    }
};

TEST_F(WindowKinds, AWindowPaintingAPictureShowsItExactlyInItsClientArea) {
    PaintedWindow window;
    constexpr int kWidth = 200, kHeight = 100;
    ASSERT_TRUE(window.picture.create(kWidth, kHeight));
    // Gradients in red and green, a checker in blue, and a frame of pure colours at the edges.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The divisors make each gradient span 0 to 255 exactly. At x 100, y 50 red and green
            // are both 128, and 12 + 6 is even, so blue is 0x30 and the pixel 0xFF808030.
            uint32_t colour = 0xFF000000u | static_cast<uint32_t>(x * 255 / (kWidth - 1)) << 16 |
                              static_cast<uint32_t>(y * 255 / (kHeight - 1)) << 8 |
                              (((x / 8 + y / 8) & 1) ? 0xC0u : 0x30u);
            if (x == 0 || y == 0) colour = 0xFFFF0000u;
            // Runs after the red edges and wins where they meet, so the top right and bottom left
            // corners are blue. A picture shifted by one pixel would lose an edge.
            if (x == kWidth - 1 || y == kHeight - 1) colour = 0xFF0000FFu;
            window.picture.setPixel(x, y, colour);
        }
    window.create(clientDescription(200, 150, kWidth, kHeight));
    HWND h = static_cast<HWND>(window.getHandle());
    ASSERT_NE(h, nullptr);
    window.show(true);
    // A window lying on top could spoil the screenshot.
    ASSERT_TRUE(gui::bringToFront(h));
    // RDW_UPDATENOW has the window painted before the call returns rather than at some later
    // message.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    gui::pumpUntilIdle();
    EXPECT_GT(window.paints, 0);
    EXPECT_TRUE(window.sawDeviceContext);
    gui::Image image;
    ASSERT_TRUE(gui::screenshotClient(h, "painted-picture", &image));
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // Mismatches are counted, so a bad picture gives one failure instead of up to 20000. The mask
    // drops the alpha byte, leaving the colour to compare.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += image.at(x, y) != (window.picture.getPixel(x, y) & 0xFFFFFFu);
    EXPECT_EQ(wrong, 0);

    // A lent device context is bound to the window until it is released.
    DeviceContext* dc = window.getDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(dc->getHandle(), nullptr);
    EXPECT_EQ(dc->getPaint(), nullptr);
    window.releaseDC(dc);
    // Releasing unbinds the context but leaves the object readable, so the old pointer can still
    // be asked for its handle.
    EXPECT_EQ(dc->getHandle(), nullptr);
    window.destroy();
    EXPECT_EQ(window.getDC(), nullptr);
}

} // namespace
