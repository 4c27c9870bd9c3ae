// The program as a user runs it, under the run's display: tessorn.exe is started as its own process
// and driven from here like a user drives it, through the keyboard (SendInput), the system's window
// messages and what the screen shows (window titles, message box texts, a screenshot). Its settings
// are read back from the registry of the run's prefix after it has ended.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "ModuleFiles.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TSModul.h"
#include "TStr.h"
#include "TessornController.h"

#include "Common/Init_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace gui = tessorn::testing::gui;
namespace fs = std::filesystem;

// Every step may take this long on a loaded machine; all is well much sooner.
constexpr int kStepMs = 60000;

std::string ProgramPath() {
    const char* path = std::getenv("TESSORN_PROGRAM");
    if (path == nullptr) return {};
    std::string windows = path[0] == '/' ? std::string("Z:") + path : std::string(path);
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

std::string TitleOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A value of the program's own settings in the user's scope, as text ("(absent)" when missing).
std::string ReadUserSetting(const char* name) {
    char value[512] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", name, RRF_RT_REG_SZ | RRF_RT_REG_DWORD,
                     &type, value, &size) != ERROR_SUCCESS)
        return "(absent)";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<const DWORD*>(value));
    return value;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// tessorn.exe as a separate process: its visible windows, its main window and the input a user
// gives it. A process still running when the driver goes is ended.
class RunningProgram {
public:
    RunningProgram() = default;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram() {
        if (mInfo.hProcess == nullptr) return;
        if (WaitForSingleObject(mInfo.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(mInfo.hProcess, 4);
        CloseHandle(mInfo.hThread);
        CloseHandle(mInfo.hProcess);
    }

    bool start(const std::string& program) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string commandLine = "\"" + program + "\"";
        mStarted = std::chrono::steady_clock::now();
        return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &mInfo) != 0;
    }

    // Until the start has returned only the main window is left: a device dialog of a machine
    // without sound is cancelled, the splash goes by itself; then the message loop waits for input.
    bool settle() {
        int quietPolls = 0;
        const bool settled = gui::pumpUntil(
            [&] {
                mMain = nullptr;
                const std::vector<HWND> windows = visibleWindows();
                for (HWND window : windows) {
                    const std::string title = TitleOf(window);
                    if (title == "Audio Setup") {
                        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                        mDeviceDialogClosed = true;
                    }
                    if (title.rfind("Tessorn 4", 0) == 0 && GetMenu(window) != nullptr) mMain = window;
                }
                const bool alone =
                    mMain != nullptr && windows.size() == 1 && WaitForInputIdle(mInfo.hProcess, 0) == 0;
                quietPolls = alone ? quietPolls + 1 : 0;
                if (quietPolls < 4) Sleep(100);
                return quietPolls >= 4;
            },
            kStepMs);
        mStartSeconds = SecondsSince(mStarted);
        return settled;
    }

    // Starts the program and waits until it settles, with the start's time printed; what went
    // wrong, or empty.
    std::string startAndSettle(const std::string& program) {
        if (!start(program)) return "the program did not start: " + program;
        if (!settle()) return "no main window alone after 60 s";
        std::printf("start to the settled main window: %.2f s%s\n", mStartSeconds,
                    mDeviceDialogClosed ? " (with the device dialog cancelled)" : "");
        return {};
    }

    HWND main() const { return mMain; }
    bool running() const { return WaitForSingleObject(mInfo.hProcess, 0) == WAIT_TIMEOUT; }
    std::string title() const { return TitleOf(mMain); }

    // Waits until the main window's title reads the text.
    bool waitForTitle(const std::string& expected) {
        return gui::pumpUntil(
            [&] {
                if (title() == expected) return true;
                Sleep(50);
                return false;
            },
            kStepMs);
    }

    // The visible dialog box (window class "#32770") of the process with the title, once it is there
    // and takes input; null after the step's time.
    HWND waitForDialog(const std::string& caption) {
        HWND found = nullptr;
        gui::pumpUntil(
            [&] {
                for (HWND window : visibleWindows())
                    if (ClassOf(window) == "#32770" && TitleOf(window) == caption &&
                        WaitForInputIdle(mInfo.hProcess, 0) == 0)
                        found = window;
                if (found == nullptr) Sleep(50);
                return found != nullptr;
            },
            kStepMs);
        return found;
    }

    bool waitUntilGone(HWND window) {
        return gui::pumpUntil(
            [&] {
                if (!IsWindow(window) || !IsWindowVisible(window)) return true;
                Sleep(50);
                return false;
            },
            kStepMs);
    }

    // The keys go to the window that has the keyboard: the window is brought to the front first.
    bool toFront(HWND window) {
        gui::bringToFront(window);
        return gui::pumpUntil(
            [&] {
                if (GetForegroundWindow() == window) return true;
                SetForegroundWindow(window);
                Sleep(50);
                return false;
            },
            kStepMs);
    }

    // Ctrl with the letter, as the shortcut of a menu item.
    bool pressCtrl(char letter) {
        const gui::Key ctrl{VK_CONTROL, 0x1D};
        const auto virtualKey = static_cast<uint16_t>(letter);
        const gui::Key key{virtualKey, static_cast<uint16_t>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC))};
        return gui::queueKeys({{ctrl, false}, {key, false}, {key, true}, {ctrl, true}});
    }

    bool pressKey(uint16_t virtualKey) {
        const gui::Key key{virtualKey, static_cast<uint16_t>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC))};
        return gui::queueKeys({{key, false}, {key, true}});
    }

    // File > Open... with its shortcut: the open dialog takes the typed path and Enter. The step
    // that failed, with the process's windows, or empty.
    std::string openThroughTheDialog(const std::string& path) {
        if (!toFront(mMain)) return "the main window did not come to the front" + windowList();
        if (!pressCtrl('O')) return "Ctrl+O was refused";
        HWND dialog = waitForDialog("Open Ensemble...");
        if (dialog == nullptr) return "no open dialog after Ctrl+O" + windowList();
        toFront(dialog);
        if (!gui::typeText(path) || !pressKey(VK_RETURN)) return "the path's keys were refused";
        if (!waitUntilGone(dialog)) return "the open dialog stayed" + windowList();
        return {};
    }

    // The process's visible windows with class and title, and the foreground window, for messages.
    std::string windowList() const {
        std::string list;
        for (HWND window : visibleWindows())
            list += "\n  " + ClassOf(window) + " \"" + TitleOf(window) + "\"" +
                    (window == GetForegroundWindow() ? " (foreground)" : "");
        GUITHREADINFO thread = {};
        thread.cbSize = sizeof thread;
        GetGUIThreadInfo(GetWindowThreadProcessId(mMain, nullptr), &thread);
        return list + "\n  foreground: " + ClassOf(GetForegroundWindow()) + " \"" +
               TitleOf(GetForegroundWindow()) + "\"; focus: " + ClassOf(thread.hwndFocus) +
               "; active: " + ClassOf(thread.hwndActive);
    }

    // The text of a message box: its static control with the longest text.
    static std::string MessageOf(HWND box) {
        std::string text;
        EnumChildWindows(
            box,
            [](HWND child, LPARAM found) {
                auto* longest = reinterpret_cast<std::string*>(found);
                if (ClassOf(child) == "Static" && TitleOf(child).size() > longest->size())
                    *longest = TitleOf(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&text));
        return text;
    }

    // Waits until the process has ended; its exit code (99 when it did not end in the step's time).
    DWORD waitForEnd() {
        const auto started = std::chrono::steady_clock::now();
        const DWORD waited = WaitForSingleObject(mInfo.hProcess, kStepMs);
        mExitSeconds = SecondsSince(started);
        DWORD code = 99;
        if (waited == WAIT_OBJECT_0) GetExitCodeProcess(mInfo.hProcess, &code);
        return code;
    }
    double exitSeconds() const { return mExitSeconds; }

private:
    std::vector<HWND> visibleWindows() const {
        struct Found {
            DWORD process;
            std::vector<HWND> visible;
        } found{mInfo.dwProcessId, {}};
        EnumWindows(
            [](HWND window, LPARAM context) {
                auto* found = reinterpret_cast<Found*>(context);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                if (process == found->process && IsWindowVisible(window)) found->visible.push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found.visible;
    }

    PROCESS_INFORMATION mInfo = {};
    HWND mMain = nullptr;
    std::chrono::steady_clock::time_point mStarted;
    double mStartSeconds = 0;
    double mExitSeconds = 0;
    bool mDeviceDialogClosed = false;
};

TEST(ProgramWin32, StartsToTheMainWindowWithItsMenuBarAndExitsWithCodeZero) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty()) << "TESSORN_PROGRAM names the program";
    gui::Watchdog watchdog(180, "program-start");

    RunningProgram run;
    ASSERT_EQ(run.startAndSettle(program), "");
    HWND main = run.main();

    // The menu bar stands between the caption and the client area (its items are the process's
    // own and cannot be read from here: the screenshot shows them).
    RECT window = {};
    GetWindowRect(main, &window);
    POINT clientTop = {0, 0};
    ClientToScreen(main, &clientTop);
    const int nonClient = clientTop.y - window.top;
    EXPECT_GE(nonClient, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU))
        << "no menu bar above the client area";
    EXPECT_GT(window.right - window.left, 100);
    gui::Image image;
    EXPECT_TRUE(gui::screenshot(window, "program-main-window", &image));

    // File > Exit: the unchanged ensemble asks nothing, the process ends with code 0.
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    EXPECT_EQ(run.waitForEnd(), 0u);
    std::printf("exit command to the process's end: %.2f s\n", run.exitSeconds());

    // The exit left the main window's placement for the next start.
    EXPECT_EQ(ReadUserSetting("MainWindowSize"),
              std::to_string(window.right - window.left) + " " + std::to_string(window.bottom - window.top));
    EXPECT_NE(ReadUserSetting("MainWindowPos"), "(absent)");
}

// ---- A session: open, change, save, the question at close ----

// The fixtures of the session, written by the program's own writers in this process (under a
// settings key of their own): an ensemble with only its hidden modules and an instrument "Lead".
void WriteSessionFiles(const std::string& ensemble, const std::string& instrument) {
    const bool startedLibrary = !QX::GP::isStarted();
    if (startedLibrary) {
        ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
    }
    const bool ownStore = QX::GP::Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Program Test", "Tsn4"));
    }
    {
        TessornController controller;
        ASSERT_TRUE(controller.CreateEnsemble());
        TFileName name;
        name.SetPath(TStr(ensemble.c_str()));
        ASSERT_TRUE(controller.SaveEnsembleFile(name.GetFileName()));
        TSModul* root = controller.GetAttachedEnsemble()->mpTopModule;
        TSModul* lead = root->InsertIntoParent(root->CreateModule(MT_Instrument));
        lead->mName = "Lead";
        name.SetPath(TStr(instrument.c_str()));
        SaveModuleFile(*lead, name);
    }
    if (ownStore) QX::GP::Registry::destroy();
    if (startedLibrary) QX::GP::exit();
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramWin32, OpensChangesAndSavesByKeysAndAsksBeforeClosingWithChanges) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty()) << "TESSORN_PROGRAM names the program";
    const fs::path folder = fs::temp_directory_path() / "tessorn_program_session";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path song = folder / "Song.ens";
    const fs::path lead = folder / "Lead.ism";
    WriteSessionFiles(song.string(), lead.string());
    ASSERT_TRUE(fs::exists(song) && fs::exists(lead));
    const std::string written = Contents(song);
    const auto writtenTime = fs::last_write_time(song);
    // Made after the fixtures: the watchdog's thread never meets the platform library.
    gui::Watchdog watchdog(400, "program-session");

    RunningProgram run;
    ASSERT_EQ(run.startAndSettle(program), "");

    // Ctrl+O, the path typed, Enter: the title names the ensemble, unchanged.
    ASSERT_EQ(run.openThroughTheDialog(song.string()), "");
    EXPECT_TRUE(run.waitForTitle("Tessorn 4 - Song.ens")) << run.title();

    // An instrument file opened the same way goes into the ensemble: a change, marked in the title.
    ASSERT_EQ(run.openThroughTheDialog(lead.string()), "");
    EXPECT_TRUE(run.waitForTitle("Tessorn 4 - Song.ens *")) << run.title();

    // Ctrl+S writes the ensemble with its instrument; the mark goes.
    ASSERT_TRUE(run.toFront(run.main()));
    ASSERT_TRUE(run.pressCtrl('S'));
    EXPECT_TRUE(run.waitForTitle("Tessorn 4 - Song.ens")) << run.title();
    const std::string saved = Contents(song);
    EXPECT_NE(saved, written);
    EXPECT_NE(saved.find("Lead"), std::string::npos) << "the instrument is in the saved file";
    EXPECT_NE(fs::last_write_time(song), writtenTime);

    // A second change; closing the window asks whether to save it, Cancel keeps the program.
    ASSERT_EQ(run.openThroughTheDialog(lead.string()), "");
    ASSERT_TRUE(run.waitForTitle("Tessorn 4 - Song.ens *")) << run.title();
    const std::string question = "Save changes to " + song.string() + " ?";
    PostMessageA(run.main(), WM_CLOSE, 0, 0);
    HWND box = run.waitForDialog("Tessorn 4");
    ASSERT_NE(box, nullptr) << "no question at close";
    EXPECT_EQ(RunningProgram::MessageOf(box), question);
    RECT area = {};
    GetWindowRect(box, &area);
    gui::Image image;
    EXPECT_TRUE(gui::screenshot(area, "program-save-question", &image));
    ASSERT_TRUE(run.toFront(box));
    ASSERT_TRUE(run.pressKey(VK_ESCAPE)); // Cancel
    ASSERT_TRUE(run.waitUntilGone(box));
    gui::pumpUntilIdle(200, 2000);
    EXPECT_TRUE(run.running()) << "Cancel ended the program";
    EXPECT_TRUE(IsWindow(run.main()) && IsWindowVisible(run.main()));
    EXPECT_EQ(run.title(), "Tessorn 4 - Song.ens *");
    EXPECT_EQ(Contents(song), saved) << "Cancel saved nothing";

    // File > Exit asks again; No ends the program with code 0 and leaves the file as it was.
    const auto exitStarted = std::chrono::steady_clock::now();
    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    box = run.waitForDialog("Tessorn 4");
    ASSERT_NE(box, nullptr) << "no question at exit";
    EXPECT_EQ(RunningProgram::MessageOf(box), question);
    ASSERT_TRUE(run.toFront(box));
    ASSERT_TRUE(run.pressKey('N')); // No
    EXPECT_EQ(run.waitForEnd(), 0u);
    std::printf("exit command to the process's end: %.2f s\n", SecondsSince(exitStarted));
    EXPECT_EQ(Contents(song), saved) << "No saved nothing";

    // What the exit left in the settings for the next start.
    const struct {
        const char* name;
        std::string value; // empty: present with any value
    } settings[] = {
        {"LastEnsPath", song.string()},
        {"File1", song.string()},
        {"MainWindowSize", ""},
        {"MainWindowPos", ""},
        {"MainWindowShowMode", ""},
        {"ExternalSync", "0"},
        {"MasterSync", "0"},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.name);
        const std::string value = ReadUserSetting(setting.name);
        EXPECT_NE(value, "(absent)");
        if (!setting.value.empty()) {
            EXPECT_EQ(value, setting.value);
        }
    }
    fs::remove_all(folder);
}

} // namespace
