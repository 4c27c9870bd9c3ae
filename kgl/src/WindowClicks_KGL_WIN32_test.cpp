// A KGL window of two forms on the run's X server, driven by real clicks and keys: every step waits
// for what its input must cause before the next one goes out.
#include "UiaTestProgram_test.h"

#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "GuiTest_WIN32.h"
#include "Init_KGL.h"
#include "KglTestControls_test.h"
#include "Keys_UIA.h"
#include "ResourceManager_KGL.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kgltest::TestRect;
using QX::KGL::Control;
using QX::KGL::Form;
using QX::KGL::FormManager;
namespace gui = tessorn::testing::gui;

// The form's point a test rectangle was given with a mouse event.
struct Hit {
    int32_t id, x, y;
    bool operator==(const Hit&) const = default;
};

// The sample form (900) of the program's resources over a form of 50 opaque test rectangles (10 by 5
// of 20 x 15 at a pitch of 24 x 19 from (5, 5)) in a popup KGL window.
class KglWindowGui : public ::testing::Test {
protected:
    static constexpr int kGridWidth = 250, kGridHeight = 100, kSampleHeight = 120;
    static QX::KGL::Rect GridRect(int i) {
        const int32_t x = 5 + (i % 10) * 24, y = 5 + (i / 10) * 19;
        return {x, y, x + 20, y + 15};
    }

    void SetUp() override {
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
        ASSERT_TRUE(program.started);
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        started = true;
        kgltest::RegisterTestControls();
        ASSERT_TRUE(resources.open(0, 0));
        window.setResourceManager(&resources);
        manager().setOwnsForms(true);
        sample = new Form;
        ASSERT_EQ(manager().appendFormFromResource(sample, 900, true), 1);
        grid = new Form;
        grid->setSize({kGridWidth, kGridHeight});
        grid->setBackgroundColour(0xff204060u);
        for (int i = 0; i < 50; ++i) {
            TestRect* rect = kgltest::NewRect(100 + i, GridRect(i), 3, true);
            rect->colour =
                0xff000000u | static_cast<uint32_t>(i * 5) << 16 | static_cast<uint32_t>(250 - i * 5);
            grid->addControl(rect);
        }
        ASSERT_EQ(manager().appendForm(grid, true), 2);
        for (int32_t id : {1, 2, 3, 4})
            Drive(rect(sample, id), id == 4 ? -1 : id - 1);
        for (int i = 0; i < 50; ++i)
            Drive(rect(grid, 100 + i), i == 0 ? 3 : -1);
    }
    void TearDown() override {
        if (handle() != nullptr) {
            gui::sendLeftButton(false);
            window.destroy();
        }
        gui::pumpUntilIdle(20, 500);
        resources.close();
        if (started) QX::KGL::ExitKGL();
    }

    FormManager& manager() { return *window.getFormManager(); }
    HWND handle() { return static_cast<HWND>(window.getHandle()); }
    static TestRect* rect(Form* form, int32_t id) { return static_cast<TestRect*>(form->getControl(id)); }

    // The rectangle records the points of the moves, presses and releases it is given, takes presses
    // (which ask for the keyboard focus) and, while it has the focus, hands the focus on to the
    // control of the next tab index on Tab, through the form's container.
    void Drive(TestRect* r, int32_t tabIndex) {
        r->setFocusable(true);
        r->setTabIndex(tabIndex);
        r->handles = {QX::UIA::kEventMouseButton};
        r->onEvent = [this, r](int code, void* record) {
            if (code == QX::UIA::kEventMouseMove) {
                const auto* move = static_cast<QX::UIA::MouseMoveEvent*>(record);
                moves.push_back({r->getId(), move->x, move->y});
            } else if (code == QX::UIA::kEventMouseButton) {
                const auto* button = static_cast<QX::UIA::MouseButtonEvent*>(record);
                (button->action == 2 ? releases : presses).push_back({r->getId(), button->x, button->y});
            } else if (code == QX::UIA::kEventKeyDown && r->hasKeyFocus() &&
                       static_cast<QX::UIA::KeyEvent*>(record)->keyValue == kTab) {
                Control* next = r->getForm()->getContainer()->controlByTabIndex(r->getTabIndex(0) + 1);
                if (next != nullptr) next->getForm()->setKeyFocus(next, true);
                return 1;
            }
            return -1;
        };
    }

    // Points at the window's point, waits until the rectangle under it has seen the pointer there,
    // then presses and releases the button, each time waiting until some rectangle has taken it.
    // Gives the press as the window delivered it.
    std::vector<Hit> Click(int x, int y, const Hit& under) {
        moves.clear();
        presses.clear();
        releases.clear();
        auto seen = [&] { return std::find(moves.begin(), moves.end(), under) != moves.end(); };
        if (!gui::pointClient(handle(), x, y) || !gui::pumpUntil(seen, 10000)) {
            ADD_FAILURE() << "the pointer did not reach " << x << "," << y << " (" << moves.size()
                          << " moves seen, the last at "
                          << (moves.empty()
                                  ? std::string("none")
                                  : std::to_string(moves.back().id) + ": " + std::to_string(moves.back().x) +
                                        "," + std::to_string(moves.back().y))
                          << ")";
            return {};
        }
        EXPECT_TRUE(gui::sendLeftButton(true));
        EXPECT_TRUE(gui::pumpUntil([&] { return !presses.empty(); }, 10000))
            << "no press at " << x << "," << y;
        EXPECT_TRUE(gui::sendLeftButton(false));
        EXPECT_TRUE(gui::pumpUntil([&] { return !releases.empty(); }, 10000))
            << "no release at " << x << "," << y;
        return presses;
    }

    // Whether the window is shown at its place as the foreground window with the keyboard focus.
    bool Shown(const POINT& at) {
        RECT frame;
        return IsWindowVisible(handle()) && GetForegroundWindow() == handle() && GetFocus() == handle() &&
               GetWindowRect(handle(), &frame) && frame.left == at.x && frame.top == at.y;
    }

    // Every pixel of the client area on the screen that differs from the form manager's picture, or
    // -1 when the sizes differ or no screenshot was taken.
    int WrongPixels(const std::string& name) {
        gui::Image image;
        if (!gui::screenshotClient(handle(), name, &image)) return -1;
        QX::UIA::Picture& picture = manager().getPicture();
        if (image.width != picture.getWidth() || image.height != picture.getHeight()) return -1;
        int wrong = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                wrong += image.at(x, y) != (picture.getPixel(x, y) & 0xFFFFFFu);
        return wrong;
    }
    // Photographs the client area until the screen shows the picture (the window paints when its
    // messages are dispatched); the wrong pixels of the last photograph.
    int WrongPixelsOnceShown(const std::string& name) {
        int wrong = -1;
        const DWORD start = GetTickCount();
        do {
            gui::pumpUntilIdle(50, 300);
            wrong = WrongPixels(name);
        } while (wrong != 0 && GetTickCount() - start < 15000);
        return wrong;
    }

    const int32_t kTab = QX::UIA::KeysWin32::codeFromVirtualKey(VK_TAB);
    uia_test::StartedProgram program;
    gui::Watchdog dog{170, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    QX::KGL::ResourceManager resources;
    bool started = false;
    QX::KGL::Window<QX::UIA::PopupWindow> window;
    Form* sample = nullptr;
    Form* grid = nullptr;
    std::vector<Hit> moves, presses, releases;
};

TEST_F(KglWindowGui, AWindowOfTwoFormsTakesClicksAndTabAndShowsItsBackBuffer) {
    // No size given: the client area is the stacked forms' (200 x 120 over 250 x 100).
    QX::UIA::WindowDescription d;
    d.flags = QX::UIA::WindowDescription::kPosition;
    d.area = TArea(60, 60, 60, 60);
    window.create(d);
    ASSERT_NE(handle(), nullptr);
    window.show(true);
    gui::bringToFront(handle());
    ASSERT_TRUE(gui::pumpUntil([&] { return Shown({60, 60}); }, 10000));
    RECT client;
    GetClientRect(handle(), &client);
    EXPECT_EQ(client.right, kGridWidth);
    EXPECT_EQ(client.bottom, kSampleHeight + kGridHeight);
    EXPECT_EQ(WrongPixelsOnceShown("kgl-window"), 0);

    // Clicks reach the uppermost control under the point, in the coordinates of its form. Points
    // follow each other far enough apart that no two clicks make a double click.
    struct Case {
        int x, y;
        Hit reached;
    } cases[] = {
        {20, 20, {1, 20, 20}},
        {95, 25, {2, 95, 25}},                     // layer 4 over the background
        {160, 30, {4, 160, 30}},                   // layer 7
        {100, 100, {3, 100, 100}},                 // 3 under the others
        {87, kSampleHeight + 50, {123, 87, 50}},   // the second form lies below the first
        {5, kSampleHeight + 5, {100, 5, 5}},       // its first rectangle's corner
        {240, kSampleHeight + 95, {149, 240, 95}}, // its last rectangle's far corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reached.id);
        EXPECT_EQ(Click(c.x, c.y, c.reached), std::vector<Hit>{c.reached});
    }

    // A press on the first control takes the keyboard focus; Tab walks the tab order into the
    // second form.
    EXPECT_EQ(Click(40, 30, {1, 40, 30}), (std::vector<Hit>{{1, 40, 30}}));
    ASSERT_TRUE(gui::pumpUntil([&] { return manager().getFocusControl() == sample->getControl(1); }));
    ASSERT_TRUE(gui::pumpUntil([&] { return GetFocus() == handle(); }));
    const gui::Key tab{VK_TAB, 0x0F};
    for (Control* next : {sample->getControl(2), sample->getControl(3), grid->getControl(100)}) {
        ASSERT_TRUE(gui::queueKeys({{tab, false}, {tab, true}}));
        EXPECT_TRUE(gui::pumpUntil([&] { return manager().getFocusControl() == next; }, 10000))
            << next->getId();
        EXPECT_TRUE(next->hasKeyFocus());
        // The key's release is taken before the next key goes out.
        EXPECT_TRUE(gui::pumpUntil([] { return (GetKeyState(VK_TAB) & 0x8000) == 0; }, 10000));
    }

    // A changed control invalidates its own rectangle of the window, nothing more; once painted, the
    // screen shows the back buffer again. What the clicks and keys left to paint (the focus moves)
    // is painted and shown first: on a busy machine the window has not come to it yet.
    ASSERT_TRUE(manager().paintForms(manager().getPicture(), true));
    ASSERT_TRUE(gui::pumpUntil([&] { return !GetUpdateRect(handle(), nullptr, FALSE); }, 10000));
    ValidateRect(handle(), nullptr);
    auto* changed = rect(grid, 123);
    changed->colour = 0xffffff00u;
    changed->invalidate(0);
    ASSERT_TRUE(manager().paintForms(manager().getPicture(), true));
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(handle(), update, FALSE), SIMPLEREGION);
    RECT box;
    GetRgnBox(update, &box);
    DeleteObject(update);
    const QX::KGL::Rect r = GridRect(23);
    EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}),
              (std::vector<LONG>{r.left, kSampleHeight + r.top, r.right, kSampleHeight + r.bottom}));
    EXPECT_EQ(manager().getPicture().getPixel(r.left + 1, kSampleHeight + r.top + 1) & 0xFFFFFFu, 0xffff00u);
    EXPECT_EQ(WrongPixelsOnceShown("kgl-window-changed"), 0);
}

} // namespace
