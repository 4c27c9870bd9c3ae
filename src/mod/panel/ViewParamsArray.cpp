// The table display record's run-time parts: the colours of the "2D Color" style, the pixel-to-cell
// tables the two-dimensional drawing works through, and the selection of the cells the control shows.
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "FloatToInt.h"
#include "PanelColours.h"
#include "TInstr.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "ViewParams.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The program's default colours of the style, for a module without an instrument.
constexpr uint32_t kDefaultMinColour = 0xff0a0046u;
constexpr uint32_t kDefaultMaxColour = 0xffff0000u;
constexpr uint32_t kDefaultDefaultColour = 0xff303030u;

// Extracts one 8-bit channel of a 0xAARRGGBB colour: shift 16 gives red, 8 green and 0 blue.
uint32_t Channel(uint32_t colour, int shift) {
    return (colour >> shift) & 0xffu;
}

// The floor of a position as an index; NaN, infinities and positions beyond the int range give -1.
int32_t FloorIndex(float position) {
    // The limit of 1e9 lies inside the int32_t range (about 2.1e9), so the conversion below can't
    // overflow. The result -1 is ambiguous: a position from -1 up to just below 0 gives it too.
    if (!std::isfinite(position) || std::fabs(position) > 1e9f) return -1;
    // Floor comes before truncation because truncating alone would move -0.5 to cell 0; this way
    // it becomes -1, left of the table.
    return TruncToInt(std::floor(position));
}

} // namespace

// Fills entries 0 to 512 with the blend from the low to the high colour and entry 513 with the
// default colour. It reads the instrument's colours at the time of the call, so it has to run
// again after they change.
void TArrayViewParams::BuildPalette() {
    uint32_t low = kDefaultMinColour;
    uint32_t high = kDefaultMaxColour;
    uint32_t standard = kDefaultDefaultColour;
    if (mpModule != nullptr && mpModule->mpInstr != nullptr) {
        PanelColours& colours = mpModule->mpInstr->GetColours();
        low = *colours.Cell(PCC_Map2DMin);
        high = *colours.Cell(PCC_Map2DMax);
        standard = *colours.Cell(PCC_Map2DDefault);
    }
    // The bound is inclusive so that entry 512 is exactly the high colour. With the program's
    // defaults, entry 256 has red (10 * 256 + 255 * 256) / 512 = 132 and blue 70 * 256 / 512 = 35,
    // which makes 0xff840023.
    for (int32_t i = 0; i <= 512; ++i) {
        // Entries start out opaque; the alpha of the two source colours is not used.
        uint32_t colour = 0xff000000u;
        for (int shift : {16, 8, 0}) {
            // (1 - i/512) low + i/512 high, truncated: exact in integers.
            const uint32_t c = (Channel(low, shift) * static_cast<uint32_t>(512 - i) +
                                Channel(high, shift) * static_cast<uint32_t>(i)) /
                               512u;
            colour |= c << shift;
        }
        mPalette[i] = colour;
    }
    mPalette[513] = standard | 0xff000000u;
}

// Replaces both tables and fills them with -1, so lookups find no cell until ComputeIndexTables
// runs. Negative sizes count as 0 and leave that table null, which the lookups' range checks
// cover.
void TArrayViewParams::AllocateIndexTables(int32_t columns, int32_t rows) {
    mpColumnIndex.reset();
    mpRowIndex.reset();
    mColumnIndexCount = std::max(columns, 0);
    mRowIndexCount = std::max(rows, 0);
    if (mColumnIndexCount > 0) {
        // Each pixel column owns kSubColumns consecutive entries, whatever the display style, so a
        // style change needs a new computation but no new allocation.
        mpColumnIndex = std::make_unique<int32_t[]>(static_cast<size_t>(mColumnIndexCount) * kSubColumns);
        std::fill_n(mpColumnIndex.get(), static_cast<size_t>(mColumnIndexCount) * kSubColumns, -1);
    }
    if (mRowIndexCount > 0) {
        mpRowIndex = std::make_unique<int32_t[]>(static_cast<size_t>(mRowIndexCount));
        std::fill_n(mpRowIndex.get(), mRowIndexCount, -1);
    }
}

// Translates pixels to cells through the current zooms. Call it again after a zoom, the display
// style or the table sizes change, since the lookups return the stored results.
void TArrayViewParams::ComputeIndexTables() {
    const float columnScale = mXZoom.GetPixelsPerUnit();
    const bool columnsMapped = std::isfinite(columnScale) && columnScale > 0.0f;
    // In style 4 the entries sample the pixel at steps of 1/8: at four columns per pixel, entries
    // 0 to 7 of pixel 0 give columns 0, 0, 1, 1, 2, 2, 3, 3. In other styles k % 1 is 0, so all
    // entries of a pixel are equal.
    const int32_t subColumns = mDisplayStyle == 4 ? kSubColumns : 1;
    for (int32_t x = 0; x < mColumnIndexCount; ++x) {
        int32_t* entry = mpColumnIndex.get() + static_cast<size_t>(x) * kSubColumns;
        for (int32_t k = 0; k < kSubColumns; ++k) {
            const float pixel = static_cast<float>(x) + static_cast<float>(k % subColumns) / subColumns;
            entry[k] = columnsMapped ? FloorIndex(mXZoom.PixelToValue(pixel)) : -1;
        }
    }
    const float rowScale = mRowZoom.GetPixelsPerUnit();
    const bool rowsMapped = std::isfinite(rowScale) && rowScale > 0.0f;
    for (int32_t y = 0; y < mRowIndexCount; ++y)
        mpRowIndex[y] = rowsMapped ? FloorIndex(mRowZoom.PixelToValue(static_cast<float>(y))) : -1;
    NotifyViews(kRefreshColours);
}

// The result isn't limited to the data table: it may be negative or beyond the last column, so
// check it before using it as an index.
int32_t TArrayViewParams::ColumnAtPixel(int32_t x, int32_t sub) const {
    if (x < 0 || x >= mColumnIndexCount || sub < 0 || sub >= kSubColumns) return -1;
    return mpColumnIndex[static_cast<size_t>(x) * kSubColumns + sub];
}

int32_t TArrayViewParams::RowAtPixel(int32_t y) const {
    if (y < 0 || y >= mRowIndexCount) return -1;
    return mpRowIndex[y];
}

// Gives the size shared by the two panel records, or 100 if a record is missing or their sizes
// differ.
int32_t TArrayViewParams::PanelExtent(bool width) const {
    const ICtrlData* holder = mpModule != nullptr ? mpModule->mpCtrlData : nullptr;
    const CtrlViewData* a = holder != nullptr ? holder->GetData(1) : nullptr;
    const CtrlViewData* b = holder != nullptr ? holder->GetData(2) : nullptr;
    if (a == nullptr || b == nullptr) return 100;
    const int32_t extentA = width ? a->mArea.Width() : a->mArea.Height();
    const int32_t extentB = width ? b->mArea.Width() : b->mArea.Height();
    return extentA == extentB ? extentA : 100;
}

namespace {

// The cells from pixel 0 to pixel `extent` of the zoom's mapping, limited to 0 .. count: first and
// length. A zoom of no pixels per unit selects nothing.
std::pair<int32_t, int32_t> CellsOfPixels(const TZoomParams& zoom, int32_t extent, int32_t count) {
    const float scale = zoom.GetPixelsPerUnit();
    if (!std::isfinite(scale) || scale <= 0.0f) return {0, 0};
    const auto cell = [&](float pixel) {
        // Adding 0.5 before truncation rounds to the nearest cell. With origin 0, start 5 and 4
        // pixels per cell, pixel 0 gives 5.5, cell 5, and pixel 40 gives 15.5, cell 15: first 5,
        // length 10.
        const float position = 0.5f + zoom.GetStart() + (pixel - zoom.GetOrigin()) / scale;
        if (!std::isfinite(position)) return position < 0.0f ? 0 : count;
        return std::clamp(TruncToInt(std::clamp(position, -1e9f, 1e9f)), 0, count);
    };
    const int32_t first = cell(0.0f);
    return {first, std::max(cell(static_cast<float>(extent)) - first, 0)};
}

} // namespace

void TArrayViewParams::SelectPanelAreaX() {
    const TRealArray* table = mpModule != nullptr ? mpModule->mpTable : nullptr;
    if (table == nullptr) return;
    const auto [first, length] = CellsOfPixels(mXZoom, PanelExtent(true), table->mX);
    mSelStartX = first;
    mSelLengthX = length;
}

// In two-dimensional styles this selects the rows the height covers; in the others it selects the
// single row at the row zoom's start. Without a table the selection stays as it was.
void TArrayViewParams::SelectPanelAreaY() {
    const TRealArray* table = mpModule != nullptr ? mpModule->mpTable : nullptr;
    if (table == nullptr) return;
    if (IsTwoDimensional(mDisplayStyle)) {
        const auto [first, length] = CellsOfPixels(mRowZoom, PanelExtent(false), table->mY);
        mSelStartY = first;
        mSelLengthY = length;
        return;
    }
    const float shown = mRowZoom.GetStart();
    mSelStartY =
        std::isfinite(shown) ? std::clamp(TruncToInt(std::clamp(shown, 0.0f, 1e9f)), 0, table->mY - 1) : 0;
    mSelLengthY = 1;
}

void TArrayViewParams::SelectPanelArea() {
    SelectPanelAreaX();
    SelectPanelAreaY();
}

// Limits the start first, then the length to what remains: in 10 columns, x 8 and width 5 become 8
// and 2. A negative start moves to 0 without shortening the length. Without a table all four
// values become 0.
void TArrayViewParams::SetCellSelection(int32_t x, int32_t width, int32_t y, int32_t height) {
    const TRealArray* table = mpModule != nullptr ? mpModule->mpTable : nullptr;
    const int32_t columns = table != nullptr ? table->mX : 0;
    const int32_t rows = table != nullptr ? table->mY : 0;
    mSelStartX = std::clamp(x, 0, columns);
    mSelLengthX = std::clamp(width, 0, columns - mSelStartX);
    mSelStartY = std::clamp(y, 0, rows);
    mSelLengthY = std::clamp(height, 0, rows - mSelStartY);
}
