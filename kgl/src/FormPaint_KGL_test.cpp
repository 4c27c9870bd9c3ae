/*
 * Drives a form through its repaint cycle on a real 64 by 64 picture and checks the result by draw
 * counts, recorded clips and pixels. The fixture gives each test a grey form attached to a
 * recording container, and a picture filled with a marker colour. Most tests add rectangle
 * controls, mark something dirty or hand over an update region, and then look at what was painted.
 * Pixels that still hold the marker prove that nothing was drawn there, which draw counts alone
 * could not show for the background.
 */
#include "KglTestControls_test.h"

#include <gtest/gtest.h>

namespace {

using namespace kgltest;
using QX::GP::Region;
using QX::KGL::Form;
using QX::KGL::Rect;

constexpr uint32_t kGrey = 0xff808080u;
// Differs from the background and from the control colours used here, so a pixel that still has it
// was not painted since the last fill.
constexpr uint32_t kMarker = 0xff0a0b0cu;

struct Painting : KglStarted {
    void SetUp() override {
        KglStarted::SetUp();
        form = std::make_unique<Form>();
        form->setContainer(&container);
        form->setBackgroundColour(kGrey);
        form->setSize({64, 64});
        form->updateAppearance();
        picture.create(64, 64);
        picture.fill(kMarker);
    }
    void TearDown() override {
        // The form goes first, while its container and whatever the base fixture set up still
        // exist.
        form.reset();
        KglStarted::TearDown();
    }
    TestRect* add(int32_t id, Rect rect, int32_t layer, bool opaque, uint32_t colour) {
        TestRect* c = NewRect(id, rect, layer, opaque);
        c->colour = colour;
        form->addControl(c);
        return c;
    }
    // Paints what the form reports dirty, as the form manager does; false when nothing was dirty.
    bool cycle() {
        // Taking the region also consumes the marks, so a second cycle with nothing newly marked
        // returns false.
        Region dirty;
        if (!form->getDirtyRegion(dirty)) return false;
        form->paint(picture, dirty);
        return true;
    }
    RecordingContainer container;
    std::unique_ptr<Form> form;
    QX::UIA::Picture picture;
};

TEST_F(Painting, OnlyDirtyRegionsRepaint) {
    TestRect* a = add(1, {0, 0, 10, 10}, 3, true, 0xffff0000u);
    TestRect* b = add(2, {20, 0, 30, 10}, 3, true, 0xff00ff00u);
    TestRect* c = add(3, {40, 40, 60, 60}, 3, false, 0xff0000ffu);
    ASSERT_TRUE(cycle());
    EXPECT_EQ(a->draws + b->draws + c->draws, 3) << "the first cycle paints everything";
    EXPECT_EQ(picture.getPixel(30, 30), kGrey);
    EXPECT_EQ(picture.getPixel(25, 5), 0xff00ff00u);
    EXPECT_FALSE(cycle()) << "nothing marked: nothing to paint";

    // Form::paint skips controls whose rectangle lies outside the update region, so only the count
    // of b rises.
    b->invalidate(4);
    ASSERT_TRUE(cycle());
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);
    EXPECT_EQ(c->draws, 1);
    EXPECT_EQ(b->clips.back(), (Rect{20, 0, 30, 10}));

    // A moved control repaints its new place and what it left, and nothing else.
    picture.fill(kMarker);
    // The move from x 20..30 to 24..34 uncovers x 20..23, so pixel 21 turns grey while pixel 30 is
    // still inside b.
    b->layout({24, 0, 34, 10});
    ASSERT_TRUE(cycle());
    EXPECT_EQ(b->draws, 3);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(picture.getPixel(21, 5), kGrey) << "the uncovered strip gets the background";
    EXPECT_EQ(picture.getPixel(30, 5), 0xff00ff00u);
    EXPECT_EQ(picture.getPixel(5, 5), kMarker) << "the untouched control is not repainted";
    EXPECT_EQ(picture.getPixel(50, 20), kMarker);

    // A removed control's rectangle gets the background.
    form->deleteControlById(1);
    ASSERT_TRUE(cycle());
    EXPECT_EQ(picture.getPixel(5, 5), kGrey);
    // clearDirty drops pending marks; setNeedsRedraw marks the whole form once.
    c->invalidate(0);
    form->clearDirty();
    EXPECT_FALSE(cycle());
    form->setNeedsRedraw();
    Region all;
    // When the whole form is marked, getDirtyRegion clears every mark before it reports the form's
    // rectangle, so the second call below finds nothing.
    ASSERT_TRUE(form->getDirtyRegion(all));
    EXPECT_EQ(all.extents(), (Rect{0, 0, 64, 64}));
    EXPECT_FALSE(form->getDirtyRegion(all));
}

// Draw modes: which controls and which background rectangles are painted under opaque cover.
TEST_F(Painting, DrawModesCullWhatOpaqueControlsCover) {
    // In mode 2 a control of layer n loses whatever opaque controls of layers n+1 to 6 cover. Here
    // cover hides all of under. With cover invisible, sibling still takes the corner {20, 20, 30,
    // 30}, but an L-shaped rest of under remains to be painted, possibly in several rectangles,
    // hence the check for more than zero draws.
    TestRect* under = add(1, {10, 10, 30, 30}, 3, true, 0xffff0000u);
    TestRect* cover = add(2, {0, 0, 40, 40}, 4, true, 0xff00ff00u);
    TestRect* top = add(3, {0, 0, 40, 40}, 7, true, 0xff0000ffu);
    TestRect* sibling = add(4, {20, 20, 50, 50}, 4, true, 0xff00ffffu);
    const Region update(Rect{0, 0, 64, 64});
    struct Case {
        int32_t mode;
        bool coverVisible;
        bool underPainted;
    };
    const Case cases[] = {
        {2, true, false}, // layer 4 covers the layer-3 control completely
        {2, false, true}, // only layer 7 above it: it never covers
        {1, true, true},  // mode 1 spares only the background
        {0, true, true},
    };
    for (const Case& k : cases) {
        // Setting mode 2 again marks the layer regions stale. They are rebuilt only inside paint,
        // after the visibility change on the next line, so they see the current state of cover.
        form->setDrawMode(k.mode);
        cover->setVisible(k.coverVisible);
        under->draws = 0;
        sibling->draws = cover->draws = 0;
        form->paint(picture, update);
        EXPECT_EQ(under->draws > 0, k.underPainted) << k.mode << k.coverVisible;
        EXPECT_EQ(sibling->draws, 1) << "two opaque controls of one layer are both painted";
        EXPECT_EQ(sibling->clips.back(), (Rect{20, 20, 50, 50})) << "in full: layer 7 covers nothing";
        if (k.coverVisible) {
            EXPECT_EQ(cover->draws, 1);
            EXPECT_EQ(cover->clips.back(), (Rect{0, 0, 40, 40}));
        }
        // The count of top is not reset between cases, so only a lower bound can be checked.
        EXPECT_GT(top->draws, 0);
    }
    // Pixels: the top layer wins where it lies, the background elsewhere.
    EXPECT_EQ(picture.getPixel(20, 20), 0xff0000ffu);
    // Right and bottom edges are exclusive: sibling ends at 50, so this pixel lies just outside
    // it.
    EXPECT_EQ(picture.getPixel(50, 50), kGrey);
}

TEST_F(Painting, BackgroundIsSparedOnlyUnderFullCover) {
    add(1, {0, 0, 32, 32}, 3, true, 0xffff0000u);
    add(2, {32, 0, 64, 32}, 5, false, 0x00000000u); // transparent: covers nothing
    for (int32_t mode : {1, 2}) {
        form->setDrawMode(mode);
        picture.fill(kMarker);
        // Three separate rectangles, because the background is spared or drawn for each rectangle
        // of the update region on its own.
        Region update(Rect{4, 4, 12, 12});
        Region::unite(update, update, Region(Rect{28, 40, 40, 48}));
        Region::unite(update, update, Region(Rect{40, 4, 48, 12}));
        form->paintBackground(picture, update);
        EXPECT_EQ(picture.getPixel(6, 6), kMarker) << mode << ": fully covered, no background";
        EXPECT_EQ(picture.getPixel(30, 42), kGrey) << mode;
        EXPECT_EQ(picture.getPixel(44, 6), kGrey) << mode << ": under a transparent control";
        // A rectangle only partly covered gets its whole background.
        picture.fill(kMarker);
        // Only {28, 28, 32, 32} of this rectangle is covered. The cover is not subtracted from it,
        // so even pixel 29, 29 under the opaque control turns grey.
        form->paintBackground(picture, Region(Rect{28, 28, 36, 36}));
        EXPECT_EQ(picture.getPixel(29, 29), kGrey) << mode;
    }
    form->setDrawMode(0);
    picture.fill(kMarker);
    form->paintBackground(picture, Region(Rect{4, 4, 12, 12}));
    EXPECT_EQ(picture.getPixel(6, 6), kGrey) << "mode 0 computes no cover";
}

TEST_F(Painting, OpaqueRegionOfTheForm) {
    Region out;
    EXPECT_TRUE(form->getOpaqueRegion(out));
    EXPECT_EQ(out.extents(), (Rect{0, 0, 64, 64})) << "an opaque background covers the whole form";
    form->setBackgroundColour(0x80808080u);
    EXPECT_TRUE(form->isTransparent());
    // Read after the form became transparent, since requestRepaint calls the container only for a
    // transparent form.
    const int updates = container.updates;
    form->setDrawMode(2);
    add(1, {0, 0, 10, 10}, 3, true, 1);
    EXPECT_GT(container.updates, updates) << "a transparent form asks its container to update";
    add(2, {20, 20, 30, 30}, 7, true, 1);
    add(3, {40, 40, 50, 50}, 2, false, 1);
    ASSERT_TRUE(form->getOpaqueRegion(out));
    EXPECT_EQ(out.rects(), (std::vector<Rect>{{0, 0, 10, 10}}))
        << "layer 7 and transparent controls do not cover";
    form->setDrawMode(0);
    out.clear();
    EXPECT_FALSE(form->getOpaqueRegion(out));
    form->setDrawMode(1);
    // Mode 1 ignores layers, so the layer 7 control counts here as well: {0, 0, 10, 10} and {20,
    // 20, 30, 30}.
    EXPECT_TRUE(form->getOpaqueRegion(out));
    EXPECT_EQ(out.rects().size(), 2u) << "mode 1 counts every visible opaque control";
}

TEST_F(Painting, AControlPaintsOnlyInsideItsClip) {
    TestRect* c = add(1, {0, 0, 20, 20}, 3, true, 0xffff0000u);
    form->clearDirty();
    Region clip(Rect{5, 5, 10, 10});
    Region::unite(clip, clip, Region(Rect{15, 15, 18, 18}));
    // Cuts the second clip rectangle, {15, 15, 18, 18}, down to the single pixel 15, 15.
    picture.setClipRect({0, 0, 16, 16});
    c->paint(picture, clip);
    EXPECT_EQ(c->draws, 2) << "once per rectangle";
    EXPECT_EQ(c->clips[1], (Rect{15, 15, 16, 16})) << "limited by the picture's clip";
    EXPECT_EQ(picture.getClipRect(), (Rect{0, 0, 16, 16})) << "the picture's clip is restored";
    for (auto [x, y, inside] : std::vector<std::tuple<int, int, bool>>{{5, 5, true},
                                                                       {9, 9, true},
                                                                       {10, 10, false},
                                                                       {4, 5, false},
                                                                       {15, 15, true},
                                                                       {16, 16, false},
                                                                       {12, 12, false}})
        EXPECT_EQ(picture.getPixel(x, y) == 0xffff0000u, inside) << x << "," << y;
}

} // namespace

namespace {

// Many small regions added between two repaints (a drag of many boxes with their wires) come out
// as exactly their union, whether fewer or more of them wait than the form unites at once; a
// clear drops those waiting too.
TEST_F(Painting, TheDirtyRegionIsTheUnionOfEverythingAddedSinceItWasTaken) {
    // Uses up the marks of the new form. Otherwise the first region taken below would be the whole
    // form and not the union.
    ASSERT_TRUE(cycle());
    // The form unites waiting regions as soon as 256 are there. So 255 all wait until taken, 256
    // leaves none waiting, 257 leaves one, and 700 unites twice and leaves 188. Odd numbers also
    // leave a part without a partner in the pairwise union.
    for (int count : {1, 3, 255, 256, 257, 700}) {
        SCOPED_TRACE(count);
        Region expected;
        for (int i = 0; i < count; ++i) {
            // Overlapping and touching pieces over the whole form, some of them twice.
            const int32_t x = (i * 7) % 60, y = (i * 13) % 60;
            // For i = 5 this is {35, 5, 37, 8}. Positions stay below 60 and sides reach at most 4,
            // so all pieces fit the form. The pattern repeats after 60 steps, which gives the
            // larger counts exact duplicates.
            const Rect rect{x, y, x + 1 + i % 4, y + 1 + i % 3};
            if (i % 2 == 0)
                form->invalidateRect(rect);
            else
                form->addDirtyRegion(Region(rect));
            Region::unite(expected, expected, Region(rect));
        }
        Region dirty;
        ASSERT_TRUE(form->getDirtyRegion(dirty));
        // Compares the pieces and not just the bounds, so the order in which regions were united
        // must not show in the result.
        EXPECT_EQ(dirty.rects(), expected.rects());
        EXPECT_FALSE(form->getDirtyRegion(dirty)) << "the region was taken";
    }
    // With 300 added, 256 are already united and 44 still wait, so the clear has to empty both
    // places.
    for (int i = 0; i < 300; ++i)
        form->invalidateRect({i % 60, 0, i % 60 + 2, 2});
    form->clearDirty();
    Region dirty;
    EXPECT_FALSE(form->getDirtyRegion(dirty)) << "a clear left regions waiting";
}

} // namespace
