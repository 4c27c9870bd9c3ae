// The drawing of a table in the two-dimensional styles of the table view: "2D Color" (every cell
// in the colour its value selects from the record's palette) and "Multi Line" (every row a band
// holding the row's trace), with the grid lines of both axes and the selection drawn over them. It works
// through the record's pixel-to-cell tables, which must be computed for the picture's size, and writes the
// pixels directly. Platform-neutral, UI thread only.
#pragma once

#include <cstdint>

class TArrayViewParams;
class TRealArray;

// A block of 0xAARRGGBB pixels, rows top to bottom, `stride` pixels apart.
struct TablePixels {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t stride;
    uint32_t& At(int32_t x, int32_t y) const { return pixels[static_cast<int64_t>(y) * stride + x]; }
};

struct TableRenderColours {
    uint32_t background;
    uint32_t line;
    uint32_t selection;
};

// Draws the table in the record's two-dimensional style (nothing for the other styles; the
// background alone without a table or when the zooms map no pixel); `clip` is the module's clip
// setting (off: the rows and columns repeat around the table).
void RenderTable2D(const TRealArray* table, TArrayViewParams& params, const TablePixels& picture,
                   const TableRenderColours& colours, bool clip);
