// Support of the GUI tests: real windows on the run's X server (see ARCHITECTURE.md). Input goes
// through SendInput, so capture, focus and activation come from the system; the screenshot is
// ImageMagick's import of the X root, cropped to a rectangle in screen coordinates.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace tessorn::testing::gui {

// Whether the program runs on the run's X server (ctest's xvfb fixture sets TESSORN_GUI_OUTPUT).
bool displayAvailable();

// Dispatches messages until none has arrived for quietMs, or at most limitMs in all.
void pumpUntilIdle(int quietMs = 100, int limitMs = 5000);

// Dispatches messages until done() holds or limitMs have passed; whether it holds. Input sent with
// SendInput reaches the windows late on a loaded machine: wait for what it must cause.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000);

// Makes the window the foreground window with the keyboard focus; false when the system refused.
bool bringToFront(HWND window);

// One key as a keyboard sends it: virtual key, set-1 scan code and the extended-key flag.
struct Key {
    uint16_t virtualKey;
    uint16_t scan;
    bool extended = false;
};
struct KeyAction {
    Key key;
    bool up;
};
// Sends the key actions in order through SendInput to this thread's window with the focus, then
// dispatches until the thread has taken a keyboard message for each action and is idle; true when
// the system took them all.
bool sendKeys(std::initializer_list<KeyAction> actions);
// The same without dispatching: the messages are left to the loop that runs (a dialog's modal loop,
// whose dialog-key handling must see them).
bool queueKeys(std::initializer_list<KeyAction> actions);

// SendInput of all the inputs in order: what the system refuses is sent again after a pause (a
// loaded Wine refuses injected input for a moment now and then); false when some never went.
bool sendInputs(INPUT* inputs, UINT count);
// Press and release.
bool tapKey(const Key& key);
// Queues the keys that type the text (letters, digits and the punctuation of the US layout), Shift
// held where a character needs it, leaving the messages to the running loop; false when a character
// has no key or the system refused an action.
bool typeText(const std::string& text);

// Moves the mouse to the point of the window's client area through SendInput and dispatches until
// this thread has taken a mouse message at the point (for windows of this thread); true when it
// got there.
bool pointClient(HWND window, int x, int y);
// Presses or releases the left button at the point the mouse was last sent to, through SendInput,
// leaving the messages to the caller's loop; true when the system took it. The action carries the
// point, so it lands there even when a late report of the X server's pointer has moved the cursor.
bool sendLeftButton(bool down);
// The same with the right button.
bool sendRightButton(bool down);
// Clicks the left button count times at once at the point the mouse was last sent to (two make a
// double click), leaving the messages to the caller's loop; true when the system took them.
bool sendLeftClicks(int count);
// One turn of the wheel by delta (WHEEL_DELTA a notch, away from the user) at the point the mouse
// was last sent to, leaving the messages to the caller's loop; true when the system took it.
bool sendWheel(int delta);
// Moves the mouse to the point of the window's client area and, once it is there, presses and
// releases the left button, through SendInput; true when it got there and the system took every
// action.
bool clickClient(HWND window, int x, int y);

// 0x00RRGGBB pixels, rows top-down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// Reads a binary PPM (P6, 8-bit) file into the image; false when it is missing or damaged.
bool readPpm(const std::string& file, Image* image);
// Starts a shell command of the host (sh -c, with the run's display); false when it did not start.
// Wine starts host programs without waiting for them: a caller that needs the command's end waits
// for a file the command leaves when it is done.
bool startHostCommand(const std::string& command);
// Photographs the screen rectangle (screen coordinates) into <output>/<name>.ppm and reads it back.
bool screenshot(const RECT& screenRect, const std::string& name, Image* image);
// The window's client area, as the window reports it.
bool screenshotClient(HWND window, const std::string& name, Image* image);

// Steps run while a modal loop of this thread (a dialog) runs: on every tick of a timer the
// current step is called until it answers true, then the next one. A modal loop still running after
// limitMs gets onTooLong once (which should close the dialog), so the test fails instead of hanging.
class ModalSteps {
public:
    ModalSteps(std::vector<std::function<bool()>> steps, std::function<void()> onTooLong, int tickMs = 150,
               int limitMs = 30000);
    ~ModalSteps();
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;
    // Whether every step answered true.
    bool finished() const { return mNext == mSteps.size(); }
    // One tick: the current step, or onTooLong once the limit has passed.
    void tick();

private:
    std::vector<std::function<bool()>> mSteps;
    std::function<void()> mOnTooLong;
    size_t mNext = 0;
    DWORD mStart;
    int mLimitMs;
    HWND mWindow = nullptr;
    bool mBusy = false;
};

// The visible dialog box (window class "#32770") of this thread, or null.
HWND findThreadDialog();

// Ends the test program instead of letting it hang: when the watchdog is still armed after the given
// seconds it photographs the screen into <output>/<name>-timeout.ppm, reports the test as failed and
// ends the process with exit code 3.
class Watchdog {
public:
    Watchdog(int seconds, std::string name);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD WINAPI run(void* self);
    HANDLE mDone;
    HANDLE mThread;
    int mSeconds;
    std::string mName;
};

} // namespace tessorn::testing::gui
