#include "GuiTest_WIN32.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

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

} // namespace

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

namespace {
// The keyboard messages this thread took from its queue, counted by a hook of the thread while
// sendKeys waits.
size_t gKeysTaken = 0;
LRESULT CALLBACK takenKeyHook(int code, WPARAM first, LPARAM second) {
    if (code == HC_ACTION) ++gKeysTaken;
    return CallNextHookEx(nullptr, code, first, second);
}
} // namespace

bool sendKeys(std::initializer_list<KeyAction> actions) {
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, takenKeyHook, nullptr, GetCurrentThreadId());
    gKeysTaken = 0;
    const bool sent = queueKeys(actions);
    // Each action is one keyboard message for the window with the focus; on a busy machine they
    // arrive late, so the wait is for all of them, then for what they cause.
    pumpUntil([&] { return gKeysTaken >= actions.size(); }, 10000);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    pumpUntilIdle(20, 1000);
    return sent;
}

bool sendInputs(INPUT* inputs, UINT count) {
    // On a loaded machine Wine's server now and then refuses an injected input outright (SendInput
    // takes fewer than it was given and nothing reaches any window); what it refused is sent again
    // after a pause, in order, so that a step is not lost to a moment's refusal.
    UINT sent = 0;
    for (int attempt = 0; sent < count && attempt < 50; ++attempt) {
        const UINT taken = SendInput(count - sent, inputs + sent, sizeof(INPUT));
        sent += taken;
        if (sent < count) {
            std::fprintf(stderr, "SendInput took %u of %u inputs (error %lu); sending the rest again\n", sent,
                         count, static_cast<unsigned long>(GetLastError()));
            Sleep(100);
        }
    }
    return sent == count;
}

bool queueKeys(std::initializer_list<KeyAction> actions) {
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
    return sendInputs(inputs.data(), static_cast<UINT>(inputs.size()));
}

bool tapKey(const Key& key) {
    return sendKeys({{key, false}, {key, true}});
}

bool typeText(const std::string& text) {
    const Key shift{VK_SHIFT, 0x2A};
    for (char c : text) {
        const SHORT scan = VkKeyScanA(c);
        if (scan == -1) return false;
        const uint16_t virtualKey = static_cast<uint16_t>(scan & 0xFF);
        const Key key{virtualKey, static_cast<uint16_t>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC))};
        const bool shifted = (scan & 0x100) != 0;
        const bool sent = shifted ? queueKeys({{shift, false}, {key, false}, {key, true}, {shift, true}})
                                  : queueKeys({{key, false}, {key, true}});
        if (!sent) return false;
    }
    return true;
}

namespace {
// The screen's size in pixels. Wine can answer 0 for a while (its desktop's display settings being
// read again; on a loaded machine for more than two seconds), and the screen under Xvfb keeps its
// size for the whole run, so the first size answered is kept and used from then on. Until one is
// known a zero answer is asked again for up to two seconds, then taken from the desktop window;
// {0, 0} if neither has a size.
SIZE screenSize() {
    static SIZE known = {0, 0};
    if (known.cx > 0 && known.cy > 0) return known;
    for (int waited = 0;; waited += 20) {
        const SIZE size = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (size.cx > 0 && size.cy > 0) return known = size;
        if (waited >= 2000) break;
        Sleep(20);
    }
    RECT desktop = {};
    if (GetWindowRect(GetDesktopWindow(), &desktop) && desktop.right > desktop.left &&
        desktop.bottom > desktop.top)
        return known = SIZE{desktop.right - desktop.left, desktop.bottom - desktop.top};
    std::fprintf(stderr, "the screen's size is not known; no mouse input can be placed\n");
    return {0, 0};
}

constexpr DWORD kNoInput = ~DWORD{0};

// A mouse input at a screen point in the absolute coordinates SendInput takes; with no screen size
// known, an input of type kNoInput, which sendMouse refuses (the action fails, nothing is divided
// by 0).
INPUT absoluteMouse(int x, int y, DWORD flags) {
    const SIZE screen = screenSize();
    INPUT input = {};
    if (screen.cx <= 0 || screen.cy <= 0) {
        input.type = kNoInput;
        return input;
    }
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = (x * 65536 + screen.cx - 1) / screen.cx;
    input.mi.dy = (y * 65536 + screen.cy - 1) / screen.cy;
    return input;
}

// Whether SendInput can place an absolute mouse input now: Wine maps its 0..65535 coordinates onto
// the primary monitor as this process sees it at that moment, and while its display settings are
// being read again (on a loaded machine for seconds) that monitor has no size, so the input lands
// at the screen's corner (0, 0), on the desktop: the click activates the desktop instead of
// reaching the window under the point.
bool absoluteInputPlaced() {
    return GetSystemMetrics(SM_CXSCREEN) > 0 && GetSystemMetrics(SM_CYSCREEN) > 0;
}

// Sends mouse inputs of absoluteMouse: whether all were sent. When SendInput cannot place them
// (absoluteInputPlaced), each one's point goes to SetCursorPos, which takes screen pixels, and the
// input follows without its move, so that its button or wheel acts at that point.
bool sendMouse(INPUT* inputs, UINT count) {
    for (UINT i = 0; i < count; ++i)
        if (inputs[i].type == kNoInput) return false;
    if (absoluteInputPlaced()) return sendInputs(inputs, count);
    const SIZE screen = screenSize();
    std::fprintf(stderr,
                 "the system's screen has no size for SendInput; the pointer is placed by SetCursorPos\n");
    for (UINT i = 0; i < count; ++i) {
        INPUT input = inputs[i];
        const DWORD placed = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        if ((input.mi.dwFlags & placed) == placed) {
            const int x = static_cast<int>((static_cast<int64_t>(input.mi.dx) * screen.cx) >> 16);
            const int y = static_cast<int>((static_cast<int64_t>(input.mi.dy) * screen.cy) >> 16);
            if (!SetCursorPos(x, y)) return false;
            input.mi.dwFlags &= ~placed;
            input.mi.dx = input.mi.dy = 0;
        }
        if (input.mi.dwFlags != 0 && !sendInputs(&input, 1)) return false;
    }
    return true;
}
} // namespace

namespace {
// The screen point the mouse was last sent to; buttons and the wheel go there.
bool gPointed = false;
POINT gPoint = {0, 0};

// The point of the last mouse message this thread took from its queue, seen by a hook of the
// thread while pointClient waits.
POINT gTaken = {-1, -1};
LRESULT CALLBACK takenMouseHook(int code, WPARAM first, LPARAM second) {
    if (code >= 0) gTaken = reinterpret_cast<const MOUSEHOOKSTRUCT*>(second)->pt;
    return CallNextHookEx(nullptr, code, first, second);
}

// A button action at the point the mouse was last sent to, carrying the point.
bool sendButton(DWORD flags) {
    if (!gPointed && !GetCursorPos(&gPoint)) return false;
    INPUT input = absoluteMouse(gPoint.x, gPoint.y, flags | MOUSEEVENTF_MOVE);
    return sendMouse(&input, 1);
}
} // namespace

bool pointClient(HWND window, int x, int y) {
    POINT p = {x, y};
    if (!ClientToScreen(window, &p)) {
        std::fprintf(stderr, "pointClient: window %p has no place on the screen (error %lu)\n",
                     static_cast<void*>(window), static_cast<unsigned long>(GetLastError()));
        return false;
    }
    gPoint = p;
    gPointed = true;
    // Wine's X driver moves the X server's pointer after each injected move and may later report
    // that motion as input of its own, so on a busy machine the system's cursor can fall back to
    // an earlier point, and the cursor position that GetCursorPos answers is the X server's once the
    // system's has not changed for a while. The move therefore goes straight to the point (its own
    // report lands where it does) and counts as done when this thread has taken a mouse message at
    // the point, the last one it took. A move that brought nothing (a jump between windows can
    // arrive as one message at the old place) is made again by way of a neighbouring point.
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        // Another thread's window (another process's): its messages cannot be watched from here, and
        // the button that follows carries the point.
        INPUT move = absoluteMouse(p.x, p.y, MOUSEEVENTF_MOVE);
        return sendMouse(&move, 1);
    }
    HHOOK hook = SetWindowsHookExA(WH_MOUSE, takenMouseHook, nullptr, GetCurrentThreadId());
    gTaken = {-1, -1};
    bool there = false;
    for (int attempt = 0; attempt < 4 && !there; ++attempt) {
        INPUT moves[] = {absoluteMouse(p.x + (p.x > 0 ? -1 : 1), p.y, MOUSEEVENTF_MOVE),
                         absoluteMouse(p.x, p.y, MOUSEEVENTF_MOVE)};
        const UINT count = attempt == 0 ? 1 : 2;
        if (!sendMouse(moves + (2 - count), count)) break;
        there = pumpUntil([&] { return gTaken.x == p.x && gTaken.y == p.y; }, 2500);
    }
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    return there;
}

bool sendLeftButton(bool down) {
    return sendButton(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
}

bool sendRightButton(bool down) {
    return sendButton(down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
}

bool sendLeftClicks(int count) {
    if (!gPointed && !GetCursorPos(&gPoint)) return false;
    std::vector<INPUT> inputs;
    for (int i = 0; i < count; ++i)
        for (DWORD button : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP})
            inputs.push_back(absoluteMouse(gPoint.x, gPoint.y, button | MOUSEEVENTF_MOVE));
    return sendMouse(inputs.data(), static_cast<UINT>(inputs.size()));
}

bool sendWheel(int delta) {
    // The wheel's message carries the cursor's position, which decides the control it reaches.
    if (!gPointed && !GetCursorPos(&gPoint)) return false;
    INPUT input = absoluteMouse(gPoint.x, gPoint.y, MOUSEEVENTF_WHEEL | MOUSEEVENTF_MOVE);
    input.mi.mouseData = static_cast<DWORD>(delta);
    return sendMouse(&input, 1);
}

bool clickClient(HWND window, int x, int y) {
    // The button goes down only once the pointer is there.
    const bool there = pointClient(window, x, y);
    return there && sendLeftButton(true) && sendLeftButton(false);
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
    const SIZE size = screenSize();
    const RECT screen = {0, 0, size.cx, size.cy};
    const bool shot = screenshot(screen, dog->mName + "-timeout", nullptr);
    std::fprintf(stderr, "FAILED: %s did not finish within %d s (screenshot %s)\n", dog->mName.c_str(),
                 dog->mSeconds,
                 shot ? (outputFolder() + "/" + dog->mName + "-timeout.ppm").c_str() : "not taken");
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return 0;
}

namespace {
constexpr char kModalStepsClass[] = "TessornModalSteps";

LRESULT CALLBACK modalStepsProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message == WM_TIMER) {
        auto* steps = reinterpret_cast<ModalSteps*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (steps != nullptr) steps->tick();
        return 0;
    }
    return DefWindowProcA(window, message, first, second);
}
} // namespace

ModalSteps::ModalSteps(std::vector<std::function<bool()>> steps, std::function<void()> onTooLong, int tickMs,
                       int limitMs)
    : mSteps(std::move(steps)), mOnTooLong(std::move(onTooLong)), mStart(GetTickCount()), mLimitMs(limitMs) {
    // A message-only window of its own: a modal loop dispatches its timer messages like any other
    // window's, without taking them for the dialog's.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = modalStepsProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kModalStepsClass;
    RegisterClassA(&windowClass);
    mWindow = CreateWindowExA(0, kModalStepsClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (mWindow != nullptr) {
        SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetTimer(mWindow, 1, static_cast<UINT>(tickMs), nullptr);
    }
}

ModalSteps::~ModalSteps() {
    if (mWindow != nullptr) {
        KillTimer(mWindow, 1);
        DestroyWindow(mWindow);
    }
}

void ModalSteps::tick() {
    // A step that dispatches messages itself must not run the steps again from inside.
    if (mBusy) return;
    mBusy = true;
    if (mOnTooLong && GetTickCount() - mStart >= static_cast<DWORD>(mLimitMs)) {
        std::function<void()> tooLong = std::move(mOnTooLong);
        mOnTooLong = nullptr;
        tooLong();
    } else if (mNext < mSteps.size() && mSteps[mNext]()) {
        ++mNext;
    }
    mBusy = false;
}

HWND findThreadDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) {
            char name[16] = {};
            GetClassNameA(window, name, sizeof(name));
            if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(data) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace tessorn::testing::gui
