// QX::UIA::Picture: a block of 32-bit ARGB pixels (0xAARRGGBB, rows top to bottom) with a drawing
// origin and a clip rectangle, the frame-strip and border description of its base,
// QX::UIA::PictureProperties, and its uncompressed TGA and BMP forms. The drawing operations are
// exact integer arithmetic. Platform-neutral: the device context blits the pixels to a window.
#pragma once

#include "Common/Region_GP.h"
#include "Streams/Stream_GP.h"

#include <cstdint>
#include <memory>

namespace QX::UIA {

class PictureProperties {
public:
    PictureProperties() = default;
    virtual ~PictureProperties() = default;

    virtual void setTransparent(bool transparent) { mTransparent = transparent; }
    virtual void setFramesSideBySide(bool sideBySide) { mFrameLayout = sideBySide ? 2 : 1; }
    virtual void setFrameLayout(int32_t layout) { mFrameLayout = layout; }
    virtual void setFrameCount(int32_t count) { mFrameCount = count; }
    virtual void setTopBottomBorders(bool on) { SetBorderBit(1, on); }
    virtual void setLeftRightBorders(bool on) { SetBorderBit(2, on); }
    virtual void setTopBorder(uint32_t size) { mTop = size; }
    virtual void setBottomBorder(uint32_t size) { mBottom = size; }
    virtual void setLeftBorder(uint32_t size) { mLeft = size; }
    virtual void setRightBorder(uint32_t size) { mRight = size; }
    // The properties record in the stream's byte order: int32 version (written 1, not checked when
    // read), uint8 transparent, int32 frame layout, frame count and border flags, uint32 top,
    // bottom, left and right (33 bytes). A short read shows in the stream's state.
    virtual bool read(QX::GP::Stream& stream);
    virtual bool write(QX::GP::Stream& stream);

    bool isTransparent() const { return mTransparent; }
    int32_t getFrameLayout() const { return mFrameLayout; }
    int32_t getFrameCount() const { return mFrameCount; }
    int32_t getBorderFlags() const { return mBorderFlags; }
    uint32_t getTopBorder() const { return mTop; }
    uint32_t getBottomBorder() const { return mBottom; }
    uint32_t getLeftBorder() const { return mLeft; }
    uint32_t getRightBorder() const { return mRight; }

    static constexpr int kRecordBytes = 33;

protected:
    void SetBorderBit(int32_t bit, bool on) {
        mBorderFlags = on ? (mBorderFlags | bit) : (mBorderFlags & ~bit);
    }

    bool mTransparent = false;
    int32_t mFrameLayout = 1;
    int32_t mFrameCount = 0;
    int32_t mBorderFlags = 0;
    uint32_t mTop = 0;
    uint32_t mBottom = 0;
    uint32_t mLeft = 0;
    uint32_t mRight = 0;
};

class Picture : public PictureProperties {
public:
    // Right and bottom exclusive.
    using Rect = QX::GP::Region::Rect;
    // The rectangle (x, y, width, height) in drawing coordinates; the copy routine takes the source
    // position at the source's own origin.
    using FillRoutine = void (*)(Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                                 uint32_t colour);
    using CopyRoutine = void (*)(Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                                 const Picture& source, int32_t sourceX, int32_t sourceY);

    // No pixels; the routines chosen for this processor.
    Picture();
    ~Picture() override = default;
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;

    // allocate, then the size; the origin goes to (0, 0) and clipping off. False, with no pixels,
    // when the size is negative or the block cannot be had. A new block is zero; a kept block keeps
    // its pixels.
    bool create(int32_t width, int32_t height, bool reallocate = true);
    // The block of width x 4 x height + 40 bytes (the first 40 hold the device context's bitmap
    // header): kept when its size is that, or larger and reallocate is false; else renewed.
    virtual bool allocate(int32_t width, int32_t height, bool reallocate);
    // Frees the block: no pixels, size 0 x 0.
    void clear();

    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    int64_t getBlockSize() const { return mBlockSize; }
    uint32_t* getPixels() { return mPixels; }
    const uint32_t* getPixels() const { return mPixels; }
    // The 40 bytes before the pixels, or null without a block.
    uint8_t* getBitmapInfo() { return mBlock.get(); }
    // The buffer's pixel (x, y), origin and clip not applied; out of range throws std::out_of_range.
    uint32_t getPixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, uint32_t colour);

    // The frame's size by the layout (frame count 0 counts as 1).
    int32_t getFrameWidth() const;
    int32_t getFrameHeight() const;

    // Every pixel of the buffer, no blending, no clip, no origin.
    void fill(uint32_t colour);
    // Rows i and height - 1 - i exchanged.
    void flipVertical();

    void drawHLine(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawVLine(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawHLineUC(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawVLineUC(int32_t x, int32_t y, int32_t length, uint32_t colour);
    // Both end points drawn; every point by the fill rule, inside the clip rectangle only.
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
    void drawLineUC(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
    // Opaque colours are stored, alpha 0 leaves the pixels, other alphas blend with weights a and
    // 256 - a; the blended pixel's alpha byte is 0.
    void fillArea(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    void fillAreaUC(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    // Copies from the source at its own origin; from a transparent source each pixel blends with
    // weights a and 255 - a (alpha 255 stored, 0 skipped), else the rows are copied as they are.
    void copyArea(int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source, int32_t sourceX,
                  int32_t sourceY);
    void copyAreaUC(int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source,
                    int32_t sourceX, int32_t sourceY);
    // One frame of the source (or the part sourceRect names, moved to the frame) at (x, y).
    void drawFrame(int32_t x, int32_t y, const Picture& source, int32_t frame, const Rect* sourceRect);
    // The source with its fixed borders into the destination: corners once, the middle tiled.
    void drawPicture(const Rect& destination, const Picture& source, int32_t frame, const Rect* clip);
    // Channel c becomes min(255, R + (G x B_c + B x A_c) / 255); alpha kept.
    void tint(uint32_t colourA, uint32_t colourB);

    void setClipRect(const Rect& rect);
    void resetClip();
    // Limits rect to the clip rectangle; false (rect empty) when nothing is left. cutX and cutY are
    // 0 or minus the amount the left and top edges moved in.
    bool clipRect(Rect& rect, int32_t& cutX, int32_t& cutY) const;
    void setOrigin(int32_t x, int32_t y);
    void resetOrigin() { setOrigin(0, 0); }
    bool isClipping() const { return mClipping; }
    const Rect& getClipRect() const { return mClip; }
    int32_t getOriginX() const { return mOriginX; }
    int32_t getOriginY() const { return mOriginY; }

    // Uncompressed TGA: the 18-byte header and the image id it announces, then 16-, 24- or 32-bit
    // pixels, rows bottom-up unless the descriptor has bit 0x20. False, with no pixels, for another
    // depth or when the stream holds fewer bytes than the id and the pixels need. With checkTransparency the
    // transparent flag tells whether a pixel is not opaque. Multi-byte values follow the stream's byte order.
    bool readTGA(QX::GP::Stream& stream, bool checkTransparency);
    // An uncompressed 32-bit TGA, rows bottom-up; answers the bytes written (width x height x 4 +
    // 18), or 0, writing nothing, when a side does not fit the header's 16 bits.
    int64_t writeTGA(QX::GP::Stream& stream) const;
    // Uncompressed 24- or 32-bit BMP with the 40-byte info header, bottom-up or (negative height)
    // top-down. False, with no pixels, for another form or when the data is short.
    bool readBMP(QX::GP::Stream& stream);

    // Plain or SSE2 fill and copy routines by the processor features (QX::GP::SystemInfo bits).
    void chooseRoutines(uint32_t features);
    static uint32_t processorFeatures();

    static constexpr int kTgaHeaderBytes = 18;
    static constexpr int kHeaderArea = 40;

private:
    // The clip state that drawPicture saves around its drawing.
    struct ClipState {
        int32_t originX, originY;
        bool clipping;
        Rect clip;
    };
    ClipState saveClip() const { return {mOriginX, mOriginY, mClipping, mClip}; }
    void restoreClip(const ClipState& state);
    // The clip rectangle, or without clipping the buffer's area in drawing coordinates.
    bool limit(Rect& rect, int32_t& cutX, int32_t& cutY) const;
    void plot(int32_t x, int32_t y, uint32_t colour);
    void lineWalk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
    void pieceRow(const Rect& d, int32_t y, int32_t height, const Picture& p, int32_t sx, int32_t sy,
                  int32_t left, int32_t right, int32_t middle);
    void failRead() { clear(); }

    std::unique_ptr<uint8_t[]> mBlock;
    uint32_t* mPixels = nullptr;
    int64_t mBlockSize = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mClipping = false;
    Rect mClip;
    int32_t mOriginX = 0;
    int32_t mOriginY = 0;
    FillRoutine mFill = nullptr;
    CopyRoutine mCopy = nullptr;
};

// The bytes between the storage's position and its end; -1 when it cannot tell.
int64_t RemainingBytes(QX::GP::Stream& stream);

} // namespace QX::UIA
