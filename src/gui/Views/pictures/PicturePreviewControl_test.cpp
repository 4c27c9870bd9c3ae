// The preview's frame grid by the picture's frames and the pane's size, and its drawing.
#include "PicturePreviewControl.h"

#include "PanelPicture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A picture of `count` frames of w x h, side by side or stacked; frame i filled with colours[i].
std::unique_ptr<IBmp> MakeFrames(int32_t count, int32_t w, int32_t h, bool sideBySide,
                                 const uint32_t* colours = nullptr) {
    auto made = std::make_unique<IBmp>();
    IBmp& picture = *made;
    const int32_t n = std::max(1, count);
    EXPECT_TRUE(picture.create(sideBySide ? w * n : w, sideBySide ? h : h * n));
    picture.setFrameCount(count);
    picture.setFramesSideBySide(sideBySide);
    if (colours != nullptr)
        for (int32_t i = 0; i < n; ++i)
            picture.fillArea(sideBySide ? i * w : 0, sideBySide ? 0 : i * h, w, h, colours[i]);
    return made;
}

TEST(PicturePreviewControl, LaysTheFramesOutInTheGridThatFitsThePane) {
    // The pane's border is 3 pixels: a rectangle 6 larger than the viewport each way.
    const struct Case {
        const char* what;
        int32_t count, w, h;
        bool sideBySide;
        QX::KGL::Rect rect;
        int32_t rows, columns, contentW, contentH;
    } cases[] = {
        {"one frame, no margin", 1, 30, 20, false, {0, 0, 206, 106}, 1, 1, 30, 20},
        {"a count of 0 is one frame", 0, 30, 20, true, {0, 0, 206, 106}, 1, 1, 30, 20},
        {"narrow frames: a second row fits, a third does not",
         10,
         20,
         40,
         true,
         {0, 0, 306, 106},
         2,
         5,
         130,
         95},
        {"wide frames: three columns of two rows", 4, 50, 10, false, {0, 0, 206, 106}, 2, 3, 170, 35},
        {"square frames grow columns", 3, 10, 10, true, {0, 0, 206, 106}, 1, 3, 50, 10},
        {"no room for a second row", 3, 10, 60, false, {0, 0, 206, 106}, 1, 3, 50, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<IBmp> picture = MakeFrames(c.count, c.w, c.h, c.sideBySide);
        PicturePreviewControl preview;
        preview.layout(c.rect);
        preview.SetPicture(picture.get());
        EXPECT_EQ(preview.GetRows(), c.rows);
        EXPECT_EQ(preview.GetColumns(), c.columns);
        int32_t w = 0, h = 0;
        preview.getContentSize(w, h);
        EXPECT_EQ(w, c.contentW);
        EXPECT_EQ(h, c.contentH);
    }
}

TEST(PicturePreviewControl, WithoutAPictureEverythingIsOne) {
    std::unique_ptr<IBmp> picture = MakeFrames(4, 50, 10, false);
    PicturePreviewControl preview;
    preview.layout({0, 0, 206, 106});
    preview.SetPicture(picture.get());
    ASSERT_EQ(preview.GetColumns(), 3);
    preview.SetPicture(nullptr);
    EXPECT_EQ(preview.GetFrameCount(), 1);
    EXPECT_EQ(preview.GetRows(), 1);
    EXPECT_EQ(preview.GetColumns(), 1);
    EXPECT_EQ(preview.GetFrameWidth(), 1);
}

// A huge frame count from a damaged picture: the content size stays within 32 bits and the
// drawing only visits the visible frames.
TEST(PicturePreviewControl, AHugeFrameCountStaysBounded) {
    std::unique_ptr<IBmp> picture = MakeFrames(1, 64, 64, true);
    picture->setFrameCount(2000000000);
    PicturePreviewControl preview;
    preview.layout({0, 0, 206, 106});
    preview.SetPicture(picture.get());
    int32_t w = 0, h = 0;
    preview.getContentSize(w, h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    QX::UIA::Picture target;
    ASSERT_TRUE(target.create(206, 106));
    preview.drawContent(target);
}

TEST(PicturePreviewControl, DrawsTheFramesCentredOnItsBackground) {
    const uint32_t colours[] = {0xffff0000u, 0xff0000ffu};
    // Two frames of 10 x 20: one row would be 35 x 20, two rows (1 column) fit: 10 x 55.
    std::unique_ptr<IBmp> picture = MakeFrames(2, 10, 20, true, colours);
    const struct Case {
        uint32_t background;
        uint32_t gap; // the pixel between the frames
        uint32_t corner;
    } cases[] = {{PicturePreviewControl::kDefaultBackground, 0xffb0b0b0u, 0xffb0b0b0u},
                 {0x00123456u, 0xff000000u, 0xff000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        PicturePreviewControl preview;
        preview.SetBackgroundColour(c.background);
        preview.layout({0, 0, 106, 106});
        preview.SetPicture(picture.get());
        ASSERT_EQ(preview.GetRows(), 2);
        ASSERT_EQ(preview.GetColumns(), 1);
        QX::UIA::Picture target;
        ASSERT_TRUE(target.create(106, 106));
        target.fill(0xff000000u);
        preview.drawContent(target);
        // Centred in the 100 x 100 viewport at (3, 3), with the 5-pixel margin along the rows.
        int32_t x = 0, y = 0;
        preview.GetFirstFrameOrigin(x, y);
        EXPECT_EQ(x, 3 + 45);
        EXPECT_EQ(y, 3 + 22 + 5);
        EXPECT_EQ(target.getPixel(x, y), colours[0]);
        EXPECT_EQ(target.getPixel(x + 9, y + 19), colours[0]);
        EXPECT_EQ(target.getPixel(x + 5, y + 22), c.gap);
        EXPECT_EQ(target.getPixel(x, y + 25), colours[1]);
        EXPECT_EQ(target.getPixel(x + 9, y + 44), colours[1]);
        EXPECT_EQ(target.getPixel(5, 5), c.corner);
    }
}

} // namespace
