// The draw context on a real picture: line runs, opaque colours, rectangles, picture frames, text
// placement in the panel fonts, the no-fill cell, and the picture's origin and clip put back.
#include "KGLDrawContext.h"

#include "ColourCells.h"
#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "PanelFonts.h"
#include "PanelPicture.h"
#include "Picture_UIA.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Colours are 0xAARRGGBB. White is the background that Drawn leaves out, so a test that drew in
// white would see nothing.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kRed = 0xffff0000u;

// A canvas starts fully opaque white, so every difference found later comes from the drawing under
// test.
QX::UIA::Picture Canvas(int32_t width, int32_t height) {
    QX::UIA::Picture picture;
    picture.create(width, height);
    picture.fill(kWhite);
    return picture;
}

// The pixels that differ from white.
std::set<std::pair<int, int>> Drawn(const QX::UIA::Picture& picture) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixel(x, y) != kWhite) out.insert({x, y});
    return out;
}

// The same stretch drawn in opposite directions covers different pixels: from 5 to 2 it is 3, 4,
// 5, and from 2 to 5 it is 2, 3, 4. The slanted run is the exception to the rule, as it includes
// its end (3, 3).
TEST(KGLDrawContext, StraightRunsCoverTheStartAndStopShortOfTheEnd) {
    struct Case {
        TPoint from;
        TPoint to;
        std::set<std::pair<int, int>> pixels;
    };
    const std::vector<Case> cases = {
        {{5, 5}, {2, 5}, {{3, 5}, {4, 5}, {5, 5}}},
        {{2, 5}, {5, 5}, {{2, 5}, {3, 5}, {4, 5}}},
        {{5, 5}, {5, 5}, {}},
        {{5, 2}, {5, 5}, {{5, 2}, {5, 3}, {5, 4}}},
        {{5, 5}, {5, 2}, {{5, 3}, {5, 4}, {5, 5}}},
        {{1, 1}, {3, 3}, {{1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        QX::UIA::Picture picture = Canvas(8, 8);
        {
            // The context lives in an inner block, so it is closed and has put the picture's state
            // back before the pixels are read.
            KGLDrawContext context(picture);
            context.MoveTo(c.from.x, c.from.y);
            context.LineTo(c.to.x, c.to.y, SharedColourCell(kColourRed));
            // The current point moves to the end even when the run is empty, as in the case from
            // (5, 5) to (5, 5). Chained runs depend on this.
            EXPECT_EQ(context.GetCurrentPoint(), c.to);
        }
        EXPECT_EQ(Drawn(picture), c.pixels)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
}

TEST(KGLDrawContext, ColoursAreDrawnOpaqueAndEmptyTargetsDrawNothing) {
    QX::UIA::Picture picture = Canvas(8, 8);
    const uint32_t halfRed = 0x80ff0000u;
    // Blue with alpha 0, which would be invisible if the alpha counted.
    const uint32_t clear = 0x000000ffu;
    IBmp bmp;
    bmp.create(2, 2);
    bmp.fill(kRed);
    {
        KGLDrawContext context(picture);
        context.FillRect(TArea(0, 0, 2, 2), halfRed);
        context.MoveTo(0, 4);
        context.LineTo(3, 4, halfRed);
        context.FillRect(TArea(4, 0, 6, 2), clear);
        // From here on each call has nothing to draw: a rectangle of no width, one with left
        // beyond right, a target of no height and a null picture. None may add a pixel to the
        // count below.
        context.FillRect(TArea(6, 6, 6, 8), SharedColourCell(kColourBlack));
        context.FillRect(TArea(7, 6, 5, 8), SharedColourCell(kColourBlack));
        context.DrawBitmapInRect(TArea(6, 6, 8, 6), &bmp, 0, nullptr);
        context.DrawBitmap(nullptr, TPoint(6, 6), 0, nullptr);
    }
    EXPECT_EQ(picture.getPixel(1, 1), kRed) << "half-transparent red drawn opaque";
    EXPECT_EQ(picture.getPixel(2, 4), kRed);
    EXPECT_EQ(picture.getPixel(4, 0), 0xff0000ffu) << "even alpha 0 draws";
    // The three terms are the 2 x 2 square at the origin, the run over x = 0 to 2 at y = 4, and
    // the 2 x 2 square at (4, 0).
    EXPECT_EQ(Drawn(picture).size(), 4u + 3u + 4u) << "empty rectangles and targets draw nothing";
}

TEST(KGLDrawContext, PicturesDrawTheirFrameOrAPartOfIt) {
    // Two frames of 2 x 2 one above the other: red, then blue with a green corner.
    IBmp strip;
    strip.create(2, 4);
    strip.fill(kRed);
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            strip.setPixel(x, y, 0xff0000ffu);
    // Row 3 of the strip is row 1 of the second frame, so the green pixel is at (1, 1) within
    // frame 1.
    strip.setPixel(1, 3, 0xff00ff00u);
    strip.setFrameCount(2);
    QX::UIA::Picture picture = Canvas(12, 8);
    {
        KGLDrawContext context(picture);
        context.DrawBitmap(&strip, TPoint(0, 0), 1, nullptr);
        // The source area counts from the frame's own corner, not the strip's: (1, 1) in frame 1
        // is the green pixel at (1, 3) of the strip.
        const TArea corner(1, 1, 2, 2);
        context.DrawBitmap(&strip, TPoint(4, 0), 1, &corner);
        // A 2 x 2 frame goes into a 4 x 4 target here. Only the target's first pixel is checked,
        // so the test does not fix how the rest is filled.
        context.DrawBitmapInRect(TArea(6, 4, 10, 8), &strip, 0, nullptr);
    }
    EXPECT_EQ(picture.getPixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(picture.getPixel(1, 1), 0xff00ff00u);
    EXPECT_EQ(picture.getPixel(2, 0), kWhite);
    EXPECT_EQ(picture.getPixel(4, 0), 0xff00ff00u) << "the part of the frame only";
    EXPECT_EQ(picture.getPixel(5, 0), kWhite);
    EXPECT_EQ(picture.getPixel(6, 4), kRed);
}

TEST(KGLDrawContext, ClosingPutsTheOriginAndClipBackAfterAnOffset) {
    QX::UIA::Picture picture = Canvas(60, 60);
    // An origin other than zero shows that the offset is added to the origin found at opening: 3 +
    // 10 = 13 and 4 + 20 = 24.
    picture.setOrigin(3, 4);
    picture.setClipRect({1, 1, 50, 50});
    {
        KGLDrawContext context(picture);
        context.SetOffset(TPoint(10, 20));
        TPoint offset;
        context.GetOffset(offset);
        EXPECT_EQ(offset, TPoint(10, 20));
        EXPECT_EQ(picture.getOriginX(), 13);
        EXPECT_EQ(picture.getOriginY(), 24);
        context.FillRect(TArea(0, 0, 1, 1), SharedColourCell(kColourRed));
        // The clip is changed behind the context's back, so that closing has something to put
        // back.
        picture.setClipRect({0, 0, 2, 2});
    }
    EXPECT_EQ(picture.getPixel(13, 24), kRed) << "drawn at the offset";
    EXPECT_EQ(picture.getOriginX(), 3);
    EXPECT_EQ(picture.getOriginY(), 4);
    EXPECT_TRUE(picture.isClipping());
    EXPECT_EQ(picture.getClipRect(), (QX::UIA::Picture::Rect{1, 1, 50, 50}));

    // Second case: the picture has no clip at opening. Closing must then switch clipping off and
    // not merely set some rectangle.
    picture.resetClip();
    {
        KGLDrawContext context(picture);
        context.SetOffset(TPoint(-2, 5));
        picture.setClipRect({0, 0, 2, 2});
    }
    EXPECT_FALSE(picture.isClipping()) << "no clip at opening: none after closing";
    EXPECT_EQ(picture.getOriginX(), 3);
}

TEST(KGLDrawContext, FarCoordinatesNeitherOverflowNorDrawOutsideThePicture) {
    QX::UIA::Picture picture = Canvas(8, 8);
    {
        KGLDrawContext context(picture);
        // The second call replaces the extreme offset instead of adding to it, so everything below
        // is drawn at plain picture coordinates.
        context.SetOffset(TPoint(INT32_MAX, INT32_MIN));
        context.SetOffset(TPoint());
        context.MoveTo(INT32_MIN, 2);
        context.LineTo(INT32_MAX, 2, SharedColourCell(kColourRed));
        // This run starts where the last one ended, at x = INT32_MAX, and goes up in a column far
        // outside the picture.
        context.LineTo(INT32_MAX, INT32_MIN, SharedColourCell(kColourRed));
        context.MoveTo(3, INT32_MAX);
        context.LineTo(3, INT32_MIN, SharedColourCell(kColourRed));
        // Only the bottom edge, 1, lies within the picture, so of this huge rectangle just row 0
        // shows.
        context.FillRect(TArea(INT32_MIN, INT32_MIN, INT32_MAX, 1), SharedColourCell(kColourRed));
        IBmp bmp;
        bmp.create(4, 4);
        bmp.fill(kRed);
        // The right and lower edges of this 4 x 4 picture lie beyond INT32_MAX, so adding its size
        // to the position in 32 bits would overflow.
        context.DrawBitmap(&bmp, TPoint(INT32_MAX - 1, INT32_MAX - 1), 0, nullptr);
        context.DrawBitmap(&bmp, TPoint(INT32_MIN, 0), 0, nullptr);
    }
    // Row 0 comes from the rectangle, row 2 from the horizontal run and column 3 from the vertical
    // one. The set absorbs the pixels where they cross.
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x < 8; ++x) {
        expected.insert({x, 0});
        expected.insert({x, 2});
    }
    for (int y = 0; y < 8; ++y)
        expected.insert({3, y});
    EXPECT_EQ(Drawn(picture), expected);
}

// Text in font 1: every glyph 2 pixels wide, 'W' 6, 4 high; each pixel names its glyph and column.
class TextDrawing : public kgltest::KglStarted {
protected:
    // The records go in before the resources are opened, and the font is looked up after that. The
    // font record names picture 101, the glyph strip. A missing font ends the set-up at once,
    // since every test here draws with it.
    void SetUp() override {
        KglStarted::SetUp();
        res.put("PICTURE", 101,
                kgltest::TgaBytes(kgltest::ProportionalStrip(kgltest::Widths({{'W', 6}}), 4)));
        res.put("FNT", 1, kgltest::FontRecord(101));
        ASSERT_TRUE(res.open(0, 0));
        font.setId(1, res.getFontManager());
        ASSERT_NE(font.get(), nullptr);
        picture = Canvas(64, 16);
    }
    // Undoes SetUp in reverse: the font is given back while the resources that hold its font
    // manager are still open.
    void TearDown() override {
        font.release(res.getFontManager());
        res.close();
        KglStarted::TearDown();
    }
    // The glyph and its column drawn at the pixel; (-1, -1) where none is.
    std::pair<int, int> Glyph(int32_t x, int32_t y) const {
        // The strip stores the glyph's character code in red and the column within the glyph in
        // green. White canvas and black background are sorted out first, because they name no
        // glyph.
        const uint32_t p = picture.getPixel(x, y);
        if (p == kWhite || p == 0xff000000u) return {-1, -1};
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff)};
    }

    kgltest::MemoryResources res;
    IFnt font;
    QX::UIA::Picture picture;
};

TEST_F(TextDrawing, RightAlignedTextWithoutABoxThatWouldStartLeftOfZeroStartsAtZero) {
    {
        KGLDrawContext context(picture);
        // 30 pixels of text ending at x = 10: the start moves to 0 and the width becomes 10.
        context.DrawTextRight(TPoint(10, 2), kZeroArea, font, &SharedColourCell(kColourBlack), TStr("WWWWW"));
        // 4 pixels ending at x = 40.
        context.DrawTextRight(TPoint(40, 8), kZeroArea, font, nullptr, TStr("AB"));
    }
    EXPECT_EQ(Glyph(0, 2), std::make_pair(int('W'), 0));
    // Pixel 9 is column 3 of the second 'W', as the first one covers 0 to 5. The text keeps its
    // start and loses its end.
    EXPECT_EQ(Glyph(9, 2), std::make_pair(int('W'), 3));
    EXPECT_EQ(picture.getPixel(10, 2), kWhite) << "the width is cut to 10";
    // Two glyphs of 2 pixels end at 40, so 'A' starts at 36 and the last column of 'B' is 39.
    EXPECT_EQ(Glyph(36, 8), std::make_pair(int('A'), 0));
    EXPECT_EQ(Glyph(39, 8), std::make_pair(int('B'), 1));
    EXPECT_EQ(picture.getPixel(35, 8), kWhite);

    // Far out: nothing to draw, and no overflow on the way.
    const std::set<std::pair<int, int>> before = Drawn(picture);
    {
        KGLDrawContext context(picture);
        // "WW" is 12 pixels wide, so its start would lie below INT32_MIN. In the next call the end
        // would lie beyond INT32_MAX.
        context.DrawTextRight(TPoint(INT32_MIN + 3, 0), kZeroArea, font, &SharedColourCell(kColourBlack),
                              TStr("WW"));
        context.DrawText(TPoint(INT32_MAX - 3, 0), kZeroArea, font, &SharedColourCell(kColourBlack),
                         TStr("WW"));
        context.DrawTextRight(TPoint(INT32_MAX, 0), TArea(INT32_MAX - 1, 0, INT32_MAX, 4), font,
                              &SharedColourCell(kColourBlack), TStr("WW"));
    }
    EXPECT_EQ(Drawn(picture), before);
}

TEST_F(TextDrawing, RightAndCentredTextInABox) {
    {
        KGLDrawContext context(picture);
        // With a box the text ends at the box's right edge, 30, although the position given is 20.
        context.DrawTextRight(TPoint(20, 0), TArea(20, 0, 30, 4), font, nullptr, TStr("AB"));
        context.DrawTextCentered(6, TArea(0, 6, 21, 10), font, nullptr, TStr("AB"));
        context.DrawTextCentered(12, TArea(40, 12, 50, 16), font, nullptr, TStr("WW"));
        context.DrawTextCentered(12, kZeroArea, font, &SharedColourCell(kColourBlack), TStr("AB"));
    }
    EXPECT_EQ(Glyph(26, 0), std::make_pair(int('A'), 0)) << "20 + 10 - 4";
    EXPECT_EQ(picture.getPixel(25, 0), kWhite);
    EXPECT_EQ(Glyph(9, 6), std::make_pair(int('A'), 0)) << "(21 - 4 + 1) / 2 = 9";
    EXPECT_EQ(picture.getPixel(8, 6), kWhite);
    EXPECT_EQ(Glyph(40, 12), std::make_pair(int('W'), 0)) << "wider than the box: at its left edge";
    // The 12 pixels of "WW" are cut at the box's width of 10, so its last pixel is column 3 of the
    // second 'W'.
    EXPECT_EQ(Glyph(49, 12), std::make_pair(int('W'), 3));
    EXPECT_EQ(picture.getPixel(50, 12), kWhite);
    EXPECT_EQ(picture.getPixel(0, 12), kWhite) << "no box: nothing drawn, not even the background";
}

TEST_F(TextDrawing, TheNoFillCellFillsNothingWhileTheBlackCellFillsBlack) {
    // Black with the same value as the shared cells, but at an address of its own.
    const uint32_t otherBlack = 0xff000000u;
    {
        KGLDrawContext context(picture);
        context.DrawText(TPoint(0, 0), TArea(0, 0, 20, 6), font, &SharedColourCell(kColourNoFill),
                         TStr("AB"));
        context.DrawText(TPoint(30, 0), TArea(30, 0, 50, 6), font, &SharedColourCell(kColourBlack),
                         TStr("AB"));
        context.DrawText(TPoint(0, 8), kZeroArea, font, &otherBlack, TStr("AB"));
    }
    // Both cells hold the same value and yet act differently, so no-fill is recognised by the
    // cell's address. Passing a copy of the no-fill cell would paint black.
    EXPECT_EQ(SharedColourCell(kColourNoFill), SharedColourCell(kColourBlack));
    EXPECT_EQ(Glyph(0, 0), std::make_pair(int('A'), 0));
    EXPECT_EQ(picture.getPixel(19, 5), kWhite);
    EXPECT_EQ(Glyph(30, 0), std::make_pair(int('A'), 0));
    EXPECT_EQ(picture.getPixel(49, 5), 0xff000000u);
    EXPECT_EQ(picture.getPixel(50, 5), kWhite);
    // Without a box the background is the text's width and the font's height.
    EXPECT_EQ(Glyph(3, 8), std::make_pair(int('B'), 1));
    // The text is 4 wide and 4 high from (0, 8), so (3, 12) lies just below its background and (4,
    // 8) just right of it.
    EXPECT_EQ(picture.getPixel(3, 12), kWhite);
    EXPECT_EQ(picture.getPixel(4, 8), kWhite);
}

} // namespace
