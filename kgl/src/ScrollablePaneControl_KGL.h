// The base of every control whose content is larger than its rectangle: a viewport inside a border,
// the scroll bars the content needs (with optional plus and minus buttons), a scroll position kept
// inside the content, thumb drags (fine, or handed to the derived control as fractions), paging in
// the tracks with auto-repeat, and the wheel. The derived control gives the content size and what
// the buttons do, and draws its content itself.
#pragma once

#include "Control_KGL.h"
#include "Picture_UIA.h"

#include <algorithm>
#include <cstdint>

namespace QX::KGL {

class ScrollablePaneControl : public Control {
public:
    // Bits of a mouse event's modifier word: fine drags and wheel, and paging or alternate drags.
    static constexpr int32_t kFineModifier = 1 << 28;
    static constexpr int32_t kPageModifier = 1 << 29;

    ScrollablePaneControl() = default;
    ~ScrollablePaneControl() override = default;

    virtual void getContentSize(int32_t& widthOut, int32_t& heightOut) = 0;
    // Pixels per wheel unit.
    virtual int32_t getLineStep() { return 1; }
    // Alternate drags hand their movement over as a fraction of the viewport; true to redraw.
    virtual bool dragHorizontalFraction(float /*fraction*/) { return false; }
    virtual bool dragVerticalFraction(float /*fraction*/) { return false; }
    // The plus and minus buttons; true when the content changed.
    virtual bool onHorizontalPlus() { return false; }
    virtual bool onHorizontalMinus() { return false; }
    virtual bool onVerticalPlus() { return false; }
    virtual bool onVerticalMinus() { return false; }
    virtual void endFractionDrag() {}

    // Presses, moves and releases on the bars, the page repeat's ticks and the wheel; other events
    // go to the control base.
    int handleEvent(int code, void* record) override;
    // The base attach, then the layout.
    void attach(Form* form) override;
    // A new rectangle lays the pane out again.
    void layout(const Rect& rect) override;
    // The bars, thumbs and buttons.
    void drawContent(QX::UIA::Picture& picture) override;

    // The viewport and the bars from the rectangle and the content size; the position re-clamped.
    void updateLayout();
    // The position kept between -(content - viewport) and 0 in each direction.
    void scrollTo(int32_t x, int32_t y);
    // Viewport ÷ content in each direction (1 when the content is not larger), after a layout.
    void getThumbRatios(float& horizontalOut, float& verticalOut);
    int32_t getBarExtent() const { return mThickness + mBorder; }

    void setForceBars(bool horizontal, bool vertical) {
        mForceHorizontal = horizontal;
        mForceVertical = vertical;
    }
    void setPlusMinusButtons(bool horizontal, bool vertical) {
        mHorizontalButtons = horizontal;
        mVerticalButtons = vertical;
    }
    void setFineFactors(float horizontal, float vertical) {
        mFineX = horizontal;
        mFineY = vertical;
    }
    void setWheelOrientation(int32_t orientation) { mWheelOrientation = orientation; }
    void setBarThickness(int32_t thickness) { mThickness = ClampToForm(thickness); }
    void setBorderWidth(int32_t border) { mBorder = ClampToForm(border); }
    void setPaneBackgroundColour(uint32_t argb) { mBackgroundColour = argb; }
    void setBarColour(uint32_t argb) { mBarColour = argb; }

    const Rect& getViewport() const { return mViewport; }
    int32_t getScrollX() const { return mScrollX; }
    int32_t getScrollY() const { return mScrollY; }
    bool isHorizontalBarShown() const { return mHorizontalShown; }
    bool isVerticalBarShown() const { return mVerticalShown; }
    int32_t getBorderWidth() const { return mBorder; }
    int32_t getBarThickness() const { return mThickness; }
    uint32_t getPaneBackgroundColour() const { return mBackgroundColour; }
    uint32_t getBarColour() const { return mBarColour; }
    bool isDragging() const { return mDragHorizontal || mDragVertical; }
    bool isPageRepeating() const { return mRepeatActive; }
    // The bar rectangles of the last drawing or hit test (empty for a hidden bar).
    const Rect& getHorizontalTrack() const { return mHorizontalTrack; }
    const Rect& getVerticalTrack() const { return mVerticalTrack; }
    const Rect& getHorizontalThumb() const { return mHorizontalThumb; }
    const Rect& getVerticalThumb() const { return mVerticalThumb; }

protected:
    // The four button rectangles from the viewport.
    void computeButtons();
    // The tracks and thumbs from the layout; false when the viewport is too small to show them.
    bool computeBars();

private:
    enum Button { kHorizontalMinus = 0, kHorizontalPlus, kVerticalPlus, kVerticalMinus, kButtonCount };
    bool buttonShown(int32_t button) const;
    bool press(int32_t x, int32_t y, int32_t modifiers);
    // Starts a thumb drag or pages in the bar's track; false when the point is in neither.
    bool pressBar(bool vertical, int32_t x, int32_t y, int32_t modifiers);
    bool drag(int32_t x, int32_t y, int32_t modifiers);
    bool release(int32_t x, int32_t y);
    void tick();
    bool wheel(int32_t delta, int32_t modifiers);
    void endPageRepeat();

    bool mForceHorizontal = false;
    bool mForceVertical = false;
    bool mHorizontalShown = false;
    bool mVerticalShown = false;
    bool mHorizontalButtons = false;
    bool mVerticalButtons = false;
    Rect mButtons[kButtonCount] = {};
    bool mButtonPressed[kButtonCount] = {};
    bool mAlternateDrag = false;
    bool mFineState = false;
    float mFineX = 0.1f;
    float mFineY = 0.1f;
    int32_t mWheelOrientation = 1;
    int32_t mThickness = 12;
    int32_t mBorder = 3;
    Rect mHorizontalTrack;
    Rect mVerticalTrack;
    Rect mHorizontalThumb;
    Rect mVerticalThumb;
    bool mDragHorizontal = false;
    bool mDragVertical = false;
    int32_t mAnchor = 0;
    int32_t mAnchorScrollX = 0;
    int32_t mAnchorScrollY = 0;
    uint32_t mBackgroundColour = 0xffd0d0e0u;
    uint32_t mBarColour = 0xff516861u;
    bool mRepeatActive = false;
    int32_t mClickX = 0;
    int32_t mClickY = 0;
    int32_t mStepX = 0;
    int32_t mStepY = 0;
    bool mStepPositive = false;
    int32_t mRepeatCountdown = 0;
    Rect mViewport;
    int32_t mScrollX = 0;
    int32_t mScrollY = 0;
};

// Draws of a pane's content inside an area (the viewport, a row band) and inside whatever clip the
// picture had: `narrow` sets the clip to their intersection and answers false when nothing of the
// area can be drawn; the picture's own clip comes back when the scope ends.
class PaneClip {
public:
    explicit PaneClip(QX::UIA::Picture& picture)
        : mPicture(picture), mSaved(picture.getClipRect()), mClipping(picture.isClipping()) {}
    PaneClip(const PaneClip&) = delete;
    PaneClip& operator=(const PaneClip&) = delete;
    ~PaneClip() {
        if (mClipping)
            mPicture.setClipRect(mSaved);
        else
            mPicture.resetClip();
    }
    bool narrow(Rect area) {
        if (mClipping)
            area = {std::max(area.left, mSaved.left), std::max(area.top, mSaved.top),
                    std::min(area.right, mSaved.right), std::min(area.bottom, mSaved.bottom)};
        if (area.right <= area.left || area.bottom <= area.top) return false;
        mPicture.setClipRect(area);
        mArea = area;
        return true;
    }
    // The clip `narrow` set last.
    const Rect& area() const { return mArea; }

private:
    QX::UIA::Picture& mPicture;
    const Rect mSaved;
    const bool mClipping;
    Rect mArea{};
};

} // namespace QX::KGL
