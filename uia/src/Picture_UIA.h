// QX::UIA::Picture: a block of 32-bit ARGB pixels (0xAARRGGBB, rows top to bottom) with the
// frame-strip and border description of its base, QX::UIA::PictureProperties, read from and written
// to uncompressed TGA images. Platform-neutral: no drawing surface of the window system is involved.
#pragma once

#include "Streams/Stream_GP.h"

#include <cstdint>
#include <vector>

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
    Picture() = default;
    ~Picture() override = default;

    // Makes the pixel block width x height (contents zero); false, with no pixels, when the size is
    // negative or the memory cannot be had.
    bool create(int32_t width, int32_t height);
    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    uint32_t* getPixels() { return mPixels.data(); }
    const uint32_t* getPixels() const { return mPixels.data(); }
    uint32_t getPixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, uint32_t colour);
    void fill(uint32_t colour);
    // Rows i and height - 1 - i exchanged.
    void flipVertical();

    // Reads an uncompressed TGA image: the 18-byte header, then 16-, 24- or 32-bit pixels, rows
    // bottom-up unless the descriptor has bit 0x20. False for another depth, and, before anything
    // is allocated, when the stream's storage holds fewer bytes than width x height pixels need
    // (the picture then stays as it was). With checkTransparency the transparent flag tells whether
    // a pixel is not opaque. Multi-byte values follow the stream's byte order.
    bool readTGA(QX::GP::Stream& stream, bool checkTransparency);
    // Writes the picture as an uncompressed 32-bit TGA image, rows bottom-up; answers the bytes
    // written (width x height x 4 + 18).
    int64_t writeTGA(QX::GP::Stream& stream) const;

    static constexpr int kTgaHeaderBytes = 18;

private:
    std::vector<uint32_t> mPixels;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// The bytes between the storage's position and its end; -1 when it cannot tell.
int64_t RemainingBytes(QX::GP::Stream& stream);

} // namespace QX::UIA
