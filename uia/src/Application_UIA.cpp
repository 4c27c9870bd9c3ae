/*
 * Runs the program's message loop and ends it, answers events that reach the application, and
 * serves as timer source. Each message passes pre-translation, then normal dispatch if nothing
 * consumed it, then the drag check, and last the quit check. A command goes through processEvent
 * and dispatchEvent to handleEvent, where an accepted exit sets mQuit for the loop to act on. The
 * first subscription added starts the one system timer, and the last one gone, or Exit, stops it.
 */
#include "Application_UIA.h"

#include "AppModule_UIA.h"
#include "ApplicationImpl_UIA_WIN32.h"
#include "DragDrop_UIA_WIN32.h"
#include "Keys_UIA.h"
#include "WindowImpl_UIA.h"
#include "WindowBase_UIA.h"

#include "Common/CommonAllocator_GP.h"

#include <cstdlib>
#include <new>

namespace QX::UIA {

Application::Application() : mImpl(new ApplicationImplWin32(this)) {
    // Only vacant roles are taken, so a second application leaves the first one's in place; the
    // destructor gives up just those it holds.
    if (!GetTimerService()) SetTimerService(this);
    if (!GetBubbleTarget()) SetBubbleTarget(this);
    DragDropManager::setPlatform(Win32DragDropPlatform());
}

Application::~Application() {
    if (GetTimerService() == this) SetTimerService(nullptr);
    if (GetBubbleTarget() == this) SetBubbleTarget(nullptr);
    mImpl->stopTimer();
    delete mImpl;
}

int Application::processEvent(int code, void* record) {
    WindowBase* origin = mMainWindow;
    try {
        return dispatchEvent(code, record, &origin);
    } catch (const std::bad_alloc&) {
        QX::GP::outOfMemory("Cannot process GUI event!");
        return 0;
    }
}

int Application::dispatchEvent(int code, void* record, WindowBase** /*origin*/) {
    return handleEvent(code, record);
}

int Application::handleEvent(int code, void* record) {
    // The code is tested first because the record is a CommandEvent only for command events.
    if (code != kEventCommand || static_cast<CommandEvent*>(record)->commandId != kExitCommandId) return 0;
    bool mayQuit = true;
    // The call is virtual: an override vetoes by setting mayQuit to false, while this version
    // leaves it true.
    handleEvent(kEventQueryQuit, &mayQuit);
    if (mayQuit) {
        if (mMainWindow) mMainWindow->destroy();
        mQuit = true;
    }
    return 1;
}

void Application::Exit(bool /*startResult*/) {
    mAccelerators.clear();
    if (!mSubscriptions.empty()) mImpl->stopTimer();
}

void Application::setMenuBar(const HMenu& menuBar) {
    mMenuBar = menuBar.getHandle();
    mAccelerators.clear();
    mImpl->collectAccelerators(mMenuBar);
}

int Application::findAccelerator(int32_t keyValue) const {
    if (mKeyboardGrab) return 0;
    auto it = mAccelerators.find(static_cast<uint32_t>(keyValue) & ~kKeyFlagsMask);
    return it == mAccelerators.end() ? 0 : it->second;
}

bool Application::holdsAccelerator(int32_t keyValue) const {
    return mAccelerators.count(static_cast<uint32_t>(keyValue) & ~kKeyFlagsMask) != 0;
}

void Application::messageLoop() {
    MSG msg;
    // GetMessageA gives 0 for the quit message and -1 for an error; either ends the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        mImpl->dragMouseSeen = true;
        if (!mImpl->preTranslateMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // A mouse move or button release of a free drag that no window handed to the drag goes to the
        // drag window; a move with no button down ends the drag.
        if (DragDropManager::isDragging() && mDragWindow && !mImpl->dragMouseSeen) {
            if (msg.message == WM_MOUSEMOVE && GetMouseButtons() == 0)
                DragDropManager::endDrag();
            else
                SendMessageA(static_cast<HWND>(mDragWindow->getHandle()), msg.message, msg.wParam,
                             msg.lParam);
        }
        // This does not leave the loop at once: messages already posted are still handled before
        // the quit message arrives. mQuit is looked at only after a message.
        if (mQuit) PostQuitMessage(0);
    }
}

void Application::parseCommandLine(CommandLineInfo& info) {
    info.parseArguments(__argc, __argv);
}

EventTimerSubscription* Application::addTimerSubscription(EventTarget* target, int interval, int id) {
    // Read before add, which makes the list non-empty.
    const bool wasEmpty = mSubscriptions.empty();
    EventTimerSubscription* s = mSubscriptions.add(target, interval == 0 ? mTimerPeriod : interval, id);
    if (wasEmpty) mImpl->startTimer();
    return s;
}

void Application::removeTimerSubscription(EventTimerSubscription* subscription) {
    mSubscriptions.remove(subscription);
    if (mSubscriptions.empty()) mImpl->stopTimer();
}

void Application::onTimer() {
    mSubscriptions.tick(mTimerPeriod);
    // Targets may cancel inside the tick, so the list is looked at afterwards; stopTimer does
    // nothing when the timer is already stopped.
    if (mSubscriptions.empty()) mImpl->stopTimer();
}

Application* GetApplication() {
    AppModule* module = GetAppModule();
    return module ? module->getApplication() : nullptr;
}

int32_t GetModifierKeys() {
    auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    return ModifierBitsOf(down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU), down(VK_LWIN) || down(VK_RWIN));
}

int32_t GetMouseButtons() {
    auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    return (down(VK_LBUTTON) ? 1 : 0) | (down(VK_RBUTTON) ? 2 : 0) | (down(VK_MBUTTON) ? 4 : 0);
}

int32_t TranslateKey(WPARAM virtualKey, LPARAM keyFlags, int32_t* physicalKey) {
    return KeyValueOf(static_cast<int>(virtualKey), static_cast<uint32_t>(keyFlags), GetModifierKeys(),
                      physicalKey);
}

} // namespace QX::UIA
