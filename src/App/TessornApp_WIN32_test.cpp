// The application's start as a user starts it: the file the command line names, the main window's
// placement, and the program itself under the run's display (its main window with the menu bar, a
// screenshot, the exit with code 0 and the placement it leaves in the settings).
#include "TessornApp_WIN32.h"
#include "TessornMainWindow_WIN32.h"

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "GuiTest_WIN32.h"
#include "WndProperty.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace gui = tessorn::testing::gui;
using QX::UIA::CommandLineInfo;

TEST(ApplicationStart, OnlyAPlainFileNameWithoutSwitchesIsOpened) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        std::string opened;
    };
    const Case cases[] = {
        {"no argument", {}, ""},
        {"a switch", {"-register"}, ""},
        {"a switch without case", {"/UnRegServer"}, ""},
        {"a switch and a file", {"/regserver", "C:\\Song.ens"}, ""},
        {"a file and a switch", {"C:\\Song.ens", "-unregister"}, ""},
        {"print switches", {"/p", "C:\\Song.ens"}, ""},
        {"a file", {"C:\\Song.ens"}, "C:\\Song.ens"},
        {"a later file replaces an earlier one", {"C:\\A.ens", "C:\\B.ens"}, "C:\\B.ens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char*> argv{const_cast<char*>("tessorn.exe")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        CommandLineInfo info;
        info.parseArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(StartupFileOf(info), c.opened);
    }
}

// The window library started with a plain application, for windows of the program's own.
class StartedModule : public QX::UIA::AppModule {
public:
    bool Init() override {
        return QX::UIA::InitUIA(QX::UIA::kUIAVersion, QX::UIA::kUIABuild) &&
               setApplication(new QX::UIA::Application);
    }
    void Exit(bool) override {
        deleteApplication();
        QX::UIA::ExitUIA();
    }
};

TEST(MainWindowPlacement, TheFramePlacesItselfFromARecordAndStoresItsNormalPlacement) {
    StartedModule module;
    module.setInstance(GetModuleHandleA(nullptr));
    ASSERT_TRUE(QX::UIA::InitAppModule());
    auto* window = new TessornMainWindow(nullptr, nullptr);
    window->Create();
    ASSERT_NE(window->getHandle(), nullptr);
    window->show(true);

    TWndProperty placed;
    placed.SetDefault({0, 60, 70, 0, 0, 500, 400, -1});
    window->ApplyPlacement(placed); // not stored: nothing
    TWndProperty stored;
    window->StorePlacement(stored);
    EXPECT_TRUE(stored.IsStored());
    EXPECT_FALSE(stored.GetPosition().x == 60 && stored.GetRect().Width() == 500);

    placed.SetStored(true);
    window->ApplyPlacement(placed);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetShowMode(), 0);
    EXPECT_EQ(stored.GetPosition().x, 60);
    EXPECT_EQ(stored.GetPosition().y, 70);
    EXPECT_EQ(stored.GetRect().left, 0);
    EXPECT_EQ(stored.GetRect().Width(), 500);
    EXPECT_EQ(stored.GetRect().Height(), 400);

    // Minimised in the record: the window stays where it is.
    TWndProperty minimised;
    minimised.SetDefault({2, 300, 300, 0, 0, 200, 100, -1});
    minimised.SetStored(true);
    window->ApplyPlacement(minimised);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetPosition().x, 60);
    EXPECT_EQ(stored.GetRect().Width(), 500);

    // Maximised: the record keeps the place the window returns to.
    TWndProperty maximised;
    maximised.SetDefault({1, 0, 0, 0, 0, 10, 10, -1});
    maximised.SetStored(true);
    window->ApplyPlacement(maximised);
    window->StorePlacement(stored);
    EXPECT_EQ(stored.GetShowMode(), 1);
    EXPECT_EQ(stored.GetPosition().x, 60);
    EXPECT_EQ(stored.GetRect().Width(), 500);

    window->destroy(); // deletes itself
    QX::UIA::ShutdownAppModule();
}

// ---- The program under the run's display ----

std::string ProgramPath() {
    const char* path = std::getenv("TESSORN_PROGRAM");
    if (path == nullptr) return {};
    std::string windows = path[0] == '/' ? std::string("Z:") + path : std::string(path);
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

struct ProcessWindows {
    DWORD process;
    std::vector<HWND> visible;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<ProcessWindows*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == found->process && IsWindowVisible(window)) found->visible.push_back(window);
    return TRUE;
}

std::vector<HWND> VisibleWindowsOf(DWORD process) {
    ProcessWindows found{process, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&found));
    return found.visible;
}

std::string TitleOf(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ReadUserSetting(const char* name) {
    char value[256] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", name, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return "(absent)";
    return value;
}

TEST(ProgramWin32, StartsToTheMainWindowWithItsMenuBarAndExitsWithCodeZero) {
    if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's display";
    const std::string program = ProgramPath();
    ASSERT_FALSE(program.empty()) << "TESSORN_PROGRAM names the program";
    gui::Watchdog watchdog(120, "program-start");

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string commandLine = "\"" + program + "\"";
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info))
        << program;

    // Until the restore has returned only the main window is left: a device dialog of a machine
    // without sound is cancelled, the splash goes by itself; then the message loop waits for input.
    HWND main = nullptr;
    bool dialogClosed = false;
    int quietPolls = 0;
    const bool settled = gui::pumpUntil(
        [&] {
            main = nullptr;
            const std::vector<HWND> windows = VisibleWindowsOf(info.dwProcessId);
            for (HWND window : windows) {
                const std::string title = TitleOf(window);
                if (title == "Audio Setup") {
                    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                    dialogClosed = true;
                }
                if (title.rfind("Tessorn 4", 0) == 0 && GetMenu(window) != nullptr) main = window;
            }
            const bool alone =
                main != nullptr && windows.size() == 1 && WaitForInputIdle(info.hProcess, 0) == 0;
            quietPolls = alone ? quietPolls + 1 : 0;
            if (quietPolls < 4) Sleep(100);
            return quietPolls >= 4;
        },
        60000);
    const double startSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(settled) << "no main window alone after 60 s";
    std::printf("start to the settled main window: %.2f s%s\n", startSeconds,
                dialogClosed ? " (with the device dialog cancelled)" : "");

    // The menu bar stands between the caption and the client area (its items are the process's
    // own and cannot be read from here: the screenshot shows them).
    RECT window = {};
    GetWindowRect(main, &window);
    POINT clientTop = {0, 0};
    ClientToScreen(main, &clientTop);
    const int nonClient = clientTop.y - window.top;
    EXPECT_GE(nonClient, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU))
        << "no menu bar above the client area";
    RECT area = {};
    GetWindowRect(main, &area);
    EXPECT_GT(area.right - area.left, 100);
    gui::Image image;
    EXPECT_TRUE(gui::screenshot(area, "program-main-window", &image));

    // File > Exit: the unchanged ensemble asks nothing, the process ends with code 0.
    const auto exitStarted = std::chrono::steady_clock::now();
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    const DWORD waited = WaitForSingleObject(info.hProcess, 30000);
    const double exitSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - exitStarted).count();
    DWORD code = 99;
    GetExitCodeProcess(info.hProcess, &code);
    if (waited != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 4);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the program did not end";
    EXPECT_EQ(code, 0u);
    std::printf("exit command to the process's end: %.2f s\n", exitSeconds);

    // The exit left the main window's placement for the next start.
    const std::string size = ReadUserSetting("MainWindowSize");
    EXPECT_EQ(size, std::to_string(area.right - area.left) + " " + std::to_string(area.bottom - area.top));
    EXPECT_NE(ReadUserSetting("MainWindowPos"), "(absent)");
}

} // namespace
