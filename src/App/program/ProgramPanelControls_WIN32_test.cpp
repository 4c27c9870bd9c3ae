// The everyday panel controls as a user meets them: tessorn.exe started with
// tests/data/panel-controls.ens (six instruments, each with its panel window open in the saved
// arrangement: a toggle button, a switch, lists in the buttons, menu, list-box and spin styles, a
// Multi Text, a lamp and a level meter of a playing instrument, and a Receive) and a stored audio
// device. Each panel window, brought to the front, shows on the screen what its back buffer holds;
// a key of the computer keyboard held down plays the Meter instrument into the null sink, and its
// release ends the sound.
// The program_panel_controls step runs it while the null sink plays the program's sound; without
// that step's environment the test skips.
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A namespace of its own: the program tests are compiled in batches, beside the other panel test.
namespace panelcontrolstest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - panel-controls.ens";

// The instruments of the ensemble, by the titles of their panel windows.
const char* const kInstruments[] = {"Button", "Switch", "Lists", "List Box", "Meter", "Receive"};

// An instrument's panel window and its child window that paints the panel.
struct Panel {
    HWND window = nullptr;
    HWND painter = nullptr;
};

// What the test needs of the run: the display, the recording, the program and the sources.
struct ControlsRun {
    std::string skip;
    std::string program;
    std::string ensemble;
    std::string raw;  // the recording of the null sink
    std::string data; // the source tree
};

ControlsRun ControlsPrerequisites() {
    ControlsRun run;
    const char* raw = std::getenv("TESSORN_NULL_SINK_RAW");
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable())
        run.skip = "needs the run's display";
    else if (raw == nullptr)
        run.skip = "runs in the program_panel_controls step, which plays into the null sink";
    else if (ProgramPath().empty() || data == nullptr)
        run.skip = "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    if (!run.skip.empty()) return run;
    run.program = ProgramPath();
    run.data = data;
    run.ensemble = WindowsPath(std::string(data) + "/tests/data/panel-controls.ens");
    run.raw = "Z:" + std::string(raw);
    return run;
}

// The process's visible window with the title among the main window's descendants (the MDI
// children).
HWND FindChildWindow(HWND main, const std::string& title) {
    struct Search {
        std::string title;
        HWND found;
    } search{title, nullptr};
    EnumChildWindows(
        main,
        [](HWND child, LPARAM context) {
            auto* search = reinterpret_cast<Search*>(context);
            if (TitleOf(child) == search->title && IsWindowVisible(child)) {
                search->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The child window of the panel window that paints the panel (the one with a back buffer); the
// panel window itself when it paints it.
HWND PaintingWindow(HWND panel, const std::string& dumps) {
    HWND found = nullptr;
    gui::pumpUntil(
        [&] {
            if (fs::exists(QX::KGL::BackBufferDumpFile(dumps, panel))) found = panel;
            for (HWND child = GetWindow(panel, GW_CHILD); found == nullptr && child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT))
                if (fs::exists(QX::KGL::BackBufferDumpFile(dumps, child))) found = child;
            if (found == nullptr) Sleep(50);
            return found != nullptr;
        },
        kStepMs);
    return found;
}

// A key of the computer keyboard (a letter) as the keyboard sends it.
gui::Key LetterKey(char letter) {
    return {static_cast<uint16_t>(letter),
            static_cast<uint16_t>(MapVirtualKeyA(static_cast<UINT>(letter), MAPVK_VK_TO_VSC))};
}

// The panel window made the active MDI child, above the other panel windows, as a click on its
// title bar makes it.
void Activate(HWND panel) {
    SendMessageA(GetParent(panel), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(panel), 0);
    gui::pumpUntilIdle(50, 1000);
}

TEST(ProgramPanelControls, EachPanelWindowShowsItsBackBufferAndAHeldKeyPlaysTheMeterInstrument) {
    const ControlsRun controlsRun = ControlsPrerequisites();
    if (!controlsRun.skip.empty()) GTEST_SKIP() << controlsRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-panel-controls");
    const std::string dumps =
        (fs::temp_directory_path() / ("tessorn_controls_buffers_" + std::to_string(GetCurrentProcessId())))
            .string();
    fs::remove_all(dumps);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());

    RunningProgram run;
    const std::string started = run.startAndSettle(controlsRun.program, {controlsRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    // Every panel window opened with the file; each, at the front, is its back buffer on the screen.
    std::map<std::string, Panel> panels;
    for (const char* instrument : kInstruments) {
        SCOPED_TRACE(instrument);
        const std::string title = std::string(instrument) + " - Panel";
        HWND panel = nullptr;
        gui::pumpUntil(
            [&] {
                panel = FindChildWindow(run.main(), title);
                if (panel == nullptr) Sleep(50);
                return panel != nullptr;
            },
            kStepMs);
        ASSERT_NE(panel, nullptr) << "no panel window titled " << title << run.windowList();
        Activate(panel);
        HWND painter = PaintingWindow(panel, dumps);
        ASSERT_NE(painter, nullptr) << "the panel window wrote no back buffer";
        panels[instrument] = {panel, painter};
        gui::Image shot, buffer;
        EXPECT_EQ(ClientWrongPixelsOnceShown(painter, dumps, std::string("program-controls-") + instrument,
                                             &shot, &buffer),
                  0);
        if (const char* folder = std::getenv("TESSORN_GUI_OUTPUT")) {
            std::string name = instrument;
            for (char& c : name)
                c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(kgltest::WritePng(std::string("Z:") + folder + "/panel-controls-" + name + ".png",
                                          shot.width, shot.height, shot.pixels));
        }
    }

    // A held key of the computer keyboard plays the Meter instrument; its release ends the sound.
    {
        const Recording recording(controlsRun.raw);
        ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before the key";
        Activate(panels["Meter"].window);
        ASSERT_TRUE(run.toFront(run.main()));
        const gui::Key q = LetterKey('Q');
        const std::size_t before = recording.frames();
        ASSERT_TRUE(gui::queueKeys({{q, false}}));
        const std::vector<int16_t> note = WaitForNote(recording, before);
        ASSERT_TRUE(gui::queueKeys({{q, true}}));
        EXPECT_FALSE(note.empty()) << "no sound while Q is held";
        EXPECT_TRUE(WaitForQuiet(recording)) << "the sound goes on after the release";
    }

    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

} // namespace panelcontrolstest
