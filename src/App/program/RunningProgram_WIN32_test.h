// Drives tessorn.exe as a separate process under the run's display, as a user drives it: the
// keyboard (SendInput), the system's window messages and what the screen shows (window titles,
// message box texts, screenshots). Shared by the program's test files.
#pragma once

#include "BackBufferDump_KGL.h"
#include "GuiTest_WIN32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tessorn::testing::program {

namespace gui = tessorn::testing::gui;

// Every step may take this long on a loaded machine; all is well much sooner.
constexpr int kStepMs = 60000;

inline std::string ProgramPath() {
    const char* path = std::getenv("TESSORN_PROGRAM");
    if (path == nullptr) return {};
    std::string windows = path[0] == '/' ? std::string("Z:") + path : std::string(path);
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

inline std::string TitleOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

inline std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A value of the program's own settings in the user's scope, as text ("(absent)" when missing).
inline std::string ReadUserSetting(const char* name) {
    char value[512] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", name, RRF_RT_REG_SZ | RRF_RT_REG_DWORD,
                     &type, value, &size) != ERROR_SUCCESS)
        return "(absent)";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<const DWORD*>(value));
    return value;
}

// The picture `take` shows once it differs from the one given and has settled (empty when it never
// changed in the time). A change can come in more than one paint (on a loaded machine a page can
// show before its fields, a typed value before its Enter is taken), so the picture is taken again
// until two in a row agree; one that keeps moving is taken as it stands after a few seconds.
inline gui::Image SettledChange(const std::function<gui::Image()>& take, const gui::Image& before,
                                int limitMs = 10000) {
    gui::Image now;
    const bool changed = gui::pumpUntil(
        [&] {
            now = take();
            if (!now.pixels.empty() && now.pixels != before.pixels) return true;
            Sleep(100);
            return false;
        },
        limitMs);
    if (!changed) return gui::Image{};
    gui::pumpUntil(
        [&] {
            gui::pumpUntilIdle(100, 1000);
            gui::Image again = take();
            if (again.pixels.empty() || again.pixels == now.pixels) return true;
            now = std::move(again);
            return false;
        },
        3000);
    return now;
}

// Whether the picture `take` shows comes to equal the one given; when it never does, where the
// last picture still differs is printed for the log.
inline bool PictureBecomes(const std::function<gui::Image()>& take, const gui::Image& expected,
                           const std::string& name) {
    gui::Image last;
    const bool became = gui::pumpUntil(
        [&] {
            last = take();
            if (last.pixels == expected.pixels) return true;
            Sleep(100);
            return false;
        },
        10000);
    if (became) return true;
    if (last.width != expected.width || last.height != expected.height) {
        std::printf("%s: %dx%d where %dx%d was expected\n", name.c_str(), last.width, last.height,
                    expected.width, expected.height);
        return false;
    }
    int left = last.width, top = last.height, right = -1, bottom = -1;
    for (int y = 0; y < last.height; ++y)
        for (int x = 0; x < last.width; ++x) {
            if (last.at(x, y) == expected.at(x, y)) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    std::printf("%s: differs in x %d..%d, y %d..%d\n", name.c_str(), left, right, top, bottom);
    return false;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The window's client area photographed until it shows the window's back buffer, which the program
// writes into the folder (TESSORN_BACK_BUFFER_DUMP) after painting (bounded): the pixels that
// differ, or -1 while the sizes differ or there is no back buffer. The last photograph and back
// buffer in *shot and *buffer.
inline int ClientWrongPixelsOnceShown(HWND window, const std::string& dumps, const std::string& name,
                                      gui::Image* shot, gui::Image* buffer) {
    int wrong = -1;
    const DWORD start = GetTickCount();
    do {
        wrong = -1;
        *buffer = {};
        if (gui::readPpm(QX::KGL::BackBufferDumpFile(dumps, window), buffer) &&
            gui::screenshotClient(window, name, shot) && shot->width == buffer->width &&
            shot->height == buffer->height) {
            wrong = 0;
            for (size_t i = 0; i < shot->pixels.size(); ++i)
                wrong += shot->pixels[i] != buffer->pixels[i];
        }
        if (wrong != 0) Sleep(100);
    } while (wrong != 0 && GetTickCount() - start < 20000);
    return wrong;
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

    // The program with its command line's arguments (each quoted), as a shortcut or start.sh
    // starts it with a file.
    bool start(const std::string& program, const std::vector<std::string>& arguments = {}) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string commandLine = "\"" + program + "\"";
        for (const std::string& argument : arguments)
            commandLine += " \"" + argument + "\"";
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
    std::string startAndSettle(const std::string& program, const std::vector<std::string>& arguments = {}) {
        if (!start(program, arguments)) return "the program did not start: " + program;
        if (!settle()) return "no main window alone after 60 s";
        std::printf("start to the settled main window: %.2f s%s\n", mStartSeconds,
                    mDeviceDialogClosed ? " (with the device dialog cancelled)" : "");
        return {};
    }

    HWND main() const { return mMain; }
    // Whether the start showed the device dialog (which settle cancelled).
    bool deviceDialogShown() const { return mDeviceDialogClosed; }
    // The process's visible top-level windows.
    std::vector<HWND> windows() const { return visibleWindows(); }
    bool running() const { return WaitForSingleObject(mInfo.hProcess, 0) == WAIT_TIMEOUT; }
    // Whether the program waits for input (with none pending) within the time: a menu's or a
    // dialog's loop has taken the keys sent before.
    bool waitForInputIdle(int ms) const {
        return WaitForInputIdle(mInfo.hProcess, static_cast<DWORD>(ms)) == 0;
    }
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

    // Clicks the point of the window's client area until the state is reached: the window's dialog
    // or main window is brought to the front before each click, and a click the program never took
    // (on a busy machine the first press on a window of another process can be lost) is made again;
    // for clicks whose effect a second click keeps (a tab, a close switch). False when none brought it.
    bool clickUntil(HWND window, int x, int y, const std::function<bool()>& reached, int tries = 3) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            if (!IsWindow(window)) return reached();
            if (!toFront(GetAncestor(window, GA_ROOT)) || !gui::clickClient(window, x, y)) continue;
            if (gui::pumpUntil(reached, kStepMs / tries)) return true;
        }
        return false;
    }

    // Ctrl with the letter, as the shortcut of a menu item.
    bool pressCtrl(char letter) {
        const gui::Key ctrl{VK_CONTROL, 0x1D};
        const auto virtualKey = static_cast<uint16_t>(letter);
        const gui::Key key{virtualKey, static_cast<uint16_t>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC))};
        return gui::queueKeys({{ctrl, false}, {key, false}, {key, true}, {ctrl, true}});
    }

    // The modifier keys held (in their order) around the key, as a chord; e.g. {VK_CONTROL, VK_SHIFT}
    // and 'S' for Ctrl+Shift+S.
    bool pressChord(std::initializer_list<uint16_t> modifiers, uint16_t virtualKey) {
        std::vector<INPUT> inputs;
        auto add = [&](uint16_t code, bool up) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = code;
            input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(code, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            inputs.push_back(input);
        };
        for (uint16_t modifier : modifiers)
            add(modifier, false);
        add(virtualKey, false);
        add(virtualKey, true);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            add(*it, true);
        return gui::sendInputs(inputs.data(), static_cast<UINT>(inputs.size()));
    }

    bool pressKey(uint16_t virtualKey) {
        const gui::Key key{virtualKey, static_cast<uint16_t>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC))};
        return gui::queueKeys({{key, false}, {key, true}});
    }

    // Alt takes the main window's menu bar; once the program is in menu mode, the letters (the
    // mnemonics) open a menu and choose an item. False when a key was refused or no menu mode came.
    bool chooseMenuByKeys(const std::string& mnemonics) {
        if (!toFront(mMain) || !pressKey(VK_MENU)) return false;
        const DWORD thread = GetWindowThreadProcessId(mMain, nullptr);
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

} // namespace tessorn::testing::program
