// The snapshot window as a user meets it: tessorn.exe started with tests/data/knob-panel.ens (an
// instrument played from three knobs on its panel) and a stored audio device. F6 shows the window
// titled "Snapshots" with the instrument's snapshots (its screen equals its back buffer and the
// picture kept in tests/data); APPEND and Return store the panel as the first snapshot; the level
// knob pulled to its lowest position silences a key; a click on the snapshot's row recalls it,
// which puts the knob back (the panel's picture is the one it opened with) and the key is heard
// again. The program_snapshots step runs it with the null sink's recording.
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

// Named: the test programs compile their files together.
namespace snapshotwindowtest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

using namespace knobpanel;
// The "#" cell of the list's first row in the snapshot window's client area.
constexpr POINT kFirstRowNumber = {14, 252};

// Whether Q held down for a second sounds (a loud sample in the recording).
bool KeySounds(const Recording& recording) {
    const std::size_t before = recording.frames();
    const gui::Key q{'Q', static_cast<uint16_t>(MapVirtualKeyA('Q', MAPVK_VK_TO_VSC))};
    if (!gui::queueKeys({{q, false}})) return false;
    bool loud = false;
    gui::pumpUntil(
        [&] {
            Sleep(100);
            loud = FirstLoud(recording.leftFrom(before)) >= 0;
            return loud || recording.frames() > before + 44100;
        },
        kStepMs);
    gui::queueKeys({{q, true}});
    WaitForQuiet(recording);
    return loud;
}

TEST(ProgramSnapshots, F6ShowsTheSnapshotsAndARecallPutsTheKnobAndTheSoundBack) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_snapshots", "knob-panel.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    // The window as it first opens: hidden at the start, the Name column as wide as the form shows
    // it in the kept picture.
    ResetSnapshotWindowSettings(152);
    if (HasFatalFailure()) return;
    const Recording recording(sinkRun.raw);
    gui::Watchdog watchdog(500, "program-snapshots");
    const std::string dumps =
        (fs::temp_directory_path() / ("tessorn_snapshots_buffers_" + std::to_string(GetCurrentProcessId())))
            .string();
    fs::remove_all(dumps);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindow(run.main(), kPanelTitle);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << "no panel window titled " << kPanelTitle << run.windowList();
    HWND panelPainter = PaintingWindow(panel, dumps);
    ASSERT_NE(panelPainter, nullptr) << "the panel window wrote no back buffer";
    gui::Image shot, opened;
    ASSERT_EQ(ClientWrongPixelsOnceShown(panelPainter, dumps, "program-snapshots-panel", &shot, &opened), 0);

    // F6: the snapshot window of the instrument, on the screen as in its back buffer.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F6));
    HWND snapshots = nullptr;
    gui::pumpUntil(
        [&] {
            snapshots = FindChildWindow(run.main(), kSnapshotsTitle);
            if (snapshots == nullptr) Sleep(50);
            return snapshots != nullptr;
        },
        kStepMs);
    ASSERT_NE(snapshots, nullptr) << "F6 showed no window titled " << kSnapshotsTitle << run.windowList();
    HWND painter = PaintingWindow(snapshots, dumps);
    ASSERT_NE(painter, nullptr) << "the snapshot window wrote no back buffer";
    ASSERT_TRUE(ActivateChild(run.main(), painter));
    gui::Image empty;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-snapshots-window", &shot, &empty), 0);
    EXPECT_EQ(empty.width, 208);
    ExpectKeptPicture(sinkRun.data, empty, "snapshots-window.png");

    // STORE: APPEND opens the name of the first free row, Return stores the panel there.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(ClickAt(painter, kAppendSwitch));
    gui::Image editing;
    ASSERT_TRUE(gui::pumpUntil(
        [&] {
            ClientWrongPixelsOnceShown(painter, dumps, "program-snapshots-editing", &shot, &editing);
            if (!(editing.pixels == empty.pixels)) return true;
            Sleep(100);
            return false;
        },
        kStepMs))
        << "APPEND opened no name edit";
    ASSERT_TRUE(run.pressKey(VK_RETURN));
    gui::Image stored;
    ASSERT_TRUE(gui::pumpUntil(
        [&] {
            ClientWrongPixelsOnceShown(painter, dumps, "program-snapshots-stored", &shot, &stored);
            if (!(stored.pixels == editing.pixels) && !(stored.pixels == empty.pixels)) return true;
            Sleep(100);
            return false;
        },
        kStepMs))
        << "Return stored nothing";
    EXPECT_TRUE(run.waitForTitle(std::string(kTitle) + " *")) << "the title reads " << run.title();

    // The level knob pulled to its lowest position: the key is silent.
    ASSERT_TRUE(ActivateChild(run.main(), panelPainter));
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before the notes";
    ASSERT_TRUE(KeySounds(recording)) << "no note for Q before the knob moved";
    ASSERT_TRUE(Drag(panelPainter, kLevelKnob, POINT{kLevelKnob.x, kLevelKnob.y + 200}));
    gui::Image turned;
    ASSERT_EQ(ClientWrongPixelsOnceShown(panelPainter, dumps, "program-snapshots-turned", &shot, &turned), 0);
    EXPECT_FALSE(SameInside(turned, opened, kLevelKnobArea)) << "the level knob did not turn";
    ASSERT_TRUE(run.toFront(run.main()));
    EXPECT_FALSE(KeySounds(recording)) << "a note sounds with the level knob at its lowest position";

    // A click on the snapshot's row recalls it: the knob and the sound come back.
    ASSERT_TRUE(ActivateChild(run.main(), painter));
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(ClickAt(painter, kFirstRowNumber));
    ASSERT_TRUE(ActivateChild(run.main(), panelPainter));
    gui::Image recalled;
    const bool back = gui::pumpUntil(
        [&] {
            ClientWrongPixelsOnceShown(panelPainter, dumps, "program-snapshots-recalled", &shot, &recalled);
            if (SameInside(recalled, opened, kLevelKnobArea)) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    EXPECT_TRUE(back) << "the recall did not put the knob back";
    ASSERT_TRUE(run.toFront(run.main()));
    EXPECT_TRUE(KeySounds(recording)) << "no note for Q after the recall";

    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

} // namespace snapshotwindowtest
