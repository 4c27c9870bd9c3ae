/*
 * Lays out, draws and runs the scroll bars around a derived control's content. Layout turns the
 * rectangle and the content size into a viewport and a choice of bars; from the viewport,
 * computeBars derives the button, track and thumb rectangles that both drawing and hit tests read.
 * The scroll position is zero or negative and is set through scrollTo, which clamps but does not
 * redraw, so event code calls invalidate itself. A left press starts one of three gestures, a held
 * button, a thumb drag or a page repeat, and takes the mouse grab; release or a cancelled grab
 * ends it.
 */
#include "ScrollablePaneControl_KGL.h"

#include "Events_UIA.h"
#include "FloatToInt.h"
#include "ScrollablePane_KGL.h"

#include <algorithm>

namespace QX::KGL {

using DETAIL::RectContains;

namespace {

int32_t Width(const Rect& r) {
    return r.right - r.left;
}

int32_t Height(const Rect& r) {
    return r.bottom - r.top;
}

// Viewport ÷ content, 1 when the content is not larger; a viewport squeezed below nothing shows
// none of it.
float Ratio(int32_t view, int32_t content) {
    return content > view ? static_cast<float>(std::max(view, 0)) / static_cast<float>(content) : 1.0f;
}

} // namespace

// ---- layout ----

void ScrollablePaneControl::updateLayout() {
    // The bars depend on each other, because showing one takes border plus thickness from the
    // other direction. Take a 200 x 150 rectangle with border 3 and thickness 12, leaving 194 x
    // 144. Content of 300 x 140 fits in height at first, but its width needs the horizontal bar;
    // that cuts the height to 129, so the vertical bar appears too and the viewport ends up 179 x
    // 129.
    const Rect& r = getRect();
    const int32_t b = mBorder, t = mThickness;
    // The viewport is in the same coordinates as getRect(), not relative to the control's corner;
    // mouse points are compared with rectangles derived from it.
    mViewport = {r.left + b, r.top + b, r.right - b, r.bottom - b};
    if (mForceHorizontal && mForceVertical) {
        mHorizontalShown = mVerticalShown = true;
    } else {
        int32_t w = 0, h = 0;
        getContentSize(w, h);
        int32_t availableW = Width(r) - 2 * b;
        int32_t availableH = Height(r) - 2 * b;
        mVerticalShown = h > availableH || mForceVertical;
        if (mVerticalShown) availableW -= b + t;
        mHorizontalShown = w > availableW || mForceHorizontal;
        // Only this case needs a second look at the height: if the vertical bar was already shown,
        // its width was taken off before the horizontal test.
        if (mHorizontalShown && !mVerticalShown) {
            availableH -= b + t;
            mVerticalShown = h > availableH;
        }
    }
    if (mHorizontalShown) mViewport.bottom -= b + t;
    if (mVerticalShown) mViewport.right -= b + t;
    // A larger viewport or smaller content can leave the old position out of range, so each layout
    // clamps it again.
    scrollTo(mScrollX, mScrollY);
}

// Clamps against the viewport of the last layout but asks for the content size afresh.
void ScrollablePaneControl::scrollTo(int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    getContentSize(w, h);
    // In 64 bits: content of any size leaves the position between viewport - content and 0.
    const auto axis = [](int32_t position, int32_t view, int32_t content) {
        // For a viewport of 179 and content of 300 the lowest position is -121, so a request for
        // -500 gives -121. Content that fits gives 0, which pins the position to the start.
        const int64_t lowest = std::min<int64_t>(int64_t{view} - content, 0);
        return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(position, lowest), 0));
    };
    mScrollY = axis(y, Height(mViewport), h);
    mScrollX = axis(x, Width(mViewport), w);
}

// Runs a full layout first, so asking for the ratios can also change which bars show and clamp the
// scroll position.
void ScrollablePaneControl::getThumbRatios(float& horizontalOut, float& verticalOut) {
    updateLayout();
    int32_t w = 0, h = 0;
    getContentSize(w, h);
    horizontalOut = Ratio(Width(mViewport), w);
    verticalOut = Ratio(Height(mViewport), h);
}

void ScrollablePaneControl::attach(Form* form) {
    Control::attach(form);
    updateLayout();
}

// updateLayout reads getRect(), so the base has to take the new rectangle first.
void ScrollablePaneControl::layout(const Rect& rect) {
    Control::layout(rect);
    updateLayout();
}

// The two buttons of a bar overlap by one pixel. With the viewport's right edge at 182 and
// thickness 12, minus spans 159 to 171 and plus 170 to 182. In the vertical bar plus lies above
// minus. All four are computed even when hidden; buttonShown decides which count.
void ScrollablePaneControl::computeButtons() {
    const int32_t R = mViewport.right, B = mViewport.bottom, b = mBorder, t = mThickness;
    mButtons[kHorizontalMinus] = {R - 2 * t + 1, B + b, R - t + 1, B + b + t};
    mButtons[kHorizontalPlus] = {R - t, B + b, R, B + b + t};
    mButtons[kVerticalPlus] = {R + b, B - 2 * t + 1, R + b + t, B - t + 1};
    mButtons[kVerticalMinus] = {R + b, B - t, R + b + t, B};
}

bool ScrollablePaneControl::buttonShown(int32_t button) const {
    if (button == kHorizontalMinus || button == kHorizontalPlus)
        return mHorizontalButtons && mHorizontalShown;
    return mVerticalButtons && mVerticalShown;
}

bool ScrollablePaneControl::computeBars() {
    // Cleared first, so a hidden bar or an early return leaves no rectangles from an earlier
    // layout behind.
    mHorizontalTrack = mVerticalTrack = mHorizontalThumb = mVerticalThumb = Rect{};
    computeButtons();
    // Both directions need at least 5 pixels. The buttons are already computed by now, so they
    // stay usable when this returns false.
    if (Width(mViewport) < 5 || Height(mViewport) <= 4) return false;
    int32_t w = 0, h = 0;
    getContentSize(w, h);
    const int32_t R = mViewport.right, B = mViewport.bottom, b = mBorder, t = mThickness;
    if (mVerticalShown) {
        // With buttons the track stops one pixel inside the plus button: for a bottom edge of 132
        // and thickness 12 it ends at 110, while the button starts at 109.
        mVerticalTrack = {R + b, mViewport.top, R + b + t, mVerticalButtons ? B - 2 * t + 2 : B};
        const Rect& k = mVerticalTrack;
        int32_t start = 0, end = 0;
        // The thumb keeps 2 pixels clear of the track on each side, hence the start moved by 2 and
        // the length cut by 4.
        DETAIL::ThumbSpan(k.top + 2, Height(k) - 4, h, Height(mViewport), mScrollY, start, end);
        mVerticalThumb = {k.left + 2, start, k.right - 2, end};
    }
    if (mHorizontalShown) {
        mHorizontalTrack = {mViewport.left, B + b, mHorizontalButtons ? R - 2 * t + 2 : R, B + b + t};
        const Rect& k = mHorizontalTrack;
        int32_t start = 0, end = 0;
        DETAIL::ThumbSpan(k.left + 2, Width(k) - 4, w, Width(mViewport), mScrollX, start, end);
        mHorizontalThumb = {start, k.top + 2, end, k.bottom - 2};
    }
    return true;
}

// ---- drawing ----

void ScrollablePaneControl::drawContent(QX::UIA::Picture& picture) {
    // The content size may have changed since the last layout, so the bars are worked out again
    // before each drawing.
    updateLayout();
    if (!computeBars()) return;
    const auto bar = [&](const Rect& track, const Rect& thumb) {
        DETAIL::DrawOutline(picture, track, mBarColour);
        picture.fillArea(thumb.left, thumb.top, Width(thumb), Height(thumb), mBarColour);
    };
    if (mVerticalShown) bar(mVerticalTrack, mVerticalThumb);
    if (mHorizontalShown) bar(mHorizontalTrack, mHorizontalThumb);
    for (int32_t i = 0; i < kButtonCount; ++i) {
        if (!buttonShown(i)) continue;
        const Rect& r = mButtons[i];
        const int32_t w = Width(r), h = Height(r);
        DETAIL::DrawOutline(picture, r, mBarColour);
        if (mButtonPressed[i]) picture.fillArea(r.left + 1, r.top + 1, w - 2, h - 2, mBarColour);
        // A pressed button is filled with the bar colour, so its sign switches to the background
        // colour to stay visible.
        const uint32_t glyph = mButtonPressed[i] ? mBackgroundColour : mBarColour;
        // The sign is two pixels thick: in a 12 x 12 button it covers rows 5 and 6 and columns 3
        // to 8. Plus adds columns 5 and 6 over rows 3 to 8.
        const int32_t middleRow = r.top + h / 2;
        picture.drawHLine(r.left + 3, middleRow, w - 6, glyph);
        picture.drawHLine(r.left + 3, middleRow - 1, w - 6, glyph);
        if (i == kHorizontalPlus || i == kVerticalPlus) {
            const int32_t middleColumn = r.left + w / 2;
            picture.drawVLine(middleColumn, r.top + 3, h - 6, glyph);
            picture.drawVLine(middleColumn - 1, r.top + 3, h - 6, glyph);
        }
    }
}

// ---- events ----

int ScrollablePaneControl::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    switch (code) {
    case kEventTimer:
        // Timer events count only while a page repeat runs; otherwise they go on to the base.
        if (mRepeatActive) {
            tick();
            return 1;
        }
        break;
    case kEventMouseButton: {
        if (record == nullptr) break;
        const auto* e = static_cast<const MouseButtonEvent*>(record);
        if (e->button != 1) break;
        // Actions 1 and 3 both count as a press. A press that hits no bar part falls through to
        // the base.
        if ((e->action == 1 || e->action == 3) && press(e->x, e->y, e->modifiers)) return 1;
        if (e->action == 2 && release(e->x, e->y)) return 1;
        break;
    }
    case kEventMouseMove: {
        if (record == nullptr) break;
        const auto* e = static_cast<const MouseMoveEvent*>(record);
        if (drag(e->x, e->y, e->modifiers)) return 1;
        break;
    }
    case kEventMouseWheel: {
        if (record == nullptr) break;
        const auto* e = static_cast<const MouseWheelEvent*>(record);
        return wheel(e->delta, e->modifiers) ? 1 : 0;
    }
    case kEventGrabCancelled: {
        // The form took the grab away: whatever the mouse was doing ends here.
        const bool active =
            isDragging() || mRepeatActive || std::count(mButtonPressed, mButtonPressed + kButtonCount, true);
        // The derived control is told that its fraction drag ended, just as on a normal release.
        if (mAlternateDrag && isDragging()) endFractionDrag();
        mDragHorizontal = mDragVertical = mAlternateDrag = false;
        std::fill(mButtonPressed, mButtonPressed + kButtonCount, false);
        if (mRepeatActive) endPageRepeat();
        if (active) {
            invalidate(0);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return Control::handleEvent(code, record);
}

// Buttons are tested before the bars, and only mark themselves pressed here; their action waits
// for the release. The loop writes all four flags, so a press left over from before is dropped.
// The grab brings later moves and the release here even when the pointer leaves the bar.
bool ScrollablePaneControl::press(int32_t x, int32_t y, int32_t modifiers) {
    computeBars();
    bool hit = false;
    for (int32_t i = 0; i < kButtonCount; ++i) {
        mButtonPressed[i] = buttonShown(i) && RectContains(mButtons[i], x, y);
        hit = hit || mButtonPressed[i];
    }
    if (!hit) hit = pressBar(true, x, y, modifiers) || pressBar(false, x, y, modifiers);
    if (!hit) return false;
    grabMouse();
    invalidate(0);
    return true;
}

bool ScrollablePaneControl::pressBar(bool vertical, int32_t x, int32_t y, int32_t modifiers) {
    if (!(vertical ? mVerticalShown : mHorizontalShown)) return false;
    const Rect& thumb = vertical ? mVerticalThumb : mHorizontalThumb;
    const Rect& track = vertical ? mVerticalTrack : mHorizontalTrack;
    int32_t zoneStart = 0, zoneEnd = 0;
    // The zone that catches the thumb is computed separately from the drawn thumb along the bar;
    // across the bar it keeps the thumb's own width.
    DETAIL::ThumbHitZone(vertical ? thumb.top : thumb.left, vertical ? thumb.bottom : thumb.right, zoneStart,
                         zoneEnd);
    const Rect zone = vertical ? Rect{thumb.left, zoneStart, thumb.right, zoneEnd}
                               : Rect{zoneStart, thumb.top, zoneEnd, thumb.bottom};
    if (RectContains(zone, x, y)) {
        (vertical ? mDragVertical : mDragHorizontal) = true;
        // A drag is measured from this anchor and the scroll position at the press, not from move
        // to move, so rounding does not add up.
        mAnchor = vertical ? y : x;
        mAnchorScrollX = mScrollX;
        mAnchorScrollY = mScrollY;
        mAlternateDrag = (modifiers & kPageModifier) != 0;
        mFineState = (modifiers & kFineModifier) != 0;
        return true;
    }
    if (!RectContains(track, x, y)) return false;
    // A page is 85 % of the viewport along the bar.
    const int32_t page =
        TruncToInt(static_cast<float>(vertical ? Height(mViewport) : Width(mViewport)) * 0.85f);
    // Positions run from 0 downwards, so a click past the thumb steps by a negative amount. A
    // viewport 200 long gives a page of 170: from 0, one click goes to -170 if the content is long
    // enough.
    const int32_t step = (vertical ? y : x) >= zoneEnd ? -page : page;
    // One of the two steps stays 0; tick tells the axis of the repeat by testing mStepX.
    mStepX = vertical ? 0 : step;
    mStepY = vertical ? step : 0;
    // The first page comes at once; the timer only adds further ones while the button is held.
    scrollTo(mScrollX + mStepX, mScrollY + mStepY);
    mRepeatActive = true;
    mClickX = x;
    mClickY = y;
    mStepPositive = step > 0;
    mRepeatCountdown = 5;
    subscribeTimer(0, 5);
    return true;
}

bool ScrollablePaneControl::drag(int32_t x, int32_t y, int32_t modifiers) {
    // With no drag running, a move over a button or bar is still reported as handled, so it does
    // not reach the base.
    if (!isDragging()) {
        computeBars();
        for (int32_t i = 0; i < kButtonCount; ++i)
            if (buttonShown(i) && RectContains(mButtons[i], x, y)) return true;
        return RectContains(mVerticalTrack, x, y) || RectContains(mHorizontalTrack, x, y) ||
               RectContains(mVerticalThumb, x, y) || RectContains(mHorizontalThumb, x, y);
    }
    const bool vertical = mDragVertical;
    const bool fine = (modifiers & kFineModifier) != 0;
    // When the fine modifier changes in mid-drag, the drag restarts from the current point and
    // position. Otherwise the new speed would apply to the whole distance so far and the content
    // would jump.
    if (fine != mFineState && !mAlternateDrag) {
        mAnchor = vertical ? y : x;
        mAnchorScrollX = mScrollX;
        mAnchorScrollY = mScrollY;
        mFineState = fine;
    }
    const int32_t d = mAnchor - (vertical ? y : x);
    const int32_t viewLength = vertical ? Height(mViewport) : Width(mViewport);
    if (mAlternateDrag) {
        if (viewLength > 0) {
            // Always the whole movement since the press, not the change since the last move. With
            // a viewport of 200, moving 50 pixels down or right gives -0.25, or -0.0125 when fine.
            const float fraction =
                static_cast<float>(d) / static_cast<float>(viewLength) * (fine ? 0.05f : 1.0f);
            if (vertical ? dragVerticalFraction(fraction) : dragHorizontalFraction(fraction)) invalidate(0);
        }
        return true;
    }
    const float speed = fine ? (vertical ? mFineY : mFineX) : 1.0f;
    int32_t w = 0, h = 0;
    getContentSize(w, h);
    const float ratio = vertical ? Ratio(viewLength, h) : Ratio(viewLength, w);
    const int32_t anchor = vertical ? mAnchorScrollY : mAnchorScrollX;
    // Scales thumb movement up to content movement. With a viewport of 150 and content of 300 the
    // ratio is 0.5, so dragging 10 pixels down moves the position by -20, or by -2 at a fine
    // factor of 0.1.
    const int32_t moved = TruncToInt(static_cast<float>(anchor) + static_cast<float>(d) / ratio * speed);
    if (vertical)
        scrollTo(mAnchorScrollX, moved);
    else
        scrollTo(moved, mAnchorScrollY);
    invalidate(0);
    return true;
}

bool ScrollablePaneControl::release(int32_t x, int32_t y) {
    if (isDragging()) {
        if (mAlternateDrag) endFractionDrag();
        mDragHorizontal = mDragVertical = mAlternateDrag = false;
        releaseMouseGrab();
        return true;
    }
    bool handled = false;
    if (std::count(mButtonPressed, mButtonPressed + kButtonCount, true) != 0) {
        computeButtons();
        bool changed = false;
        for (int32_t i = 0; i < kButtonCount; ++i) {
            // A button acts only if the release is over the same button that was pressed; sliding
            // off it cancels the action.
            if (!mButtonPressed[i] || !buttonShown(i) || !RectContains(mButtons[i], x, y)) continue;
            bool answer = false;
            switch (i) {
            case kHorizontalMinus:
                answer = onHorizontalMinus();
                break;
            case kHorizontalPlus:
                answer = onHorizontalPlus();
                break;
            case kVerticalPlus:
                answer = onVerticalPlus();
                break;
            default:
                answer = onVerticalMinus();
                break;
            }
            if (answer) {
                changed = true;
                // The callback may have changed the content size, so the position is clamped
                // against the new one.
                scrollTo(mScrollX, mScrollY);
                invalidate(0);
            }
        }
        std::fill(mButtonPressed, mButtonPressed + kButtonCount, false);
        releaseMouseGrab();
        // Even without an action the button must be redrawn in its released look.
        if (!changed) invalidate(0);
        handled = true;
    }
    if (mRepeatActive) {
        endPageRepeat();
        handled = true;
    }
    return handled;
}

void ScrollablePaneControl::endPageRepeat() {
    releaseMouseGrab();
    unsubscribeTimer(0);
    mRepeatActive = false;
}

void ScrollablePaneControl::tick() {
    // Only every fifth timer event can page.
    if (--mRepeatCountdown > 0) return;
    mRepeatCountdown = 5;
    updateLayout();
    computeBars();
    // Paging goes on only while the click point still lies beyond the thumb on the side it started
    // from. Once the thumb reaches it, paging pauses, but the repeat stays active until release or
    // cancel.
    bool beyond = false;
    if (mStepX != 0)
        beyond = mStepPositive ? mClickX < mHorizontalThumb.left : mClickX >= mHorizontalThumb.right;
    else
        beyond = mStepPositive ? mClickY < mVerticalThumb.top : mClickY >= mVerticalThumb.bottom;
    if (!beyond) return;
    scrollTo(mScrollX + mStepX, mScrollY + mStepY);
    invalidate(0);
}

bool ScrollablePaneControl::wheel(int32_t delta, int32_t modifiers) {
    // Only the low 16 bits count, read as signed: 65416 becomes -120.
    const auto notches = static_cast<int16_t>(delta);
    const int32_t unit = (modifiers & kPageModifier) != 0 ? Width(mViewport) : getLineStep();
    // A delta of 120 moves one unit, so 240 with a line step of 20 gives 40. The division drops
    // fractions: a delta of 60 with a step of 1 moves nothing.
    const auto amount = static_cast<int32_t>(static_cast<int64_t>(notches) * unit / 120);
    const bool fine = (modifiers & kFineModifier) != 0;
    // Orientation 1: the plain wheel moves y and the fine one x; orientation 0 the other way round.
    const bool alongY = (mWheelOrientation == 1) != fine;
    // A positive delta moves y towards 0, the start of the content, but x away from it, hence the
    // opposite signs.
    if (alongY)
        scrollTo(mScrollX, mScrollY + amount);
    else
        scrollTo(mScrollX - amount, mScrollY);
    invalidate(0);
    return true;
}

} // namespace QX::KGL
