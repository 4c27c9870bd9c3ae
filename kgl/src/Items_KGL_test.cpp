/*
 * Draws text and panel items into a small picture and reads the pixels back to check alignment,
 * clipping, margins and transparency. The fixture serves a font and a panel picture from memory,
 * and each glyph pixel carries its character code, so a test can find text by colour alone. Items
 * take fonts and pictures from the managers that the opened resources supply, and give them back
 * through release. The last test works on bytes instead: it writes an item's record, reads it
 * back, then feeds the reader older, unknown, shortened and altered versions of it.
 */
#include "Items_KGL.h"
#include "KglTestResources_test.h"

#include <gtest/gtest.h>

namespace {

using namespace kgltest;
using QX::KGL::PanelItem;
using QX::KGL::Rect;
using QX::KGL::TextItem;
using QX::KGL::TextPanelItem;
using QX::UIA::Picture;

constexpr uint32_t kPaper = 0xff0000ffu;

// Resources with font 1: glyphs 'A' 3 and 'B' 5 wide, 4 high, on picture 101; picture 26 a
// 6 x 4 panel picture.
struct Items : ::testing::Test {
    // The resources are filled before open, and the two managers are fetched only after it
    // succeeded. Both index ids are 0, as no index record is put here.
    void SetUp() override {
        res.put("PICTURE", 101, TgaBytes(ProportionalStrip(Widths({{'A', 3}, {'B', 5}}), 4)));
        res.put("FNT", 1, FontRecord(101));
        Picture panel;
        panel.create(6, 4);
        panel.fill(0xff123456u);
        res.put("PICTURE", 26, TgaBytes(panel));
        ASSERT_TRUE(res.open(0, 0));
        pm = res.getPictureManager();
        fm = res.getFontManager();
        target.create(30, 20);
        target.fill(kPaper);
    }
    void TearDown() override { res.close(); }
    // The columns of row y that show glyph pixels, as (first, last), or (-1, -1).
    std::pair<int32_t, int32_t> Ink(int32_t y) const {
        // GlyphPixel keeps the character code in bits 16 to 23, so an opaque pixel with 0x41 or
        // 0x42 there is text. The paper and the green background have 0 there and the panel
        // picture 0x12, so none of them counts. Only the outer columns are reported; a gap between
        // them goes unnoticed.
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < target.getWidth(); ++x)
            if ((target.getPixel(x, y) & 0xff000000u) == 0xff000000u &&
                (target.getPixel(x, y) >> 16 & 0xff) >= 'A' && (target.getPixel(x, y) >> 16 & 0xff) <= 'B') {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }
    int32_t FirstInkRow() const {
        for (int32_t y = 0; y < target.getHeight(); ++y)
            if (Ink(y).first >= 0) return y;
        return -1;
    }
    MemoryResources res;
    QX::KGL::PictureManager* pm = nullptr;
    QX::KGL::FontManager* fm = nullptr;
    Picture target;
};

// "AB" is 8 wide and 4 high in the rect (10, 2, 20, 12): 10 x 10.
TEST_F(Items, TextIsAlignedInItsRect) {
    struct Case {
        // Horizontal 0, 1, 2 is left, centred, right; vertical 0, 1, 2 is top, centred, bottom.
        int32_t horizontal, vertical;
        Rect rect;
        int32_t left, top;
    };
    // The spare room is 2 across and 6 down, so centring adds 1 and 3. In the 9 x 9 rect the
    // halves round down: 1 / 2 = 0 and 5 / 2 = 2, giving 10 and 4. With width 5 the room is -3:
    // right-aligned starts at 10 - 3 = 7, and centred at 10 - 1 = 9, since the half is cut towards
    // zero.
    const Case cases[] = {
        {0, 0, {10, 2, 20, 12}, 10, 2},
        {1, 0, {10, 2, 20, 12}, 11, 2},
        {2, 0, {10, 2, 20, 12}, 12, 2},
        {0, 1, {10, 2, 20, 12}, 10, 5},
        {0, 2, {10, 2, 20, 12}, 10, 8},
        {1, 1, {10, 2, 19, 11}, 10, 4},
        // Narrower than the text: right-aligned starts left of the rect, centred splits the excess.
        {2, 0, {10, 2, 15, 12}, 7, 2},
        {1, 0, {10, 2, 15, 12}, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.horizontal << "/" << c.vertical << " width " << c.rect.right - c.rect.left);
        target.fill(kPaper);
        TextItem item;
        item.setText("AB");
        item.setHorizontalAlignment(c.horizontal);
        item.setVerticalAlignment(c.vertical);
        ASSERT_TRUE(item.setFont(1, fm));
        ASSERT_TRUE(item.draw(target, c.rect, nullptr, false));
        EXPECT_EQ(FirstInkRow(), c.top);
        // The text box is the rect's width from the text's start: a text starting left of the
        // rect is cut at the box's right end, not at the rect's.
        const int32_t boxEnd = c.left + (c.rect.right - c.rect.left);
        // For the right-aligned text in the narrow rect the box ends at 7 + 5 = 12, so the ink is
        // columns 7 to 11. In the wide rect the text ends first: 10 + 8 = 18, last column 17.
        EXPECT_EQ(Ink(c.top), std::make_pair(c.left, std::min(c.left + 8, boxEnd) - 1));
        item.release(fm);
    }
}

TEST_F(Items, TextOutsideTheRectIsCutOnlyByThePicturesClip) {
    TextItem item;
    item.setText("ABAB");
    item.setFont(1, fm);
    // "ABAB" is 16 wide and would cover columns 10 to 25. The clip's right edge is exclusive,
    // which leaves 12 to 17.
    target.setClipRect({12, 0, 18, 20});
    ASSERT_TRUE(item.draw(target, {10, 2, 40, 12}, nullptr, false));
    EXPECT_EQ(Ink(2), std::make_pair(12, 17));
    target.resetClip();
    item.release(fm);
}

TEST_F(Items, TextChangesAndOverrides) {
    TextItem item;
    // setText answers whether the text changed, not whether the item now has one: setting "" over
    // "A" below is also true.
    EXPECT_TRUE(item.setText("A"));
    EXPECT_FALSE(item.setText("A"));
    EXPECT_TRUE(item.hasText());
    EXPECT_FALSE(item.draw(target, {0, 0, 20, 10}, nullptr, false)) << "no font";
    item.setFont(1, fm);
    EXPECT_TRUE(item.setText(""));
    EXPECT_FALSE(item.hasText());
    EXPECT_FALSE(item.draw(target, {0, 0, 20, 10}, nullptr, false));
    EXPECT_EQ(FirstInkRow(), -1);
    // An override is drawn in place of the item's own text, so this draw succeeds though the
    // item's text is empty. 'B' is 5 wide: columns 0 to 4.
    const std::string override = "B";
    EXPECT_TRUE(item.draw(target, {0, 0, 20, 10}, &override, false));
    EXPECT_EQ(Ink(0), std::make_pair(0, 4));
    item.release(fm);
}

TEST_F(Items, TextPanelMarginsLeaveRoomOrNone) {
    TextPanelItem item;
    item.setText("A");
    ASSERT_TRUE(item.acquire(pm, fm));
    item.setFont(1, fm);
    // Top and bottom margins of 1 each plus the glyph height 4. Without a font, 8 stands in for
    // the glyph height, as the last check shows.
    EXPECT_EQ(item.getPreferredHeight(), 1 + 1 + 4);
    item.setMode(PanelItem::kModeColour);
    item.setColour(0xff00ff00u);
    // Width 1 leaves a text box of -1: background only.
    item.draw(target, {5, 5, 6, 15}, 0, {5, 5, 6, 15}, nullptr, false);
    EXPECT_EQ(target.getPixel(5, 6), 0xff00ff00u);
    EXPECT_EQ(FirstInkRow(), -1);
    // The text box now starts at (2, 3), so 'A', 3 wide, covers columns 2 to 4. The background
    // ignores the margins and fills from (0, 0) up to, but not including, column 20.
    item.setLeftMargin(2);
    item.setTopMargin(3);
    item.draw(target, {0, 0, 20, 12}, 0, {0, 0, 20, 12}, nullptr, false);
    EXPECT_EQ(FirstInkRow(), 3);
    EXPECT_EQ(Ink(3), std::make_pair(2, 4));
    EXPECT_EQ(target.getPixel(0, 0), 0xff00ff00u);
    EXPECT_EQ(target.getPixel(20, 0), kPaper);
    item.release(pm, fm);
    TextPanelItem fontless;
    EXPECT_EQ(fontless.getPreferredHeight(), 1 + 1 + 8);
}

TEST_F(Items, PanelTransparencyAndMeasure) {
    PanelItem item;
    EXPECT_TRUE(item.isTransparent()) << "mode 0";
    item.setMode(PanelItem::kModeColour);
    // False means no change, so this pins the default colour without a getter.
    EXPECT_FALSE(item.setColour(0xffb0b0b0u)) << "the default colour";
    EXPECT_FALSE(item.isTransparent());
    // Colour mode is opaque only while the colour's alpha is: 0x55 makes the panel transparent.
    item.setColour(0x55b0b0b0u);
    EXPECT_TRUE(item.isTransparent());
    item.setMode(PanelItem::kModePicture);
    EXPECT_TRUE(item.isTransparent()) << "no picture loaded";
    // The picture has to be loaded here, as the loop below sets borders on getLoadedPicture. It
    // stays loaded through the changes of mode.
    item.setPicture(26, pm);
    EXPECT_FALSE(item.isTransparent());
    struct Case {
        int32_t mode, borders;
        Rect expected;
    };
    // Measuring shrinks the area to the picture's 6 x 4, so (2, 3) gives right 8 and bottom 7. A
    // resizable picture keeps the given height with top and bottom borders (bit 1) and the given
    // width with left and right borders (bit 2). Plain picture mode ignores the borders, and
    // colour mode keeps the whole area.
    const Case cases[] = {{PanelItem::kModePicture, 3, {2, 3, 8, 7}},
                          {PanelItem::kModeResizablePicture, 0, {2, 3, 8, 7}},
                          {PanelItem::kModeResizablePicture, 1, {2, 3, 8, 50}},
                          {PanelItem::kModeResizablePicture, 2, {2, 3, 100, 7}},
                          {PanelItem::kModeResizablePicture, 3, {2, 3, 100, 50}},
                          {PanelItem::kModeColour, 0, {2, 3, 100, 50}}};
    for (const Case& c : cases) {
        item.setMode(c.mode);
        item.getLoadedPicture()->setTopBottomBorders(c.borders & 1);
        item.getLoadedPicture()->setLeftRightBorders(c.borders & 2);
        Rect area{2, 3, 100, 50};
        item.measure(area);
        EXPECT_EQ(area, c.expected) << c.mode << "/" << c.borders;
    }
    // Mode 2 drawn under a clip: only the clipped part, at the clip's corner.
    item.setMode(PanelItem::kModePicture);
    item.draw(target, {2, 3, 8, 7}, 0, {4, 4, 6, 5});
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(target.getPixel(x, y) == 0xff123456u, x >= 4 && x < 6 && y == 4) << x << "," << y;
    // This item was the picture's last user, so the release also unloads it from the manager.
    EXPECT_TRUE(item.release(pm));
    EXPECT_FALSE(pm->findEntry(26)->isLoaded());
}

TEST_F(Items, RecordsReadBackAndDamagedOnesStaySafe) {
    TextPanelItem item;
    item.setMode(PanelItem::kModeResizablePicture);
    item.setColour(0x80112233u);
    // With a null manager only the id is stored, which is all the record needs.
    item.setPicture(26, nullptr);
    item.setText("Volume");
    item.setFont(1, nullptr);
    item.setHorizontalAlignment(2);
    item.setVerticalAlignment(1);
    item.setLeftMargin(3);
    item.setRightMargin(4);
    item.setTopMargin(5);
    item.setBottomMargin(6);
    QX::GP::MemoryStorage storage;
    storage.create(QX::GP::kModeReadWrite, 0, 256);
    QX::GP::Stream out(&storage);
    // Writing through the TextItem base, and reading below through the PanelItem base, must both
    // handle the whole combined record.
    ASSERT_TRUE(static_cast<TextItem&>(item).write(out));
    const auto* block = static_cast<const uint8_t*>(storage.getBlock());
    const Bytes bytes(block, block + storage.getPosition());
    Writer expected;
    // Version 2 leads, and the panel part ends with the picture id 26. The text part follows with
    // font 1, alignments 2 and 1, the length-prefixed text, then the margins as left, right, top,
    // bottom.
    expected.i32(2).i32(1).i32(3).i32(static_cast<int32_t>(0x80112233u)).i32(1).i32(26);
    expected.i32(1).i32(1).i32(1).i32(2).i32(1).str("Volume").i32(3).i32(4).i32(5).i32(6);
    EXPECT_EQ(bytes, expected.bytes);

    TextPanelItem back;
    QX::KGL::ByteStream in(bytes);
    ASSERT_TRUE(static_cast<PanelItem&>(back).read(in));
    EXPECT_EQ(back.getText(), "Volume");
    EXPECT_EQ(back.getPictureId(), 26);
    EXPECT_EQ(back.getFontId(), 1);
    EXPECT_EQ(back.getBottomMargin(), 6);

    // Version 1: no margins; another version: nothing more.
    Bytes v1(bytes.begin(), bytes.end() - 16);
    // Values are little-endian, so the first byte alone changes the version. The 16 bytes cut off
    // above are the four int32 margins, which then keep their default of 1.
    v1[0] = 1;
    TextPanelItem one;
    QX::KGL::ByteStream in1(v1);
    ASSERT_TRUE(one.read(in1));
    EXPECT_EQ(one.getText(), "Volume");
    EXPECT_EQ(one.getLeftMargin(), 1);
    TextPanelItem other;
    Bytes v7 = bytes;
    v7[0] = 7;
    QX::KGL::ByteStream in7(v7);
    ASSERT_TRUE(other.read(in7));
    EXPECT_EQ(other.getMode(), 0);
    // Only the 4 bytes of the version are consumed; the read still succeeds and the fields keep
    // their defaults.
    EXPECT_EQ(in7.getStorage()->getPosition(), 4);

    int failed = 0;
    // Runs from the empty record to one lacking just its last byte.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TextPanelItem cut;
        QX::KGL::ByteStream s(Bytes(bytes.begin(), bytes.begin() + n));
        if (!cut.read(s)) ++failed;
    }
    EXPECT_EQ(failed, static_cast<int>(bytes.size())) << "every cut record is refused";
    for (size_t i = 0; i < bytes.size(); ++i) {
        Bytes m = bytes;
        m[i] ^= 0xff;
        TextPanelItem flipped;
        QX::KGL::ByteStream s(m);
        // The result is not checked, because some changes, such as one in the colour, still leave
        // a valid record. What must hold is that a changed length never yields a text longer than
        // the record.
        flipped.read(s);
        EXPECT_LE(flipped.getText().size(), bytes.size());
    }
}

} // namespace
