/*
 * Checks the registered cursors pixel by pixel. Each handle is read back through GDI into a plain
 * image of its mask bits, and the test then samples single points of that image. The points shared
 * by all three cursors are checked first, then those where their marks differ.
 */
#include "Cursors_WIN32.h"

#include "DragDrop_UIA.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A monochrome cursor's pixel: 'X' black, '.' white, ' ' transparent, '?' inverted.
struct CursorImage {
    int hotX = -1, hotY = -1, width = 0, height = 0;
    bool monochrome = false;
    std::vector<unsigned char> bits; // AND rows then XOR rows, 4 bytes a row
    char at(int x, int y) const {
        // Rows are 4 bytes with the leftmost pixel in the highest bit: (9, 17) reads byte 69, bit
        // 6 for AND, and byte 197, bit 6 for XOR, 32 rows further down.
        auto bit = [&](int row) { return (bits[static_cast<size_t>(row * 4 + x / 8)] >> (7 - x % 8)) & 1; };
        const int andBit = bit(y), xorBit = bit(y + 32);
        return andBit ? (xorBit ? '?' : ' ') : (xorBit ? '.' : 'X');
    }
};

CursorImage Read(HCURSOR cursor) {
    CursorImage image;
    ICONINFO info = {};
    // On failure the hot spot stays at -1 and the bits stay empty, which the test's expectations
    // reject.
    if (!GetIconInfo(cursor, &info)) return image;
    image.hotX = static_cast<int>(info.xHotspot);
    image.hotY = static_cast<int>(info.yHotspot);
    // Without a colour bitmap the mask holds both halves, so a 32-pixel cursor reports a height of
    // 64.
    image.monochrome = info.hbmColor == nullptr;
    BITMAP bitmap = {};
    GetObjectA(info.hbmMask, sizeof(bitmap), &bitmap);
    image.width = bitmap.bmWidth;
    image.height = bitmap.bmHeight;
    if (bitmap.bmWidth == 32 && bitmap.bmHeight == 64 && bitmap.bmWidthBytes == 4) {
        image.bits.resize(4 * 64);
        GetBitmapBits(info.hbmMask, 4 * 64, image.bits.data());
    }
    // GetIconInfo makes new bitmaps that the caller must delete.
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return image;
}

TEST(ProgramCursors, ThreeMonochromeArrowsWithTheirItemAndDropMarks) {
    ASSERT_TRUE(RegisterCursors());
    std::vector<CursorImage> images;
    for (HCURSOR cursor : {gDragItemCursor, gDropAcceptCursor, gDropRefuseCursor}) {
        images.push_back(Read(cursor));
        const CursorImage& image = images.back();
        EXPECT_EQ(image.hotX, 0);
        EXPECT_EQ(image.hotY, 0);
        EXPECT_TRUE(image.monochrome);
        ASSERT_EQ(image.width, 32);
        ASSERT_EQ(image.height, 64);
        // at() indexes without a bounds check, so the bits must be there before the first sample.
        ASSERT_FALSE(image.bits.empty());
        EXPECT_EQ(image.at(0, 0), 'X');  // the tip of the arrow
        EXPECT_EQ(image.at(3, 5), '.');  // inside the arrow
        EXPECT_EQ(image.at(31, 0), ' '); // beside it
        EXPECT_EQ(image.at(9, 17), 'X'); // the dragged item's corner
    }
    // The mark in the box: nothing in the plain one, a plus, a cross.
    struct Case {
        // (24, 24) is the centre, black in both marks; (21, 24) lies on the plus's arm only, (21,
        // 21) and (27, 21) on the cross's diagonals only.
        int x, y;
        char item, accept, refuse;
    } cases[] = {
        {24, 24, ' ', 'X', 'X'}, {21, 24, ' ', 'X', '.'}, {21, 21, ' ', '.', 'X'}, {27, 21, ' ', '.', 'X'}};
    for (const Case& c : cases) {
        EXPECT_EQ(images[0].at(c.x, c.y), c.item) << c.x << "," << c.y;
        EXPECT_EQ(images[1].at(c.x, c.y), c.accept) << c.x << "," << c.y;
        EXPECT_EQ(images[2].at(c.x, c.y), c.refuse) << c.x << "," << c.y;
    }
    UnregisterCursors();
    EXPECT_EQ(gDropAcceptCursor, nullptr);
}

} // namespace
