/*
 * Turns a mouse press on a locked panel into two control steps for the module and draws the frame
 * that matches the module's answer. A press takes the mouse grab and sends kPressed; mouse release
 * and loss of focus both end in EndPress, which sends kReleased. The view itself stores only
 * whether it is held, while the on or off half of the frame is read from the module at each draw.
 * LayoutGraphic has to fetch the picture before a frame can show.
 */
#include "ButtonView.h"

#include "Control_KGL.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "IDrawContext.h"
#include "PanelPicture.h"
#include "SharedBmp.h"
#include "TSModul.h"

#include <algorithm>

namespace {

// The button modes of the module.
constexpr int32_t kTrigger = 1;
constexpr int32_t kGate = 2;
constexpr int32_t kToggle = 3;

} // namespace

ButtonView::ButtonView(int32_t panel, TessornKGLControlContainer* parent, ButtonViewData& data)
    : TessornKGLControl<CtrlView>(data.mpModule), mpData(&data) {
    (void)panel;
    (void)parent;
    GetControl().setAnchor(kAnchor);
}

ButtonView::~ButtonView() = default;

CtrlViewData* ButtonView::GetCtrlViewData() const {
    return mpData;
}

// The on state adds 1 and the held state adds 2, so a gate at 64 while held gives 1 + 2 = 3, and
// at 63 when not held gives 0. A trigger ignores the position, so it shows only frames 0 and 2.
int32_t ButtonView::FrameFor(int32_t mode, int32_t position, bool pressed) {
    switch (mode) {
    case kTrigger:
        return pressed ? 2 : 0;
    case kGate:
    case kToggle:
        return (position >= kPressed ? 1 : 0) + (pressed ? 2 : 0);
    default:
        return -1;
    }
}

int32_t ButtonView::GetShownFrame() const {
    const TSModul* module = GetModule();
    if (module == nullptr) return -1;
    return FrameFor(module->GetButtonMode(), module->GetDisplayValue(), mPressed);
}

void ButtonView::LayoutGraphic() {
    const int32_t size = std::clamp(GetSizeClass() / 2, 0, 2);
    TSModul* module = GetModule();
    const void* client = module != nullptr && OwningInstrument(*module) != nullptr
                             ? static_cast<const void*>(OwningInstrument(*module))
                             : static_cast<const void*>(module);
    mpPicture = TBmpManager::GetTintedPicture(kPictures[size], client, Colour(PanelBack), Colour(Indicator));
    int32_t w = 0;
    int32_t h = 0;
    if (mpPicture != nullptr) {
        mpPicture->setFrameCount(kFrames);
        mpPicture->setTransparent(true);
        w = mpPicture->getFrameWidth();
        h = mpPicture->getFrameHeight();
    }
    mGraphicArea = TArea(0, 0, w, h);
    if (GetSizeClass() == kSizeMedium) mGraphicArea.OffsetX(2);
}

void ButtonView::Draw(IDrawContext& context, const TArea& update) {
    DrawLabel(context, update);
    if ((GetDataFlags() & CtrlViewData::kNoGraphic) == 0 && mGraphicArea.Intersects(update) &&
        mpPicture != nullptr) {
        const int32_t frame = GetShownFrame();
        if (frame >= 0) context.DrawBitmap(mpPicture, mGraphicArea.TopLeft(), frame, nullptr);
    }
    if (GetModule() != nullptr) DrawValueBox(context, update, GetModule()->GetControlValue());
}

int32_t ButtonView::OnLeftDown(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftDown(event);
    if (!IsLocked() || !mGraphicArea.Contains(TPoint(event.x, event.y)) || GetModule() == nullptr)
        return common;
    grabMouse();
    mCaptured = true;
    // Set before the step is sent, so that GetShownFrame already counts the press if the module's
    // change leads to a redraw.
    mPressed = true;
    GetModule()->SetControlStep(kPressed, true, false);
    Notify(kNotifyState);
    return 1;
}

int32_t ButtonView::OnLeftUp(QX::UIA::MouseButtonEvent& event) {
    const int32_t common = CtrlView::OnLeftUp(event);
    if (!IsLocked()) {
        // The panel was unlocked during the press: the release still goes out.
        if (mPressed || mCaptured) EndPress();
        return common;
    }
    EndPress();
    return 1;
}

int32_t ButtonView::OnFocusLost() {
    CtrlView::OnFocusLost();
    EndPress();
    return 1;
}

// Each flag is cleared before the call it guards, so a nested call, for instance from a focus
// event during releaseMouseGrab, cannot send the release twice. With no press under way it does
// nothing, which lets OnLeftUp and OnFocusLost call it without a check.
void ButtonView::EndPress() {
    if (mCaptured) {
        mCaptured = false;
        releaseMouseGrab();
    }
    if (!mPressed) return;
    mPressed = false;
    if (GetModule() != nullptr) GetModule()->SetControlStep(kReleased, true, false);
    Notify(kNotifyState);
}
