/*
 * Draws lines, frames and pictures on a borrowed device context and tracks what is selected into
 * it. DeviceContext adds its origin to line and frame coordinates and leaves selection to
 * GDIState, which skips repeated selections and registers a GDILink with each pen, brush or font
 * it selects. Through that link an object can have itself replaced by a stock object. Drawing
 * belongs between attach and detach, since detach restores the context and forgets the handle.
 */
#include "DeviceContext_WIN32.h"

#include <cstring>
#include <utility>

namespace QX::UIA {

// GDI does not delete a pen or brush properly while it is selected, so the stock object goes in
// before the link leaves the object's list. With nothing selected the call does nothing.
void GDILink::deselect() {
    GDIState& s = mState;
    switch (mKind) {
    case kPen:
        if (s.mpPen == nullptr) return;
        if (s.mHandle != nullptr) SelectObject(s.mHandle, GetStockObject(BLACK_PEN));
        s.mpPen->removeListener(this);
        s.mpPen = nullptr;
        s.mPenColour = GDIState::kNoColour;
        break;
    case kBrush:
        if (s.mpBrush == nullptr) return;
        if (s.mHandle != nullptr) SelectObject(s.mHandle, GetStockObject(WHITE_BRUSH));
        s.mpBrush->removeListener(this);
        s.mpBrush = nullptr;
        s.mBrushColour = GDIState::kNoColour;
        break;
    case kFont:
        if (s.mpFont == nullptr) return;
        if (s.mHandle != nullptr) SelectObject(s.mHandle, GetStockObject(ANSI_VAR_FONT));
        s.mpFont->removeListener(this);
        s.mpFont = nullptr;
        break;
    }
}

void GDIState::bind(HDC handle) {
    mHandle = handle;
    mTextColour = kNoColour;
    mBackgroundColour = kNoColour;
    mRasterOperation = R2_COPYPEN;
    mTextMode = kStockTextMode;
}

void GDIState::release() {
    if (mHandle != nullptr) {
        if (mRasterOperation != R2_COPYPEN) SetROP2(mHandle, R2_COPYPEN);
        if (mTextMode != kStockTextMode) {
            // The stock value 21 is 0x15: 5 in the low four bits for the alignment and 0x10 for
            // the background. Only the part that differs is put back.
            if ((mTextMode & 0x0F) != 5) SetTextAlign(mHandle, TA_LEFT);
            if ((mTextMode & 0x30) != 0x10) SetBkMode(mHandle, OPAQUE);
            mTextMode = kStockTextMode;
        }
    }
    mRasterOperation = R2_COPYPEN;
    mPenLink.deselect();
    mBrushLink.deselect();
    mFontLink.deselect();
    // Cleared last, because the three deselect calls need the handle to select the stock objects.
    mHandle = nullptr;
}

void GDIState::selectPen(Pen& pen) {
    if (mpPen != &pen) {
        if (mpPen != nullptr) mpPen->removeListener(&mPenLink);
        pen.addListener(&mPenLink);
        mpPen = &pen;
        mPenColour = kNoColour;
        SelectObject(mHandle, pen.getHandle());
    }
    // Compared even when the pen is unchanged. Deselecting a pen leaves the raster operation as it
    // was, so after an R2_NOT pen has gone the next R2_COPYPEN pen must still switch it back.
    if (pen.getRasterOperation() != mRasterOperation) {
        SetROP2(mHandle, pen.getRasterOperation());
        mRasterOperation = pen.getRasterOperation();
    }
}

void GDIState::selectBrush(Brush& brush) {
    if (mpBrush == &brush) return;
    if (mpBrush != nullptr) mpBrush->removeListener(&mBrushLink);
    brush.addListener(&mBrushLink);
    mpBrush = &brush;
    mBrushColour = kNoColour;
    SelectObject(mHandle, brush.getHandle());
}

void GDIState::selectFont(Font& font) {
    if (mpFont == &font) return;
    if (mpFont != nullptr) mpFont->removeListener(&mFontLink);
    font.addListener(&mFontLink);
    mpFont = &font;
    SelectObject(mHandle, font.getHandle());
}

DeviceContext::DeviceContext() : mpState(std::make_unique<GDIState>()) {}

void DeviceContext::attach(HDC handle) {
    mHandle = handle;
    mOriginX = mOriginY = 0;
    mpState->bind(handle);
}

HDC DeviceContext::detach() {
    mpState->release();
    return std::exchange(mHandle, nullptr);
}

void DeviceContext::drawLine(int x1, int y1, int x2, int y2, Pen& pen) {
    mpState->selectPen(pen);
    MoveToEx(mHandle, x1 + mOriginX, y1 + mOriginY, nullptr);
    LineTo(mHandle, x2 + mOriginX, y2 + mOriginY);
}

void DeviceContext::drawFrame(const RECT& r, Pen& pen) {
    if (r.right - r.left <= 1 || r.bottom - r.top <= 1) return;
    mpState->selectPen(pen);
    POINT old{};
    const int left = r.left + mOriginX, top = r.top + mOriginY;
    // LineTo leaves out its end point, so the corners are moved in by one: {8, 8, 12, 11} runs
    // from (8, 8) to (11, 10). Each side's missing end is drawn by the next side.
    const int right = r.right - 1 + mOriginX, bottom = r.bottom - 1 + mOriginY;
    MoveToEx(mHandle, left, top, &old);
    LineTo(mHandle, left, bottom);
    LineTo(mHandle, right, bottom);
    LineTo(mHandle, right, top);
    LineTo(mHandle, left, top);
    MoveToEx(mHandle, old.x, old.y, nullptr);
}

void DeviceContext::drawPicture(Picture& picture) {
    if (mpPaint == nullptr) return;
    RECT area = mpPaint->rcPaint;
    // An update area with a zero right or bottom edge is extended to the picture's full size.
    if (area.right == 0 || area.bottom == 0) {
        area.right = picture.getWidth();
        area.bottom = picture.getHeight();
    }
    uint8_t* header = picture.getBitmapInfo();
    if (header == nullptr) return;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = picture.getWidth();
    // A negative height tells GDI that the first row in memory is the top one.
    info.biHeight = -picture.getHeight();
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(picture.getWidth()) * static_cast<DWORD>(picture.getHeight()) * 4;
    info.biXPelsPerMeter = 1000;
    info.biYPelsPerMeter = 1000;
    static_assert(sizeof(info) == Picture::kHeaderArea);
    std::memcpy(header, &info, sizeof(info));
    // The source row counts from the picture's bottom edge: with 16 rows and an update area from 1
    // to 5 it is 16 - 5 = 11.
    SetDIBitsToDevice(mHandle, area.left, area.top, static_cast<DWORD>(area.right - area.left),
                      static_cast<DWORD>(area.bottom - area.top), area.left,
                      picture.getHeight() - area.bottom, 0, static_cast<UINT>(picture.getHeight()),
                      picture.getPixels(), reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
}

} // namespace QX::UIA
