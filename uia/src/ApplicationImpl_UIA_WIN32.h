// The Win32 half of the application: the windows whose messages the loop pre-translates (modeless
// dialogs, MDI clients) and the thread timer without a window.
#pragma once

#include <windows.h>

#include <list>

namespace QX::UIA {

class Application;

class ApplicationImplWin32 {
public:
    explicit ApplicationImplWin32(Application* application) : mApplication(application) {}

    // A handle already listed is not added again; a new one goes to the front.
    void addDialogWindow(HWND window) { addTo(mDialogWindows, window); }
    void removeDialogWindow(HWND window) { mDialogWindows.remove(window); }
    void addMDIClient(HWND window) { addTo(mMdiClients, window); }
    void removeMDIClient(HWND window) { mMdiClients.remove(window); }

    // True when the message is consumed (an accelerator or dialog navigation took it).
    bool preTranslateMessage(MSG& msg);
    bool translateAccelerators(MSG& msg);
    bool translateDialogMessage(MSG& msg);
    // Walks the menu breadth first; every plain text item with item data enters the table.
    void collectAccelerators(HMENU menuBar);

    void startTimer();
    void stopTimer();
    // Passes a tick of the running timer to the application; false for a foreign id.
    bool onTimer(UINT_PTR id);
    UINT_PTR getTimerId() const { return mTimerId; }

    bool dragMouseSeen = true;

private:
    static void addTo(std::list<HWND>& list, HWND window);
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);

    Application* mApplication;
    UINT_PTR mTimerId = 0;
    std::list<HWND> mDialogWindows;
    std::list<HWND> mMdiClients;
};

} // namespace QX::UIA
