/*
 * Shows a module's text in a read-only edit field embedded in a panel view, with an optional frame
 * drawn behind it. For a multi-text module the timer poll turns input 0 into an index, and a
 * changed index goes through Notify to refresh the field; other modules show their info text.
 * LayoutGraphic must run before ComputeBounds and UpdateChildren, since both build on the graphic
 * area it sets. The field belongs to the hosted form, so mpEdit is null whenever there is no field
 * to update.
 */
#include "TextView.h"

#include "Common/Region_GP.h"
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "ModuleTypeId.h"
#include "TSModul.h"
#include "TessornPanelControls.h"

#include <algorithm>

namespace {

constexpr uint32_t kFieldGrey = 0xffc0c0c0u;
constexpr uint32_t kBlack = 0xff000000u;

} // namespace

TextView::TextView(int32_t panel, TessornKGLControlContainer* parent, TextViewData& data)
    : TimerPolledView<TessornKGLSubFormControl<CtrlView>>(data.mpModule), mpData(&data) {
    (void)panel;
    (void)parent;
    mStyle = kStyleNoValue | kStyleNoCentre;
}

TextView::~TextView() = default;

CtrlViewData* TextView::GetCtrlViewData() const {
    return mpData;
}

bool TextView::IsMultiText() const {
    return GetModule() != nullptr && ModuleTypeOf(*GetModule()) == MT_MultiText;
}

int32_t TextView::StringCount() const {
    // The cast yields null for a module whose control data is of another kind, and such a module
    // counts as having no strings.
    const auto* holder =
        GetModule() != nullptr ? dynamic_cast<TextCtrlData*>(ControlDataOf(*GetModule())) : nullptr;
    return holder != nullptr ? static_cast<int32_t>(std::min<size_t>(holder->mTexts.size(), INT32_MAX)) : 0;
}

int32_t TextView::Frame() const {
    const int32_t frame = GetDataFlags() & CtrlViewData::kFrameMask;
    // Other values of the frame bits draw no frame.
    return frame == TextViewData::kRaisedField || frame == TextViewData::kSunkenBox ? frame : 0;
}

// The upper limit is tested before the conversion, so huge values and infinity never reach it, and
// the negated comparison sends NaN to 0 along with negatives. With 4 strings, 2.7 gives 2, 9 gives
// 3 and -1 gives 0. Without strings the result is -1, which GetShownText turns into an empty text.
int32_t TextView::IndexOf(float value, int32_t count) {
    if (count <= 0) return -1;
    if (value >= static_cast<float>(count)) return count - 1;
    if (!(value >= 0.0f)) return 0;
    return std::clamp(TruncToInt(value), 0, count - 1);
}

std::string TextView::GetShownText() const {
    TSModul* module = GetModule();
    if (module == nullptr) return {};
    if (!IsMultiText()) return ModuleInfo(*module);
    const auto* holder = dynamic_cast<TextCtrlData*>(ControlDataOf(*module));
    // The index was stored by an earlier poll and the list may have shrunk since, so it is checked
    // against the present count.
    if (holder == nullptr || mIndex < 0 || mIndex >= StringCount()) return {};
    return holder->GetEntry(mIndex).GetText();
}

void TextView::UpdateText() {
    if (mpEdit != nullptr) mpEdit->setTextString(GetShownText());
}

int32_t TextView::Notify(int32_t code) {
    // The field gets its text before the base handles the code. Update relies on this to show a
    // new index.
    UpdateText();
    return TimerPolledView<TessornKGLSubFormControl<CtrlView>>::Notify(code);
}

// --- Layout ---

void TextView::LayoutGraphic() {
    CtrlView::LayoutGraphic();
    // An inverted area is reduced to an empty one, so later code never sees a negative width or
    // height.
    mGraphicArea.right = std::max(mGraphicArea.right, mGraphicArea.left);
    mGraphicArea.bottom = std::max(mGraphicArea.bottom, mGraphicArea.top);
    // The area moves right and down by the frame's thickness, 1 or 2 pixels, to leave room for it
    // at the left and top. ComputeBounds adds the same amount at the right and bottom.
    const int32_t frame = Frame();
    if (frame == TextViewData::kSunkenBox)
        mGraphicArea.Offset(TPoint(1, 1));
    else if (frame == TextViewData::kRaisedField)
        mGraphicArea.Offset(TPoint(2, 2));
    mSideLabel = false;
}

// With a raised frame, an area from (2, 2) to (102, 22) gives bounds from (0, 0) to (104, 24).
void TextView::ComputeBounds() {
    const int32_t frame = Frame();
    const TArea& p = mGraphicArea;
    if (frame == TextViewData::kSunkenBox)
        mBounds = TArea(0, 0, p.right + 1, p.bottom + 1);
    else if (frame == TextViewData::kRaisedField)
        mBounds = TArea(0, 0, p.right + 2, p.bottom + 2);
    else
        mBounds = p;
}

void TextView::UpdateChildren() {
    if ((GetDataFlags() & CtrlViewData::kNoValue) != 0) {
        RemoveTextEdit();
        return;
    }
    QX::KGL::Form* hosted = getHostedForm();
    // Without a hosted form there is nowhere to put the field; a later call creates it.
    if (hosted == nullptr) return;
    // The field is created once and then reused; the settings below are applied again on each
    // call, so they follow changed flags and sizes.
    if (mpEdit == nullptr) {
        mpEdit = new TessornPanelTextEdit(this, kTextEditId);
        mpEdit->setOptionFlag(true);
        mpEdit->setReadOnly(true);
        hosted->addControl(mpEdit);
    }
    const TArea& p = mGraphicArea;
    mpEdit->layout({p.left, p.top, p.right, p.bottom});
    // On an unlocked panel a press reaches the view, which selects and moves the control.
    mpEdit->setVisible(IsLocked());
    mpEdit->setHorizontalAlignment((GetDataFlags() & CtrlViewData::kStyleMask) >> 16);
    const int32_t frame = Frame();
    mpEdit->setFont(frame == TextViewData::kSunkenBox ? kSunkenFont : kPlainFont);
    // An unframed text gets no vertical margin. A framed one gets 1 pixel, or 2 when the area is
    // higher than kTallArea.
    const int32_t margin = frame == 0 ? 0 : p.Height() > kTallArea ? 2 : 1;
    mpEdit->setTopMargin(margin);
    mpEdit->setBottomMargin(margin);
    UpdateText();
}

void TextView::RemoveTextEdit() {
    if (mpEdit == nullptr) return;
    // Removing the field from the form hands it back to the caller, so it is deleted here. Without
    // a form only the pointer is dropped.
    if (QX::KGL::Form* hosted = getHostedForm()) delete hosted->removeControlById(kTextEditId);
    mpEdit = nullptr;
}

void TextView::Detach() {
    // The hosted form takes the field with it.
    mpEdit = nullptr;
    TimerPolledView<TessornKGLSubFormControl<CtrlView>>::Detach();
}

// --- The timer ---

bool TextView::Update() {
    if (!IsMultiText()) return false;
    // IsMultiText has already established that there is a module.
    const float v = GetModule()->GetInputValue(0, 0);
    const int32_t index = IndexOf(v, StringCount());
    if (index == mIndex) return false;
    // Stored before Notify, because the refresh reads mIndex through GetShownText. An unchanged
    // index returns earlier, so a steady input causes no redraw.
    mIndex = index;
    Notify(kNotifyState);
    return true;
}

bool TextView::isTransparent() const {
    // The view counts as opaque only with a frame and without a label.
    return !((GetDataFlags() & CtrlViewData::kNoLabel) != 0 && Frame() != 0);
}

bool TextView::getOpaqueRegion(QX::GP::Region& out) const {
    out.clear();
    if (Frame() == 0 || mGraphicArea.IsEmpty()) {
        out.setRect(QX::GP::Region::Rect{});
        return true;
    }
    // The graphic area is relative to the view, so the view's own origin is added: with the view
    // at (50, 30), an area starting at (2, 2) is reported from (52, 32).
    TArea area = mGraphicArea;
    area.Offset(TPoint(getRect().left, getRect().top));
    out.setRect(QX::GP::Region::Rect{area.left, area.top, area.right, area.bottom});
    return true;
}

// --- Drawing ---

// The text itself is the field's, drawn over this.
void TextView::Draw(IDrawContext& context, const TArea& update) {
    if ((GetDataFlags() & CtrlViewData::kNoLabel) == 0) DrawLabel(context, update);
    if ((GetDataFlags() & CtrlViewData::kNoValue) != 0 || mGraphicArea.IsEmpty()) return;
    const TArea& p = mGraphicArea;
    const int32_t frame = Frame();
    static const uint32_t kGreyCell = kFieldGrey;
    static const uint32_t kBlackCell = kBlack;
    if (frame == TextViewData::kRaisedField) {
        context.FillRect(p, kGreyCell);
        DrawEdgeFrame(context, p, Colour(PanelLight), Colour(PanelShadow), Colour(PanelShadow),
                      Colour(PanelLight), 0);
        DrawEdgeFrame(context, p, kBlackCell, kBlackCell, kBlackCell, kBlackCell, 1);
    } else if (frame == TextViewData::kSunkenBox) {
        context.FillRect(p, Colour(DarkGrey));
        // These lines lie just outside the filled area, at 0 on the left and top and at p.right
        // and p.bottom on the other sides. That is the one-pixel rim which LayoutGraphic and
        // ComputeBounds reserve.
        context.MoveTo(0, p.bottom - 1);
        context.LineTo(0, 0, kBlackCell);
        context.LineTo(p.right, 0, kBlackCell);
        context.MoveTo(p.left, p.bottom);
        context.LineTo(p.right, p.bottom, Colour(PanelLight));
        context.LineTo(p.right, 0, Colour(PanelLight));
    }
}
