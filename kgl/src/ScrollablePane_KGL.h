// The scrolling machinery that a scrollable form and other scrolling owners share: two scroll bars
// (tracks, thumbs, buttons) and a corner square laid out inside the owner's view rectangle, the
// scroll position of the owner's content, presses, thumb drags (fine with Shift, zoom with Control),
// the wheel and auto-repeat, and the drawing of the bars. The owner completes it: it answers the
// content size, the mouse capture, invalidation and the parts' pictures, and may zoom.
#pragma once

#include "Common/Region_GP.h"
#include "Items_KGL.h"
#include "Picture_UIA.h"

#include <array>
#include <cstdint>

namespace QX::KGL::DETAIL {

// The hit zone of a thumb covering [start, end): the thumb itself, or 16 pixels around it when it is
// shorter than that.
void ThumbHitZone(int32_t start, int32_t end, int32_t& zoneStart, int32_t& zoneEnd);

// A thumb along an area of the given start and length: viewport ÷ content of the area (all of it
// when the content is not positive), at least 4 and at most the area, moved by the position's share
// of the scrollable range.
void ThumbSpan(int32_t areaStart, int32_t areaLength, int32_t content, int32_t view, int32_t scroll,
               int32_t& start, int32_t& end);

// True when (x, y) lies in the rectangle (right and bottom edges outside).
inline bool RectContains(const Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A one-pixel outline around the rectangle without its four corner pixels.
void DrawOutline(QX::UIA::Picture& picture, const Rect& r, uint32_t colour);

class ScrollablePane {
public:
    // The pane's parts, each a panel item with its rectangle.
    enum Part : int32_t {
        kHorizontalThumb = 0,
        kHorizontalTrack,
        kVerticalThumb,
        kVerticalTrack,
        kLeftButton,
        kRightButton,
        kUpButton,
        kDownButton,
        kCorner,
        kPartCount
    };
    // What a press holds.
    enum Pressed : int32_t {
        kPressedNone = 0,
        kDragHorizontal = 1,
        kDragVertical = 2,
        kLineLeft = 3,
        kLineRight = 4,
        kLineUp = 5,
        kLineDown = 6,
        kPageLeft = 7,
        kPageRight = 8,
        kPageUp = 9,
        kPageDown = 10,
        kActionLeft = 11,
        kActionRight = 12,
        kActionUp = 13,
        kActionDown = 14,
    };
    enum ButtonMode : int32_t { kNoButtons = 0, kScrollButtons = 1, kActionButtons = 2 };
    enum BarMode : int32_t { kBarWhenNeeded = 1, kBarAlways = 2 };
    enum WheelMode : int32_t { kWheelOff = 0, kWheelVertical = 1, kWheelHorizontal = 2 };

    // The owner's view rectangle: the area the pane works in; it must outlive the pane.
    explicit ScrollablePane(const Rect* view);
    virtual ~ScrollablePane() = default;
    ScrollablePane(const ScrollablePane&) = delete;
    ScrollablePane& operator=(const ScrollablePane&) = delete;

    // Without unclamped, each coordinate is kept in [viewport - content, 0] (0 when the content
    // fits); a change updates the thumbs and invalidates.
    virtual void setScrollPosition(int32_t x, int32_t y, bool unclamped);
    virtual void beginMouseCapture() = 0;
    virtual bool hasMouseCapture() const = 0;
    virtual void endMouseCapture() = 0;
    virtual void onScrollPressStarted(int32_t /*part*/, bool /*repeating*/) {}
    virtual void onScrollPressEnded(int32_t /*part*/) {}
    virtual void getContentSize(int32_t& width, int32_t& height) const = 0;
    virtual int32_t getLineStepY() const { return 10; }
    virtual int32_t getLineStepX() const { return 10; }
    // Shows the bars the content needs, places tracks, buttons and corner, keeps the position in
    // range and updates the thumbs.
    virtual void layout();
    virtual void updateThumbs();
    virtual void invalidate() = 0;
    // Resolves the part's picture through the owner's picture manager; true when it changed.
    virtual bool setItemPicture(PanelItem& item, int32_t pictureId) = 0;
    virtual void drawBar(QX::UIA::Picture& picture, bool vertical);
    virtual void drawButtons(QX::UIA::Picture& picture, bool vertical);
    virtual void drawCorner(QX::UIA::Picture& picture);
    virtual bool zoomX(float /*amount*/) { return false; }
    virtual bool zoomY(float /*amount*/) { return false; }
    virtual bool onLeftButton() { return false; }
    virtual bool onRightButton() { return false; }
    virtual bool onUpButton() { return false; }
    virtual bool onDownButton() { return false; }
    virtual void onZoomDragEnded() {}

    // Ticks, left-button presses and releases, moves during a thumb drag, the wheel and the
    // cancelled capture (100001); true when the pane handled the event.
    bool handleEvent(int code, void* event);
    // The bars, buttons and corner that the region touches.
    void paintBars(QX::UIA::Picture& picture, const QX::GP::Region& region);

    void setBarWidth(int32_t width, bool relayout);
    void setForegroundColour(uint32_t argb);
    void setBackgroundColour(uint32_t argb);
    void setButtonMode(int32_t mode);
    void setMargins(int32_t margin);
    void setSpacing(int32_t spacing);
    void setThumbInset(int32_t along, int32_t across);
    void setHorizontalThumbMode(int32_t mode) { setPartMode(kHorizontalThumb, mode); }
    void setHorizontalThumbPicture(int32_t id) { setPartPicture(kHorizontalThumb, id); }
    void setHorizontalTrackMode(int32_t mode) { setPartMode(kHorizontalTrack, mode); }
    void setHorizontalTrackPicture(int32_t id) { setPartPicture(kHorizontalTrack, id); }
    void setHorizontalTrackColour(uint32_t argb) { setPartColour(kHorizontalTrack, argb); }
    void setVerticalThumbMode(int32_t mode) { setPartMode(kVerticalThumb, mode); }
    void setVerticalThumbPicture(int32_t id) { setPartPicture(kVerticalThumb, id); }
    void setVerticalTrackMode(int32_t mode) { setPartMode(kVerticalTrack, mode); }
    void setVerticalTrackPicture(int32_t id) { setPartPicture(kVerticalTrack, id); }
    void setVerticalTrackColour(uint32_t argb) { setPartColour(kVerticalTrack, argb); }
    void setLeftButtonMode(int32_t mode) { setPartMode(kLeftButton, mode); }
    void setLeftButtonPicture(int32_t id) { setPartPicture(kLeftButton, id); }
    void setRightButtonMode(int32_t mode) { setPartMode(kRightButton, mode); }
    void setRightButtonPicture(int32_t id) { setPartPicture(kRightButton, id); }
    void setUpButtonMode(int32_t mode) { setPartMode(kUpButton, mode); }
    void setUpButtonPicture(int32_t id) { setPartPicture(kUpButton, id); }
    void setDownButtonMode(int32_t mode) { setPartMode(kDownButton, mode); }
    void setDownButtonPicture(int32_t id) { setPartPicture(kDownButton, id); }
    void setCornerMode(int32_t mode) { setPartMode(kCorner, mode); }
    void setCornerPicture(int32_t id) { setPartPicture(kCorner, id); }
    void setCornerColour(uint32_t argb) { setPartColour(kCorner, argb); }

    // Every part takes its picture and the picture's size; then the pane lays out again.
    void acquirePictures(PictureManager* pictureManager);
    void releasePictures(PictureManager* pictureManager);
    // Viewport ÷ content in each direction, 1 when the content is not larger.
    void getVisibleFractions(float& fx, float& fy) const;

    void setBarModes(int32_t horizontal, int32_t vertical) {
        mHorizontalBarMode = horizontal;
        mVerticalBarMode = vertical;
    }
    void setCornerLayoutMode(int32_t mode) { mCornerLayout = mode; }
    void setButtonLayout(int32_t layout) { mButtonLayout = layout; }
    void setWheelMode(int32_t mode) { mWheelMode = mode; }
    void setFineDragFactors(float horizontal, float vertical) {
        mFineX = horizontal;
        mFineY = vertical;
    }
    void setInsets(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        mInsets = ClampToForm(Rect{left, top, right, bottom});
    }

    const Rect& getViewport() const { return mViewport; }
    int32_t getScrollX() const { return mScrollX; }
    int32_t getScrollY() const { return mScrollY; }
    int32_t getPressedPart() const { return mPressed; }
    bool isHorizontalBarShown() const { return mHorizontalShown; }
    bool isVerticalBarShown() const { return mVerticalShown; }
    const Rect& getPartRect(Part part) const { return mParts[part].rect; }
    const PanelItem& getPartItem(Part part) const { return mParts[part].item; }
    int32_t getBarWidth() const { return mBarWidth; }
    int32_t getButtonMode() const { return mButtonMode; }

private:
    struct PartItem {
        PanelItem item;
        Rect rect;
    };
    void setPartMode(Part part, int32_t mode);
    void setPartPicture(Part part, int32_t id);
    void setPartColour(Part part, uint32_t argb);
    void changed();
    bool press(int32_t x, int32_t y, int32_t modifiers);
    // A press in a bar's track or on its buttons; false when the point is in neither.
    bool pressBar(bool vertical, int32_t x, int32_t y, int32_t modifiers);
    void startScrollStep(int32_t part);
    bool release();
    bool drag(int32_t x, int32_t y, int32_t modifiers);
    void tick();
    bool wheel(int32_t delta, int32_t modifiers);
    // Places the bar's buttons on its track and shortens the track for them.
    void placeButtons(bool vertical, int32_t layout);
    void clampScroll(int32_t& x, int32_t& y) const;

    const Rect* mView;
    std::array<PartItem, kPartCount> mParts;
    int32_t mBarWidth = 12;
    Rect mMargins{3, 3, 3, 3};
    int32_t mSpacing = 3;
    int32_t mThumbAlong = 2;
    int32_t mThumbAcross = 2;
    int32_t mButtonMode = kNoButtons;
    int32_t mVerticalBarMode = kBarWhenNeeded;
    int32_t mHorizontalBarMode = kBarWhenNeeded;
    int32_t mCornerLayout = 1;
    int32_t mButtonLayout = 0;
    int32_t mWheelMode = kWheelVertical;
    float mFineX = 0.1f;
    float mFineY = 0.1f;
    Rect mViewport;
    int32_t mScrollX = 0;
    int32_t mScrollY = 0;
    int32_t mPressed = kPressedNone;
    bool mHorizontalShown = false;
    bool mVerticalShown = false;
    bool mZoomDrag = false;
    bool mFineDrag = false;
    int32_t mAnchorMouseX = 0;
    int32_t mAnchorMouseY = 0;
    int32_t mAnchorScrollX = 0;
    int32_t mAnchorScrollY = 0;
    int32_t mStepX = 0;
    int32_t mStepY = 0;
    int32_t mPressX = 0;
    int32_t mPressY = 0;
    int32_t mRepeatCountdown = 0;
    Rect mInsets{0, 0, 0, 0};
};

} // namespace QX::KGL::DETAIL
