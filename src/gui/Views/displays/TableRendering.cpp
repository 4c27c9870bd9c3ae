/*
 * Draws a table into a block of pixels in display style 3, where cells are coloured through a
 * palette, or style 4, where each row becomes a band with its own trace. RenderTable2D checks its
 * input, clears the picture, draws the cells or traces, then blends the grid lines over them and
 * marks the selection last. Pixels find their cells through the index tables and zooms of the view
 * parameters, so those have to match the picture's size beforehand. The helpers hold no state of
 * their own; each works on the pixels the previous step left.
 */
#include "TableRendering.h"

#include "FloatToInt.h"
#include "TRealArray.h"
#include "ViewParams.h"
#include "WaveDisplayCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The C++ remainder takes the sign of the dividend, so a negative result is shifted up by one
// period: -1 with a count of 4 gives -1, then 3. The count must be above 0.
int32_t WrapCell(int64_t value, int32_t count) {
    const int64_t r = value % count;
    return static_cast<int32_t>(r < 0 ? r + count : r);
}

// Blends by the colour's alpha: 255 replaces, 0 leaves, others (new a + old (256 - a)) / 256.
uint32_t BlendPixel(uint32_t old, uint32_t colour) {
    // The weights a and 256 - a add up to 256, so a channel cannot exceed 255. Alpha 0x40 with 192
    // over 16 gives (192 * 64 + 16 * 192) / 256 = 60. A blended result is opaque.
    const uint32_t a = colour >> 24;
    if (a == 255u) return colour;
    if (a == 0u) return old;
    uint32_t result = 0xff000000u;
    for (int shift : {16, 8, 0}) {
        const uint32_t n = (colour >> shift) & 0xffu;
        const uint32_t o = (old >> shift) & 0xffu;
        result |= ((n * a + o * (256u - a)) / 256u) << shift;
    }
    return result;
}

// Filled row by row because the stride may be larger than the width; the pixels between the rows
// are left alone.
void FillPicture(const TablePixels& p, uint32_t colour) {
    for (int32_t y = 0; y < p.height; ++y)
        std::fill_n(&p.At(0, y), p.width, colour);
}

// A pixel value rounded away from 0 at halves, limited to the int range.
int32_t RoundPixel(double v) {
    // The limit comes before the conversion, so a far-off zoom position still yields a usable
    // pixel: 2.5 gives 3, -2.5 gives -3, and 1e12 gives 1000000000.
    v = std::clamp(v, -1e9, 1e9);
    return TruncToInt(v >= 0.0 ? v + 0.5 : v - 0.5);
}

bool ScaleMaps(float pixelsPerUnit) {
    return std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0.0f;
}

void RenderColours(const TRealArray& t, TArrayViewParams& params, const TablePixels& p) {
    const uint32_t* palette = params.GetPalette();
    const int32_t width = std::min(p.width, params.GetColumnIndexCount());
    const int32_t height = std::min(p.height, params.GetRowIndexCount());
    for (int32_t y = 0; y < height;) {
        const int32_t row = params.RowAtPixel(y);
        int32_t end = y + 1;
        // Neighbouring pixel rows that show the same table row are collected into y to end - 1, so
        // the cell colours are looked up once for the whole group.
        while (end < height && params.RowAtPixel(end) == row)
            ++end;
        if (end - y == 1) {
            uint32_t* line = &p.At(0, y);
            for (int32_t x = 0; x < width; ++x)
                line[x] = BlendPixel(line[x], t.ValueToColour(params.ColumnAtPixel(x), row, palette));
        } else {
            // A group of pixel rows of one table row: runs of pixel columns of one cell in one
            // opaque colour.
            for (int32_t x = 0; x < width;) {
                const int32_t column = params.ColumnAtPixel(x);
                int32_t runEnd = x + 1;
                while (runEnd < width && params.ColumnAtPixel(runEnd) == column)
                    ++runEnd;
                const uint32_t colour = t.ValueToColour(column, row, palette) | 0xff000000u;
                for (int32_t yy = y; yy < end; ++yy)
                    std::fill(&p.At(x, yy), &p.At(x, yy) + (runEnd - x), colour);
                x = runEnd;
            }
        }
        y = end;
    }
}

void RenderLines(const TRealArray& t, TArrayViewParams& params, const TablePixels& p, uint32_t line,
                 bool clip) {
    const TZoomParams& rows = params.GetRowZoom();
    const float scale = rows.GetPixelsPerUnit();
    if (!ScaleMaps(scale)) return;
    const double first = std::floor(rows.PixelToValue(0.0f));
    const double last = std::floor(rows.PixelToValue(static_cast<float>(p.height)));
    // Limited while still floating point, because converting a double outside the range of the
    // integer type is undefined.
    int64_t from = static_cast<int64_t>(std::clamp(first, -1e9, 1e9));
    int64_t to = static_cast<int64_t>(std::clamp(last, -1e9, 1e9));
    // With clipping, only rows 0 to mY - 1 get a band. Without it the row number may run below 0
    // or past the end, and WrapCell brings it back when the values are fetched.
    if (clip) {
        from = std::max<int64_t>(from, 0);
        to = std::min<int64_t>(to, t.mY - 1);
    }
    // No more bands than pixel rows.
    to = std::min<int64_t>(to, from + p.height);
    const float low = t.mMinimum;
    const float span = t.mMaximum - t.mMinimum;
    const int32_t width = std::min(p.width, params.GetColumnIndexCount());
    // The columns each pixel column reads, clipped (-1: none) or wrapped, taken once for all bands.
    constexpr int32_t kSubs = TArrayViewParams::kSubColumns;
    std::vector<int32_t> columns(static_cast<size_t>(std::max(width, 0)) * kSubs);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t k = 0; k < kSubs; ++k) {
            const int32_t column = params.ColumnAtPixel(x, k);
            columns[static_cast<size_t>(x) * kSubs + k] =
                clip ? (column >= 0 && column < t.mX ? column : -1) : WrapCell(column, t.mX);
        }
    }
    for (int64_t r = from; r <= to; ++r) {
        // A band's bottom is computed exactly like the top of the next one, so neighbouring bands
        // share an edge without gap or overlap. An edge at 2.5 becomes 3 for both.
        const int32_t top = std::max(RoundPixel(rows.ValueToPixel(static_cast<float>(r))), 0);
        const int32_t bottom = std::min(RoundPixel(rows.ValueToPixel(static_cast<float>(r + 1))), p.height);
        if (bottom - top < 1) continue;
        const int32_t band = bottom - top;
        const float* values = &t.At(0, WrapCell(r, t.mY));
        // -1 means there is no previous trace to join to, as at the first column and after a
        // column without any cell.
        int32_t previousLow = -1, previousHigh = -1;
        for (int32_t x = 0; x < width; ++x) {
            float vMin = 0.0f, vMax = 0.0f;
            bool any = false;
            const int32_t* entry = &columns[static_cast<size_t>(x) * kSubs];
            for (int32_t k = 0; k < kSubs; ++k) {
                if (entry[k] < 0) continue;
                const float v = values[entry[k]];
                vMin = any ? std::min(vMin, v) : v;
                vMax = any ? std::max(vMax, v) : v;
                any = true;
            }
            if (!any) {
                previousLow = previousHigh = -1;
                continue;
            }
            const auto pixelOf = [&](float v) {
                // h runs from 0 at the table's maximum to 1 at its minimum. A table without a
                // value span, or a value that gives no finite result, is placed halfway. With top
                // 0 and a band of 10, the maximum lands on row 1 and the minimum on 1 + 8 = 9.
                double h = span != 0.0f ? 1.0 - (static_cast<double>(v) - low) / span : 0.5;
                if (!std::isfinite(h)) h = 0.5;
                h = std::clamp(h, 0.0, 1.0);
                return top + 1 + RoundPixel(h * (band - 2));
            };
            int32_t yHigh = pixelOf(vMax);
            int32_t yLow = pixelOf(vMin);
            int32_t y0 = std::min(yHigh, yLow), y1 = std::max(yHigh, yLow);
            // Joined to the previous column's line so that the trace has no gaps.
            if (previousLow >= 0) {
                // With the previous column at row 1 and this one at row 9, y0 becomes 2 and y1
                // stays 9, so the vertical stroke starts just below the previous pixel.
                y0 = std::min(y0, previousHigh + 1);
                y1 = std::max(y1, previousLow - 1);
            }
            // The column's own extent is kept, not the joined one; otherwise each stroke would be
            // passed on and lengthen the next.
            previousLow = std::max(yHigh, yLow);
            previousHigh = std::min(yHigh, yLow);
            // Keeps the stroke inside its band so that it does not run into the neighbouring rows'
            // traces.
            y0 = std::max(y0, top);
            y1 = std::min(y1, bottom - 1);
            for (int32_t y = y0; y <= y1; ++y)
                p.At(x, y) = line;
        }
    }
}

void RenderSelection(const TRealArray& t, TArrayViewParams& params, const TablePixels& p,
                     uint32_t selection) {
    TArrayViewParams& record = params;
    if (record.GetModeSelection() == 0 || params.GetSelectionLength() <= 0 ||
        params.GetRowSelectionLength() <= 0)
        return;
    const TZoomParams& xZoom = record.GetXZoom();
    const TZoomParams& rows = record.GetRowZoom();
    if (!ScaleMaps(xZoom.GetPixelsPerUnit())) return;
    const auto xPixel = [&](int32_t c) { return RoundPixel(xZoom.ValueToPixel(static_cast<float>(c))); };
    int32_t left = xPixel(params.GetSelectionStart());
    int32_t right = xPixel(params.GetSelectionStart() + params.GetSelectionLength());
    // The full height is marked when the table has a single row or the row zoom gives no usable
    // scale.
    int32_t top = 0, bottom = p.height;
    if (t.mY >= 2 && ScaleMaps(rows.GetPixelsPerUnit())) {
        const int32_t first = params.GetRowSelectionStart();
        top = RoundPixel(rows.ValueToPixel(static_cast<float>(first)));
        bottom = RoundPixel(rows.ValueToPixel(static_cast<float>(first + params.GetRowSelectionLength())));
    }
    left = std::clamp(left, 0, p.width);
    right = std::clamp(right, 0, p.width);
    top = std::clamp(top, 0, p.height);
    bottom = std::clamp(bottom, 0, p.height);
    // The rectangle is half open, so a selection scrolled entirely out of the picture collapses to
    // nothing here.
    if (right <= left || bottom <= top) return;
    if (params.GetDisplayStyle() == 4) {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                p.At(x, y) = BlendPixel(p.At(x, y), selection);
        return;
    }
    // A dashed outline: pixels inverted where their place along the edge mod 8 is below 4.
    const auto invert = [&](int32_t x, int32_t y) { p.At(x, y) ^= 0x00ffffffu; };
    for (int32_t x = left; x < right; ++x) {
        if ((x - left) % 8 < 4) {
            invert(x, top);
            // In a selection one pixel high the two edges coincide, and a second inversion would
            // erase the first.
            if (bottom - 1 != top) invert(x, bottom - 1);
        }
    }
    // The corner rows belong to the horizontal edges and are left out here.
    for (int32_t y = top + 1; y < bottom - 1; ++y) {
        if ((y - top) % 8 < 4) {
            invert(left, y);
            if (right - 1 != left) invert(right - 1, y);
        }
    }
}

// The grid lines over the cells: a line on every pixel row (column) the rows' (X) grid table gives a
// level, in the level's colour.
void RenderGrids(const TWaveDisplayCache& cache, const TablePixels& p) {
    const TGridTable& rows = cache.valueGrid;
    for (int32_t y = 0; y < std::min(rows.Size(), p.height); ++y) {
        const int32_t level = rows.Level(y);
        if (level <= 0 || level >= TGridTable::kColours) continue;
        uint32_t* line = &p.At(0, y);
        for (int32_t x = 0; x < p.width; ++x)
            line[x] = BlendPixel(line[x], rows.Colour(level));
    }
    // Drawn after the row lines, so a pixel where two lines cross is blended with both colours.
    const TGridTable& columns = cache.xGrid;
    for (int32_t x = 0; x < std::min(columns.Size(), p.width); ++x) {
        const int32_t level = columns.Level(x);
        if (level <= 0 || level >= TGridTable::kColours) continue;
        for (int32_t y = 0; y < p.height; ++y)
            p.At(x, y) = BlendPixel(p.At(x, y), columns.Colour(level));
    }
}

} // namespace

void RenderTable2D(const TRealArray* table, TArrayViewParams& params, const TablePixels& picture,
                   const TableRenderColours& colours, bool clip) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return;
    const int32_t style = params.GetDisplayStyle();
    if (style != 3 && style != 4) return;
    // The drawing functions divide by the table's sizes when wrapping, so both must be at least 1
    // from here on.
    if (table == nullptr || table->mX < 1 || table->mY < 1) {
        FillPicture(picture, colours.background | 0xff000000u);
        return;
    }
    TArrayViewParams& record = params;
    if (!ScaleMaps(record.GetXZoom().GetPixelsPerUnit()) ||
        !ScaleMaps(record.GetRowZoom().GetPixelsPerUnit())) {
        FillPicture(picture, colours.background | 0xff000000u);
        return;
    }
    if (style == 3) {
        FillPicture(picture, colours.background | 0xff000000u);
        RenderColours(*table, params, picture);
    } else {
        FillPicture(picture, colours.background | 0xff000000u);
        RenderLines(*table, params, picture, colours.line | 0xff000000u, clip);
    }
    // The grid and selection come last because they blend with or invert the pixels already there.
    RenderGrids(params.GetDisplayCache(), picture);
    RenderSelection(*table, params, picture, colours.selection);
}
