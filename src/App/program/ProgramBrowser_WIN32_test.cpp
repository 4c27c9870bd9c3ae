// The browser as a user meets it: tessorn.exe started with tests/data/knob-panel.ens and an
// instrument folder holding a folder of three files; F5 shows the window titled "Browser" (its
// screen equals its back buffer); its Instr. switch lists that folder's files, its Modules switch
// the catalogue and its Struct switch the structure, each changing what the window shows.
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

// Named: the test programs compile their files together.
namespace browserwindowtest {

using namespace tessorn::testing::program;

// The middles of the switches in the browser's form.
constexpr POINT kInstrSwitch = {29, 29};
constexpr POINT kModulesSwitch = {179, 11};
constexpr POINT kStructSwitch = {129, 11};

TEST(ProgramBrowser, F5ShowsTheBrowserAndItsTabsChangeWhatItLists) {
    StructureSession session("browser");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-browser");
    // A folder of the instrument library with files the browser lists, one it does not.
    const std::filesystem::path pads =
        std::filesystem::path(session.file("x")).parent_path().parent_path() / "Instruments" / "Pads";
    std::filesystem::create_directories(pads);
    for (const char* name : {"Warm.ism", "bright.ism", "Pads.ssf", "readme.txt"})
        std::ofstream(pads / name) << "x";

    ASSERT_EQ(session.start({WindowsPath(session.data() + "/tests/data/knob-panel.ens")}), "");
    RunningProgram& run = session.run();
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F5));
    HWND browser = session.waitForWindow("Browser");
    ASSERT_NE(browser, nullptr) << ChildTitles(run.main());
    HWND painter = session.painter(browser);
    ASSERT_NE(painter, nullptr);
    const gui::Image disks = session.shown(painter, "browser-disks");
    ASSERT_FALSE(disks.pixels.empty());
    EXPECT_EQ(disks.width, 208);

    ASSERT_TRUE(session.click(painter, kInstrSwitch));
    const gui::Image instruments = session.changedFrom(painter, disks, "browser-instruments");
    ASSERT_FALSE(instruments.pixels.empty()) << "the Instr. switch changed nothing";
    ExpectKeptPicture(session.data(), instruments, "browser-instruments.png");

    ASSERT_TRUE(session.click(painter, kModulesSwitch));
    const gui::Image modules = session.changedFrom(painter, instruments, "browser-modules");
    ASSERT_FALSE(modules.pixels.empty()) << "the Modules switch changed nothing";

    ASSERT_TRUE(session.click(painter, kStructSwitch));
    const gui::Image structure = session.changedFrom(painter, modules, "browser-struct");
    EXPECT_FALSE(structure.pixels.empty()) << "the Struct switch changed nothing";
}

} // namespace browserwindowtest
