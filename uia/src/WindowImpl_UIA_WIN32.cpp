/*
 * Creates native windows for WindowBase owners and turns their Win32 messages into library events.
 * RegisterWindowClasses has to run before create, which names one of four registered classes.
 * During creation the first message that reaches routeMessage ties the new handle to the
 * implementation waiting in gPending; after that the window's user data leads back to it.
 * windowProc dispatches the events and leaves unhandled messages to callDefaultProc. WM_NCDESTROY
 * undoes the tie, and deleteIfDestroyed frees the objects once no message is still running.
 */
#include "WindowImpl_UIA_WIN32.h"

#include "AppModule_UIA.h"
#include "ApplicationImpl_UIA_WIN32.h"
#include "Application_UIA.h"
#include "CursorManager_WIN32.h"
#include "DeviceContext_WIN32.h"
#include "DragDrop_UIA_WIN32.h"
#include "Menu_UIA_WIN32.h"
#include "WindowBase_UIA.h"

#include "Files/VolumeManager_GP.h"

#include <dbt.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>

namespace QX::UIA {

namespace {

// The implementation whose window is being created. create sets it and routeMessage takes it at
// the first message, so there is room for one waiting creation.
WindowImplWin32* gPending = nullptr;
bool gClassesRegistered = false;
char gClassNames[4][64];

HINSTANCE moduleInstance() {
    return GetAppModule()->getInstance();
}

// The module instance becomes part of the names as 16 hex digits: 0x400000 gives
// QXNormalWindow0000000000400000. The order of the formats is the order of the kinds and must
// match the procedures in staticProcOf. The longest name takes 34 bytes with its terminator.
void composeClassNames() {
    static const char* const kFormats[4] = {"QXNormalWindow%016llX", "QXMDIChildWindow%016llX",
                                            "QXFramelessWindow%016llX", "QXRTASChildWindow%016llX"};
    const auto instance = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(moduleInstance()));
    for (int kind = 0; kind < 4; ++kind)
        std::snprintf(gClassNames[kind], sizeof(gClassNames[kind]), kFormats[kind], instance);
}

TArea toArea(const RECT& r) {
    return TArea(r.left, r.top, r.right, r.bottom);
}
RECT toRect(const TArea& a) {
    return RECT{a.left, a.top, a.right, a.bottom};
}

// Moving and sizing through these flags changes neither the stacking order nor the active window.
constexpr UINT kMoveFlags = SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER;

} // namespace

// ---- WindowImplBaseWin32 ----

void WindowImplBaseWin32::invalidateRect(const TArea& area) {
    const RECT r = toRect(area);
    InvalidateRect(mHandle, &r, FALSE);
}

// The last argument FALSE asks for the rectangle without erasing the background. The area becomes
// empty when nothing needs painting.
bool WindowImplBaseWin32::getUpdateRect(TArea& area) {
    RECT r = {};
    const bool any = GetUpdateRect(mHandle, &r, FALSE) != 0;
    area = any ? toArea(r) : TArea();
    return any;
}

// Takes the top-left corner from the window placement and the size from GetWindowRect. The client
// variant shifts that corner by the distance between the window's corner and its client origin,
// both measured on the screen.
void WindowImplBaseWin32::getRect(TArea& area, bool client) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(mHandle, &placement);
    POINT position = {placement.rcNormalPosition.left, placement.rcNormalPosition.top};
    if (IsZoomed(mHandle)) {
        // A maximized window may start slightly outside the screen to hide its border; a position
        // of -8 is reported as 0.
        position.x = std::max(0L, placement.ptMaxPosition.x);
        position.y = std::max(0L, placement.ptMaxPosition.y);
    } else if (IsIconic(mHandle)) {
        position = placement.ptMinPosition;
    }
    RECT window = {};
    GetWindowRect(mHandle, &window);
    if (!client) {
        area = TArea(position.x, position.y, position.x + window.right - window.left,
                     position.y + window.bottom - window.top);
        return;
    }
    RECT clientRect = {};
    GetClientRect(mHandle, &clientRect);
    POINT origin = {0, 0};
    ClientToScreen(mHandle, &origin);
    // With the window's corner at (100, 100) and the client origin at (108, 131) on the screen,
    // the client area starts 8 to the right and 31 below the position.
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    area = TArea(position.x + dx, position.y + dy, position.x + dx + clientRect.right,
                 position.y + dy + clientRect.bottom);
}

void WindowImplBaseWin32::frameRects(TArea& window, TArea& client) {
    getRect(window, false);
    getRect(client, true);
}

// A client rectangle is first widened by the current frame, the edge-by-edge difference of the two
// rectangles from frameRects. With a window of (100, 100, 500, 400) and a client area of (108,
// 131, 492, 392), a request for (200, 200, 300, 300) becomes (192, 169, 308, 308).
void WindowImplBaseWin32::setRect(const TArea& requested, bool client) {
    TArea area = requested;
    if (client) {
        TArea window, inner;
        frameRects(window, inner);
        area = TArea(area.left + window.left - inner.left, area.top + window.top - inner.top,
                     area.right + window.right - inner.right, area.bottom + window.bottom - inner.bottom);
    }
    if (isNormal()) {
        SetWindowPos(mHandle, nullptr, area.left, area.top, area.Width(), area.Height(), kMoveFlags);
        return;
    }
    // A maximized or minimized window keeps its state: the rectangle goes into its placement, to
    // be used when it is restored. The size event is dispatched by hand here, with the value
    // windowProc sends for a size that is not maximized.
    setPlacementRect(area, false);
    SizeEvent event{0};
    dispatchEvent(kEventSize, &event, false);
}

void WindowImplBaseWin32::setPosition(const TPoint& requested, bool client) {
    TPoint point = requested;
    if (client) {
        TArea window, inner;
        frameRects(window, inner);
        point.x += window.left - inner.left;
        point.y += window.top - inner.top;
    }
    RECT work;
    GetWorkArea(work);
    // Keeps the corner at least 4 short of the work area's right and bottom edges, so that a strip
    // of the window can still be reached: with a right edge of 1920, x is at most 1916. Positions
    // to the left or above are not limited.
    point.x = std::min<int>(point.x, work.right - 4);
    point.y = std::min<int>(point.y, work.bottom - 4);
    if (isNormal()) {
        SetWindowPos(mHandle, nullptr, point.x, point.y, 0, 0, kMoveFlags | SWP_NOSIZE);
        return;
    }
    // Moving a window that is not in its normal state changes its restored position. The size
    // stays, so unlike in setSize no size event follows.
    TArea area;
    getPlacementRect(area, false);
    area.MoveTo(point);
    setPlacementRect(area, false);
}

void WindowImplBaseWin32::setSize(int width, int height, bool client) {
    if (client) {
        TArea window, inner;
        frameRects(window, inner);
        // The frame is the difference between the outer and the client size; with a frame of 16 x
        // 39, a client size of 400 x 300 asks for a window of 416 x 339.
        width += window.Width() - inner.Width();
        height += window.Height() - inner.Height();
    }
    if (isNormal()) {
        SetWindowPos(mHandle, nullptr, 0, 0, width, height, kMoveFlags | SWP_NOMOVE);
        return;
    }
    TArea area;
    getPlacementRect(area, false);
    area.SetWidth(width);
    area.SetHeight(height);
    setPlacementRect(area, false);
    SizeEvent event{0};
    dispatchEvent(kEventSize, &event, false);
}

void WindowImplBaseWin32::getPlacementRect(TArea& area, bool client) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(mHandle, &placement);
    // This is the restored position even while the window is maximized or minimized, where getRect
    // answers the position of the current state.
    const int x = placement.rcNormalPosition.left, y = placement.rcNormalPosition.top;
    RECT window = {}, clientRect = {};
    GetWindowRect(mHandle, &window);
    GetClientRect(mHandle, &clientRect);
    POINT origin = {0, 0};
    ClientToScreen(mHandle, &origin);
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    const int w = clientRect.right, h = clientRect.bottom;
    area = client ? TArea(x + dx, y + dy, x + dx + w, y + dy + h) : TArea(x, y, x + dx + w, y + dy + h);
}

void WindowImplBaseWin32::setPlacementRect(const TArea& requested, bool client) {
    TArea area = requested;
    if (client) {
        TArea window, inner;
        frameRects(window, inner);
        area = TArea(area.left + window.left - inner.left, area.top + window.top - inner.top,
                     area.right + window.right - inner.right, area.bottom + window.bottom - inner.bottom);
    }
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    // The placement is read before it is written, so that the minimized and maximized positions
    // survive and only the restored rectangle and the show command change.
    GetWindowPlacement(mHandle, &placement);
    placement.rcNormalPosition = toRect(area);
    // SetWindowPlacement also applies a show command. This one keeps a hidden window hidden and
    // shows a visible one without activating it.
    placement.showCmd = IsWindowVisible(mHandle) ? SW_SHOWNA : SW_HIDE;
    SetWindowPlacement(mHandle, &placement);
}

void WindowImplBaseWin32::clientToScreen(TPoint& point) {
    POINT p = {point.x, point.y};
    ClientToScreen(mHandle, &p);
    point = TPoint(p.x, p.y);
}

void WindowImplBaseWin32::setMenu(HMenu& menu) {
    // A child window has no menu bar; Win32 uses its menu slot for the control id.
    if (GetWindowLongPtrA(mHandle, GWL_STYLE) & WS_CHILD) return;
    int width = 0, height = 0;
    getSize(width, height, true);
    HMENU previous = GetMenu(mHandle);
    SetMenu(mHandle, menu.getHandle());
    DrawMenuBar(mHandle);
    // SetMenu leaves the previous menu to the caller, so it is destroyed here once it is replaced.
    // A first menu bar takes its height from the client area, and the size measured beforehand is
    // then restored.
    if (previous)
        DestroyMenu(previous);
    else
        setSize(width, height, true);
}

// The icon comes from the program's own module, whatever module is passed. An id that cannot be
// loaded leaves the current icons in place.
void WindowImplBaseWin32::setIcon(void* /*module*/, int iconId) {
    HICON icon = LoadIconA(GetAppModule()->getInstance(), MAKEINTRESOURCEA(iconId));
    if (!icon) return;
    SendMessageA(mHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(mHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void WindowImplBaseWin32::acceptFiles(int dragType) {
    if (dragType == 0x8000) DragAcceptFiles(mHandle, TRUE);
}

void WindowImplBaseWin32::clearCursor() {
    if (!mCursor) return;
    mCursor = nullptr;
    // Shows the arrow at once; otherwise the old cursor would stay until the next WM_SETCURSOR.
    SetCursor(CursorManager::get(CursorManager::kArrow));
}

// Deletes the implementation, and the owner if asked to, once detach has run, the handle is
// cleared and no use is counted. The implementation must come from new, and callers must not touch
// it afterwards. The owner's pointer to it is already null by then, so the owner's destructor does
// not call back.
void WindowImplBaseWin32::deleteIfDestroyed() {
    if (!mDestroyed || mHandle || mUseCount != 0) return;
    mDestroyed = false;
    if (mDeleteOwner && mOwner) delete mOwner;
    delete this;
}

// ---- WindowImplWin32 ----

WindowImplWin32::~WindowImplWin32() {
    delete mDC;
    if (mBackground) DeleteObject(mBackground);
}

// One DeviceContext object serves both this method and paintMessage and lives until the
// destructor. The handle attached here has to go back through releaseDC, which ignores a context
// other than this one.
DeviceContext* WindowImplWin32::getDC() {
    if (!mHandle) return nullptr;
    if (!mDC) mDC = new DeviceContext;
    mDC->attach(GetDC(mHandle));
    return mDC;
}

void WindowImplWin32::releaseDC(DeviceContext* dc) {
    if (dc && dc == mDC) ReleaseDC(mHandle, dc->detach());
}

WindowImplWin32* WindowImplWin32::pendingCreation() {
    return gPending;
}

void WindowImplWin32::create(const WindowDescription& d, int kind, DWORD style, DWORD extendedStyle,
                             bool resizable, HWND parentHandle) {
    // Gives up without a window while another creation still waits for its first message, since
    // gPending has room for one.
    if (gPending) return;
    // Catches up on a wish the owner noted before it had this implementation.
    if (mOwner && mOwner->deletesWithWindow()) mDeleteOwner = true;
    if (d.flags & WindowDescription::kBackground)
        mBackground = d.background ? CreateSolidBrush(d.background) : GetSysColorBrush(COLOR_WINDOW);
    WindowBase* parent = (d.flags & WindowDescription::kParent) ? d.parent : nullptr;
    if (mOwner) mOwner->setParent(parent);
    // An explicit parent handle wins over the parent from the description.
    if (!parentHandle && parent) parentHandle = static_cast<HWND>(parent->getHandle());

    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    const bool mdiChild = (extendedStyle & WS_EX_MDICHILD) != 0;
    // Windows are created without a menu bar (a later setMenu keeps the client size), so the frame
    // added to a client size or position never counts one: a popup over a parent gets exactly the
    // client area it asks for.
    const BOOL hasMenu = FALSE;
    if (d.flags & WindowDescription::kSize) {
        width = d.area.Width();
        height = d.area.Height();
        if (d.flags & WindowDescription::kClientSize) {
            // Only the difference of the edges counts, so the offset of 50 is arbitrary. For a
            // client size of 400 x 300 and a frame of 8, 31, 8 and 8, (50, 50, 450, 350) grows to
            // (42, 19, 458, 358), which is 416 x 339.
            RECT r = {50, 50, 50 + width, 50 + height};
            if (mdiChild)
                AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
            else
                AdjustWindowRectEx(&r, style, hasMenu, extendedStyle);
            width = r.right - r.left;
            height = r.bottom - r.top;
        }
    }
    if (d.flags & WindowDescription::kPosition) {
        x = d.area.left;
        y = d.area.top;
        if (d.flags & WindowDescription::kClientPosition) {
            // The 50 x 50 size is a dummy: only the top-left corner is used, moved out by the
            // frame. With a left frame of 8, a client x of 100 gives a window x of 92.
            RECT r = {x, y, x + 50, y + 50};
            AdjustWindowRectEx(&r, style, hasMenu, extendedStyle);
            x = r.left;
            y = r.top;
        }
        // A top-level position is held within the work area; x = 2500 with a right edge of 1920
        // becomes 1920. Child positions are relative to the parent and stay as they are.
        if (!(style & WS_CHILD)) {
            RECT work;
            GetWorkArea(work);
            x = std::max<int>(std::min<int>(x, work.right), work.left);
            y = std::max<int>(std::min<int>(y, work.bottom), work.top);
        }
    }
    const char* title = (d.flags & WindowDescription::kTitle) ? d.title.c_str() : "";
    // Both values must be set before CreateWindowExA, which already sends messages that reach
    // callDefaultProc.
    mDefaultProc = defaultProc(kind);
    mKind = kind;
    // These sizes feed WM_GETMINMAXINFO, which pins the child to them. CW_USEDEFAULT is negative
    // as an int and fails the test there, so a default size pins nothing.
    if (mdiChild && !resizable) {
        mFixedWidth = width;
        mFixedHeight = height;
    }
    gPending = this;
    // The handle is not taken from the result, because routeMessage stores it during this call. If
    // the window is destroyed before the call returns, this object may be gone too, so afterwards
    // the code compares the pointer and touches no member.
    CreateWindowExA(extendedStyle, classNameOf(kind), title, style, x, y, width, height, parentHandle,
                    nullptr, moduleInstance(), nullptr);
    // A window that failed before its first message must not leave the pending pointer behind: every
    // later creation would be refused.
    if (gPending == this) gPending = nullptr;
}

LRESULT WindowImplWin32::callDefaultProc(UINT message, WPARAM first, LPARAM second) {
    return mDefaultProc(mHandle, message, first, second);
}

// Composes the names on first use, so that a lookup also works before registration. The mask keeps
// the index within the four entries.
const char* WindowImplWin32::classNameOf(int kind) {
    if (!gClassNames[0][0]) composeClassNames();
    return gClassNames[kind & 3];
}

const char* WindowImplWin32::className() const {
    return classNameOf(mKind);
}

WNDPROC WindowImplWin32::staticProcOf(int kind) {
    static const WNDPROC kProcs[4] = {normalWindowProc, mdiChildWindowProc, framelessWindowProc,
                                      rtasChildWindowProc};
    return kProcs[kind & 3];
}

// MDI children need their own default procedure for activation, maximizing and menu handling; the
// other kinds share the ordinary one.
WNDPROC WindowImplWin32::defaultProc(int kind) {
    return kind == kMDIChildWindow ? DefMDIChildProcA : DefWindowProcA;
}

bool WindowImplWin32::registerClass(int kind) {
    WNDCLASSA c = {};
    // Without CS_DBLCLKS Windows sends no double-click messages, and windowProc could not report
    // them. The class gets no background brush, so erasing is left to WM_ERASEBKGND there.
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = staticProcOf(kind);
    c.hInstance = moduleInstance();
    c.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    c.lpszClassName = classNameOf(kind);
    return RegisterClassA(&c) != 0;
}

void WindowImplWin32::unregisterClass(int kind) {
    UnregisterClassA(classNameOf(kind), moduleInstance());
}

// User data means something only for windows of these classes, so the class name is compared
// before the value is taken as a pointer. The result is also null before the first message and
// after WM_NCDESTROY.
WindowImplWin32* WindowImplWin32::fromHandle(HWND window, int kind) {
    if (!window) return nullptr;
    char name[109] = {};
    GetClassNameA(window, name, sizeof(name));
    if (lstrcmpA(name, classNameOf(kind)) != 0) return nullptr;
    return reinterpret_cast<WindowImplWin32*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool RegisterWindowClasses() {
    if (gClassesRegistered) return true;
    composeClassNames();
    for (int kind = 0; kind < 4; ++kind) {
        if (!WindowImplWin32::registerClass(kind)) {
            // Takes back the classes registered so far: a failure at kind 2 unregisters 1 and then
            // 0. The loop reuses the outer counter, which is fine because the function returns
            // right after it.
            while (--kind >= 0)
                WindowImplWin32::unregisterClass(kind);
            return false;
        }
    }
    gClassesRegistered = true;
    return true;
}

void UnregisterWindowClasses() {
    if (!gClassesRegistered) return;
    gClassesRegistered = false;
    for (int kind = 0; kind < 4; ++kind)
        WindowImplWin32::unregisterClass(kind);
}

// Reports a medium that was inserted into or removed from a drive; other device events are
// ignored. The general header has to be checked first, since it tells whether the data is a volume
// record at all.
void ReportVolumeChange(WPARAM event, LPARAM data) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME) return;
    const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(data);
    if (!(volume->dbcv_flags & DBTF_MEDIA)) return;
    // Keeps the 26 bits for the drives A to Z. The loop below needs a bit to be set, hence the
    // test for 0. The lowest one decides: a mask of 0x18 gives bit 3, so drive D is reported and E
    // is not.
    const DWORD mask = volume->dbcv_unitmask & 0x03FFFFFFu;
    if (mask == 0) return;
    int bit = 0;
    while (!(mask & (1u << bit)))
        ++bit;
    QX::GP::Volume changed;
    changed.id = 'A' + bit;
    changed.name = std::string(1, static_cast<char>(changed.id)) + ":";
    QX::GP::VolumeManager::volumeChanged(
        event == DBT_DEVICEARRIVAL ? QX::GP::kVolumeArrived : QX::GP::kVolumeRemoved, changed);
}

void RegisterMDIClient(HWND client) {
    if (Application* application = GetApplication()) application->getImpl()->addMDIClient(client);
}

void UnregisterMDIClient(HWND client) {
    if (Application* application = GetApplication()) application->getImpl()->removeMDIClient(client);
}

// Cuts the ties once the handle is cleared: the owner's later requests find no implementation, and
// the flag lets deleteIfDestroyed proceed. The brush pointer is nulled so that the destructor does
// not delete the brush again.
void WindowImplWin32::detach() {
    if (mBackground) {
        DeleteObject(mBackground);
        mBackground = nullptr;
    }
    if (mOwner) mOwner->setImpl(nullptr);
    mDestroyed = true;
}

// Finds the implementation behind a window, runs its windowProc and cleans up after the last
// message. Windows without an implementation, when none is waiting either, get the default
// procedure.
LRESULT WindowImplWin32::routeMessage(HWND window, UINT message, WPARAM first, LPARAM second,
                                      WNDPROC defaultProcedure) {
    auto* impl = reinterpret_cast<WindowImplWin32*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (impl && impl->mHandle != window) return defaultProcedure(window, message, first, second);
    if (!impl) {
        if (!gPending) return defaultProcedure(window, message, first, second);
        impl = gPending;
        // Cleared before the message is handled, so that a handler of this very window can create
        // further windows.
        gPending = nullptr;
        impl->setHandle(window);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
    }
    // The count keeps the object alive while its code runs. If a handler destroys the window, the
    // nested WM_NCDESTROY raises the count from 1 to 2 and lowers it to 1, so deleteIfDestroyed
    // waits; the outer call then reaches 0 and deletes.
    ++impl->mUseCount;
    const LRESULT result = impl->windowProc(message, first, second);
    --impl->mUseCount;
    // WM_NCDESTROY is the last message of a window. The user data and the handle are cleared
    // before detach, because deleteIfDestroyed does nothing while a handle remains.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        impl->setHandle(nullptr);
        impl->detach();
    }
    impl->deleteIfDestroyed();
    return result;
}

LRESULT CALLBACK WindowImplWin32::normalWindowProc(HWND w, UINT m, WPARAM a, LPARAM b) {
    return routeMessage(w, m, a, b, DefWindowProcA);
}
LRESULT CALLBACK WindowImplWin32::mdiChildWindowProc(HWND w, UINT m, WPARAM a, LPARAM b) {
    return routeMessage(w, m, a, b, DefMDIChildProcA);
}
LRESULT CALLBACK WindowImplWin32::framelessWindowProc(HWND w, UINT m, WPARAM a, LPARAM b) {
    // Leaving the proposed rectangle unchanged makes the client area cover the whole window, which
    // is what removes the frame. Together with the ignored WM_NCPAINT, nothing is drawn around it.
    if (m == WM_NCCALCSIZE) return a ? (WVR_VALIDRECTS | WVR_REDRAW) : 0;
    if (m == WM_NCPAINT) return 0;
    return routeMessage(w, m, a, b, DefWindowProcA);
}
LRESULT CALLBACK WindowImplWin32::rtasChildWindowProc(HWND w, UINT m, WPARAM a, LPARAM b) {
    // With Ctrl and Alt held, left and right button messages go to the grandparent window, their
    // position shifted by mOffset. They are swallowed even when there is no grandparent. The
    // middle button and mouse moves lie outside the range.
    if (m >= WM_LBUTTONDOWN && m <= WM_RBUTTONDBLCLK && (GetKeyState(VK_CONTROL) & 0x8000) &&
        (GetKeyState(VK_MENU) & 0x8000)) {
        auto* impl = reinterpret_cast<WindowImplWin32*>(GetWindowLongPtrA(w, GWLP_USERDATA));
        HWND parent = GetParent(w);
        HWND grandParent = parent ? GetParent(parent) : nullptr;
        if (grandParent) {
            const int x = GET_X_LPARAM(b) + (impl ? impl->mOffset.x : 0);
            const int y = GET_Y_LPARAM(b) + (impl ? impl->mOffset.y : 0);
            SendMessageA(grandParent, m, a, MAKELPARAM(x, y));
        }
        return 0;
    }
    return routeMessage(w, m, a, b, DefWindowProcA);
}

bool WindowImplWin32::keyMessage(UINT message, WPARAM first, LPARAM second) {
    if (message == WM_CHAR) {
        CharEvent event{static_cast<char>(first & 0xFF)};
        return dispatchEvent(kEventChar, &event, true);
    }
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
        const bool alt = (second & (1 << 29)) != 0;
        // Bit 29 is set while Alt is held. Alt with another key passes, and so does F10, which
        // Windows sends as a system key without Alt. Alt alone is left to the default procedure,
        // which opens the menu.
        if (!((alt && first != VK_MENU) || (!alt && first == VK_F10))) return false;
    }
    int32_t physical = -1;
    const int32_t keyValue = TranslateKey(first, second, &physical);
    if (keyValue == -1) return false;
    if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        KeyEvent event{keyValue, physical, false};
        return dispatchEvent(kEventKeyUp, &event, true);
    }
    // Bit 30 tells that the key was already down, so it is 0 for the first press and 1 for the
    // repeats of a held key.
    const bool firstPress = (second & (1 << 30)) == 0;
    KeyEvent event{keyValue, physical, firstPress};
    if (dispatchEvent(kEventKeyDown, &event, true)) return true;
    // An accelerator is tried after nobody handled the key, and for the first press alone, so that
    // holding the key does not repeat the command.
    if (!firstPress) return false;
    Application* application = GetApplication();
    const int commandId = application ? application->findAccelerator(keyValue) : 0;
    if (commandId <= 0) return false;
    CommandEvent command{commandId};
    return dispatchEvent(kEventCommand, &command, true);
}

// BeginPaint and EndPaint run even if nobody handles the event: they validate the update region,
// without which Windows would keep sending WM_PAINT. The paint record is a local variable, so the
// device context must let go of it before returning.
LRESULT WindowImplWin32::paintMessage() {
    PAINTSTRUCT paint;
    HDC handle = BeginPaint(mHandle, &paint);
    if (!mDC) mDC = new DeviceContext;
    mDC->attach(handle);
    mDC->setPaint(&paint);
    PaintEvent event{mDC};
    dispatchEvent(kEventPaint, &event, false);
    mDC->setPaint(nullptr);
    mDC->detach();
    EndPaint(mHandle, &paint);
    return 0;
}

// Offers the menu as a whole first, with the id -1. If nobody handles that, its plain items are
// offered one by one, and the answer is that of the last plain item.
bool WindowImplWin32::initMenuPopup(HMENU handle) {
    HMenu menu(handle);
    MenuEvent whole{-1, &menu};
    if (dispatchEvent(kEventMenuUpdate, &whole, true)) return true;
    bool handled = true; // a menu without plain items
    const int count = menu.getItemCount();
    for (int position = 0; position < count; ++position) {
        if (menu.itemKind(position) != HMenu::kPlainItem) continue;
        MenuEvent item{menu.getItemId(position), &menu};
        handled = dispatchEvent(kEventMenuItemUpdate, &item, true);
    }
    return handled;
}

// ---- MainWindowImplWin32 ----

LRESULT MainWindowImplWin32::callDefaultProc(UINT message, WPARAM first, LPARAM second) {
    // LOWORD and HIWORD are the new client width and height. A minimized window is left out so
    // that its children are not laid out for an empty area. If layout answers true, the default
    // procedure is skipped.
    if (message == WM_SIZE && first != SIZE_MINIMIZED && layout(LOWORD(second), HIWORD(second))) return 0;
    return WindowImplWin32::callDefaultProc(message, first, second);
}

// Setting a client causes no WM_SIZE, so the layout is run here. A client rectangle starts at (0,
// 0), which makes right and bottom its size.
void MainWindowImplWin32::setClient(WindowBase* child) {
    mClient = child;
    RECT client = {};
    GetClientRect(mHandle, &client);
    layout(client.right, client.bottom);
}

// A case that breaks goes on to the default procedure at the end, while one that returns keeps the
// message from it.
LRESULT WindowImplWin32::windowProc(UINT message, WPARAM first, LPARAM second) {
    switch (message) {
    case WM_CREATE:
        dispatchEvent(kEventCreated, nullptr, false);
        break;
    case WM_DESTROY:
        dispatchEvent(kEventDestroyed, nullptr, false);
        break;
    case WM_CLOSE: {
        // Closing is allowed unless a handler clears mayClose; the default procedure then destroys
        // the window.
        CloseRequest request{true};
        dispatchEvent(kEventCloseRequest, &request, false);
        if (!request.mayClose) return 0;
        break;
    }
    case WM_PAINT:
        return paintMessage();
    case WM_INITMENUPOPUP:
        if (HPopupMenu::isTracking()) break;
        if (initMenuPopup(reinterpret_cast<HMENU>(first))) return 0;
        break;
    case WM_ERASEBKGND:
        if (mBackground) {
            RECT box;
            GetClipBox(reinterpret_cast<HDC>(first), &box);
            FillRect(reinterpret_cast<HDC>(first), &box, mBackground);
        }
        // Answers 1 even without a brush, which tells Windows that the background is done and
        // avoids a flash before painting.
        return 1;
    case WM_SIZE: {
        // The default handling comes first, so that the event is dispatched after Windows has
        // finished its own part of the change. WM_WINDOWPOSCHANGED keeps the same order, and
        // WM_SIZE itself arises from its default handling.
        const LRESULT result = callDefaultProc(message, first, second);
        if (first != SIZE_MINIMIZED) {
            SizeEvent event{first == SIZE_MAXIMIZED ? 1 : 0};
            dispatchEvent(kEventSize, &event, false);
        }
        return result;
    }
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = callDefaultProc(message, first, second);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(second);
        if (!(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == HWND_TOP)
            dispatchEvent(kEventBroughtToTop, nullptr, false);
        return result;
    }
    case WM_ACTIVATE:
        dispatchEvent(LOWORD(first) == WA_INACTIVE ? kEventDeactivated : kEventActivated, nullptr, false);
        break;
    case WM_CHILDACTIVATE:
        dispatchEvent(kEventActivated, nullptr, false);
        break;
    case WM_KILLFOCUS:
        dispatchEvent(kEventFocusLost, nullptr, false);
        break;
    case WM_CANCELMODE:
        dispatchEvent(kEventCaptureLost, nullptr, false);
        dispatchEvent(kEventFocusLost, nullptr, false);
        break;
    case WM_CAPTURECHANGED:
        // Capture that goes to no window, or back to this one, is not reported as lost.
        if (second && reinterpret_cast<HWND>(second) != mHandle)
            dispatchEvent(kEventCaptureLost, nullptr, false);
        break;
    case WM_ACTIVATEAPP:
        // Sent straight to the application, past the owner window and a running drag.
        if (Application* application = GetApplication())
            application->processEvent(first ? kEventAppActivated : kEventAppDeactivated, nullptr);
        break;
    case WM_SETCURSOR:
        if (mCursor) {
            SetCursor(mCursor);
            return 1;
        }
        break;
    case WM_GETMINMAXINFO:
        if (mFixedWidth > 0 && mFixedHeight > 0) {
            auto* info = reinterpret_cast<MINMAXINFO*>(second);
            info->ptMaxSize = info->ptMinTrackSize = info->ptMaxTrackSize = POINT{mFixedWidth, mFixedHeight};
            return 1;
        }
        break;
    case WM_GETDLGCODE:
        // Asks a dialog to leave keys such as Tab and the arrows to this window.
        return DLGC_WANTALLKEYS;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
        if (HWND child = GetDlgItem(mHandle, static_cast<int>(first)))
            SendMessageA(child, message, first, second);
        break;
    case WM_MOUSEMOVE: {
        MouseMoveEvent event{GET_X_LPARAM(second), GET_Y_LPARAM(second), GetModifierKeys()};
        if (dispatchEvent(kEventMouseMove, &event, false)) return 0;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
        if (message == WM_RBUTTONDOWN) BringWindowToTop(mHandle);
        // The nine messages are numbered in a row, three to a button: down, up, double click.
        // WM_RBUTTONDOWN has index 3 and gives button 2, action 1; WM_MBUTTONUP has index 7 and
        // gives button 4, action 2.
        const int index = static_cast<int>(message - WM_LBUTTONDOWN);
        MouseButtonEvent event{GET_X_LPARAM(second), GET_Y_LPARAM(second), GetModifierKeys(),
                               1 << (index / 3), index % 3 + 1};
        if (dispatchEvent(kEventMouseButton, &event, false)) return 0;
        break;
    }
    case WM_MOUSEWHEEL: {
        // Unlike the other mouse messages, the wheel reports screen coordinates, so they are
        // converted first. The cast to int16_t keeps the sign: 0xFF88 means -120, a turn towards
        // the user.
        POINT p = {GET_X_LPARAM(second), GET_Y_LPARAM(second)};
        ScreenToClient(mHandle, &p);
        MouseWheelEvent event{p.x, p.y, GetModifierKeys(), static_cast<int16_t>(HIWORD(first))};
        if (dispatchEvent(kEventMouseWheel, &event, false)) return 0;
        break;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
        if (keyMessage(message, first, second)) return 0;
        break;
    case WM_DEVICECHANGE:
        ReportVolumeChange(first, second);
        break;
    case WM_COMMAND: {
        CommandEvent event{LOWORD(first)};
        if (dispatchEvent(kEventCommand, &event, true)) return 0;
        break;
    }
    case WM_DROPFILES:
        // The drop handle has to be released even when nobody accepts files, and DragFinish does
        // that in the other branch.
        if (DragDropManager::hasFormats())
            DropShellFiles(mOwner, reinterpret_cast<HDROP>(first));
        else
            DragFinish(reinterpret_cast<HDROP>(first));
        return 1;
    default:
        break;
    }
    return callDefaultProc(message, first, second);
}

} // namespace QX::UIA
