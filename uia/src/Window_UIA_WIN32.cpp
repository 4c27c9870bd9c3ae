/*
 * Turns window descriptions into Win32 windows and routes events between an MDI child, its frame
 * and the application. A create method picks the Win32 styles, hands a new implementation to the
 * owner and then lets it make the window. Placement calls are forwarded to that implementation and
 * give neutral results without one. A frame needs its MDI client before children can be created,
 * because they live inside that client. Commands arriving at the frame are offered to the active
 * child, which may pass them back.
 */
#include "Window_UIA_WIN32.h"

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "Menu_UIA_WIN32.h"

namespace QX::UIA {

namespace {

constexpr int kMDIClientId = 40;
// Provisional top of the MDI client; the layout call that ends MDIFrameWindow::create replaces it
// with the real position.
constexpr int kMenuHeight = 20;

// Raises the implementation's use count while the owner's code runs, so that it is not deleted under it.
struct InUse {
    // Keeps its own pointer, so the release reaches the same implementation even if the owner has
    // been given another one meanwhile. Null is accepted and counts nothing.
    explicit InUse(WindowImpl* impl) : mImpl(impl) {
        if (mImpl) mImpl->addUse();
    }
    ~InUse() {
        if (mImpl) mImpl->releaseUse();
    }
    WindowImpl* mImpl;
};

} // namespace

// ---- Window ----

void Window::maximize() {
    if (getImpl()) getImpl()->maximize();
}

void Window::restore() {
    if (getImpl()) getImpl()->restore();
}

bool Window::isMaximized() const {
    return getImpl() && getImpl()->isMaximized();
}

bool Window::isNormal() const {
    return getImpl() && getImpl()->isNormal();
}

void Window::getPlacementRect(TArea& area, bool client) const {
    if (getImpl())
        getImpl()->getPlacementRect(area, client);
    else
        area = TArea(0, 0, 0, 0);
}

// ---- PopupWindow ----

void PopupWindow::create(const WindowDescription& d) {
    // WS_CAPTION includes the WS_DLGFRAME bit, so clearing it for kNoCaption below takes away a
    // dialog frame too and leaves WS_POPUP and WS_CLIPCHILDREN.
    DWORD style = (d.style & kDialogFrame) ? (WS_POPUP | WS_CLIPCHILDREN | WS_DLGFRAME | WS_SYSMENU)
                                           : (WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU);
    if (d.style & kNoSystemMenu) style &= ~static_cast<DWORD>(WS_SYSMENU);
    if (d.style & kNoCaption) style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
    auto* impl = new WindowImplWin32(this);
    // Set before create, because Win32 sends messages while a window is being made and the owner's
    // code may need getImpl() by then.
    setImpl(impl);
    impl->create(d, kNormalWindow, style, WS_EX_TOOLWINDOW, (d.style & kCreationFlag) != 0, nullptr);
}

// ---- ChildWindow ----

void ChildWindow::create(const WindowDescription& description) {
    WindowDescription d = description;
    const uint32_t placed = WindowDescription::kSize | WindowDescription::kPosition;
    // Both bits are required: with a size alone, an area of 50 by 50 in a 200 by 100 parent is
    // still replaced by (0, 0, 200, 100). Without a parent the area becomes empty.
    if ((d.flags & placed) != placed) {
        TArea client(0, 0, 0, 0);
        if (d.parent) d.parent->getRect(client, true);
        d.area = TArea(0, 0, client.Width(), client.Height());
        d.flags = (d.flags & ~0x0Fu) | placed;
    }
    auto* impl = new WindowImplWin32(this);
    setImpl(impl);
    impl->create(d, kNormalWindow, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT, false, nullptr);
}

// ---- MDIChildWindow ----

void MDIChildWindow::create(const WindowDescription& d) {
    // For a child, mdiLink must hold a pointer to an MDIFrameWindow; the cast cannot check it.
    // Returning before setImpl leaves the child without an implementation when there is no MDI
    // client.
    mFrame = reinterpret_cast<MDIFrameWindow*>(d.mdiLink);
    HWND client = mFrame ? mFrame->getMDIClient() : nullptr;
    if (!client) return;
    auto* impl = new MDIChildWindowImpl(this, client);
    setImpl(impl);
    impl->create(d, kMDIChildWindow,
                 WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                 WS_EX_MDICHILD, (d.style & kFixedSize) == 0, client);
}

int MDIChildWindow::handleEvent(int code, void* record) {
    // Zero means not handled, so other codes continue on their normal way. The use count is held
    // because the frame's handler may destroy this child.
    if (code < 1200 || code > 1299 || !mFrame) return 0;
    InUse use(getImpl());
    return mFrame->processEvent(code, record);
}

// ---- MainWindow ----

int MainWindow::handleEvent(int code, void* record) {
    Application* application = GetApplication();
    if (code >= 1300 && code <= 1399) {
        if (!application) return 0;
        InUse use(getImpl());
        // dispatchEvent takes the address of a WindowBase pointer, and a MainWindow** does not
        // convert to that, hence the local variable.
        WindowBase* origin = this;
        return application->dispatchEvent(code, record, &origin);
    }
    if (code == kEventDestroyed) {
        if (application) application->setQuit();
        return 0;
    }
    if (code == kEventCloseRequest) {
        // Starts as true, so the window may close if there is no application or if the application
        // leaves the answer untouched.
        bool mayQuit = true;
        if (application) {
            WindowBase* origin = this;
            application->dispatchEvent(kEventQueryQuit, &mayQuit, &origin);
        }
        static_cast<CloseRequest*>(record)->mayClose = mayQuit;
        return 1;
    }
    return 0;
}

void MainWindow::setClient(WindowBase* child) {
    // The cast gives null before creation as well as for another kind of implementation; the call
    // is then dropped.
    if (auto* impl = dynamic_cast<MainWindowImplWin32*>(getImpl())) impl->setClient(child);
}

void MainWindow::clearClient() {
    if (auto* impl = dynamic_cast<MainWindowImplWin32*>(getImpl())) impl->clearClient();
}

// ---- MDIFrameWindow ----

void MDIFrameWindow::create(const WindowDescription& d) {
    const bool fixed = (d.style & kFixedSize) != 0;
    const DWORD style = fixed ? (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) : WS_OVERLAPPEDWINDOW;
    auto* impl = new MDIFrameWindowImpl(this);
    setImpl(impl);
    impl->create(d, kNormalWindow, style, 0, !fixed, nullptr);
    // Messages during creation can run owner code that drops the implementation. Comparing the
    // pointers first avoids touching impl after it has been deleted.
    if (getImpl() != impl || !impl->getHandle()) return;
    Application* application = GetApplication();
    if (application) application->setMainWindow(this);
    HMenuBar bar = application ? application->getMenuBar() : HMenuBar();
    if (bar.getHandle()) impl->setMenu(bar);
    int position = d.windowMenuPosition;
    // With seven menus, -2 becomes 5, the last but one.
    if (position < 0) position += bar.getItemCount();
    CLIENTCREATESTRUCT creation = {};
    creation.hWindowMenu = bar.getHandle() ? bar.getSubMenu(position).getHandle() : nullptr;
    // In a frame's description mdiLink is a number, the identifier of the first MDI child; Windows
    // counts upwards from it for further children.
    creation.idFirstChild = static_cast<UINT>(d.mdiLink);
    TArea client;
    getRect(client, true);
    HWND mdiClient = CreateWindowExA(
        WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
        client.left, client.top + kMenuHeight, client.Width(), client.Height(), impl->getHandle(),
        reinterpret_cast<HMENU>(static_cast<intptr_t>(kMDIClientId)), GetAppModule()->getInstance(),
        &creation);
    if (!mdiClient) return;
    // Must precede layout, which does nothing while the client handle is null. From here on
    // callDefaultProc also uses DefFrameProcA.
    impl->setMDIClient(mdiClient);
    ShowWindow(mdiClient, SW_SHOW);
    RegisterMDIClient(mdiClient);
    RECT area = {};
    GetClientRect(impl->getHandle(), &area);
    impl->layout(area.right, area.bottom);
}

HWND MDIFrameWindow::getMDIClient() const {
    auto* impl = dynamic_cast<MDIFrameWindowImpl*>(getImpl());
    return impl ? impl->getMDIClient() : nullptr;
}

// ---- MDIFrameWindowImpl ----

bool MDIFrameWindowImpl::layout(int width, int height) {
    // False tells callDefaultProc that nothing was placed, so WM_SIZE is passed on.
    if (!mClient) return false;
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    int top = 0;
    WindowBase* child = getClient();
    if (child && child->isVisible()) {
        int childWidth = 0, childHeight = 0;
        child->getSize(childWidth, childHeight, true);
        SetWindowPos(static_cast<HWND>(child->getHandle()), nullptr, 0, 0, width, childHeight, kFlags);
        top = childHeight;
    }
    // The MDI client gets what the client child leaves: height 400 with a child of 30 gives top 30
    // and height 370. A frame lower than the child gives 0 instead of a negative height.
    SetWindowPos(mClient, nullptr, 0, top, width, std::max(0, height - top), kFlags);
    return true;
}

LRESULT MDIFrameWindowImpl::callDefaultProc(UINT message, WPARAM first, LPARAM second) {
    if (!mClient) return MainWindowImplWin32::callDefaultProc(message, first, second);
    // A size that was laid out must not reach DefFrameProcA, which would stretch the MDI client
    // over the whole client area and cover the client child.
    if (message == WM_SIZE && first != SIZE_MINIMIZED && layout(LOWORD(second), HIWORD(second))) return 0;
    if (message == WM_COMMAND) {
        switch (LOWORD(first)) {
        case 30306:
            SendMessageA(mClient, WM_MDICASCADE, 0, 0);
            return 1;
        case 30307:
            SendMessageA(mClient, WM_MDIICONARRANGE, 0, 0);
            return 1;
        case 30308:
            SendMessageA(mClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
            return 1;
        case 30309:
            SendMessageA(mClient, WM_MDITILE, MDITILE_VERTICAL, 0);
            return 1;
        default:
            break;
        }
    }
    // Commands outside the four above must still arrive here, since DefFrameProcA activates the
    // child picked in the window menu.
    return DefFrameProcA(mHandle, mClient, message, first, second);
}

WindowBase* MDIFrameWindowImpl::getActiveChild() const {
    if (!mClient) return nullptr;
    HWND active = reinterpret_cast<HWND>(SendMessageA(mClient, WM_MDIGETACTIVE, 0, 0));
    WindowImplWin32* impl = WindowImplWin32::fromHandle(active, kMDIChildWindow);
    return impl ? impl->getOwner() : nullptr;
}

bool MDIFrameWindowImpl::dispatchEvent(int code, void* record, bool bubbles) {
    if ((code >= 1200 && code <= 1299) || (code >= 10000 && code <= 99999)) {
        if (WindowBase* child = getActiveChild()) {
            // Held because the child's handler may destroy the frame. An answer of zero falls
            // through to the base, so a command that the child handed to the frame can reach the
            // frame a second time.
            addUse();
            const int answer = child->processEvent(code, record);
            releaseUse();
            if (answer) return true;
        }
    }
    return MainWindowImplWin32::dispatchEvent(code, record, bubbles);
}

void MDIFrameWindowImpl::destroy() {
    if (mClient) UnregisterMDIClient(mClient);
    // With the handle cleared, messages sent during the base's teardown take the plain main window
    // path instead of using the MDI client.
    mClient = nullptr;
    MainWindowImplWin32::destroy();
}

// ---- MDIChildWindowImpl ----

void MDIChildWindowImpl::bringToTop() {
    // MDI children are activated, maximized and restored through messages to the MDI client, which
    // keeps track of the active child.
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mHandle), 0);
}

void MDIChildWindowImpl::maximize() {
    SendMessageA(mClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(mHandle), 0);
}

void MDIChildWindowImpl::restore() {
    SendMessageA(mClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(mHandle), 0);
}

void MDIChildWindowImpl::destroy() {
    if (!mHandle) return;
    // WM_MDIDESTROY runs this object's own message handling before it returns, so the count keeps
    // it alive until then. deleteIfDestroyed may delete the object and has to stay last.
    addUse();
    SendMessageA(mClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(mHandle), 0);
    releaseUse();
    deleteIfDestroyed();
}

} // namespace QX::UIA
