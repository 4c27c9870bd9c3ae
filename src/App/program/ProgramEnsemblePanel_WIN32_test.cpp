// The ensemble panel as a user meets it: tessorn.exe started with tests/data/ensemble-panel.ens (two
// instruments, "Bass" and "Lead", whose boxes the automatic layout puts side by side in the first
// row; the ensemble panel open in the saved arrangement). The panel on the screen is its back buffer
// and the picture kept in tests/data; a real drag of the "Lead" box's header by more than 20 pixels down
// takes it out of its row and drops it into a new row below (the kept picture of that); a drag of
// less than 20 pixels leaves everything where it was; switching "Automatic Layout" off in the
// Settings menu widens the top box to 300 pixels, and switching it on again lays the boxes out as
// they stand. The program_ensemble_panel step runs it; without it the test skips.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ensemblepaneltest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - ensemble-panel.ens";
constexpr char kPanelSuffix[] = " - Panel";
// A point of the "Lead" box's header strip (the box spans 108..208 and 31..131 of the panel: the top
// box, 23 tall, then the first row 4 pixels below it; the header is the box's top 23 pixels).
constexpr POINT kLeadBox = {196, 42};

struct EnsemblePanelRun {
    std::string skip;
    std::string program;
    std::string ensemble;
    std::string data; // the source tree
};

EnsemblePanelRun Prerequisites() {
    EnsemblePanelRun run;
    const char* raw = std::getenv("TESSORN_NULL_SINK_RAW");
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable())
        run.skip = "needs the run's display";
    else if (raw == nullptr)
        run.skip = "runs in the program_ensemble_panel step, which gives the program its audio device";
    else if (ProgramPath().empty() || data == nullptr)
        run.skip = "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    if (!run.skip.empty()) return run;
    run.program = ProgramPath();
    run.data = data;
    run.ensemble = WindowsPath(std::string(data) + "/tests/data/ensemble-panel.ens");
    return run;
}

// The visible MDI child whose title ends in the suffix.
HWND FindChildWindowEndingIn(HWND main, const std::string& suffix) {
    struct Search {
        std::string suffix;
        HWND found;
    } search{suffix, nullptr};
    EnumChildWindows(
        main,
        [](HWND child, LPARAM context) {
            auto* search = reinterpret_cast<Search*>(context);
            const std::string title = TitleOf(child);
            if (IsWindowVisible(child) && title.size() > search->suffix.size() &&
                title.compare(title.size() - search->suffix.size(), search->suffix.size(), search->suffix) ==
                    0) {
                search->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// "Automatic Layout" of the Settings menu, through the keys: Alt, T opens the menu on its first
// item ("Sample Rate"); four steps down (the separator is passed over) reach the item.
bool ChooseAutomaticLayout(RunningProgram& run) {
    if (!run.toFront(run.main()) || !run.pressKey(VK_MENU)) return false;
    const DWORD thread = GetWindowThreadProcessId(run.main(), nullptr);
    const bool inMenu = gui::pumpUntil(
        [&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            if (GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0) return true;
            Sleep(20);
            return false;
        },
        kStepMs);
    if (!inMenu || !gui::typeText("T")) return false;
    Sleep(300);
    for (int i = 0; i < 4; ++i)
        if (!run.pressKey(VK_DOWN)) return false;
    return run.pressKey(VK_RETURN);
}

// The panel's picture once the screen shows the back buffer, compared with the kept picture of the
// name in tests/data (and written beside the run's output for a person to look at).
void ExpectKeptPicture(const std::string& data, const gui::Image& shot, const std::string& name) {
    if (const char* folder = std::getenv("TESSORN_GUI_OUTPUT")) {
        EXPECT_TRUE(
            kgltest::WritePng(std::string("Z:") + folder + "/" + name, shot.width, shot.height, shot.pixels));
    }
    int width = 0, height = 0;
    std::vector<uint32_t> reference;
    ASSERT_TRUE(
        kgltest::ReadStoredPng(WindowsPath(data + "/tests/data/" + name), &width, &height, &reference))
        << "no tests/data/" << name;
    EXPECT_EQ(width, shot.width);
    EXPECT_EQ(height, shot.height);
    EXPECT_TRUE(reference == shot.pixels) << "the panel looks different from tests/data/" << name;
}

// Photographs the panel until it shows something other than `before` (bounded); the last picture.
gui::Image ShownOnceChanged(HWND painter, const std::string& dumps, const std::string& name,
                            const gui::Image& before) {
    gui::Image shot, buffer;
    gui::pumpUntil(
        [&] {
            ClientWrongPixelsOnceShown(painter, dumps, name, &shot, &buffer);
            if (!(buffer.pixels == before.pixels)) return true;
            Sleep(100);
            return false;
        },
        5000);
    return shot;
}

TEST(ProgramEnsemblePanel, TheBoxesStandInRowsAndADragMovesOneToAnotherRow) {
    const EnsemblePanelRun panelRun = Prerequisites();
    if (!panelRun.skip.empty()) GTEST_SKIP() << panelRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-ensemble-panel");
    const std::string dumps =
        (fs::temp_directory_path() / ("tessorn_ensemble_buffers_" + std::to_string(GetCurrentProcessId())))
            .string();
    fs::remove_all(dumps);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());

    RunningProgram run;
    const std::string started = run.startAndSettle(panelRun.program, {panelRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindowEndingIn(run.main(), kPanelSuffix);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << "no ensemble panel" << run.windowList();
    HWND painter = PaintingWindow(panel, dumps);
    ASSERT_NE(painter, nullptr) << "the ensemble panel wrote no back buffer";

    // The two boxes side by side below the top box.
    gui::Image shot, opened;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel", &shot, &opened), 0);
    ExpectKeptPicture(panelRun.data, shot, "ensemble-panel.png");

    // Less than 20 pixels: the box stays in its row.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(Drag(painter, kLeadBox, POINT{kLeadBox.x + 12, kLeadBox.y + 16}));
    gui::Image small;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel-small", &shot, &small), 0);
    EXPECT_TRUE(small.pixels == opened.pixels) << "a drag of less than 20 pixels moved a box";

    // Far down: the box leaves the first row and starts a second one below it.
    ASSERT_TRUE(Drag(painter, kLeadBox, POINT{kLeadBox.x, kLeadBox.y + 130}));
    shot = ShownOnceChanged(painter, dumps, "program-ensemble-panel-moved", opened);
    gui::Image moved;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel-moved", &shot, &moved), 0);
    ExpectKeptPicture(panelRun.data, shot, "ensemble-panel-moved.png");

    // "Automatic Layout" off: the boxes stay, the top box is 300 wide again.
    ASSERT_TRUE(ChooseAutomaticLayout(run));
    shot = ShownOnceChanged(painter, dumps, "program-ensemble-panel-off", moved);
    gui::Image off;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel-off", &shot, &off), 0);
    EXPECT_FALSE(off.pixels == moved.pixels) << "switching the layout off left the top box as it was";
    // On again: the boxes go into rows as they stand, which is where they were.
    ASSERT_TRUE(ChooseAutomaticLayout(run));
    shot = ShownOnceChanged(painter, dumps, "program-ensemble-panel-on", off);
    gui::Image on;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-ensemble-panel-on", &shot, &on), 0);
    EXPECT_TRUE(on.pixels == moved.pixels) << "switching the layout on again did not give the rows back";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

} // namespace ensemblepaneltest
