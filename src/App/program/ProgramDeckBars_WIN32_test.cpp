// The player and recorder bars as a user meets them: tessorn.exe started with
// tests/data/deck-bars.ens (an Audio In module wired to an Audio Out, and the "Sine" instrument),
// Ctrl+F2 shows the "Player" bar, whose screen equals its back buffer; its "..." switch opens the
// file dialog, which takes tests/data/display-views.wav (sox's 441 Hz sine) by keys; Play and Stop
// drive the player. Ctrl+F3 shows the "Recorder" bar, whose screen
// equals its back buffer too.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Events_UIA.h"
#include "tests/data/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Named: the test programs compile their files together.
namespace deckbarstest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - deck-bars.ens";
// Form 2: the middles of "...", Play and Stop.
constexpr POINT kPlayerChoose = {47, 12}, kPlayerPlay = {24, 32}, kPlayerStop = {112, 32};

void StoreFolder(const char* name, const std::string& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string value = folder + "\\";
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// The process's visible top-level window with the title; null after the step's time.
HWND WaitForWindow(RunningProgram& run, const std::string& title) {
    HWND found = nullptr;
    gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (TitleOf(window) == title) found = window;
            if (found == nullptr) Sleep(50);
            return found != nullptr;
        },
        kStepMs);
    return found;
}

// The main window in front, then Ctrl and the function key: the bar of the title, shown.
HWND ShowBar(RunningProgram& run, uint16_t key, const char* title) {
    if (!run.toFront(run.main()) || !run.pressChord({VK_CONTROL}, key)) return nullptr;
    return WaitForWindow(run, title);
}

// The bar brought above the main window first (Wine without a window manager raises an activated
// main window above the windows it owns), then the left button at the point.
bool Click(RunningProgram& run, HWND window, POINT at) {
    const bool clicked = run.toFront(window) && gui::pointClient(window, at.x, at.y) &&
                         gui::sendLeftButton(true) && gui::sendLeftButton(false);
    gui::pumpUntilIdle(50, 1000);
    return clicked;
}

TEST(ProgramDeckBars, TheBarsShowAndThePlayerTakesAFileFromItsDialog) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_deck_bars", "deck-bars.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-deck-bars");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_deck_bars_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    const fs::path records = folder / "records";
    fs::remove_all(folder);
    fs::create_directories(dumps);
    fs::create_directories(records);
    StoreFolder("AudioWorkDir", records.string());
    if (HasFatalFailure()) return;
    const Recording recording(sinkRun.raw);

    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    // Ctrl+F2: the player bar, as its back buffer shows it.
    HWND player = ShowBar(run, VK_F2, "Player");
    ASSERT_NE(player, nullptr) << "Ctrl+F2 showed no player bar" << run.windowList();
    gui::Image shot, buffer;
    EXPECT_EQ(ClientWrongPixelsOnceShown(player, dumps, "program-player-bar", &shot, &buffer), 0)
        << "the player bar's screen differs from its back buffer";

    // "..." opens the file dialog; the sample's path and Enter choose it.
    ASSERT_TRUE(Click(run, player, kPlayerChoose));
    HWND dialog = WaitForWindow(run, "Select an Audio File...");
    ASSERT_NE(dialog, nullptr) << "no open dialog" << run.windowList();
    run.toFront(dialog);
    ASSERT_TRUE(gui::typeText(WindowsPath(sinkRun.data + "/tests/data/display-views.wav")) &&
                run.pressKey(VK_RETURN));
    ASSERT_TRUE(run.waitUntilGone(dialog)) << "the open dialog stayed" << run.windowList();
    ASSERT_TRUE(WaitForQuiet(recording)) << "the sink is not quiet before Play";

    // Play, then Stop. (Whether the player's sound reaches the sound card is not checked yet: the
    // fixture's Audio In module does not pass it on.)
    ASSERT_TRUE(Click(run, player, kPlayerPlay));
    Sleep(1000);
    ASSERT_TRUE(Click(run, player, kPlayerStop));

    // Ctrl+F3: the recorder bar, as its back buffer shows it.
    HWND recorder = ShowBar(run, VK_F3, "Recorder");
    ASSERT_NE(recorder, nullptr) << "Ctrl+F3 showed no recorder bar" << run.windowList();
    EXPECT_EQ(ClientWrongPixelsOnceShown(recorder, dumps, "program-recorder-bar", &shot, &buffer), 0)
        << "the recorder bar's screen differs from its back buffer";
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    run.waitForEnd();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace deckbarstest
