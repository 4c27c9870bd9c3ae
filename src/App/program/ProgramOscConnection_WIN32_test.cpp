// A knob's connections as a user makes them with OSC running: the OSC settings name a peer on this
// machine, where liblo's oscdump listens on a free port, and tell the program that OSC ran when it
// last ended; tessorn.exe started with tests/data/knob-panel.ens and a stored audio device then
// runs OSC by itself. F4, a click on the "Level" knob and the send/receive switch show the knob's
// connections; choosing the peer in the "OSC Target" menu sends "/Level" with three 0.0 floats,
// which oscdump prints, and lists the target. Learn button L1 then lights while the knob learns,
// and Ctrl+Z ends the learning. The program_osc_connection step runs it while the program plays
// into the null sink (OSC sends only while audio runs).
#include "Events_UIA.h"
#include "Font_KGL.h"
#include "Init_KGL.h"
#include "MainModule_WIN32.h"
#include "ResourceManager_KGL.h"
#include "ResourceManagers_KGL.h"
#include "GuiTest_WIN32.h"
#include "NullSinkRecording_WIN32_test.h"
#include "PanelWindow_WIN32_test.h"
#include "ProgramPropertiesWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"

#include "Common/Init_GP.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Named: the test programs compile their files together.
namespace oscconnectiontest {

using namespace tessorn::testing::program;
using namespace tessorn::testing::program::properties;
namespace fs = std::filesystem;

constexpr char kPanelTitle[] = "Knobs - Panel";
constexpr char kSettingsKey[] = "Software\\Orvane\\Tessorn 4";
// The fixture's knob "Level" on the panel.
constexpr POINT kLevelKnob = {32, 63};
// The header's send/receive switch.
constexpr POINT kSendReceiveSwitch = {98, 39};
// The connections sub-form's top on a knob's send/receive page, and the middles of its controls
// (their form rectangles): the OSC target menu and the learn button L1.
constexpr int kConnectionsTop = kPageTop + 228;
constexpr POINT kTargetMenu = {146, kConnectionsTop + 31};
constexpr POINT kLearnSender = {192, kConnectionsTop + 69};

// The OSC settings the step needs, put in place before the program starts and removed at the end
// (the program tests share one registry: a later step must not find OSC running).
class OscSettings {
public:
    OscSettings(int localPort, int peerPort) {
        clear();
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        const auto text = [&](const char* name, const std::string& value) {
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
        };
        const auto number = [&](const char* name, DWORD value) {
            RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        };
        text("OscLocalIdent", "Tessorn-step");
        number("OscLocalPort", static_cast<DWORD>(localPort));
        number("OscNetSyncState", 0);
        text("OscTarget1", "oscdump|127.0.0.1|" + std::to_string(peerPort));
        number("OscWasRunning", 1);
        RegCloseKey(key);
    }
    ~OscSettings() { clear(); }
    OscSettings(const OscSettings&) = delete;
    OscSettings& operator=(const OscSettings&) = delete;

private:
    static void clear() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
        for (const char* name : {"OscLocalIdent", "OscLocalPort", "OscNetSyncState", "OscTimeOffset",
                                 "OscTimeMasterIdent", "OscWasRunning"})
            RegDeleteValueA(key, name);
        for (int n = 1; n <= 8; ++n)
            RegDeleteValueA(key, ("OscTarget" + std::to_string(n)).c_str());
        RegCloseKey(key);
    }
};

// A UDP port of 127.0.0.1 that nothing uses now (0 when none was found).
int FreeUdpPort() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    int port = 0;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s != INVALID_SOCKET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        closesocket(s);
    }
    WSACleanup();
    return port;
}

// oscdump (liblo-tools) listening on the port, started through Wine as a program of this machine,
// its lines in a file. It ends by itself after ten minutes at the latest; the destructor ends it
// by its process id (Wine's TerminateProcess does not reach a program of the machine).
class OscDump {
public:
    OscDump(int port, const fs::path& folder)
        : mOutput(folder / "oscdump.txt"), mPid(folder / "oscdump.pid") {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE out = CreateFileA(mOutput.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, CREATE_ALWAYS, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) return;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = out;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        std::string command = "Z:\\bin\\sh -c \"echo $$ > '" + UnixPath(mPid) +
                              "'; exec /usr/bin/timeout 600 /usr/bin/oscdump -L " + std::to_string(port) +
                              "\"";
        PROCESS_INFORMATION info{};
        mStarted = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &info) != 0;
        CloseHandle(out);
        if (!mStarted) return;
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        // Listening once its process is there (it writes its pid first); then a moment for the bind.
        gui::pumpUntil(
            [&] {
                if (!pid().empty()) return true;
                Sleep(50);
                return false;
            },
            10000);
        Sleep(500);
    }
    ~OscDump() {
        const std::string id = pid();
        if (id.empty()) return;
        std::string command = "Z:\\bin\\kill " + id;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &info)) {
            WaitForSingleObject(info.hProcess, 5000);
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
    }
    OscDump(const OscDump&) = delete;
    OscDump& operator=(const OscDump&) = delete;

    bool running() const { return mStarted && !pid().empty(); }
    // The lines oscdump printed so far.
    std::vector<std::string> lines() const {
        std::vector<std::string> found;
        std::ifstream in(mOutput);
        for (std::string line; std::getline(in, line);)
            found.push_back(line);
        return found;
    }
    // The first line printed for the address (time tag, address, type tags, arguments), once it is
    // there (empty after the time).
    std::string waitForMessage(const std::string& address, int limitMs = kStepMs) const {
        std::string message;
        gui::pumpUntil(
            [&] {
                for (const std::string& line : lines()) {
                    std::istringstream words(line);
                    std::string tag, path;
                    if (words >> tag >> path && path == address) message = line;
                }
                if (message.empty()) Sleep(100);
                return !message.empty();
            },
            limitMs);
        return message;
    }

private:
    static std::string UnixPath(const fs::path& path) {
        char unixPath[MAX_PATH * 4] = {};
        // Wine's own translation of a DOS path; the Z: drive is the root of the machine.
        using ToUnix = char*(__cdecl*)(const wchar_t*);
        const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
        if (auto convert = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(found))) {
            if (char* converted = convert(path.wstring().c_str())) {
                std::snprintf(unixPath, sizeof unixPath, "%s", converted);
                HeapFree(GetProcessHeap(), 0, converted);
            }
        }
        return unixPath;
    }
    std::string pid() const {
        std::ifstream in(mPid);
        std::string id;
        in >> id;
        return id.find_first_not_of("0123456789") == std::string::npos ? id : std::string();
    }

    fs::path mOutput;
    fs::path mPid;
    bool mStarted = false;
};

// The step's folder, removed at the end (after oscdump, which writes into it, has ended).
struct StepFolder {
    fs::path path;
    explicit StepFolder(fs::path at) : path(std::move(at)) {
        fs::remove_all(path);
        fs::create_directories(path / "buffers");
    }
    ~StepFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    StepFolder(const StepFolder&) = delete;
    StepFolder& operator=(const StepFolder&) = delete;
};

// A click on the panel's point with the main window in front (the panel is its child).
bool ClickPanel(RunningProgram& run, HWND painter, POINT at) {
    if (!run.toFront(run.main()) || !gui::pointClient(painter, at.x, at.y)) return false;
    return gui::sendLeftButton(true) && gui::sendLeftButton(false);
}

// The button menu at the point (the middle of its button, 116 by 18 pixels) opened by a click,
// then its first entry clicked: the drawn menu opens over the button, its top-left corner on the
// button's, so the first entry lies under the button's upper left part.
bool ChooseFirstEntry(RunningProgram& run, HWND properties, const std::string& dumps, POINT menuAt,
                      const std::string& name) {
    const gui::Image closed = ShownOnTop(run, properties, dumps, name + "-closed");
    if (!ClickOnTop(run, properties, menuAt)) return false;
    const gui::Image open = ChangedFrom(run, properties, dumps, closed, name + "-open");
    if (open.pixels.empty()) return false;
    return ClickOnTop(run, properties, POINT{menuAt.x - 48, menuAt.y - 2});
}

// The drawn popup menus (the pages' button menus, the OSC menus among them) take the program's popup
// font: it is one of the program's fonts, so the menus have a width and show their entries.
TEST(ProgramPopupMenus, TheirFontIsAFontOfTheProgram) {
    const bool startedPlatform = !QX::GP::isStarted();
    if (startedPlatform) {
        ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
    }
    ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
    {
        QX::KGL::ResourceManager resources;
        ASSERT_TRUE(resources.open(1, 1)) << resources.getError();
        const QX::KGL::Font* font = resources.getFontManager()->acquire(MainModule::kPopupFont);
        ASSERT_NE(font, nullptr) << "font " << MainModule::kPopupFont;
        EXPECT_GT(font->getHeight(), 0);
        EXPECT_GT(font->getTextWidth("oscdump", 7), 0);
        resources.getFontManager()->release(MainModule::kPopupFont);
        resources.close();
    }
    QX::KGL::ExitKGL();
    if (startedPlatform) QX::GP::exit();
}

TEST(ProgramOscConnection, ATargetChosenSendsItsAddressWithThreeZeros) {
    const SinkStepRun sinkRun = SinkStepPrerequisites("program_osc_connection", "knob-panel.ens");
    if (!sinkRun.skip.empty()) GTEST_SKIP() << sinkRun.skip;
    StoreDevice(-1);
    if (HasFatalFailure()) return;
    gui::Watchdog watchdog(500, "program-osc-connection");
    const StepFolder folder(fs::temp_directory_path() /
                            ("tessorn_osc_connection_" + std::to_string(GetCurrentProcessId())));
    const std::string dumps = (folder.path / "buffers").string();

    const int peerPort = FreeUdpPort();
    int localPort = FreeUdpPort();
    for (int tries = 0; localPort == peerPort && tries < 10; ++tries)
        localPort = FreeUdpPort();
    ASSERT_GT(peerPort, 0);
    ASSERT_NE(localPort, peerPort);
    const OscSettings settings(localPort, peerPort);
    const OscDump dump(peerPort, folder.path);
    ASSERT_TRUE(dump.running()) << "oscdump did not start (liblo-tools, tools/setup.sh)";

    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", dumps.c_str());
    RunningProgram run;
    const std::string started = run.startAndSettle(sinkRun.program, {sinkRun.ensemble});
    SetEnvironmentVariableA("TESSORN_BACK_BUFFER_DUMP", nullptr);
    ASSERT_EQ(started, "");
    ASSERT_FALSE(run.deviceDialogShown()) << "the program did not take the stored device";
    HWND panel = nullptr;
    gui::pumpUntil(
        [&] {
            panel = FindChildWindow(run.main(), kPanelTitle);
            if (panel == nullptr) Sleep(50);
            return panel != nullptr;
        },
        kStepMs);
    ASSERT_NE(panel, nullptr) << run.windowList();
    HWND painter = PaintingWindow(panel, dumps);
    ASSERT_NE(painter, nullptr);

    // F4, the "Level" knob, its send/receive page.
    HWND properties = WaitForTopWindow(run, "Properties", 1000);
    if (properties == nullptr) {
        ASSERT_TRUE(run.toFront(run.main()) && run.pressKey(VK_F4));
        properties = WaitForTopWindow(run, "Properties");
    }
    ASSERT_NE(properties, nullptr) << "F4 showed no properties window" << run.windowList();
    const gui::Image empty = ShownOnTop(run, properties, dumps, "osc-connection-empty");
    ASSERT_TRUE(ClickPanel(run, painter, kLevelKnob));
    const gui::Image knob = ChangedFrom(run, properties, dumps, empty, "osc-connection-knob");
    ASSERT_FALSE(knob.pixels.empty()) << "the click on the knob did not change the window";
    ASSERT_TRUE(ClickOnTop(run, properties, kSendReceiveSwitch));
    const gui::Image page = ChangedFrom(run, properties, dumps, knob, "osc-connection-page");
    ASSERT_FALSE(page.pixels.empty()) << "the send/receive switch did not change the window";

    // The peer chosen as the knob's OSC target: oscdump prints the knob's address and three zeros.
    ASSERT_TRUE(ChooseFirstEntry(run, properties, dumps, kTargetMenu, "osc-connection-target-menu"))
        << "no OSC target menu" << run.windowList();
    const std::string message = dump.waitForMessage("/Level");
    ASSERT_FALSE(message.empty()) << "oscdump printed no \"/Level\"; it printed:\n"
                                  << ::testing::PrintToString(dump.lines());
    std::istringstream words(message);
    std::string timeTag, address, types;
    std::vector<double> values;
    words >> timeTag >> address >> types;
    for (double value = 0; words >> value;)
        values.push_back(value);
    EXPECT_EQ(types, "fff") << message;
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.0, 0.0})) << message;
    const gui::Image targeted = ChangedFrom(run, properties, dumps, page, "osc-connection-targeted");
    ASSERT_FALSE(targeted.pixels.empty()) << "the list shows no \"To OSC\" row";

    // L1 on "Level": the button lights while the knob learns; Ctrl+Z ends the learning.
    ASSERT_TRUE(ClickOnTop(run, properties, kLearnSender));
    const gui::Image learning = ChangedFrom(run, properties, dumps, targeted, "osc-connection-learning");
    EXPECT_FALSE(learning.pixels.empty()) << "L1 does not show that the knob learns";
    ASSERT_TRUE(run.toFront(run.main()) && run.pressCtrl('Z'));
    EXPECT_TRUE(Becomes(run, properties, dumps, targeted, "osc-connection-learning-undone"))
        << "Ctrl+Z did not end the learning";

    PostMessageA(run.main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    // A question about unsaved changes: No.
    HWND box = nullptr;
    gui::pumpUntil(
        [&] {
            for (HWND window : run.windows())
                if (ClassOf(window) == "#32770") box = window;
            if (box == nullptr) Sleep(50);
            return box != nullptr;
        },
        3000);
    if (box != nullptr && run.toFront(box)) run.pressKey('N');
    EXPECT_EQ(run.waitForEnd(), 0u);
}

} // namespace oscconnectiontest
