// A macro box and the snapshot selector as a user meets them: tessorn.exe started with
// tests/data/macro-panel.ens (the instrument "Macro": the framed macro "Filter" holding the toggle
// button "Bypass", the knob "Level" and the snapshot selector "Snaps" in the buttons style over the
// snapshots of slots 1, 5 and 9; its panel window open in the saved arrangement). The panel on the
// screen is its back buffer and the picture kept in tests/data (the selector's three positions
// labelled); a real click on the selector's top position recalls the snapshot of slot 1, which
// turns Level from 64 down to 10; a click inside the macro's frame then switches the button in it on
// (the kept picture of both). The program_macro_panel step runs it; without it the test skips.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Events_UIA.h"
#include "GalleryPng_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A namespace of its own: the program tests are compiled in batches, beside the other panel tests.
namespace macropaneltest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - macro-panel.ens";
constexpr char kPanelTitle[] = "Macro - Panel";

using MacroPanelRun = SinkStepRun;

MacroPanelRun Prerequisites() {
    return SinkStepPrerequisites("program_macro_panel", "macro-panel.ens");
}

TEST(ProgramMacroPanel, AClickInTheMacroReachesItsButtonAndTheSelectorRecallsASnapshot) {
    const MacroPanelRun macroRun = Prerequisites();
    if (!macroRun.skip.empty()) GTEST_SKIP() << macroRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(400, "program-macro-panel");
    const std::string dumps =
        (fs::temp_directory_path() / ("tessorn_macro_buffers_" + std::to_string(GetCurrentProcessId())))
            .string();
    fs::remove_all(dumps);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());

    RunningProgram run;
    const std::string started = run.startAndSettle(macroRun.program, {macroRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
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
    HWND painter = PaintingWindow(panel, dumps);
    ASSERT_NE(painter, nullptr) << "the panel window wrote no back buffer";

    gui::Image shot, opened;
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-macro-panel", &shot, &opened), 0);
    ExpectKeptPicture(macroRun.data, shot, "macro-panel.png");

    // Each click changes the part of the panel that shows its control's value, on the screen as in
    // the back buffer; the other control's part stays as it was.
    constexpr RECT kButton = {24, 60, 56, 84}; // the button inside the macro's frame
    constexpr RECT kLevel = {100, 44, 148, 96};
    const struct Click {
        const char* change;
        POINT at; // in the panel's client area
        RECT showing;
        RECT unchanged;
    } clicks[] = {
        {"the snapshot of slot 1 recalled by the selector's top position", {219, 55}, kLevel, kButton},
        {"the button in the macro switched on", {39, 74}, kButton, kLevel},
    };
    gui::Image before = opened;
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.change);
        gui::Image after;
        bool changed = false;
        // A click lost on the busy machine (the first press on a window of another process can be) is
        // made again, apart from the one before, so that no two make a double click.
        for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
            ASSERT_TRUE(run.toFront(run.main()));
            ASSERT_TRUE(gui::pointClient(painter, click.at.x, click.at.y));
            Sleep(GetDoubleClickTime() + 100);
            ASSERT_TRUE(gui::clickClient(painter, click.at.x, click.at.y));
            // The press draws a pressed look before the release settles the value: the picture is
            // taken once two looks in a row agree.
            gui::Image last;
            changed = gui::pumpUntil(
                [&] {
                    last = after;
                    gui::Image screen;
                    if (ClientWrongPixelsOnceShown(painter, dumps, "program-macro-panel-click", &screen,
                                                   &after) != 0)
                        after = {};
                    if (!after.pixels.empty() && after.pixels == last.pixels &&
                        !SameInside(after, before, click.showing)) {
                        shot = screen;
                        return true;
                    }
                    Sleep(300);
                    return false;
                },
                5000);
        }
        ASSERT_TRUE(changed) << "the control shows the same value";
        EXPECT_TRUE(SameInside(after, before, click.unchanged)) << "the other control changed too";
        before = after;
    }
    ExpectKeptPicture(macroRun.data, shot, "macro-panel-clicked.png");

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    std::error_code ignored;
    fs::remove_all(dumps, ignored);
}

} // namespace macropaneltest
