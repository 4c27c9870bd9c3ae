// A picture from a file as a user chooses it: tessorn.exe started with tests/data/picture-panel.ens;
// F4 shows the properties window, a click on the panel's Picture control gives it the control's
// function page, whose "Select Picture" menu offers " -> Open from file..."; the file dialog "Load
// Image File" takes the TGA that convert made (TESSORN_PANEL_PICTURE) by keys, the "Picture
// Properties" dialog that follows is closed, and the panel shows every pixel of the picture (the
// screen equals the panel's back buffer). Ctrl+Z takes the picture away again. The
// program_picture_file step runs it.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "ProgramPropertiesWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Named: the test programs compile their files together.
namespace picturefiletest {

using namespace tessorn::testing::program;
using namespace tessorn::testing::program::properties;

constexpr char kPanelTitle[] = "Picture - Panel";
// Inside the Picture control (32 by 32 at 8, 28 of the instrument's box).
constexpr POINT kPictureControl = {26, 46};
// The function page's "Select Picture" menu (its form rectangle 120, 26 to 202, 46).
constexpr POINT kSelectPicture = {161, kPageTop + 36};
constexpr POINT kOpenFromFile = {150, kPageTop + 26 + 4 + 2 * 12 + 6};
constexpr int kPropertiesLeft = 720;
// The picture convert makes: 64 x 40, the top half red, the bottom half blue left and green right.
constexpr int kWidth = 64;
constexpr int kHeight = 40;
constexpr uint32_t kRed = 0xe03020u, kBlue = 0x2040e0u, kGreen = 0x30c040u;

uint32_t Rgb(const gui::Image& image, int x, int y) {
    return image.at(x, y) & 0xffffffu;
}

uint32_t Expected(int x, int y) {
    if (y < kHeight / 2) return kRed;
    return x < kWidth / 2 ? kBlue : kGreen;
}

// The top-left corner of the whole picture in the image, or none.
std::optional<POINT> FindPicture(const gui::Image& image) {
    for (int y = 0; y + kHeight <= image.height; ++y)
        for (int x = 0; x + kWidth <= image.width; ++x) {
            if (Rgb(image, x, y) != kRed) continue;
            bool all = true;
            for (int py = 0; py < kHeight && all; ++py)
                for (int px = 0; px < kWidth && all; ++px)
                    all = Rgb(image, x + px, y + py) == Expected(px, py);
            if (all) return POINT{x, y};
        }
    return std::nullopt;
}

TEST(ProgramPictureFile, APictureOpenedFromAFileShowsOnThePanelAndUndoTakesItAway) {
    const char* tga = std::getenv("TESSORN_PANEL_PICTURE");
    if (tga == nullptr || !std::filesystem::exists(WindowsPath(tga)))
        GTEST_SKIP() << "TESSORN_PANEL_PICTURE names the TGA file that the step's setup makes";
    StructureSession session("picture_file");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(300, "program-picture-file");
    // The file dialog starts in the image folder of an earlier run: the typed path is a whole one.
    HWND panel = nullptr, panelPainter = nullptr;
    ASSERT_EQ(session.startWithWindow("picture-panel.ens", kPanelTitle, &panel, &panelPainter), "");
    RunningProgram& run = session.run();
    const gui::Image before = session.shown(panelPainter, "picture-file-panel-before");
    ASSERT_FALSE(before.pixels.empty());
    ASSERT_FALSE(FindPicture(before).has_value()) << "the panel shows the picture before it is chosen";

    // Beside the panel, which the test photographs.
    HWND properties = ShowPropertiesAt(run, kPropertiesLeft);
    ASSERT_NE(properties, nullptr) << "F4 showed no properties window" << run.windowList();
    const gui::Image empty = ShownOnTop(run, properties, session.dumps(), "picture-file-empty");
    ASSERT_TRUE(session.click(panelPainter, kPictureControl));
    const gui::Image control = ChangedFrom(run, properties, session.dumps(), empty, "picture-file-control");
    ASSERT_FALSE(control.pixels.empty()) << "the click on the Picture control did not change the window";
    // Its function page (the window may show another page of the control).
    ASSERT_TRUE(ClickOnTop(run, properties, kFunctionSwitch));
    gui::pumpUntilIdle(100, 1000);
    const gui::Image page = ShownOnTop(run, properties, session.dumps(), "picture-file-page");
    ASSERT_FALSE(page.pixels.empty());

    // "Select Picture" opens its menu at the button's top-left corner when pressed: rows of 12
    // pixels (the menu font's 10 and 2) from 4 pixels down, "<none>", a separator, " -> Open from
    // file..." (the third row), a separator and the ensemble's pictures (none here). The button
    // held, the pointer goes down to the row, and the release there chooses it.
    ASSERT_TRUE(run.toFront(properties) && gui::pointClient(properties, kSelectPicture.x, kSelectPicture.y));
    gui::pumpUntilIdle(50, 300);
    ASSERT_TRUE(gui::sendLeftButton(true));
    gui::pumpUntilIdle(100, 500);
    for (int y = kSelectPicture.y + 4; y < kOpenFromFile.y; y += 4) {
        ASSERT_TRUE(gui::pointClient(properties, kOpenFromFile.x, y));
        gui::pumpUntilIdle(20, 100);
    }
    ASSERT_TRUE(gui::pointClient(properties, kOpenFromFile.x, kOpenFromFile.y));
    gui::pumpUntilIdle(100, 500);
    ASSERT_TRUE(gui::sendLeftButton(false));

    // The file dialog, answered by keys: the TGA's path and Enter.
    HWND dialog = run.waitForDialog("Load Image File");
    ASSERT_NE(dialog, nullptr) << "no file dialog" << run.windowList();
    run.toFront(dialog);
    ASSERT_TRUE(gui::typeText(WindowsPath(tga)) && run.pressKey(VK_RETURN));
    ASSERT_TRUE(run.waitUntilGone(dialog)) << "the file dialog stayed" << run.windowList();
    // The loaded picture's properties come up at once; closed with its close box's keys.
    HWND pictureProperties = WaitForTopWindow(run, "Picture Properties");
    ASSERT_NE(pictureProperties, nullptr) << "no Picture Properties dialog" << run.windowList();
    ASSERT_TRUE(run.toFront(pictureProperties));
    ASSERT_TRUE(run.pressChord({VK_MENU}, VK_F4));
    const bool closed = gui::pumpUntil(
        [&] {
            if (!IsWindow(pictureProperties) || !IsWindowVisible(pictureProperties)) return true;
            Sleep(50);
            return false;
        },
        5000);
    // Alt+F4 that reached another window: the dialog's close box, as its window message.
    if (!closed) PostMessageA(pictureProperties, WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.waitUntilGone(pictureProperties))
        << "the Picture Properties dialog stayed" << run.windowList();

    // The panel shows the picture, pixel for pixel.
    std::optional<POINT> found;
    gui::Image shown;
    gui::pumpUntil(
        [&] {
            shown = session.shown(panelPainter, "picture-file-panel-picture");
            found = shown.pixels.empty() ? std::nullopt : FindPicture(shown);
            if (found.has_value()) return true;
            Sleep(100);
            return false;
        },
        10000);
    ASSERT_TRUE(found.has_value()) << "the panel does not show the picture";
    // Where the control stood: inside the instrument's box, at the control's place.
    EXPECT_LE(std::abs(found->x - 8), 8) << found->x;
    EXPECT_LE(std::abs(found->y - 28), 8) << found->y;

    // Ctrl+Z: the picture goes, the panel is as it was.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(session.becomes(panelPainter, before, "picture-file-panel-undone"))
        << "Ctrl+Z did not take the picture away";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        run.toFront(box);
        run.pressKey('N');
    }
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace picturefiletest
