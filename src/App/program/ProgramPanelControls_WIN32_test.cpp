// The everyday panel controls as a user meets them: tessorn.exe started with
// tests/data/panel-controls.ens (six instruments, each with its panel window open in the saved
// arrangement: a toggle button, a switch, lists in the buttons, menu, list-box and spin styles, a
// Multi Text, a lamp and a level meter of a playing instrument, and a Receive) and a stored audio
// device. Each panel window, brought to the front, shows on the screen what its back buffer holds,
// and that is the picture kept in tests/data (panel-controls-<instrument>.png); real clicks change
// the value of the toggle button, the switch, the lists in their four styles and the Receive's list
// of Sends, which the panels show; a key of the computer keyboard held down plays the Meter
// instrument into the null sink and lights its lamp and level meter, and after the release the
// sound ends and both go dark again.
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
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

using ControlsRun = SinkStepRun;

ControlsRun ControlsPrerequisites() {
    return SinkStepPrerequisites("program_panel_controls", "panel-controls.ens");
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

// The panel as the screen shows it once it equals the back buffer (an empty picture when it never
// does within the wait).
gui::Image Shown(const Panel& panel, const std::string& dumps, const std::string& name) {
    gui::Image shot, buffer;
    if (ClientWrongPixelsOnceShown(panel.painter, dumps, name, &shot, &buffer) != 0) return {};
    return buffer;
}

TEST(ProgramPanelControls, EachPanelShowsItsPictureTakesClicksAndAHeldKeyLightsTheMeter) {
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
    std::map<std::string, gui::Image> opened;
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
        ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, std::string("program-controls-") + instrument,
                                             &shot, &buffer),
                  0);
        opened[instrument] = buffer;
        std::string name = instrument;
        for (char& c : name)
            c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string picture = "panel-controls-" + name + ".png";
        int width = 0, height = 0;
        std::vector<uint32_t> reference;
        EXPECT_TRUE(kgltest::ReadStoredPng(WindowsPath(controlsRun.data + "/tests/data/" + picture), &width,
                                           &height, &reference));
        EXPECT_TRUE(width == shot.width && height == shot.height && reference == shot.pixels)
            << "the panel looks different from tests/data/" << picture;
        if (const char* folder = std::getenv("TESSORN_GUI_OUTPUT")) {
            EXPECT_TRUE(kgltest::WritePng(std::string("Z:") + folder + "/" + picture, shot.width, shot.height,
                                          shot.pixels));
        }
    }

    // Real clicks on the locked panels change the controls' values, which the panels show: after each
    // click (and the click that chooses from an opened menu) the part of the panel that shows the
    // control's value differs from what it was, on the screen as in the back buffer. A clicked
    // control is also selected, which its label shows; the value's part leaves the label out.
    const struct Click {
        const char* instrument;
        const char* change;
        POINT at;     // in the panel's client area
        RECT showing; // the part of the client area that shows the value
        POINT choice; // the entry chosen from the menu that the click opens ({0, 0}: no menu)
    } clicks[] = {
        {"Button", "the toggle button switched on", {31, 57}, {18, 44, 44, 70}, {0, 0}},
        {"Button", "the toggle button switched off", {31, 57}, {18, 44, 44, 70}, {0, 0}},
        {"Switch", "the switch's top button", {35, 55}, {27, 46, 45, 94}, {0, 0}},
        {"Switch", "the switch's bottom button", {35, 85}, {27, 46, 45, 94}, {0, 0}},
        {"Lists", "the list's top button", {59, 55}, {51, 46, 69, 94}, {0, 0}},
        {"Lists", "the list's bottom button", {59, 85}, {51, 46, 69, 94}, {0, 0}},
        {"Lists", "the menu's second entry", {170, 55}, {124, 46, 220, 64}, {145, 71}},
        {"List Box", "the list box's second row", {40, 72}, {12, 46, 108, 111}, {0, 0}},
        {"List Box", "the list box's first row", {40, 56}, {12, 46, 108, 111}, {0, 0}},
        {"Receive", "the Receive's second Send", {30, 72}, {12, 46, 62, 96}, {0, 0}},
        {"Receive", "the Receive's first Send", {30, 56}, {12, 46, 62, 96}, {0, 0}},
        {"List Box", "the spin field's up button", {198, 55}, {124, 46, 190, 64}, {0, 0}},
    };
    std::map<std::string, gui::Image> shown = opened;
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.change);
        const Panel& panel = panels[click.instrument];
        const gui::Image before = shown[click.instrument];
        const std::string name = std::string("program-controls-click-") + click.instrument;
        // A click lost on the busy machine (the first press on a window of another process can be)
        // is made again; a click is made apart from the one before, so that no two make a double
        // click.
        gui::Image after;
        bool changed = false;
        for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
            Activate(panel.window);
            ASSERT_TRUE(run.toFront(run.main()));
            ASSERT_TRUE(gui::pointClient(panel.painter, click.at.x, click.at.y));
            Sleep(GetDoubleClickTime() + 100);
            ASSERT_TRUE(gui::clickClient(panel.painter, click.at.x, click.at.y));
            if (click.choice.x != 0) {
                Sleep(GetDoubleClickTime() + 100);
                ASSERT_TRUE(gui::clickClient(panel.painter, click.choice.x, click.choice.y));
            }
            // The press draws a pressed look before the release settles the value: the picture is
            // taken once two looks in a row agree.
            gui::Image last;
            changed = gui::pumpUntil(
                [&] {
                    last = after;
                    after = Shown(panel, dumps, name);
                    if (!after.pixels.empty() && after.pixels == last.pixels &&
                        !SameInside(after, before, click.showing))
                        return true;
                    Sleep(300);
                    return false;
                },
                5000);
        }
        EXPECT_TRUE(changed) << "the control shows the same value";
        if (!after.pixels.empty()) shown[click.instrument] = after;
    }
    EXPECT_TRUE(SameInside(shown["Button"], opened["Button"], clicks[0].showing))
        << "the toggle button switched off looks as it did";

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
        // While the key is held the gate lights the lamp and the sine lights the meter's segments.
        const Panel& meter = panels["Meter"];
        const gui::Image& still = opened["Meter"];
        constexpr RECT kLamp = {18, 44, 38, 64};
        constexpr RECT kSegments = {50, 44, 66, 154};
        constexpr RECT kText = {70, 48, 198, 61};
        gui::Image held;
        const bool lit = gui::pumpUntil(
            [&] {
                held = Shown(meter, dumps, "program-controls-held");
                if (!held.pixels.empty() && !SameInside(held, still, kLamp) &&
                    !SameInside(held, still, kSegments))
                    return true;
                Sleep(100);
                return false;
            },
            10000);
        ASSERT_TRUE(gui::queueKeys({{q, true}}));
        EXPECT_FALSE(note.empty()) << "no sound while Q is held";
        EXPECT_TRUE(lit) << "the lamp and the meter stay dark while Q is held";
        EXPECT_TRUE(WaitForQuiet(recording)) << "the sound goes on after the release";
        // After the release the lamp goes out and the meter falls back to no lit segment.
        gui::Image released;
        const bool fell = gui::pumpUntil(
            [&] {
                released = Shown(meter, dumps, "program-controls-released");
                if (!released.pixels.empty() && SameInside(released, still, kLamp) &&
                    SameInside(released, still, kSegments))
                    return true;
                Sleep(100);
                return false;
            },
            10000);
        EXPECT_TRUE(fell) << "the lamp or the meter stays lit after the release";
        // The Multi Text showed its first string before the note; the note's pitch chose another.
        EXPECT_FALSE(released.pixels.empty() || SameInside(released, still, kText))
            << "the Multi Text still shows its first string after a note";
    }

    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

} // namespace panelcontrolstest
