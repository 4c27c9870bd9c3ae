// The properties window heard: tessorn.exe started with tests/data/knob-panel.ens and a stored audio
// device plays a note for Q; a click on the panel's background gives the window the instrument, and
// "Mute" on its function page silences it (Q then leaves the null sink quiet); Ctrl+Z takes the mute
// back and Q sounds again. The program_properties_sound step runs it with the recording; without it
// the test skips.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "ProgramPropertiesWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Named: the test programs compile their files together.
namespace propertiessoundtest {

using namespace tessorn::testing::program;
using namespace tessorn::testing::program::properties;
namespace fs = std::filesystem;

constexpr char kPanelTitle[] = "Knobs - Panel";
// A point of the panel outside the instrument's box (the panel's own module is the instrument).
constexpr POINT kEmptyPanel = {400, 250};
// The middle of the instrument page's "Mute" switch.
constexpr POINT kInstrumentMute = {115, kPageTop + 50};

// Q held with the main window in front: with `heard`, until the recording holds the note (whether
// it came); otherwise for two seconds of the recording (whether they stayed quiet). Then released,
// the sink quiet again.
bool QGives(RunningProgram& run, const Recording& recording, bool heard) {
    if (!run.toFront(run.main())) return false;
    const std::size_t before = recording.frames();
    const gui::Key q{'Q', static_cast<uint16_t>(MapVirtualKeyA('Q', MAPVK_VK_TO_VSC))};
    if (!gui::queueKeys({{q, false}})) return false;
    bool result = false;
    if (heard) {
        result = !WaitForNote(recording, before).empty();
    } else {
        gui::pumpUntil(
            [&] {
                Sleep(100);
                return recording.frames() > before + 2 * 44100;
            },
            kStepMs);
        result = FirstLoud(recording.leftFrom(before)) < 0;
    }
    gui::queueKeys({{q, true}});
    EXPECT_TRUE(WaitForQuiet(recording)) << "the note did not end";
    return result;
}

TEST(ProgramPropertiesSound, MuteOnTheInstrumentPageSilencesItAndCtrlZBringsItBack) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_properties_sound", "knob-panel.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    const Recording recording(sinkRun.raw);
    gui::Watchdog watchdog(400, "program-properties-sound");
    const std::string dumps =
        (fs::temp_directory_path() / ("tessorn_properties_sound_" + std::to_string(GetCurrentProcessId())))
            .string();
    fs::remove_all(dumps);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindow(run.main(), kPanelTitle);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << run.windowList();
    HWND painter = PaintingWindow(panel, dumps);
    ASSERT_NE(painter, nullptr);

    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before the notes";
    ASSERT_TRUE(QGives(run, recording, true)) << "no note for Q";

    // F4, the instrument from the panel's background, its function page, "Mute".
    ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
    HWND properties = WaitForTopWindow(run, "Properties");
    ASSERT_NE(properties, nullptr) << run.windowList();
    const gui::Image shown = ShownOnTop(run, properties, dumps, "properties-sound-shown");
    ASSERT_TRUE(run.toFront(run.main()) && gui::pointClient(painter, kEmptyPanel.x, kEmptyPanel.y));
    ASSERT_TRUE(gui::sendLeftButton(true) && gui::sendLeftButton(false));
    const gui::Image instrument = ChangedFrom(run, properties, dumps, shown, "properties-sound-instrument");
    ASSERT_FALSE(instrument.pixels.empty())
        << "the click on the panel did not give the window the instrument";
    ASSERT_TRUE(ClickOnTop(run, properties, kFunctionSwitch));
    const gui::Image page = ChangedFrom(run, properties, dumps, instrument, "properties-sound-page");
    ASSERT_FALSE(page.pixels.empty()) << "the function switch changed nothing";
    ASSERT_TRUE(ClickOnTop(run, properties, kInstrumentMute));
    const gui::Image muted = ChangedFrom(run, properties, dumps, page, "properties-sound-muted");
    EXPECT_FALSE(muted.pixels.empty()) << "the Mute switch did not change";
    EXPECT_TRUE(QGives(run, recording, false)) << "Q sounds with the instrument muted";

    // Ctrl+Z: the switch and the sound come back.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(Becomes(run, properties, dumps, page, "properties-sound-unmuted"))
        << "Ctrl+Z left the switch on";
    EXPECT_TRUE(QGives(run, recording, true)) << "no note for Q after Ctrl+Z";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    // A question about unsaved changes: No.
    HWND box = nullptr;
    gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (ClassOf(window) == "#32770") box = window;
            if (box == nullptr) Sleep(50);
            return box != nullptr;
        },
        3000);
    if (box != nullptr && run.toFront(box)) run.pressKey('N');
    EXPECT_EQ(run.waitForEnd(), 0u);
    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

} // namespace propertiessoundtest
