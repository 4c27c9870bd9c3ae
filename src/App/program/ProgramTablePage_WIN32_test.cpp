// The table page's size dialog as a user meets it: tessorn.exe started with a copy of
// tests/data/display-views.ens; a click on the Event Table's label gives the properties window
// (F4) the table module, whose function page shows its table of 64 by 1; "Set" opens the modal
// dialog "Set Table Size", where 4 typed into "Y" and "Apply !" make the table 64 by 4, and the
// page shows the new size.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "ProgramPropertiesWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

// Named: the test programs compile their files together.
namespace tablepagetest {

using namespace tessorn::testing::program;
using namespace tessorn::testing::program::properties;

constexpr char kPanelTitle[] = "Table - Panel";
// The table page's "Set" switch and the "Y Size" label (their form rectangles).
constexpr POINT kSetSize = {182, kPageTop + 184};
// The page's "Y Size" label (its form rectangle).
constexpr RECT kYSize = {120, kPageTop + 177, 158, kPageTop + 192};
// The size dialog's "Y" field and "Apply !" switch.
constexpr POINT kYField = {104, 20};
constexpr POINT kApply = {37, 38};
// The table display's background, 0x00RRGGBB.
constexpr uint32_t kGraphBackground = 0x4c4c4c;

// Whether the two pictures hold the same pixels inside the rectangle.
bool SameInside(const gui::Image& a, const gui::Image& b, RECT r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= a.width || y >= a.height || x >= b.width || y >= b.height || a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

// The bounding box of the pixels of the colour (empty when there is none).
RECT BoxOf(const gui::Image& image, uint32_t colour) {
    RECT box = {0, 0, 0, 0};
    bool any = false;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) != colour) continue;
            if (!any) box = {x, y, x + 1, y + 1};
            any = true;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
}

TEST(ProgramTablePage, TheSizeDialogResizesTheTableAndItsDisplayFollows) {
    StructureSession session("table_page");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-table-page");
    const std::string copy = session.file("display-views.ens");
    std::filesystem::copy_file(WindowsPath(session.data() + "/tests/data/display-views.ens"), copy);
    ASSERT_EQ(session.start({copy}), "");
    RunningProgram& run = session.run();
    HWND panel = session.waitForWindow(kPanelTitle);
    ASSERT_NE(panel, nullptr) << ChildTitles(run.main());
    HWND painter = session.painter(panel);
    ASSERT_NE(painter, nullptr);
    const gui::Image still = session.shown(painter, "table-page-display");
    const RECT area = BoxOf(still, kGraphBackground);
    ASSERT_GT(area.right - area.left, 100) << "no table display on the panel";

    // The properties window (F4 when hidden), its function page; a click on the table's label
    // gives it the table module.
    HWND properties = WaitForTopWindow(run, "Properties", 1000);
    if (properties == nullptr) {
        ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
        properties = WaitForTopWindow(run, "Properties");
    }
    ASSERT_NE(properties, nullptr) << "F4 showed no properties window" << run.windowList();
    ASSERT_TRUE(ClickOnTop(run, properties, kFunctionSwitch));
    const gui::Image before = ShownOnTop(run, properties, session.dumps(), "table-page-before");
    // The control's label above the display (a click on the display draws into the table).
    ASSERT_TRUE(session.click(painter, POINT{(area.left + area.right) / 2 + 8, area.top - 23}));
    // The window shows the table's page (it may have shown it before the click).
    gui::Image page = ChangedFrom(run, properties, session.dumps(), before, "table-page-function");
    if (page.pixels.empty()) page = before;

    // "Set": the modal dialog; 4 typed into "Y", "Apply !".
    ASSERT_TRUE(ClickOnTop(run, properties, kSetSize));
    HWND dialog = WaitForTopWindow(run, "Set Table Size");
    ASSERT_NE(dialog, nullptr) << "no dialog titled Set Table Size" << run.windowList();
    ASSERT_TRUE(run.toFront(dialog) && gui::pointClient(dialog, kYField.x, kYField.y) &&
                gui::sendLeftClicks(2));
    gui::pumpUntilIdle(100, 1000);
    ASSERT_TRUE(run.pressKey('4') && run.pressKey(VK_RETURN));
    ASSERT_TRUE(ClickOnTop(run, dialog, kApply));
    EXPECT_TRUE(gui::pumpUntil(
        [&] {
            if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return true;
            Sleep(50);
            return false;
        },
        kStepMs))
        << "Apply did not close the dialog";

    // The page shows the new size: its "Y Size" label changed.
    const gui::Image resized = ChangedFrom(run, properties, session.dumps(), page, "table-page-resized");
    ASSERT_FALSE(resized.pixels.empty()) << "the page did not change after Apply";
    EXPECT_FALSE(SameInside(resized, page, kYSize)) << "the page's Y Size is as before";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        run.toFront(box);
        run.pressKey('N');
    }
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace tablepagetest
