// The device context a window hands out while it paints: draws lines and frames with pens, and
// copies whole pictures to the window in one blit. It remembers the pen, brush and font it has
// selected, so that an object that goes away first puts the stock object back.
#pragma once

#include "GdiObjects_WIN32.h"
#include "Picture_UIA.h"

#include <windows.h>

#include <cstdint>
#include <memory>

namespace QX::UIA {

class GDIState;

// One selection of a GDI object by a device context's state.
class GDILink : public GdiListener {
public:
    enum Kind { kPen, kBrush, kFont };
    GDILink(GDIState& state, Kind kind) : mState(state), mKind(kind) {}
    // Selects the stock object (BLACK_PEN, WHITE_BRUSH, ANSI_VAR_FONT) and leaves the object's list.
    void deselect() override;

private:
    GDIState& mState;
    Kind mKind;
};

class GDIState {
public:
    static constexpr uint32_t kNoColour = 0x1000000u;
    static constexpr int kStockTextMode = 21; // left aligned (5), opaque background (0x10)

    GDIState() = default;
    GDIState(const GDIState&) = delete;
    GDIState& operator=(const GDIState&) = delete;
    ~GDIState() { release(); }

    void bind(HDC handle);
    // Puts the device context back to its stock state and unbinds it.
    void release();
    void selectPen(Pen& pen);
    void selectBrush(Brush& brush);
    void selectFont(Font& font);

    GDILink mPenLink{*this, GDILink::kPen};
    GDILink mBrushLink{*this, GDILink::kBrush};
    GDILink mFontLink{*this, GDILink::kFont};
    HDC mHandle = nullptr;
    Pen* mpPen = nullptr;
    uint32_t mPenColour = kNoColour;
    int mRasterOperation = R2_COPYPEN;
    Brush* mpBrush = nullptr;
    uint32_t mBrushColour = kNoColour;
    Font* mpFont = nullptr;
    int mTextMode = kStockTextMode;
    uint32_t mTextColour = kNoColour;
    uint32_t mBackgroundColour = kNoColour;
};

class DeviceContext {
public:
    DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext() = default;

    // Binds the handle: origin (0, 0), stock selection state.
    void attach(HDC handle);
    // Puts back the stock objects and state; answers the handle it was bound to.
    HDC detach();
    HDC getHandle() const { return mHandle; }
    // The paint structure while the window handles WM_PAINT (set and cleared by the window).
    void setPaint(PAINTSTRUCT* paint) { mpPaint = paint; }
    PAINTSTRUCT* getPaint() const { return mpPaint; }
    void setOrigin(int x, int y) {
        mOriginX = x;
        mOriginY = y;
    }
    GDIState& getState() { return *mpState; }

    void drawLine(int x1, int y1, int x2, int y2, Pen& pen);
    // The outline inside the rectangle (right and bottom exclusive); nothing when a side is 1 or less.
    void drawFrame(const RECT& rect, Pen& pen);
    // Copies the paint structure's update area of the picture to the same place in the window;
    // nothing outside a paint event.
    void drawPicture(Picture& picture);
    void selectBrush(Brush& brush) { mpState->selectBrush(brush); }
    void selectFont(Font& font) { mpState->selectFont(font); }

private:
    HDC mHandle = nullptr;
    int mOriginX = 0;
    int mOriginY = 0;
    std::unique_ptr<GDIState> mpState;
    PAINTSTRUCT* mpPaint = nullptr;
};

} // namespace QX::UIA
