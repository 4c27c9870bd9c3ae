#include "MacroView.h"

#include "ColourCells.h"
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "Form_KGL.h"
#include "CtrlDataCommands.h"
#include "IDrawContext.h"
#include "PanelPicture.h"
#include "PanelViewHooks.h"
#include "TSModul.h"
#include "ViewCommands.h"
#include "ViewGeometry.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kMacroKind = 9;
constexpr int32_t kMacroHeaderStyleBits = 0x20000;
// The query bits of the frame kinds (select, right press, drag).
constexpr int32_t kMacroFrameQueries = 0x70000;
// The picture area of the header style when the picture does not replace the bar.
constexpr int32_t kMacroPictureTop = 14;

CtrlView* MakeMacroView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<MacroViewData*>(&record);
    return data != nullptr ? new MacroView(panel, &container, *data) : nullptr;
}

TArea MacroIntersection(const TArea& a, const TArea& b) {
    return TArea(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

} // namespace

MacroView::MacroView(int32_t panel, TessornKGLControlContainer* parent, MacroViewData& data)
    : TessornKGLSubFormControl<CtrlView>(data.mpModule), mData(data) {
    (void)panel;
    (void)parent;
    mStyle = kStyleNoValue | kStyleNoCentre;
    SetMargins(MarginsOf(GetStyle()));
}

MacroView::~MacroView() = default;

CtrlViewData* MacroView::GetCtrlViewData() const {
    return &mData;
}

MacroView::Style MacroView::StyleOf(int32_t flags) {
    const int32_t style = flags & CtrlViewData::kStyleMask;
    if (style == 0) return kFrameStyle;
    return style == kMacroHeaderStyleBits ? kHeaderStyle : kInvisibleStyle;
}

MacroView::Style MacroView::GetStyle() const {
    return StyleOf(mData.mFlags);
}

TArea MacroView::MarginsOf(Style style) {
    switch (style) {
    case kFrameStyle:
        return TArea(8, 12, 8, 8);
    case kHeaderStyle:
        return TArea(8, 16, 8, 8);
    default:
        return TArea(0, 0, 0, 0);
    }
}

bool MacroView::IsLabelHidden() const {
    return (mData.mFlags & CtrlViewData::kNoLabel) != 0;
}

MacroData* MacroView::Holder() const {
    return dynamic_cast<MacroData*>(mData.mpHolder);
}

bool MacroView::ShowsPicture() const {
    const MacroData* holder = Holder();
    const IBmp* picture = holder != nullptr ? holder->GetPicture() : nullptr;
    return picture != nullptr && picture->GetWidth() > 0 && picture->GetHeight() > 0 && IsLocked();
}

TArea MacroView::PictureArea(bool* covers) const {
    if (covers != nullptr) *covers = false;
    if (!ShowsPicture()) return TArea();
    const MacroData* holder = Holder();
    const TPoint size = GetSize();
    TArea area(0, 0, size.x, size.y);
    if (GetStyle() == kHeaderStyle && !holder->PictureReplacesFrame())
        area = TArea(1, kMacroPictureTop, size.x - 2, size.y - 2);
    if (area.IsEmpty()) return TArea();
    if (covers != nullptr) {
        // Drawn once, a picture covers no more than its own size; fitted, its borders stretch it.
        const IBmp* picture = holder->GetPicture();
        const bool fitted = holder->mPictureOption != 0 && picture->getBorderFlags() != 0;
        *covers = !picture->isTransparent() &&
                  (fitted || (picture->GetWidth() >= area.Width() && picture->GetHeight() >= area.Height()));
    }
    return area;
}

void MacroView::ApplyDrawMode() {
    if (QX::KGL::Form* hosted = getHostedForm())
        hosted->setDrawMode(IsLocked() ? QX::KGL::kDrawLayered : QX::KGL::kDrawCover);
}

// --- The view ---

void MacroView::Draw(IDrawContext& context, const TArea& update) {
    const TPoint size = GetSize();
    const int32_t w = size.x;
    const int32_t h = size.y;
    const Style style = GetStyle();
    const MacroData* holder = Holder();
    const TArea area = PictureArea(nullptr);
    const bool replacesFrame = ShowsPicture() && holder->PictureReplacesFrame();
    if (!area.IsEmpty()) {
        IBmp* picture = holder->GetPicture();
        if (holder->mPictureOption == 0) {
            // Once at the top-left, clipped to the area.
            const TArea part(0, 0, std::min(picture->GetWidth(), area.Width()),
                             std::min(picture->GetHeight(), area.Height()));
            context.DrawBitmap(picture, area.TopLeft(), 0, &part);
        } else {
            context.DrawBitmapInRect(area, picture, 0, nullptr);
        }
    }
    const bool selected = IsSelected();
    if (style == kFrameStyle) {
        if (!replacesFrame && w > 1 && h > 1) {
            // The top line runs through the label's middle and leaves a gap for it.
            constexpr int32_t line = 5;
            const uint32_t& dark = Colour(PanelShadow);
            const uint32_t& light = Colour(PanelLight);
            const int32_t gapLeft = IsLabelHidden() || mLabelArea.IsEmpty() ? w : mLabelArea.left;
            const int32_t gapRight = IsLabelHidden() || mLabelArea.IsEmpty() ? w : mLabelArea.right;
            context.MoveTo(0, line);
            context.LineTo(std::min(gapLeft, w - 1), line, dark);
            if (gapRight < w - 1) {
                context.MoveTo(gapRight, line);
                context.LineTo(w - 1, line, dark);
            }
            context.MoveTo(w - 1, line);
            context.LineTo(w - 1, h - 1, light);
            context.LineTo(0, h - 1, light);
            context.LineTo(0, line, dark);
        }
        if (!IsLabelHidden()) {
            const TArea field = MacroIntersection(mLabelArea, update);
            if (!field.IsEmpty()) {
                context.FillRect(mLabelArea, Colour(PanelBack));
                context.DrawTextCentered(mLabelArea.top, mLabelArea,
                                         PanelFont(selected ? kFontLabelSelected : kFontLabel),
                                         &SharedColourCell(kColourNoFill), ModuleNameText());
            }
        }
    } else if (style == kHeaderStyle) {
        if (!replacesFrame && w > 0 && h > 0) {
            const TArea bar(0, 0, w, std::min(kHeaderBarHeight, h));
            context.FillRect(bar, Colour(selected ? Indicator : PanelShade));
            const uint32_t& outline = Colour(selected ? IndicatorShadow : PanelShadow);
            context.MoveTo(0, 0);
            context.LineTo(w - 1, 0, outline);
            context.LineTo(w - 1, bar.bottom - 1, outline);
            context.LineTo(0, bar.bottom - 1, outline);
            context.LineTo(0, 0, outline);
        }
        if (!IsLabelHidden() && !mLabelArea.IsEmpty())
            context.DrawTextCentered(mLabelArea.top, mLabelArea,
                                     PanelFont(selected ? kFontLabelSelected : kFontLabel),
                                     &SharedColourCell(kColourNoFill), ModuleNameText());
    }
}

bool MacroView::HitTest(int32_t code, const TPoint& point, bool relative) const {
    if ((code & 0x7fffffff) == 0x7fffffff) return CtrlView::HitTest(code, point, relative);
    TPoint p = point;
    if (!relative) {
        const TPoint at = GetPosition();
        p = TPoint(point.x - at.x, point.y - at.y);
    }
    const TPoint size = GetSize();
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) return false;
    const Style style = GetStyle();
    if ((code & kMacroFrameQueries) != 0 && style != kInvisibleStyle) {
        const TArea m = GetMargins();
        if (p.x < m.left || p.x >= size.x - m.right || p.y < m.top || p.y >= size.y - m.bottom) return true;
    }
    const int32_t rest = code & ~kMacroFrameQueries;
    if (rest == 0) return false;
    return CtrlView::HitTest(rest, p, true);
}

bool MacroView::IsInArea(const TArea& area) const {
    if (GetStyle() == kInvisibleStyle) return false;
    return CtrlView::IsInArea(area);
}

int32_t MacroView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) {
    if (GetStyle() == kInvisibleStyle) return 0;
    return CtrlView::OnLeftDoubleClick(event);
}

void MacroView::OnValueChanged() {
    SetMargins(MarginsOf(GetStyle()));
    CtrlView::OnValueChanged();
    for (TessornKGLControlBase* child : GetChildren())
        child->GetControl().invalidate(0xffffu);
    ApplyDrawMode();
    invalidate(0xffffu);
}

void MacroView::attach(QX::KGL::Form* form) {
    TessornKGLSubFormControl<CtrlView>::attach(form);
    ApplyDrawMode();
}

bool MacroView::getOpaqueRegion(QX::GP::Region& out) const {
    out.clear();
    // The hosted form's own background is the box's face, which covers nothing but its lines and
    // its label: what the form paints opaque are its visible opaque controls.
    const QX::KGL::Rect& rect = getRect();
    QX::GP::Region own;
    QX::GP::Region part;
    if (const QX::KGL::Form* hosted = getHostedForm()) {
        for (const QX::KGL::Control* control : hosted->getControls())
            if (control->isVisible() && control->getOpaqueRegion(part)) QX::GP::Region::unite(own, own, part);
        own.offset(rect.left, rect.top);
        QX::GP::Region::intersect(own, own, QX::GP::Region(rect));
    }
    const bool any = !own.isEmpty();
    bool covers = false;
    TArea picture = PictureArea(&covers);
    if (covers) {
        picture.Offset(TPoint(rect.left, rect.top));
        out.setRect(ViewGeometry::ToRect(picture));
        if (any) QX::GP::Region::unite(out, out, own);
        return !out.isEmpty();
    }
    if (!any) return false;
    out.moveFrom(own);
    if (GetStyle() == kHeaderStyle && !IsLabelHidden() && !mLabelArea.IsEmpty()) {
        TArea label = mLabelArea;
        label.Offset(TPoint(rect.left, rect.top));
        QX::GP::Region::subtract(out, out, QX::GP::Region(ViewGeometry::ToRect(label)));
    }
    return !out.isEmpty();
}

void MacroView::LayoutLabel() {
    const Style style = GetStyle();
    if (IsLabelHidden() || style == kInvisibleStyle) {
        mLabelArea = TArea();
        return;
    }
    if (style == kHeaderStyle) {
        mLabelArea = TArea(1, 1, std::max(GetSize().x - 1, 1), 1 + kLabelHeight);
        return;
    }
    const TStr name = ModuleNameText();
    const int32_t width = name.GetLength() == 0 ? 5 : TextWidth(kFontLabel, name) + 12;
    mLabelArea = TArea(5, 0, 5 + width, kLabelHeight);
}

void MacroView::LayoutGraphic() {
    int64_t width = int64_t{mData.mArea.right} - mData.mArea.left;
    int64_t height = int64_t{mData.mArea.bottom} - mData.mArea.top;
    // The box holds its controls whole, the margins kept, on the grid.
    const TArea margins = MarginsOf(GetStyle());
    for (const TessornKGLControlBase* child : GetChildren()) {
        const TArea c = child->GetRect();
        if (c.IsEmpty()) continue;
        width = std::max(width, (int64_t{c.right} + margins.right + 3) / 4 * 4);
        height = std::max(height, (int64_t{c.bottom} + margins.bottom + 3) / 4 * 4);
    }
    constexpr int64_t kLargest = int64_t{1} << 20;
    mGraphicArea = TArea(0, 0, static_cast<int32_t>(std::clamp<int64_t>(width, 0, kLargest)),
                         static_cast<int32_t>(std::clamp<int64_t>(height, 0, kLargest)));
}

void MacroView::FitSize() {
    SetSize(TPoint(mGraphicArea.right, mGraphicArea.bottom));
    // The header bar's label spans the box, which may just have changed.
    if (GetStyle() == kHeaderStyle && !IsLabelHidden())
        mLabelArea = TArea(1, 1, std::max(GetSize().x - 1, 1), 1 + kLabelHeight);
}

void MacroView::Detach() {
    // The controls' views go first: their controls live on the hosted form, which goes with the box.
    panelhooks::DestroyChildViews(*this);
    TessornKGLSubFormControl<CtrlView>::Detach();
}

// --- The container of the controls ---

bool MacroView::RecordMovedChild(TessornKGLControlBase* view) {
    return panelhooks::RecordMovedChildOnce(*this, view, mData.mPanel);
}

void MacroView::OffsetChildren(const TPoint& delta) {
    MoveChildrenData(GetModule(), mData.mPanel, delta);
}

void InstallMacroViewHooks() {
    if (GetCtrlViewMaker(kMacroKind) == nullptr) RegisterCtrlViewMaker(kMacroKind, MakeMacroView);
}
