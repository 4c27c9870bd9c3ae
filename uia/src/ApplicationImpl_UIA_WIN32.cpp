/*
 * Sorts the messages the loop offers before dispatch and keeps the thread timer.
 * preTranslateMessage tries the MDI clients first and the dialogs second, and a true answer means
 * that the loop does not dispatch the message. Keys typed into an MDI client become commands by
 * way of the table that collectAccelerators fills, or plain key events. The timer runs from
 * startTimer to stopTimer, and its ticks reach the application through TimerProc and onTimer.
 */
#include "ApplicationImpl_UIA_WIN32.h"

#include "Application_UIA.h"
#include "DragDrop_UIA.h"

#include <vector>

namespace QX::UIA {

void ApplicationImplWin32::addTo(std::list<HWND>& list, HWND window) {
    for (HWND listed : list)
        if (listed == window) return;
    list.push_front(window);
}

bool ApplicationImplWin32::preTranslateMessage(MSG& msg) {
    return translateAccelerators(msg) || translateDialogMessage(msg);
}

bool ApplicationImplWin32::translateAccelerators(MSG& msg) {
    for (HWND client : mMdiClients) {
        if (TranslateMDISysAccel(client, &msg)) return true;
        if (msg.hwnd != client) continue;
        // Bit 30 of lParam is set when the key was already down, bit 29 when Alt is held. A held
        // key is thus no second command, and Alt alone starts none.
        const bool repeat = (msg.lParam & (1 << 30)) != 0;
        bool takes = false;
        if (msg.message == WM_KEYDOWN)
            takes = !repeat;
        else if (msg.message == WM_SYSKEYDOWN)
            takes = !repeat && (((msg.lParam & (1 << 29)) && msg.wParam != VK_MENU) || msg.wParam == VK_F10);
        if (!takes && msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) continue;
        int32_t physical = -1;
        const int32_t keyValue = TranslateKey(msg.wParam, msg.lParam, &physical);
        if (keyValue == -1) continue;
        const int commandId = takes ? mApplication->findAccelerator(keyValue) : 0;
        if (commandId > 0) {
            CommandEvent event{commandId};
            // A handler that removes a client would invalidate the loop's position, so nothing is
            // read from the list after the event.
            return mApplication->processEvent(kEventCommand, &event) != 0;
        }
        // No window of the library stands behind the client: a plain key that no shortcut took goes
        // to the application as a window's key would, so that its keys work over the empty frame.
        if (msg.message == WM_KEYDOWN) {
            KeyEvent event{keyValue, physical, !repeat};
            return mApplication->processEvent(kEventKeyDown, &event) != 0;
        }
        if (msg.message == WM_KEYUP) {
            KeyEvent event{keyValue, physical, false};
            return mApplication->processEvent(kEventKeyUp, &event) != 0;
        }
    }
    const UINT m = msg.message;
    // When the flag is still false after dispatch, messageLoop passes the message to the drag
    // window.
    if (!mMdiClients.empty() && DragDropManager::isDragging() &&
        (m == WM_MOUSEMOVE || m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP))
        dragMouseSeen = false;
    return false;
}

bool ApplicationImplWin32::translateDialogMessage(MSG& msg) {
    for (HWND dialog : mDialogWindows)
        if (IsDialogMessageA(dialog, &msg)) return true;
    return false;
}

void ApplicationImplWin32::collectAccelerators(HMENU menuBar) {
    if (!menuBar) return;
    std::vector<HMENU> menus{menuBar};
    // Indexed, since push_back may move the vector's storage while it is walked.
    for (size_t m = 0; m < menus.size(); ++m) {
        const int count = GetMenuItemCount(menus[m]);
        for (int position = 0; position < count; ++position) {
            MENUITEMINFOA item = {};
            item.cbSize = sizeof(item);
            item.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU | MIIM_ID;
            if (!GetMenuItemInfoA(menus[m], position, TRUE, &item)) continue;
            if (item.hSubMenu) menus.push_back(item.hSubMenu);
            const UINT special = MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW;
            if ((item.fType & special) == 0 && item.dwItemData != 0)
                mApplication->setAccelerator(static_cast<uint32_t>(item.dwItemData),
                                             static_cast<int>(item.wID));
        }
    }
}

void ApplicationImplWin32::startTimer() {
    if (mTimerId != 0) return;
    // Without a window SetTimer ignores the 1 and returns an id of its own; on failure it returns
    // 0, so the next startTimer tries again.
    mTimerId = SetTimer(nullptr, 1, static_cast<UINT>(mApplication->getTimerPeriod()), &TimerProc);
}

void ApplicationImplWin32::stopTimer() {
    if (mTimerId == 0) return;
    const UINT_PTR id = mTimerId;
    // Cleared first, so a tick that still arrives with the old id is refused by onTimer.
    mTimerId = 0;
    KillTimer(nullptr, id);
}

bool ApplicationImplWin32::onTimer(UINT_PTR id) {
    if (id == 0 || id != mTimerId) return false;
    mApplication->onTimer();
    return true;
}

void CALLBACK ApplicationImplWin32::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    if (Application* application = GetApplication()) application->getImpl()->onTimer(id);
}

} // namespace QX::UIA
