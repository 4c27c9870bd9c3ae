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
    void setCursor(HCURSOR cursor) {
        mCursor = cursor;
        SetCursor(cursor);
    }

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

    // Creates the Win32 window; it is bound to this implementation by its first message. Nothing is
    // created while another window's creation is pending.
    void create(const WindowDescription& description, int kind, DWORD style, DWORD extendedStyle,
                bool resizable, HWND parentHandle);
    LRESULT callDefaultProc(UINT message, WPARAM first, LPARAM second) override;
    LRESULT windowProc(UINT message, WPARAM first, LPARAM second);

    static bool registerClass(int kind);
    static void unregisterClass(int kind);
    static const char* classNameOf(int kind);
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
    void detach();

    HBRUSH mBackground = nullptr;
    WNDPROC mDefaultProc = DefWindowProcA;
    int mFixedWidth = -1;
    int mFixedHeight = -1;
    POINT mOffset = {0, 0};
};

// Enters an MDI frame's client window into (or removes it from) the windows whose messages get MDI
// system-key and accelerator translation in the message loop.
void RegisterMDIClient(HWND client);
void UnregisterMDIClient(HWND client);

// The four window classes, named after the module instance.
bool RegisterWindowClasses();
void UnregisterWindowClasses();

} // namespace QX::UIA
