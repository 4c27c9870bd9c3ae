/*
 * Holds the base display record of a panel control and ties it to one module, which is used
 * without a null check and so must outlive the record. The constructor enters the record in the
 * module's slot, and Release deletes it once no holder is left. Read follows the module's file
 * version, while Write has a single layout of colours and frame style. Changes of label, colour
 * and display word reach the panel views through NotifyViews; the picture setters and
 * SetBackgroundColour send no refresh.
 */
#include "ViewParams.h"

#include "SharedBmp.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TSModul.h"
#include "ViewParamsStream.h"

#include <algorithm>

using namespace viewstream;

TCtrlViewParams::TCtrlViewParams(TSModul* module)
    : mpForeground(std::make_unique<uint32_t>(0xffffe0e0u)),
      mpSecond(std::make_unique<uint32_t>(0xffffffffu)),
      mpBackground(std::make_unique<uint32_t>(0xff404040u)), mpModule(module) {
    mpModule->mpCtrlViewParams = this;
}

TCtrlViewParams::~TCtrlViewParams() {
    // A newer record may have taken the slot in the meantime; clearing it without this check would
    // detach that one.
    if (mpModule->mpCtrlViewParams == this) mpModule->mpCtrlViewParams = nullptr;
    TBmpManager::UnregisterClient(mpPicture1, mpModule);
    TBmpManager::UnregisterClient(mpPicture2, mpModule);
}

namespace {

// The picture of the other record's picture path, registered for this module; the old one is left.
void TakePicture(IBmp*& field, const IBmp* other, TSModul* module) {
    // The new picture is fetched before the old one is left, so a picture that both records share
    // keeps a client throughout.
    IBmp* picture = TBmpManager::GetPicture(TBmpManager::GetPicturePath(other), module);
    TBmpManager::UnregisterClient(field, module);
    field = picture;
}

} // namespace

// Colours are copied by value into the existing cells, so pointers handed out by GetColourCell
// stay valid. The label, the holder count and the old layout are not copied.
void TCtrlViewParams::CopyFrom(const TCtrlViewParams& other) {
    *mpForeground = *other.mpForeground;
    *mpSecond = *other.mpSecond;
    *mpBackground = *other.mpBackground;
    mFrameStyle = other.mFrameStyle;
    mOption1 = other.mOption1;
    mDisplayWord = other.mDisplayWord;
    mOption2 = other.mOption2;
    TakePicture(mpPicture1, other.mpPicture1, mpModule);
    TakePicture(mpPicture2, other.mpPicture2, mpModule);
}

int32_t TCtrlViewParams::FileVersion() const {
    return mpModule->mFileVersion;
}

void TCtrlViewParams::Write(TInOut& out) const {
    WriteColour(out, *mpForeground);
    WriteColour(out, *mpSecond);
    WriteColour(out, *mpBackground);
    WriteInt(out, mFrameStyle);
}

// The two version ranges overlap: a file of version 307 has only the placement, 308 to 312 have
// the placement and then the colours, and 313 onwards only the colours.
void TCtrlViewParams::Read(TInOut& in) {
    const int32_t v = FileVersion();
    // Reset first, so that a placement from an earlier read is not applied again.
    mOldLayout = TOldPanelLayout();
    if (v <= 312) {
        TPoint size, a, b;
        in >> size >> a >> b;
        CheckRead(in);
        mOldLayout.hasPlacement = true;
        mOldLayout.size = size;
        mOldLayout.positionA = a;
        mOldLayout.positionB = b;
    }
    if (v >= 308) {
        // Read into locals, so that data ending early leaves the colours and the frame style as
        // they were.
        const uint32_t foreground = ReadColour(in);
        const uint32_t second = ReadColour(in);
        const uint32_t background = ReadColour(in);
        mFrameStyle = ReadInt(in);
        *mpForeground = foreground;
        *mpSecond = second;
        *mpBackground = background;
    }
}

void TCtrlViewParams::SetLabel(const TStr& text) {
    if (text == mLabel) return;
    mLabel = text;
    NotifyViews(kRefreshLabel);
}

uint32_t TCtrlViewParams::GetMarkColour() const {
    return *mpForeground | 0xff000000u;
}

void TCtrlViewParams::SetBackgroundColour(const uint32_t* cell) {
    if (cell != nullptr) *mpBackground = *cell;
}

// The cell itself is returned, so a write through the pointer changes the record without a
// refresh; SetColour does both.
uint32_t* TCtrlViewParams::GetColourCell(int32_t kind) {
    switch (kind) {
    case 0:
        return mpForeground.get();
    case 1:
        return mpSecond.get();
    case 2:
        return mpBackground.get();
    default:
        return nullptr;
    }
}

uint32_t* TCtrlViewParams::GetInstrumentColourCell(int32_t kind) {
    if (mpModule->mpInstr == nullptr) return nullptr;
    PanelColours& colours = mpModule->mpInstr->GetColours();
    switch (kind) {
    case 0:
        return colours.Cell(PCC_GraphLine);
    case 1:
        return colours.Cell(PCC_GraphFill);
    case 2:
        return colours.Cell(PCC_GraphBack);
    default:
        return nullptr;
    }
}

void TCtrlViewParams::SetColour(int32_t kind, const uint32_t* cell) {
    uint32_t* own = GetColourCell(kind);
    if (own == nullptr || cell == nullptr || *own == *cell) return;
    *own = *cell;
    NotifyViews(kRefreshColours);
}

bool TCtrlViewParams::SetPicture(IBmp* picture) {
    // Without this check the same picture would lose its client before it is registered again.
    if (picture == mpPicture1) return false;
    TBmpManager::UnregisterClient(mpPicture1, mpModule);
    mpPicture1 = picture;
    TBmpManager::RegisterClient(picture, mpModule);
    return true;
}

void TCtrlViewParams::SetSecondPicture(IBmp* picture) {
    if (picture == mpPicture2) return;
    TBmpManager::UnregisterClient(mpPicture2, mpModule);
    mpPicture2 = picture;
    TBmpManager::RegisterClient(picture, mpModule);
}

void TCtrlViewParams::ReadPicture(TInOut& in, IBmp*& field) {
    IBmp* picture = TBmpManager::ReadPictureRef(in, mpModule);
    TBmpManager::UnregisterClient(field, mpModule);
    field = picture;
}

void TCtrlViewParams::SetDisplayWord(int32_t value) {
    mDisplayWord = value;
    NotifyViews(kRefreshRedraw);
}

void TCtrlViewParams::DrawFrame(IBmp* picture, int32_t x, int32_t y, int32_t width, int32_t height,
                                uint32_t fill, uint32_t light, uint32_t dark) {
    if (picture == nullptr || width <= 0 || height <= 0) return;
    const int64_t pictureWidth = picture->GetWidth();
    const int64_t pictureHeight = picture->GetHeight();
    // Stores a colour into the rectangle [x0, x1) x [y0, y1) clipped to the picture.
    auto paint = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
        x0 = std::max<int64_t>(x0, 0);
        y0 = std::max<int64_t>(y0, 0);
        x1 = std::min(x1, pictureWidth);
        y1 = std::min(y1, pictureHeight);
        for (int64_t row = y0; row < y1; ++row)
            for (int64_t column = x0; column < x1; ++column)
                picture->setPixel(static_cast<int32_t>(column), static_cast<int32_t>(row), colour);
    };
    // The edges are 64-bit so that x + width cannot overflow for positions near the 32-bit limit.
    const int64_t left = x;
    const int64_t top = y;
    const int64_t right = left + width; // one past the last column
    const int64_t bottom = top + height;
    paint(left, top, right, bottom, fill);
    paint(left, top, right, top + 1, light);
    paint(left, top, left + 1, bottom, light);
    // The dark edges come last and so own the bottom-left and top-right corners. A height of 1
    // keeps its light row, dark only in the last column when the width is at least 2.
    if (height >= 2) paint(left, bottom - 1, right, bottom, dark);
    if (width >= 2) paint(right - 1, top, right, bottom, dark);
}

void TCtrlViewParams::NotifyViews(int32_t code) {
    mpModule->UpdatePanelViews(code);
}

// The record may be gone on return, so a holder must not use it afterwards. With no holder
// counted, a call deletes it as well.
void TCtrlViewParams::Release() {
    if (--mHolderCount <= 0) delete this;
}
