/*
 * Shows a form through a scrolling view: Form keeps the full content and its controls, while
 * ScrollablePane handles the visible rectangle and the bars. A content position plus the scroll
 * offset gives the view position. Mouse events and hit tests subtract the offset on the way in;
 * mapping, regions and painting add it on the way out. After a change of view or content size,
 * layout() must run to bring the bars into step.
 */
#include "ScrollableForm_KGL.h"

#include "DragDrop_UIA.h"
#include "Events_UIA.h"

#include <algorithm>

namespace QX::KGL {

using QX::GP::Region;

ScrollableForm::ScrollableForm() : ScrollablePane(&mView) {
    setMargins(0);
    setSpacing(0);
    setButtonMode(kScrollButtons);
    setHorizontalTrackMode(PanelItem::kModeColour);
    setVerticalTrackMode(PanelItem::kModeColour);
    setCornerMode(PanelItem::kModeColour);
    ScrollablePane::setBackgroundColour(0xffb0b0b0u);
    layout();
}

ScrollableForm::~ScrollableForm() {
    releasePictures(getPictureManager());
}

// ---- sizes ----

Size ScrollableForm::getSize() const {
    // The size seen from outside is the visible rectangle; Form::getSize() is the content size, so
    // the qualified calls below are not interchangeable with this one.
    return {mView.right - mView.left, mView.bottom - mView.top};
}

// A resizable form is held to its minimum in each direction: 150 x 300 with a minimum of 200 x 100
// becomes 200 x 300. Callers run layout() themselves.
void ScrollableForm::setContentSize(Size size) {
    if (isResizable()) {
        const Size minimum = getMinimumSize();
        size = {std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
    }
    if (size == Form::getSize()) return;
    mWidth = size.width;
    mHeight = size.height;
    setNeedsRedraw();
    requestRepaint();
}

void ScrollableForm::setSize(const Size& size) {
    if (size == Form::getSize()) return;
    setViewSize(size);
    setContentSize(size);
    layout();
    setNeedsRedraw();
}

void ScrollableForm::setViewSize(const Size& size) {
    if (size == Form::getViewSize()) return;
    Form::setViewSize(size);
    layout();
    setNeedsRedraw();
}

void ScrollableForm::resize(const Size& size) {
    if (size == getSize()) return;
    mView.right = mView.left + size.width;
    mView.bottom = mView.top + size.height;
    if (isResizable()) {
        const Size content = Form::getSize();
        if (size.width > content.width || size.height > content.height) setContentSize(size);
        // Content that grew past the requested view size shrinks again with the window. Requested
        // 300 x 200 and grown to 400 x 250, it becomes 350 x 220 when the window does, if the
        // minimum allows.
        const Size grown = Form::getSize();
        const Size requested = Form::getViewSize();
        if (grown.width > requested.width || grown.height > requested.height)
            setContentSize({std::min(grown.width, size.width), std::min(grown.height, size.height)});
    }
    layout();
    setNeedsRedraw();
}

void ScrollableForm::getContentSize(int32_t& width, int32_t& height) const {
    const Size content = Form::getSize();
    width = content.width;
    height = content.height;
}

// ---- pane owner ----

void ScrollableForm::beginMouseCapture() {
    // A control's grab has to end before the pane takes the mouse, or both would hold it.
    if (getGrabControl() != nullptr) releaseMouseGrab();
    mPaneHasMouse = true;
    if (getContainer() != nullptr) getContainer()->captureMouse(this);
}

void ScrollableForm::endMouseCapture() {
    mPaneHasMouse = false;
    if (getContainer() != nullptr) getContainer()->releaseMouse();
}

bool ScrollableForm::setItemPicture(PanelItem& item, int32_t pictureId) {
    return item.setPicture(pictureId, getPictureManager());
}

void ScrollableForm::updateAppearance() {
    Form::updateAppearance();
    acquirePictures(getPictureManager());
}

// Reverse order of updateAppearance(): the bars' pictures go back before Form releases its part.
void ScrollableForm::releaseAppearance() {
    releasePictures(getPictureManager());
    Form::releaseAppearance();
}

// ---- events ----

int ScrollableForm::handleInContent(int code, void* record, int32_t& x, int32_t& y) {
    // x and y refer into the event record, so Form sees content coordinates, and the caller's
    // record must be put back afterwards. With a vertical offset of -40, y = 10 becomes 50.
    x -= getScrollX();
    y -= getScrollY();
    const int answer = Form::handleEvent(code, record);
    x += getScrollX();
    y += getScrollY();
    return answer;
}

int ScrollableForm::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code == kEventGrabCancelled && mPaneHasMouse) endMouseCapture();
    // Timer and grab-cancelled events go on to Form even when the pane has handled them, since
    // both may need them.
    if (ScrollablePane::handleEvent(code, record) && code != kEventTimer && code != kEventGrabCancelled)
        return 1;
    if (code >= 1000 && code <= 1099) {
        if (record == nullptr) return Form::handleEvent(code, record);
        // Every mouse record begins with the position.
        auto* position = static_cast<MouseMoveEvent*>(record);
        // Positions outside the viewport, such as on the bars, are swallowed, unless a control
        // holds the grab and must follow the mouse beyond it.
        if (DETAIL::RectContains(getViewport(), position->x, position->y) || getGrabControl() != nullptr)
            return handleInContent(code, record, position->x, position->y);
        return 1;
    }
    if (code == kEventDragOver) {
        if (record == nullptr) return Form::handleEvent(code, record);
        auto* drag = static_cast<DragDropEvent*>(record);
        if (DETAIL::RectContains(getViewport(), drag->x, drag->y))
            return handleInContent(code, record, drag->x, drag->y);
        return Form::handleEvent(code, record);
    }
    if (code == kEventDrop) return 0;
    return Form::handleEvent(code, record);
}

Control* ScrollableForm::controlAt(int32_t x, int32_t y, int32_t* tabIndexOut) {
    return Form::controlAt(x - getScrollX(), y - getScrollY(), tabIndexOut);
}

// The inverse of the shift in controlAt(): content to view first, then Form maps on from there.
void ScrollableForm::mapPointToScreen(TPoint& point) {
    point.x += getScrollX();
    point.y += getScrollY();
    Form::mapPointToScreen(point);
}

void ScrollableForm::mapPointToWindow(TPoint& point) {
    point.x += getScrollX();
    point.y += getScrollY();
    Form::mapPointToWindow(point);
}

namespace {

void Shift(Rect& rect, int32_t dx, int32_t dy) {
    rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace

void ScrollableForm::mapRectToScreen(Rect& rect) {
    Shift(rect, getScrollX(), getScrollY());
    Form::mapRectToScreen(rect);
}

void ScrollableForm::mapRectToWindow(Rect& rect) {
    Shift(rect, getScrollX(), getScrollY());
    Form::mapRectToWindow(rect);
}

// ---- painting ----

bool ScrollableForm::getDirtyRegion(Region& out) {
    // Read before Form::getDirtyRegion(), which may change it. A whole redraw keeps Form's region
    // unclipped; cutting it to the viewport would leave out the bars.
    const bool whole = needsRedraw();
    if (!Form::getDirtyRegion(out)) return false;
    if (whole) return true;
    out.offset(getScrollX(), getScrollY());
    Region::intersect(out, out, Region(getViewport()));
    return !out.isEmpty();
}

bool ScrollableForm::getOpaqueRegion(Region& out) {
    if (!isTransparent()) {
        const Size view = getSize();
        if (view.width <= 0 || view.height <= 0) return false;
        out.setRect({0, 0, view.width, view.height});
        return true;
    }
    if (!Form::getOpaqueRegion(out)) return false;
    out.offset(getScrollX(), getScrollY());
    Region::intersect(out, out, Region(getViewport()));
    return true;
}

bool ScrollableForm::paint(QX::UIA::Picture& picture, const Region& update) {
    const int32_t originX = picture.getOriginX(), originY = picture.getOriginY();
    const bool clipping = picture.isClipping();
    const Rect savedClip = picture.getClipRect();
    // Narrows the caller's clip and never widens it. It starts from the saved rectangle, so the
    // second call is not limited by the first.
    const auto clipTo = [&](Rect r) {
        if (clipping)
            r = {std::max(r.left, savedClip.left), std::max(r.top, savedClip.top),
                 std::min(r.right, savedClip.right), std::min(r.bottom, savedClip.bottom)};
        picture.setClipRect(r);
    };
    const auto restore = [&]() {
        picture.setOrigin(originX, originY);
        if (clipping)
            picture.setClipRect(savedClip);
        else
            picture.resetClip();
    };

    clipTo(getViewport());
    bool answer = false;
    const int32_t sx = getScrollX(), sy = getScrollY();
    if (sx == 0 && sy == 0) {
        answer = Form::paint(picture, update);
    } else {
        picture.setOrigin(originX + sx, originY + sy);
        Region content(update);
        // The region moves against the origin: with sy = -40, rows 0 to 100 become content rows 40
        // to 140, which the moved origin draws at 0 to 100 again.
        content.offset(-sx, -sy);
        answer = Form::paint(picture, content);
    }
    // The bars lie outside the viewport and do not scroll, so origin and clip must be back before
    // they are painted.
    restore();

    const Size view = getSize();
    clipTo({0, 0, view.width, view.height});
    paintBars(picture, update);
    restore();
    return answer;
}

} // namespace QX::KGL
