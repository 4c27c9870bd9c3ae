// The window kinds: pop-up tool windows, child windows, MDI children, the main window and the MDI
// frame window. Each kind's create makes its implementation and the Win32 window from a description.
#pragma once

#include "WindowBase_UIA.h"
#include "WindowImpl_UIA_WIN32.h"

namespace QX::UIA {

class MDIFrameWindow;

// Kind flags of WindowDescription::style read by the kinds.
enum WindowKindFlags : uint32_t {
    kFixedSize = 0x01,    // MDI child and frame: no resizing
    kCreationFlag = 0x02, // pop-up: handed to the implementation
    kDialogFrame = 0x08,  // pop-up: dialog frame without title bar
    kNoSystemMenu = 0x20, // pop-up
    kNoCaption = 0x80,    // pop-up: neither caption nor system menu
};

// Top-level windows: placement for storing and restoring.
class Window : public WindowBase {
public:
    void maximize();
    void restore();
    bool isMaximized() const;
    bool isNormal() const;
    void getPlacementRect(TArea& area, bool client) const;
};

class PopupWindow : public Window {
public:
    void create(const WindowDescription& description);
};

class ChildWindow : public Window {
public:
    // Without position and size the window fills its parent's client area.
    void create(const WindowDescription& description);
};

class MDIChildWindow : public Window {
public:
    // The frame comes from the description's first kind-specific word; without a frame that has an
    // MDI client nothing is created.
    void create(const WindowDescription& description);
    // Commands and menu events (1200-1299) go to the frame.
    int handleEvent(int code, void* record) override;
    virtual int hookEvent(int /*code*/, void* /*record*/) { return 0; }
    MDIFrameWindow* getFrame() const { return mFrame; }

private:
    MDIFrameWindow* mFrame = nullptr;
};

class MainWindow : public Window {
public:
    // Drag events go to the application; the window's end ends the message loop; a close request
    // asks the application's "may quit" (10002).
    int handleEvent(int code, void* record) override;
    void setClient(WindowBase* child);
    void clearClient();
};

class MDIFrameWindow : public MainWindow {
public:
    // Creates the frame, becomes the application's main window, takes its menu bar and creates the
    // MDI client with the window menu at the description's position (negative: from the end).
    void create(const WindowDescription& description);
    HWND getMDIClient() const;
};

class MDIFrameWindowImpl : public MainWindowImplWin32 {
public:
    using MainWindowImplWin32::MainWindowImplWin32;
    HWND getMDIClient() const { return mClient; }
    void setMDIClient(HWND client) { mClient = client; }
    bool layout(int width, int height) override;
    LRESULT callDefaultProc(UINT message, WPARAM first, LPARAM second) override;
    // Commands, menu and application events ask the active MDI child first.
    bool dispatchEvent(int code, void* record, bool bubbles) override;
    void destroy() override;
    // The window of the active MDI child, null when none.
    WindowBase* getActiveChild() const;

private:
    HWND mClient = nullptr;
};

class MDIChildWindowImpl : public WindowImplWin32 {
public:
    MDIChildWindowImpl(WindowBase* owner, HWND client) : WindowImplWin32(owner), mClient(client) {}
    void bringToTop() override;
    void maximize() override;
    void restore() override;
    void destroy() override;

private:
    HWND mClient;
};

} // namespace QX::UIA
