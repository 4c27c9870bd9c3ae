/*
 * Shows a module's picture, framed or plain, and for the multi-picture module also turns pointer
 * drags and keys into two control positions and a button output. Draw paints the frame number held
 * in mFrame, which UpdateFrame alone changes, on timer events, notifications or RefreshState. A
 * press grabs the mouse and starts a drag that OnMouseMove continues and OnLeftUp or OnFocusLost
 * ends. DragStep hands each point to DragAxis once per axis, and the last pixels, anchors and
 * start values carry over between these calls.
 */
#include "BitmapView.h"

#include "Common/Region_GP.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "ModuleTypeId.h"
#include "PanelPicture.h"
#include "TSModul.h"
#include "ViewParams.h"

#include <algorithm>

// Named, so that the unity build's other views keep their own key constants.
namespace bitmapview {

// Key codes of the form library and the Shift bit of a key event.
constexpr int32_t kKeyPageUp = 0x18;
constexpr int32_t kKeyPageDown = 0x19;
constexpr int32_t kKeyUp = 0x81;
constexpr int32_t kKeyDown = 0x82;
constexpr int32_t kKeyLeft = 0x83;
constexpr int32_t kKeyRight = 0x84;
constexpr int32_t kShiftBit = 0x10000000;
constexpr int32_t kKeyCodeMask = 0xffff;
// A non-negative notification with one of these bits (the redraw of a new index among them) has a
// Picture take its record's frame.
constexpr int32_t kNotifyPictureIndex = 0x14;

TArea Grown(TArea area, int32_t by) {
    area.left -= by;
    area.top -= by;
    area.right += by;
    area.bottom += by;
    return area;
}

} // namespace bitmapview

BitmapView::BitmapView(int32_t panel, TessornKGLControlContainer* parent, BitmapViewData& data)
    : TessornKGLControl<CtrlView>(data.mpModule), mpData(&data) {
    (void)panel;
    (void)parent;
    mStyle = kStyleNoValue | kStyleNoCentre;
    mDoubleClickAsClick = 1;
    GetControl().setAnchor(IsMultiPicture() ? 3 : 1);
}

BitmapView::~BitmapView() = default;

CtrlViewData* BitmapView::GetCtrlViewData() const {
    return mpData;
}

bool BitmapView::IsMultiPicture() const {
    const TSModul* module = GetModule();
    return module != nullptr && ModuleTypeOf(*module) == MT_MultiPicture;
}

bool BitmapView::IsFramed() const {
    return (GetDataFlags() & kFramed) != 0;
}

TBitmapCtrlViewParams* BitmapView::GetParams() const {
    return mpData->mpModule != nullptr ? mpData->Params() : nullptr;
}

IBmp* BitmapView::GetPicture() const {
    const TBitmapCtrlViewParams* params = GetParams();
    return params != nullptr ? params->GetPicture() : nullptr;
}

// --- Layout ---

void BitmapView::LayoutGraphic() {
    // Negative sizes become 0, which gives an empty area that Draw skips. A framed picture moves
    // by two pixels so that its frame fits at the top and left.
    const TPoint size = mpData->GetCtrlSize();
    mGraphicArea = TArea(0, 0, std::max(size.x, 0), std::max(size.y, 0));
    if (IsFramed()) mGraphicArea.Offset(TPoint(2, 2));
    mSideLabel = false;
    mCentreLine = 0;
}

void BitmapView::ComputeBounds() {
    mBounds = mGraphicArea;
    // Needs LayoutGraphic's result: a framed picture of 100 by 50 lies at 2 to 102 and 2 to 52, so
    // the bounds become 104 by 54.
    if (IsFramed()) mBounds = TArea(0, 0, mGraphicArea.right + 2, mGraphicArea.bottom + 2);
}

// --- State ---

bool BitmapView::UpdateFrame() {
    // Frame 0 stands when there are no parameters. The multi-picture module is asked for its frame
    // and told the highest index, 7 for a picture of 8 frames and 0 without a picture. The result
    // tells the callers whether a redraw is due.
    int32_t frame = 0;
    const TBitmapCtrlViewParams* params = GetParams();
    if (IsMultiPicture()) {
        const IBmp* picture = params != nullptr ? params->GetPicture() : nullptr;
        const int32_t highest = picture != nullptr ? std::max(picture->getFrameCount() - 1, 0) : 0;
        GetModule()->GetPictureFrame(frame, highest);
    } else if (params != nullptr) {
        frame = params->GetPictureIndex();
    }
    if (frame == mFrame) return false;
    mFrame = frame;
    return true;
}

void BitmapView::RefreshState() {
    // UpdateFrame comes first in the condition so that mFrame is refreshed for both kinds of
    // module, though only the multi-picture one repaints here.
    if (UpdateFrame() && IsMultiPicture()) GetControl().invalidate(0);
}

int32_t BitmapView::Notify(int32_t code) {
    // The sign is tested first because a negative code such as -1 has these bits set too. The
    // frame is taken before the base class handles the code, so a redraw it starts finds the new
    // one.
    if (code >= 0 && (code & bitmapview::kNotifyPictureIndex) != 0 && !IsMultiPicture()) UpdateFrame();
    return CtrlView::Notify(code);
}

// --- Drawing ---

void BitmapView::Draw(IDrawContext& context, const TArea& update) {
    DrawLabel(context, update);
    const TArea& g = mGraphicArea;
    // The frame lies outside the graphic area, so the test for drawing uses the grown rectangle.
    // The picture itself is tested against its own area below, and an update touching only the
    // frame leaves it out.
    const TArea drawn = IsFramed() ? bitmapview::Grown(g, 2) : g;
    if (g.IsEmpty() || !drawn.Intersects(update)) return;
    if (IsFramed()) {
        // The raised frame: light on the top and left, shadowed on the bottom and right.
        DrawEdgeFrame(context, g, Colour(PanelLight), Colour(PanelShadow), Colour(PanelShadow),
                      Colour(PanelLight), 1);
        DrawEdgeFrame(context, g, Colour(PanelLight), Colour(PanelShade), Colour(PanelShade),
                      Colour(PanelLight), 0);
    }
    IBmp* picture = GetPicture();
    if (picture != nullptr && g.Intersects(update)) context.DrawBitmapInRect(g, picture, mFrame, nullptr);
}

// --- Mouse and keys ---

void BitmapView::DragAxis(int32_t c, int32_t& last, int32_t& anchor, float& start, int32_t extent,
                          bool second) {
    // A pixel already handled on this axis sends nothing, so a purely horizontal move leaves the
    // second control alone.
    if (c == last) return;
    TSModul* module = GetModule();
    if (module == nullptr) return;
    const TBitmapCtrlViewParams* params = GetParams();
    const bool incremental = params != nullptr && params->IsIncremental();
    // One less than the extent lets the last pixel reach exactly 1: in a width of 101, pixel 50
    // gives 0.5 and pixel 100 gives 1.
    const int32_t span = extent - 1;
    double v = 0.0;
    if (!incremental) {
        v = span > 0 ? static_cast<double>(c) / span : 0.0;
    } else {
        // The resolution is the pixel distance for the full range, with the picture's own span in
        // place of 0. Anchor 40, start 0.25 and resolution 200 make pixel 90 give 50 / 200 + 0.25
        // = 0.5.
        const int32_t resolution = second ? module->GetMouseResolution2() : module->GetMouseResolution();
        const int32_t r = resolution != 0 ? resolution : span;
        v = r != 0 ? static_cast<double>(c - anchor) / r + start : start;
    }
    // Written as a negation so that NaN also ends up at 0. At either limit the anchor moves to the
    // current pixel, so in incremental mode turning back changes the value at once instead of
    // first covering the overshoot.
    if (!(v >= 0.0)) {
        v = 0.0;
        start = 0.0f;
        anchor = c;
    } else if (v > 1.0) {
        v = 1.0;
        start = 1.0f;
        anchor = c;
    }
    const int32_t position = ControlPositionOfValue(*module, static_cast<float>(v), second);
    if (second)
        module->SetControlStep2(position);
    else
        module->SetControlStep(position, false, true);
    last = c;
}

void BitmapView::DragStep(int32_t x, int32_t y, int32_t phase) {
    TSModul* module = GetModule();
    if (module == nullptr) return;
    const TBitmapCtrlViewParams* params = GetParams();
    // An incremental press only records where the pointer and both values start, leaving the
    // controls unchanged. Without that mode a press moves them straight to the pointer.
    if (params != nullptr && params->IsIncremental() && phase == kPhaseDown) {
        mAnchorX = x;
        mAnchorY = y;
        mStartX = NormalisedControlValue(*module, false);
        mStartY = NormalisedControlValue(*module, true);
    } else {
        DragAxis(x, mLastX, mAnchorX, mStartX, mGraphicArea.Width(), false);
        DragAxis(y, mLastY, mAnchorY, mStartY, mGraphicArea.Height(), true);
    }
    // The button output follows the positions: 1 after those of the press, 0 after those of the
    // release. Moves leave it as it is.
    if (phase == kPhaseDown)
        module->SetOutputAndSend(kButtonOutput, kButtonOutput, 1.0f);
    else if (phase == kPhaseUp)
        module->SetOutputAndSend(kButtonOutput, kButtonOutput, 0.0f);
}

int32_t BitmapView::OnLeftDown(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftDown(event);
    if (!IsMultiPicture() || !IsLocked()) return common;
    grabMouse();
    mCaptured = true;
    // The vertical position is counted from the bottom so that up means more: in an area from 0 to
    // 100, event y 99 becomes 0 and y 0 becomes 99.
    DragStep(event.x - mGraphicArea.left, mGraphicArea.bottom - event.y - 1, kPhaseDown);
    return 1;
}

int32_t BitmapView::OnMouseMove(QX::UIA::MouseMoveEvent& event) {
    const int32_t common = CtrlView::OnMouseMove(event);
    if (common != 0 || !IsMultiPicture() || !mCaptured) return common;
    DragStep(event.x - mGraphicArea.left, mGraphicArea.bottom - event.y - 1, kPhaseMove);
    return 1;
}

int32_t BitmapView::OnLeftUp(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftUp(event);
    if (!IsMultiPicture()) return common;
    // Kept before the flag is cleared, so that a release without a press taken here runs no drag
    // step.
    const bool held = mCaptured;
    if (mCaptured) {
        mCaptured = false;
        releaseMouseGrab();
    }
    if (!IsLocked()) return common;
    if (held) DragStep(event.x - mGraphicArea.left, mGraphicArea.bottom - event.y - 1, kPhaseUp);
    // Pixels inside the picture count from 0, so -1 lets the next press act even on the pixel
    // where this drag ended.
    mLastX = -1;
    mLastY = -1;
    return 1;
}

int32_t BitmapView::OnFocusLost() {
    CtrlView::OnFocusLost();
    if (!IsMultiPicture()) return 1;
    // Losing the focus sets the button output to 0 whether or not a drag is running, and a running
    // drag ends without a further position.
    if (TSModul* module = GetModule()) module->SetOutputAndSend(kButtonOutput, kButtonOutput, 0.0f);
    if (mCaptured) {
        mCaptured = false;
        releaseMouseGrab();
    }
    mLastX = -1;
    mLastY = -1;
    return 1;
}

int32_t BitmapView::OnKeyDown(QX::UIA::KeyEvent& event) {
    TSModul* module = GetModule();
    if (module == nullptr || !IsMultiPicture() || !IsModuleSelected(*module) || !IsLocked())
        return CtrlView::OnKeyDown(event);
    // Shift turns the page keys from the second control to the first; the arrows ignore it. The
    // mask below removes the Shift bit before the key codes are compared.
    const bool shift = (event.keyValue & bitmapview::kShiftBit) != 0;
    int32_t stepX = 0;
    int32_t stepY = 0;
    switch (event.keyValue & bitmapview::kKeyCodeMask) {
    case bitmapview::kKeyPageUp:
        (shift ? stepX : stepY) = 10;
        break;
    case bitmapview::kKeyPageDown:
        (shift ? stepX : stepY) = -10;
        break;
    case bitmapview::kKeyUp:
        stepY = 1;
        break;
    case bitmapview::kKeyDown:
        stepY = -1;
        break;
    case bitmapview::kKeyLeft:
        stepX = -1;
        break;
    case bitmapview::kKeyRight:
        stepX = 1;
        break;
    default:
        return 0;
    }
    if (stepX != 0) module->SetControlStep(module->StepPosition(stepX), true, false);
    if (stepY != 0) module->SetControlStep2(module->StepPosition2(stepY));
    // The key still reaches the panel.
    return 0;
}

// --- Form library ---

void BitmapView::attach(QX::KGL::Form* form) {
    TessornKGLControl<CtrlView>::attach(form);
    // Only the multi-picture module's frame has to be polled; the plain picture takes its frame in
    // Notify.
    if (form != nullptr && IsMultiPicture() && !mTimerJoined) {
        subscribeTimer(0, 0);
        mTimerJoined = true;
    }
}

void BitmapView::detach() {
    if (mTimerJoined) unsubscribeTimer(0);
    mTimerJoined = false;
    TessornKGLControl<CtrlView>::detach();
}

int BitmapView::handleEvent(int code, void* record) {
    // The kind is tested before UpdateFrame, and a redraw is sent only when the frame changed.
    // Notify does not read the frame again for this kind.
    if (code == QX::UIA::kEventTimer && IsMultiPicture() && UpdateFrame())
        Notify(TBitmapCtrlViewParams::kRefreshRedraw);
    return TessornKGLControl<CtrlView>::handleEvent(code, record);
}

bool BitmapView::isTransparent() const {
    const IBmp* picture = GetPicture();
    // A label makes the control transparent even when its picture is opaque.
    if (mLabelArea.IsEmpty() && picture != nullptr) return picture->isTransparent();
    return true;
}

bool BitmapView::getOpaqueRegion(QX::GP::Region& out) const {
    out.clear();
    const IBmp* picture = GetPicture();
    // With nothing opaque to report, the region is an empty rectangle and the call still returns
    // true.
    if (mGraphicArea.IsEmpty() || picture == nullptr || picture->isTransparent()) {
        out.setRect(QX::GP::Region::Rect{});
        return true;
    }
    TArea area = IsFramed() ? bitmapview::Grown(mGraphicArea, 2) : mGraphicArea;
    // The area is relative to the control, so the control's own position is added; the frame
    // counts as opaque along with the picture.
    area.Offset(TPoint(getRect().left, getRect().top));
    out.setRect(QX::GP::Region::Rect{area.left, area.top, area.right, area.bottom});
    return true;
}
