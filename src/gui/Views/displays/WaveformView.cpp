/*
 * Shows sampled data as a waveform with scroll bars, a ruler, grid lines, position markers and
 * mouse tools. Update drives the picture: it brings the zooms in line with the data, reduces the
 * samples to one low and one high row per pixel column, rebuilds the grid tables and renders all
 * of it into a picture kept in the view parameters. Draw copies that picture and adds the markers
 * and frames. Mouse input is routed by the area that was pressed, then by the mouse mode. Handlers
 * mostly change the zooms or selection and set mChanged, which makes the next Update reduce and
 * render again.
 */
#include "WaveformView.h"

#include "Common/Region_GP.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "IDrawContext.h"
#include "PanelFonts.h"
#include "TSModul.h"
#include "ViewParams.h"
#include "WaveDisplayCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace waveview {

// The largest wave area a stored control size gives, in each direction.
constexpr int32_t kMaxWaveExtent = 4096;

bool Finite(double v) {
    return std::isfinite(v);
}

int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// A float pixel or index to an integer, truncated; NaN and values beyond the int32 range give the
// helper's INT_MIN, which every caller treats as outside.
int32_t Trunc(double v) {
    return TruncToInt(v);
}

// One five-pixel arrow mark pointing left (dir -1) or right (+1) with its tip at (x, y): a column
// of 1 pixel at the tip, 3 beside it, 5 beside that.
void DrawArrow(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t dir, bool vertical) {
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t along = x - dir * i;
        // For a vertical bar the axes swap: x is the position down the bar and y the one across
        // it, so direction -1 points up.
        if (vertical)
            picture.drawHLine(y - i, along, 2 * i + 1, 0xff000000u);
        else
            picture.drawVLine(along, y - i, 2 * i + 1, 0xff000000u);
    }
}

} // namespace waveview

using namespace waveview;

WaveformView::WaveformView(int32_t panel, TessornKGLControlContainer* parent, CtrlViewData& data)
    : Base2DView(data.mpModule), mpData(&data), mpParams(nullptr) {
    (void)panel;
    (void)parent;
    // The module's own waveform parameters are used when it has them; otherwise the view creates a
    // private set. mpParams is therefore set for the rest of the view's life, and a borrowed set
    // has to outlive the view.
    if (TSModul* module = GetModule()) mpParams = WaveformParamsOf(*module);
    if (mpParams == nullptr) {
        mpOwnParams = std::make_unique<TWaveformViewParams>(data.mpModule);
        mpParams = mpOwnParams.get();
    }
    // Registers this view as a user of the shared picture; the destructor makes the matching
    // release.
    mpParams->AddPictureUser();
    mStyle = kStyleNoCentre;
    mSmallGraphicDrop = 0;
}

WaveformView::~WaveformView() {
    // The destructor body runs before the members are destroyed, so a private parameter set still
    // exists for this call.
    mpParams->ReleaseSharedPicture();
}

// --- Small queries ---

bool WaveformView::IsPictureHidden() const {
    return (GetDataFlags() & CtrlViewData::kNoGraphic) != 0;
}

bool WaveformView::IsSmall() const {
    return GetSizeClass() == kSizeSmall;
}

void WaveformView::Refresh(int32_t code) {
    if (TSModul* module = GetModule()) module->UpdatePanelViews(code);
}

// The precondition for everything that converts between pixels and data. It requires at least one
// column and two rows. A NaN scale fails the comparison with 0, but an infinite one passes it,
// hence the separate test for finite values.
bool WaveformView::CanMap() const {
    if (mGraphicArea.IsEmpty() || mGraphicArea.Width() <= 0 || mGraphicArea.Height() <= 1) return false;
    const TZoomParams& x = mpParams->GetXZoom();
    const TZoomParams& v = mpParams->GetValueZoom();
    return x.GetSize() > 0 && v.GetSize() > 0 && x.GetPixelsPerUnit() > 0.0f && v.GetPixelsPerUnit() > 0.0f &&
           Finite(x.GetPixelsPerUnit()) && Finite(v.GetPixelsPerUnit());
}

float WaveformView::IndexToPixel(float index) const {
    return mpParams->GetXZoom().ValueToPixel(index);
}

float WaveformView::PixelToIndexValue(float pixel) const {
    const TZoomParams& x = mpParams->GetXZoom();
    // Written as a negated comparison so that NaN is caught as well as 0 and negative scales; the
    // start of the view stands in for the result.
    if (!(x.GetPixelsPerUnit() > 0.0f)) return x.GetStart();
    return x.PixelToValue(pixel);
}

float WaveformView::ValueToPixel(float value) const {
    return mpParams->GetValueZoom().ValueToPixel(value);
}

float WaveformView::PixelToValue(float pixel) const {
    const TZoomParams& v = mpParams->GetValueZoom();
    if (!(v.GetPixelsPerUnit() > 0.0f)) return v.GetStart();
    return v.PixelToValue(pixel);
}

// Areas are tested in this order and the first hit wins. The ruler is not among them, so a point
// that lies only on it gives None. The mouse handlers also call this with the stored press point
// to find out which part a drag belongs to.
WaveformView::MouseArea WaveformView::AreaAt(const TPoint& p) const {
    if (mGraphicArea.Contains(p)) return MouseArea::Wave;
    if (mHScrollArea.Contains(p)) return MouseArea::HScroll;
    if (mVScrollArea.Contains(p)) return MouseArea::VScroll;
    if (mModeButtonArea.Contains(p)) return MouseArea::ModeButton;
    if (mValueArea.Contains(p)) return MouseArea::InfoLine;
    return MouseArea::None;
}

// The numbers are the mouse modes the wave handlers dispatch on: 1 draw, 2 select, 3 add, 4
// rotate, 5 scale, 6 control. Other modes leave the button blank.
const char* WaveformView::ModeLetter(int32_t mode) {
    switch (mode) {
    case 1:
        return "D";
    case 2:
        return "S";
    case 3:
        return "+";
    case 4:
        return "R";
    case 5:
        return "*";
    case 6:
        return "C";
    default:
        return "";
    }
}

// --- Layout ---

void WaveformView::LayoutAreas() {
    // Lays out the parts in the view's own coordinates with a margin of 2 pixels. A size of 200 by
    // 100 with a ruler gives the ruler rows 2 to 12, the wave area (2, 14, 202, 114) and a
    // horizontal scroll bar starting at row 119. Without the ruler the wave area starts at row 2.
    const TPoint size = mpData->GetCtrlSize();
    const int32_t w = ClampInt(size.x, 0, kMaxWaveExtent);
    const int32_t h = ClampInt(size.y, 0, kMaxWaveExtent);
    const bool ruler = mpParams->GetRulerVisible() != 0;
    mRulerArea = ruler ? TArea(2, 2, w + 2, 13) : TArea();
    const int32_t t = ruler ? 14 : 2;
    mGraphicArea = TArea(2, t, w + 2, t + h);
    const TArea& a = mGraphicArea;
    mHScrollArea = mpParams->GetHScrollVisible() != 0
                       ? TArea(a.left, a.bottom + 5, a.right, a.bottom + 5 + mpParams->GetPartSize(2))
                       : TArea();
    mVScrollArea = mpParams->GetVScrollVisible() != 0
                       ? TArea(a.right + 5, a.top, a.right + 5 + mpParams->GetPartSize(3), a.bottom)
                       : TArea();
    mSideLabel = false;
    mCentreLine = 0;
}

// Places the mode button and the text line at the top, then shifts the other parts down to make
// room. It adds to the positions LayoutAreas has set, so it must follow that method and run once
// per layout.
void WaveformView::LayoutHeader() {
    const TPoint size = mpData->GetCtrlSize();
    const int32_t w = ClampInt(size.x, 0, kMaxWaveExtent);
    const bool small = IsSmall();
    const int32_t line = small ? 8 : 11;
    const int32_t top = small ? 2 : 0;
    int32_t left = 2;
    mModeButtonArea = TArea();
    if (mOffersModeButton && mpParams->IsModeButtonShown() != 0 && !IsPictureHidden()) {
        mModeButtonArea = TArea(2, top, 2 + line, top + line);
        left = mModeButtonArea.right;
    }
    // The right edge is kept at or beyond the left one, so a control narrower than the mode button
    // gives an empty text area and not a negative width.
    mValueArea = TArea(left, top, std::max(w + 2, left), top + line);
    // The normal size shifts by 11 + 1 = 12 pixels; the small one by 8 + 1 + 2 = 11, because its
    // text line starts 2 pixels lower.
    const int32_t down = line + 1 + (small ? 2 : 0);
    for (TArea* area : {&mRulerArea, &mHScrollArea, &mVScrollArea, &mGraphicArea})
        area->OffsetY(down);
}

void WaveformView::ComputeBounds() {
    if ((GetDataFlags() & CtrlViewData::kNoValue) != 0 && IsSmall()) mHScrollArea.OffsetY(2);
    TArea all;
    // The ruler and mode button are left out of the union because they add nothing to it: the
    // ruler lies above the wave area within the same width, and the button to the left of the
    // text. Starting the bounds at 0, 0 covers both.
    for (const TArea* area : {&mGraphicArea, &mValueArea, &mHScrollArea, &mVScrollArea}) {
        if (!area->IsEmpty()) all = all | *area;
    }
    if (all.IsEmpty()) {
        mBounds = TArea();
        return;
    }
    all.left = 0;
    all.top = 0;
    all.right += 2;
    all.bottom += 2;
    mBounds = all;
}

void WaveformView::MoveAreas() {
    CtrlView::LayoutLabel();
    // From here on the areas are relative to the same origin as mBounds. The offset is added to
    // the current positions, so a second call without a new layout would move them twice.
    const TPoint at = mBounds.TopLeft();
    for (TArea* area : {&mRulerArea, &mHScrollArea, &mVScrollArea, &mModeButtonArea})
        area->Offset(at);
}

void WaveformView::OnValueChanged() {
    // Emptied before the base call, so a part that is no longer laid out does not keep its old
    // place and go on receiving clicks.
    mRulerArea = TArea();
    mHScrollArea = TArea();
    mVScrollArea = TArea();
    mModeButtonArea = TArea();
    CtrlView::OnValueChanged();
    mTraceColour = Colour(GraphLine) | 0xff000000u;
    mFillColour = Colour(GraphFill) | 0xff000000u;
    mBackColour = Colour(GraphBG) | 0xff000000u;
    mGridColour = Colour(GraphGrid);
    // -1 marks a column as not shown. Resetting the drawn columns too makes the next marker check
    // compare with a clean state and not with pixels of the old layout.
    mPlayColumn = mDrawnPlayColumn = -1;
    mRecordColumn = mDrawnRecordColumn = -1;
    mLoopStartColumn = mLoopEndColumn = -1;
    mSelFirstColumn = mSelLastColumn = -1;
    const bool hidden = IsPictureHidden();
    if (hidden) mGraphicArea = TArea();
    mWaveRight = mGraphicArea.Width() - 1;
    mWaveBottom = mGraphicArea.Height() - 1;
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    if (!mGraphicArea.IsEmpty()) mpParams->SetDisplaySize(mGraphicArea);
    cache.xGrid.SetColour(0, mBackColour);
    cache.valueGrid.SetColour(0, mBackColour);
    // The four grid levels share one colour and differ in alpha, from 0x30 to 0xc0, so lines of a
    // higher level stand out more. The alpha of the configured grid colour is dropped.
    const uint32_t alphas[4] = {0x30u, 0x60u, 0x80u, 0xc0u};
    for (int32_t level = 1; level <= 4; ++level) {
        const uint32_t colour = (mGridColour & 0x00ffffffu) | (alphas[level - 1] << 24);
        cache.xGrid.SetColour(level, colour);
        cache.valueGrid.SetColour(level, colour);
    }
    UpdateMapping();
    mpParams->ResizeScrollPictures(mHScrollArea.Width(), mVScrollArea.Height());
    // An area that is hidden or empty gives a picture of size 0, which the rendering and drawing
    // code checks for before using it.
    if (cache.sharedPicture.create(std::max(mGraphicArea.Width(), 0), std::max(mGraphicArea.Height(), 0),
                                   false))
        cache.sharedPicture.fill(mpParams->GetBackgroundColour());
    // Takes over the current count so that Update does not report invalidations that this rebuild
    // already covers.
    mSeenInvalidations = cache.invalidations;
    // What the view does not cover itself (around its label and scroll bars) shows the panel.
    setTransparent(!mLabelArea.IsEmpty() || !mHScrollArea.IsEmpty() || !mVScrollArea.IsEmpty() ||
                   mBounds.IsEmpty());
    // Renders at once, so the first paint after a change of layout has a finished picture to copy.
    mChanged = true;
    Update();
}

// --- The timer ---

void WaveformView::Update() {
    // Collects in code what has to be repainted and sends it in a single Refresh at the end. The
    // order matters: the mapping decides which samples fall on a column, the columns and grid
    // tables feed the rendering, and the marker positions depend on the final mapping.
    int32_t code = 0;
    if (DataChanged()) {
        code |= kCodeAll;
        mChanged = true;
    }
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    // A counter serves several users of one cache better than a flag would: each view compares it
    // with the value it saw last, so one view's update does not hide the change from another.
    if (cache.invalidations != mSeenInvalidations) {
        mSeenInvalidations = cache.invalidations;
        mChanged = true;
    }
    if (!IsPictureHidden() && CanMap()) {
        if (UpdateMapping()) {
            mChanged = true;
            code |= kCodeAll;
        }
        // ReduceColumns resets mChanged, so the samples are read again only after a new change.
        if (mChanged) {
            ReduceColumns();
            code |= kCodeAll;
        }
        // Both results are stored before they are combined. Calling the builders inside the
        // condition would skip the second one whenever the first returned true.
        const bool xGrid = BuildXGridTable();
        const bool yGrid = BuildYGridTable();
        if (xGrid || yGrid) code |= kCodeWave;
        TSModul* module = GetModule();
        // A rebuild taken from the module renders in any case and replaces the collected codes
        // with the wave code alone.
        if (module != nullptr && TakeDisplayRebuild(*module)) {
            RenderAll();
            code = kCodeWave;
        } else if (code != 0) {
            RenderAll();
        }
        // Marker movement needs no rendering, since DrawMarkers paints the markers over the copied
        // picture.
        if (UpdateMarkers()) code |= kCodeMarkers;
    }
    if (code != 0) Refresh(code);
}

// --- Mapping ---

bool WaveformView::UpdateMapping() {
    // Fits both zooms to the current data and returns whether the visible range, the loop or the
    // selection has moved on the screen. The limits are set first because Apply works with them;
    // start and span are read before Apply so that its effect can be compared.
    if (IsPictureHidden() || !CanMap()) return false;
    TZoomParams& x = mpParams->GetXZoom();
    TZoomParams& v = mpParams->GetValueZoom();
    const int32_t length = std::max(GetDataLength(), 0);
    const auto n = static_cast<float>(length);
    const float lo = GetMinimumValue();
    const float hi = GetMaximumValue();
    x.SetPositionBounds(0.0f, n);
    x.SetSpanBounds(1.0f, n);
    v.SetPositionBounds(lo, hi);
    v.SetSpanBounds(0.001f, hi - lo);
    // With at most one sample there is nothing to scroll or zoom, so the view is switched to
    // fitting the data.
    if (length <= 1) x.SetAutoFit(1);
    const float xStart = x.GetStart();
    const float xSpan = x.GetShownSpan();
    const float vStart = v.GetStart();
    const float vSpan = v.GetShownSpan();
    x.Apply(0.0f, n);
    v.Apply(lo, hi);
    bool changed = false;
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    if (x.GetStart() != xStart || x.GetShownSpan() != xSpan) {
        cache.xGrid.SetChanged(true);
        // Start and span are reported separately: index 0 stands for a moved start and 1 for a
        // changed span.
        if (x.GetStart() != xStart) mpParams->SetRangeChanged(0, 1);
        if (x.GetShownSpan() != xSpan) mpParams->SetRangeChanged(1, 1);
        changed = true;
    }
    if (v.GetStart() != vStart || v.GetShownSpan() != vSpan) {
        cache.valueGrid.SetChanged(true);
        changed = true;
    }
    // -1 stays in place when there is no loop or selection to show; the rendering skips such
    // columns.
    int32_t loopStart = -1;
    int32_t loopEnd = -1;
    if (mpParams->GetShowLoop() != 0 && GetModule() != nullptr) {
        float s = 0.0f;
        float e = 0.0f;
        if (GetModule()->GetLoopRange(s, e)) {
            loopStart = Trunc(IndexToPixel(s));
            loopEnd = Trunc(IndexToPixel(e));
        }
    }
    int32_t selFirst = -1;
    int32_t selLast = -1;
    const int32_t selLength = mpParams->GetSelectionLength();
    if (selLength > 0) {
        const auto start = static_cast<float>(mpParams->GetSelectionStart());
        selFirst = Trunc(IndexToPixel(start));
        selLast = Trunc(IndexToPixel(start + static_cast<float>(selLength)));
    }
    // The comparison is made in pixel columns, so a loop point that moves by less than a pixel and
    // stays in its column does not cause a redraw.
    if (loopStart != mLoopStartColumn || loopEnd != mLoopEndColumn || selFirst != mSelFirstColumn ||
        selLast != mSelLastColumn)
        changed = true;
    mLoopStartColumn = loopStart;
    mLoopEndColumn = loopEnd;
    mSelFirstColumn = selFirst;
    mSelLastColumn = selLast;
    // The scroll functions call this method and ignore its result, so the change is also left in
    // mChanged for the next Update to pick up.
    if (changed) mChanged = true;
    return changed;
}

// --- Reduction ---

bool WaveformView::SampleColumns(int32_t width) {
    // Reads the samples behind each pixel column. It returns false without a reader or data, and
    // the caller then leaves the columns flat. The zooms must be usable, which ReduceColumns
    // checks before it calls this.
    WaveDataReader* reader = GetDataReader();
    const int32_t n = GetDataLength();
    if (reader == nullptr || n < 1) return false;
    const float rate = GetSampleRate();
    // The grid scale is the number of samples per millisecond: a rate of 48000 gives 48.
    mpParams->GetXGrid().SetScale(rate * 0.001f);
    mpParams->GetUnits().SetRate(rate);

    // The reads: k per column, c apart, from the first index F. The step is taken from the span
    // and the size (the pixels per unit are their quotient) so that it is exact where it can be.
    const TZoomParams& x = mpParams->GetXZoom();
    const double size = x.GetSize();
    const double span = x.GetShownSpan();
    const double pixelsPerUnit = x.GetPixelsPerUnit();
    // One read per column is enough when a sample is at least a pixel wide. Below that, several
    // reads are spread over the column so that its low and high values can differ.
    const int32_t k = pixelsPerUnit >= 1.0 ? 1 : kReadsPerColumn;
    const double step = size > 0.0 && span > 0.0 ? span / (size * k) : 0.0;
    // The index at pixel 0, truncated to a whole sample. Reads are counted from there: with a span
    // of 50 over 200 pixels the step is 0.25, so columns 0 to 3 read the first sample and column 4
    // the next.
    const double first = std::trunc(static_cast<double>(x.GetStart()) - x.GetOrigin() * (span / size));
    reader->Begin();
    SampleEachColumn(width, k, [&](int32_t col, int32_t r) {
        const int64_t j = static_cast<int64_t>(col) * k + r;
        const double position = first + std::floor(step * static_cast<double>(j));
        // The test is made on the double, before the conversion to int32. Positions before the
        // first or after the last sample count as 0.
        if (position >= 0.0 && position < static_cast<double>(n))
            return reader->Read(static_cast<int32_t>(position), -1);
        return 0.0f;
    });
    return true;
}

void WaveformView::ReduceColumns() {
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    TWaveColumns& columns = cache.columns;
    // The columns are flattened before the checks below, so a view that cannot be mapped or has no
    // data does not keep the previous trace.
    columns.Flatten();
    mChanged = false;
    const int32_t width = columns.Width();
    mColumnMin.assign(static_cast<size_t>(width), 0.0f);
    mColumnMax.assign(static_cast<size_t>(width), 0.0f);
    if (width < 1 || !CanMap() || !SampleColumns(width)) return;

    // The extremes as pixels of the value axis, counted from the bottom.
    const float top = columns.Top();
    const int32_t rows = columns.Rows();
    for (int32_t col = 0; col < width; ++col) {
        float low = ValueToPixel(mColumnMin[static_cast<size_t>(col)]);
        float high = ValueToPixel(mColumnMax[static_cast<size_t>(col)]);
        int32_t clip = 0;
        // Sorts each column into one of three cases. With top at 99, a range of -5 to 20 is cut to
        // 0 to 20 and stays visible; -5 to -2 lies wholly below and gets clip -1; 120 to 130 lies
        // wholly above and gets clip 1.
        if (low < 0.0f) {
            if (high < 0.0f) {
                clip = -1;
                low = high = 0.0f;
            } else {
                low = 0.0f;
                high = std::min(high, top);
            }
        } else if (low > top) {
            clip = 1;
            low = high = top;
        } else {
            high = std::min(high, top);
        }
        TWaveColumn& c = columns[col];
        // Adding 0.5 before truncating rounds to the nearest row. The limits also turn the INT_MIN
        // that Trunc gives for NaN into row 0.
        c.lower = ClampInt(Trunc(low + 0.5f), 0, std::max(rows - 1, 0));
        c.upper = ClampInt(Trunc(high + 0.5f), 0, std::max(rows - 1, 0));
        c.clip = clip;
    }

    // Joining: each column reaches the previous one, so the trace is continuous and runs out of
    // the area where the data leaves it.
    TWaveColumn previous{0, rows - 1, 0};
    const int32_t maxRow = std::max(rows - 1, 0);
    for (int32_t col = 0; col < width; ++col) {
        TWaveColumn& c = columns[col];
        // The joins compare with the previous column as it was before its own join. With columns
        // 10 to 12, 20 to 22 and 30 to 31, the second is extended down to 12 and the third to 22.
        // Using the altered column would also lose its clip mark, and every column outside the
        // area would be drawn.
        const TWaveColumn original = c;
        // The first column above the area is drawn from the previous column up to the edge, so the
        // trace visibly leaves the picture. Later columns that are also above keep clip 1 and get
        // no line. The next branch does the same at the bottom.
        if (c.clip == 1 && previous.clip != 1) {
            c.lower = mJoinOutside && previous.clip == 0 ? previous.upper + 1 : previous.upper;
            c.clip = 0;
        } else if (c.clip == -1 && previous.clip != -1) {
            c.upper = mJoinOutside && previous.clip == 0 ? previous.lower - 1 : previous.lower;
            c.clip = 0;
        } else if (c.clip == 0 && previous.clip == 1) {
            c.upper = previous.lower;
        } else if (c.clip == 0 && previous.clip == -1) {
            c.lower = previous.upper;
        } else if (c.clip == 0) {
            if (c.lower > previous.upper + 1) c.lower = previous.upper;
            if (c.upper < previous.lower - 1) c.upper = previous.lower;
        }
        // The step of one row taken with mJoinOutside can leave the picture by a row, which is
        // corrected here.
        c.lower = ClampInt(c.lower, 0, maxRow);
        c.upper = ClampInt(c.upper, 0, maxRow);
        previous = original;
    }
}

// --- Rendering ---

void WaveformView::RenderColumns(int32_t first, int32_t last) {
    // Redraws the columns from first to last, both included and accepted in either order. The
    // layers go from back to front: background, fill, trace, grid, selection, loop lines.
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    IBmp& picture = cache.sharedPicture;
    const int32_t width = std::min(picture.getWidth(), cache.columns.Width());
    const int32_t height = picture.getHeight();
    if (width <= 0 || height <= 0 || !CanMap()) return;
    if ((first < 0 && last < 0) || (first >= width && last >= width)) return;
    if (first > last) std::swap(first, last);
    first = ClampInt(first, 0, width - 1);
    last = ClampInt(last, 0, width - 1);
    const int32_t count = last - first + 1;
    // The clip rectangle excludes its right edge, hence last + 1. It confines the drawing to the
    // requested columns and is removed at the end because the picture is shared.
    picture.setClipRect(QX::UIA::Picture::Rect{first, 0, last + 1, height});
    // Values are mapped to pixels counted from the bottom, while picture rows count from the top:
    // in a picture 100 rows high, pixel 0 becomes row 99.
    auto row = [&](float value) { return (height - 1) - Trunc(ValueToPixel(value) + 0.5f); };
    int32_t topRow = ClampInt(row(GetMaximumValue()), 0, height - 1);
    int32_t bottomRow = ClampInt(row(GetMinimumValue()), 0, height - 1);
    if (topRow > bottomRow) std::swap(topRow, bottomRow);
    const int32_t zeroRow = ClampInt(row(GetZeroValue()), topRow, bottomRow);
    picture.fillArea(first, 0, count, height, mBackColour);
    const int32_t style = mpParams->GetDisplayStyle();
    const TWaveColumns& columns = cache.columns;
    // Styles 2 and 5 fill from the zero line to whichever extreme lies farther from it. With zero
    // at row 50, the upper extreme at 20 and the lower at 60, the fill covers 20 to 50. A column
    // clipped above or below is filled up to that edge of the picture.
    if (style == 5 || style == 2) {
        for (int32_t col = first; col <= last; ++col) {
            const TWaveColumn& c = columns[col];
            int32_t from = zeroRow;
            int32_t to = zeroRow;
            if (c.clip == 1) {
                from = 0;
            } else if (c.clip == -1) {
                to = height - 1;
            } else {
                const int32_t upperRow = (height - 1) - c.upper;
                const int32_t lowerRow = (height - 1) - c.lower;
                if (std::abs(upperRow - zeroRow) >= std::abs(lowerRow - zeroRow))
                    from = std::min(upperRow, zeroRow), to = std::max(upperRow, zeroRow);
                else
                    from = std::min(lowerRow, zeroRow), to = std::max(lowerRow, zeroRow);
            }
            picture.drawVLine(col, from, to - from + 1, mFillColour);
        }
    }
    if (style == 0 || style == 1 || style == 2) {
        for (int32_t col = first; col <= last; ++col) {
            const TWaveColumn& c = columns[col];
            // Columns wholly outside the area have no trace; the ones where the trace leaves or
            // returns were unclipped by the join.
            if (c.clip != 0) continue;
            const int32_t upperRow = (height - 1) - std::max(c.upper, c.lower);
            const int32_t lowerRow = (height - 1) - std::min(c.upper, c.lower);
            picture.drawVLine(col, upperRow, lowerRow - upperRow + 1, mTraceColour);
        }
    }
    const TGridTable& rowsGrid = cache.valueGrid;
    for (int32_t r = 0; r < std::min(rowsGrid.Size(), height); ++r) {
        const int32_t level = rowsGrid.Level(r);
        if (level > 0 && level < TGridTable::kColours)
            picture.drawHLine(first, r, count, rowsGrid.Colour(level));
    }
    const TGridTable& colsGrid = cache.xGrid;
    // Unlike the row lines, these span only the rows between the data's minimum and maximum, so
    // nothing is drawn beside the value range.
    for (int32_t col = first; col <= std::min(last, colsGrid.Size() - 1); ++col) {
        const int32_t level = colsGrid.Level(col);
        if (level > 0 && level < TGridTable::kColours)
            picture.drawVLine(col, topRow, bottomRow - topRow + 1, colsGrid.Colour(level));
    }
    // Without a selection both columns are -1, and since first is at least 0 here the second
    // comparison fails.
    if (mpParams->IsSelectionShown() && mSelFirstColumn <= last && mSelLastColumn >= first) {
        const int32_t a = std::max(mSelFirstColumn, first);
        const int32_t b = count == 1 ? a : std::min(mSelLastColumn, last);
        if (b >= a) picture.fillArea(a, topRow, b - a + 1, bottomRow - topRow + 1, kSelectionColour);
    }
    if (mpParams->GetShowLoop() != 0) {
        for (int32_t col : {mLoopStartColumn, mLoopEndColumn}) {
            if (col >= first && col <= last) picture.drawVLine(col, 0, height, kLoopColour);
        }
    }
    picture.resetClip();
}

void WaveformView::RenderAll() {
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    if (HasData() && CanMap()) {
        RenderColumns(0, cache.sharedPicture.getWidth() - 1);
        return;
    }
    // Without data or a usable mapping the picture is cleared, so that no earlier waveform remains
    // visible.
    if (cache.sharedPicture.getWidth() > 0) cache.sharedPicture.fill(mpParams->GetBackgroundColour());
}

// --- Grid tables ---

bool WaveformView::BuildXGridTable() {
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    TGridTable& table = cache.xGrid;
    TGridParams& grid = mpParams->GetXGrid();
    // Returns true whenever the table was rebuilt, even if it ends up empty, because lines drawn
    // earlier then have to be removed. Both change marks are cleared before the early returns so
    // that the same change is not handled on every timer step.
    if (!table.IsChanged() && grid.IsChanged() == 0) return false;
    table.Clear();
    table.SetChanged(false);
    grid.SetChanged(0);
    mLabelLevel = 5;
    const int32_t width = table.Size();
    if (!CanMap() || width <= 0) return true;
    // The ruler takes its ticks and labels from this table, so it is filled for a visible ruler
    // even when the grid is switched off.
    if (grid.IsEnabled() == 0 && mpParams->GetRulerVisible() == 0) return true;
    const TZoomParams& x = mpParams->GetXZoom();
    const double p = x.GetPixelsPerUnit();
    const double start = x.GetStart();
    const double origin = x.GetOrigin();
    const double right = std::min<double>(PixelToIndexValue(static_cast<float>(width)), GetDataLength());
    const double labelWidth = mpParams->GetRulerLabelWidth();
    double best = 1000.0;
    bool any = false;
    auto enter = [&](double value, int32_t level) {
        // Computed in double from the zoom's start, scale and origin. With start 100, 2 pixels per
        // index and origin 0, index 110 lands in column 20.
        const int32_t col = Trunc((value - start) * p + origin + 0.5);
        if (col >= 0 && col < width) {
            table.Enter(col, level, static_cast<float>(value));
            any = true;
        }
    };
    float largest = 0.0f;
    int32_t largestLevel = 0;
    for (int32_t i = 0; i < grid.GetLevelCount() && i < TGridParams::kMaxLevels; ++i) {
        const double spacing = grid.GetSpacing(i);
        if (spacing > largest) {
            largest = static_cast<float>(spacing);
            largestLevel = i + 1;
        }
        const double pixels = spacing * p;
        if (!(spacing > 0.0)) continue;
        // Labels start at the level with the narrowest spacing that is still wider than a label,
        // so that neighbouring labels do not collide. Spacings of 1000 pixels or more are not
        // considered.
        if (pixels > labelWidth && pixels < best) {
            best = pixels;
            mLabelLevel = i + 1;
        }
        // Lines closer than 4 pixels would merge into a surface, so the level is left out. It has
        // already taken part in the choice of the largest spacing used below.
        if (pixels < 4.0) continue;
        double value = grid.SnapDown(i, PixelToIndexValue(0.0f), 1.0f);
        // Moves the start to the first line at or above 0: with value -3 and spacing 5 it adds
        // ceil(0.6) * 5 and starts at 2.
        if (value < 0.0) value += std::ceil(-value / spacing) * spacing;
        for (; value <= right; value += spacing)
            enter(value, i + 1);
    }
    // When no line was entered, the largest spacing is doubled until its lines are at least 4
    // pixels apart. A spacing of 1 at 0.5 pixels per index grows to 8. The test for a positive
    // scale guarantees that the doubling ends.
    if (!any && largest > 0.0f && p > 0.0) {
        double spacing = largest;
        while (spacing * p < 4.0)
            spacing *= 2.0;
        for (double value = 0.0; value <= right; value += spacing)
            enter(value, largestLevel);
    }
    return true;
}

bool WaveformView::BuildYGridTable() {
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    TGridTable& table = cache.valueGrid;
    TGridParams& grid = mpParams->GetValueGrid();
    // As for the X grid, true means the table was rebuilt and the picture has to be rendered, also
    // when the grid has just been switched off and the table stays empty.
    if (!table.IsChanged() && grid.IsChanged() == 0) return false;
    table.Clear();
    table.SetChanged(false);
    grid.SetChanged(0);
    const int32_t height = table.Size();
    if (!CanMap() || height <= 0 || grid.IsEnabled() == 0) return true;
    const TZoomParams& v = mpParams->GetValueZoom();
    const double p = v.GetPixelsPerUnit();
    const double minimum = GetMinimumValue();
    const double top = std::min<double>(PixelToValue(static_cast<float>(v.GetSize())), GetMaximumValue());
    for (int32_t i = 0; i < grid.GetLevelCount() && i < TGridParams::kMaxLevels; ++i) {
        const double spacing = grid.GetSpacing(i);
        if (!(spacing > 0.0) || spacing * p < 4.0) continue;
        double value = grid.SnapDown(i, PixelToValue(0.0f), 1.0f);
        // Skips the lines below the data's minimum by a whole number of spacings, so the remaining
        // ones stay on the grid.
        if (value < minimum) value += std::ceil((minimum - value) / spacing) * spacing;
        for (; value <= top; value += spacing) {
            // Turns the pixel counted from the bottom into a row counted from the top, rounded:
            // with a height of 100, pixel 0 gives 99.5 and so row 99.
            const int32_t r = Trunc((height - 1) + 0.5 - ValueToPixel(static_cast<float>(value)));
            table.Enter(r, i + 1, static_cast<float>(value));
        }
    }
    return true;
}

// --- Markers ---

bool WaveformView::UpdateMarkers() {
    // Computes where the markers belong now and reports whether that differs from what DrawMarkers
    // last painted. A marker that is switched off gets column -1.
    if (IsPictureHidden() || !HasData() || !CanMap() || GetModule() == nullptr) return false;
    const TSModul& module = *GetModule();
    mPlayColumn = mpParams->GetShowReadPosition() != 0 ? Trunc(IndexToPixel(module.GetReadPosition())) : -1;
    mRecordColumn =
        mpParams->GetShowWritePosition() != 0 ? Trunc(IndexToPixel(module.GetWritePosition())) : -1;
    const int32_t width = mGraphicArea.Width();
    auto inside = [&](int32_t col) { return col >= 0 && col < width; };
    // A repaint is needed only if the old or the new column is visible. In a width of 200, moving
    // from 250 to 260 changes nothing, while moving from 199 to 201 has to erase the old line.
    auto moved = [&](int32_t now, int32_t drawn) { return now != drawn && (inside(now) || inside(drawn)); };
    return moved(mPlayColumn, mDrawnPlayColumn) || moved(mRecordColumn, mDrawnRecordColumn);
}

void WaveformView::DrawMarkers(IDrawContext& context) {
    const TArea& a = mGraphicArea;
    const int32_t width = a.Width();
    static const uint32_t play = kPlaybackColour;
    static const uint32_t record = kRecordingColour;
    auto draw = [&](int32_t col, const uint32_t& colour) {
        if (col < 0 || col >= width) return;
        context.MoveTo(a.left + col, a.top);
        context.LineTo(a.left + col, a.bottom - 1, colour);
    };
    if (mpParams->GetShowReadPosition() != 0) draw(mPlayColumn, play);
    if (mpParams->GetShowWritePosition() != 0) draw(mRecordColumn, record);
    // Remembered even when a marker lay outside and was not painted, so that UpdateMarkers
    // compares with the state of this paint.
    mDrawnPlayColumn = mPlayColumn;
    mDrawnRecordColumn = mRecordColumn;
}

// Covers the old and the new place of both markers: the old columns have to be restored and the
// new ones painted. It must be asked before DrawMarkers overwrites the drawn columns.
TArea WaveformView::GetMarkerRegion() const {
    TArea region;
    const TArea& a = mGraphicArea;
    for (int32_t col : {mDrawnPlayColumn, mPlayColumn, mDrawnRecordColumn, mRecordColumn}) {
        if (col < 0 || col >= a.Width()) continue;
        region = region | TArea(a.left + col, a.top, a.left + col + 1, a.bottom);
    }
    return region;
}

// --- Info line ---

void WaveformView::ShowSelectionText() {
    const TParamUnitsParams& units = mpParams->GetUnits();
    const auto start = static_cast<float>(mpParams->GetSelectionStart());
    const float end = start + static_cast<float>(mpParams->GetSelectionLength());
    TStr text("Selection = [");
    text += units.Format(start, false);
    text += TStr(" - ");
    text += units.Format(end, false);
    text += TStr("]");
    mpParams->SetLabel(text);
}

void WaveformView::ShowRangeText() {
    if (!CanMap()) return;
    const float lo = GetMinimumValue();
    const float hi = GetMaximumValue();
    // The view may extend past the data, so both ends are limited to the value range. Pixel 0 is
    // the bottom of the value axis and its size is the top; the text names the top first.
    const float top =
        std::clamp(PixelToValue(static_cast<float>(mpParams->GetValueZoom().GetSize())), lo, hi);
    const float bottom = std::clamp(PixelToValue(0.0f), lo, hi);
    TStr text("View Range = [");
    text += mpParams->FormatX(PixelToIndexValue(0.0f));
    text += TStr(" - ");
    text += mpParams->FormatX(PixelToIndexValue(static_cast<float>(mGraphicArea.Width())));
    text += TStr("] Value Range = [");
    text += FormatValue(top, 0);
    text += TStr(" - ");
    text += FormatValue(bottom, 0);
    text += TStr("]");
    mpParams->SetLabel(text);
}

// Kind 0 prints the plain value, 1 and 3 round it, 2 relates it to the value range, 4 truncates
// it, and 5 and 6 treat it as a sample index and give time. At a rate of 48000, index 24000 prints
// as 500 ms or 0.5 s. Without a rate the time kinds return an empty text, and a range of 0 gives a
// question mark.
TStr WaveformView::FormatValue(float value, int32_t kind) const {
    const double v = value;
    const double range = static_cast<double>(GetMaximumValue()) - GetMinimumValue();
    const double rate = GetSampleRate();
    switch (kind) {
    case 0:
        return TStr("%.6g", v);
    case 1:
    case 3:
        return TStr("%d", Trunc(v + 0.5));
    case 2:
        return range != 0.0 ? TStr("%.6g %%", v * 100.0 / range) : TStr("?");
    case 4:
        return TStr("%d", Trunc(v));
    case 5:
        return rate > 0.0 ? TStr("%.6g ms", v / rate * 1000.0) : TStr();
    case 6:
        return rate > 0.0 ? TStr("%.8g s", v / rate) : TStr();
    case 7:
        return TStr();
    default:
        return TStr("?");
    }
}

// --- Mouse ---

int32_t WaveformView::OnLeftDown(QX::UIA::MouseButtonEvent& event) {
    const TPoint p(event.x, event.y);
    const MouseArea area = AreaAt(p);
    // The tools work only while the view is locked; in the other state, and beside the listed
    // areas, the base class handles the press.
    if (!IsLocked() || area == MouseArea::None) return CtrlView::OnLeftDown(event);
    mPress = p;
    // The grab keeps moves and the release coming when the pointer leaves the view. mHasFocus
    // marks that a drag is running and is what the move and release handlers test.
    grabMouse();
    mHasFocus = true;
    bool taken = true;
    switch (area) {
    case MouseArea::Wave:
        OnWaveDown(p, event.modifiers);
        break;
    case MouseArea::HScroll:
        HScrollDown(p);
        break;
    case MouseArea::VScroll:
        VScrollDown(p);
        break;
    case MouseArea::ModeButton:
        mpParams->ToggleMouseMode();
        taken = false;
        break;
    default:
        ShowTableName();
        taken = false;
        break;
    }
    // A click on the mode button or the text line is complete at once, so no drag is left open.
    if (!taken) {
        mHasFocus = false;
        releaseMouseGrab();
    }
    return 1;
}

int32_t WaveformView::OnMouseMove(QX::UIA::MouseMoveEvent& event) {
    if (!mHasFocus) return CtrlView::OnMouseMove(event);
    const TPoint p(event.x, event.y);
    // The area comes from the press point, not from the current position, so a drag that leaves
    // the wave area or scroll bar continues with the same tool.
    switch (AreaAt(mPress)) {
    case MouseArea::Wave:
        OnWaveDrag(p, event.modifiers);
        break;
    case MouseArea::HScroll:
        HScrollDrag(p);
        break;
    case MouseArea::VScroll:
        VScrollDrag(p);
        break;
    default:
        break;
    }
    return 1;
}

int32_t WaveformView::OnLeftUp(QX::UIA::MouseButtonEvent& event) {
    // Without a running drag the release belongs to the base class; the press point is reset so
    // that it cannot be mistaken for a later one.
    if (!mHasFocus) {
        mPress = TPoint(kNoPress, kNoPress);
        return CtrlView::OnLeftUp(event);
    }
    mHasFocus = false;
    releaseMouseGrab();
    const TPoint p(event.x, event.y);
    if (AreaAt(mPress) == MouseArea::Wave) {
        OnWaveUp(p, event.modifiers);
        return 1;
    }
    // The press was not in the wave area, so any scroll drag ends here and the text line goes back
    // from the view range to the table name.
    mHBar.dragKind = 0;
    mVBar.dragKind = 0;
    ShowTableName();
    switch (mpParams->GetMouseMode()) {
    case 3:
        AddUp(p, event.modifiers);
        break;
    case 4:
        RotateUp(p, event.modifiers);
        break;
    case 5:
        ScaleUp(p, event.modifiers);
        break;
    case 6:
        ControlUp(p, event.modifiers);
        break;
    default:
        mPress = TPoint(kNoPress, kNoPress);
        break;
    }
    return 1;
}

int32_t WaveformView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) {
    const TPoint p(event.x, event.y);
    if (!IsLocked()) return CtrlView::OnLeftDoubleClick(event);
    switch (AreaAt(p)) {
    case MouseArea::Wave:
        OnWaveDoubleClick(p, event.modifiers);
        return 1;
    case MouseArea::InfoLine:
        InfoLineDoubleClick(p);
        return 1;
    case MouseArea::HScroll:
        HScrollDoubleClick();
        return 1;
    case MouseArea::VScroll:
        VScrollDoubleClick();
        return 1;
    default:
        return CtrlView::OnLeftDoubleClick(event);
    }
}

int32_t WaveformView::OnKeyDown(QX::UIA::KeyEvent& event) {
    if (IsLocked()) return 0;
    return CtrlView::OnKeyDown(event);
}

int32_t WaveformView::OnFocusLost() {
    const int32_t common = CtrlView::OnFocusLost();
    // Ends a running drag without calling the tool's release step. The base class has been told
    // first, and its result is returned.
    if (mHasFocus) {
        mHasFocus = false;
        releaseMouseGrab();
    }
    mHBar.dragKind = 0;
    mVBar.dragKind = 0;
    mPress = TPoint(kNoPress, kNoPress);
    return common;
}

void WaveformView::OnWaveDown(const TPoint& p, int32_t modifiers) {
    // Mode 5 has no press step; scaling begins with the first drag.
    switch (mpParams->GetMouseMode()) {
    case 1:
        DrawDown(p, modifiers);
        break;
    case 2:
        SelectDown(p, modifiers);
        break;
    case 3:
        AddDown(p, modifiers);
        break;
    case 4:
        RotateDown(p, modifiers);
        break;
    case 6:
        ControlDown(p, modifiers);
        break;
    default:
        break;
    }
}

void WaveformView::OnWaveDrag(const TPoint& p, int32_t modifiers) {
    switch (mpParams->GetMouseMode()) {
    case 1:
        DrawDrag(p, modifiers);
        break;
    case 2:
        SelectDrag(p, modifiers);
        break;
    case 3:
        AddDrag(p, modifiers);
        break;
    case 4:
        RotateDrag(p, modifiers);
        break;
    case 5:
        ScaleDrag(p, modifiers);
        break;
    case 6:
        ControlDrag(p, modifiers);
        break;
    default:
        break;
    }
}

void WaveformView::OnWaveUp(const TPoint& p, int32_t modifiers) {
    switch (mpParams->GetMouseMode()) {
    case 1:
        DrawUp(p, modifiers);
        break;
    case 2:
        SelectUp(p, modifiers);
        break;
    case 3:
        AddUp(p, modifiers);
        break;
    case 4:
        RotateUp(p, modifiers);
        break;
    case 5:
        ScaleUp(p, modifiers);
        break;
    case 6:
        ControlUp(p, modifiers);
        break;
    default:
        break;
    }
}

void WaveformView::OnWaveDoubleClick(const TPoint& p, int32_t modifiers) {
    // In modes 3 to 6 a double click runs the tool's release step; drawing and selecting ignore
    // it.
    switch (mpParams->GetMouseMode()) {
    case 3:
        AddUp(p, modifiers);
        break;
    case 4:
        RotateUp(p, modifiers);
        break;
    case 5:
        ScaleUp(p, modifiers);
        break;
    case 6:
        ControlUp(p, modifiers);
        break;
    default:
        break;
    }
}

// --- The select tool ---

namespace waveview {

// The finest visible level of the X grid when the record snaps to it; -1 otherwise.
int32_t SnapLevel(TWaveformViewParams& params) {
    if (params.GetSnapToGrid() == 0) return -1;
    return params.GetXGrid().FinestVisibleLevel(params.GetXZoom());
}

// The grid line at or below x and the one strictly above it. An index on a line counts as on it
// even when the spacing (a float product) misses the line by a rounding error.
double GridSnapDown(const TGridParams& grid, int32_t level, double x) {
    const double s = grid.GetSpacing(level);
    if (!(s > 0.0)) return 0.0;
    const double origin = grid.GetOrigin();
    // The tolerance is a ten-thousandth of the spacing. With spacing 10 and origin 0, 29.99999
    // counts as on the line and gives 30, while 29 gives 20. Without a positive spacing the result
    // is 0.
    return origin + s * std::floor((x - origin) / s + 1e-4);
}

double GridSnapUp(const TGridParams& grid, int32_t level, double x) {
    const double s = grid.GetSpacing(level);
    if (!(s > 0.0)) return 0.0;
    const double origin = grid.GetOrigin();
    // Adds one whole spacing to the line at or below x, so an index exactly on a line moves on to
    // the next: with spacing 10, 30 gives 40 and 25 gives 30.
    return origin + s * (std::floor((x - origin) / s + 1e-4) + 1.0);
}

int32_t Snapped(double value, int32_t n) {
    if (!std::isfinite(value)) return 0;
    // Limits the position to 0 to n, where n is the end after the last sample. The small addition
    // keeps a product such as 29.9996 from being truncated to 29.
    return Trunc(std::clamp<double>(value, 0.0, n) + 1e-3);
}

} // namespace waveview

void WaveformView::SelectDown(const TPoint& p, int32_t /*modifiers*/) {
    if (!HasData() || !CanMap()) return;
    const int32_t n = std::max(GetDataLength(), 0);
    const float index = PixelToIndexValue(static_cast<float>(p.x - mGraphicArea.left));
    int32_t anchor = Snapped(std::trunc(index), n);
    const int32_t level = SnapLevel(*mpParams);
    if (level >= 0) anchor = Snapped(GridSnapDown(mpParams->GetXGrid(), level, anchor), n);
    // The anchor stays fixed during the drag. The selection is set with length 0, and SelectDrag
    // gives it its extent.
    mAnchor = anchor;
    mpParams->SetSelectionX(anchor, 0);
    ShowSelectionText();
    mChanged = true;
}

void WaveformView::SelectDrag(const TPoint& p, int32_t /*modifiers*/) {
    if (!HasData() || !CanMap()) return;
    const int32_t n = std::max(GetDataLength(), 0);
    const float index = PixelToIndexValue(static_cast<float>(p.x - mGraphicArea.left));
    int32_t at = Snapped(std::trunc(index), n);
    int32_t anchor = mAnchor;
    const int32_t level = SnapLevel(*mpParams);
    if (level >= 0) {
        const TGridParams& grid = mpParams->GetXGrid();
        // Snapping widens the selection to whole grid cells, including the one that was pressed.
        // With spacing 10 and anchor 20, dragging to 34 selects 20 to 40 and dragging to 13
        // selects 10 to 30. Only the local copy of the anchor moves, so reversing the direction
        // starts again from the original one.
        if (at >= anchor) {
            at = Snapped(GridSnapUp(grid, level, at), n);
            anchor = Snapped(GridSnapDown(grid, level, anchor), n);
        } else {
            at = Snapped(GridSnapDown(grid, level, at), n);
            anchor = Snapped(GridSnapUp(grid, level, anchor), n);
        }
    }
    int32_t start = std::min(at, anchor);
    int32_t length = std::max(at, anchor) - start;
    // A click without movement still selects one index.
    if (length == 0) {
        start = at;
        length = 1;
    }
    mpParams->SetSelectionX(start, length);
    ShowSelectionText();
    mChanged = true;
}

void WaveformView::SelectUp(const TPoint& p, int32_t modifiers) {
    // The release position is applied like one more drag step, so a plain click, which has no move
    // in between, also gets its selection.
    SelectDrag(p, modifiers);
    ShowTableName();
}

int32_t WaveformView::PixelToIndex(const TPoint& point) const {
    if (!HasData() || !CanMap()) return 0;
    const int32_t n = GetDataLength();
    if (n < 1) return 0;
    // Adding 0.5 gives the nearest sample: 7.6 becomes 8. Limiting to n - 1 keeps the result a
    // valid index even for points outside the wave area.
    const double index =
        static_cast<double>(PixelToIndexValue(static_cast<float>(point.x - mGraphicArea.left))) + 0.5;
    return Trunc(std::clamp(index, 0.0, static_cast<double>(n - 1)));
}

// --- Scroll bars ---

void WaveformView::ComputeXThumb() {
    const int32_t bar = std::max(mHScrollArea.Width(), 0);
    mHBar.length = bar;
    mHBar.offset = 0;
    const double n = std::max(GetDataLength(), 0);
    // Scales the visible index range to the bar: with 1000 samples, a bar of 200 and a view from
    // 250 to 500, the thumb runs from 50 to 100. With at most one sample, or without a mapping, it
    // fills the bar.
    if (n > 1.0 && CanMap()) {
        const double left = PixelToIndexValue(0.0f);
        const double right = PixelToIndexValue(static_cast<float>(mGraphicArea.Width()));
        mHBar.thumbFirst = ClampInt(Trunc(left * bar / n + 0.5), 0, bar);
        mHBar.thumbLast = ClampInt(Trunc(right * bar / n + 0.5), 0, bar);
    } else {
        mHBar.thumbFirst = 0;
        mHBar.thumbLast = bar;
    }
}

void WaveformView::ComputeYThumb() {
    const int32_t bar = std::max(mVScrollArea.Height(), 0);
    mVBar.length = bar;
    mVBar.offset = 0;
    const double lo = GetMinimumValue();
    const double extent = static_cast<double>(GetMaximumValue()) - lo;
    if (extent > 0.0 && CanMap()) {
        const double bottom = PixelToValue(0.0f);
        const double top = PixelToValue(static_cast<float>(mpParams->GetValueZoom().GetSize()));
        // Counted from the bar's bottom.
        mVBar.thumbFirst = ClampInt(Trunc((bottom - lo) * bar / extent + 0.5), 0, bar);
        mVBar.thumbLast = ClampInt(Trunc((top - lo) * bar / extent + 0.5), 0, bar);
    } else {
        mVBar.thumbFirst = 0;
        mVBar.thumbLast = bar;
    }
}

void WaveformView::HScrollDown(const TPoint& p) {
    if (!HasData()) return;
    // The thumb is computed afresh, since the view may have moved since the bar was last painted.
    ComputeXThumb();
    const int32_t x = p.x - mHScrollArea.left;
    mLastDrag = p;
    // Drag kind 2 moves one edge of the view and kind 1 scrolls it as a whole, also for a press
    // beside the thumb. The upper edge is tested first, so it wins on a thumb so short that both
    // edge zones overlap.
    if (x <= mHBar.thumbLast && x > mHBar.thumbLast - kThumbEdge) {
        mHBar.dragKind = 2;
        mHBar.direction = 1.0f;
    } else if (x >= mHBar.thumbFirst && x < mHBar.thumbFirst + kThumbEdge) {
        mHBar.dragKind = 2;
        mHBar.direction = -1.0f;
    } else {
        mHBar.dragKind = 1;
        mHBar.direction = 0.0f;
    }
}

void WaveformView::VScrollDown(const TPoint& p) {
    if (!HasData()) return;
    ComputeYThumb();
    const int32_t bar = mVBar.length;
    const int32_t y = p.y - mVScrollArea.top;
    // The thumb is stored from the bar's bottom, while mouse positions count from its top: with a
    // bar of 100, a thumb from 20 to 60 lies at 40 to 80. The thumb's top edge therefore moves the
    // upper end of the value range.
    const int32_t thumbTop = bar - mVBar.thumbLast;
    const int32_t thumbBottom = bar - mVBar.thumbFirst;
    mLastDrag = p;
    if (y >= thumbTop && y < thumbTop + kThumbEdge) {
        mVBar.dragKind = 2;
        mVBar.direction = 1.0f;
    } else if (y <= thumbBottom && y > thumbBottom - kThumbEdge) {
        mVBar.dragKind = 2;
        mVBar.direction = -1.0f;
    } else {
        mVBar.dragKind = 1;
        mVBar.direction = 0.0f;
    }
}

void WaveformView::HScrollDrag(const TPoint& p) {
    if (mHBar.dragKind == 0 || mHBar.length <= 0) return;
    // The movement since the last step as a fraction of the bar, which stands for the full data:
    // 20 pixels on a bar of 200 give 0.1.
    const float f = static_cast<float>(p.x - mLastDrag.x) / static_cast<float>(mHBar.length);
    if (f == 0.0f) return;
    ScrollX(f);
    mLastDrag = p;
    Refresh(kCodeHScroll);
}

void WaveformView::VScrollDrag(const TPoint& p) {
    if (mVBar.dragKind == 0 || mVBar.length <= 0) return;
    // The difference is reversed against the horizontal bar, because the mouse counts downwards
    // and values grow upwards.
    const float f = static_cast<float>(mLastDrag.y - p.y) / static_cast<float>(mVBar.length);
    if (f == 0.0f) return;
    ScrollY(f);
    mLastDrag = p;
    Refresh(kCodeVScroll);
}

void WaveformView::ScrollX(float fraction) {
    TZoomParams& x = mpParams->GetXZoom();
    const int32_t n = GetDataLength();
    if (n <= 1) {
        x.SetAutoFit(1);
        return;
    }
    // The first call brings the limits up to date with the data before the zoom is moved; the
    // second applies them to the new position, so that the text shows the range actually reached.
    UpdateMapping();
    const auto extent = static_cast<float>(n);
    if (mHBar.dragKind == 2)
        mHBar.direction > 0.0f ? x.MoveUpperEdge(fraction, extent) : x.MoveLowerEdge(fraction, extent);
    else
        x.ScrollView(fraction, extent);
    UpdateMapping();
    ShowRangeText();
    mChanged = true;
}

void WaveformView::ScrollY(float fraction) {
    if (!HasData()) return;
    TZoomParams& v = mpParams->GetValueZoom();
    UpdateMapping();
    // The fraction refers to the full value range, as the vertical bar does. Mapping before and
    // after the move follows the same pattern as in ScrollX.
    const float extent = GetMaximumValue() - GetMinimumValue();
    if (mVBar.dragKind == 2)
        mVBar.direction > 0.0f ? v.MoveUpperEdge(fraction, extent) : v.MoveLowerEdge(fraction, extent);
    else
        v.ScrollView(fraction, extent);
    UpdateMapping();
    ShowRangeText();
    mChanged = true;
}

void WaveformView::HScrollDoubleClick() {
    TZoomParams& x = mpParams->GetXZoom();
    // Switches between fitting all the data and a free view. The zoom itself is not recalculated
    // here; the next Update does that through UpdateMapping.
    x.SetAutoFit(x.IsAutoFit() != 0 ? 0 : 1);
    mChanged = true;
    Refresh(kCodeHScroll);
    mHBar.dragKind = 0;
    GetControl().invalidate(0);
}

void WaveformView::VScrollDoubleClick() {
    TZoomParams& v = mpParams->GetValueZoom();
    v.SetAutoFit(v.IsAutoFit() != 0 ? 0 : 1);
    mChanged = true;
    Refresh(kCodeVScroll);
    // The presses of the double click may have started a drag, which must not continue.
    mVBar.dragKind = 0;
    GetControl().invalidate(0);
}

void WaveformView::RenderHScroll() {
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    IBmp& picture = cache.hScrollPicture;
    const int32_t w = picture.getWidth();
    const int32_t h = picture.getHeight();
    if (w <= 0 || h <= 0) return;
    // The thumb is computed at paint time, so it follows the zoom without a change mark of its
    // own.
    ComputeXThumb();
    const int32_t style = mpParams->GetFrameStyle();
    const bool raised = style == 2 || style == 3;
    picture.fill(Colour(FieldBack) | 0xff000000u);
    if (raised) {
        picture.drawHLine(0, 0, w, Colour(FieldShadow) | 0xff000000u);
        picture.drawVLine(0, 0, h, Colour(FieldShadow) | 0xff000000u);
        picture.drawHLine(0, h - 1, w, Colour(FieldShade) | 0xff000000u);
        picture.drawVLine(w - 1, 0, h, Colour(FieldShade) | 0xff000000u);
    }
    const int32_t first = mHBar.thumbFirst;
    const int32_t width = mHBar.thumbLast - first;
    const uint32_t fill = mpParams->GetXScrollColour();
    if (raised) {
        TCtrlViewParams::DrawFrame(&picture, first, 0, width, h, fill, 0xffffffffu, 0xff606060u);
        // The lines beside the thumb lie just outside it, at first - 1 and at first + width.
        if (first > 0) picture.drawVLine(first - 1, 0, h, Colour(FieldShade) | 0xff000000u);
        if (width > 0) picture.drawVLine(first + width, 0, h, Colour(FieldShadow) | 0xff000000u);
    } else if (width > 0) {
        picture.fillArea(first, 0, width, h, fill);
    }
    // The two marks need 13 pixels: on a thumb of that width the left one covers 3 to 5 and the
    // right one 6 to 8. A narrower thumb would make them overlap.
    if (mpParams->GetGrips() != 0 && width > 12) {
        DrawArrow(picture, first + 3, h / 2, -1, false);
        DrawArrow(picture, first + width - 5, h / 2, 1, false);
    }
}

void WaveformView::RenderVScroll() {
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    IBmp& picture = cache.vScrollPicture;
    const int32_t w = picture.getWidth();
    const int32_t h = picture.getHeight();
    if (w <= 0 || h <= 0) return;
    ComputeYThumb();
    const int32_t style = mpParams->GetFrameStyle();
    const bool raised = style == 2 || style == 3;
    picture.fill(Colour(FieldBack) | 0xff000000u);
    if (raised) {
        picture.drawHLine(0, 0, w, Colour(FieldShadow) | 0xff000000u);
        picture.drawVLine(0, 0, h, Colour(FieldShadow) | 0xff000000u);
        picture.drawHLine(0, h - 1, w, Colour(FieldShade) | 0xff000000u);
        picture.drawVLine(w - 1, 0, h, Colour(FieldShade) | 0xff000000u);
    }
    // The thumb is stored from the bottom, so its upper end is the picture height less thumbLast.
    const int32_t top = h - mVBar.thumbLast;
    const int32_t height = mVBar.thumbLast - mVBar.thumbFirst;
    const uint32_t fill = mpParams->GetYScrollColour();
    if (raised) {
        TCtrlViewParams::DrawFrame(&picture, 0, top, w, height, fill, 0xffffffffu, 0xff606060u);
        if (top > 0) picture.drawHLine(0, top - 1, w, Colour(FieldShade) | 0xff000000u);
        if (height > 0) picture.drawHLine(0, top + height, w, Colour(FieldShadow) | 0xff000000u);
    } else if (height > 0) {
        picture.fillArea(0, top, w, height, fill);
    }
    if (mpParams->GetGrips() != 0 && height > 12) {
        DrawArrow(picture, top + 3, w / 2, -1, true);
        DrawArrow(picture, top + height - 5, w / 2, 1, true);
    }
}

// --- Drawing ---

bool WaveformView::getOpaqueRegion(QX::GP::Region& out) const {
    // Reports the parts that are painted completely, moved from the view's own coordinates by the
    // position of its rectangle.
    const TPoint at(getRect().left, getRect().top);
    out.clear();
    bool any = false;
    for (const TArea* part : {&mGraphicArea, &mHScrollArea, &mVScrollArea}) {
        if (part->IsEmpty()) continue;
        TArea area = *part;
        area.Offset(at);
        const QX::GP::Region piece(QX::GP::Region::Rect{area.left, area.top, area.right, area.bottom});
        // The union is formed from a copy, so that the destination is not also one of its inputs.
        const QX::GP::Region before = out;
        QX::GP::Region::unite(out, before, piece);
        any = true;
    }
    if (!any) out.setRect(QX::GP::Region::Rect{});
    return true;
}

void WaveformView::Draw(IDrawContext& context, const TArea& update) {
    static const uint32_t lightGrey = kLightGrey;
    static const uint32_t black = kBlack;
    DrawLabel(context, update);
    const int32_t flags = GetDataFlags();
    const bool valueHidden = (flags & CtrlViewData::kNoValue) != 0;
    const bool hidden = IsPictureHidden();
    const bool small = IsSmall();
    TWaveDisplayCache& cache = mpParams->GetDisplayCache();
    const uint32_t* noFill = nullptr;
    if (!valueHidden && !mValueArea.IsEmpty()) {
        IFnt& font = PanelFont(small ? kFontValueSmall : kFontValue);
        context.DrawText(TPoint(mValueArea.left + 2, mValueArea.top + (small ? 0 : 1)), mValueArea, font,
                         noFill, mpParams->GetLabel());
    }
    if (!mHScrollArea.IsEmpty()) {
        // The scroll bars are rendered on each paint, unlike the waveform, whose picture Update
        // has prepared.
        RenderHScroll();
        context.DrawBitmap(&cache.hScrollPicture, mHScrollArea.TopLeft(), 0, nullptr);
    }
    if (!mVScrollArea.IsEmpty()) {
        RenderVScroll();
        context.DrawBitmap(&cache.vScrollPicture, mVScrollArea.TopLeft(), 0, nullptr);
    }
    if (!mRulerArea.IsEmpty() && HasData() && CanMap()) {
        context.FillRect(mRulerArea, lightGrey);
        const TGridTable& table = cache.xGrid;
        const int32_t width = std::min(table.Size(), mGraphicArea.Width());
        IFnt& font = PanelFont(kFontValueSmall);
        for (int32_t col = 0; col < width; ++col) {
            const int32_t level = table.Level(col);
            // Only levels from mLabelLevel up get a tick and a label, so finer grid lines do not
            // appear on the ruler.
            if (level <= 0 || level < mLabelLevel) continue;
            const int32_t x = mGraphicArea.left + col;
            // Ticks are 3 pixels long per level, up to the ruler's height: level 2 gives 6 pixels.
            const int32_t tick = std::min(3 * level, mRulerArea.Height());
            context.MoveTo(x, mRulerArea.bottom - 1);
            context.LineTo(x, mRulerArea.bottom - tick, black);
            // Finds the next labelled column, which limits the text box so that a long label is
            // cut off before the following tick.
            int32_t next = col + 1;
            while (next < width && (table.Level(next) <= 0 || table.Level(next) < mLabelLevel))
                ++next;
            const TArea box(x + 3, mRulerArea.top, std::min(mGraphicArea.left + next, mRulerArea.right),
                            mRulerArea.bottom);
            if (!box.IsEmpty())
                context.DrawText(TPoint(x + 3, mRulerArea.top + 1), box, font, noFill,
                                 mpParams->FormatX(table.Value(col)));
        }
    }
    if (!mModeButtonArea.IsEmpty()) {
        context.FillRect(mModeButtonArea, lightGrey);
        context.DrawTextCentered(mModeButtonArea.top + (small ? 0 : 1), mModeButtonArea,
                                 PanelFont(small ? kFontValueSmall : kFontValue), noFill,
                                 TStr(ModeLetter(mpParams->GetMouseMode())));
    }
    if (!hidden && !mGraphicArea.IsEmpty() && cache.sharedPicture.getWidth() > 0) {
        context.DrawBitmap(&cache.sharedPicture, mGraphicArea.TopLeft(), 0, nullptr);
        // The markers go on top of the copied picture, and painting them also records their
        // columns for the next comparison.
        DrawMarkers(context);
    }
    DrawFrames(context);
}

void WaveformView::DrawFrames(IDrawContext& context) {
    static const uint32_t black = kBlack;
    const int32_t style = mpParams->GetFrameStyle();
    const int32_t flags = GetDataFlags();
    const bool valueHidden = (flags & CtrlViewData::kNoValue) != 0;
    const bool hidden = IsPictureHidden();
    const TArea whole(mBounds.left + 1, mBounds.top + 1, mBounds.right - 1, mBounds.bottom - 1);
    const bool outer = !(valueHidden && hidden) && !whole.IsEmpty();
    // Styles 1 and 3 have black frames around the parts, and styles 2 and 3 sunken ones, so style
    // 3 runs through both blocks. In that style the outer black frame is left to the second block,
    // which draws it just before the sunken one.
    if (style == 1 || style == 3) {
        for (const TArea* part : {&mGraphicArea, &mValueArea, &mRulerArea, &mModeButtonArea}) {
            if (!part->IsEmpty()) DrawEdgeFrame(context, *part, black, black, black, black, 0);
        }
        for (const TArea* bar : {&mHScrollArea, &mVScrollArea}) {
            if (!bar->IsEmpty())
                DrawEdgeFrame(context, *bar, Colour(DeepGrey), Colour(DarkGrey), Colour(DarkGrey),
                              Colour(DeepGrey), 0);
        }
        if (outer && style == 1) DrawEdgeFrame(context, whole, black, black, black, black, 0);
    }
    if (style == 2 || style == 3) {
        const int32_t d = style == 3 ? 1 : 0;
        for (const TArea* bar : {&mHScrollArea, &mVScrollArea}) {
            if (!bar->IsEmpty()) DrawSunkenFrame(context, *bar, d);
        }
        if (outer) {
            if (style == 3) DrawEdgeFrame(context, whole, black, black, black, black, 0);
            DrawSunkenFrame(context, whole, d);
        }
        const uint32_t& shadow = Colour(PanelShadow);
        if (!mModeButtonArea.IsEmpty()) {
            const TArea& b = mModeButtonArea;
            // The right and bottom edges of an area are exclusive, so these shadow lines lie just
            // outside the button and do not cover its content.
            context.MoveTo(b.right, b.top);
            context.LineTo(b.right, b.bottom, shadow);
            context.LineTo(b.left - 1, b.bottom, shadow);
        }
        for (const TArea* line : {&mRulerArea, &mValueArea}) {
            if (line->IsEmpty()) continue;
            context.MoveTo(line->left, line->bottom);
            context.LineTo(line->right, line->bottom, shadow);
        }
    }
}
