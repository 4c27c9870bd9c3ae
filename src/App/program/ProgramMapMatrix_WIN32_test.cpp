// The sample map editor's matrix page as a user meets it: tessorn.exe started with
// tests/data/display-views.ens, F7 opens the "Sample Map Editor" window, a click on the header's
// page switch shows the matrix page; the screen shows the window's back buffer, and the matrix page
// (found by the matrix's ground colour) looks as tests/data/map-matrix.png keeps it.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

// Named: the test programs compile their files together.
namespace mapmatrixtest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - display-views.ens";
constexpr char kEditorTitle[] = "Sample Map Editor";
// The header's page switch (form 16, control 30) in the window's client area.
constexpr POINT kPageSwitch = {418, 42};
// The matrix page: its size, and where the matrix's ground shows in it (the matrix at 6, 5 to 449,
// 187 under the page's two edge lines).
constexpr int kPageWidth = 455, kPageHeight = 219;
constexpr RECT kMatrixInPage = {7, 6, 449, 187};
constexpr uint32_t kMatrixGround = 0x002954u;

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

// The bounding box of the pixels of the matrix's ground colour: the matrix control (its bars and
// keyboard lie inside it).
RECT GroundBox(const gui::Image& image) {
    RECT box = {INT_MAX, INT_MAX, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if ((image.at(x, y) & 0xffffffu) == kMatrixGround) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

TEST(ProgramMapMatrix, F7AndThePageSwitchShowTheMatrixPage) {
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    if (ProgramPath().empty() || data == nullptr)
        GTEST_SKIP() << "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    gui::Watchdog watchdog(300, "program-map-matrix");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_map_matrix_" + std::to_string(GetCurrentProcessId()));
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

    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(run.pressKey(VK_F7));
    HWND editor = WaitForWindow(run, kEditorTitle);
    ASSERT_NE(editor, nullptr) << "F7 opened no window titled " << kEditorTitle << run.windowList();
    HWND painter = PaintingWindow(editor, dumps);
    ASSERT_NE(painter, nullptr) << "the editor wrote no back buffer";
    ASSERT_TRUE(gui::pointClient(painter, kPageSwitch.x, kPageSwitch.y) && gui::sendLeftButton(true) &&
                gui::sendLeftButton(false));
    gui::pumpUntilIdle(50, 1000);

    // The matrix shown: the screen equals the back buffer, and the buffer holds the matrix.
    gui::Image shot, buffer;
    RECT box = {};
    const bool shown = gui::pumpUntil(
        [&] {
            if (ClientWrongPixelsOnceShown(painter, dumps, "program-map-matrix", &shot, &buffer) != 0)
                return false;
            box = GroundBox(buffer);
            if (box.right - box.left == kMatrixInPage.right - kMatrixInPage.left) return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    ASSERT_TRUE(shown) << "no matrix on the screen, or the screen differs from the back buffer";
    EXPECT_EQ(box.bottom - box.top, kMatrixInPage.bottom - kMatrixInPage.top);

    // The page around the matrix, as kept.
    const int left = box.left - kMatrixInPage.left, top = box.top - kMatrixInPage.top;
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    ASSERT_LE(left + kPageWidth, shot.width);
    ASSERT_LE(top + kPageHeight, shot.height);
    gui::Image page;
    page.width = kPageWidth;
    page.height = kPageHeight;
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x)
            page.pixels.push_back(shot.at(left + x, top + y));
    ExpectKeptPicture(data, page, "map-matrix.png");

    PostMessageA(editor, WM_CLOSE, 0, 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace mapmatrixtest
