// The drawing caches of the waveform and table displays: one set per module, kept in its
// TWaveformViewParams so that the panel-A and panel-B views of a control draw from the same column
// records and grid tables into the same offscreen picture. Nothing here is stored. UI thread only.
#pragma once

#include "PanelPicture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One pixel column of the trace: its lowest and highest row, counted upwards from the bottom of
// the wave area, and where the data left the area (-1 below, 0 inside, 1 above).
struct TWaveColumn {
    int32_t lower = 0;
    int32_t upper = 0;
    int32_t clip = 1;
};

class TWaveColumns {
public:
    // width entries of (rows / 2, rows / 2, clip 1); a width below 1 leaves none.
    void Reset(int32_t width, int32_t rows);
    // Every entry back to (rows / 2, rows / 2, clip 1).
    void Flatten();
    int32_t Width() const { return static_cast<int32_t>(mColumns.size()); }
    int32_t Rows() const { return mRows; }
    // rows - 1.
    float Top() const { return mTop; }
    TWaveColumn& operator[](int32_t i) { return mColumns[static_cast<size_t>(i)]; }
    const TWaveColumn& operator[](int32_t i) const { return mColumns[static_cast<size_t>(i)]; }

private:
    std::vector<TWaveColumn> mColumns;
    int32_t mRows = 0;
    float mTop = -1.0f;
};

// The grid lines of one axis by pixel: per column (or row) the grid level, 0 for none, 1 to 4 from
// the finest, and the axis value of the line. Entry 0 of the colours is the background, the others
// the colours of levels 1 to 4.
class TGridTable {
public:
    static constexpr int32_t kColours = 5;

    TGridTable();
    // n entries of level 0 and value 0; a size below 1 leaves none. Marks the table changed.
    void Resize(int32_t n);
    // Every level back to 0 (the lines-present flag too).
    void Clear();
    // The level i + 1 and the value at the pixel; nothing outside the table.
    void Enter(int32_t pixel, int32_t level, float value);
    int32_t Size() const { return static_cast<int32_t>(mLevels.size()); }
    int32_t Level(int32_t pixel) const { return mLevels[static_cast<size_t>(pixel)]; }
    float Value(int32_t pixel) const { return mValues[static_cast<size_t>(pixel)]; }
    bool HasLines() const { return mHasLines; }
    bool IsChanged() const { return mChanged; }
    void SetChanged(bool changed) { mChanged = changed; }
    uint32_t Colour(int32_t level) const { return mColours[static_cast<size_t>(level)]; }
    void SetColour(int32_t level, uint32_t colour) { mColours[static_cast<size_t>(level)] = colour; }

private:
    std::vector<int32_t> mLevels;
    std::vector<float> mValues;
    bool mChanged = true;
    bool mHasLines = false;
    std::array<uint32_t, kColours> mColours;
};

struct TWaveDisplayCache {
    TWaveColumns columns;
    TGridTable xGrid;
    TGridTable valueGrid;
    // The band above the wave area (its width by the first part size) and the band beside it.
    IBmp bands[2];
    IBmp hScrollPicture;
    IBmp vScrollPicture;
    // One picture of 1 x height per pixel column of the wave area (the table displays draw them).
    std::vector<std::unique_ptr<IBmp>> columnPictures;
    // The offscreen picture of the wave area that every view of the module draws into.
    IBmp sharedPicture;
    int32_t pictureUsers = 0;
    // 0 none, 1 Ctrl, 2 Shift: the modifier of a running draw stroke.
    int32_t drawModifier = 0;
    // Counted up by every invalidation; a view that sees a new count rebuilds its picture.
    uint32_t invalidations = 0;
};
