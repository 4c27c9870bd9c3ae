#include "ScrollablePane_KGL.h"

#include "Events_UIA.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using QX::KGL::PanelItem;
using QX::KGL::PictureManager;
using QX::KGL::Rect;
using QX::KGL::DETAIL::ScrollablePane;
using namespace QX::UIA;

// The view rectangle, a base of its own so that it is made before the pane that points at it.
struct ViewHolder {
    Rect mViewRect;
};

// An owner that holds the view and the content size and records what the pane asks of it.
class Owner : private ViewHolder, public ScrollablePane {
public:
    Owner(Rect view, int32_t width, int32_t height)
        : ViewHolder{view}, ScrollablePane(&mViewRect), w(width), h(height) {
        layout();
    }
    void beginMouseCapture() override {
        captured = true;
        log.push_back("capture");
    }
    bool hasMouseCapture() const override { return captured; }
    void endMouseCapture() override {
        captured = false;
        log.push_back("release");
    }
    void onScrollPressStarted(int32_t part, bool repeating) override {
        log.push_back("started " + std::to_string(part) + (repeating ? " repeating" : ""));
    }
    void onScrollPressEnded(int32_t part) override { log.push_back("ended " + std::to_string(part)); }
    void getContentSize(int32_t& width, int32_t& height) const override {
        width = w;
        height = h;
    }
    void invalidate() override { ++invalidations; }
    bool setItemPicture(PanelItem& item, int32_t id) override { return item.setPicture(id, nullptr); }
    bool zoomX(float amount) override {
        zooms.push_back(amount);
        return true;
    }
    void onZoomDragEnded() override { log.push_back("zoom ended"); }
    bool onRightButton() override {
        log.push_back("right");
        return true;
    }
    bool onUpButton() override {
        log.push_back("up");
        return true;
    }

    int press(int32_t x, int32_t y, int32_t modifiers = 0) {
        MouseButtonEvent e{x, y, modifiers, 1, 1};
        return handleEvent(kEventMouseButton, &e);
    }
    int releaseAt(int32_t x, int32_t y) {
        MouseButtonEvent e{x, y, 0, 1, 2};
        return handleEvent(kEventMouseButton, &e);
    }
    int move(int32_t x, int32_t y, int32_t modifiers = 0) {
        MouseMoveEvent e{x, y, modifiers};
        return handleEvent(kEventMouseMove, &e);
    }
    int wheel(int32_t delta, int32_t modifiers = 0) {
        MouseWheelEvent e{0, 0, modifiers, delta};
        return handleEvent(kEventMouseWheel, &e);
    }
    void tick() { handleEvent(kEventTimer, nullptr); }

    using ViewHolder::mViewRect;
    int32_t w;
    int32_t h;
    bool captured = false;
    int invalidations = 0;
    std::vector<std::string> log;
    std::vector<float> zooms;
};

TEST(ScrollablePane, LayoutShowsTheBarsTheContentNeedsAndPlacesTracksInsideTheMargins) {
    // View (0, 0, 200, 150), margins 3, bar width 12: 194 x 144 available before any bar.
    struct Case {
        int32_t w, h;
        bool horizontal, vertical;
        Rect viewport, hTrack, vTrack;
        int32_t minX, minY;
    } cases[] = {
        {300, 100, true, false, {0, 0, 200, 135}, {3, 135, 197, 147}, {}, -100, 0},
        {100, 300, false, true, {0, 0, 185, 150}, {}, {185, 3, 197, 147}, 0, -150},
        {300, 300, true, true, {0, 0, 185, 135}, {3, 135, 182, 147}, {185, 3, 197, 132}, -115, -165},
        // The horizontal bar takes the room that makes the vertical one needed after all.
        {195, 140, true, true, {0, 0, 185, 135}, {3, 135, 182, 147}, {185, 3, 197, 132}, -10, -5},
        {194, 144, false, false, {0, 0, 200, 150}, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Owner pane({0, 0, 200, 150}, c.w, c.h);
        EXPECT_EQ(pane.isHorizontalBarShown(), c.horizontal);
        EXPECT_EQ(pane.isVerticalBarShown(), c.vertical);
        EXPECT_EQ(pane.getViewport(), c.viewport);
        if (c.horizontal) {
            EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalTrack), c.hTrack);
        }
        if (c.vertical) {
            EXPECT_EQ(pane.getPartRect(ScrollablePane::kVerticalTrack), c.vTrack);
        }
        // The position runs from viewport - content to 0.
        pane.setScrollPosition(-10000, -10000, false);
        EXPECT_EQ(pane.getScrollX(), c.minX);
        EXPECT_EQ(pane.getScrollY(), c.minY);
        pane.setScrollPosition(50, 50, false);
        EXPECT_EQ(pane.getScrollX(), 0);
        EXPECT_EQ(pane.getScrollY(), 0);
    }
}

TEST(ScrollablePane, InsetsCornerRoomAndLayoutClampingTheOldPosition) {
    Owner pane({0, 0, 200, 150}, 300, 100);
    pane.setScrollPosition(-100, 0, false);
    // Corner mode 2 with only the horizontal bar: the track leaves the vertical bar's room.
    pane.setCornerLayoutMode(2);
    pane.setInsets(5, 6, 7, 8);
    pane.layout();
    EXPECT_EQ(pane.getViewport(), (Rect{5, 6, 193, 127}));
    EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalTrack), (Rect{8, 127, 175, 139}));
    EXPECT_EQ(pane.getPartRect(ScrollablePane::kCorner), (Rect{181, 130, 193, 142}));
    // A narrower viewport only widens the range: the position stays.
    EXPECT_EQ(pane.getScrollX(), -100);
    // Narrower content raises it to the new end.
    pane.w = 250;
    pane.layout();
    EXPECT_EQ(pane.getScrollX(), 188 - 250);
    // Content that shrinks brings the position back to 0.
    pane.w = 100;
    pane.layout();
    EXPECT_EQ(pane.getScrollX(), 0);
    EXPECT_FALSE(pane.isHorizontalBarShown());
}

TEST(ScrollablePane, ButtonsArePlacedByTheLayoutAndShortenTheTrack) {
    // Content 300 x 100 in (0, 0, 200, 150): the horizontal track before buttons is (3, 135, 197, 147).
    struct Case {
        int32_t mode, layout;
        Rect left, right, track;
    } cases[] = {
        {1, 0, {3, 135, 15, 147}, {185, 135, 197, 147}, {18, 135, 182, 147}},
        {1, 3, {3, 135, 15, 147}, {185, 135, 197, 147}, {18, 135, 182, 147}},
        {1, 1, {3, 135, 15, 147}, {18, 135, 30, 147}, {33, 135, 197, 147}},
        {1, 2, {170, 135, 182, 147}, {185, 135, 197, 147}, {3, 135, 167, 147}},
        // Action buttons always stand together at the end.
        {2, 1, {170, 135, 182, 147}, {185, 135, 197, 147}, {3, 135, 167, 147}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.layout));
        Owner pane({0, 0, 200, 150}, 300, 100);
        pane.setButtonLayout(c.layout);
        pane.setButtonMode(c.mode);
        EXPECT_EQ(pane.getPartRect(ScrollablePane::kLeftButton), c.left);
        EXPECT_EQ(pane.getPartRect(ScrollablePane::kRightButton), c.right);
        EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalTrack), c.track);
    }
}

TEST(ScrollablePane, ThumbsFollowTheContentAndThePosition) {
    // Horizontal track (3, 135, 197, 147): thumb area (5, 137, 195, 145), 190 long.
    struct Case {
        int32_t w, scroll;
        Rect thumb;
    } cases[] = {
        {300, 0, {5, 137, 131, 145}},     // 200 / 300 of 190 = 126
        {300, -100, {69, 137, 195, 145}}, // at the end
        {300, -50, {37, 137, 163, 145}},  // half way: 32 of 64
        {100000, 0, {5, 137, 9, 145}},    // never shorter than 4
        {100000, -99800, {191, 137, 195, 145}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " at " + std::to_string(c.scroll));
        Owner pane({0, 0, 200, 150}, c.w, 100);
        pane.setScrollPosition(c.scroll, 0, false);
        EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalThumb), c.thumb);
    }
    // Content as large as the viewport with the bar always shown: the thumb fills its area.
    Owner always({0, 0, 200, 150}, 200, 100);
    always.setBarModes(2, 1);
    always.layout();
    EXPECT_EQ(always.getPartRect(ScrollablePane::kHorizontalThumb), (Rect{5, 137, 195, 145}));
    // Thumb insets move the area.
    always.setThumbInset(4, 1);
    EXPECT_EQ(always.getPartRect(ScrollablePane::kHorizontalThumb), (Rect{7, 136, 193, 146}));
}

TEST(ScrollablePane, ShortThumbIsGrabbedWithinSixteenPixelsAndTrackPressesPage) {
    // A 4-pixel thumb at (5..9): its zone runs from -1 to 15.
    struct Case {
        int32_t x;
        int32_t part;
        int32_t scroll;
    } cases[] = {
        {14, ScrollablePane::kDragHorizontal, 0},
        {5, ScrollablePane::kDragHorizontal, 0},
        {15, ScrollablePane::kPageRight, -200},
        {190, ScrollablePane::kPageRight, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Owner pane({0, 0, 200, 150}, 100000, 100);
        EXPECT_EQ(pane.press(c.x, 140), 1);
        EXPECT_EQ(pane.getPressedPart(), c.part);
        EXPECT_EQ(pane.getScrollX(), c.scroll);
        EXPECT_TRUE(pane.captured);
    }
    // Page left from a thumb at the end; the corner and the viewport are not the pane's.
    Owner pane({0, 0, 200, 150}, 1000, 1000);
    pane.setScrollPosition(-800, 0, false);
    EXPECT_EQ(pane.press(10, 140), 1);
    EXPECT_EQ(pane.getPressedPart(), ScrollablePane::kPageLeft);
    EXPECT_EQ(pane.getScrollX(), -615);
    pane.releaseAt(10, 140);
    EXPECT_EQ(pane.press(190, 140), 1); // the corner: handled without effect
    EXPECT_EQ(pane.getPressedPart(), ScrollablePane::kPressedNone);
    EXPECT_EQ(pane.press(50, 50), 0);
}

TEST(ScrollablePane, HeldPageRepeatsAfterTenTicksThenEveryTickUntilTheThumbPassesThePointer) {
    // Content 1000 wide: viewport 200, thumb 38 of 190; pages of 200.
    Owner pane({0, 0, 200, 150}, 1000, 100);
    ASSERT_EQ(pane.press(150, 140), 1);
    EXPECT_EQ(pane.getPressedPart(), ScrollablePane::kPageRight);
    EXPECT_EQ(pane.getScrollX(), -200);
    std::vector<int32_t> positions;
    for (int i = 0; i < 14; ++i) {
        pane.tick();
        positions.push_back(pane.getScrollX());
    }
    // Ticks 1-9 wait; tick 10 pages (thumb 81..119), tick 11 pages (thumb 119..157 covers 150): stop.
    const std::vector<int32_t> expected{-200, -200, -200, -200, -200, -200, -200,
                                        -200, -200, -400, -600, -600, -600, -600};
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(pane.releaseAt(150, 140), 1);
    EXPECT_FALSE(pane.captured);
    EXPECT_EQ(pane.log, (std::vector<std::string>{"capture", "started 0 repeating", "release", "ended 0"}));
    EXPECT_EQ(pane.getPressedPart(), ScrollablePane::kPressedNone);
    // Nothing held: ticks and releases change nothing.
    pane.tick();
    EXPECT_EQ(pane.getScrollX(), -600);
    EXPECT_EQ(pane.releaseAt(150, 140), 0);
}

TEST(ScrollablePane, LineButtonsRepeatAndActionButtonsActOnRelease) {
    Owner pane({0, 0, 200, 150}, 1000, 100);
    pane.setButtonMode(1);
    // Right button at (185, 135, 197, 147): one line of 10 at once, repeats until released.
    ASSERT_EQ(pane.press(190, 140), 1);
    EXPECT_EQ(pane.getPressedPart(), ScrollablePane::kLineRight);
    EXPECT_EQ(pane.getScrollX(), -10);
    for (int i = 0; i < 12; ++i)
        pane.tick();
    EXPECT_EQ(pane.getScrollX(), -40);
    pane.releaseAt(0, 0);
    // The cancelled capture ends a press as a release does.
    ASSERT_EQ(pane.press(5, 140), 1);
    EXPECT_EQ(pane.getPressedPart(), ScrollablePane::kLineLeft);
    EXPECT_EQ(pane.getScrollX(), -30);
    EXPECT_EQ(pane.handleEvent(100001, nullptr), true);
    EXPECT_EQ(pane.getPressedPart(), ScrollablePane::kPressedNone);
    EXPECT_FALSE(pane.captured);

    Owner actions({0, 0, 200, 150}, 1000, 1000);
    actions.setButtonMode(2);
    const Rect up = actions.getPartRect(ScrollablePane::kUpButton);
    ASSERT_EQ(actions.press(up.left + 1, up.top + 1), 1);
    EXPECT_EQ(actions.getPressedPart(), ScrollablePane::kActionUp);
    EXPECT_EQ(actions.getScrollY(), 0);
    actions.releaseAt(0, 0);
    EXPECT_EQ(actions.log, (std::vector<std::string>{"capture", "release", "up"}));
}

TEST(ScrollablePane, ShiftDragsAtATenthWithoutJumpsWhenShiftChanges) {
    // Content 1000 wide: a pixel of thumb is 5 pixels of content; the thumb is at 5..43.
    Owner pane({0, 0, 200, 150}, 1000, 100);
    ASSERT_EQ(pane.press(20, 140), 1);
    ASSERT_EQ(pane.getPressedPart(), ScrollablePane::kDragHorizontal);
    struct Step {
        int32_t x;
        bool shift;
        int32_t scroll;
    } steps[] = {
        {30, false, -50}, {40, true, -50},   {50, true, -55},
        {50, false, -55}, {60, false, -105}, {0, false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        EXPECT_EQ(pane.move(s.x, 140, s.shift ? kShiftBit : 0), 1);
        EXPECT_EQ(pane.getScrollX(), s.scroll);
    }
    pane.releaseAt(0, 140);
    EXPECT_EQ(pane.move(100, 140), 0);
}

TEST(ScrollablePane, ControlDragZoomsByTheViewportFraction) {
    Owner pane({0, 0, 200, 150}, 1000, 100);
    ASSERT_EQ(pane.press(20, 140, kCtrlBit), 1);
    pane.move(-30, 140);
    pane.move(-30, 140, kShiftBit);
    EXPECT_EQ(pane.getScrollX(), 0);
    ASSERT_EQ(pane.zooms.size(), 2u);
    EXPECT_FLOAT_EQ(pane.zooms[0], 50.0f / 200.0f);
    EXPECT_FLOAT_EQ(pane.zooms[1], 0.05f * 50.0f / 200.0f);
    pane.releaseAt(0, 0);
    EXPECT_EQ(pane.log.back(), "zoom ended");
}

TEST(ScrollablePane, WheelStepsByLineOrViewportInTheModesDirection) {
    struct Case {
        int32_t mode, delta, modifiers;
        int32_t x, y;
    } cases[] = {
        {1, -120, 0, 0, -10},         {1, -240, kCtrlBit, 0, -270}, // two viewports of 135 (both bars shown)
        {1, -120, kShiftBit, -10, 0}, {2, -120, 0, -10, 0},         {2, -120, kShiftBit, 0, -10},
        {0, -120, 0, 0, 0},           {1, -60, 0, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.modifiers));
        Owner pane({0, 0, 200, 150}, 1000, 1000);
        pane.setWheelMode(c.mode);
        EXPECT_EQ(pane.wheel(c.delta, c.modifiers), 1);
        EXPECT_EQ(pane.getScrollX(), c.x);
        EXPECT_EQ(pane.getScrollY(), c.y);
    }
}

TEST(ScrollablePane, SettersIgnoreNegativeAndUnchangedValues) {
    Owner pane({0, 0, 200, 150}, 300, 100);
    const Rect track = pane.getPartRect(ScrollablePane::kHorizontalTrack);
    pane.setMargins(-1);
    pane.setSpacing(-1);
    pane.setMargins(3);
    pane.setSpacing(3);
    pane.setButtonMode(0);
    EXPECT_EQ(pane.invalidations, 0);
    EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalTrack), track);
    pane.setMargins(0);
    EXPECT_EQ(pane.invalidations, 1);
    EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalTrack), (Rect{0, 138, 200, 150}));
    pane.setBarWidth(20, true);
    EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalTrack), (Rect{0, 130, 200, 150}));
    EXPECT_EQ(pane.getViewport(), (Rect{0, 0, 200, 130}));
}

TEST(ScrollablePane, PaintsTheBarsTheRegionTouches) {
    using QX::GP::Region;
    ASSERT_TRUE(Region::initPool());
    {
        Owner pane({0, 0, 200, 150}, 1000, 1000);
        pane.setButtonMode(1);
        pane.setBackgroundColour(0xff202020u);
        pane.setHorizontalTrackMode(PanelItem::kModeColour);
        pane.setCornerMode(PanelItem::kModeColour);
        Picture picture;
        ASSERT_TRUE(picture.create(200, 150));
        picture.fill(0xff000000u);
        // A region in the viewport draws nothing.
        pane.paintBars(picture, Region(Rect{0, 0, 100, 100}));
        EXPECT_EQ(picture.getPixel(100, 140), 0xff000000u);
        pane.paintBars(picture, Region(Rect{0, 0, 200, 150}));
        const Rect thumb = pane.getPartRect(ScrollablePane::kHorizontalThumb);
        const Rect track = pane.getPartRect(ScrollablePane::kHorizontalTrack);
        EXPECT_EQ(picture.getPixel(thumb.left + 1, thumb.top + 1), 0xff516861u);
        // The outline around the track leaves its corner pixels, the track's colour shows there.
        EXPECT_EQ(picture.getPixel(track.left + 5, track.top), 0xff516861u);
        EXPECT_EQ(picture.getPixel(track.left, track.top), 0xff202020u);
        EXPECT_EQ(picture.getPixel(track.right - 2, track.top + 5), 0xff202020u);
        // A button: filled with the track's colour, outlined in its own.
        const Rect left = pane.getPartRect(ScrollablePane::kLeftButton);
        EXPECT_EQ(picture.getPixel(left.left + 5, left.top + 5), 0xff202020u);
        EXPECT_EQ(picture.getPixel(left.left + 5, left.top), 0xff516861u);
        // Both bars: the corner is drawn; the vertical track stays undrawn (mode 0) but outlined.
        const Rect corner = pane.getPartRect(ScrollablePane::kCorner);
        EXPECT_EQ(picture.getPixel(corner.left + 5, corner.top + 5), 0xff202020u);
        const Rect vTrack = pane.getPartRect(ScrollablePane::kVerticalTrack);
        EXPECT_EQ(picture.getPixel(vTrack.left + 5, vTrack.bottom - 2), 0xff000000u);
        // Pressed, the button's colours change places.
        ASSERT_EQ(pane.press(left.left + 5, left.top + 5), 1);
        pane.paintBars(picture, Region(left));
        EXPECT_EQ(picture.getPixel(left.left + 5, left.top + 5), 0xff516861u);
        EXPECT_EQ(picture.getPixel(left.left + 5, left.top), 0xff202020u);
    }
    Region::exitPool();
}

// Margins, insets and bar widths that code asks for beyond the form coordinates are held to them,
// as is the view: the layout's sums of them cannot overflow.
TEST(ScrollablePane, MarginsInsetsAndViewsBeyondTheFormRangeAreHeldToIt) {
    constexpr int32_t L = QX::KGL::kMaxFormCoordinate;
    Owner pane({0, 0, 200, 150}, 300, 100);
    pane.setMargins(INT32_MAX);
    EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalTrack).left, L);
    pane.setInsets(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    pane.setBarWidth(INT32_MAX, true);
    pane.layout();
    EXPECT_EQ(pane.getViewport().left, -L);
    EXPECT_EQ(pane.getPartRect(ScrollablePane::kHorizontalTrack).left, 0) << "-L inset, then L margin";

    Owner wide({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX);
    EXPECT_EQ(wide.getViewport(), (Rect{-L, -L, L - 15, L - 15})) << "both bars, 12 wide after a margin of 3";
    wide.setScrollPosition(INT32_MIN, INT32_MIN, false);
    EXPECT_LE(wide.getScrollX(), 0);
}

} // namespace
