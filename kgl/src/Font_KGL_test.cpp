/*
 * Checks picture fonts, first on strips built in memory and then through a resource manager. A
 * strip holds the glyphs side by side, and a top row of marker pixels can say where each one
 * begins. The drawing tests paint onto a target of one known colour and read pixels back; a strip
 * pixel carries its own glyph, column and row, so a misplaced one shows where it came from. The
 * later tests open a manager, acquire a font by id, and release it before the manager closes.
 */
#include "Font_KGL.h"
#include "KglTestResources_test.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace kgltest;
using QX::KGL::PictureFont;
using QX::UIA::Picture;

constexpr uint32_t kBackground = 0xff0000ffu;

Picture Target(int32_t width, int32_t height) {
    Picture target;
    target.create(width, height);
    target.fill(kBackground);
    return target;
}

// Exactly 256 markers, one per character code, make a proportional font; 0, 255 or 257 fall back
// to equal cells. The proportional font gives up the marker row, so the strip of 7 rows has height
// 6, while equal cells keep all 7.
TEST(PictureFont, MarkerCountChoosesTheLayout) {
    struct Case {
        int markers;
        bool fixed;
    };
    for (const Case c : {Case{256, false}, Case{255, true}, Case{257, true}, Case{0, true}}) {
        SCOPED_TRACE(c.markers);
        Picture strip;
        strip.create(600, 7);
        // Markers sit on even columns, so marker 255 is on column 510 and leaves 600 - 510 = 90
        // columns to the last glyph. Even marker 256 of the 257 case, on column 512, lies inside
        // the strip and counts.
        for (int i = 0; i < c.markers; ++i)
            strip.setPixel(i * 2, 0, 0x00000001u); // any channel counts
        const PictureFont font(&strip);
        EXPECT_EQ(font.isFixedWidth(), c.fixed);
        if (c.fixed) {
            EXPECT_EQ(font.getGlyphWidth(200), 2); // 600 / 256
            EXPECT_EQ(font.getGlyphOffset(200), 400);
            EXPECT_EQ(font.getHeight(), 7);
        } else {
            EXPECT_EQ(font.getGlyphOffset(0), 0);
            EXPECT_EQ(font.getGlyphWidth(0), 2);
            EXPECT_EQ(font.getGlyphOffset(255), 510);
            EXPECT_EQ(font.getGlyphWidth(255), 90) << "the last glyph reaches to the end of the row";
            EXPECT_EQ(font.getHeight(), 6);
        }
    }
    EXPECT_EQ(PictureFont(nullptr).getHeight(), 0);
}

TEST(PictureFont, CharacterIndexAtPosition) {
    const Picture strip = ProportionalStrip(Widths({{'a', 4}, {'b', 6}}), 3);
    const PictureFont font(&strip);
    struct Case {
        const char* text;
        int32_t x, index;
    };
    // A position maps to the nearest gap between characters, and an exact middle goes to the left
    // one. The "a" starts at 0 with its middle at 2, so 2 gives 0 and 3 gives 1; the "b" starts at
    // 4 with its middle at 7, so 7 gives 1 and 8 gives 2. Positions outside the text give its
    // first or last index.
    const Case cases[] = {{"ab", 1, 0},  {"ab", 3, 1}, {"ab", 2, 0}, {"ab", 12, 2}, {"ab", 0, 0},
                          {"ab", -5, 0}, {"", 3, 0},   {"ab", 7, 1}, {"ab", 8, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(font.charIndexAt(c.text, c.x), c.index) << c.text << " at " << c.x;
    // The second argument limits the characters measured: 4 + 6 + 6 = 16 for three of them. A
    // limit beyond the text has to stop at its end.
    EXPECT_EQ(font.getTextWidth("abba", 3), 16);
    EXPECT_EQ(font.getTextWidth("abba", UINT32_MAX), 20);
    EXPECT_EQ(font.getTextWidth("ab", 99), 10);
}

// Which glyph and column the target shows at (x, y), or (-1, -1) for background.
std::pair<int, int> Shown(const Picture& target, int32_t x, int32_t y) {
    const uint32_t p = target.getPixel(x, y);
    // The background has zeros in both bytes decoded below, so without this comparison it would
    // pass for column 0 of glyph 0.
    if (p == kBackground) return {-1, -1};
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff)};
}

struct Drawing : ::testing::Test {
    Picture strip = ProportionalStrip(Widths({{'A', 3}, {'B', 5}, {'W', 4}}), 4);
    // Built from the address of strip, which must therefore be declared first: members are
    // initialised in declaration order.
    PictureFont font{&strip};
    Picture target = Target(40, 12);
};

TEST_F(Drawing, KnownStringLandsGlyphByGlyph) {
    // After the target come x, y, the two scroll offsets and the size of the box. The box is 30
    // wide and the text only 3 + 5 = 8, so the loop also checks that the rest of the box keeps its
    // background.
    ASSERT_TRUE(font.draw(target, 10, 5, 0, 0, 30, 10, "AB", false));
    for (int32_t x = 0; x < 40; ++x) {
        const auto shown = Shown(target, x, 5);
        if (x >= 10 && x < 13)
            EXPECT_EQ(shown, std::make_pair(int('A'), x - 10)) << x;
        else if (x >= 13 && x < 18)
            EXPECT_EQ(shown, std::make_pair(int('B'), x - 13)) << x;
        else
            EXPECT_EQ(shown.first, -1) << x;
    }
    // Rows 1..4 of the strip go to rows 5..8; the marker row is never drawn.
    EXPECT_EQ(target.getPixel(11, 8) & 0xff, 3u);
    // Row 9 is still inside the box but below the four glyph rows; row 4 is just above the box.
    EXPECT_EQ(target.getPixel(11, 9), kBackground);
    EXPECT_EQ(target.getPixel(11, 4), kBackground);
}

TEST_F(Drawing, ScrollRepeatAndBoxCuts) {
    struct Case {
        const char* name;
        int32_t x, y, scrollX, scrollY, width, height;
        const char* text;
        bool repeat;
        // Expected (glyph, column) along row `row` from x = 0 to 12.
        int32_t row;
        std::vector<std::pair<int, int>> expected;
    };
    const auto bg = std::make_pair(-1, -1);
    const auto A = [](int col) { return std::make_pair(int('A'), col); };
    const auto B = [](int col) { return std::make_pair(int('B'), col); };
    const auto W = [](int col) { return std::make_pair(int('W'), col); };
    // Scrolling moves the text while the box stays: at x 2 with scroll -2 the text starts at 0, so
    // W loses columns 0 and 1. In the repeat case a box of 10 takes W as 4 + 4 + 2 columns. At x
    // -4 all of W falls off the target and B must start at 0; applying that cut twice would eat
    // into B.
    const Case cases[] = {
        {"half the first glyph scrolled out",
         2,
         0,
         -2,
         0,
         20,
         4,
         "WA",
         false,
         0,
         {bg, bg, W(2), W(3), A(0), A(1), A(2), bg, bg, bg, bg, bg, bg}},
        {"repeat fills the box, last copy cut",
         1,
         0,
         0,
         0,
         10,
         4,
         "W",
         true,
         0,
         {bg, W(0), W(1), W(2), W(3), W(0), W(1), W(2), W(3), W(0), W(1), bg, bg}},
        {"box narrower than the text",
         0,
         0,
         0,
         0,
         4,
         4,
         "AB",
         false,
         0,
         {A(0), A(1), A(2), B(0), bg, bg, bg, bg, bg, bg, bg, bg, bg}},
        {"negative x clips at the left edge once",
         -4,
         0,
         0,
         0,
         20,
         4,
         "WB",
         false,
         0,
         {B(0), B(1), B(2), B(3), B(4), bg, bg, bg, bg, bg, bg, bg, bg}},
        {"scrolled right",
         0,
         0,
         3,
         0,
         20,
         4,
         "A",
         false,
         0,
         {bg, bg, bg, A(0), A(1), A(2), bg, bg, bg, bg, bg, bg, bg}},
        {"negative y clips at the top edge once",
         0,
         -2,
         0,
         0,
         20,
         4,
         "A",
         false,
         0,
         {A(0), A(1), A(2), bg, bg, bg, bg, bg, bg, bg, bg, bg, bg}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new background, pixels of the previous case would show. The checks after the
        // loop read what the last case left, so the case with y -2 has to stay last.
        target.fill(kBackground);
        font.draw(target, c.x, c.y, c.scrollX, c.scrollY, c.width, c.height, c.text, c.repeat);
        for (int32_t x = 0; x < 13; ++x)
            EXPECT_EQ(Shown(target, x, c.row), c.expected[x]) << "x " << x;
    }
    // Drawn at y = -2, row 0 shows glyph row 2 and only two rows are drawn.
    EXPECT_EQ(target.getPixel(0, 0) & 0xff, 2u);
    EXPECT_EQ(target.getPixel(0, 1) & 0xff, 3u);
    EXPECT_EQ(target.getPixel(0, 2), kBackground);
}

TEST_F(Drawing, RowsOutsideTheGlyphsAndEmptyFontsDrawNothing) {
    // A vertical scroll of 4 or -4 leaves none of the four glyph rows to draw. Having nothing to
    // draw still counts as success.
    EXPECT_TRUE(font.draw(target, 0, 0, 0, 4, 20, 10, "A", false));
    EXPECT_TRUE(font.draw(target, 0, 0, 0, -4, 20, 10, "A", false));
    EXPECT_TRUE(font.draw(target, 0, 0, 0, 0, 20, 0, "A", false));
    // A strip without width: every glyph 0 wide; repeating must still end.
    Picture narrow;
    // No markers are set, so the cells are equal, and 100 / 256 is 0 in whole numbers.
    narrow.create(100, 3);
    const PictureFont empty(&narrow);
    EXPECT_TRUE(empty.draw(target, 0, 0, 0, 0, 20, 3, "AAA", true));
    for (int32_t x = 0; x < 40; ++x)
        for (int32_t y = 0; y < 12; ++y)
            ASSERT_EQ(target.getPixel(x, y), kBackground) << x << "," << y;
}

TEST(Font, HighlightWithoutStripFillsTheBoxUnderTheText) {
    MemoryResources res;
    res.put("PICTURE", 101, TgaBytes(ProportionalStrip(Widths({{'A', 3}}), 4)));
    // The fourth value is expected back as the highlight fill and the fifth as the colour of the
    // cursor line.
    res.put("FNT", 1, FontRecord(101, 0, 0, 0xff00ff00u, 0xffff00ffu));
    ASSERT_TRUE(res.open(0, 0));
    QX::KGL::Font* font = res.getFontManager()->acquire(1);
    ASSERT_NE(font, nullptr);
    Picture target = Target(20, 8);
    // The box spans columns 2 to 9 and rows 1 to 5, the glyph only columns 2 to 4 and rows 1 to 4.
    // The checks below probe the last corner of the box and the first pixels past its right and
    // bottom edges.
    ASSERT_TRUE(font->drawTextHighlighted(target, 2, 1, 0, 0, 8, 5, "A", false));
    EXPECT_EQ(Shown(target, 2, 1), std::make_pair(int('A'), 0));
    EXPECT_EQ(target.getPixel(6, 1), 0xff00ff00u) << "highlight behind the box's rest";
    EXPECT_EQ(target.getPixel(9, 5), 0xff00ff00u);
    EXPECT_EQ(target.getPixel(10, 1), kBackground);
    EXPECT_EQ(target.getPixel(2, 6), kBackground);
    // No cursor picture: a line of the font's height in the cursor colour.
    font->drawCursor(target, 15, 2);
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(target.getPixel(15, y) == 0xffff00ffu, y >= 2 && y < 6) << y;
    res.getFontManager()->release(1);
    res.close();
}

TEST(Font, PicturesFollowKindAndIdChanges) {
    MemoryResources res;
    // The strips differ in height, 4 against 6, so getHeight tells which picture the font uses.
    res.put("PICTURE", 101, TgaBytes(ProportionalStrip(Widths({}), 4)));
    res.put("PICTURE", 102, TgaBytes(ProportionalStrip(Widths({}), 6)));
    res.put("FNT", 1, FontRecord(101));
    ASSERT_TRUE(res.open(0, 0));
    QX::KGL::PictureManager& pm = *res.getPictureManager();
    QX::KGL::Font* font = res.getFontManager()->acquire(1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getHeight(), 4);
    // Changing the id has to give back the old picture and take the new one at once; the entry of
    // 101 is still expected to be found at a use count of 0.
    font->setGlyphPicture(102);
    EXPECT_EQ(font->getHeight(), 6);
    EXPECT_EQ(pm.findEntry(101)->useCount, 0);
    EXPECT_EQ(pm.findEntry(102)->useCount, 1);
    font->setKind(1);
    EXPECT_EQ(font->getHeight(), 0) << "other kinds build no picture fonts";
    EXPECT_EQ(pm.findEntry(102)->useCount, 0);
    // The font remembers id 102 while its kind uses no pictures, so returning to kind 0 brings the
    // picture back without naming it again.
    font->setKind(0);
    EXPECT_EQ(font->getHeight(), 6);
    QX::KGL::Font loose;
    loose.setGlyphPicture(101);
    EXPECT_FALSE(loose.build(nullptr)) << "pictures named, no manager";
    EXPECT_EQ(loose.getHeight(), 0);
    res.getFontManager()->release(1);
    EXPECT_EQ(pm.findEntry(102)->useCount, 0);
    res.close();
}

TEST(Font, GeneratedDejaVuFontDrawsInsideItsBox) {
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager res;
    ASSERT_TRUE(res.open(1, 1)) << res.getError();
    QX::KGL::Font* font = res.getFontManager()->acquire(1);
    ASSERT_NE(font, nullptr);
    const int32_t width = font->getTextWidth("Hello");
    Picture target;
    target.create(80, 30);
    target.fill(0xffffffffu);
    ASSERT_TRUE(font->drawText(target, 10, 5, 0, 0, 60, 20, "Hello", false));
    // Start values that no pixel can produce. If nothing is drawn they stay, and right - left =
    // -81 fails the spread check below.
    int32_t left = 80, right = -1, top = 30, bottom = -1;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 80; ++x)
            if (target.getPixel(x, y) != 0xffffffffu) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Black ink on white, within the text's width and the font's height.
    EXPECT_GE(left, 10);
    EXPECT_LT(right, 10 + width);
    EXPECT_GT(right - left, width / 2);
    EXPECT_GE(top, 5);
    EXPECT_LT(bottom, 5 + font->getHeight());
    res.getFontManager()->release(1);
    res.close();
}

} // namespace
