// The program's windows as a user sees them: tessorn.exe runs as its own process with the switch
// that has every form window write its back buffer to a file (BackBufferDump_KGL.h); each window is
// opened the way a user opens it (the start, the menu bar by keys) and its client area on the screen
// is compared pixel for pixel with that back buffer, so a client area larger than the forms or a
// picture that never reaches the screen fails. What the back buffer must show is then checked against
// the program's own resources, drawn here from the same resource script the program embeds: the
// splash's picture, the about page with the version text, the sliders' handle, the routing table's
// titles. The caption buttons, which Wine draws, are checked for their symbols.
#include "AboutModel.h"
#include "AudioSetupLists.h"
#include "BackBufferDump_KGL.h"
#include "Events_UIA.h"
#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "GuiTest_WIN32.h"
#include "Init_KGL.h"
#include "LabelControl_KGL.h"
#include "Picture_UIA.h"
#include "ResourceManager_KGL.h"
#include "ResourceManagers_KGL.h"
#include "RunningProgram_WIN32_test.h"

#include "Common/Init_GP.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kVersionText[] = "4.00.001";
constexpr int32_t kSplashPicture = 174, kSliderHandle = 180;
constexpr int32_t kAboutPage = 10001, kAudioTabs = 1007, kSoundCardPage = 1001, kRoutingPage = 1006;

// A form drawn here: loaded from the resources into a form manager without a window.
class DrawnForm : public QX::KGL::ManagerContainer {
public:
    DrawnForm(QX::KGL::ResourceManager& resources, int32_t id) : ManagerContainer(nullptr, nullptr, true) {
        setResourceManager(&resources);
        getFormManager()->setHost(this);
        form = new QX::KGL::Form;
        getFormManager()->setOwnsForms(true);
        if (getFormManager()->appendFormFromResource(form, id, true) < 0) form = nullptr;
    }
    QX::UIA::WindowBase* getWindow() override { return nullptr; }
    QX::UIA::EventTarget* getEventTarget() override { return nullptr; }
    // The form's picture, drawn whole.
    const QX::UIA::Picture& draw() {
        getFormManager()->paintForms(getFormManager()->getPicture(), false);
        return getFormManager()->getPicture();
    }
    QX::KGL::Rect rect(int32_t control) const {
        const QX::KGL::Control* c = form != nullptr ? form->getControl(control) : nullptr;
        return c != nullptr ? c->getRect() : QX::KGL::Rect{};
    }
    QX::KGL::Form* form = nullptr;
};

// The form library started in this process over the resources it shares with the program.
class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
        program = ProgramPath();
        ASSERT_FALSE(program.empty()) << "TESSORN_PROGRAM names the program";
        if (!QX::GP::isStarted()) {
            ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
            startedPlatform = true;
        }
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        startedForms = true;
        QX::AB::RegisterAudioSetupLists();
        ASSERT_TRUE(resources.open(1, 1)) << resources.getError();
        // The program writes its windows' back buffers here.
        dumps =
            (fs::temp_directory_path() / ("tessorn_back_buffers_" + std::to_string(GetCurrentProcessId())))
                .string();
        fs::remove_all(dumps);
        fs::create_directories(dumps);
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
        resources.close();
        if (startedForms) QX::KGL::ExitKGL();
        if (startedPlatform) QX::GP::exit();
        std::error_code ignored;
        if (!dumps.empty()) fs::remove_all(dumps, ignored);
    }

    int WrongPixelsOnceShown(HWND window, const std::string& name, gui::Image* shot, gui::Image* buffer) {
        return ClientWrongPixelsOnceShown(window, dumps, name, shot, buffer);
    }

    // The child window of the dialog that paints forms (the one with a back buffer).
    HWND FormChild(HWND dialog) {
        HWND found = nullptr;
        gui::pumpUntil(
            [&] {
                for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                     child = GetWindow(child, GW_HWNDNEXT))
                    if (fs::exists(QX::KGL::BackBufferDumpFile(dumps, child))) found = child;
                if (found == nullptr) Sleep(50);
                return found != nullptr;
            },
            kStepMs);
        return found;
    }

    std::string program;
    std::string dumps;
    QX::KGL::ResourceManager resources;
    bool startedPlatform = false;
    bool startedForms = false;
};

// The image's pixels inside the rectangle that differ from the picture's (alpha ignored), the
// picture's top-left at (x, y).
int DifferentPixels(const gui::Image& image, int x, int y, const QX::UIA::Picture& picture) {
    if (x < 0 || y < 0 || x + picture.getWidth() > image.width || y + picture.getHeight() > image.height)
        return -1;
    int wrong = 0;
    for (int py = 0; py < picture.getHeight(); ++py)
        for (int px = 0; px < picture.getWidth(); ++px)
            wrong += image.at(x + px, y + py) != (picture.getPixel(px, py) & 0xFFFFFFu);
    return wrong;
}

// Where the picture stands in the image, whole, between the columns x0 and x1: the top-left corners.
std::vector<std::pair<int, int>> Occurrences(const gui::Image& image, const QX::UIA::Picture& picture, int x0,
                                             int x1) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y + picture.getHeight() <= image.height; ++y)
        for (int x = std::max(x0, 0); x + picture.getWidth() <= std::min(x1, image.width); ++x)
            if (DifferentPixels(image, x, y, picture) == 0) found.emplace_back(x, y);
    return found;
}

// The symbol of the close button at the right end of the window's caption: the dark pixels in the
// middle of the button. Marlett's cross is mirror-symmetric both ways in a square; the letter "r"
// that stands in for it without the font is neither. What is wrong, or empty.
std::string CloseButtonShowsTheCross(HWND window, const std::string& name) {
    TITLEBARINFO title = {};
    title.cbSize = sizeof title;
    if (!GetTitleBarInfo(window, &title)) return "no title bar information";
    const int size = GetSystemMetrics(SM_CXSIZE);
    const RECT button = {title.rcTitleBar.right - size, title.rcTitleBar.top, title.rcTitleBar.right,
                         title.rcTitleBar.bottom};
    gui::Image shot;
    if (!gui::screenshot(button, name, &shot)) return "no screenshot";
    // The glyph: the darkest pixels away from the button's edges.
    auto dark = [&](int x, int y) {
        const uint32_t p = shot.at(x, y);
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x50;
    };
    const int margin = 3;
    int left = shot.width, right = -1, top = shot.height, bottom = -1, count = 0;
    for (int y = margin; y < shot.height - margin; ++y)
        for (int x = margin; x < shot.width - margin; ++x)
            if (dark(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                ++count;
            }
    if (count < 8) return "no symbol in the close button (" + std::to_string(count) + " dark pixels)";
    const int width = right - left + 1, height = bottom - top + 1;
    if (std::abs(width - height) > 2)
        return "the symbol is " + std::to_string(width) + " by " + std::to_string(height) + ", not square";
    int mirroredAcross = 0, mirroredDown = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (dark(x, y)) {
                mirroredAcross += dark(left + right - x, y);
                mirroredDown += dark(x, top + bottom - y);
            }
    if (mirroredAcross * 10 < count * 9 || mirroredDown * 10 < count * 9)
        return "the symbol is not a cross: of " + std::to_string(count) + " dark pixels " +
               std::to_string(mirroredAcross) + " mirror across, " + std::to_string(mirroredDown) + " down";
    return {};
}

// Alt takes the main window's menu bar; once the program is in menu mode, the keys of the text
// (mnemonics) open a menu and choose an item. False when the keys were refused or no menu mode came.
bool OpenMenuByKeys(RunningProgram& run, const std::string& mnemonics) {
    if (!run.toFront(run.main()) || !run.pressKey(VK_MENU)) return false;
    const DWORD thread = GetWindowThreadProcessId(run.main(), nullptr);
    const bool inMenu = gui::pumpUntil(
        [&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            if (GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0) return true;
            Sleep(20);
            return false;
        },
        kStepMs);
    return inMenu && gui::typeText(mnemonics);
}

// The pixels of the rectangle whose three channels are all nearly white (the titles' strokes; the
// list's pane around them is 0xd0d0e0, its rows' texts black).
int LightPixels(const gui::Image& image, const RECT& r) {
    int light = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, image.height); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, image.width); ++x) {
            const uint32_t p = image.at(x, y);
            light += ((p >> 16) & 0xFF) >= 0xE8 && ((p >> 8) & 0xFF) >= 0xE8 && (p & 0xFF) >= 0xE8;
        }
    return light;
}

// At the start without a stored device the splash waits under the device dialog: it shows picture 174
// at its own size; the dialog's sound card page shows both latency sliders with their handles, and
// its routing page the titles of the channel table.
TEST_F(ProgramWindows, TheSplashShowsItsPictureAndTheDeviceDialogItsSlidersAndRoutingTitles) {
    gui::Watchdog watchdog(240, "program-windows-start");
    // No stored device: the start asks for one.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", "AB AudioDevice");
    RunningProgram run;
    ASSERT_TRUE(run.start(program));
    HWND setup = run.waitForDialog("Audio Setup");
    ASSERT_NE(setup, nullptr) << "no device dialog at the start" << run.windowList();

    // The splash: the process's window without caption and menu beside the dialog.
    HWND splash = nullptr;
    for (HWND window : run.windows())
        if (window != setup && GetMenu(window) == nullptr && TitleOf(window).empty()) splash = window;
    ASSERT_NE(splash, nullptr) << run.windowList();
    RECT client = {};
    GetClientRect(splash, &client);
    EXPECT_EQ(client.right, 468);
    EXPECT_EQ(client.bottom, 326);
    gui::Image shot, buffer;
    // The dialog lies over the splash's middle: the whole splash is compared once the dialog stands
    // beside it, at the screen's left (the splash stands in the middle).
    RECT splashRect = {}, setupRect = {};
    GetWindowRect(splash, &splashRect);
    GetWindowRect(setup, &setupRect);
    ASSERT_LT(setupRect.right - setupRect.left, splashRect.left) << "no room beside the splash";
    SetWindowPos(setup, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WrongPixelsOnceShown(splash, "program-splash", &shot, &buffer), 0);
    QX::UIA::Picture* picture = resources.getPictureManager()->acquire(kSplashPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(DifferentPixels(shot, 0, 0, *picture), 0) << "the splash does not show picture 174";

    // The sound card page: both latency sliders show their handle on their track.
    HWND content = FormChild(setup);
    ASSERT_NE(content, nullptr) << "the dialog paints no forms";
    EXPECT_EQ(WrongPixelsOnceShown(content, "program-audio-setup-soundcard", &shot, &buffer), 0);
    DrawnForm tabs(resources, kAudioTabs), page(resources, kSoundCardPage);
    ASSERT_NE(tabs.form, nullptr);
    ASSERT_NE(page.form, nullptr);
    const int pageTop = tabs.form->getSize().height;
    QX::UIA::Picture* handle = resources.getPictureManager()->acquire(kSliderHandle);
    ASSERT_NE(handle, nullptr);
    const QX::KGL::Rect output = page.rect(2), input = page.rect(3);
    std::set<int> rows;
    for (const auto& [x, y] : Occurrences(shot, *handle, output.left, output.right))
        rows.insert(y - pageTop);
    EXPECT_EQ(rows, (std::set<int>{output.top, input.top})) << "the latency sliders' handles";

    // The routing page by its tab: the table's title row shows both titles.
    const QX::KGL::Rect routingTab = tabs.rect(103);
    DrawnForm routing(resources, kRoutingPage);
    ASSERT_NE(routing.form, nullptr);
    const QX::KGL::Rect list = routing.rect(1);
    const int titleTop = pageTop + list.top, titleBottom = titleTop + 20;
    const RECT channel = {list.left + 3, titleTop, list.left + 147, titleBottom};
    const RECT device = {list.left + 156, titleTop, list.left + 300, titleBottom};
    int wrong = -1;
    ASSERT_TRUE(run.clickUntil(
        content, (routingTab.left + routingTab.right) / 2, (routingTab.top + routingTab.bottom) / 2,
        [&] {
            wrong = WrongPixelsOnceShown(content, "program-audio-setup-routing", &shot, &buffer);
            return wrong == 0 && LightPixels(shot, channel) > 0;
        }))
        << "the routing page did not come, or shows no titles (" << wrong << " wrong pixels, back buffer "
        << buffer.width << "x" << buffer.height << ")";
    EXPECT_GE(LightPixels(shot, channel), 20) << "the channel column's title";
    EXPECT_GE(LightPixels(shot, device), 20) << "the device channel column's title";

    // Cancel: the start goes on to the main window alone.
    PostMessageA(setup, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(run.settle()) << run.windowList();
    EXPECT_FALSE(IsWindow(splash) && IsWindowVisible(splash)) << "the splash stayed";
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
}

// "?" > "About" by keys: the box's page shows the form with the program's version text, drawn here
// the same way; the main window's caption shows the close symbol, not a letter.
TEST_F(ProgramWindows, TheAboutBoxShowsTheVersionAndTheCaptionsTheirSymbols) {
    gui::Watchdog watchdog(240, "program-windows-about");
    RunningProgram run;
    ASSERT_EQ(run.startAndSettle(program), "");
    EXPECT_EQ(CloseButtonShowsTheCross(run.main(), "program-main-close-button"), "");

    // The menu bar by Alt; ? opens "&?", A chooses "&About".
    ASSERT_TRUE(OpenMenuByKeys(run, "?A"));
    HWND box = run.waitForDialog("About Tessorn 4");
    ASSERT_NE(box, nullptr) << "no about box" << run.windowList();
    HWND content = FormChild(box);
    ASSERT_NE(content, nullptr);
    gui::Image shot, buffer;
    EXPECT_EQ(WrongPixelsOnceShown(content, "program-about", &shot, &buffer), 0);

    DrawnForm about(resources, kAboutPage);
    ASSERT_NE(about.form, nullptr);
    auto* version =
        dynamic_cast<QX::KGL::LabelControl*>(about.form->getControl(tessorn::gui::kAboutVersionLabel));
    ASSERT_NE(version, nullptr);
    version->setTextString(kVersionText);
    const QX::UIA::Picture& expected = about.draw();
    ASSERT_EQ(shot.width, expected.getWidth());
    ASSERT_EQ(shot.height, expected.getHeight());
    EXPECT_EQ(DifferentPixels(shot, 0, 0, expected), 0) << "the about page does not show " << kVersionText;
    EXPECT_EQ(CloseButtonShowsTheCross(box, "program-about-close-button"), "");

    // The page's close switch ends the box.
    const QX::KGL::Rect close = about.rect(1);
    ASSERT_TRUE(run.clickUntil(content, (close.left + close.right) / 2, (close.top + close.bottom) / 2,
                               [&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    ASSERT_TRUE(run.waitUntilGone(box));
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
}

// System > OSC Settings by keys: the popup over the main window is as large as its form, with no
// band below it, and shows its back buffer.
TEST_F(ProgramWindows, TheOscWindowIsAsLargeAsItsForm) {
    gui::Watchdog watchdog(240, "program-windows-osc");
    RunningProgram run;
    ASSERT_EQ(run.startAndSettle(program), "");
    // The menu bar by Alt; S opens "&System", O chooses "&OSC Settings...".
    ASSERT_TRUE(OpenMenuByKeys(run, "SO"));
    HWND osc = nullptr;
    ASSERT_TRUE(gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (TitleOf(window) == "Osc Settings") osc = window;
            if (osc == nullptr) Sleep(50);
            return osc != nullptr;
        },
        kStepMs))
        << "no OSC window" << run.windowList();
    gui::Image shot, buffer;
    EXPECT_EQ(WrongPixelsOnceShown(osc, "program-osc-window", &shot, &buffer), 0)
        << "client " << shot.width << "x" << shot.height << ", back buffer " << buffer.width << "x"
        << buffer.height;
    // No row of the client area is black across.
    for (int y = 0; y < shot.height; ++y) {
        bool black = true;
        for (int x = 0; x < shot.width && black; ++x)
            black = shot.at(x, y) == 0;
        ASSERT_FALSE(black) << "row " << y << " is black";
    }
    EXPECT_EQ(CloseButtonShowsTheCross(osc, "program-osc-close-button"), "");
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace
