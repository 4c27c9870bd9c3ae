// The owner side of a window: the event target that a window implementation serves. The window
// kinds build on it; it holds the link to its implementation, its parent and whether it is deleted
// together with its window.
#pragma once

#include "EventTarget_UIA.h"

namespace QX::UIA {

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
    // Whether the window object is deleted when its window is gone.
    bool deletesWithWindow() const { return mDeleteWithWindow; }
    void setDeleteWithWindow(bool value) { mDeleteWithWindow = value; }

    // The platform's window handle (null without a window).
    void* getHandle() const;
    void destroy();

private:
    WindowImpl* mImpl = nullptr;
    WindowBase* mParent = nullptr;
    bool mDeleteWithWindow = false;
};

} // namespace QX::UIA
