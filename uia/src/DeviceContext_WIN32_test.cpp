// The device context on a memory device context with a 32-bit DIB section: pens, frames, lines,
// picture blits, and GDI objects that tell the device contexts using them before they go away.
#include "CursorManager_WIN32.h"
#include "DeviceContext_WIN32.h"
#include "GdiObjects_WIN32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

namespace {

using namespace QX::UIA;

constexpr int kSize = 16;
constexpr uint32_t kWhite = 0xFFFFFFu;

// A memory device context drawing into 16 x 16 pixels that the test reads (top row first).
class DibFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mDC = CreateCompatibleDC(nullptr);
        ASSERT_NE(mDC, nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kSize;
        // Top-down rows let pixel index the memory as y * kSize + x.
        info.bmiHeader.biHeight = -kSize;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        mBitmap = CreateDIBSection(mDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(mBitmap, nullptr);
        mPixels = static_cast<uint32_t*>(bits);
        // The previous bitmap is kept because TearDown has to select it again before the DIB
        // section can be deleted.
        mOld = SelectObject(mDC, mBitmap);
        for (int i = 0; i < kSize * kSize; ++i)
            mPixels[i] = kWhite;
    }
    void TearDown() override {
        // A bitmap still selected into a device context cannot be deleted, so the order here is
        // deselect, delete the bitmap, delete the context.
        SelectObject(mDC, mOld);
        DeleteObject(mBitmap);
        DeleteDC(mDC);
    }
    uint32_t pixel(int x, int y) {
        // GDI may batch its drawing calls; without the flush the memory could still hold the old
        // pixels.
        GdiFlush();
        // The top byte is not part of the colour and GDI does not keep it meaningful, so
        // comparisons use the low 24 bits.
        return mPixels[y * kSize + x] & 0xFFFFFFu;
    }
    // Collects every pixel that is no longer white, so a test also notices drawing outside the
    // expected place.
    std::set<std::pair<int, int>> changed() {
        std::set<std::pair<int, int>> points;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (pixel(x, y) != kWhite) points.insert({x, y});
        return points;
    }

    HDC mDC = nullptr;
    HBITMAP mBitmap = nullptr;
    HGDIOBJ mOld = nullptr;
    // The memory belongs to the DIB section and goes away with mBitmap.
    uint32_t* mPixels = nullptr;
};

using Points = std::set<std::pair<int, int>>;

TEST_F(DibFixture, FramesOutlineTheirRectangleAndAnInvertLineDrawnTwiceLeavesNoTrace) {
    DeviceContext dc;
    dc.attach(mDC);
    Pen black;
    black.create({0xFF000000u, 1, 0});
    dc.drawFrame({2, 2, 4, 4}, black);
    // The exclusive edges give corners (2, 2) and (3, 3), so the outline of a 2 x 2 rectangle
    // fills it completely.
    EXPECT_EQ(changed(), (Points{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
    dc.drawFrame({6, 1, 7, 9}, black); // 1 wide: nothing
    dc.drawFrame({6, 1, 9, 2}, black); // 1 high: nothing
    EXPECT_EQ(changed().size(), 4u);
    dc.drawFrame({8, 8, 12, 11}, black);
    EXPECT_EQ(pixel(8, 8), 0u);
    EXPECT_EQ(pixel(11, 10), 0u);
    EXPECT_EQ(pixel(9, 9), kWhite); // inside stays
    EXPECT_EQ(pixel(12, 10), kWhite);
    // The second frame covers 4 x 3 pixels, of which 2 x 1 lie inside: 12 - 2 = 10 join the four
    // from before.
    EXPECT_EQ(changed().size(), 4u + 10u);

    Pen invert;
    invert.create({0xFF000000u, 1, 1});
    EXPECT_EQ(invert.getRasterOperation(), R2_NOT);
    dc.setOrigin(1, 0);
    // With the origin at 1 the line covers x 1 to 10, as LineTo leaves out the end point 11.
    // Inverting white gives 0.
    dc.drawLine(0, 14, 10, 14, invert);
    EXPECT_EQ(pixel(1, 14), 0u);
    EXPECT_EQ(pixel(0, 14), kWhite); // the origin moved the line
    dc.drawLine(0, 14, 10, 14, invert);
    // Inverting the same pixels again restores them, which leaves just the two frames.
    EXPECT_EQ(changed().size(), 4u + 10u);
    dc.detach();
    // The invert pen had switched the context to R2_NOT; detach must undo that as well as the pen
    // selection.
    EXPECT_EQ(GetROP2(mDC), R2_COPYPEN);
}

TEST_F(DibFixture, PicturesAreBlittedOnlyInAPaintEventAndOnlyInTheUpdateArea) {
    Picture picture;
    ASSERT_TRUE(picture.create(kSize, kSize));
    // Red holds x and green holds y, so each pixel has its own colour and a shifted or flipped
    // copy shows up. None of them is white.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            picture.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x << 16 | y << 8 | 7));
    DeviceContext dc;
    dc.attach(mDC);
    dc.drawPicture(picture);
    EXPECT_TRUE(changed().empty()) << "outside a paint event";

    PAINTSTRUCT paint{};
    // The area covers columns 2 to 5 and rows 1 to 4. It lies nearer the top than the bottom, so
    // counting source rows from the wrong edge would fail.
    paint.rcPaint = {2, 1, 6, 5};
    dc.setPaint(&paint);
    dc.drawPicture(picture);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 5;
            ASSERT_EQ(pixel(x, y), inside ? (picture.getPixel(x, y) & 0xFFFFFFu) : kWhite) << x << "," << y;
        }
    paint.rcPaint = {0, 0, 0, 0}; // no update rectangle: the whole picture
    dc.drawPicture(picture);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(pixel(x, y), picture.getPixel(x, y) & 0xFFFFFFu) << x << "," << y;
    dc.setPaint(nullptr);
    dc.detach();
}

TEST_F(DibFixture, DetachAndReleasePutTheStockObjectsBack) {
    DeviceContext dc;
    dc.attach(mDC);
    Pen pen;
    pen.create({0xFF0000FFu, 1, 2});
    Brush brush;
    brush.create(0xFF102030u);
    // Drawing is what selects the pen and its raster operation; creating the pen does not touch
    // the context.
    dc.drawLine(0, 0, 3, 0, pen);
    dc.selectBrush(brush);
    EXPECT_EQ(GetCurrentObject(mDC, OBJ_PEN), pen.getHandle());
    EXPECT_EQ(GetROP2(mDC), R2_XORPEN);
    EXPECT_NE(pen.firstListener(), nullptr);

    // A brush that goes away first tells the device context.
    brush.release();
    // The brush reached the context through its listener, which selected the stock brush and
    // cleared the state's pointer.
    EXPECT_EQ(GetCurrentObject(mDC, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(dc.getState().mpBrush, nullptr);

    EXPECT_EQ(dc.detach(), mDC);
    EXPECT_EQ(GetCurrentObject(mDC, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetROP2(mDC), R2_COPYPEN);
    EXPECT_EQ(pen.firstListener(), nullptr);
    // Copied first, so that the old handle can still be examined after release.
    const HGDIOBJ handle = pen.getHandle();
    pen.release(); // does not reach the detached device context
    // GetObjectType answers 0 for a handle that is no longer valid, which shows that the pen was
    // really deleted.
    EXPECT_EQ(GetObjectType(handle), 0u);
    EXPECT_EQ(dc.getState().mpPen, nullptr);
}

TEST(GdiObjects, BrushesAndFontsAreMadeAsDescribed) {
    Brush brush;
    LOGBRUSH logBrush{};
    ASSERT_NE(brush.create(0xFF102030u), nullptr);
    ASSERT_EQ(GetObjectA(brush.getHandle(), sizeof(logBrush), &logBrush), static_cast<int>(sizeof(logBrush)));
    EXPECT_EQ(logBrush.lbColor, 0x00302010u); // blue in the high byte

    Font stock;
    ASSERT_TRUE(stock.create({"ANSI Var", 0, 0}));
    EXPECT_TRUE(stock.isStock());
    EXPECT_EQ(stock.getHandle(), GetStockObject(ANSI_VAR_FONT));
    // A refused create must leave the held font as it was, which the next check confirms.
    EXPECT_FALSE(stock.create({"Arial", 12, 1})) << "a font is held already";
    EXPECT_EQ(stock.getHandle(), GetStockObject(ANSI_VAR_FONT));
    stock.release();
    // Releasing a Font that holds a stock object must not end the system's object.
    EXPECT_EQ(GetObjectType(GetStockObject(ANSI_VAR_FONT)), static_cast<DWORD>(OBJ_FONT));

    Font real;
    // The same face name with a height of 14 makes a real font, unlike the zero height above. The
    // combined flags give bold and italic without underline.
    ASSERT_TRUE(real.create({"ANSI Var", 14, 8 | 1 | 2}));
    EXPECT_FALSE(real.isStock());
    LOGFONTA logFont{};
    ASSERT_GT(GetObjectA(real.getHandle(), sizeof(logFont), &logFont), 0);
    EXPECT_STREQ(logFont.lfFaceName, "ANSI Var");
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    EXPECT_TRUE(logFont.lfItalic);
    EXPECT_FALSE(logFont.lfUnderline);
    const HGDIOBJ handle = real.getHandle();
    real.release();
    EXPECT_EQ(GetObjectType(handle), 0u);
    EXPECT_EQ(real.getHandle(), nullptr);
}

TEST(GdiObjects, LibraryResourcesStartOnceAndStop) {
    ASSERT_TRUE(InitGDI());
    // A second start without a stop in between is refused.
    EXPECT_FALSE(InitGDI());
    EXPECT_EQ(GetObjectType(GetMemoryDC()), static_cast<DWORD>(OBJ_MEMDC));
    // The pen and brush caches are set up with it, empty, and cleared at the end.
    for (int cache : {MRUGDIObjects::kPens, MRUGDIObjects::kBrushes}) {
        EXPECT_TRUE(MRUGDIObjects::isInitialised(cache)) << cache;
        EXPECT_EQ(MRUGDIObjects::count(cache), 0) << cache;
    }
    ExitGDI();
    EXPECT_EQ(GetMemoryDC(), nullptr);
    EXPECT_FALSE(MRUGDIObjects::isInitialised(MRUGDIObjects::kPens));
    EXPECT_FALSE(MRUGDIObjects::isInitialised(MRUGDIObjects::kBrushes));

    ASSERT_TRUE(InitDefaultFont());
    EXPECT_EQ(GetDefaultFont().getHandle(), GetStockObject(ANSI_VAR_FONT));
    ExitDefaultFont();
    EXPECT_EQ(GetDefaultFont().getHandle(), nullptr);

    ASSERT_TRUE(CursorManager::init());
    for (int i = 0; i < CursorManager::kCursorCount; ++i)
        EXPECT_NE(CursorManager::get(static_cast<CursorManager::Cursor>(i)), nullptr) << i;
    // System cursors are shared, so loading the same one again answers the same handle.
    EXPECT_EQ(CursorManager::get(CursorManager::kHand), LoadCursorA(nullptr, IDC_HAND));
    CursorManager::exit();
    EXPECT_EQ(CursorManager::get(CursorManager::kArrow), nullptr);
}

} // namespace
