// PicturePreviewControl ("PicturePreview"): every frame of a panel picture side by side in a
// scrollable pane, as the picture properties dialog previews an animation. The frames stand in a
// grid with a gap of 5 pixels between them and a margin of 5 around them (each only along an axis
// that holds more than one frame). Frames narrower than high start as one row and gain rows while
// the next row still fits the pane's height; other frames start as one column and gain columns
// while the next still fits its width. Every invalidate lays the grid out again from the picture.
//
// The picture is not owned: whoever shows it sets it again (or null) when it changes or goes.
// Platform-neutral; UI thread only.
#pragma once

#include "ScrollablePaneControl_KGL.h"

#include <cstdint>

class IBmp;

class PicturePreviewControl : public QX::KGL::ScrollablePaneControl {
public:
    static constexpr int32_t kGap = 5;
    static constexpr uint32_t kDefaultBackground = 0xffb0b0b0u;

    static const char* GetTypeName() { return "PicturePreview"; }
    static QX::KGL::Control* Create();
    // Registers the type with the form library once per start of the library.
    static void Register();

    PicturePreviewControl() = default;

    // Stores the picture (null: none) and lays the grid out again.
    void SetPicture(IBmp* picture);
    IBmp* GetPicture() const { return mpPicture; }
    void SetBackgroundColour(uint32_t argb) { mBackground = argb; }
    uint32_t GetBackgroundColour() const { return mBackground; }

    // The pane's invalidate, after the grid is laid out from the picture.
    void invalidate(uint32_t flags) override;
    // The background (when not fully transparent), the bars, then the frames inside the viewport.
    void drawContent(QX::UIA::Picture& picture) override;
    // One frame's size with one frame; else the grid with its gaps and margins (at most the
    // largest 32-bit value).
    void getContentSize(int32_t& widthOut, int32_t& heightOut) override;

    int32_t GetFrameCount() const { return mFrameCount; }
    int32_t GetFrameWidth() const { return mFrameWidth; }
    int32_t GetFrameHeight() const { return mFrameHeight; }
    int32_t GetRows() const { return mRows; }
    int32_t GetColumns() const { return mColumns; }
    // Where the first frame's top-left corner lands in form coordinates with the current scroll
    // position.
    void GetFirstFrameOrigin(int32_t& x, int32_t& y);

private:
    void LayOut();

    IBmp* mpPicture = nullptr;
    int32_t mFrameCount = 1;
    int32_t mFrameWidth = 1;
    int32_t mFrameHeight = 1;
    int32_t mRows = 1;
    int32_t mColumns = 1;
    uint32_t mBackground = kDefaultBackground;
};
