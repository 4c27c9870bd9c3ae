// The browser used with the mouse. Its drags: tessorn.exe with a new ensemble holding the library
// instrument "Voice", whose structure window is open beside the browser (F5). The Modules switch,
// a double click on "Insert Module" and a click on its "Math" group list that group's modules; a
// real mouse drag of "Constant" from the list into the instrument's structure makes one box there,
// which one Ctrl+Z takes back. Its history: in the
// instrument library, a folder and then its subfolder shown; Back shows the folder's list again, Forward the
// subfolder's, Up the folder's.
#include "BrowserWindow_WIN32_test.h"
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
namespace browserusetest {

using namespace tessorn::testing::program;

// Points of the browser's form: the Modules switch; the tree's first root ("Insert Module") and,
// once it is open, its fourth group ("Math": Panel, MIDI In, MIDI Out, Math); the list's first row
// ("Constant").
constexpr POINT kModulesSwitch = {179, 11};
constexpr POINT kInsertModuleNode = {50, 48};
constexpr POINT kMathNode = {44, 108};
constexpr POINT kFirstListRow = {60, 263};
// The Instr. switch, the history switches (Back, Forward, Up) and the tree's first two rows.
constexpr POINT kInstrSwitch = {29, 29};
constexpr POINT kBackSwitch = {183, 29};
constexpr POINT kForwardSwitch = {195, 29};
constexpr POINT kUpSwitch = {163, 29};
constexpr POINT kFirstTreeRow = {36, 48};
constexpr POINT kSecondTreeRow = {42, 63};
// Where the module is dropped in the instrument's structure (a point of a 16-pixel grid).
constexpr POINT kDropAt = {64, 64};

TEST(ProgramBrowserDrag, AModuleDraggedFromTheModulesTabIntoAStructureIsOneStep) {
    StructureSession session("browser_drag");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-drag");
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();

    // A new ensemble, the instrument Voice from the library at an empty place, its structure
    // opened by a double click on its box.
    EnsembleWithVoice ensemble;
    ASSERT_EQ(NewEnsembleWithVoice(session, ensemble, "browser-drag"), "");
    HWND voicePainter = OpenVoiceStructure(session, ensemble);
    ASSERT_NE(voicePainter, nullptr) << ChildTitles(run.main());

    // F5: the browser; the instrument's window placed to its right.
    HWND browserPainter = OpenBrowser(session);
    ASSERT_NE(browserPainter, nullptr) << ChildTitles(run.main());
    ASSERT_TRUE(PlaceRightOfBrowser(voicePainter, browserPainter, run.main()));
    const gui::Image before = session.shown(voicePainter, "browser-drag-before");
    ASSERT_FALSE(before.pixels.empty());

    // The Modules switch, "Insert Module" opened, its "Math" group shown in the list.
    const gui::Image disks = session.shown(browserPainter, "browser-drag-disks");
    ASSERT_TRUE(session.clickAfterHover(browserPainter, kModulesSwitch));
    const gui::Image modules = session.changedFrom(browserPainter, disks, "browser-drag-modules");
    ASSERT_FALSE(modules.pixels.empty()) << "the Modules switch changed nothing";
    ASSERT_TRUE(session.doubleClickAfterHover(browserPainter, kInsertModuleNode));
    const gui::Image groups = session.changedFrom(browserPainter, modules, "browser-drag-groups");
    ASSERT_FALSE(groups.pixels.empty()) << "the double click did not open \"Insert Module\"";
    ASSERT_TRUE(session.clickAfterHover(browserPainter, kMathNode));
    const gui::Image math = session.changedFrom(browserPainter, groups, "browser-drag-math");
    ASSERT_FALSE(math.pixels.empty()) << "the click on \"Math\" listed nothing";

    // The drag: from the list's first row to the drop point of the instrument's structure.
    ASSERT_TRUE(DragOnto(session, browserPainter, kFirstListRow, voicePainter, kDropAt));
    const gui::Image dropped = session.changedFrom(voicePainter, before, "browser-drag-dropped");
    ASSERT_FALSE(dropped.pixels.empty()) << "the drop made nothing in the instrument's structure";
    EXPECT_FALSE(BeginsAt(before, kDropAt));
    EXPECT_TRUE(BeginsAt(dropped, kDropAt)) << "the module's box is not where it was dropped";
    EXPECT_NE(run.title().find(" *"), std::string::npos) << "the title reads " << run.title();

    // One step: one Ctrl+Z takes the box back.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(session.becomes(voicePainter, before, "browser-drag-undone")) << "one Ctrl+Z left the box";
}

TEST(ProgramBrowserUse, BackForwardAndUpFollowTheHistory) {
    StructureSession session("browser_history");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-browser-history");
    const std::filesystem::path pads =
        std::filesystem::path(session.file("x")).parent_path().parent_path() / "Instruments" / "Pads";
    std::filesystem::create_directories(pads / "Deep");
    for (const char* name : {"Warm.ism", "bright.ism"})
        std::ofstream(pads / name) << "x";
    std::ofstream(pads / "Deep" / "Low.ism") << "x";

    ASSERT_EQ(session.start({WindowsPath(session.data() + "/tests/data/knob-panel.ens")}), "");
    RunningProgram& run = session.run();
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F5));
    HWND browser = session.waitForWindow("Browser");
    ASSERT_NE(browser, nullptr) << ChildTitles(run.main());
    HWND painter = session.painter(browser);
    ASSERT_NE(painter, nullptr);
    const gui::Image disks = session.shown(painter, "browser-history-disks");

    // The list's inside, where the shown folder's files stand.
    const RECT list = {7, 236, 201, 414};
    auto listShows = [&](const gui::Image& expected, const std::string& name) {
        return gui::pumpUntil(
            [&] {
                if (SameInside(session.shown(painter, name), expected, list)) return true;
                Sleep(100);
                return false;
            },
            10000);
    };
    ASSERT_TRUE(session.clickAfterHover(painter, kInstrSwitch));
    const gui::Image library = session.changedFrom(painter, disks, "browser-history-library");
    ASSERT_FALSE(library.pixels.empty());
    // The tab shows its first folder; a click on it keeps it shown.
    ASSERT_TRUE(session.clickAfterHover(painter, kFirstTreeRow));
    const gui::Image folder = session.shown(painter, "browser-history-folder");
    ASSERT_FALSE(folder.pixels.empty());
    ASSERT_TRUE(session.doubleClickAfterHover(painter, kFirstTreeRow));
    const gui::Image opened = session.changedFrom(painter, folder, "browser-history-opened");
    ASSERT_FALSE(opened.pixels.empty()) << "the double click did not open \"Pads\"";
    ASSERT_TRUE(session.clickAfterHover(painter, kSecondTreeRow));
    const gui::Image subfolder = session.changedFrom(painter, opened, "browser-history-subfolder");
    ASSERT_FALSE(subfolder.pixels.empty()) << "a click on \"Deep\" changed nothing";
    ASSERT_FALSE(SameInside(subfolder, folder, list)) << "the two folders list the same";

    ASSERT_TRUE(session.clickAfterHover(painter, kBackSwitch));
    EXPECT_TRUE(listShows(folder, "browser-history-back")) << "Back did not list the folder again";
    ASSERT_TRUE(session.clickAfterHover(painter, kForwardSwitch));
    EXPECT_TRUE(listShows(subfolder, "browser-history-forward")) << "Forward did not list the subfolder";
    ASSERT_TRUE(session.clickAfterHover(painter, kUpSwitch));
    EXPECT_TRUE(listShows(folder, "browser-history-up")) << "Up did not list the folder";
}

} // namespace browserusetest
