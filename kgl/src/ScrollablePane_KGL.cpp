/*
 * Works the scroll bars of a pane: it places their parts around a viewport, turns mouse, wheel and
 * timer events into a scroll position, and paints the result. layout() must run before the rest,
 * because it fills the part rectangles and the viewport that hit testing, dragging and drawing
 * read. Scroll positions are content offsets, so they run from 0 down to viewport minus content
 * unless a caller asks for an unclamped one. A press records the held part in mPressed; ticks,
 * moves and the release then act on that part until it is cleared. Movement from events ends in
 * setScrollPosition(), which clamps, moves the thumbs and requests a repaint.
 */
#include "ScrollablePane_KGL.h"

#include "Events_UIA.h"
#include "FloatToInt.h"

#include <algorithm>

namespace QX::KGL::DETAIL {

using QX::GP::Region;

namespace {

// Plain 32-bit subtraction, so callers hold their rectangles to the form range first.
int32_t Width(const Rect& r) {
    return r.right - r.left;
}

int32_t Height(const Rect& r) {
    return r.bottom - r.top;
}

// A new position in [viewport - content, 0], or 0 when the content fits the viewport.
int32_t ClampAxis(int32_t position, int32_t viewport, int32_t content) {
    // With a viewport of 94 over content of 1000 the range is -906 to 0, so -2000 becomes -906 and
    // 30 becomes 0. Content exactly as long as the viewport does not scroll.
    if (content <= viewport) return 0;
    // In 64 bits: viewport - content may lie below the int32 range, and then the position stays.
    return static_cast<int32_t>(std::clamp<int64_t>(position, int64_t{viewport} - content, 0));
}

} // namespace

// Gives a thumb shorter than 16 pixels a 16-pixel zone around its centre, so that it can still be
// grabbed. A thumb at 5..9 gets (5 + 9 + 16) / 2 = 15 as its end and -1 as its start. The zone may
// reach past the track; pressBar() tests the track first, which cuts that part off.
void ThumbHitZone(int32_t start, int32_t end, int32_t& zoneStart, int32_t& zoneEnd) {
    zoneStart = start;
    zoneEnd = end;
    if (end - start >= 16) return;
    zoneEnd = (start + end + 16) / 2;
    zoneStart = zoneEnd - 16;
}

// Places a thumb in its area: the length follows the visible share of the content, the offset the
// share of the scroll range already covered. With a view of 94, content of 1000 and an area of 90,
// the length is 8; a scroll of -79 gives 79 / 906 * 82, an offset of 7, and -906 gives 82, which
// puts the end exactly on the area's end.
void ThumbSpan(int32_t areaStart, int32_t areaLength, int32_t content, int32_t view, int32_t scroll,
               int32_t& start, int32_t& end) {
    // Empty content counts as fully visible, which also avoids dividing by zero.
    const float fraction = content > 0 ? static_cast<float>(view) / static_cast<float>(content) : 1.0f;
    int32_t length = TruncToInt(fraction * static_cast<float>(areaLength));
    // At least 4 pixels, but the area's length wins over that minimum: an area of 3 gives 3, and a
    // negative area gives 0.
    length = std::max(0, std::min(std::max(length, 4), areaLength));
    int32_t offset = 0;
    // Only scrollable content has a range to divide by. Negation and subtraction are done in 64
    // bits because either could leave the int32 range.
    if (content > view)
        offset =
            TruncToInt(static_cast<float>(-int64_t{scroll}) / static_cast<float>(int64_t{content} - view) *
                       static_cast<float>(areaLength - length));
    start = areaStart + offset;
    end = start + length;
}

// Each line stops one pixel short of the corners, which leaves them unpainted and makes the
// outline look rounded.
void DrawOutline(QX::UIA::Picture& picture, const Rect& r, uint32_t colour) {
    const int32_t w = Width(r), h = Height(r);
    if (w <= 0 || h <= 0) return;
    picture.drawHLine(r.left + 1, r.top, w - 2, colour);
    picture.drawHLine(r.left + 1, r.bottom - 1, w - 2, colour);
    picture.drawVLine(r.left, r.top + 1, h - 2, colour);
    picture.drawVLine(r.right - 1, r.top + 1, h - 2, colour);
}

// Keeps the pointer and reads it again in each layout(), so the view rectangle must outlive the
// pane and may change between layouts.
ScrollablePane::ScrollablePane(const Rect* view) : mView(view) {
    for (PartItem& part : mParts) {
        part.item.setMode(PanelItem::kModeColour);
        part.item.setColour(0xff516861u);
        // The rectangles also store the part sizes: layout() reads the bar thickness back from
        // them, so they need a size before the first layout.
        part.rect = {0, 0, mBarWidth, mBarWidth};
    }
    mParts[kHorizontalTrack].item.setMode(PanelItem::kModeNone);
    mParts[kVerticalTrack].item.setMode(PanelItem::kModeNone);
}

// ---- geometry ----

void ScrollablePane::clampScroll(int32_t& x, int32_t& y) const {
    // Measures against the current mViewport, so a change of view needs a layout before this gives
    // the right limits.
    int32_t cw = 0, ch = 0;
    getContentSize(cw, ch);
    x = ClampAxis(x, Width(mViewport), cw);
    y = ClampAxis(y, Height(mViewport), ch);
}

// The clamp comes before the comparison, so pushing further against either end of the content
// changes nothing and causes no repaint. With unclamped set, the position is taken as given until
// the next layout() clamps it.
void ScrollablePane::setScrollPosition(int32_t x, int32_t y, bool unclamped) {
    if (!unclamped) clampScroll(x, y);
    if (x == mScrollX && y == mScrollY) return;
    mScrollX = x;
    mScrollY = y;
    updateThumbs();
    invalidate();
}

// Decides which bars show, then places tracks, viewport, corner and buttons, and last the scroll
// position and thumbs, since each step uses the rectangles set before it. It does not request a
// repaint; changed() does both.
void ScrollablePane::layout() {
    // Held to the form range, the view, the parts' sizes and the margins add up far inside 32 bits.
    const Rect view = ClampToForm(*mView);
    Rect& vTrack = mParts[kVerticalTrack].rect;
    Rect& hTrack = mParts[kHorizontalTrack].rect;
    // Read before the tracks are rewritten below. Only the size across each bar carries over from
    // one layout to the next; the length is computed afresh.
    const int32_t trackWidth = ClampToForm(Width(vTrack));
    const int32_t trackHeight = ClampToForm(Height(hTrack));
    mVerticalShown = mVerticalBarMode == kBarAlways;
    mHorizontalShown = mHorizontalBarMode == kBarAlways;
    int32_t availableW = Width(view) - mMargins.left - mMargins.right - mInsets.left - mInsets.right;
    int32_t availableH = Height(view) - mMargins.top - mMargins.bottom - mInsets.top - mInsets.bottom;
    int32_t cw = 0, ch = 0;
    getContentSize(cw, ch);

    // The vertical bar is decided first, against the full height. Content exactly as high as the
    // space needs no bar.
    if (mVerticalBarMode == kBarWhenNeeded) mVerticalShown = availableH < ch;
    if (mVerticalShown) availableW -= trackWidth + mMargins.right;
    if (mHorizontalBarMode == kBarWhenNeeded) mHorizontalShown = availableW < cw;
    if (mHorizontalShown) {
        availableH -= trackHeight + mMargins.bottom;
        // The horizontal bar may have taken the height that made the content fit. With 94 x 94
        // available and 15 taken per bar, content of 95 x 85 first needs only the horizontal bar;
        // that leaves a height of 79, less than 85, so the vertical bar is shown as well.
        if (!mVerticalShown && mVerticalBarMode == kBarWhenNeeded && ch > availableH) {
            mVerticalShown = true;
            availableW -= trackWidth + mMargins.right;
        }
    }
    // In this layout a lone bar is shortened as if the other one were there, which keeps room for
    // the corner that paintBars() then draws.
    if (mCornerLayout == 2 && mVerticalShown != mHorizontalShown) {
        if (mVerticalShown)
            availableH -= trackHeight + mMargins.bottom;
        else
            availableW -= trackWidth + mMargins.right;
    }

    // Insets shrink the viewport; margins only surround the tracks. A shown bar then moves the
    // viewport's edge to its track.
    mViewport = {view.left + mInsets.left, view.top + mInsets.top, view.right - mInsets.right,
                 view.bottom - mInsets.bottom};
    if (mVerticalShown) {
        vTrack.right = view.right - mMargins.right - mInsets.right;
        vTrack.left = vTrack.right - trackWidth;
        vTrack.top = view.top + mMargins.top + mInsets.top;
        vTrack.bottom = vTrack.top + availableH;
        mViewport.right = vTrack.left;
    }
    if (mHorizontalShown) {
        hTrack.bottom = view.bottom - mMargins.bottom - mInsets.bottom;
        hTrack.top = hTrack.bottom - trackHeight;
        hTrack.left = view.left + mMargins.left + mInsets.left;
        hTrack.right = hTrack.left + availableW;
        mViewport.bottom = hTrack.top;
    }
    Rect& corner = mParts[kCorner].rect;
    // The corner keeps its own size, so that is read before the rectangle is moved to the bottom
    // right of the inset view.
    const int32_t cornerW = ClampToForm(Width(corner)), cornerH = ClampToForm(Height(corner));
    corner = {view.right - mInsets.right - cornerW, view.bottom - mInsets.bottom - cornerH,
              view.right - mInsets.right, view.bottom - mInsets.bottom};

    // Buttons come after the tracks because placeButtons() lines them up with a track and then
    // shortens it.
    if (mButtonMode != kNoButtons && (mVerticalShown || mHorizontalShown)) {
        // Layout 0 stands for 3, a button at each end, while action buttons are put together at
        // the far end whatever layout is set.
        int32_t buttonLayout = mButtonLayout == 0 ? 3 : mButtonLayout;
        if (mButtonMode == kActionButtons) buttonLayout = 2;
        if (mVerticalShown) placeButtons(true, buttonLayout);
        if (mHorizontalShown) placeButtons(false, buttonLayout);
    }

    // The viewport or the content may have changed size, so the old position can lie outside the
    // new range. The fields are set directly because the thumbs need updating even when the
    // position stays the same.
    int32_t x = mScrollX, y = mScrollY;
    clampScroll(x, y);
    mScrollX = x;
    mScrollY = y;
    updateThumbs();
}

// Moves a bar's two buttons to the start, the end or both ends of its track, and cuts their length
// and the spacing off the track. Buttons keep their size. In layout 2, a track ending at 100 with
// buttons of 12 and a spacing of 2 gets them at 74 and 88 and then ends at 72.
void ScrollablePane::placeButtons(bool vertical, int32_t buttonLayout) {
    Rect& track = mParts[vertical ? kVerticalTrack : kHorizontalTrack].rect;
    Rect& first = mParts[vertical ? kUpButton : kLeftButton].rect;
    Rect& second = mParts[vertical ? kDownButton : kRightButton].rect;
    // Along the bar: y for the vertical one, x for the horizontal one.
    int32_t& start = vertical ? track.top : track.left;
    // References into the track rectangle: changing start or end below resizes the track itself,
    // so the buttons are placed from the old values first.
    int32_t& end = vertical ? track.bottom : track.right;
    const auto place = [&](Rect& button, int32_t at) {
        const int32_t w = Width(button), h = Height(button);
        if (vertical)
            button = {track.left, at, track.left + w, at + h};
        else
            button = {at, track.top, at + w, track.top + h};
    };
    const auto length = [&](const Rect& r) { return vertical ? Height(r) : Width(r); };
    if (buttonLayout == 1) {
        place(first, start);
        place(second, start + length(first) + mSpacing);
        start += length(first) + length(second) + 2 * mSpacing;
    } else if (buttonLayout == 2) {
        place(second, end - length(second));
        place(first, end - length(second) - mSpacing - length(first));
        end -= length(first) + length(second) + 2 * mSpacing;
    } else {
        place(first, start);
        place(second, end - length(second));
        start += length(first) + mSpacing;
        end -= length(second) + mSpacing;
    }
}

// Recomputes the thumbs from the tracks, the viewport and the scroll position, so it must follow a
// change to any of them. The thumb of a hidden bar keeps its last rectangle.
void ScrollablePane::updateThumbs() {
    int32_t cw = 0, ch = 0;
    getContentSize(cw, ch);
    const auto one = [&](bool vertical) {
        const Rect& t = mParts[vertical ? kVerticalTrack : kHorizontalTrack].rect;
        Rect& thumb = mParts[vertical ? kVerticalThumb : kHorizontalThumb].rect;
        const int32_t along = mThumbAlong, across = mThumbAcross;
        const Rect area = vertical ? Rect{t.left + across, t.top + along, t.right - across, t.bottom - along}
                                   : Rect{t.left + along, t.top + across, t.right - along, t.bottom - across};
        const int32_t content = vertical ? ch : cw;
        const int32_t view = vertical ? Height(mViewport) : Width(mViewport);
        int32_t start = 0, end = 0;
        if (vertical) {
            ThumbSpan(area.top, Height(area), content, view, mScrollY, start, end);
            thumb = {area.left, start, area.right, end};
        } else {
            ThumbSpan(area.left, Width(area), content, view, mScrollX, start, end);
            thumb = {start, area.top, end, area.bottom};
        }
    };
    if (mVerticalShown) one(true);
    if (mHorizontalShown) one(false);
}

// Gives the visible share of the content on each axis, for instance 94 / 1000 = 0.094, or 1 when
// the content fits. An empty viewport over larger content gives 0, which callers must not divide
// by.
void ScrollablePane::getVisibleFractions(float& fx, float& fy) const {
    int32_t cw = 0, ch = 0;
    getContentSize(cw, ch);
    const int32_t vw = Width(mViewport), vh = Height(mViewport);
    fx = cw > vw ? static_cast<float>(vw) / static_cast<float>(cw) : 1.0f;
    fy = ch > vh ? static_cast<float>(vh) / static_cast<float>(ch) : 1.0f;
}

// ---- events ----

bool ScrollablePane::handleEvent(int code, void* event) {
    using namespace QX::UIA;
    switch (code) {
    case kEventTimer:
        tick();
        return true;
    case kEventMouseButton: {
        if (event == nullptr) return false;
        const auto* e = static_cast<const MouseButtonEvent*>(event);
        // Events of other buttons are left unhandled and do not disturb a part that is held.
        if (e->button != 1) return false;
        if (e->action == 1 || e->action == 3) return press(e->x, e->y, e->modifiers);
        if (e->action == 2) return release();
        return false;
    }
    case kEventMouseMove: {
        if (event == nullptr) return false;
        const auto* e = static_cast<const MouseMoveEvent*>(event);
        return drag(e->x, e->y, e->modifiers);
    }
    case kEventMouseWheel: {
        if (event != nullptr) {
            const auto* e = static_cast<const MouseWheelEvent*>(event);
            wheel(e->delta, e->modifiers);
        }
        return true;
    }
    // Ends a held press just as a button release would, handlers included, and reports true even
    // if nothing was held.
    case 100001:
        release();
        return true;
    default:
        return false;
    }
}

// Tries one bar and returns true when the point belongs to it. In the track a press grabs the
// thumb or starts paging; elsewhere it can only hit a button.
bool ScrollablePane::pressBar(bool vertical, int32_t x, int32_t y, int32_t modifiers) {
    const bool shown = vertical ? mVerticalShown : mHorizontalShown;
    if (!shown) return false;
    const Rect& track = mParts[vertical ? kVerticalTrack : kHorizontalTrack].rect;
    if (RectContains(track, x, y)) {
        const Rect& thumb = mParts[vertical ? kVerticalThumb : kHorizontalThumb].rect;
        int32_t zoneStart = 0, zoneEnd = 0;
        ThumbHitZone(vertical ? thumb.top : thumb.left, vertical ? thumb.bottom : thumb.right, zoneStart,
                     zoneEnd);
        const int32_t at = vertical ? y : x;
        // The zone's end is exclusive: with a zone of -1..15, a press at 14 drags and one at 15
        // pages.
        if (at < zoneStart || at >= zoneEnd) {
            // Kept so that tick() can stop paging once the thumb reaches the pressed point.
            mPressX = x;
            mPressY = y;
            if (vertical)
                startScrollStep(at >= zoneEnd ? kPageDown : kPageUp);
            else
                startScrollStep(at >= zoneEnd ? kPageRight : kPageLeft);
            return true;
        }
        mPressed = vertical ? kDragVertical : kDragHorizontal;
        // drag() measures from this anchor and not from the previous move, so rounding errors do
        // not add up over a drag.
        mAnchorMouseX = x;
        mAnchorMouseY = y;
        mAnchorScrollX = mScrollX;
        mAnchorScrollY = mScrollY;
        beginMouseCapture();
        // Control is sampled only here and decides the kind of the whole drag, while Shift is read
        // again on every move.
        mZoomDrag = (modifiers & QX::UIA::kCtrlBit) != 0;
        mFineDrag = (modifiers & QX::UIA::kShiftBit) != 0;
        return true;
    }
    if (mButtonMode == kNoButtons) return false;
    const bool lineButtons = mButtonMode == kScrollButtons;
    int32_t part = kPressedNone;
    if (RectContains(mParts[vertical ? kDownButton : kRightButton].rect, x, y))
        part = vertical ? (lineButtons ? kLineDown : kActionDown) : (lineButtons ? kLineRight : kActionRight);
    else if (RectContains(mParts[vertical ? kUpButton : kLeftButton].rect, x, y))
        part = vertical ? (lineButtons ? kLineUp : kActionUp) : (lineButtons ? kLineLeft : kActionLeft);
    if (part == kPressedNone) return false;
    // Line buttons scroll at once and repeat while held; action buttons are only marked as
    // pressed, and release() calls their handler.
    if (lineButtons) {
        startScrollStep(part);
    } else {
        mPressed = part;
        beginMouseCapture();
        invalidate();
    }
    return true;
}

// The corner between two shown bars takes the press without acting on it, so it does not pass to
// the content.
bool ScrollablePane::press(int32_t x, int32_t y, int32_t modifiers) {
    if (pressBar(true, x, y, modifiers) || pressBar(false, x, y, modifiers)) return true;
    return mVerticalShown && mHorizontalShown && RectContains(mParts[kCorner].rect, x, y);
}

// Takes the first step at once and stores it for tick() to repeat. Positions fall towards the end
// of the content, so left and up are positive steps, right and down negative ones.
void ScrollablePane::startScrollStep(int32_t part) {
    const int32_t vw = Width(mViewport), vh = Height(mViewport);
    mPressed = part;
    mStepX = mStepY = 0;
    switch (part) {
    case kLineLeft:
        mStepX = getLineStepX();
        break;
    case kLineRight:
        mStepX = -getLineStepX();
        break;
    case kLineUp:
        mStepY = getLineStepY();
        break;
    case kLineDown:
        mStepY = -getLineStepY();
        break;
    case kPageLeft:
        mStepX = vw;
        break;
    case kPageRight:
        mStepX = -vw;
        break;
    case kPageUp:
        mStepY = vh;
        break;
    case kPageDown:
        mStepY = -vh;
        break;
    default:
        break;
    }
    setScrollPosition(mScrollX + mStepX, mScrollY + mStepY, false);
    beginMouseCapture();
    // The first repeat comes on the tenth tick; after that tick() sets the countdown to 1, which
    // allows one on each tick.
    mRepeatCountdown = 10;
    onScrollPressStarted(0, true);
}

void ScrollablePane::tick() {
    // Relies on the line and page parts lying together between kLineLeft and kPageDown; drags and
    // action buttons do not repeat.
    if (mPressed < kLineLeft || mPressed > kPageDown) return;
    if (--mRepeatCountdown > 0) return;
    const Rect& h = mParts[kHorizontalThumb].rect;
    const Rect& v = mParts[kVerticalThumb].rect;
    bool repeat = true;
    // Paging goes on only while the thumb has not reached the pressed point, judged by its real
    // edges and not the widened grab zone. Line steps repeat for as long as they are held.
    switch (mPressed) {
    case kPageLeft:
        repeat = mPressX < h.left;
        break;
    case kPageRight:
        repeat = mPressX >= h.right;
        break;
    case kPageUp:
        repeat = mPressY < v.top;
        break;
    case kPageDown:
        repeat = mPressY >= v.bottom;
        break;
    default:
        break;
    }
    if (repeat) setScrollPosition(mScrollX + mStepX, mScrollY + mStepY, false);
    mRepeatCountdown = 1;
}

// Ends whatever is held and calls the handler that belongs to it. mPressed is cleared only after
// the handler returns, so the part still counts as pressed while it runs.
bool ScrollablePane::release() {
    if (mPressed == kPressedNone) return false;
    if (hasMouseCapture()) endMouseCapture();
    const int32_t part = mPressed;
    if (part == kDragHorizontal || part == kDragVertical) {
        if (mZoomDrag) onZoomDragEnded();
        // Drags are handled before this test, so it covers the line and page parts and pairs with
        // onScrollPressStarted().
        mZoomDrag = false;
    } else if (part <= kPageDown) {
        onScrollPressEnded(0);
    } else if (part == kActionLeft) {
        onLeftButton();
    } else if (part == kActionRight) {
        onRightButton();
    } else if (part == kActionUp) {
        onUpButton();
    } else if (part == kActionDown) {
        onDownButton();
    }
    mPressed = kPressedNone;
    // The repaint follows the clearing of mPressed, because drawButtons() takes the pressed look
    // from it.
    if (part >= kLineLeft) {
        updateThumbs();
        invalidate();
    }
    return true;
}

// Turns the distance from the anchor into a scroll position or, in a zoom drag, into a share of
// the viewport. It returns false when no thumb is held or its bar has been hidden meanwhile.
bool ScrollablePane::drag(int32_t x, int32_t y, int32_t modifiers) {
    const bool vertical = mPressed == kDragVertical;
    if (!(vertical && mVerticalShown) && !(mPressed == kDragHorizontal && mHorizontalShown)) return false;
    const bool shift = (modifiers & QX::UIA::kShiftBit) != 0;
    // Pressing or letting go of Shift starts a new anchor, so the new factor applies only to
    // movement from here on. With the old anchor, 40 pixels already dragged would suddenly count
    // as 4 at a factor of 0.1 and the content would jump.
    if (shift != mFineDrag && !mZoomDrag) {
        mAnchorMouseX = x;
        mAnchorMouseY = y;
        mAnchorScrollX = mScrollX;
        mAnchorScrollY = mScrollY;
        mFineDrag = shift;
    }
    const float factor = shift ? (vertical ? mFineY : mFineX) : 1.0f;
    // Negative when the pointer moves down or right, which matches the sign of scroll positions.
    const int32_t d = vertical ? mAnchorMouseY - y : mAnchorMouseX - x;
    const int32_t viewLength = vertical ? Height(mViewport) : Width(mViewport);
    if (mZoomDrag) {
        if (viewLength <= 0) return true;
        // The amount covers the whole distance since the press, not the last move. In a viewport
        // of 94, moving 47 pixels down gives -0.5, or -0.025 with Shift.
        const float amount = (shift ? 0.05f : 1.0f) * static_cast<float>(d) / static_cast<float>(viewLength);
        if (vertical ? zoomY(amount) : zoomX(amount)) invalidate();
        return true;
    }
    float fx = 1.0f, fy = 1.0f;
    getVisibleFractions(fx, fy);
    const float fraction = vertical ? fy : fx;
    // An empty viewport makes the fraction 0, and the division below needs more than that.
    if (fraction <= 0.0f) return true;
    const int32_t anchor = vertical ? mAnchorScrollY : mAnchorScrollX;
    // A thumb pixel stands for 1 / fraction content pixels: 10 pixels down at 0.094 gives -106
    // from an anchor of 0. The other axis is set back to its value at the anchor.
    const int32_t moved = TruncToInt(static_cast<float>(anchor) + static_cast<float>(d) / fraction * factor);
    if (vertical)
        setScrollPosition(mAnchorScrollX, moved, false);
    else
        setScrollPosition(moved, mAnchorScrollY, false);
    return true;
}

// Shift swaps the axis and Control replaces the line step by the viewport's length. The event
// counts as handled even when the wheel mode is neither direction.
bool ScrollablePane::wheel(int32_t delta, int32_t modifiers) {
    if (mWheelMode != kWheelVertical && mWheelMode != kWheelHorizontal) return true;
    const bool shift = (modifiers & QX::UIA::kShiftBit) != 0;
    const bool control = (modifiers & QX::UIA::kCtrlBit) != 0;
    const bool vertical = mWheelMode == kWheelVertical ? !shift : shift;
    const int32_t step = control ? (vertical ? Height(mViewport) : Width(mViewport))
                                 : (vertical ? getLineStepY() : getLineStepX());
    // Multiplying before dividing keeps parts of a notch: a delta of 60 with a step of 20 moves
    // 10, where 60 / 120 alone would be 0. The product is formed in 64 bits because it can exceed
    // 32.
    const auto amount = static_cast<int32_t>(static_cast<int64_t>(step) * delta / 120);
    if (vertical)
        setScrollPosition(mScrollX, mScrollY + amount, false);
    else
        setScrollPosition(mScrollX + amount, mScrollY, false);
    return true;
}

// ---- drawing ----

void ScrollablePane::paintBars(QX::UIA::Picture& picture, const Region& region) {
    // A part is redrawn whole as soon as the region touches it; empty rectangles are skipped.
    const auto touches = [&](Part part) {
        const Rect& r = mParts[part].rect;
        return !r.isEmpty() && region.isOutside(r) != Region::kOutside;
    };
    if (mVerticalShown) {
        if (touches(kVerticalTrack)) drawBar(picture, true);
        if (mButtonMode != kNoButtons && (touches(kUpButton) || touches(kDownButton)))
            drawButtons(picture, true);
    }
    if (mHorizontalShown) {
        if (touches(kHorizontalTrack)) drawBar(picture, false);
        if (mButtonMode != kNoButtons && (touches(kLeftButton) || touches(kRightButton)))
            drawButtons(picture, false);
    }
    // Matches layout(), which leaves room for the corner beside a lone bar in corner layout 2.
    const bool cornerShown =
        (mVerticalShown && mHorizontalShown) || (mCornerLayout == 2 && (mVerticalShown || mHorizontalShown));
    if (cornerShown && touches(kCorner)) drawCorner(picture);
}

void ScrollablePane::drawBar(QX::UIA::Picture& picture, bool vertical) {
    const PartItem& track = mParts[vertical ? kVerticalTrack : kHorizontalTrack];
    const PartItem& thumb = mParts[vertical ? kVerticalThumb : kHorizontalThumb];
    track.item.draw(picture, track.rect, 0, track.rect);
    // A coloured thumb also lends its colour to the track's outline, drawn over the track's own
    // background; any other kind of thumb draws only itself.
    if (thumb.item.getMode() == PanelItem::kModeColour) {
        DrawOutline(picture, track.rect, thumb.item.getColour());
        picture.fillArea(thumb.rect.left, thumb.rect.top, Width(thumb.rect), Height(thumb.rect),
                         thumb.item.getColour());
    } else {
        thumb.item.draw(picture, thumb.rect, 0, thumb.rect);
    }
}

void ScrollablePane::drawButtons(QX::UIA::Picture& picture, bool vertical) {
    const bool lineButtons = mButtonMode == kScrollButtons;
    const PanelItem& track = mParts[kHorizontalTrack].item;
    const bool trackColoured = track.getMode() == PanelItem::kModeColour;
    const auto one = [&](Part part, int32_t linePart, int32_t actionPart) {
        const PartItem& button = mParts[part];
        // The button mode decides which of the two pressed states counts, since the same button
        // stands for a line step or an action.
        const bool pressed = mPressed == (lineButtons ? linePart : actionPart);
        const Rect& r = button.rect;
        if (button.item.getMode() != PanelItem::kModeColour) {
            button.item.draw(picture, r, pressed ? 1 : 0, r);
            return;
        }
        const uint32_t own = button.item.getColour();
        const uint32_t other = track.getColour();
        // Pressing swaps the two colours. When the track is not coloured there is no second
        // colour, so a released button is an outline over whatever lies beneath.
        if (pressed) {
            picture.fillArea(r.left, r.top, Width(r), Height(r), own);
            if (trackColoured) DrawOutline(picture, r, other);
        } else {
            if (trackColoured) picture.fillArea(r.left, r.top, Width(r), Height(r), other);
            DrawOutline(picture, r, own);
        }
    };
    if (vertical) {
        one(kUpButton, kLineUp, kActionUp);
        one(kDownButton, kLineDown, kActionDown);
    } else {
        one(kLeftButton, kLineLeft, kActionLeft);
        one(kRightButton, kLineRight, kActionRight);
    }
}

void ScrollablePane::drawCorner(QX::UIA::Picture& picture) {
    const PartItem& corner = mParts[kCorner];
    corner.item.draw(picture, corner.rect, 0, corner.rect);
}

// ---- settings ----

void ScrollablePane::changed() {
    layout();
    invalidate();
}

// Writes the new thickness into the part rectangles, because layout() takes it from them and not
// from mBarWidth. Lengths stay as they are, while buttons and corner become squares. With relayout
// false the caller must run a layout before the positions are right again.
void ScrollablePane::setBarWidth(int32_t wanted, bool relayout) {
    const int32_t width = ClampToForm(wanted);
    if (width == mBarWidth) return;
    mBarWidth = width;
    for (Part part : {kHorizontalThumb, kHorizontalTrack}) {
        Rect& r = mParts[part].rect;
        r.bottom = r.top + width;
    }
    for (Part part : {kVerticalThumb, kVerticalTrack}) {
        Rect& r = mParts[part].rect;
        r.right = r.left + width;
    }
    for (Part part : {kLeftButton, kRightButton, kUpButton, kDownButton, kCorner}) {
        Rect& r = mParts[part].rect;
        r = {r.left, r.top, r.left + width, r.top + width};
    }
    if (relayout) changed();
}

// Sets colours without asking for a repaint, unlike setPartColour(), so they appear with the next
// one.
void ScrollablePane::setForegroundColour(uint32_t argb) {
    for (Part part : {kHorizontalThumb, kVerticalThumb, kLeftButton, kRightButton, kUpButton, kDownButton})
        mParts[part].item.setColour(argb);
}

void ScrollablePane::setBackgroundColour(uint32_t argb) {
    for (Part part : {kHorizontalTrack, kVerticalTrack, kCorner})
        mParts[part].item.setColour(argb);
}

void ScrollablePane::setButtonMode(int32_t mode) {
    if (mode == mButtonMode) return;
    mButtonMode = mode;
    changed();
}

void ScrollablePane::setMargins(int32_t wanted) {
    const int32_t margin = ClampToForm(wanted);
    // Negative margins are ignored, and unchanged ones cost no layout.
    if (margin < 0 || mMargins == Rect{margin, margin, margin, margin}) return;
    mMargins = {margin, margin, margin, margin};
    changed();
}

void ScrollablePane::setSpacing(int32_t wanted) {
    const int32_t spacing = ClampToForm(wanted);
    if (spacing < 0 || spacing == mSpacing) return;
    mSpacing = spacing;
    changed();
}

// Only the thumbs depend on these insets, so the tracks and the viewport need no new layout.
void ScrollablePane::setThumbInset(int32_t wantedAlong, int32_t wantedAcross) {
    const int32_t along = ClampToForm(wantedAlong), across = ClampToForm(wantedAcross);
    if (along == mThumbAlong && across == mThumbAcross) return;
    mThumbAlong = along;
    mThumbAcross = across;
    updateThumbs();
    invalidate();
}

void ScrollablePane::setPartMode(Part part, int32_t mode) {
    if (mParts[part].item.setMode(mode)) changed();
}

void ScrollablePane::setPartPicture(Part part, int32_t id) {
    if (setItemPicture(mParts[part].item, id)) changed();
}

void ScrollablePane::setPartColour(Part part, uint32_t argb) {
    if (mParts[part].item.setColour(argb)) changed();
}

void ScrollablePane::acquirePictures(PictureManager* pictureManager) {
    // The corner starts from the current thickness of the two tracks, taken before the loop
    // measures the items into their rectangles.
    mParts[kCorner].rect = {0, 0, Width(mParts[kVerticalTrack].rect), Height(mParts[kHorizontalTrack].rect)};
    for (PartItem& part : mParts) {
        part.item.acquire(pictureManager);
        part.item.measure(part.rect);
        // Measured sizes are held to the form range because layout() adds them up in 32 bits.
        part.rect = ClampToForm(part.rect);
    }
    layout();
}

// The rectangles keep their sizes, so a later layout() still has a bar thickness to work with.
void ScrollablePane::releasePictures(PictureManager* pictureManager) {
    for (PartItem& part : mParts)
        part.item.release(pictureManager);
}

} // namespace QX::KGL::DETAIL
