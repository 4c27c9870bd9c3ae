// The application object: last receiver of the events no window handles, owner of the message loop,
// of the accelerator table built from the menu bar and of the one timer behind every timer
// subscription. Windows only.
#pragma once

#include "EventTarget_UIA.h"
#include "Menu_UIA_WIN32.h"

#include <windows.h>

#include <cstdint>
#include <map>

namespace QX::UIA {

class AppModule;
class ApplicationImplWin32;
class CommandLineInfo;
class WindowBase;

class Application : public EventTarget, public TimerService {
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Guarded dispatch: out of memory shows "Cannot process GUI event!" and answers 0.
    int processEvent(int code, void* record) override;
    // Handles the exit command (1200 with 30002): asks 10002 "may quit" of itself, and when nobody
    // said no destroys the main window and sets quit. Answers 1 for it, 0 for every other event.
    int handleEvent(int code, void* record) override;
    virtual bool Run() { return true; }
    // Empties the accelerator table and stops the timer (the subscriptions stay until destruction).
    virtual void Exit(bool startResult);
    virtual void onOpenDocument(const char* /*path*/, bool /*flag*/) {}
    virtual int dispatchEvent(int code, void* record, WindowBase** origin);

    void setName(const char* name) { mName = name ? name : ""; }
    const char* getName() const { return mName; }
    AppModule* getModule() const { return mModule; }
    void setModule(AppModule* module) { mModule = module; }
    void setMainWindow(WindowBase* window) { mMainWindow = mDragWindow = window; }
    WindowBase* getMainWindow() const { return mMainWindow; }
    WindowBase* getDragWindow() const { return mDragWindow; }
    bool isQuitting() const { return mQuit; }
    void setQuit() { mQuit = true; }
    bool hasControlFocus() const { return mControlFocus; }
    void setControlFocus(bool focus) { mControlFocus = focus; }
    // Set while a form control takes the keys (a text being edited): key presses are then no
    // shortcuts of the application.
    bool hasKeyboardGrab() const { return mKeyboardGrab; }
    void setKeyboardGrab(bool grab) { mKeyboardGrab = grab; }

    // The menu bar; its items' data (their shortcut key codes) fill the accelerator table afresh.
    void setMenuBar(const HMenu& menuBar);
    // A wrapper of the menu bar's handle, which it does not own.
    HMenuBar getMenuBar() const { return HMenuBar(mMenuBar); }
    void setAccelerator(uint32_t keyCode, int commandId) { mAccelerators[keyCode] = commandId; }
    // The command id of a key value (key flags ignored), or 0 when none or while the keyboard is
    // grabbed.
    int findAccelerator(int32_t keyValue) const;
    // Whether the accelerator table holds the key value (key flags ignored), grabbed keyboard or not:
    // such a chord is a command of the application and nothing else.
    bool holdsAccelerator(int32_t keyValue) const;

    // Runs until the quit message.
    void messageLoop();
    // Feeds the process arguments after the program name to the command-line record.
    void parseCommandLine(CommandLineInfo& info);

    EventTimerSubscription* addTimerSubscription(EventTarget* target, int interval, int id) override;
    void removeTimerSubscription(EventTimerSubscription* subscription) override;
    int getTimerPeriod() const override { return mTimerPeriod; }
    // One tick of the application timer: every subscription ticks with the timer period.
    void onTimer();
    const TimerSubscriptionList& getTimerSubscriptions() const { return mSubscriptions; }

    ApplicationImplWin32* getImpl() const { return mImpl; }

private:
    ApplicationImplWin32* mImpl;
    AppModule* mModule = nullptr;
    const char* mName = "";
    int mTimerPeriod = 40;
    WindowBase* mMainWindow = nullptr;
    WindowBase* mDragWindow = nullptr;
    bool mQuit = false;
    bool mControlFocus = false;
    bool mKeyboardGrab = false;
    HMENU mMenuBar = nullptr;
    std::map<uint32_t, int> mAccelerators;
    TimerSubscriptionList mSubscriptions;
};

// The application of the program's module (null without module or application).
Application* GetApplication();

// Modifier bits of the keyboard state: Shift, Ctrl, Alt; the Windows key only with one of them.
int32_t GetModifierKeys();
// 1 left, 2 right, 4 middle mouse button down, ORed.
int32_t GetMouseButtons();
// The key value of a key message (virtual key and its second parameter) with the current modifier
// bits, or -1 for a key without a code.
int32_t TranslateKey(WPARAM virtualKey, LPARAM keyFlags, int32_t* physicalKey);

} // namespace QX::UIA
