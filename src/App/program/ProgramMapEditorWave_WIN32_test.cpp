// The map editor's wave/loop page as a user meets it: tessorn.exe started with
// tests/data/display-views.ens (its "Sampler" panel window open); the sampler's menu item "Open
// Map Editor" opens the "Sample Map Editor" window on that sampler; "List" switches its page stack
// to the matrix, a click on the sampler's one zone makes that entry the current one, and the
// wave/loop page below shows its wave. A right-button drag in the wave view draws a new loop; the
// screen shows the window's back buffer, in which the loop region now covers the dragged span.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Named: the test programs compile their files together.
namespace mapeditorwavetest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - display-views.ens";
constexpr char kPanelTitle[] = "Sampler - Panel";
constexpr char kEditorTitle[] = "Sample Map Editor";
// The middle of the sampler's wave view in the client area of the window that paints the panel.
constexpr POINT kSamplerView = {110, 94};
// The header's page switch ("List", form 16) and a point of the matrix below the header (form 8's
// matrix from y 5, the header 56 high): the sampler's one entry covers every key and velocity.
constexpr POINT kPageSwitch = {418, 42};
constexpr POINT kMatrixPoint = {200, 56 + 90};
// The wave view's background as the page sets it (RGB of 0xff002954; the matrix's ground too).
constexpr uint32_t kWaveBackground = 0x002954;

// Whether a popup menu (window class "#32768") of the process is shown.
bool MenuShown(const RunningProgram& run) {
    for (HWND window : run.windows())
        if (ClassOf(window) == "#32768") return true;
    return false;
}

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

// A press and release of the left button at a point of the window's client area.
bool ClickAt(HWND window, POINT p) {
    const bool done =
        gui::pointClient(window, p.x, p.y) && gui::sendLeftButton(true) && gui::sendLeftButton(false);
    gui::pumpUntilIdle(50, 1000);
    return done;
}

// The wave view in the back buffer: the last run of rows that hold its background (the matrix
// above shares that colour, but rows without it lie between them). None: top -1.
void FindWaveView(const gui::Image& buffer, int* top, int* bottom) {
    const auto rowHas = [&](int y) {
        for (int x = 0; x < buffer.width; ++x)
            if ((buffer.at(x, y) & 0xffffff) == kWaveBackground) return true;
        return false;
    };
    *top = -1;
    *bottom = -1;
    int y = buffer.height - 1;
    while (y >= 0 && !rowHas(y))
        --y;
    if (y < 0) return;
    *bottom = y + 1;
    while (y > 0 && rowHas(y - 1))
        --y;
    *top = y;
}

// Columns from..to (excluded) of the row in the loop's orange (red well above the background's 0).
int OrangeColumns(const gui::Image& buffer, int y, int from, int to) {
    int count = 0;
    for (int x = from; x < to; ++x)
        count += ((buffer.at(x, y) >> 16) & 0xff) > 0x80 && ((buffer.at(x, y) >> 8) & 0xff) > 0x50;
    return count;
}

TEST(ProgramMapEditorWave, ARightDragInTheWaveViewDrawsTheLoopOfTheCurrentEntry) {
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    if (ProgramPath().empty() || data == nullptr)
        GTEST_SKIP() << "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    gui::Watchdog watchdog(300, "program-map-editor-wave");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_map_wave_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::create_directories(dumps);
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started =
        run.startAndSettle(ProgramPath(), {WindowsPath(std::string(data) + "/tests/data/display-views.ens")});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_TRUE(run.waitForTitle(kTitle)) << "the title reads " << run.title();

    // The sampler's menu: "Open Map Editor" is the sixth item above the last ("Properties").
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
    ASSERT_NE(painter, nullptr);
    SendMessageA(GetParent(panel), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(panel), 0);
    gui::pumpUntilIdle(50, 1000);
    ASSERT_TRUE(run.toFront(run.main()) && gui::pointClient(painter, kSamplerView.x, kSamplerView.y) &&
                gui::sendRightButton(true) && gui::sendRightButton(false));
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

    HWND editor = WaitForWindow(run, kEditorTitle);
    ASSERT_NE(editor, nullptr) << "no window titled " << kEditorTitle << run.windowList();
    HWND page = PaintingWindow(editor, dumps);
    ASSERT_NE(page, nullptr) << "the editor wrote no back buffer";
    ASSERT_TRUE(run.toFront(editor));
    ASSERT_TRUE(ClickAt(page, kPageSwitch));
    ASSERT_TRUE(ClickAt(page, kMatrixPoint));

    // The wave view of the current entry, found in the back buffer by its background.
    gui::Image shot, buffer;
    int top = -1, bottom = -1;
    gui::pumpUntil(
        [&] {
            if (gui::readPpm(QX::KGL::BackBufferDumpFile(dumps, page), &buffer) && buffer.width > 100)
                FindWaveView(buffer, &top, &bottom);
            if (top < 0) Sleep(100);
            return top >= 0;
        },
        kStepMs);
    ASSERT_GE(top, 0) << "no wave view in the editor's back buffer";
    ASSERT_GT(bottom - top, 100);
    // The entry is shown once the view draws its ruler over the background.
    const bool shown = gui::pumpUntil(
        [&] {
            if (gui::readPpm(QX::KGL::BackBufferDumpFile(dumps, page), &buffer) && buffer.height > top + 8 &&
                (buffer.at(60, top + 3 + 5) & 0xffffff) != kWaveBackground)
                return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    ASSERT_TRUE(shown) << "the wave view shows no entry after the click on the matrix";
    // The content rectangle lies 3 pixels inside the view; its wave area below the 14-pixel ruler,
    // the horizontal bar's 15 pixels at the bottom. A row near the wave area's bottom that the
    // sample (at half scale) does not reach.
    const int row = bottom - 3 - 15 - 12;
    const int from = 60, to = 260;
    EXPECT_EQ(OrangeColumns(buffer, row, 20, 400), 0) << "a loop before the drag";

    ASSERT_TRUE(gui::pointClient(page, from, row));
    gui::pumpUntilIdle(100, 500);
    Sleep(300);
    ASSERT_TRUE(gui::pointClient(page, from, row) && gui::sendRightButton(true));
    gui::pumpUntilIdle(50, 500);
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(gui::pointClient(page, from + (to - from) * i / 20, row));
        Sleep(20);
    }
    gui::pumpUntilIdle(50, 500);
    ASSERT_TRUE(gui::sendRightButton(false));
    gui::pumpUntilIdle(50, 1000);

    EXPECT_EQ(ClientWrongPixelsOnceShown(page, dumps, "program-map-editor-wave", &shot, &buffer), 0)
        << "the editor's screen differs from its back buffer";
    // The loop region spans the drag and nothing left of it.
    EXPECT_GT(OrangeColumns(buffer, row, from + 2, to - 2), (to - from) * 9 / 10);
    EXPECT_EQ(OrangeColumns(buffer, row, 20, from - 2), 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace mapeditorwavetest
