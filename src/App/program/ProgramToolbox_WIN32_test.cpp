// The toolbox as a user meets it: tessorn.exe started with tests/data/sine-note.ens shows the bar
// along the top of its main window, above its child windows, and its screen equals its back buffer.
// Both output meters and the CPU field move while a key plays (the program plays into the PulseAudio
// null sink); the tempo's "+" and "-" switches change the tempo field and put it back; a tempo of 0
// or 600 typed into it is refused. A narrower main window hides the sample-rate group first, the
// group after it moving into its place. Ctrl+F1 hides the bar (the child windows take its room,
// "ShowToolbar" reads 0) and shows it again; closing the bar's window hides it and stores
// "ShowToolbar" 0 too.
#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Events_UIA.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Named: the test programs compile their files together.
namespace toolboxtest {

using namespace tessorn::testing::program;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Tessorn 4 - sine-note.ens";
constexpr int kBarHeight = 32;
// Rectangles of form 1: the two output meters, the CPU field, the tempo field, and the sample-rate
// group with everything to its right (the part of the bar that shows no measurement).
constexpr RECT kOutputMeter = {297, 16, 388, 21}, kOutputMeter2 = {297, 23, 388, 28};
constexpr RECT kCpuField = {143, 16, 183, 30};
constexpr RECT kTempoField = {549, 16, 599, 30};
constexpr RECT kSampleRateToEnd = {395, 0, 816, 32};
// The sample-rate group and the clock and tempo group that follows it.
constexpr RECT kSampleRateGroup = {395, 0, 517, 32}, kClockGroup = {499, 0, 621, 32};
// The middles of the tempo's "+" and "-" switches and of the tempo field.
constexpr POINT kTempoUp = {609, 8}, kTempoDown = {609, 23}, kTempo = {574, 23};

// The part of a picture inside the rectangle, as a picture of its own.
gui::Image Crop(const gui::Image& image, const RECT& r) {
    gui::Image part;
    if (r.right > image.width || r.bottom > image.height) return part;
    part.width = r.right - r.left;
    part.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            part.pixels.push_back(image.at(x, y));
    return part;
}

class Toolbox {
public:
    Toolbox() : sound(SinkStepPrerequisites("program_toolbox", "sine-note.ens")) {
        const fs::path root =
            fs::temp_directory_path() / ("tessorn_toolbox_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        fs::create_directories(root);
        mDumps = root.string();
    }
    ~Toolbox() {
        std::error_code ignored;
        fs::remove_all(mDumps, ignored);
    }

    std::string start(const Recording& recording) {
        // The bar shows at start when the user's "ShowToolbar" is on (an earlier step may have left it).
        const DWORD on = 1;
        if (RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", "ShowToolbar", REG_DWORD, &on,
                            sizeof on) != ERROR_SUCCESS)
            return "\"ShowToolbar\" could not be set";
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", mDumps.c_str());
        const std::string started = run.startAndSettle(sound.program, {sound.ensemble});
        SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
        if (!started.empty()) return started;
        if (run.deviceDialogShown()) return "the program did not take the stored device";
        if (!run.waitForTitle(kTitle)) return "the title reads " + run.title();
        if (!WaitForQuiet(recording)) return "the sink is not quiet";
        bar = waitForBar(true);
        return bar != nullptr ? std::string() : "no toolbox" + run.windowList();
    }
    // The toolbox window once it is there (or gone).
    HWND waitForBar(bool there) {
        HWND found = nullptr;
        gui::pumpUntil(
            [&] {
                found = FindChildWindow(run.main(), "Toolbox");
                if ((found != nullptr) != there) Sleep(50);
                return (found != nullptr) == there;
            },
            kStepMs);
        return found;
    }
    // The bar's back buffer once the screen shows it.
    gui::Image shown(const std::string& name) {
        gui::Image shot, buffer;
        EXPECT_EQ(ClientWrongPixelsOnceShown(bar, mDumps, name, &shot, &buffer), 0) << name;
        return buffer;
    }
    // The bar's picture once the rectangle differs from (or, with `same`, equals) the picture's;
    // an empty picture after the step's time.
    gui::Image waitInside(const gui::Image& than, const RECT& r, bool same, const std::string& name) {
        gui::Image now;
        const bool reached = gui::pumpUntil(
            [&] {
                now = shown(name);
                if (!now.pixels.empty() && SameInside(now, than, r) == same) return true;
                Sleep(100);
                return false;
            },
            15000);
        return reached ? now : gui::Image{};
    }
    bool click(POINT at) {
        const bool clicked = run.toFront(run.main()) && gui::pointClient(bar, at.x, at.y) &&
                             gui::sendLeftButton(true) && gui::sendLeftButton(false);
        gui::pumpUntilIdle(50, 1000);
        return clicked;
    }
    // The top of the MDI client (the child windows' area) in the main window's client area.
    int clientTop() const {
        HWND client = FindWindowExA(run.main(), nullptr, "MDICLIENT", nullptr);
        RECT r = {};
        if (client == nullptr || !GetWindowRect(client, &r)) return -1;
        POINT topLeft = {r.left, r.top};
        ScreenToClient(run.main(), &topLeft);
        return topLeft.y;
    }

    SinkStepRun sound;
    RunningProgram run;
    HWND bar = nullptr;

private:
    std::string mDumps;
};

// Whether "ShowToolbar" comes to read the value (the program writes it after the window went).
bool settingBecomes(const std::string& value) {
    return gui::pumpUntil(
        [&] {
            if (ReadUserSetting("ShowToolbar") == value) return true;
            Sleep(50);
            return false;
        },
        5000);
}

TEST(ProgramToolbox, TheBarShowsTheMetersTakesTheTempoNarrowsAndHidesWithCtrlF1) {
    Toolbox box;
    if (!box.sound.skip.empty()) GTEST_SKIP() << box.sound.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    const Recording recording(box.sound.raw);
    gui::Watchdog watchdog(400, "program-toolbox");
    RunningProgram& run = box.run;
    ASSERT_EQ(box.start(recording), "");

    // Along the top of the main window's client area, as wide as it; the child windows below it.
    RECT main = {}, bar = {};
    GetClientRect(run.main(), &main);
    GetClientRect(box.bar, &bar);
    EXPECT_EQ(bar.bottom, kBarHeight);
    EXPECT_EQ(bar.right, main.right);
    EXPECT_EQ(box.clientTop(), kBarHeight);
    ASSERT_GE(main.right, kSampleRateToEnd.right) << "the main window is narrower than the bar";

    const gui::Image opened = box.shown("toolbox-opened");
    ASSERT_FALSE(opened.pixels.empty());
    ExpectKeptPicture(box.sound.data, Crop(opened, kSampleRateToEnd), "toolbox-right.png");

    // Q held down plays the note: the output meters light and the CPU field changes while it sounds.
    ASSERT_TRUE(run.toFront(run.main()));
    const gui::Key q{'Q', static_cast<uint16_t>(MapVirtualKeyA('Q', MAPVK_VK_TO_VSC))};
    const std::size_t before = recording.frames();
    ASSERT_TRUE(gui::queueKeys({{q, false}}));
    const bool heard = !WaitForNote(recording, before).empty();
    const gui::Image playing = box.waitInside(opened, kOutputMeter, false, "toolbox-playing");
    const gui::Image playing2 = box.waitInside(opened, kOutputMeter2, false, "toolbox-playing-2");
    const gui::Image cpu = box.waitInside(opened, kCpuField, false, "toolbox-cpu");
    ASSERT_TRUE(gui::queueKeys({{q, true}}));
    EXPECT_TRUE(heard) << "no note in the recording";
    EXPECT_FALSE(playing.pixels.empty()) << "the first output meter did not move while the note played";
    EXPECT_FALSE(playing2.pixels.empty()) << "the second output meter did not move while the note played";
    EXPECT_FALSE(cpu.pixels.empty()) << "the CPU field did not change while the note played";
    EXPECT_TRUE(WaitForQuiet(recording));
    EXPECT_FALSE(box.waitInside(opened, kOutputMeter, true, "toolbox-quiet").pixels.empty())
        << "the output meter did not fall back after the note";

    // "+" raises the tempo by one, "-" brings the field back; 0 and 600 typed are refused.
    ASSERT_TRUE(box.click(kTempoUp));
    EXPECT_FALSE(box.waitInside(opened, kTempoField, false, "toolbox-tempo-up").pixels.empty())
        << "+ did not change the tempo field";
    ASSERT_TRUE(box.click(kTempoDown));
    EXPECT_FALSE(box.waitInside(opened, kTempoField, true, "toolbox-tempo-down").pixels.empty())
        << "- did not bring the tempo back";
    for (const char* typed : {"600", "0"}) {
        ASSERT_TRUE(box.click(kTempo));
        ASSERT_TRUE(gui::typeText(typed));
        ASSERT_TRUE(run.pressKey(VK_RETURN));
        gui::pumpUntilIdle(100, 1000);
        Sleep(500);
        EXPECT_TRUE(SameInside(box.shown(std::string("toolbox-tempo-") + typed), opened, kTempoField))
            << "a tempo of " << typed << " was taken";
    }

    // A narrower main window: the sample-rate group goes first.
    RECT outer = {};
    GetWindowRect(run.main(), &outer);
    const int narrower = (outer.right - outer.left) - (main.right - 700);
    ASSERT_TRUE(SetWindowPos(run.main(), nullptr, 0, 0, narrower, outer.bottom - outer.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    gui::pumpUntil(
        [&] {
            RECT r = {};
            GetClientRect(box.bar, &r);
            if (r.right != 700) Sleep(50);
            return r.right == 700;
        },
        10000);
    const gui::Image narrow = box.shown("toolbox-narrow");
    ASSERT_EQ(narrow.width, 700);
    // The clock and tempo group takes the place of the sample-rate group.
    EXPECT_TRUE(Crop(narrow, kSampleRateGroup).pixels == Crop(opened, kClockGroup).pixels)
        << "the sample-rate group still shows, or the clock group did not move into its place";
    SetWindowPos(run.main(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Ctrl+F1 hides the bar and stores it; the child windows move up. Again, and it is back.
    ASSERT_TRUE(run.toFront(run.main()) && run.pressChord({VK_CONTROL}, VK_F1));
    EXPECT_EQ(box.waitForBar(false), nullptr) << "Ctrl+F1 left the toolbox";
    EXPECT_TRUE(settingBecomes("0")) << "ShowToolbar reads " << ReadUserSetting("ShowToolbar");
    EXPECT_EQ(box.clientTop(), 0);
    ASSERT_TRUE(run.toFront(run.main()) && run.pressChord({VK_CONTROL}, VK_F1));
    box.bar = box.waitForBar(true);
    ASSERT_NE(box.bar, nullptr) << "Ctrl+F1 did not show the toolbox again";
    EXPECT_TRUE(settingBecomes("1")) << "ShowToolbar reads " << ReadUserSetting("ShowToolbar");
    EXPECT_EQ(box.clientTop(), kBarHeight);

    // The bar's window closed (as a close request reaches it): hidden, and stored so.
    PostMessageA(box.bar, WM_CLOSE, 0, 0);
    EXPECT_EQ(box.waitForBar(false), nullptr) << "closing left the toolbox";
    EXPECT_TRUE(settingBecomes("0")) << "ShowToolbar reads " << ReadUserSetting("ShowToolbar");
    EXPECT_EQ(box.clientTop(), 0);

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
    // The later steps find the bar shown, as this one set it at its start.
    const DWORD on = 1;
    RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", "ShowToolbar", REG_DWORD, &on,
                    sizeof on);
}

} // namespace toolboxtest
