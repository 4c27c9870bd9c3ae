// The snapshot window's Compare and Default switches, its step keys and its own settings as a user
// meets them: tessorn.exe started with a copy of tests/data/knob-panel.ens. A snapshot is stored and
// the level knob pulled down; Compare on shows the stored snapshot (the knob back in the panel's
// picture), Compare off the edit again; Escape in the name edit stores nothing; a second snapshot
// is stored and the Up and Down keys recall one and the other; Default puts the knob to its
// default. The link switch switched off and the Name column widened are written to the settings
// when the program quits, and the column is as wide again at the next start. Every screen equals its
// back buffer. The program_snapshots_compare step runs it.
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

// Named: the test programs compile their files together.
namespace snapshotcomparetest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

using namespace knobpanel;
// The snapshot window's switches, the list's title row with the edge of the Name column (the
// settings make it 100 pixels wide: its edge lies 20 + 3 + 100 pixels right of the list's
// viewport, which begins at 9) and the list's rows.
constexpr POINT kCompareSwitch = {37, 75};
constexpr POINT kDefaultSwitch = {104, 75};
constexpr POINT kLinkSwitch = {151, 16};
constexpr POINT kNameColumnEdge = {133, 231};
constexpr int kWidened = 30;
constexpr RECT kTitleRow = {7, 225, 201, 237};
constexpr RECT kRows = {7, 240, 201, 414};
// The form's height at which the list is hidden.
constexpr int kLowHeight = 260;

// The window's picture once the screen shows its back buffer and the picture fulfils the wish.
gui::Image ShownWhen(HWND painter, const std::string& dumps, const std::string& name,
                     const std::function<bool(const gui::Image&)>& wish) {
    gui::Image shot, shown;
    gui::pumpUntil(
        [&] {
            const bool equal = ClientWrongPixelsOnceShown(painter, dumps, name, &shot, &shown) == 0;
            if (equal && wish(shown)) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    return shown;
}

gui::Image Shown(HWND painter, const std::string& dumps, const std::string& name) {
    gui::Image shot, shown;
    EXPECT_EQ(ClientWrongPixelsOnceShown(painter, dumps, name, &shot, &shown), 0) << name;
    return shown;
}

class Session {
public:
    // Starts the program with the ensemble and waits for its title; started says what went wrong.
    Session(const std::string& ensemble, const std::string& dumps) : mDumps(dumps) {
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
        started = run.startAndSettle(ProgramPath(), {ensemble});
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
        if (started.empty() && !run.waitForTitle(kTitle)) started = "the title reads " + run.title();
    }
    // The snapshot window's painter, activated; F6 first unless the window shows already. Null
    // (with a failure) when it does not come.
    HWND ShowSnapshots() {
        HWND snapshots = FindChildWindow(run.main(), kSnapshotsTitle);
        if (snapshots == nullptr) {
            EXPECT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F6));
            snapshots = WaitForChildWindow(run.main(), kSnapshotsTitle);
        }
        EXPECT_NE(snapshots, nullptr) << "F6 showed no snapshot window" << run.windowList();
        HWND painter = snapshots != nullptr ? PaintingWindow(snapshots, mDumps) : nullptr;
        EXPECT_NE(painter, nullptr);
        if (painter != nullptr) {
            EXPECT_TRUE(ActivateChild(run.main(), painter));
        }
        return painter;
    }
    // Quits; a changed document is not saved.
    DWORD Quit() {
        const bool changed = run.title() != kTitle;
        PostMessageA(run.main(), WM_CLOSE, 0, 0);
        if (HWND box = changed ? run.waitForDialog("Tessorn 4") : nullptr) {
            run.toFront(box);
            run.pressKey('N');
        }
        return run.waitForEnd();
    }
    RunningProgram run;
    std::string started;

private:
    std::string mDumps;
};

// A folder of the test's own with a copy of tests/data/knob-panel.ens and a folder for the back
// buffers; removed at the end.
struct Workspace {
    explicit Workspace(const std::string& name, const char* data = std::getenv("TESSORN_TEST_DATA"))
        : folder(fs::temp_directory_path() / (name + std::to_string(GetCurrentProcessId()))),
          dumps((folder / "dumps").string()), copy((folder / "knob-panel.ens").string()) {
        fs::remove_all(folder);
        fs::create_directories(folder / "dumps");
        copied = CopyFileA(WindowsPath(std::string(data) + "/tests/data/knob-panel.ens").c_str(),
                           copy.c_str(), FALSE) != 0;
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::string dumps, copy;
    bool copied = false;
};

// Why the steps cannot run here, or empty.
std::string SkipReason() {
    if (!gui::displayAvailable()) return "needs the run's display";
    if (ProgramPath().empty() || std::getenv("TESSORN_TEST_DATA") == nullptr)
        return "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    return {};
}

TEST(ProgramSnapshotsCompare, CompareDefaultStepKeysAndTheWindowsOwnSettings) {
    if (const std::string skip = SkipReason(); !skip.empty()) GTEST_SKIP() << skip;
    ResetSnapshotWindowSettings(100);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(580, "program-snapshots-compare");
    const Workspace workspace("tessorn_snapshots_compare_");
    ASSERT_TRUE(workspace.copied);
    const std::string& dumps = workspace.dumps;
    const std::string& copy = workspace.copy;

    gui::Image beforeQuit;
    {
        Session session(copy, dumps);
        RunningProgram& run = session.run;
        ASSERT_EQ(session.started, "");
        HWND panel = WaitForChildWindow(run.main(), kPanelTitle);
        ASSERT_NE(panel, nullptr) << "no panel window" << run.windowList();
        HWND panelPainter = PaintingWindow(panel, dumps);
        ASSERT_NE(panelPainter, nullptr);
        const gui::Image opened = Shown(panelPainter, dumps, "snapshots-compare-panel");
        const auto knobLike = [&](const gui::Image& other) {
            return [&other](const gui::Image& shown) { return SameInside(shown, other, kLevelKnobArea); };
        };

        HWND painter = session.ShowSnapshots();
        ASSERT_NE(painter, nullptr);
        const gui::Image empty = Shown(painter, dumps, "snapshots-compare-window");
        const auto differsFrom = [](const gui::Image& other) {
            return [&other](const gui::Image& shown) { return !(shown.pixels == other.pixels); };
        };

        // The opened panel stored as the first snapshot.
        ASSERT_TRUE(run.toFront(run.main()) && ClickAt(painter, kAppendSwitch));
        const gui::Image editing = ShownWhen(painter, dumps, "snapshots-compare-editing", differsFrom(empty));
        ASSERT_FALSE(editing.pixels == empty.pixels) << "APPEND opened no name edit";
        ASSERT_TRUE(run.pressKey(VK_RETURN));
        const gui::Image stored =
            ShownWhen(painter, dumps, "snapshots-compare-stored", [&](const gui::Image& s) {
                return !(s.pixels == editing.pixels) && !(s.pixels == empty.pixels);
            });
        ASSERT_FALSE(stored.pixels == editing.pixels) << "Return stored nothing";
        ASSERT_TRUE(run.waitForTitle(std::string(kTitle) + " *")) << "no snapshot stored: " << run.title();

        // The level knob pulled down.
        ASSERT_TRUE(ActivateChild(run.main(), panelPainter) && run.toFront(run.main()));
        ASSERT_TRUE(Drag(panelPainter, kLevelKnob, POINT{kLevelKnob.x, kLevelKnob.y + 200}));
        const gui::Image turned = Shown(panelPainter, dumps, "snapshots-compare-turned");
        ASSERT_FALSE(SameInside(turned, opened, kLevelKnobArea)) << "the level knob did not turn";

        // Compare on: the stored snapshot is on the panel; off: the edit again.
        ASSERT_TRUE(ActivateChild(run.main(), painter) && run.toFront(run.main()));
        ASSERT_TRUE(ClickAt(painter, kCompareSwitch));
        Shown(painter, dumps, "snapshots-compare-on");
        const gui::Image compared =
            ShownWhen(panelPainter, dumps, "snapshots-compare-panel-on", knobLike(opened));
        EXPECT_TRUE(SameInside(compared, opened, kLevelKnobArea))
            << "Compare on did not show the stored knob";
        ASSERT_TRUE(ActivateChild(run.main(), painter) && run.toFront(run.main()));
        ASSERT_TRUE(ClickAt(painter, kCompareSwitch));
        const gui::Image edited =
            ShownWhen(panelPainter, dumps, "snapshots-compare-panel-off", knobLike(turned));
        EXPECT_TRUE(SameInside(edited, turned, kLevelKnobArea)) << "Compare off did not bring the edit back";
        const gui::Image compareOff = Shown(painter, dumps, "snapshots-compare-off");

        // Escape in the name edit stores nothing: the rows are as they were.
        ASSERT_TRUE(ActivateChild(run.main(), painter) && run.toFront(run.main()));
        ASSERT_TRUE(ClickAt(painter, kAppendSwitch));
        const gui::Image naming =
            ShownWhen(painter, dumps, "snapshots-compare-naming", differsFrom(compareOff));
        ASSERT_FALSE(SameInside(naming, compareOff, kRows)) << "APPEND opened no name edit";
        ASSERT_TRUE(run.pressKey(VK_ESCAPE));
        const gui::Image escaped =
            ShownWhen(painter, dumps, "snapshots-compare-escaped",
                      [&](const gui::Image& s) { return SameInside(s, compareOff, kRows); });
        EXPECT_TRUE(SameInside(escaped, compareOff, kRows)) << "Escape left the rows changed";

        // The pulled-down knob stored as the second snapshot; Up recalls the first, Down the second.
        ASSERT_TRUE(ClickAt(painter, kAppendSwitch));
        const gui::Image second = ShownWhen(painter, dumps, "snapshots-compare-second", differsFrom(escaped));
        ASSERT_TRUE(run.pressKey(VK_RETURN));
        ShownWhen(painter, dumps, "snapshots-compare-stored-second", differsFrom(second));
        ASSERT_TRUE(run.pressKey(VK_UP));
        const gui::Image up = ShownWhen(panelPainter, dumps, "snapshots-compare-up", knobLike(opened));
        EXPECT_TRUE(SameInside(up, opened, kLevelKnobArea)) << "Up did not recall the first snapshot";
        ASSERT_TRUE(ActivateChild(run.main(), painter) && run.toFront(run.main()));
        ASSERT_TRUE(run.pressKey(VK_DOWN));
        const gui::Image down = ShownWhen(panelPainter, dumps, "snapshots-compare-down", knobLike(turned));
        EXPECT_TRUE(SameInside(down, turned, kLevelKnobArea)) << "Down did not recall the second snapshot";

        // Default: the knob leaves its lowest position for its default.
        ASSERT_TRUE(ActivateChild(run.main(), painter) && run.toFront(run.main()));
        ASSERT_TRUE(ClickAt(painter, kDefaultSwitch));
        const gui::Image defaults =
            ShownWhen(panelPainter, dumps, "snapshots-compare-default",
                      [&](const gui::Image& s) { return !SameInside(s, turned, kLevelKnobArea); });
        EXPECT_FALSE(SameInside(defaults, turned, kLevelKnobArea)) << "Default did not move the knob";

        // The link switch off (it looks the same either way: the settings tell) and the Name
        // column 30 pixels wider.
        ASSERT_TRUE(ActivateChild(run.main(), painter) && run.toFront(run.main()));
        ASSERT_TRUE(ClickAt(painter, kLinkSwitch));
        const gui::Image unlinked = Shown(painter, dumps, "snapshots-compare-unlinked");
        ASSERT_TRUE(Drag(painter, kNameColumnEdge, POINT{kNameColumnEdge.x + kWidened, kNameColumnEdge.y}));
        beforeQuit = ShownWhen(painter, dumps, "snapshots-compare-widened",
                               [&](const gui::Image& s) { return !SameInside(s, unlinked, kTitleRow); });
        ASSERT_FALSE(SameInside(beforeQuit, unlinked, kTitleRow)) << "the Name column kept its width";

        EXPECT_EQ(session.Quit(), 0u) << run.windowList();
    }
    EXPECT_EQ(ReadUserSetting("SnapShot WndProp NameColumnWidth"), std::to_string(100 + kWidened));
    EXPECT_EQ(ReadUserSetting("SnapShot ContentProp SnapLink"), "0");
    EXPECT_EQ(ReadUserSetting("SnapShot WndProp Visible"), "1");

    // The next start: the window, opened again, has the wider Name column.
    {
        Session session(copy, dumps);
        RunningProgram& run = session.run;
        ASSERT_EQ(session.started, "");
        HWND painter = session.ShowSnapshots();
        ASSERT_NE(painter, nullptr);
        const gui::Image again =
            ShownWhen(painter, dumps, "snapshots-compare-again",
                      [&](const gui::Image& s) { return SameInside(s, beforeQuit, kTitleRow); });
        EXPECT_TRUE(SameInside(again, beforeQuit, kTitleRow)) << "the Name column's width was not kept";

        EXPECT_EQ(session.Quit(), 0u) << run.windowList();
    }
}

// The snapshot window's client area made 260 pixels high (the window placed as a user's drag of its
// lower edge leaves it): the list is hidden, only the frame's background is left where its title
// row and rows were, and the screen equals the back buffer. The program_snapshots_low step runs it.
TEST(ProgramSnapshotsLow, ALowWindowHidesTheList) {
    if (const std::string skip = SkipReason(); !skip.empty()) GTEST_SKIP() << skip;
    ResetSnapshotWindowSettings(100);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(300, "program-snapshots-low");
    const Workspace workspace("tessorn_snapshots_low_");
    ASSERT_TRUE(workspace.copied);
    const std::string& dumps = workspace.dumps;
    const std::string& copy = workspace.copy;
    {
        Session session(copy, dumps);
        RunningProgram& run = session.run;
        ASSERT_EQ(session.started, "");
        HWND painter = session.ShowSnapshots();
        ASSERT_NE(painter, nullptr);
        const gui::Image opened = Shown(painter, dumps, "snapshots-low-opened");
        ASSERT_GT(opened.height, kLowHeight);

        HWND child = MdiChildOf(run.main(), painter);
        ASSERT_NE(child, nullptr);
        RECT client{}, frame{};
        ASSERT_TRUE(GetClientRect(child, &client) && GetWindowRect(child, &frame));
        ASSERT_TRUE(SetWindowPos(child, nullptr, 0, 0, frame.right - frame.left,
                                 frame.bottom - frame.top - (client.bottom - kLowHeight),
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        const auto listGone = [](const gui::Image& s) {
            if (s.height != kLowHeight) return false;
            for (int y = kTitleRow.top; y < kLowHeight - 2; ++y)
                for (int x = kTitleRow.left; x < kTitleRow.right; ++x)
                    if (s.at(x, y) != s.at(kTitleRow.left, kTitleRow.top)) return false;
            return true;
        };
        const gui::Image low = ShownWhen(painter, dumps, "snapshots-low", listGone);
        EXPECT_EQ(low.height, kLowHeight);
        EXPECT_TRUE(listGone(low)) << "the list is still shown on a form 260 pixels high";
        gui::Image shot, shown;
        EXPECT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "snapshots-low-final", &shot, &shown), 0);
        EXPECT_EQ(session.Quit(), 0u) << run.windowList();
    }
}

} // namespace snapshotcomparetest
