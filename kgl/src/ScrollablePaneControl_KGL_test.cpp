#include "ScrollablePaneControl_KGL.h"

#include "Form_KGL.h"
#include "KglTestControls_test.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace kgltest;
using QX::KGL::Form;
using QX::KGL::Rect;
using QX::KGL::ScrollablePaneControl;
using namespace QX::UIA;

constexpr int32_t kFine = ScrollablePaneControl::kFineModifier;
constexpr int32_t kPage = ScrollablePaneControl::kPageModifier;

// A pane over content of a given size that records its hooks.
class Pane : public ScrollablePaneControl {
public:
    Pane(Rect rect, int32_t width, int32_t height) : w(width), h(height) { layout(rect); }
    void getContentSize(int32_t& widthOut, int32_t& heightOut) override {
        widthOut = w;
        heightOut = h;
    }
    bool dragVerticalFraction(float fraction) override {
        fractions.push_back(fraction);
        return true;
    }
    bool onVerticalMinus() override {
        hooks.push_back("vertical minus");
        h += 100;
        return true;
    }
    bool onVerticalPlus() override {
        hooks.push_back("vertical plus");
        return false;
    }
    void endFractionDrag() override { hooks.push_back("end fraction"); }

    int button(int32_t x, int32_t y, int32_t action, int32_t modifiers = 0) {
        MouseButtonEvent e{x, y, modifiers, 1, action};
        return processEvent(kEventMouseButton, &e);
    }
    int move(int32_t x, int32_t y, int32_t modifiers = 0) {
        MouseMoveEvent e{x, y, modifiers};
        return processEvent(kEventMouseMove, &e);
    }

    int32_t w;
    int32_t h;
    std::vector<float> fractions;
    std::vector<std::string> hooks;
};

TEST(ScrollablePaneControl, LayoutShowsTheBarsTheContentNeedsInsideTheBorder) {
    // A 100 x 100 control with border 3: 94 x 94 available; a bar takes 15.
    struct Case {
        int32_t w, h;
        bool forceH, forceV;
        bool horizontal, vertical;
        Rect viewport;
    } cases[] = {
        {100, 100, false, false, true, true, {3, 3, 82, 82}},
        {50, 50, false, false, false, false, {3, 3, 97, 97}},
        {50, 50, true, false, true, false, {3, 3, 97, 82}},
        {50, 50, false, true, false, true, {3, 3, 82, 97}},
        {200, 50, false, false, true, false, {3, 3, 97, 82}},
        {50, 95, false, false, false, true, {3, 3, 82, 97}},
        {94, 94, false, false, false, false, {3, 3, 97, 97}},
        // The horizontal bar makes the vertical one needed.
        {95, 85, false, false, true, true, {3, 3, 82, 82}},
        {10, 10, true, true, true, true, {3, 3, 82, 82}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Pane pane({0, 0, 100, 100}, c.w, c.h);
        pane.setForceBars(c.forceH, c.forceV);
        pane.updateLayout();
        EXPECT_EQ(pane.isHorizontalBarShown(), c.horizontal);
        EXPECT_EQ(pane.isVerticalBarShown(), c.vertical);
        EXPECT_EQ(pane.getViewport(), c.viewport);
    }
}

TEST(ScrollablePaneControl, ScrollToKeepsThePositionInsideTheContent) {
    struct Case {
        int32_t w, h, x, y, outX, outY;
    } cases[] = {
        {300, 200, 10, 10, 0, 0},       {300, 200, -1000, -1000, -221, -121},
        {300, 200, -50, -20, -50, -20}, {50, 50, -50, -50, 0, 0},
        {50, 50, 30, 30, 0, 0},         {300, 50, -500, -500, -206, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Pane pane({0, 0, 100, 100}, c.w, c.h);
        pane.scrollTo(c.x, c.y);
        EXPECT_EQ(pane.getScrollX(), c.outX);
        EXPECT_EQ(pane.getScrollY(), c.outY);
    }
    Pane pane({0, 0, 100, 100}, 300, 200);
    float fx = 0, fy = 0;
    pane.getThumbRatios(fx, fy);
    EXPECT_FLOAT_EQ(fx, 79.0f / 300.0f);
    EXPECT_FLOAT_EQ(fy, 79.0f / 200.0f);
    // Content that shrinks: the ratios come from a fresh layout.
    pane.scrollTo(-200, -100);
    pane.w = pane.h = 10;
    pane.getThumbRatios(fx, fy);
    EXPECT_EQ(fx, 1.0f);
    EXPECT_EQ(fy, 1.0f);
    EXPECT_EQ(pane.getScrollX(), 0);
    EXPECT_EQ(pane.getBarExtent(), 15);
}

TEST(ScrollablePaneControl, ShortThumbsAreGrabbedWithinSixteenPixelsAroundTheirCentre) {
    struct Case {
        Rect rect;
        int32_t h;
        int32_t pressY;
        bool drag;
        int32_t scrollY;
    } cases[] = {
        // A 3-pixel thumb at y 5..8: a press 6.5 pixels above its centre still grabs it.
        {{0, 0, 60, 13}, 1000, 0, true, 0},
        // A 4-pixel thumb at y 5..9 in a tall track: its zone ends at 15, below that the track pages.
        {{0, 0, 100, 200}, 100000, 14, true, 0},
        {{0, 0, 100, 200}, 100000, 15, false, -164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressY);
        Pane pane(c.rect, 10, c.h);
        const int32_t x = pane.getViewport().right + 3 + 6;
        EXPECT_EQ(pane.button(x, c.pressY, 1), 1);
        EXPECT_EQ(pane.isDragging(), c.drag);
        EXPECT_EQ(pane.isPageRepeating(), !c.drag);
        EXPECT_EQ(pane.getScrollY(), c.scrollY);
        EXPECT_EQ(pane.button(x, c.pressY, 2), 1);
        EXPECT_FALSE(pane.isDragging());
        EXPECT_FALSE(pane.isPageRepeating());
    }
}

struct PaneInForm : KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        form.setSize({300, 200});
        form.updateAppearance();
    }
    Pane* Add(Rect rect, int32_t w, int32_t h) {
        auto* pane = new Pane(rect, w, h);
        form.addControl(pane);
        return pane;
    }
    int Press(int32_t x, int32_t y, int32_t action = 1) {
        MouseButtonEvent e{x, y, 0, 1, action};
        return form.processEvent(kEventMouseButton, &e);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            form.processEvent(kEventTimer, nullptr);
    }
    Form form;
};

TEST_F(PaneInForm, HoldingTheTrackPagesUntilTheThumbPassesThePointer) {
    // Viewport 94 high: pages of 79; the thumb (8 of 90) reaches y = 60 after 7 pages.
    Pane* pane = Add({0, 0, 100, 100}, 50, 1000);
    ASSERT_EQ(Press(90, 60), 1);
    EXPECT_EQ(form.getGrabControl(), pane);
    EXPECT_EQ(pane->getScrollY(), -79);
    // The form ticks its subscription every sixth tick, the pane pages every fifth of those.
    Ticks(29);
    EXPECT_EQ(pane->getScrollY(), -79);
    Ticks(1);
    EXPECT_EQ(pane->getScrollY(), -158);
    Ticks(30 * 10);
    EXPECT_EQ(pane->getScrollY(), -553);
    EXPECT_LE(pane->getVerticalThumb().top, 60);
    EXPECT_GT(pane->getVerticalThumb().bottom, 60);
    Press(90, 60, 2);
    EXPECT_EQ(form.getGrabControl(), nullptr);
    EXPECT_FALSE(pane->isPageRepeating());

    // Paging up from below, released early: the subscription ends with the press.
    ASSERT_EQ(Press(90, 10), 1);
    EXPECT_EQ(pane->getScrollY(), -474);
    Press(90, 10, 2);
    Ticks(120);
    EXPECT_EQ(pane->getScrollY(), -474);
}

TEST_F(PaneInForm, AHorizontalTrackPagesByTheViewportWidth) {
    // Viewport 194 x 79: a page is 164 across (the height would give 67).
    Pane* pane = Add({0, 0, 200, 100}, 1000, 50);
    ASSERT_TRUE(pane->isHorizontalBarShown());
    ASSERT_EQ(Press(190, 90), 1);
    EXPECT_EQ(pane->getScrollX(), -164);
    Press(190, 90, 2);
    ASSERT_EQ(Press(5, 90), 1);
    EXPECT_EQ(pane->getScrollX(), 0);
    Press(5, 90, 2);
}

TEST(ScrollablePaneControl, FineDragsMoveAtTheFineFactorAndAlternateDragsHandOverFractions) {
    // Viewport 94 high over 1000: a thumb pixel is 1000 / 94 content pixels; thumb at y 5..13.
    Pane pane({0, 0, 100, 100}, 50, 1000);
    ASSERT_EQ(pane.button(90, 8, 1), 1);
    ASSERT_TRUE(pane.isDragging());
    struct Step {
        int32_t y, modifiers, scroll;
    } steps[] = {{18, 0, -106}, {28, kFine, -106}, {38, kFine, -116},
                 {38, 0, -116}, {48, 0, -222},     {-100, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        EXPECT_EQ(pane.move(90, s.y, s.modifiers), 1);
        EXPECT_EQ(pane.getScrollY(), s.scroll);
    }
    pane.button(90, 8, 2);
    EXPECT_TRUE(pane.hooks.empty());

    ASSERT_EQ(pane.button(90, 8, 1, kPage), 1);
    pane.move(90, 55);
    pane.move(90, 55, kFine);
    EXPECT_EQ(pane.getScrollY(), 0);
    ASSERT_EQ(pane.fractions.size(), 2u);
    EXPECT_FLOAT_EQ(pane.fractions[0], -47.0f / 94.0f);
    EXPECT_FLOAT_EQ(pane.fractions[1], -47.0f / 94.0f * 0.05f);
    pane.button(90, 55, 2);
    EXPECT_EQ(pane.hooks, (std::vector<std::string>{"end fraction"}));
    // Not dragging: a move over the bar is the pane's, one over the content is not.
    EXPECT_EQ(pane.move(90, 50), 1);
    EXPECT_EQ(pane.move(40, 50), 0);
}

TEST(ScrollablePaneControl, PlusAndMinusButtonsActWhenReleasedWhereTheyWerePressed) {
    Pane pane({0, 0, 100, 100}, 50, 1000);
    pane.setPlusMinusButtons(false, true);
    // Viewport (3, 3, 82, 97): vertical plus (85, 74, 97, 86), minus (85, 85, 97, 97).
    ASSERT_EQ(pane.button(90, 92, 1), 1);
    EXPECT_EQ(pane.button(90, 92, 2), 1);
    ASSERT_EQ(pane.button(90, 76, 1), 1);
    EXPECT_EQ(pane.button(40, 40, 2), 1); // released off the button: no action
    EXPECT_EQ(pane.hooks, (std::vector<std::string>{"vertical minus"}));
    // The track stops above the buttons.
    Picture picture;
    ASSERT_TRUE(picture.create(100, 100));
    pane.drawContent(picture);
    EXPECT_EQ(pane.getVerticalTrack(), (Rect{85, 3, 97, 75}));
    // Without a bar its buttons are not there.
    Pane small({0, 0, 100, 100}, 50, 50);
    small.setPlusMinusButtons(true, true);
    EXPECT_EQ(small.button(90, 92, 1), 0);
}

TEST(ScrollablePaneControl, WheelMovesByLineStepOrViewportWidthByOrientation) {
    struct Case {
        int32_t orientation, delta, modifiers, x, y;
    } cases[] =
        {
            {1, -120, 0, 0, -1},          {1, -240, 0, 0, -2}, {1, -120, kPage, 0, -79},
            {1, 120, kFine, -1, 0},       {0, 120, 0, -1, 0},  {0, -120, kFine, 0, -1},
            {1, 0x10000 - 120, 0, 0, -1}, // only the low 16 bits count
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " " + std::to_string(c.delta));
        Pane pane({0, 0, 100, 100}, 300, 1000);
        pane.setWheelOrientation(c.orientation);
        MouseWheelEvent e{50, 50, c.modifiers, c.delta};
        EXPECT_EQ(pane.processEvent(kEventMouseWheel, &e), 1);
        EXPECT_EQ(pane.getScrollX(), c.x);
        EXPECT_EQ(pane.getScrollY(), c.y);
    }
}

TEST(ScrollablePaneControl, DrawsOutlinedTracksFilledThumbsAndButtonGlyphs) {
    Pane pane({0, 0, 100, 100}, 50, 1000);
    pane.setPlusMinusButtons(false, true);
    Picture picture;
    ASSERT_TRUE(picture.create(100, 100));
    const uint32_t none = 0xff000000u, bar = 0xff516861u, back = 0xffd0d0e0u;
    picture.fill(none);
    pane.drawContent(picture);
    const Rect track = pane.getVerticalTrack();
    const Rect thumb = pane.getVerticalThumb();
    EXPECT_EQ(thumb.left, track.left + 2);
    EXPECT_EQ(picture.getPixel(thumb.left, thumb.top), bar);
    EXPECT_EQ(picture.getPixel(track.left + 5, track.top), bar);
    EXPECT_EQ(picture.getPixel(track.left, track.top), none);            // corners left out
    EXPECT_EQ(picture.getPixel(track.left + 1, track.bottom - 5), none); // inside the outline
    // Minus button (85, 85, 97, 97): its glyph on rows 90 and 91 from x 88, 6 long.
    EXPECT_EQ(picture.getPixel(88, 91), bar);
    EXPECT_EQ(picture.getPixel(93, 90), bar);
    EXPECT_EQ(picture.getPixel(94, 90), none);
    // Plus button (85, 74, 97, 86): the vertical strokes at x 90 and 91 from y 77.
    EXPECT_EQ(picture.getPixel(90, 77), bar);
    EXPECT_EQ(picture.getPixel(91, 82), bar);
    // Pressed: filled with the bar colour, the glyph in the background colour.
    pane.button(90, 92, 1);
    pane.drawContent(picture);
    EXPECT_EQ(picture.getPixel(86, 86), bar);
    EXPECT_EQ(picture.getPixel(88, 91), back);
    // A viewport under 5 pixels wide draws nothing.
    Pane tiny({0, 0, 22, 100}, 50, 1000);
    picture.fill(none);
    tiny.drawContent(picture);
    EXPECT_EQ(picture.getPixel(20, 50), none);
    EXPECT_EQ(tiny.getVerticalTrack(), Rect{});
}

// Rectangles, borders and bars that code asks for beyond the form coordinates are held to them,
// so that the pane's widths, margins and bars cannot overflow while it lays out and draws.
TEST(ScrollablePaneControl, RectanglesAndBarsBeyondTheFormRangeAreHeldToIt) {
    constexpr int32_t L = QX::KGL::kMaxFormCoordinate;
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case {
        Rect rect;
        int32_t border, thickness;
        Rect held;
        int32_t heldBorder, heldThickness;
    };
    const Case cases[] = {
        {{kMin, kMin, kMax, kMax}, 3, 12, {-L, -L, L, L}, 3, 12},
        {{kMax, kMax, kMin, kMin}, 3, 12, {L, L, -L, -L}, 3, 12},
        {{0, 0, 100, 80}, kMax, kMax, {0, 0, 100, 80}, L, L},
        {{kMin, 0, 100, kMax}, kMin, kMax, {-L, 0, 100, L}, -L, L},
    };
    QX::UIA::Picture picture;
    ASSERT_TRUE(picture.create(120, 100));
    for (const Case& c : cases) {
        for (int32_t content : {50, kMax}) {
            Pane pane({0, 0, 10, 10}, content, content);
            pane.setBorderWidth(c.border);
            pane.setBarThickness(c.thickness);
            pane.layout(c.rect);
            EXPECT_EQ(pane.getRect(), c.held) << c.rect.left << " " << c.rect.right;
            EXPECT_EQ(pane.getBorderWidth(), c.heldBorder);
            EXPECT_EQ(pane.getBarThickness(), c.heldThickness);
            float horizontal = 0, vertical = 0;
            pane.getThumbRatios(horizontal, vertical);
            EXPECT_GE(horizontal, 0.0f);
            EXPECT_LE(horizontal, 1.0f);
            pane.drawContent(picture);
            MouseWheelEvent wheel{50, 50, kPage, 120};
            pane.processEvent(kEventMouseWheel, &wheel);
        }
    }
}

} // namespace
