// The sample map editor as a user opens it: tessorn.exe started with tests/data/display-views.ens
// (its "Sampler" panel window open); the sampler's menu item "Open Map Editor" opens the window
// "Sample Map Editor" on that sampler, its screen equals its back buffer, F7 (View > "Hide Map
// Editor") hides it and F7 shows it again.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

// Named: the test programs compile their files together.
namespace mapeditortest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - display-views.ens";
constexpr char kPanelTitle[] = "Sampler - Panel";
constexpr char kEditorTitle[] = "Sample Map Editor";
// The middle of the sampler's wave view in the client area of the window that paints the panel.
constexpr POINT kSamplerView = {110, 94};

// The process's top-level window with the title, shown or not; null when there is none.
HWND EditorWindow(RunningProgram& run, bool visible) {
    HWND found = nullptr;
    gui::pumpUntil(
        [&] {
            found = nullptr;
            for (HWND window : run.windows())
                if (TitleOf(window) == kEditorTitle) found = window;
            if ((found != nullptr) != visible) Sleep(50);
            return (found != nullptr) == visible;
        },
        kStepMs);
    return found;
}

// Whether a popup menu (window class "#32768") of the process is shown.
bool MenuShown(const RunningProgram& run) {
    for (HWND window : run.windows())
        if (ClassOf(window) == "#32768") return true;
    return false;
}

HWND SamplerPainter(RunningProgram& run, const std::string& dumps) {
    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindow(run.main(), kPanelTitle);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    return panel != nullptr ? PaintingWindow(panel, dumps) : nullptr;
}

TEST(ProgramMapEditor, TheSamplersMenuOpensItsMapEditorAndF7HidesAndShowsIt) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_map_editor", "display-views.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(300, "program-map-editor");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_map_editor_program_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();
    HWND painter = SamplerPainter(run, dumps);
    ASSERT_NE(painter, nullptr) << "no painted panel window titled " << kPanelTitle << run.windowList();
    EXPECT_EQ(EditorWindow(run, false), nullptr) << "the editor is open before it was asked for";

    for (HWND panel = painter; panel != nullptr; panel = GetParent(panel))
        if (TitleOf(panel) == kPanelTitle) {
            SendMessageA(GetParent(panel), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(panel), 0);
            break;
        }
    gui::pumpUntilIdle(50, 1000);
    ASSERT_TRUE(run.toFront(run.main()));
    // The right button on the view, then "Open Map Editor" by its keys: from the last item
    // ("Properties") up past the structure's line, "AKAI Import", "Replace Sample...", "Add
    // Sample..." and "Load Map...".
    ASSERT_TRUE(gui::pointClient(painter, kSamplerView.x, kSamplerView.y) && gui::sendRightButton(true) &&
                gui::sendRightButton(false));
    ASSERT_TRUE(gui::pumpUntil(
        [&] {
            if (MenuShown(run)) return true;
            Sleep(50);
            return false;
        },
        kStepMs))
        << "no menu came up" << run.windowList();
    ASSERT_TRUE(run.pressKey(VK_END));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(run.pressKey(VK_UP));
    ASSERT_TRUE(run.pressKey(VK_RETURN));
    HWND editor = EditorWindow(run, true);
    ASSERT_NE(editor, nullptr) << "no window titled " << kEditorTitle << run.windowList();
    HWND page = PaintingWindow(editor, dumps);
    ASSERT_NE(page, nullptr) << "the editor wrote no back buffer";
    gui::Image shot, buffer;
    EXPECT_EQ(ClientWrongPixelsOnceShown(page, dumps, "program-map-editor", &shot, &buffer), 0)
        << "the editor's screen differs from its back buffer";
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_GE(client.right - client.left, 500) << "the window is not as wide as its forms";

    // F7: View > "Hide Map Editor", then "Show Map Editor" (the window is kept, only hidden).
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(run.pressKey(VK_F7));
    EXPECT_EQ(EditorWindow(run, false), nullptr) << "F7 left the editor shown";
    EXPECT_TRUE(IsWindow(editor)) << "hiding destroyed the window";
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(run.pressKey(VK_F7));
    EXPECT_EQ(EditorWindow(run, true), editor) << "F7 did not show the same window again";

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace mapeditortest
