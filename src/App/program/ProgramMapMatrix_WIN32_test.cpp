// The sample map editor's matrix page as a user meets it: tessorn.exe started with
// tests/data/display-views.ens, F7 opens the "Sample Map Editor" window, a click on the header's
// page switch shows the matrix page; the screen shows the window's back buffer, and the matrix page
// (found by the matrix's ground colour) looks as tests/data/map-matrix.png keeps it. "Open Map
// Editor" in the menu of the sampler's view opens the editor on the sampler; three WAV files dropped from the
// shell on the matrix's keyboard over key 48 become three velocity layers there
// (tests/data/map-matrix-layers.png).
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
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The shell's drop of ProgramEnsemblePanel_WIN32_test.cpp: a DROPFILES block posted with WM_DROPFILES.
namespace ensemblepaneltest {
void* PostFilesDropped(HWND window, POINT point, const std::vector<std::string>& names);
void FreeDroppedBlock(HWND window, void* block);
} // namespace ensemblepaneltest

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

// The sampler's panel window and the middle of its wave view (as the Akai import test finds them).
constexpr char kPanelTitle[] = "Sampler - Panel";
constexpr POINT kSamplerView = {110, 94};
// Key 48 on the keyboard of the centred matrix, in the page: the matrix's viewport starts at 9, the
// centred keyboard is scrolled by 170 pixels, a key is 6 wide; the keyboard strip's rows are 128 to
// 168.
constexpr POINT kKey48InPage = {9 - 170 + 48 * 6 + 3, 150};

// A mono 16-bit WAV of a square wave at the rate, half a second.
void WriteWav(const fs::path& file, int period) {
    const int rate = 44100, frames = rate / 2;
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + frames * 2);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(frames * 2);
    for (int i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>((i / (period / 2)) % 2 == 0 ? 8000 : -8000));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The bounding box of the first band of rows (from the top) that hold the matrix's ground colour:
// the matrix control (its bars and keyboard lie inside it); the wave view below it shares the
// colour.
RECT GroundBox(const gui::Image& image) {
    RECT box = {INT_MAX, INT_MAX, -1, -1};
    for (int y = 0; y < image.height; ++y) {
        bool any = false;
        for (int x = 0; x < image.width; ++x)
            if ((image.at(x, y) & 0xffffffu) == kMatrixGround) {
                any = true;
                box.left = std::min<LONG>(box.left, x);
                box.right = std::max<LONG>(box.right, x + 1);
            }
        if (any) {
            box.top = std::min<LONG>(box.top, y);
            box.bottom = y + 1;
        } else if (box.bottom >= 0) {
            break;
        }
    }
    return box;
}

// The matrix page cut out of the window's picture by the matrix's ground; false when it is not
// there whole.
bool PageOf(const gui::Image& shot, gui::Image* page, POINT* origin) {
    const RECT box = GroundBox(shot);
    if (box.right - box.left != kMatrixInPage.right - kMatrixInPage.left ||
        box.bottom - box.top != kMatrixInPage.bottom - kMatrixInPage.top)
        return false;
    origin->x = box.left - kMatrixInPage.left;
    origin->y = box.top - kMatrixInPage.top;
    if (origin->x < 0 || origin->y < 0 || origin->x + kPageWidth > shot.width ||
        origin->y + kPageHeight > shot.height)
        return false;
    page->width = kPageWidth;
    page->height = kPageHeight;
    page->pixels.clear();
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x)
            page->pixels.push_back(shot.at(origin->x + x, origin->y + y));
    return true;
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
    gui::Image page;
    POINT origin = {};
    ASSERT_TRUE(PageOf(shot, &page, &origin));
    ExpectKeptPicture(data, page, "map-matrix.png");

    PostMessageA(editor, WM_CLOSE, 0, 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(ProgramMapMatrix, FilesDroppedOnTheKeyboardBecomeVelocityLayers) {
    const char* data = std::getenv("TESSORN_TEST_DATA");
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    if (ProgramPath().empty() || data == nullptr)
        GTEST_SKIP() << "TESSORN_PROGRAM and TESSORN_TEST_DATA name the program and the source tree";
    gui::Watchdog watchdog(300, "program-map-matrix-drop");
    const fs::path folder =
        fs::temp_directory_path() / ("tessorn_map_drop_" + std::to_string(GetCurrentProcessId()));
    const std::string dumps = (folder / "buffers").string();
    fs::remove_all(folder);
    fs::create_directories(dumps);
    std::vector<std::string> files;
    for (const auto& [name, period] :
         {std::pair<const char*, int>{"p.wav", 200}, {"m.wav", 100}, {"f.wav", 50}}) {
        WriteWav(folder / name, period);
        files.push_back((folder / name).string());
    }
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started =
        run.startAndSettle(ProgramPath(), {WindowsPath(std::string(data) + "/tests/data/display-views.ens")});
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
    ASSERT_NE(panelPainter, nullptr);
    SendMessageA(GetParent(panel), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(panel), 0);
    gui::pumpUntilIdle(50, 1000);
    ASSERT_TRUE(run.toFront(run.main()));
    // The sampler's menu: "Open Map Editor" is six items above the last ("Properties").
    ASSERT_TRUE(gui::pointClient(panelPainter, kSamplerView.x, kSamplerView.y) &&
                gui::sendRightButton(true) && gui::sendRightButton(false));
    ASSERT_TRUE(gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (ClassOf(window) == "#32768") return true;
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
    ASSERT_NE(editor, nullptr) << "\"Open Map Editor\" opened no window titled " << kEditorTitle
                               << run.windowList();
    HWND painter = PaintingWindow(editor, dumps);
    ASSERT_NE(painter, nullptr) << "the editor wrote no back buffer";
    ASSERT_TRUE(gui::pointClient(painter, kPageSwitch.x, kPageSwitch.y) && gui::sendLeftButton(true) &&
                gui::sendLeftButton(false));
    gui::Image shot, buffer, page;
    POINT origin = {};
    ASSERT_TRUE(gui::pumpUntil(
        [&] {
            if (ClientWrongPixelsOnceShown(painter, dumps, "program-map-matrix-drop", &shot, &buffer) != 0)
                return false;
            if (PageOf(buffer, &page, &origin)) return true;
            Sleep(100);
            return false;
        },
        kStepMs))
        << "no matrix page on the screen";

    void* block = ensemblepaneltest::PostFilesDropped(
        painter, POINT{origin.x + kKey48InPage.x, origin.y + kKey48InPage.y}, files);
    ASSERT_NE(block, nullptr);
    const gui::Image before = page;
    const bool changed = gui::pumpUntil(
        [&] {
            if (ClientWrongPixelsOnceShown(painter, dumps, "program-map-matrix-drop", &shot, &buffer) == 0 &&
                PageOf(buffer, &page, &origin) && !(page.pixels == before.pixels))
                return true;
            Sleep(100);
            return false;
        },
        kStepMs);
    ensemblepaneltest::FreeDroppedBlock(painter, block);
    ASSERT_TRUE(changed) << "the drop changed nothing on the matrix page";
    // Settled: the screen is the back buffer, and the page holds the three layers.
    ASSERT_EQ(ClientWrongPixelsOnceShown(painter, dumps, "program-map-matrix-drop", &shot, &buffer), 0);
    ASSERT_TRUE(PageOf(shot, &page, &origin));
    ExpectKeptPicture(data, page, "map-matrix-layers.png");

    PostMessageA(editor, WM_CLOSE, 0, 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace mapmatrixtest
