// The run-time side of TWaveformViewParams: the drawing caches that the module's waveform views
// share, sized with their wave area, and the invalidations that make every view draw anew.
#include "TSModul.h"
#include "ViewParams.h"
#include "WaveDisplayCache.h"

#include <algorithm>

// --- Column records and grid tables ---

void TWaveColumns::Reset(int32_t width, int32_t rows) {
    // A negative width counts as none. Every old record is replaced, so no column keeps a state
    // from the former size.
    mColumns.assign(static_cast<size_t>(std::max(width, 0)), TWaveColumn{});
    mRows = std::max(rows, 0);
    // An area of 101 rows has its top at 100, and one without rows at -1.
    mTop = static_cast<float>(mRows - 1);
    Flatten();
}

void TWaveColumns::Flatten() {
    // Both ends meet on the middle row, 50 of 101, which leaves each column one row high until a
    // view draws into it.
    for (TWaveColumn& c : mColumns)
        c = TWaveColumn{mRows / 2, mRows / 2, 1};
}

TGridTable::TGridTable() : mColours{0xff606060u, 0x30c0c0c0u, 0x70c0c0c0u, 0xa0c0c0c0u, 0xe0c0c0c0u} {}

void TGridTable::Resize(int32_t n) {
    const size_t size = static_cast<size_t>(std::max(n, 0));
    mLevels.assign(size, 0);
    mValues.assign(size, 0.0f);
    // New tables hold only zeros, so no line is recorded, while the changed flag goes up because
    // entries of the old size mean nothing now.
    mHasLines = false;
    mChanged = true;
}

// Clear keeps the size and leaves the changed flag to the caller.
void TGridTable::Clear() {
    std::fill(mLevels.begin(), mLevels.end(), 0);
    std::fill(mValues.begin(), mValues.end(), 0.0f);
    mHasLines = false;
}

void TGridTable::Enter(int32_t pixel, int32_t level, float value) {
    // Positions off the area are dropped here, so a caller may pass a line that falls just outside
    // it.
    if (pixel < 0 || pixel >= Size()) return;
    mLevels[static_cast<size_t>(pixel)] = level;
    mValues[static_cast<size_t>(pixel)] = value;
    // A level of 0 never lowers the flag; only Resize and Clear do.
    if (level > 0) mHasLines = true;
}

// --- The record's operations ---

void TWaveformViewParams::InvalidateViews() {
    // The count moves before the notification, so code run by NotifyViews already reads the new
    // number.
    ++mpCache->invalidations;
    NotifyViews(kRefreshRedraw | kRefreshColours | kRefreshLabel);
    MarkGridsDirty();
}

// Neither a redraw is asked for nor the grids marked, so the grid tables stay valid.
void TWaveformViewParams::InvalidateRulers() {
    ++mpCache->invalidations;
    NotifyViews(kRefreshColours | kRefreshLabel);
}

void TWaveformViewParams::SetDisplaySize(const TArea& area) {
    const int32_t w = std::max(area.Width(), 0);
    const int32_t h = std::max(area.Height(), 0);
    TWaveDisplayCache& cache = *mpCache;
    // One column picture per pixel column of this width, each 1 x h.
    cache.columnPictures.resize(static_cast<size_t>(w));
    // Pictures left from an earlier size are reused, and only new slots need an object.
    for (std::unique_ptr<IBmp>& picture : cache.columnPictures) {
        if (picture == nullptr) picture = std::make_unique<IBmp>();
        picture->create(1, h, false);
    }
    const uint32_t background = GetBackgroundColour();
    // A band is filled only when its create succeeds. Its thickness comes from the part sizes, its
    // length from the area.
    if (cache.bands[0].create(w, std::max(mPartSizes[0], 0), false)) cache.bands[0].fill(background);
    if (cache.bands[1].create(std::max(mPartSizes[1], 0), h, false)) cache.bands[1].fill(background);
    if (w != mXZoom.GetSize()) mXZoom.SetSize(w);
    // Values span the steps between rows: 101 rows make 100 steps, a single row none.
    const int32_t valuePixels = std::max(h - 1, 0);
    if (valuePixels != mValueZoom.GetSize()) mValueZoom.SetSize(valuePixels);
    cache.xGrid.Resize(w);
    cache.valueGrid.Resize(h);
    cache.columns.Reset(w, h);
    mXZoom.ResetShownSpan();
    mValueZoom.ResetShownSpan();
    // The views are told last, when every buffer, table and zoom already has the new size.
    InvalidateViews();
    MarkGridsDirty();
    mStyleChanged = 0;
}

void TWaveformViewParams::AddPictureUser() {
    ++mpCache->pictureUsers;
}

void TWaveformViewParams::ReleaseSharedPicture() {
    TWaveDisplayCache& cache = *mpCache;
    // A release without a user leaves the count at 0 instead of making it negative.
    if (cache.pictureUsers > 0) --cache.pictureUsers;
    if (cache.pictureUsers == 0) cache.sharedPicture.clear();
}

void TWaveformViewParams::ResizeScrollPictures(int32_t width, int32_t height) {
    TWaveDisplayCache& cache = *mpCache;
    const uint32_t background = GetBackgroundColour();
    // The caller gives a bar's length; its thickness is part size 2 for the horizontal bar and 3
    // for the vertical one.
    if (cache.hScrollPicture.create(std::max(width, 0), std::max(mPartSizes[2], 0), false))
        cache.hScrollPicture.fill(background);
    if (cache.vScrollPicture.create(std::max(mPartSizes[3], 0), std::max(height, 0), false))
        cache.vScrollPicture.fill(background);
}

void TWaveformViewParams::SetRangeChanged(int32_t i, int32_t value) {
    if (i >= 0 && i < 4) mRangeChanged[i] = value;
}

int32_t TWaveformViewParams::GetRangeChanged(int32_t i) const {
    return i >= 0 && i < 4 ? mRangeChanged[i] : 0;
}
