#include "GuiTest_WIN32.h"

#include <cstdio>
#include <cstdlib>

namespace tessorn::testing::gui {

namespace {

std::string outputFolder() {
    const char* folder = std::getenv("TESSORN_GUI_OUTPUT");
    return folder ? folder : "";
}

// The Windows name of a file of the host, through Wine's drive Z: (the host's root).
std::string hostToWindows(const std::string& hostPath) {
    std::string path = "Z:" + hostPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Starts a host shell command. Wine starts host programs without waiting for them, so callers wait
// for the file the command renames into place when it is done.
bool startHostCommand(const std::string& command) {
    std::string line = "Z:\\bin\\sh -c \"" + command + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool readPpm(const std::string& file, Image* image) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    int width = 0, height = 0, maxValue = 0;
    const bool header = std::fscanf(f, "P6 %d %d %d", &width, &height, &maxValue) == 3 && maxValue == 255 &&
                        width > 0 && height > 0 && std::fgetc(f) != EOF;
    bool ok = header;
    if (ok) {
        std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 3);
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (ok && image) {
            image->width = width;
            image->height = height;
            image->pixels.resize(static_cast<size_t>(width) * height);
            for (size_t i = 0; i < image->pixels.size(); ++i)
                image->pixels[i] =
                    (uint32_t(bytes[i * 3]) << 16) | (uint32_t(bytes[i * 3 + 1]) << 8) | bytes[i * 3 + 2];
        }
    }
    std::fclose(f);
    return ok;
}

} // namespace

bool displayAvailable() {
    return !outputFolder().empty();
}

void pumpUntilIdle(int quietMs, int limitMs) {
    const DWORD start = GetTickCount();
    DWORD lastMessage = start;
    for (;;) {
        MSG msg;
        bool any = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const DWORD now = GetTickCount();
        if (any) lastMessage = now;
        if (now - lastMessage >= static_cast<DWORD>(quietMs) || now - start >= static_cast<DWORD>(limitMs))
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool pumpUntil(const std::function<bool()>& done, int limitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        if (GetTickCount() - start >= static_cast<DWORD>(limitMs)) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool bringToFront(HWND window) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
    pumpUntilIdle();
    return GetForegroundWindow() == GetAncestor(window, GA_ROOT) && GetFocus() == window;
}

bool sendKeys(std::initializer_list<KeyAction> actions) {
    std::vector<INPUT> inputs;
    for (const KeyAction& action : actions) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = action.key.virtualKey;
        input.ki.wScan = action.key.scan;
        input.ki.dwFlags =
            (action.key.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (action.up ? KEYEVENTF_KEYUP : 0);
        inputs.push_back(input);
    }
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    pumpUntilIdle();
    return sent == inputs.size();
}

bool tapKey(const Key& key) {
    return sendKeys({{key, false}, {key, true}});
}

bool screenshot(const RECT& r, const std::string& name, Image* image) {
    const std::string folder = outputFolder();
    if (folder.empty()) return false;
    const std::string file = folder + "/" + name + ".ppm";
    const std::string windowsFile = hostToWindows(file);
    DeleteFileA(windowsFile.c_str());
    char crop[96];
    std::snprintf(crop, sizeof(crop), "%ldx%ld+%ld+%ld", r.right - r.left, r.bottom - r.top, r.left, r.top);
    const std::string command = "mkdir -p '" + folder + "' && import -window root -crop " + crop +
                                " -depth 8" + " +repage ppm:'" + file + ".part' && mv '" + file + ".part' '" +
                                file + "'";
    if (!startHostCommand(command)) return false;
    for (int waited = 0; waited < 20000; waited += 20) {
        if (GetFileAttributesA(windowsFile.c_str()) != INVALID_FILE_ATTRIBUTES)
            return readPpm(windowsFile, image);
        Sleep(20);
    }
    return false;
}

bool screenshotClient(HWND window, const std::string& name, Image* image) {
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const RECT screenRect = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    return screenshot(screenRect, name, image);
}

Watchdog::Watchdog(int seconds, std::string name) : mSeconds(seconds), mName(std::move(name)) {
    mDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    mThread = CreateThread(nullptr, 0, &Watchdog::run, this, 0, nullptr);
}

Watchdog::~Watchdog() {
    SetEvent(mDone);
    WaitForSingleObject(mThread, INFINITE);
    CloseHandle(mThread);
    CloseHandle(mDone);
}

DWORD WINAPI Watchdog::run(void* self) {
    auto* dog = static_cast<Watchdog*>(self);
    if (WaitForSingleObject(dog->mDone, static_cast<DWORD>(dog->mSeconds) * 1000) == WAIT_OBJECT_0) return 0;
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const bool shot = screenshot(screen, dog->mName + "-timeout", nullptr);
    std::fprintf(stderr, "FAILED: %s did not finish within %d s (screenshot %s)\n", dog->mName.c_str(),
                 dog->mSeconds,
                 shot ? (outputFolder() + "/" + dog->mName + "-timeout.ppm").c_str() : "not taken");
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return 0;
}

} // namespace tessorn::testing::gui
