// The description a window is created from, and the platform-neutral interface of a window's
// implementation with its generic defaults.
#pragma once

#include "EventTarget_UIA.h"
#include "TArea.h"
#include "TextBuffer_UIA.h"

#include <cstdint>
#include <string>

namespace QX::GP {
class Region;
}

namespace QX::UIA {

class WindowBase;
class DeviceContext;
class HMenu;

struct WindowDescription {
    enum Flags : uint32_t {
        kSize = 0x01,
        kPosition = 0x02,
        kClientSize = 0x04,
        kClientPosition = 0x08,
        kTitle = 0x10,
        kBackground = 0x20,
        kParent = 0x40,
        kDialogTemplate = 0x80,
    };
    uint32_t flags = 0;
    uint32_t style = 0;
    TArea area;
    TextBuffer title;
    uint32_t background = 0; // 0x00BBGGRR; 0 is the system window colour
    WindowBase* parent = nullptr;
    int dialogTemplateId = 0;
    intptr_t mdiLink = 0;
    int windowMenuPosition = 0;

    void setTitle(const char* text) {
        title = text;
        flags |= kTitle;
    }
};

class WindowImpl {
public:
    explicit WindowImpl(WindowBase* owner) : mOwner(owner) {}
    virtual ~WindowImpl() = default;
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    WindowBase* getOwner() const { return mOwner; }
    // The owner goes away first: events then reach nobody.
    void forgetOwner() { mOwner = nullptr; }
    int getUseCount() const { return mUseCount; }
    // Keeps the implementation alive while code that may destroy its window runs.
    void addUse() { ++mUseCount; }
    void releaseUse() { --mUseCount; }

    virtual bool isVisible() = 0;
    // A device context bound to the window's client area, until releaseDC (null when none).
    virtual DeviceContext* getDC() { return nullptr; }
    virtual void releaseDC(DeviceContext* /*dc*/) {}
    virtual void setTitle(const char* text) = 0;
    virtual void setMenu(HMenu& /*menu*/) {}
    virtual void setIcon(void* /*module*/, int /*iconId*/) {}
    virtual void setCursor(void* cursor) = 0;
    virtual void clearCursor() = 0;
    virtual void show(bool visible) = 0;
    virtual void bringToTop() = 0;
    virtual void destroy() = 0;
    virtual void maximize() {}
    virtual void minimize() {}
    virtual void restore() {}
    virtual bool isMaximized() { return false; }
    virtual bool isMinimized() { return false; }
    virtual bool isNormal() { return !isMaximized() && !isMinimized(); }
    virtual void invalidate() = 0;
    virtual void invalidateRect(const TArea& area) = 0;
    // invalidateRect for every rectangle of the region (for a single-rectangle region, its extents).
    virtual void invalidateRegion(const QX::GP::Region& region);
    virtual void update() = 0;
    virtual bool getUpdateRect(TArea& area) = 0;
    virtual void getRect(TArea& area, bool client) = 0;
    virtual void setRect(const TArea& area, bool client) = 0;
    virtual void getPosition(TPoint& point, bool client);
    virtual void setPosition(const TPoint& point, bool client);
    virtual void getSize(int& width, int& height, bool client);
    virtual void setSize(int width, int height, bool client);
    virtual void getPlacementRect(TArea& area, bool client) { getRect(area, client); }
    virtual void setPlacementRect(const TArea& area, bool client) { setRect(area, client); }
    void rectToScreen(TArea& area);
    virtual void clientToScreen(TPoint& point) = 0;
    virtual void setCapture() = 0;
    virtual bool releaseCapture() = 0;
    virtual void setFocus() = 0;
    virtual bool releaseFocus() { return true; }
    virtual void acceptFiles(int /*dragType*/) {}
    // Hands on whether the owner is deleted together with the window.
    void setDeleteOwner(bool value) { mDeleteOwner = value; }
    // Offers an event: to a running drag (mouse events, Escape), to the owner window, then (for keyboard,
    // command and menu events) to the application. Out of memory is reported as "Cannot process GUI event!"
    // and counts as not handled.
    virtual bool dispatchEvent(int code, void* record, bool bubbles);
    virtual void* getNativeHandle() const = 0;

protected:
    WindowBase* mOwner;
    bool mDeleteOwner = false;
    int mUseCount = 0;
};

// The receiver of the events that bubble past the windows: the application object (null: none).
EventTarget* GetBubbleTarget();
void SetBubbleTarget(EventTarget* target);

} // namespace QX::UIA
