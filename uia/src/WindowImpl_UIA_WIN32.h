// The Win32 implementation of a window: creation from a description, geometry, and the window
// procedure that turns the window's messages into the library's events.
#pragma once

#include "WindowImpl_UIA.h"

#include <windows.h>

namespace QX::UIA {

// What windows and dialogs share: the handle, the kept cursor, and deletion after WM_NCDESTROY.
class WindowImplBaseWin32 : public WindowImpl {
public:
    using WindowImpl::WindowImpl;

    HWND getHandle() const { return mHandle; }
    void* getNativeHandle() const override { return mHandle; }
    virtual void setHandle(HWND handle) { mHandle = handle; }
    virtual LRESULT callDefaultProc(UINT message, WPARAM first, LPARAM second) = 0;

    bool isVisible() override { return IsWindowVisible(mHandle) != 0; }
    void setTitle(const char* text) override { SetWindowTextA(mHandle, text); }
    void show(bool visible) override { ShowWindow(mHandle, visible ? SW_SHOW : SW_HIDE); }
    void bringToTop() override { BringWindowToTop(mHandle); }
    void destroy() override {
        if (mHandle) DestroyWindow(mHandle);
    }
    void maximize() override { ShowWindow(mHandle, SW_MAXIMIZE); }
    void minimize() override { ShowWindow(mHandle, SW_MINIMIZE); }
    void restore() override { ShowWindow(mHandle, SW_RESTORE); }
    bool isMaximized() override { return IsZoomed(mHandle) != 0; }
    bool isMinimized() override { return IsIconic(mHandle) != 0; }
    void invalidate() override { InvalidateRect(mHandle, nullptr, FALSE); }
    void invalidateRect(const TArea& area) override;
    void update() override { UpdateWindow(mHandle); }
    bool getUpdateRect(TArea& area) override;
    void getRect(TArea& area, bool client) override;
    void setRect(const TArea& area, bool client) override;
    void setPosition(const TPoint& point, bool client) override;
    void setSize(int width, int height, bool client) override;
    void getPlacementRect(TArea& area, bool client) override;
    void setPlacementRect(const TArea& area, bool client) override;
    void clientToScreen(TPoint& point) override;
    void setCapture() override { SetCapture(mHandle); }
    bool releaseCapture() override { return ReleaseCapture() != 0; }
    void setFocus() override { SetFocus(mHandle); }
    // Sets the menu bar of a top-level window; the previous one is destroyed. The first menu bar
    // enlarges the window so that its client area keeps its size.
    void setMenu(HMenu& menu) override;
    void setIcon(void* module, int iconId) override;
    void setCursor(void* cursor) override {
        mCursor = static_cast<HCURSOR>(cursor);
        SetCursor(mCursor);
    }
    void clearCursor() override;
    // The file-name drag type (0x8000) lets files be dropped on the window.
    void acceptFiles(int dragType) override;

    // Deletes the implementation (and the owner, when asked) once its window is gone and no message
    // of it is being handled.
    void deleteIfDestroyed();

protected:
    // Window and client rectangle of getRect, for the frame differences.
    void frameRects(TArea& window, TArea& client);
    HWND mHandle = nullptr;
    HCURSOR mCursor = nullptr;
    bool mDestroyed = false;
};

// The four window kinds and their classes.
enum WindowKind : int { kNormalWindow = 0, kMDIChildWindow = 1, kFramelessWindow = 2, kRTASChildWindow = 3 };

class WindowImplWin32 : public WindowImplBaseWin32 {
public:
    explicit WindowImplWin32(WindowBase* owner) : WindowImplBaseWin32(owner) {}
    ~WindowImplWin32() override;
    DeviceContext* getDC() override;
    void releaseDC(DeviceContext* dc) override;

    // Creates the Win32 window; it is bound to this implementation by its first message. Nothing is
    // created while another window's creation is pending.
    void create(const WindowDescription& description, int kind, DWORD style, DWORD extendedStyle,
                bool resizable, HWND parentHandle);
    LRESULT callDefaultProc(UINT message, WPARAM first, LPARAM second) override;
    LRESULT windowProc(UINT message, WPARAM first, LPARAM second);

    static bool registerClass(int kind);
    static void unregisterClass(int kind);
    static const char* classNameOf(int kind);
    // The class name of this window's kind.
    const char* className() const;
    static WNDPROC staticProcOf(int kind);
    static WNDPROC defaultProc(int kind);
    // The implementation of a window of the kind's class, else null.
    static WindowImplWin32* fromHandle(HWND window, int kind);
    // The implementation whose window is being created (null when none).
    static WindowImplWin32* pendingCreation();

private:
    static LRESULT routeMessage(HWND window, UINT message, WPARAM first, LPARAM second,
                                WNDPROC defaultProcedure);
    static LRESULT CALLBACK normalWindowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK mdiChildWindowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK framelessWindowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK rtasChildWindowProc(HWND, UINT, WPARAM, LPARAM);
    // The keyboard messages; true when the message was consumed.
    bool keyMessage(UINT message, WPARAM first, LPARAM second);
    LRESULT paintMessage();
    // WM_INITMENUPOPUP: the menu events 1202 and 1201; true when they were handled.
    bool initMenuPopup(HMENU menu);
    void detach();

    // The window's device context object, bound while the window paints or lends it.
    DeviceContext* mDC = nullptr;
    HBRUSH mBackground = nullptr;
    WNDPROC mDefaultProc = DefWindowProcA;
    int mKind = kNormalWindow;
    int mFixedWidth = -1;
    int mFixedHeight = -1;
    POINT mOffset = {0, 0};
};

// A main window: its client child (not owned) is laid out at the top of the client area on resize.
class MainWindowImplWin32 : public WindowImplWin32 {
public:
    using WindowImplWin32::WindowImplWin32;
    LRESULT callDefaultProc(UINT message, WPARAM first, LPARAM second) override;
    void setClient(WindowBase* child);
    void clearClient() { setClient(nullptr); }
    WindowBase* getClient() const { return mClient; }
    // Places the client child (and the rest of the client area); true when the message is handled.
    virtual bool layout(int width, int height) = 0;

private:
    WindowBase* mClient = nullptr;
};

// Enters an MDI frame's client window into (or removes it from) the windows whose messages get MDI
// system-key and accelerator translation in the message loop.
void RegisterMDIClient(HWND client);
void UnregisterMDIClient(HWND client);

// WM_DEVICECHANGE: a medium arrived in or left a volume (the lowest drive of the unit mask); the
// volume manager is told. Every other device event is ignored.
void ReportVolumeChange(WPARAM event, LPARAM data);

// The four window classes, named after the module instance.
bool RegisterWindowClasses();
void UnregisterWindowClasses();

} // namespace QX::UIA
