#include "ScrollableForm_KGL.h"

#include "KglTestControls_test.h"

#include <gtest/gtest.h>

namespace {

using namespace kgltest;
using QX::GP::Region;
using QX::KGL::Rect;
using QX::KGL::ScrollableForm;
using QX::KGL::Size;
using QX::KGL::DETAIL::ScrollablePane;
using namespace QX::UIA;

struct ScrollableForms : KglStarted {
    // A form of content 400 x 300 in its 200 x 150 view, with a red rectangle (id 1) at content
    // (250, 10, 290, 50) that takes presses and records the points it sees.
    void SetUp() override {
        KglStarted::SetUp();
        form = new ScrollableForm;
        form->setBackgroundColour(0xff000080u);
        form->setSize({400, 300});
        form->updateAppearance();
        rect = NewRect(1, {250, 10, 290, 50}, 3, true);
        rect->colour = 0xffff0000u;
        rect->handles = {kEventMouseButton, kEventMouseMove};
        rect->onEvent = [this](int code, void* record) {
            if (code == kEventMouseButton || code == kEventMouseMove) {
                const auto* p = static_cast<const MouseMoveEvent*>(record);
                seen.push_back({p->x, p->y});
            }
            if (code == kEventMouseButton && grabOnPress) {
                const auto* b = static_cast<const MouseButtonEvent*>(record);
                if (b->action == 1) rect->grabMouse();
                if (b->action == 2) rect->releaseMouseGrab();
            }
            return -1;
        };
        form->addControl(rect);
        container = new RecordingContainer;
        container->appendForm(form, true);
    }
    void TearDown() override {
        delete container;
        delete form;
        KglStarted::TearDown();
    }
    int Mouse(int code, int32_t x, int32_t y, int32_t action = 1) {
        MouseButtonEvent e{x, y, 0, 1, action};
        MouseMoveEvent m{x, y, 0};
        return form->processEvent(code, code == kEventMouseButton ? static_cast<void*>(&e) : &m);
    }

    ScrollableForm* form = nullptr;
    RecordingContainer* container = nullptr;
    TestRect* rect = nullptr;
    bool grabOnPress = false;
    std::vector<std::pair<int32_t, int32_t>> seen;
};

TEST_F(ScrollableForms, ViewIsTheFormsSizeAndTheContentCarriesTheBars) {
    ScrollableForm fresh;
    EXPECT_EQ(fresh.getSize(), (Size{200, 150}));
    RecordingContainer other;
    other.appendForm(&fresh, true);
    Rect placed;
    ASSERT_TRUE(other.getFormRect(&fresh, placed));
    EXPECT_EQ(placed, (Rect{0, 0, 200, 150}));

    // Content 300 x 100: only the horizontal bar, at the view's bottom (margins 0), with buttons.
    fresh.setSize({300, 100});
    EXPECT_EQ(fresh.getSize(), (Size{200, 150}));
    EXPECT_EQ(fresh.getContentSize(), (Size{300, 100}));
    EXPECT_TRUE(fresh.isHorizontalBarShown());
    EXPECT_FALSE(fresh.isVerticalBarShown());
    EXPECT_EQ(fresh.getViewport(), (Rect{0, 0, 200, 138}));
    EXPECT_EQ(fresh.getPartRect(ScrollablePane::kLeftButton), (Rect{0, 138, 12, 150}));
    EXPECT_EQ(fresh.getPartRect(ScrollablePane::kHorizontalTrack), (Rect{12, 138, 188, 150}));
    fresh.setScrollPosition(-500, 0, false);
    EXPECT_EQ(fresh.getScrollX(), -100);
    other.removeForm(&fresh);
}

TEST_F(ScrollableForms, WithAMinimumSizeTheContentFollowsTheViewButNotBelowTheMinimum) {
    form->setMinimumSize(true, {400, 300});
    struct Step {
        Size view, content;
        bool horizontal, vertical;
    } steps[] = {
        {{600, 500}, {600, 500}, false, false},
        {{300, 200}, {400, 300}, true, true},
        {{500, 250}, {500, 300}, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.view.width);
        form->resize(s.view);
        EXPECT_EQ(form->getSize(), s.view);
        EXPECT_EQ(form->getContentSize(), s.content);
        EXPECT_EQ(form->isHorizontalBarShown(), s.horizontal);
        EXPECT_EQ(form->isVerticalBarShown(), s.vertical);
    }
    // Without the minimum size the content keeps its size.
    ScrollableForm plain;
    plain.setSize({400, 300});
    plain.resize({600, 500});
    EXPECT_EQ(plain.getContentSize(), (Size{400, 300}));
}

TEST_F(ScrollableForms, ClicksInTheViewportReachControlsAtTheContentPointAndBarClicksNever) {
    form->setScrollPosition(-100, 0, false);
    // The rectangle shows at view (150, 10, 190, 50).
    EXPECT_EQ(Mouse(kEventMouseButton, 160, 20), 1);
    EXPECT_EQ(Mouse(kEventMouseButton, 160, 20, 2), 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<int32_t, int32_t>{260, 20}));
    EXPECT_EQ(form->controlAt(160, 20, nullptr), nullptr); // no tab index
    rect->setTabIndex(4);
    int32_t tab = -1;
    EXPECT_EQ(form->controlAt(160, 20, &tab), rect);
    EXPECT_EQ(tab, 4);
    // At content point (250..290) without scrolling the rectangle would be under (255, 20): the
    // vertical bar is there now, at view x 188..200.
    seen.clear();
    const int before = form->getScrollY();
    EXPECT_EQ(Mouse(kEventMouseButton, 194, 100), 1);
    Mouse(kEventMouseButton, 194, 100, 2);
    EXPECT_TRUE(seen.empty());
    EXPECT_LT(form->getScrollY(), before);
    // Outside the viewport and every bar part (the corner) the event is swallowed.
    EXPECT_EQ(Mouse(kEventMouseMove, 194, 144), 1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ScrollableForms, ADragThatLeavesTheViewportKeepsReachingTheControlHoldingTheGrab) {
    grabOnPress = true;
    form->setScrollPosition(-100, 0, false);
    Mouse(kEventMouseButton, 160, 20);
    ASSERT_EQ(form->getGrabControl(), rect);
    EXPECT_EQ(Mouse(kEventMouseMove, 195, 145), 1); // over the corner
    Mouse(kEventMouseButton, 195, 145, 2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (std::pair<int32_t, int32_t>{295, 145}));
    EXPECT_EQ(seen[2], (std::pair<int32_t, int32_t>{295, 145}));
    EXPECT_EQ(form->getGrabControl(), nullptr);
}

TEST_F(ScrollableForms, AThumbPressTakesTheGrabFromAControlAndTheCancelEndsIt) {
    grabOnPress = true;
    Mouse(kEventMouseButton, 20, 20); // no control there
    form->grabMouse(rect);
    const int captures = container->captures;
    // The horizontal thumb starts at the track's start.
    const Rect thumb = form->getPartRect(ScrollablePane::kHorizontalThumb);
    EXPECT_EQ(Mouse(kEventMouseButton, thumb.left + 2, thumb.top + 2), 1);
    EXPECT_EQ(form->getGrabControl(), nullptr);
    EXPECT_TRUE(form->hasMouseCapture());
    EXPECT_EQ(container->captures, captures + 1);
    EXPECT_EQ(Mouse(kEventMouseMove, thumb.left + 12, thumb.top + 2), 1);
    EXPECT_LT(form->getScrollX(), 0);
    form->processEvent(100001, nullptr);
    EXPECT_FALSE(form->hasMouseCapture());
    EXPECT_EQ(form->getPressedPart(), ScrollablePane::kPressedNone);
}

TEST_F(ScrollableForms, ScrollingRedrawsTheWholeViewAndControlsDirtyTheirViewRectangle) {
    Region dirty;
    form->getDirtyRegion(dirty);
    EXPECT_FALSE(form->getDirtyRegion(dirty));
    form->setScrollPosition(-100, 0, false);
    ASSERT_TRUE(form->getDirtyRegion(dirty));
    EXPECT_EQ(dirty.rects(), (std::vector<Rect>{{0, 0, 200, 150}}));
    // The rectangle's own redraw: moved into the view and cut to the viewport (188 wide).
    rect->layout({250, 10, 300, 50});
    ASSERT_TRUE(form->getDirtyRegion(dirty));
    EXPECT_EQ(dirty.rects(), (std::vector<Rect>{{150, 10, 188, 50}}));
    // Opaque: the whole view.
    ASSERT_TRUE(form->getOpaqueRegion(dirty));
    EXPECT_EQ(dirty.rects(), (std::vector<Rect>{{0, 0, 200, 150}}));
}

TEST_F(ScrollableForms, PaintShowsTheScrolledContentInTheViewportAndTheBarsAroundIt) {
    rect->layout({250, 120, 330, 170}); // reaches under both bars when scrolled by 100
    form->setScrollPosition(-100, 0, false);
    Picture picture;
    ASSERT_TRUE(picture.create(200, 150));
    picture.fill(0xff000000u);
    EXPECT_TRUE(form->paint(picture, Region(Rect{0, 0, 200, 150})));
    EXPECT_EQ(picture.getPixel(160, 130), 0xffff0000u);
    EXPECT_EQ(picture.getPixel(187, 137), 0xffff0000u);
    EXPECT_EQ(picture.getPixel(100, 100), 0xff000080u);
    // The bars, not the rectangle, at the view's right and bottom; the corner too.
    EXPECT_NE(picture.getPixel(190, 130), 0xffff0000u);
    EXPECT_NE(picture.getPixel(160, 140), 0xffff0000u);
    EXPECT_EQ(picture.getPixel(194, 144), 0xffb0b0b0u);
    // The picture's clip and origin come back as they were.
    EXPECT_FALSE(picture.isClipping());
    EXPECT_EQ(picture.getOriginX(), 0);
}

} // namespace
