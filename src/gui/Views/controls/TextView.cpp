#include "TextView.h"

#include "ColourCells.h"
#include "Common/Region_GP.h"
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "ModuleTypeId.h"
#include "TSModul.h"

#include <algorithm>

namespace {

constexpr uint32_t kFieldGrey = 0xffc0c0c0u;
constexpr uint32_t kBlack = 0xff000000u;
// The text's fonts: in a sunken box, and otherwise.
constexpr int32_t kSunkenFont = 13;
constexpr int32_t kPlainFont = 11;

} // namespace

TextView::TextView(int32_t panel, TessornKGLControlContainer* parent, TextViewData& data)
    : TessornKGLControl<CtrlView>(data.mpModule), mpData(&data) {
    (void)panel;
    (void)parent;
    mStyle = kStyleNoValue | kStyleNoCentre;
    UpdateText();
}

TextView::~TextView() = default;

CtrlViewData* TextView::GetCtrlViewData() const {
    return mpData;
}

bool TextView::IsMultiText() const {
    return GetModule() != nullptr && ModuleTypeOf(*GetModule()) == MT_MultiText;
}

int32_t TextView::StringCount() const {
    const auto* holder =
        GetModule() != nullptr ? dynamic_cast<TextCtrlData*>(ControlDataOf(*GetModule())) : nullptr;
    return holder != nullptr ? static_cast<int32_t>(holder->mTexts.size()) : 0;
}

int32_t TextView::Frame() const {
    return GetDataFlags() & CtrlViewData::kFrameMask;
}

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
    if (holder == nullptr || mIndex < 0 || mIndex >= static_cast<int32_t>(holder->mTexts.size())) return {};
    return holder->GetEntry(mIndex).GetText();
}

void TextView::UpdateText() {
    mText = GetShownText();
}

int32_t TextView::Notify(int32_t code) {
    UpdateText();
    return TessornKGLControl<CtrlView>::Notify(code);
}

// --- Layout ---

void TextView::LayoutGraphic() {
    CtrlView::LayoutGraphic();
    mGraphicArea.right = std::max(mGraphicArea.right, mGraphicArea.left);
    mGraphicArea.bottom = std::max(mGraphicArea.bottom, mGraphicArea.top);
    const int32_t frame = Frame();
    if (frame == TextViewData::kSunkenBox)
        mGraphicArea.Offset(TPoint(1, 1));
    else if (frame == TextViewData::kRaisedField)
        mGraphicArea.Offset(TPoint(2, 2));
    mSideLabel = false;
}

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

void TextView::OnValueChanged() {
    UpdateText();
    CtrlView::OnValueChanged();
}

// --- The timer ---

bool TextView::Update() {
    if (!IsMultiText()) return false;
    const float v = GetModule()->GetInputValue(0, 0);
    const int32_t index = IndexOf(v, StringCount());
    if (index == mIndex) return false;
    mIndex = index;
    Notify(kNotifyState);
    return true;
}

void TextView::attach(QX::KGL::Form* form) {
    TessornKGLControl<CtrlView>::attach(form);
    if (form != nullptr && !mTimerJoined && IsMultiText()) {
        subscribeTimer(0, 0);
        mTimerJoined = true;
    }
}

void TextView::detach() {
    if (mTimerJoined) unsubscribeTimer(0);
    mTimerJoined = false;
    TessornKGLControl<CtrlView>::detach();
}

int TextView::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventTimer) Update();
    return TessornKGLControl<CtrlView>::handleEvent(code, record);
}

bool TextView::isTransparent() const {
    return !((GetDataFlags() & CtrlViewData::kNoLabel) != 0 && Frame() != 0);
}

bool TextView::getOpaqueRegion(QX::GP::Region& out) const {
    out.clear();
    if (Frame() == 0 || mGraphicArea.IsEmpty()) {
        out.setRect(QX::GP::Region::Rect{});
        return true;
    }
    TArea area = mGraphicArea;
    area.Offset(TPoint(getRect().left, getRect().top));
    out.setRect(QX::GP::Region::Rect{area.left, area.top, area.right, area.bottom});
    return true;
}

// --- Drawing ---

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
        context.MoveTo(0, p.bottom - 1);
        context.LineTo(0, 0, kBlackCell);
        context.LineTo(p.right, 0, kBlackCell);
        context.MoveTo(p.left, p.bottom);
        context.LineTo(p.right, p.bottom, Colour(PanelLight));
        context.LineTo(p.right, 0, Colour(PanelLight));
    }
    if (mText.empty()) return;
    IFnt& font = PanelFont(frame == TextViewData::kSunkenBox ? kSunkenFont : kPlainFont);
    const TStr text(mText.c_str());
    const uint32_t* noFill = &SharedColourCell(kColourNoFill);
    const int32_t alignment = GetDataFlags() & CtrlViewData::kStyleMask;
    const int32_t height =
        std::max(FontHeight(frame == TextViewData::kSunkenBox ? kSunkenFont : kPlainFont), 0);
    const int32_t y = p.top + std::max((p.Height() - height) / 2, 0);
    if (alignment == TextViewData::kCentred)
        context.DrawTextCentered(y, p, font, noFill, text);
    else if (alignment == TextViewData::kRight)
        context.DrawTextRight(TPoint(p.right - 1, y), p, font, noFill, text);
    else
        context.DrawText(TPoint(p.left + 1, y), p, font, noFill, text);
}
