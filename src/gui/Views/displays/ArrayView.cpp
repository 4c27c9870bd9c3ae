/*
 * Shows an array module's table on the panel, either as one row drawn like a waveform or, in a
 * two-dimensional style, as a picture of its rows with markers for each voice. Mouse, key and
 * clipboard calls go to mEditing, which raises mRedraw; Follow or UpdateMapping then clears that
 * flag and turns it into a redraw. Most drawing, scrolling and grid overrides test the style first
 * and leave the one-row case to WaveformView. Markers work in two steps: UpdateMarkers computes
 * the new pixels, and DrawMarkers paints them and records them as drawn. The audio and event kinds
 * share all of this and read their positions through ReadTablePositions.
 */
#include "ArrayView.h"

#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "IDrawContext.h"
#include "TArrayModParams.h"
#include "TInstr.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableRendering.h"
#include "ViewParams.h"
#include "WaveDisplayCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Ids of the menu lines this view adds around the table editor's own. HandleCommand offers a
// chosen id to mEditing first, so an id the editor accepts never reaches WaveformView.
constexpr int32_t kCmdProperties = 4000;
constexpr int32_t kCmdShowInStructure = 4018;
constexpr int32_t kCmdDuplicate = 1561;
constexpr int32_t kCmdDelete = 1553;
constexpr int32_t kRowsCode = 64;

} // namespace

// data.mpModule is dereferenced while the members are initialised, so the record must already have
// its module here, although the body tests GetModule() again. The module's table is updated before
// its name is shown.
ArrayView::ArrayView(int32_t panel, TessornKGLControlContainer* parent, CtrlViewData& data)
    : WaveformView(panel, parent, data), mEditing(*data.mpModule), mReader(*this) {
    mOffersModeButton = true;
    if (TSModul* module = GetModule()) module->UpdateTableModule(false);
    ShowTableName();
}

ArrayView::~ArrayView() = default;

// Turns a point of the view into one of the picture area, the coordinates mEditing works in. With
// the area's corner at (20, 10), the point (25, 30) becomes (5, 20). Nothing is clamped, so a
// point left of or above the area comes out negative.
TPoint ArrayView::Local(const TPoint& point) const {
    return TPoint(point.x - mGraphicArea.left, point.y - mGraphicArea.top);
}

// Turns a redraw request of the editor into an update of the view, and costs nothing without one.
// The flag is cleared before Update, so that a request raised during the update is kept for the
// next call instead of being wiped.
void ArrayView::Follow() {
    if (!mEditing.mRedraw) return;
    mEditing.mRedraw = false;
    SetChanged();
    Update();
}

// --- Tools

void ArrayView::DrawDown1D(const TPoint& point, int32_t modifiers) {
    // The drawing tools, like ScaleDown and FitRows, do not call Follow. A request they leave in
    // mRedraw waits for the Follow of a handler such as OnWaveDrag, or for the next UpdateMapping.
    mEditing.DrawDown1D(Local(point), modifiers);
}

void ArrayView::DrawDown2D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawDown2D(Local(point), modifiers);
}

void ArrayView::DrawDrag1D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawDrag1D(Local(point), modifiers);
}

void ArrayView::DrawDrag2D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawDrag2D(Local(point), modifiers);
}

void ArrayView::DrawUp1D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawUp1D(Local(point), modifiers);
}

void ArrayView::DrawUp2D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawUp2D(Local(point), modifiers);
}

void ArrayView::SelectPanelAreaOnDoubleClick(const TPoint& point, int32_t modifiers) {
    mEditing.SelectPanelAreaOnDoubleClick(Local(point), modifiers);
    Follow();
}

void ArrayView::ScaleDown(const TPoint& point) {
    mEditing.ScaleDown(Local(point));
}

bool ArrayView::FitRows() {
    return mEditing.FitRows();
}

// The result is 0 whether or not the editor had a use for the key, so OnKeyDown reports 0 for
// every key it sends here.
int32_t ArrayView::OnKey(int32_t key) {
    mEditing.OnKey(key);
    Follow();
    return 0;
}

void ArrayView::OnWaveDown(const TPoint& point, int32_t modifiers) {
    mEditing.MouseDown(Local(point), modifiers);
    Follow();
}

void ArrayView::OnWaveDrag(const TPoint& point, int32_t modifiers) {
    mEditing.MouseDrag(Local(point), modifiers);
    Follow();
}

void ArrayView::OnWaveUp(const TPoint& point, int32_t modifiers) {
    mEditing.MouseUp(Local(point), modifiers);
    Follow();
}

void ArrayView::OnWaveDoubleClick(const TPoint& point, int32_t modifiers) {
    mEditing.MouseDoubleClick(Local(point), modifiers);
    Follow();
}

// --- Overrides

int32_t ArrayView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) {
    // The label area is compared in the event's own coordinates, without Local. A double click on
    // the label stops here; elsewhere the base class goes on with it.
    if (mLabelArea.Contains(TPoint(event.x, event.y))) {
        ShowProperties();
        return 1;
    }
    return WaveformView::OnLeftDoubleClick(event);
}

int32_t ArrayView::OnKeyDown(QX::UIA::KeyEvent& event) {
    TSModul* module = GetModule();
    // Keys edit the table only while its module is selected and the panel is locked for it. In the
    // other cases, and without a module, the base class gets the key.
    if (module == nullptr || !IsModuleSelected(*module) || !IsPanelLockedFor(*module))
        return WaveformView::OnKeyDown(event);
    return OnKey(event.keyValue);
}

void ArrayView::ShowTableName() {
    mEditing.ShowTableName();
}

void ArrayView::CopyData() {
    mEditing.CopyData();
    Follow();
}

void ArrayView::CutData() {
    mEditing.CutData();
    Follow();
}

void ArrayView::PasteData() {
    mEditing.PasteData();
    Follow();
}

void ArrayView::TrimSelection() {
    mEditing.TrimSelection();
    Follow();
}

void ArrayView::ShowRangeText() {
    mEditing.ShowRangeText();
}

void ArrayView::ShowSelectionText() {
    mEditing.ShowSelectionText();
}

// Brings everything that depends on the record or the picture size up to date, then redraws once.
// While mUpdateDepth is above 0, RenderAll leaves a two-dimensional picture alone, so it is not
// painted with a palette or index tables that are still being replaced. The count must drop again
// before the closing Update, or that update could not paint either.
void ArrayView::OnValueChanged() {
    ++mUpdateDepth;
    WaveformView::OnValueChanged();
    if (TArrayViewParams* params = mEditing.Params()) {
        params->BuildPalette();
        // A picture area not laid out yet may have a negative size; it counts as 0 for the tables.
        params->AllocateIndexTables(std::max(mGraphicArea.Width(), 0), std::max(mGraphicArea.Height(), 0));
    }
    mEditing.SetGraphSize(mGraphicArea.Width(), mGraphicArea.Height());
    if (TSModul* module = GetModule()) ResizeMarkers(VoiceCountOf(*module));
    --mUpdateDepth;
    SetChanged();
    Update();
}

// Returns true when the picture must be rendered again. While the picture is hidden or cannot be
// mapped it returns early, and a pending mRedraw stays set until the view can be mapped.
bool ArrayView::UpdateMapping() {
    if (IsPictureHidden() || !CanMap()) return false;
    mEditing.SetGraphSize(mGraphicArea.Width(), mGraphicArea.Height());
    bool changed = WaveformView::UpdateMapping();
    // The editor's call stands on the left of the || so that it runs even when the base class has
    // already reported a change.
    changed = mEditing.UpdateMapping() || changed;
    // The request is taken over into the result here, so the caller's redraw serves it and a later
    // Follow does not repeat it.
    if (mEditing.mRedraw) {
        mEditing.mRedraw = false;
        changed = true;
    }
    return changed;
}

// A two-dimensional style paints the whole table into the display cache's shared picture; the base
// class samples and draws the single row otherwise. Nothing is painted during OnValueChanged or
// before the picture has pixels.
void ArrayView::RenderAll() {
    TArrayViewParams* params = mEditing.Params();
    if (params == nullptr || !params->IsTwoDimensionalStyle()) {
        WaveformView::RenderAll();
        return;
    }
    if (mUpdateDepth > 0) return;
    IBmp& picture = params->GetDisplayCache().sharedPicture;
    const int32_t width = picture.getWidth();
    const int32_t height = picture.getHeight();
    if (width <= 0 || height <= 0 || picture.getPixels() == nullptr) return;
    // A module without table settings is rendered as if clipping were on, the same choice
    // SampleColumns makes.
    const TArrayModParams* settings = TableSettingsOf(*GetModule());
    const TablePixels pixels{picture.getPixels(), width, height, width};
    RenderTable2D(mEditing.Table(), *params, pixels,
                  {params->GetBackgroundColour(), mTraceColour, WaveformView::kSelectionColour},
                  settings == nullptr || settings->mClip != 0);
}

void ArrayView::VScrollDoubleClick() {
    TArrayViewParams* params = mEditing.Params();
    const TRealArray* table = mEditing.Table();
    if (params == nullptr || !params->IsTwoDimensionalStyle()) {
        WaveformView::VScrollDoubleClick();
        return;
    }
    // With one row or none there is nothing to zoom, so the double click has no effect.
    if (table == nullptr || table->mY <= 1) return;
    TZoomParams& rows = params->GetRowZoom();
    // The double click toggles: rows fitted to the height leave the fit, and zoomed or scrolled
    // rows return to it. The module's panel views are told as well as this one.
    if (rows.IsAutoFit() != 0)
        rows.LeaveAutoFit();
    else
        rows.SetAutoFit(1);
    if (TSModul* module = GetModule()) module->UpdatePanelViews(kRowsCode);
    SetChanged();
    Update();
}

// --- Markers, the rows' bar and grid, the shown row ---

bool ArrayView::IsTwoDimensional() const {
    const TArrayViewParams* params = mEditing.Params();
    return params != nullptr && params->IsTwoDimensionalStyle();
}

// Keeps both lists exactly mVoiceCount long, which UpdateMarkers relies on when it indexes them by
// voice. Voices that remain keep their drawn pixel, so their old marker can still be erased. A
// negative count is taken as 0.
void ArrayView::ResizeMarkers(int32_t voices) {
    voices = std::max(voices, 0);
    mReadMarkers.resize(static_cast<size_t>(voices));
    mWriteMarkers.resize(static_cast<size_t>(voices));
    mVoiceCount = voices;
}

void ArrayView::Update() {
    TSModul* module = GetModule();
    // The one-row view has a single pair of markers, so the voice count matters only in a
    // two-dimensional style. A new count marks the view as changed before the base class updates.
    if (module != nullptr && IsTwoDimensional() && VoiceCountOf(*module) != mVoiceCount) {
        ResizeMarkers(VoiceCountOf(*module));
        SetChanged();
    }
    WaveformView::Update();
}

// The area a marker covers: one pixel wide and one row high, cut off at the picture's lower edge.
// With 7.6 pixels a row it is 8 high; at y = 95 in a picture 100 high only 5 of them remain. A
// pixel outside the picture, such as the (-1, -1) of a hidden marker, gives an empty area.
TArea ArrayView::MarkerArea(const TPoint& pixel) const {
    TArrayViewParams* params = mEditing.Params();
    const int32_t width = mGraphicArea.Width();
    const int32_t height = mGraphicArea.Height();
    if (params == nullptr || pixel.x < 0 || pixel.x >= width || pixel.y < 0 || pixel.y >= height) return {};
    // The test above has ruled out a height of 0, so the upper bound is at least 1, as std::clamp
    // needs. Rows thinner than a pixel still get a marker one pixel high.
    const double rowHeight = std::clamp<double>(0.5 + params->GetRowZoom().GetPixelsPerUnit(), 1.0, height);
    const int32_t bottom = std::min(height, pixel.y + std::max(TruncToInt(rowHeight), 1));
    return TArea(mGraphicArea.left + pixel.x, mGraphicArea.top + pixel.y, mGraphicArea.left + pixel.x + 1,
                 mGraphicArea.top + bottom);
}

// Computes where the markers belong now and returns true when one has visibly moved since it was
// drawn. It paints nothing and leaves the drawn positions as they are; those change when the
// markers are drawn.
bool ArrayView::UpdateMarkers() {
    TArrayViewParams* params = mEditing.Params();
    TSModul* module = GetModule();
    if (!IsTwoDimensional()) {
        if (IsPictureHidden() || mEditing.Table() == nullptr || params == nullptr || module == nullptr ||
            !CanMap())
            return false;
        float readX = 0.0f, readY = 0.0f, writeX = 0.0f, writeY = 0.0f;
        // Voice -1 asks for the current voice, as the single row shows one pair of markers for all
        // voices.
        GetPositions(readX, readY, writeX, writeY, -1);
        const TZoomParams& x = params->GetXZoom();
        const float shown = params->GetRowZoom().GetStart();
        // A marker on another row than the shown one is hidden.
        auto column = [&](bool show, float cx, float cy) {
            // The distance to the shown row must be below 1: with row 3 shown, a position of 3.9
            // is marked and 4.0 is not. The negated test also hides a position that is NaN.
            if (!show || !(std::fabs(cy - shown) < 1.0f)) return -1;
            const int32_t c = TruncToInt(x.ValueToPixel(cx));
            return c == INT32_MIN ? -1 : c;
        };
        mPlayColumn = column(params->GetShowReadPosition() != 0, readX, readY);
        mRecordColumn = column(params->GetShowWritePosition() != 0, writeX, writeY);
        const int32_t width = mGraphicArea.Width();
        auto inside = [&](int32_t col) { return col >= 0 && col < width; };
        // A marker that moves from one place outside the picture to another needs no redraw;
        // entering, leaving or moving within it does.
        auto moved = [&](int32_t now, int32_t drawn) {
            return now != drawn && (inside(now) || inside(drawn));
        };
        return moved(mPlayColumn, mDrawnPlayColumn) || moved(mRecordColumn, mDrawnRecordColumn);
    }
    if (params == nullptr || module == nullptr) return false;
    // The voice count can change between two calls of Update, so the lists are fitted again before
    // the loop indexes them.
    if (VoiceCountOf(*module) != mVoiceCount) ResizeMarkers(VoiceCountOf(*module));
    const bool canMap = !IsPictureHidden() && mEditing.Table() != nullptr && CanMap();
    const TZoomParams& x = params->GetXZoom();
    const TZoomParams& rows = params->GetRowZoom();
    // Rounds to the nearest pixel: 12.4 gives 12 and 12.6 gives 13. A marker that is switched off,
    // cannot be mapped or has no valid pixel becomes (-1, -1), which MarkerArea treats as hidden.
    auto pixel = [&](bool show, float cx, float cy) {
        if (!show || !canMap) return TPoint(-1, -1);
        const int32_t px = TruncToInt(0.5 + static_cast<double>(x.ValueToPixel(cx)));
        const int32_t py = TruncToInt(0.5 + static_cast<double>(rows.ValueToPixel(cy)));
        if (px == INT32_MIN || py == INT32_MIN) return TPoint(-1, -1);
        return TPoint(px, py);
    };
    bool moved = false;
    // The loop also runs when nothing can be mapped. Each marker then becomes hidden, and one that
    // was visible counts as moved, so that it gets erased.
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        float readX = 0.0f, readY = 0.0f, writeX = 0.0f, writeY = 0.0f;
        if (canMap) GetPositions(readX, readY, writeX, writeY, v);
        Marker& read = mReadMarkers[static_cast<size_t>(v)];
        Marker& write = mWriteMarkers[static_cast<size_t>(v)];
        read.now = pixel(params->GetShowReadPosition() != 0, readX, readY);
        write.now = pixel(params->GetShowWritePosition() != 0, writeX, writeY);
        for (const Marker* m : {&read, &write})
            if (m->now != m->drawn && (!MarkerArea(m->now).IsEmpty() || !MarkerArea(m->drawn).IsEmpty()))
                moved = true;
    }
    return moved;
}

// Paints the read markers first, so a write marker on the same pixels covers them. Markers outside
// the picture are recorded as drawn too; otherwise they would keep differing from their new
// position.
void ArrayView::DrawMarkers(IDrawContext& context) {
    if (!IsTwoDimensional()) {
        WaveformView::DrawMarkers(context);
        return;
    }
    static const uint32_t read = kPlaybackColour;
    static const uint32_t write = kRecordingColour;
    for (auto* list : {&mReadMarkers, &mWriteMarkers}) {
        for (Marker& m : *list) {
            const TArea area = MarkerArea(m.now);
            if (!area.IsEmpty()) context.FillRect(area, list == &mReadMarkers ? read : write);
            m.drawn = m.now;
        }
    }
}

// Covers both the old and the new place of every marker that moved, so that the old one is erased
// and the new one painted. It has to be asked before DrawMarkers, which makes both places equal
// and would leave the region empty.
TArea ArrayView::GetMarkerRegion() const {
    if (!IsTwoDimensional()) return WaveformView::GetMarkerRegion();
    TArea region;
    for (const auto* list : {&mReadMarkers, &mWriteMarkers})
        for (const Marker& m : *list) {
            if (m.now == m.drawn) continue;
            for (const TPoint& p : {m.drawn, m.now}) {
                const TArea area = MarkerArea(p);
                if (!area.IsEmpty()) region = region | area;
            }
        }
    return region;
}

// Sets the rows' thumb from the first and last row the picture shows. With 10 rows, a bar 100 long
// and rows 2 to 5 shown, top is 20 and bottom 50, and counted from the bar's lower end the thumb
// runs from 50 to 80.
void ArrayView::ComputeYThumb() {
    TArrayViewParams* params = mEditing.Params();
    const TRealArray* table = mEditing.Table();
    if (params == nullptr || !params->IsTwoDimensionalStyle()) {
        WaveformView::ComputeYThumb();
        return;
    }
    const int32_t bar = std::max(mVScrollArea.Height(), 0);
    mVBar.length = bar;
    mVBar.offset = 0;
    const TZoomParams& rows = params->GetRowZoom();
    // When there is nothing to scroll, or the rows are not mapped to pixels yet, the thumb fills
    // the whole bar.
    if (table == nullptr || table->mY <= 1 || !rows.MapsPixels()) {
        mVBar.thumbFirst = 0;
        mVBar.thumbLast = bar;
        return;
    }
    const double count = table->mY;
    auto along = [&](float pixel) {
        // The product is taken in double and rounded; a result that does not fit an integer counts
        // as the bar's start. Clamping keeps the thumb on the bar when the view reaches beyond the
        // table.
        const int32_t at = TruncToInt(bar * static_cast<double>(rows.PixelToValue(pixel)) / count + 0.5);
        return at == INT32_MIN ? 0 : std::clamp(at, 0, bar);
    };
    // The bar counts from its bottom; rows count from its top.
    const int32_t top = along(0.0f);
    const int32_t bottom = along(static_cast<float>(mGraphicArea.Height()));
    mVBar.thumbLast = bar - top;
    // Taking the larger of the two keeps the thumb's first end from passing its last.
    mVBar.thumbFirst = bar - std::max(bottom, top);
}

// Moves or zooms the shown rows by a fraction of the whole table. A drag of kind 2 moves one edge
// of the range, chosen by the bar's direction, and other drags shift the range as a whole.
void ArrayView::ScrollY(float fraction) {
    TArrayViewParams* params = mEditing.Params();
    const TRealArray* table = mEditing.Table();
    if (params == nullptr || !params->IsTwoDimensionalStyle()) {
        WaveformView::ScrollY(fraction);
        return;
    }
    if (table == nullptr) return;
    TZoomParams& rows = params->GetRowZoom();
    if (table->mY <= 1) {
        // A table with a single row cannot be scrolled, so it goes back to filling the height.
        rows.SetAutoFit(1);
        SetChanged();
        return;
    }
    // The mapping is refreshed before the move so that it starts from the current range, and again
    // after it so that the range text is shown for the new one.
    UpdateMapping();
    // The bar's fraction counts upwards, rows grow downwards: the thumb's top end is the first row.
    const auto extent = static_cast<float>(table->mY);
    if (mVBar.dragKind == 2)
        mVBar.direction > 0.0f ? rows.MoveLowerEdge(-fraction, extent)
                               : rows.MoveUpperEdge(-fraction, extent);
    else
        rows.ScrollView(-fraction, extent);
    UpdateMapping();
    ShowRangeText();
    SetChanged();
}

// Enters the horizontal grid lines of the rows and returns true when the table was rebuilt, even
// if it ends up empty, since the former lines must then disappear. It returns false while the
// table, the grid settings and the rows' mapping are all unchanged.
bool ArrayView::BuildYGridTable() {
    TArrayViewParams* params = mEditing.Params();
    if (params == nullptr || !params->IsTwoDimensionalStyle()) return WaveformView::BuildYGridTable();
    TWaveDisplayCache& cache = params->GetDisplayCache();
    TGridTable& table = cache.valueGrid;
    TGridParams& grid = params->GetValueGrid();
    const TZoomParams& rows = params->GetRowZoom();
    // The rows' mapping is part of what the lines follow.
    const float mapped[3] = {rows.GetStart(), rows.GetShownSpan(), rows.GetOrigin()};
    const bool moved = !std::equal(mapped, mapped + 3, mRowGridMapping);
    if (!table.IsChanged() && grid.IsChanged() == 0 && !moved) return false;
    std::copy(mapped, mapped + 3, mRowGridMapping);
    // The change marks are reset before the early return below. A grid that is switched off is
    // therefore emptied once and not rebuilt on each call.
    table.Clear();
    table.SetChanged(false);
    grid.SetChanged(0);
    const int32_t height = std::min(table.Size(), mGraphicArea.Height());
    const double p = rows.GetPixelsPerUnit();
    if (height <= 0 || grid.IsEnabled() == 0 || !rows.MapsPixels() || !std::isfinite(p)) return true;
    const double first = rows.PixelToValue(0.0f);
    const double last = rows.PixelToValue(static_cast<float>(height));
    for (int32_t i = 0; i < grid.GetLevelCount() && i < TGridParams::kMaxLevels; ++i) {
        const double spacing = grid.GetSpacing(i);
        // Levels with lines closer than 4 pixels are left out: at half a pixel a row, a spacing of
        // 1 row is skipped and one of 10 rows, 5 pixels, is drawn. Requiring a positive spacing
        // also keeps the loop below moving forward.
        if (!(spacing > 0.0) || spacing * p < 4.0) continue;
        // At most one line a pixel: the spacing is at least four.
        for (double row = grid.SnapDown(i, static_cast<float>(first), 1.0f); row <= last; row += spacing) {
            const int32_t y =
                TruncToInt(static_cast<double>(rows.ValueToPixel(static_cast<float>(row))) + 0.5);
            // Lines that round to a pixel outside the picture are dropped. The table numbers the
            // levels from 1.
            if (y >= 0 && y < height) table.Enter(y, i + 1, static_cast<float>(row));
        }
    }
    return true;
}

// Samples the shown row for each pixel column of the one-row picture. It returns false, without
// sampling, when the table is missing, empty or busy.
bool ArrayView::SampleColumns(int32_t width) {
    const TRealArray* table = mEditing.Table();
    TArrayViewParams* params = mEditing.Params();
    TSModul* module = GetModule();
    if (table == nullptr || params == nullptr || module == nullptr || table->mX < 1 || table->mY < 1 ||
        table->IsBusy())
        return false;
    const float rate = GetSampleRate();
    // The grid's scale is a thousandth of the rate: 44100 gives 44.1.
    params->GetXGrid().SetScale(rate * 0.001f);
    params->GetUnits().SetRate(rate);
    const TArrayModParams* settings = TableSettingsOf(*module);
    const int32_t mode = settings != nullptr ? std::clamp(settings->mInterpolation, 0, 3) : 0;
    const bool clip = settings == nullptr || settings->mClip != 0;
    const TZoomParams& x = params->GetXZoom();
    const float row = params->GetRowZoom().GetStart();
    // Where an entry is at least one pixel wide, one read a column is enough. Further out several
    // entries share a column, and it is read at kReadsPerColumn places so that peaks between the
    // pixels are less easily missed.
    const int32_t k = x.GetPixelsPerUnit() >= 1.0f ? 1 : kReadsPerColumn;
    const float shown = std::isfinite(row) ? row : 0.0f;
    SampleEachColumn(width, k, [&](int32_t col, int32_t r) {
        // The reads are spread evenly over the column: with k at 4, the last read of column 10 is
        // taken at pixel 10.75.
        const float position =
            x.PixelToValue(static_cast<float>(col) + static_cast<float>(r) / static_cast<float>(k));
        return table->GetValue(position, shown, mode, clip);
    });
    return true;
}

WaveDataReader* ArrayView::GetDataReader() {
    return mEditing.Table() != nullptr ? &mReader : nullptr;
}

bool ArrayView::HasData() const {
    return mEditing.Table() != nullptr;
}

int32_t ArrayView::GetDataLength() const {
    const TRealArray* table = mEditing.Table();
    // The length is 1 without a table, not 0, whereas the rate and the value getters below fall
    // back to 0. Minimum and maximum are then equal.
    return table != nullptr ? table->mX : 1;
}

float ArrayView::GetSampleRate() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mXUnits.GetRate() : 0.0f;
}

float ArrayView::GetZeroValue() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mDefault : 0.0f;
}

float ArrayView::GetMaximumValue() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mMaximum : 0.0f;
}

float ArrayView::GetMinimumValue() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mMinimum : 0.0f;
}

// Fixes the row that the following reads use, so it has to run before Read. A start of 2.7 in a
// table of 4 rows gives row 2 and a start of 9 gives row 3; a start that is not finite gives row
// 0.
void ArrayView::RowReader::Begin() {
    const TRealArray* table = mView.mEditing.Table();
    TArrayViewParams* params = mView.mEditing.Params();
    mRow = 0;
    if (table == nullptr || params == nullptr) return;
    const float shown = params->GetRowZoom().GetStart();
    // The start is limited as a float first, because converting a float beyond the integer range
    // is undefined.
    if (std::isfinite(shown))
        mRow = std::clamp(static_cast<int32_t>(std::clamp(shown, 0.0f, 1e9f)), 0, table->mY - 1);
}

float ArrayView::RowReader::Read(int32_t index, int32_t /*channel*/) {
    const TRealArray* table = mView.mEditing.Table();
    // The row is tested against the table again, since the table may have become smaller after
    // Begin. Reads outside it give 0.
    if (table == nullptr || index < 0 || index >= table->mX || mRow >= table->mY) return 0.0f;
    return table->At(index, mRow);
}

// --- The control's menu

int32_t ArrayView::ContextMenu(const TPoint& point) {
    // Returns 0 only without a module; a menu closed without a choice still counts as handled.
    TSModul* module = GetModule();
    if (module == nullptr) return 0;
    std::vector<MenuLine> lines;
    // Duplicate and Delete change the panel itself, so they are offered only while it is unlocked.
    if (!IsLocked()) {
        lines.push_back({"Duplicate", kCmdDuplicate});
        lines.push_back({"Delete", kCmdDelete});
        lines.push_back({nullptr, -1});
    }
    // "File", "Show", "Graph", "View", "Select" and "Process" are sub-menus.
    for (const TableEditing::MenuItem& item : TableEditing::MenuItems())
        lines.push_back({item.text, item.id, item.submenu});
    // The menu line keeps only a pointer to this text, so the string has to live until
    // ShowMenuLines has returned.
    const std::string properties = "\"" + ModuleName(*module) + "\" Properties";
    lines.push_back({"Show in Structure", kCmdShowInStructure});
    lines.push_back({nullptr, -1});
    lines.push_back({properties.c_str(), kCmdProperties});
    const int32_t chosen = ShowMenuLines(lines, point);
    // A negative result means that nothing was chosen. A chosen line is carried out with phase 0.
    if (chosen >= 0) {
        int32_t value = 0;
        HandleCommand(chosen, 0, &value);
    }
    return 1;
}

bool ArrayView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    if (mEditing.HandleCommand(id, phase, value)) {
        // Only phase 0 carries a command out, so the other phases do not ask for a redraw.
        if (phase == 0) Follow();
        return true;
    }
    return WaveformView::HandleCommand(id, phase, value);
}

// --- The two kinds

void ReadTablePositions(TSModul& module, float& readX, float& readY, float& writeX, float& writeY,
                        int32_t voice) {
    // The results are zeroed first, so a module without a table yields 0 for all four positions.
    readX = readY = writeX = writeY = 0.0f;
    const TRealArray* table = TableOf(module);
    if (table == nullptr) return;
    float in[4] = {};
    // The inputs come in the order read column, read row, write column, write row; an input the
    // module lacks stays 0. A negative voice stands for the current one.
    for (int32_t i = 0; i < 4 && i < InputCountOf(module); ++i)
        in[i] = voice < 0 ? module.GetInputValueOfCurrentVoice(i) : module.GetInputValue(voice, i);
    // settings refers to this object when the module has none of its own, so it must live as long
    // as that reference.
    TArrayModParams defaults(nullptr);
    const TArrayModParams& settings =
        TableSettingsOf(module) != nullptr ? *TableSettingsOf(module) : defaults;
    const bool clip = settings.mClip != 0;
    // Each input is first converted from the axis's units to a position in the table and then
    // brought into range. Columns and rows have separate range functions, so the two must not be
    // exchanged.
    readX = table->ClampToColumnRange(table->mXUnits.FromUnits(in[0], clip), settings);
    readY = table->ClampToRange(table->mYUnits.FromUnits(in[1], clip), settings);
    writeX = table->ClampToColumnRange(table->mXUnits.FromUnits(in[2], clip), settings);
    writeY = table->ClampToRange(table->mYUnits.FromUnits(in[3], clip), settings);
}

AudioArrayView::AudioArrayView(int32_t panel, TessornKGLControlContainer* parent, AudioArrayViewData& data)
    : ArrayView(panel, parent, data) {}

void AudioArrayView::GetPositions(float& readX, float& readY, float& writeX, float& writeY, int32_t voice) {
    // Without a module the four results are left as they were; UpdateMarkers passes them in as 0.
    if (TSModul* module = GetModule()) ReadTablePositions(*module, readX, readY, writeX, writeY, voice);
}

EventArrayView::EventArrayView(int32_t panel, TessornKGLControlContainer* parent, EventArrayViewData& data)
    : ArrayView(panel, parent, data) {}

void EventArrayView::GetPositions(float& readX, float& readY, float& writeX, float& writeY, int32_t voice) {
    if (TSModul* module = GetModule()) ReadTablePositions(*module, readX, readY, writeX, writeY, voice);
}

// --- The tables' notices to the panel views

namespace {

// Carries the tables' notices to the panel: a new file name becomes the label in the view
// settings, and a redraw request invalidates the views through those settings. A module without
// view settings ignores the name, but a redraw still reaches its panel views through the module.
class TableViewsHook : public TablePanelHook {
public:
    void ShowFileName(TSModul& module, const std::string& path) override {
        if (TArrayViewParams* params = TableViewParamsOf(module)) params->SetLabel(TStr(path.c_str()));
    }
    void Redraw(TSModul& module) override {
        if (TArrayViewParams* params = TableViewParamsOf(module))
            params->InvalidateViews();
        else
            module.UpdatePanelViews(CtrlView::kNotifyWhole);
    }
};

} // namespace

void InstallTablePanelHook() {
    // The hook is registered by address, so it is static and outlives this call. Calling the
    // function again installs the same object.
    static TableViewsHook hook;
    SetTablePanelHook(&hook);
}
