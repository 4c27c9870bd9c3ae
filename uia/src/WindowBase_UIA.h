// The owner side of a window: the event target that a window implementation serves, forwarding
// almost every request to it. Without an implementation (before creation and after the window is
// gone) every request does nothing and answers a neutral value. The window kinds build on it.
#pragma once

#include "EventTarget_UIA.h"
#include "TArea.h"

namespace QX::UIA {

class DeviceContext;
class WindowImpl;

class WindowBase : public EventTarget {
public:
    WindowBase() = default;
    // Destroys the window that still exists; its implementation then goes on its own.
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    WindowImpl* getImpl() const { return mImpl; }
    void setImpl(WindowImpl* impl) { mImpl = impl; }
    WindowBase* getParent() const { return mParent; }
    void setParent(WindowBase* parent) { mParent = parent; }
    // Whether the window object is deleted when its window is gone; handed on to the implementation.
    bool deletesWithWindow() const { return mDeleteWithWindow; }
    void setAutoDelete(bool value);
    void setDeleteWithWindow(bool value) { setAutoDelete(value); }

    virtual void setCursor(void* cursor);
    virtual void clearCursor();

    bool isVisible() const;
    DeviceContext* getDC();
    void releaseDC(DeviceContext* dc);
    void setTitle(const char* text);
    void setIcon(void* module, int iconId);
    // Answers the argument without a window.
    bool show(bool visible);
    void bringToTop();
    void destroy();
    void invalidate();
    void invalidateRect(const TArea& area);
    void update();
    void getRect(TArea& area, bool client) const;
    // (-1, -1) without a window.
    void getPosition(TPoint& point, bool client) const;
    // Answers the client flag.
    bool setPosition(const TPoint& point, bool client);
    void getSize(int& width, int& height, bool client) const;
    bool setSize(int width, int height, bool client);
    void rectToScreen(TArea& area) const;
    void clientToScreen(TPoint& point) const;
    void setCapture();
    bool releaseCapture();
    void setFocus();
    bool releaseFocus();
    void acceptFiles(int dragType);
    // The platform's window handle (null without a window).
    void* getHandle() const;

private:
    WindowImpl* mImpl = nullptr;
    WindowBase* mParent = nullptr;
    bool mDeleteWithWindow = false;
};

} // namespace QX::UIA
