/*
 * Supplies the generic half of a window implementation: position and size calls are reduced to
 * getRect and setRect, which a platform class provides, and events are offered to their receivers
 * in turn. The last receiver is one process-wide target, set through SetBubbleTarget.
 */
#include "WindowImpl_UIA.h"

#include "DragDrop_UIA.h"
#include "WindowBase_UIA.h"

#include "Common/CommonAllocator_GP.h"
#include "Common/Region_GP.h"

#include <new>

namespace QX::UIA {

namespace {
// A plain pointer that owns nothing; whoever sets it must reset it before the target goes.
EventTarget* gBubbleTarget = nullptr;
} // namespace

EventTarget* GetBubbleTarget() {
    return gBubbleTarget;
}
void SetBubbleTarget(EventTarget* target) {
    gBubbleTarget = target;
}

void WindowImpl::getPosition(TPoint& point, bool client) {
    TArea area;
    getRect(area, client);
    point = area.TopLeft();
}

// Reads the rectangle first, since MoveTo has to keep the current size.
void WindowImpl::setPosition(const TPoint& point, bool client) {
    TArea area;
    getRect(area, client);
    area.MoveTo(point);
    setRect(area, client);
}

void WindowImpl::getSize(int& width, int& height, bool client) {
    TArea area;
    getRect(area, client);
    width = area.Width();
    height = area.Height();
}

void WindowImpl::setSize(int width, int height, bool client) {
    TArea area;
    getRect(area, client);
    area.SetWidth(width);
    area.SetHeight(height);
    setRect(area, client);
}

// The first receiver that handles the event ends the round. Exceptions other than bad_alloc pass
// on to the caller.
bool WindowImpl::dispatchEvent(int code, void* record, bool bubbles) {
    try {
        if (DragDropManager::takeWindowEvent(mOwner, code, record)) return true;
        if (mOwner && mOwner->processEvent(code, record)) return true;
        if (!bubbles) return false;
        EventTarget* application = GetBubbleTarget();
        return application && application->processEvent(code, record) != 0;
    } catch (const std::bad_alloc&) {
        QX::GP::outOfMemory("Cannot process GUI event!");
        return false;
    }
}

void WindowImpl::invalidateRegion(const QX::GP::Region& region) {
    for (const QX::GP::Region::Rect& r : region.rects())
        if (!r.isEmpty()) invalidateRect(TArea(r.left, r.top, r.right, r.bottom));
}

// Converts two opposite corners, because clientToScreen works on single points.
void WindowImpl::rectToScreen(TArea& area) {
    TPoint topLeft = area.TopLeft(), bottomRight(area.right, area.bottom);
    clientToScreen(topLeft);
    clientToScreen(bottomRight);
    area = TArea(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

} // namespace QX::UIA
