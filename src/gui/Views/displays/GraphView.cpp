/*
 * Paints a curve kept as one height per pixel column, with a frame, and keeps it current while the
 * control sits on a form. The timer and a paint both refill the columns from the module; the timer
 * asks for a redraw only when a column changed, and a paint made during that request uses the
 * columns already filled. Layout and column buffers take their width from the control's record
 * under the same limit, so a size change has to go through OnValueChanged. The derived views
 * change only the curve step: one adds a dotted level line, the other two vertical markers.
 */
#include "GraphView.h"

#include "Common/Region_GP.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "Form_KGL.h"
#include "IDrawContext.h"
#include "ModuleTypeId.h"
#include "TSModul.h"

#include <algorithm>
#include <cmath>

// Named, so that the unity build's other views keep their own helpers.
namespace graphview {

// The notification of a changed curve: the graphic redrawn, no relayout.
constexpr int32_t kNotifyRedraw = 4;

// The whole pixel at or below v + 0.5, kept within a range that no panel reaches, so that huge,
// infinite and NaN heights stay integers (NaN is no value before it gets here).
int32_t PixelOf(float v) {
    // Floor, not plain truncation, keeps heights just below the area negative: -0.7 gives -0.2 and
    // so row -1, where truncation would give row 0 and paint a pixel. The clamp comes before the
    // conversion so that the result fits an integer.
    const double rounded = std::floor(std::clamp(static_cast<double>(v) + 0.5, -1.0e6, 1.0e6));
    return TruncToInt(rounded);
}

// Adds an area, moved by the given offset, to the region; an empty area adds nothing. The union
// reads from a copy, so its source and its destination are different objects.
void AddArea(QX::GP::Region& out, TArea area, const TPoint& at) {
    if (area.IsEmpty()) return;
    area.Offset(at);
    const QX::GP::Region part(QX::GP::Region::Rect{area.left, area.top, area.right, area.bottom});
    const QX::GP::Region before = out;
    QX::GP::Region::unite(out, before, part);
}

} // namespace graphview

// --- GraphViewBase ----------------------------------------------------------------------------------

GraphViewBase::GraphViewBase(TSModul* module, CtrlViewData& data)
    : TessornKGLControl<CtrlView>(module), mpData(&data) {
    mStyle = kStyleNoValue | kStyleNoCentre;
    GetControl().setAnchor(kAnchor);
}

GraphViewBase::~GraphViewBase() = default;

CtrlViewData* GraphViewBase::GetCtrlViewData() const {
    return mpData;
}

// NaN fails the comparison with itself, so it counts as missing just like the marker value.
bool GraphViewBase::HasValue(float v) {
    return v == v && v != kNoValue;
}

void GraphViewBase::LayoutGraphic() {
    const TPoint size = mpData->GetCtrlSize();
    // The picture starts at (2, 2) to leave room for the frame: a size of 100 x 50 within the
    // limit gives (2, 2, 102, 52). A negative size becomes 0 and leaves an empty area, which
    // ComputeBounds, Draw and getOpaqueRegion test for.
    mGraphicArea =
        TArea(2, 2, std::clamp(size.x, 0, kMaxColumns) + 2, std::clamp(size.y, 0, kMaxColumns) + 2);
    mSideLabel = false;
    mCentreLine = 0;
}

void GraphViewBase::ComputeBounds() {
    mBounds = mGraphicArea;
    // An empty curve must not grow by the margin, or a control without a picture would still claim
    // a 4 x 4 area.
    if (mBounds.IsEmpty()) return;
    mBounds.left -= 2;
    mBounds.top -= 2;
    mBounds.right += 2;
    mBounds.bottom += 2;
}

void GraphViewBase::OnValueChanged() {
    CtrlView::OnValueChanged();
    SizeColumns();
}

// Gives both buffers one entry per pixel column of the record's width. An unchanged width returns
// early, which keeps the curve shown and avoids a new allocation.
void GraphViewBase::SizeColumns() {
    const auto width = static_cast<size_t>(std::clamp(mpData->GetCtrlSize().x, 0, kMaxColumns));
    if (width == mColumns.size()) return;
    // A new width starts without values; both buffers keep their size until the width changes.
    mColumns.assign(width, kNoValue);
    mScratch.assign(width, kNoValue);
    if (width == 0) {
        mColumns.shrink_to_fit();
        mScratch.shrink_to_fit();
    }
}

// Refills the columns and tells whether any differs from the curve shown before. The new curve is
// built in the scratch buffer, compared, then swapped in, so both buffers must have the same
// length, as SizeColumns ensures.
bool GraphViewBase::RefreshColumns() {
    TSModul* module = GetModule();
    if (mColumns.empty()) {
        if (module != nullptr) module->TakeGraphStale();
        return false;
    }
    // The fill starts from the curve shown, so a column it leaves untouched keeps its height.
    std::copy(mColumns.begin(), mColumns.end(), mScratch.begin());
    const auto count = static_cast<int32_t>(mScratch.size());
    const int32_t height = std::max(mGraphicArea.Height(), 0);
    // Without a module or a successful fill each column becomes -1, below the lowest row, so the
    // area paints as plain background. A failure that repeats compares equal and causes no further
    // redraw.
    if (module == nullptr || !FillGraphColumns(*module, mScratch.data(), count, height))
        std::fill(mScratch.begin(), mScratch.end(), -1.0f);
    // Bitwise: a NaN column that stays NaN is no change.
    const bool changed = !std::equal(mScratch.begin(), mScratch.end(), mColumns.begin(),
                                     [](float a, float b) { return a == b || (a != a && b != b); });
    mColumns.swap(mScratch);
    return changed;
}

// The flag makes a Draw that runs inside Notify use the columns just filled instead of filling
// them a second time. A paint that comes after it is cleared refreshes them itself.
bool GraphViewBase::Poll() {
    if (!ShowsCurve() || (GetDataFlags() & CtrlViewData::kNoGraphic) != 0) return false;
    mPolling = true;
    const bool changed = RefreshColumns();
    // A redraw of the curve area; nothing to lay out.
    if (changed) Notify(graphview::kNotifyRedraw);
    mPolling = false;
    return changed;
}

// Paints one column upwards from b in up to three runs: fill, line, background. Here v is the
// height of this column and u that of its left neighbour; the line run spans the step between them
// so that steep curves stay connected. The end t lies one row above the area, so b - t equals h.
void GraphViewBase::DrawColumn(IDrawContext& context, int32_t x, int32_t b, int32_t t, int32_t h, float v,
                               float u, const uint32_t& fill, const uint32_t& line,
                               const uint32_t& background) {
    context.MoveTo(x, b);
    // A missing neighbour is replaced by the column's own height, so the curve restarts with a
    // single line pixel after a gap.
    if (!HasValue(u)) u = v;
    if (!HasValue(v)) {
        context.LineTo(x, t, background);
        return;
    }
    const int32_t k = graphview::PixelOf(v);
    const int32_t m = graphview::PixelOf(u);
    if (k < 0 && m < 0) {
        context.LineTo(x, t, background);
    } else if (k > h - 1 && m > h - 1) {
        // Both heights lie above the area, so the line is out of sight and only fill remains.
        context.LineTo(x, t, fill);
    } else if (m < k) {
        // Rising step: with m = 4 and k = 10, rows 0 to 4 are fill and rows 5 to 10 line. The
        // limits -1 and h - 1 cut the runs at the area's edges; m below 0 leaves no fill.
        context.LineTo(x, b - std::max(m, -1) - 1, fill);
        context.LineTo(x, b - std::min(k, h - 1) - 1, line);
        context.LineTo(x, t, background);
    } else if (k < m) {
        // Falling step: with k = 4 and m = 10, rows 0 to 3 are fill and rows 4 to 9 line. The
        // neighbour has already painted its own row 10, so the line stops one short of it.
        context.LineTo(x, b - std::max(k, 0), fill);
        context.LineTo(x, m > h - 1 ? b - h : b - m, line);
        context.LineTo(x, t, background);
    } else {
        context.LineTo(x, b - k, fill);
        context.LineTo(x, b - k - 1, line);
        context.LineTo(x, t, background);
    }
}

void GraphViewBase::DrawColumns(IDrawContext& context, const uint32_t& fill) {
    const TArea& g = mGraphicArea;
    const int32_t b = g.bottom - 1;
    const int32_t t = g.top - 1;
    const int32_t h = g.Height();
    const auto count =
        static_cast<int32_t>(std::min<size_t>(mColumns.size(), static_cast<size_t>(g.Width())));
    // The first column has no left neighbour and passes its own height, which gives one line
    // pixel.
    for (int32_t i = 0; i < count; ++i) {
        const float v = mColumns[static_cast<size_t>(i)];
        const float u = i > 0 ? mColumns[static_cast<size_t>(i - 1)] : v;
        DrawColumn(context, g.left + i, b, t, h, v, u, fill, Colour(GraphLine), Colour(GraphBG));
    }
}

void GraphViewBase::DrawCurve(IDrawContext& context) {
    DrawColumns(context, Colour(GraphFill));
}

void GraphViewBase::DrawFrame(IDrawContext& context) {
    static const uint32_t black = kBlack;
    DrawEdgeFrame(context, mGraphicArea, black, black, black, black, 0);
    DrawSunkenFrame(context, mGraphicArea, 1);
}

void GraphViewBase::Draw(IDrawContext& context, const TArea& update) {
    DrawLabel(context, update);
    TArea framed = mBounds;
    if (!ShowsCurve() || (GetDataFlags() & CtrlViewData::kNoGraphic) != 0 || mGraphicArea.IsEmpty() ||
        !framed.Intersects(update))
        return;
    // Outside a poll the columns are filled here, so a paint for any other reason also shows the
    // current curve.
    if (!mPolling) RefreshColumns();
    DrawCurve(context);
    DrawFrame(context);
    if (TSModul* module = GetModule()) module->TakeGraphStale();
}

// The flag pairs each timer subscription with one unsubscription, even when attach is called again
// without a detach. Detach leaves the timer before the base class detaches, the reverse of the
// order here.
void GraphViewBase::attach(QX::KGL::Form* form) {
    TessornKGLControl<CtrlView>::attach(form);
    if (form != nullptr && !mTimerJoined) {
        subscribeTimer(0, 0);
        mTimerJoined = true;
    }
}

void GraphViewBase::detach() {
    if (mTimerJoined) unsubscribeTimer(0);
    mTimerJoined = false;
    TessornKGLControl<CtrlView>::detach();
}

int GraphViewBase::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventTimer) Poll();
    return TessornKGLControl<CtrlView>::handleEvent(code, record);
}

bool GraphViewBase::isTransparent() const {
    return !mLabelArea.IsEmpty();
}

// Reports the curve with its frame, moved by the control's position. The label area is not
// included, which is why a view with a label calls itself transparent.
bool GraphViewBase::getOpaqueRegion(QX::GP::Region& out) const {
    out.clear();
    const TPoint at(getRect().left, getRect().top);
    if (mBounds.IsEmpty() || (GetDataFlags() & CtrlViewData::kNoGraphic) != 0)
        out.setRect(QX::GP::Region::Rect{});
    else
        graphview::AddArea(out, mBounds, at);
    return true;
}

// --- GraphView --------------------------------------------------------------------------------------

GraphView::GraphView(int32_t panel, TessornKGLControlContainer* parent, GraphViewData& data)
    : GraphViewBase(data.mpModule, data) {
    (void)panel;
    (void)parent;
}

void GraphView::DrawCurve(IDrawContext& context) {
    TSModul* module = GetModule();
    const bool scope = module != nullptr && ModuleTypeOf(*module) == MT_Scope && HasVoiceMemory(*module);
    if (!scope) {
        GraphViewBase::DrawCurve(context);
        return;
    }
    // The Scope draws its trace as a line without fill, and dots its zero level every 4 pixels.
    DrawColumns(context, Colour(GraphBG));
    const TArea& g = mGraphicArea;
    const double h = static_cast<double>(g.Height());
    const double level = static_cast<double>(ScopeLevelOf(*module));
    // Level 1 falls on the top row, -1 on the bottom row and 0 in the middle: with h = 33, level 0
    // gives 0.5 + 16 and so row 16. A level outside the area draws no dots.
    const int32_t y = g.top + TruncToInt(std::clamp(0.5 + (1.0 - level) * (h - 1.0) * 0.5, -1.0e6, 1.0e6));
    if (y < g.top || y >= g.bottom) return;
    static const uint32_t grey = kLightGrey;
    // Starts at the first multiple of 4 at or right of the left edge: a left edge of 2 starts at
    // 4, then 8, 12.
    for (int32_t x = g.left + ((4 - g.left % 4) % 4); x < g.right; x += 4)
        context.FillRect(TArea(x, y, x + 1, y + 1), grey);
}

// --- DelayGraphView ---------------------------------------------------------------------------------

DelayGraphView::DelayGraphView(int32_t panel, TessornKGLControlContainer* parent, DelayGraphViewData& data)
    : GraphViewBase(data.mpModule, data) {
    (void)panel;
    (void)parent;
}

bool DelayGraphView::ShowsCurve() const {
    return (GetDataFlags() & CtrlViewData::kNoGraphic) == 0;
}

// While the graphic is hidden the columns are not resized; the next value change that finds it
// shown does that.
void DelayGraphView::OnValueChanged() {
    if (ShowsCurve()) {
        GraphViewBase::OnValueChanged();
        return;
    }
    CtrlView::OnValueChanged();
}

// Maps a position to a column from right to left: 0 is the last column, 1 the first, and 0.25 of
// width 101 is column 75. Positions outside 0..1 stick to the edges; NaN or no width gives -1,
// which DrawCurve skips.
int32_t DelayGraphView::MarkerColumn(float p, int32_t width) {
    if (width <= 0 || !(p == p)) return -1;
    const double column =
        (1.0 - std::clamp(static_cast<double>(p), 0.0, 1.0)) * static_cast<double>(width - 1);
    return std::clamp(TruncToInt(column), 0, width - 1);
}

void DelayGraphView::DrawCurve(IDrawContext& context) {
    TSModul* module = GetModule();
    if (module == nullptr || ModuleTypeOf(*module) != MT_CloudDelay) {
        GraphViewBase::DrawCurve(context);
        return;
    }
    const TArea& g = mGraphicArea;
    if (!HasVoiceMemory(*module)) {
        // No ring to show: the area stays empty.
        context.FillRect(g, Colour(GraphBG));
        return;
    }
    DrawColumns(context, Colour(GraphBG));
    // Markers are placed over the columns actually drawn, so they stay on the curve if buffer and
    // area differ in width.
    const int32_t width = std::min(g.Width(), static_cast<int32_t>(mColumns.size()));
    float end = 0.0f;
    float span = 0.0f;
    module->GetPlayRange(end, span);
    static const uint32_t green = kLightGreen;
    static const uint32_t white = kWhite;
    const struct {
        int32_t column;
        const uint32_t& colour;
    } markers[] = {{MarkerColumn(module->GetPlayPosition(), width), green},
                   {MarkerColumn(end, width), white}};
    // The white marker comes second and covers the green one when both fall on the same column.
    for (const auto& marker : markers) {
        if (marker.column < 0) continue;
        context.FillRect(TArea(g.left + marker.column, g.top, g.left + marker.column + 1, g.bottom),
                         marker.colour);
    }
}

// A hidden graphic paints no background either, so the view is transparent then even without a
// label.
bool DelayGraphView::isTransparent() const {
    if (!mLabelArea.IsEmpty()) return true;
    return (GetDataFlags() & CtrlViewData::kNoGraphic) != 0;
}

bool DelayGraphView::getOpaqueRegion(QX::GP::Region& out) const {
    return GraphViewBase::getOpaqueRegion(out);
}
