// A panel control's menu as a user meets it: tessorn.exe started with tests/data/knob-panel.ens (its
// instrument's panel window open and locked); a right press on the level knob opens the control's
// menu, and its "Show in Structure" item, chosen by its keys, opens the structure window of the
// knob's instrument: the item is there on a locked panel and enabled while that structure is not
// locked.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Named: the test programs compile their files together, beside the panel test's helpers.
namespace controlmenutest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - knob-panel.ens";
constexpr char kPanelTitle[] = "Knobs - Panel";
constexpr char kStructureTitle[] = "Knobs - Structure";
// The middle of the level knob's picture in the client area of the window that paints the panel.
constexpr POINT kLevelKnob = {32, 63};

// Whether a popup menu (window class "#32768") of the process is shown.
bool MenuShown(const RunningProgram& run) {
    for (HWND window : run.windows())
        if (ClassOf(window) == "#32768") return true;
    return false;
}

TEST(ProgramControlMenu, ShowInStructureFromAKnobsMenuOpensItsInstrumentsStructure) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (ProgramPath().empty() || data == nullptr)
        GTEST_SKIP() << "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    gui::Watchdog watchdog(300, "program-control-menu");
    const std::string dumps =
        (fs::temp_directory_path() / ("tessorn_menu_buffers_" + std::to_string(GetCurrentProcessId())))
            .string();
    fs::remove_all(dumps);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());

    RunningProgram run;
    const std::string started =
        run.startAndSettle(ProgramPath(), {WindowsPath(std::string(data) + "/tests/data/knob-panel.ens")});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();
    HWND panel = WaitForChildWindow(run.main(), kPanelTitle);
    ASSERT_NE(panel, nullptr) << "no panel window titled " << kPanelTitle << run.windowList();
    HWND painter = PaintingWindow(panel, dumps);
    ASSERT_NE(painter, nullptr) << "the panel window wrote no back buffer";
    ASSERT_EQ(FindChildWindow(run.main(), kStructureTitle), nullptr) << "the structure is open already";

    // The right button on the level knob, then the menu's third item ("MIDI Learn", "Set to
    // Default", "Show in Structure") by its keys: Home first, since a menu that opens under the
    // pointer (near the screen's edge) already has the item there highlighted.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(gui::pointClient(painter, kLevelKnob.x, kLevelKnob.y));
    ASSERT_TRUE(gui::sendRightButton(true) && gui::sendRightButton(false));
    const bool menu = gui::pumpUntil(
        [&] {
            if (MenuShown(run)) return true;
            Sleep(50);
            return false;
        },
        kStepMs);
    ASSERT_TRUE(menu) << "no menu came up" << run.windowList();
    ASSERT_TRUE(run.pressKey(VK_HOME) && run.pressKey(VK_DOWN) && run.pressKey(VK_DOWN) &&
                run.pressKey(VK_RETURN));
    EXPECT_NE(WaitForChildWindow(run.main(), kStructureTitle), nullptr)
        << "no structure window titled " << kStructureTitle << run.windowList();

    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

} // namespace controlmenutest
