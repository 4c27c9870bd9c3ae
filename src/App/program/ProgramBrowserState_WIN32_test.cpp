// What the browser keeps and what its list does in place. Its state: F5 shows the browser; its
// list's name column is resized by a drag of the title's divider and the Modules switch chosen;
// File > Exit and a new start show the browser again on the Modules tab with the column as it was
// left. Renaming: the instrument "Voice" of a new ensemble, renamed in place in the Struct tab's
// list, is renamed in the ensemble's structure (its box shows the new name), and one Ctrl+Z takes
// the rename back. Opening: a double click on an ensemble file listed by the Instr. tab opens it.
#include "GuiTest_WIN32.h"
#include "Events_UIA.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Named: the test programs compile their files together.
namespace browserstatetest {

using namespace tessorn::testing::program;

// Points of the browser's form: the Modules, Struct and Instr. switches, the first row of the list.
constexpr POINT kModulesSwitch = {179, 11};
constexpr POINT kStructSwitch = {129, 11};
constexpr POINT kInstrSwitch = {29, 29};
constexpr POINT kFirstListRow = {60, 263};
// The divider at the right of the list's name column (its default width) in the title row, and
// where the drag leaves it.
constexpr POINT kNameDivider = {196, 246};
constexpr int kNarrowedBy = 50;
// The list's title row and the browser's whole form.
constexpr RECT kListTitles = {7, 233, 201, 254};

// The browser's values in the user's settings taken away for the test's span (before and after),
// so that it starts from its defaults and leaves nothing to the steps after it.
class BrowserValuesCleared {
public:
    BrowserValuesCleared() { Clear(); }
    ~BrowserValuesCleared() { Clear(); }
    BrowserValuesCleared(const BrowserValuesCleared&) = delete;
    BrowserValuesCleared& operator=(const BrowserValuesCleared&) = delete;

private:
    static void Clear() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, KEY_READ | KEY_WRITE, &key) !=
            ERROR_SUCCESS)
            return;
        std::vector<std::string> names;
        char name[512];
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof name;
            if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            const std::string value(name, size);
            if (value.rfind("Browser WndProp ", 0) == 0 || value.rfind("Browser ContentProp ", 0) == 0)
                names.push_back(value);
        }
        for (const std::string& value : names)
            RegDeleteValueA(key, value.c_str());
        RegCloseKey(key);
    }
};

// A number of the program's settings in the user's scope; -1 when there is none.
int StoredNumber(const char* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", name, RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return -1;
    return static_cast<int>(value);
}

// File > Exit of an unchanged ensemble: the program ends with code 0.
bool ExitProgram(RunningProgram& run) {
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    return run.waitForEnd() == 0;
}

TEST(ProgramBrowserState, TheTabAndAResizedColumnComeBackAfterARestart) {
    BrowserValuesCleared cleared;
    // The step exits with the browser shown; later steps start without it.
    BrowserHiddenAfterwards hiddenAfterwards;
    StructureSession session("browser_state");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-state");
    // No file: an ensemble file brings the arrangement stored with it.
    ASSERT_EQ(session.start(), "");
    gui::Image state;
    {
        RunningProgram& run = session.run();
        HWND painter = nullptr;
        ASSERT_EQ(session.showBrowser(&painter), "");
        const gui::Image disks = session.shown(painter, "browser-state-disks");
        ASSERT_FALSE(disks.pixels.empty());

        // The Modules tab with the column as it comes; a second click goes back to the Disks tab.
        ASSERT_TRUE(session.clickAfterHover(painter, kModulesSwitch));
        const gui::Image modules = session.changedFrom(painter, disks, "browser-state-modules");
        ASSERT_FALSE(modules.pixels.empty()) << "the Modules switch changed nothing";
        ASSERT_TRUE(session.clickAfterHover(painter, kModulesSwitch));
        const gui::Image back = session.changedFrom(painter, modules, "browser-state-disks-again");
        ASSERT_FALSE(back.pixels.empty()) << "the second click did not go back to the Disks tab";

        // The name column's divider dragged to the left in the title row.
        session.activate(painter);
        session.hover(painter, kNameDivider);
        ASSERT_TRUE(session.drag(painter, kNameDivider, POINT{kNameDivider.x - kNarrowedBy, kNameDivider.y}));
        const gui::Image narrowed = session.changedFrom(painter, back, "browser-state-narrowed");
        ASSERT_FALSE(narrowed.pixels.empty()) << "the drag changed nothing";
        EXPECT_FALSE(SameInside(narrowed, back, kListTitles)) << "the list's titles stayed as they were";

        ASSERT_TRUE(session.clickAfterHover(painter, kModulesSwitch));
        const gui::Image modulesNarrowed =
            session.changedFrom(painter, narrowed, "browser-state-modules-narrowed");
        ASSERT_FALSE(modulesNarrowed.pixels.empty());
        ASSERT_FALSE(SameInside(modulesNarrowed, modules, kListTitles))
            << "the Modules tab's list does not show the resized column";
        state = modulesNarrowed;
        ASSERT_TRUE(ExitProgram(run)) << "File > Exit did not end the program";
    }
    // The exit left the browser's state in the settings.
    EXPECT_EQ(StoredNumber("Browser WndProp Visible"), 1);
    EXPECT_EQ(StoredNumber("Browser ContentProp CurrentSwitch"), 8);
    EXPECT_EQ(StoredNumber("Browser WndProp NameColumnWidth"), 167 - kNarrowedBy);

    // A new start: the browser is shown as it was left, on the Modules tab with the column kept.
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();
    HWND browser = session.waitForWindow("Browser");
    ASSERT_NE(browser, nullptr) << "the browser was not shown again" << ChildTitles(run.main());
    HWND painter = session.painter(browser);
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(session.becomes(painter, state, "browser-state-restarted"))
        << "the browser does not look as it was left";
}

TEST(ProgramBrowserState, AnInstrumentRenamedInPlaceIsRenamedInItsStructureInOneStep) {
    BrowserValuesCleared cleared;
    StructureSession session("browser_rename");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-rename");
    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();

    // A new ensemble with the library instrument Voice at an empty place.
    HWND ensemblePainter = nullptr;
    POINT spot = {};
    gui::Image voice;
    ASSERT_EQ(session.newEnsembleWithVoice("browser-rename", &ensemblePainter, &spot, &voice), "");

    // F5, the Struct tab: the list shows the ensemble's instrument.
    HWND painter = nullptr;
    ASSERT_EQ(session.showBrowser(&painter), "");
    const gui::Image disks = session.shown(painter, "browser-rename-disks");
    ASSERT_TRUE(session.clickAfterHover(painter, kStructSwitch));
    const gui::Image structure = session.changedFrom(painter, disks, "browser-rename-struct");
    ASSERT_FALSE(structure.pixels.empty()) << "the Struct switch changed nothing";

    // A click selects the row, a second one (not a double click) opens its name for editing; the
    // typed name ends with Return.
    ASSERT_TRUE(session.clickAfterHover(painter, kFirstListRow));
    const gui::Image selected = session.changedFrom(painter, structure, "browser-rename-selected");
    ASSERT_FALSE(selected.pixels.empty()) << "the click did not select the row";
    Sleep(1000);
    ASSERT_TRUE(session.clickAfterHover(painter, kFirstListRow));
    const gui::Image editing = session.changedFrom(painter, selected, "browser-rename-editing");
    ASSERT_FALSE(editing.pixels.empty()) << "the second click did not open the name for editing";
    ASSERT_TRUE(run.pressKey(VK_END));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(run.pressKey(VK_BACK));
    ASSERT_TRUE(gui::typeText("Lead"));
    session.shown(painter, "browser-rename-typed");
    ASSERT_TRUE(run.pressKey(VK_RETURN));
    const gui::Image renamed = session.changedFrom(ensemblePainter, voice, "browser-rename-renamed");
    ASSERT_FALSE(renamed.pixels.empty()) << "the instrument's box kept its name";
    EXPECT_NE(run.title().find(" *"), std::string::npos) << "the title reads " << run.title();

    // One step: one Ctrl+Z gives the box its old name.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(session.becomes(ensemblePainter, voice, "browser-rename-undone"))
        << "one Ctrl+Z left the name";
}

TEST(ProgramBrowserState, ADoubleClickOnAListedEnsembleOpensIt) {
    BrowserValuesCleared cleared;
    StructureSession session("browser_open");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-browser-open");
    // A folder of the instrument library holding an ensemble file.
    const std::filesystem::path songs =
        std::filesystem::path(session.file("x")).parent_path().parent_path() / "Instruments" / "Songs";
    std::filesystem::create_directories(songs);
    std::filesystem::copy_file(WindowsPath(session.data() + "/tests/data/knob-panel.ens"),
                               songs / "Song.ens");

    ASSERT_EQ(session.start(), "");
    RunningProgram& run = session.run();
    ASSERT_EQ(run.title().find("Song"), std::string::npos);
    HWND painter = nullptr;
    ASSERT_EQ(session.showBrowser(&painter), "");
    const gui::Image disks = session.shown(painter, "browser-open-disks");
    ASSERT_TRUE(session.clickAfterHover(painter, kInstrSwitch));
    const gui::Image songsListed = session.changedFrom(painter, disks, "browser-open-songs");
    ASSERT_FALSE(songsListed.pixels.empty()) << "the Instr. switch changed nothing";

    session.activate(painter);
    session.hover(painter, kFirstListRow);
    ASSERT_TRUE(session.doubleClick(painter, kFirstListRow));
    EXPECT_TRUE(gui::pumpUntil(
        [&] {
            if (run.title().find("Song.ens") != std::string::npos) return true;
            Sleep(100);
            return false;
        },
        15000))
        << "the title reads " << run.title() << run.windowList();
}

} // namespace browserstatetest
