// The program's panel window as a user meets it: tessorn.exe started with tests/data/knob-panel.ens
// (an instrument played from three knobs on its panel, its panel window open in the saved
// arrangement) and a stored audio device. The panel window on the screen equals its back buffer and
// the picture kept in tests/data; keys of the computer keyboard play notes that the null sink's
// recording holds at their pitch (found by testdata/check_panel_notes.py with numpy, from the
// frames this test writes beside the recording); a real drag pulls the level knob of the locked
// panel to its lowest position, after which a key gives silence; on the unlocked panel a drag moves
// the knob, the title gets " *", and Ctrl+Z puts the panel back. The program_panel step runs it
// with the recording; without it the test skips.
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Events_UIA.h"
#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - knob-panel.ens";
constexpr char kPanelTitle[] = "Knobs - Panel";
// The middle of the level knob's picture and a point of the panel outside the instrument's box, in
// the panel window's client area.
constexpr POINT kLevelKnob = {32, 63};
constexpr POINT kEmptyPanel = {400, 250};

// The step's run, and the file the test leaves the frames of each key in for the pitch check
// after the run.
struct PanelRun : SinkStepRun {
    std::string notes;
};

PanelRun PanelPrerequisites() {
    PanelRun run;
    static_cast<SinkStepRun&>(run) = SinkStepPrerequisites("program_panel", "knob-panel.ens");
    if (!run.skip.empty()) return run;
    const char* raw = std::getenv("TESSORN_NULL_SINK_RAW");
    run.notes = "Z:" + (fs::path(raw).parent_path() / "panel-notes.txt").generic_string();
    return run;
}

// Holds the key down until the recording has the note, then lets it go and waits for quiet; the
// note's first and last frame in the recording, written to the notes file with the MIDI note. False
// when no note came.
bool PlayKey(const Recording& recording, char letter, int midiNote, std::ofstream& notes) {
    const std::size_t before = recording.frames();
    const gui::Key key{static_cast<uint16_t>(letter),
                       static_cast<uint16_t>(MapVirtualKeyA(static_cast<UINT>(letter), MAPVK_VK_TO_VSC))};
    if (!gui::queueKeys({{key, false}})) return false;
    const std::vector<int16_t> note = WaitForNote(recording, before);
    const std::size_t end = recording.frames();
    gui::queueKeys({{key, true}});
    if (note.empty()) return false;
    notes << midiNote << ' ' << end - note.size() << ' ' << end << '\n';
    return WaitForQuiet(recording);
}

TEST(ProgramPanel, ThePanelWindowDrawsItsKnobsPlaysAndUndoesAMove) {
    const PanelRun panelRun = PanelPrerequisites();
    if (!panelRun.skip.empty()) GTEST_SKIP() << panelRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    const Recording recording(panelRun.raw);
    gui::Watchdog watchdog(500, "program-panel");
    const std::string dumps =
        (fs::temp_directory_path() / ("tessorn_panel_buffers_" + std::to_string(GetCurrentProcessId())))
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

    // The panel window opened with the file shows its instrument's box with the three knobs: what
    // is on the screen is the back buffer, and the back buffer is the kept picture.
    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindow(run.main(), kPanelTitle);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << "no panel window titled " << kPanelTitle << run.windowList();
    HWND painter = PaintingWindow(panel, dumps);
    ASSERT_NE(painter, nullptr) << "the panel window wrote no back buffer";
    gui::Image shot, opened;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-panel", &shot, &opened), 0);
    if (const char* folder = std::getenv("TESSORN_GUI_OUTPUT")) {
        EXPECT_TRUE(kgltest::WritePng(std::string("Z:") + folder + "/knob-panel.png", shot.width, shot.height,
                                      shot.pixels));
    }
    {
        int width = 0, height = 0;
        std::vector<uint32_t> reference;
        ASSERT_TRUE(kgltest::ReadStoredPng(WindowsPath(panelRun.data + "/tests/data/knob-panel.png"), &width,
                                           &height, &reference));
        EXPECT_EQ(width, shot.width);
        EXPECT_EQ(height, shot.height);
        EXPECT_TRUE(reference == shot.pixels) << "the panel looks different from tests/data/knob-panel.png";
    }

    // Three keys of the computer keyboard, each heard at its note's pitch (checked after the run).
    std::ofstream notes(panelRun.notes, std::ios::trunc);
    ASSERT_TRUE(notes.good()) << "cannot write " << panelRun.notes;
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before the notes";
    ASSERT_TRUE(run.toFront(run.main()));
    EXPECT_TRUE(PlayKey(recording, 'Q', 60, notes)) << "no note for Q";
    EXPECT_TRUE(PlayKey(recording, 'E', 64, notes)) << "no note for E";
    EXPECT_TRUE(PlayKey(recording, 'T', 67, notes)) << "no note for T";

    // The panel is locked: a drag down the level knob turns it to its lowest position (silence).
    ASSERT_TRUE(Drag(painter, kLevelKnob, POINT{kLevelKnob.x, kLevelKnob.y + 200}));
    gui::Image turned;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-panel-level-0", &shot, &turned), 0);
    EXPECT_FALSE(turned.pixels == opened.pixels) << "the level knob did not turn";
    {
        ASSERT_TRUE(run.toFront(run.main()));
        const std::size_t before = recording.frames();
        const gui::Key q{'Q', static_cast<uint16_t>(MapVirtualKeyA('Q', MAPVK_VK_TO_VSC))};
        ASSERT_TRUE(gui::queueKeys({{q, false}}));
        gui::pumpUntil(
            [&] {
                Sleep(100);
                return recording.frames() > before + 44100;
            },
            kStepMs);
        ASSERT_TRUE(gui::queueKeys({{q, true}}));
        const std::vector<int16_t> held = recording.leftFrom(before);
        EXPECT_LT(FirstLoud(held), 0) << "a note sounds with the level knob at its lowest position";
        notes << "silence " << before << ' ' << before + held.size() << '\n';
    }
    notes.close();

    // Unlocked from the panel's menu (the right button on the panel outside the box, then the menu's
    // item by its keys), a drag moves the knob on the grid: one undoable step.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(gui::pointClient(painter, kEmptyPanel.x, kEmptyPanel.y));
    ASSERT_TRUE(gui::sendRightButton(true) && gui::sendRightButton(false));
    Sleep(500);
    ASSERT_TRUE(run.pressKey(VK_DOWN) && run.pressKey(VK_DOWN) && run.pressKey(VK_RETURN));
    Sleep(500);
    gui::Image unlocked;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-panel-unlocked", &shot, &unlocked), 0);
    ASSERT_TRUE(Drag(painter, kLevelKnob, POINT{kLevelKnob.x + 40, kLevelKnob.y + 40}));
    EXPECT_TRUE(run.waitForTitle(std::string(kTitle) + " *")) << "the title reads " << run.title();
    gui::Image moved;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-panel-moved", &shot, &moved), 0);
    EXPECT_FALSE(moved.pixels == unlocked.pixels) << "the knob did not move";

    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(run.pressCtrl('Z'));
    gui::Image undone;
    const bool back = gui::pumpUntil(
        [&] {
            ClientWrongPixelsOnceShown(painter, dumps, "program-panel-undone", &shot, &undone);
            if (undone.pixels == unlocked.pixels) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    EXPECT_TRUE(back) << "Ctrl+Z did not put the knob back";

    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

} // namespace
