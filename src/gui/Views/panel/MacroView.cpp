/*
 * Draws, sizes and hit-tests a panel box, and keeps the controls of its child views on a hosted
 * form. The flags of the record decide the style, and margins, label area, drawing and hit tests
 * all follow from it. LayoutGraphic works out the extent from the record's area and the children's
 * rectangles; FitSize then applies that result, so it has to run after it. AddChild and
 * RemoveChild share a map from view to control id, which Detach clears once the child views are
 * destroyed.
 */
#include "MacroView.h"

#include "ColourCells.h"
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "PanelViewHooks.h"
#include "TSModul.h"
#include "ViewCommands.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kMacroKind = 9;
constexpr int32_t kMacroHeaderStyleBits = 0x20000;
// The query bits of the frame kinds (select, right press, drag).
constexpr int32_t kMacroFrameQueries = 0x70000;
// The picture area of the header style when the picture does not replace the bar.
constexpr int32_t kMacroPictureTop = 14;

// Returns null when the record is not a MacroViewData, so a caller must be ready for no view. The
// view keeps a reference to the record, which therefore has to outlive it.
CtrlView* MakeMacroView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<MacroViewData*>(&record);
    return data != nullptr ? new MacroView(panel, &container, *data) : nullptr;
}

// Areas that do not overlap give an inverted result, with left beyond right or top beyond bottom,
// so test it with IsEmpty before use.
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
    // Margins are stored in the base, so they are a copy of what the flags say; OnValueChanged
    // renews them when the record changes.
    SetMargins(MarginsOf(GetStyle()));
}

MacroView::~MacroView() = default;

CtrlViewData* MacroView::GetCtrlViewData() const {
    return &mData;
}

// The style bits are compared as a whole field, not bit by bit: 0x30000 contains the header bit
// and still yields the invisible style.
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

// Null when the record has no holder or the holder is of another type; callers check before using
// it.
MacroData* MacroView::Holder() const {
    return dynamic_cast<MacroData*>(mData.mpHolder);
}

bool MacroView::ShowsPicture() const {
    const MacroData* holder = Holder();
    return holder != nullptr && holder->GetPicture() != nullptr && IsLocked();
}

// --- The view ---

void MacroView::Draw(IDrawContext& context, const TArea& update) {
    const TPoint size = GetSize();
    const int32_t w = size.x;
    const int32_t h = size.y;
    const Style style = GetStyle();
    const MacroData* holder = Holder();
    const bool picture = ShowsPicture();
    // ShowsPicture is true only with a holder, so the short circuit keeps the holder from being
    // dereferenced when it is null.
    const bool replacesFrame = picture && holder->PictureReplacesFrame();
    // The picture goes first so that the frame or bar and the label are painted over it. With a
    // kept header bar, a box of 200 by 150 gives it the area (1, 14, 198, 148).
    if (picture) {
        TArea area(0, 0, w, h);
        if (style == kHeaderStyle && !holder->PictureReplacesFrame())
            area = TArea(1, kMacroPictureTop, w - 2, h - 2);
        if (!area.IsEmpty()) context.DrawBitmapInRect(area, holder->GetPicture(), 0, nullptr);
    }
    const bool selected = IsSelected();
    if (style == kFrameStyle) {
        if (!replacesFrame && w > 1 && h > 1) {
            // The top line runs through the label's middle and leaves a gap for it.
            constexpr int32_t line = 5;
            const uint32_t& dark = Colour(PanelShadow);
            const uint32_t& light = Colour(PanelLight);
            // Without a label both gap ends are w: the first segment then runs on to w - 1 and the
            // second is skipped, leaving one unbroken line.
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
            // The label's background is filled before the text, and both are skipped when the
            // update area misses the label.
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
            // The bar is cut to the box's height, so a box lower than the bar still gets a closed
            // outline within its bounds.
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

// Frame queries are answered here from the margin band, and the remaining bits go to the base. In
// a framed box of 200 by 150, x = 195 is a hit because it is not below 200 - 8 = 192, while (100,
// 12) is already content.
bool MacroView::HitTest(int32_t code, const TPoint& point, bool relative) const {
    // The top bit is ignored, so 0x7fffffff and -1 both go to the base whole, with the point still
    // in the caller's coordinates.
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
    // Reached for content points and for the invisible style; a query of frame bits alone ends as
    // a miss. The point is box-relative by now, hence the true passed on.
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
    // A changed record may carry another style, and the stored margins would otherwise stay those
    // of the old one.
    SetMargins(MarginsOf(GetStyle()));
    CtrlView::OnValueChanged();
    invalidate(0xffffu);
}

void MacroView::LayoutLabel() {
    const Style style = GetStyle();
    if (IsLabelHidden() || style == kInvisibleStyle) {
        mLabelArea = TArea();
        return;
    }
    if (style == kHeaderStyle) {
        // Spans the current width, so FitSize has to compute it again after resizing.
        mLabelArea = TArea(1, 1, std::max(GetSize().x - 1, 1), 1 + kLabelHeight);
        return;
    }
    const TStr name = ModuleNameText();
    // The 12 extra pixels pad the text: a name 30 wide gives the area 5 to 47. An empty name still
    // leaves a gap of 5 in the frame line.
    const int32_t width = name.GetLength() == 0 ? 5 : TextWidth(kFontLabel, name) + 12;
    mLabelArea = TArea(5, 0, 5 + width, kLabelHeight);
}

// Starts from the record's size and only grows it for the children; the record itself is not
// written. The sums are 64-bit so that extreme coordinates cannot overflow before the final clamp
// to 0 through 2^20.
void MacroView::LayoutGraphic() {
    int64_t width = int64_t{mData.mArea.right} - mData.mArea.left;
    int64_t height = int64_t{mData.mArea.bottom} - mData.mArea.top;
    // The box holds its controls whole, the margins kept, on the grid.
    const TArea margins = MarginsOf(GetStyle());
    for (const TessornKGLControlBase* child : GetChildren()) {
        const TArea c = child->GetRect();
        if (c.IsEmpty()) continue;
        // Rounds up to a multiple of 4: with a right margin of 8, a child ending at 64 needs 72,
        // and one ending at 65 needs 76.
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
    std::vector<CtrlView*> children;
    // Gathered into a separate list first, so the destroying loop does not depend on GetChildren()
    // staying unchanged meanwhile.
    for (TessornKGLControlBase* child : GetChildren())
        if (auto* view = dynamic_cast<CtrlView*>(child)) children.push_back(view);
    for (CtrlView* view : children)
        panelhooks::DestroyView(*view);
    mChildIds.clear();
    TessornKGLSubFormControl<CtrlView>::Detach();
}

// --- The container of the controls ---

void MacroView::AddChild(TessornKGLControlBase* view, bool redraw) {
    TessornKGLSubFormControl<CtrlView>::AddChild(view, redraw);
    QX::KGL::Form* hosted = getHostedForm();
    // Without a hosted form the view is still a child but gets no id, and RemoveChild then finds
    // nothing to take off a form.
    if (hosted == nullptr) return;
    // Ids count upwards and are not reused after a removal, so an old id cannot name a newer
    // control.
    const int32_t id = mNextChildId++;
    mChildIds[view] = id;
    view->GetControl().setId(id);
    hosted->addControl(&view->GetControl());
}

void MacroView::RemoveChild(TessornKGLControlBase* view, bool redraw) {
    TessornKGLSubFormControl<CtrlView>::RemoveChild(view, redraw);
    const auto found = mChildIds.find(view);
    if (found == mChildIds.end()) return;
    if (QX::KGL::Form* hosted = getHostedForm()) hosted->removeControlById(found->second);
    mChildIds.erase(found);
}

// Adds the module to the running move command at most once; later calls for the same module leave
// its first recorded position alone. The result is true even when there is no command or module
// and nothing is recorded.
bool MacroView::RecordMovedChild(TessornKGLControlBase* view) {
    ModulMoveCommand* move = GetMoveCommand();
    TSModul* module = view != nullptr ? view->GetModule() : nullptr;
    if (move == nullptr || module == nullptr) return true;
    for (const ModuleMoveEntry& entry : move->GetEntries())
        if (entry.module == module) return true;
    move->AddEntry(module, ModuleViewHooks::kControlView, mData.mPanel, view->GetPosition());
    return true;
}

void InstallMacroViewHooks() {
    // An already registered maker is kept, which makes repeated calls harmless.
    if (GetCtrlViewMaker(kMacroKind) == nullptr) RegisterCtrlViewMaker(kMacroKind, MakeMacroView);
}
