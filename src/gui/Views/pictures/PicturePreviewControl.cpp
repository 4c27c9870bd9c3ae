/*
 * Previews all frames of a picture as a centred, scrollable grid. Setting a picture goes through
 * invalidate, where LayOut reads the frame count and size from the picture and settles rows and
 * columns against the pane's viewport. The content size is derived from those fields, and the base
 * pane's layout is updated after each change of the grid, before the viewport is read again.
 * Drawing uses the stored grid, so a picture altered in place needs another invalidate before its
 * new frame count or size shows.
 */
#include "PicturePreviewControl.h"

#include "PanelPicture.h"

#include <algorithm>
#include <limits>

namespace {

using Rect = QX::KGL::Rect;

int32_t Width(const Rect& r) {
    return r.right - r.left;
}
int32_t Height(const Rect& r) {
    return r.bottom - r.top;
}

// The extent of `cells` cells of `size` pixels along one axis: the cell itself for one, else the
// cells with their gaps and the two margins.
int64_t Extent(int64_t cells, int64_t size) {
    if (cells <= 1) return size;
    // Worked in 64 bits because a huge frame count times the cell size can exceed 32. Two cells of
    // 20 give 2 * 25 + 5 = 55.
    return cells * (size + PicturePreviewControl::kGap) + PicturePreviewControl::kGap;
}

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Rounds up, so a partly filled last row or column still counts: 10 frames by 3 give 4. The sum is
// 64-bit so that a count near the 32-bit limit cannot overflow.
int32_t CeilDiv(int32_t count, int32_t by) {
    return static_cast<int32_t>((int64_t{count} + by - 1) / by);
}

} // namespace

QX::KGL::Control* PicturePreviewControl::Create() {
    return new PicturePreviewControl;
}

void PicturePreviewControl::Register() {
    // The factory table empties when the form library exits: register when the name is unknown.
    if (QX::KGL::Control* known = QX::KGL::CreateControlByType(GetTypeName())) {
        // The lookup creates a control just to test the name, so it is deleted at once.
        delete known;
        return;
    }
    QX::KGL::RegisterControlType(&GetTypeName, &Create);
}

void PicturePreviewControl::SetPicture(IBmp* picture) {
    mpPicture = picture;
    invalidate(0);
}

void PicturePreviewControl::invalidate(uint32_t flags) {
    LayOut();
    ScrollablePaneControl::invalidate(flags);
}

void PicturePreviewControl::getContentSize(int32_t& widthOut, int32_t& heightOut) {
    if (mFrameCount <= 1) {
        widthOut = mFrameWidth;
        heightOut = mFrameHeight;
        return;
    }
    widthOut = Clamp32(Extent(mColumns, mFrameWidth));
    heightOut = Clamp32(Extent(mRows, mFrameHeight));
}

void PicturePreviewControl::LayOut() {
    // Everything stays at least 1, even for a picture that reports 0 frames, which keeps the
    // divisors in CeilDiv valid.
    mFrameCount = mFrameWidth = mFrameHeight = mRows = mColumns = 1;
    if (mpPicture != nullptr) {
        mFrameCount = std::max(1, mpPicture->getFrameCount());
        mFrameWidth = std::max(1, mpPicture->getFrameWidth());
        mFrameHeight = std::max(1, mpPicture->getFrameHeight());
    }
    if (mFrameCount == 1) {
        updateLayout();
        return;
    }
    int32_t width = 0, height = 0;
    if (mFrameWidth < mFrameHeight) {
        // One row of every frame, then more rows while the next one still fits the height.
        mColumns = mFrameCount;
        updateLayout();
        getContentSize(width, height);
        while (height < Height(getViewport()) && mRows < mFrameCount) {
            const int64_t next = int64_t{height} + mFrameHeight + (mRows == 1 ? 2 * kGap : kGap);
            if (next > Height(getViewport())) break;
            ++mRows;
            mColumns = CeilDiv(mFrameCount, mRows);
            updateLayout();
            getContentSize(width, height);
        }
    } else {
        // Four frames of 50 x 10 in a 200-pixel-wide viewport widen from 50 to 115 to 170; a
        // fourth column would need 225, so three columns of two rows remain.
        mRows = mFrameCount;
        updateLayout();
        getContentSize(width, height);
        while (width < Width(getViewport()) && mColumns < mFrameCount) {
            const int64_t next = int64_t{width} + mFrameWidth + (mColumns == 1 ? 2 * kGap : kGap);
            if (next > Width(getViewport())) break;
            ++mColumns;
            mRows = CeilDiv(mFrameCount, mColumns);
            updateLayout();
            getContentSize(width, height);
        }
    }
}

// Content smaller than the viewport is centred, larger content starts at its edge moved by the
// scroll position. A 10 x 55 grid in a 100 x 100 viewport at (3, 3) gives x = 3 + 45 and y = 3 +
// 22 + 5, the margin counting only along the axis with several cells.
void PicturePreviewControl::GetFirstFrameOrigin(int32_t& x, int32_t& y) {
    int32_t width = 0, height = 0;
    getContentSize(width, height);
    const Rect& view = getViewport();
    int64_t left = int64_t{view.left} + getScrollX();
    int64_t top = int64_t{view.top} + getScrollY();
    if (width < Width(view)) left += (Width(view) - width) / 2;
    if (height < Height(view)) top += (Height(view) - height) / 2;
    if (mColumns > 1) left += kGap;
    if (mRows > 1) top += kGap;
    x = static_cast<int32_t>(std::clamp<int64_t>(left, std::numeric_limits<int32_t>::min() / 2,
                                                 std::numeric_limits<int32_t>::max() / 2));
    y = static_cast<int32_t>(std::clamp<int64_t>(top, std::numeric_limits<int32_t>::min() / 2,
                                                 std::numeric_limits<int32_t>::max() / 2));
}

void PicturePreviewControl::drawContent(QX::UIA::Picture& picture) {
    updateLayout();
    const Rect view = getViewport();
    if ((mBackground >> 24) != 0)
        picture.fillArea(view.left, view.top, Width(view), Height(view), mBackground);
    ScrollablePaneControl::drawContent(picture);
    if (mpPicture == nullptr) return;
    QX::KGL::PaneClip clip(picture);
    if (!clip.narrow(view)) return;
    int32_t x0 = 0, y0 = 0;
    GetFirstFrameOrigin(x0, y0);
    const int64_t stepX = int64_t{mFrameWidth} + kGap;
    const int64_t stepY = int64_t{mFrameHeight} + kGap;
    // Only the rows that reach into the viewport are drawn, whatever the frame count.
    const Rect& area = clip.area();
    // The quotient rounds down to a row ending at or above the clip's top, so no visible row is
    // skipped. With y0 = -95, height 20 and top 3 it is 78 / 25 = 3; row 3 ends at 0 and row 4 is
    // the first seen.
    const int64_t firstRow = std::max<int64_t>(0, (int64_t{area.top} - y0 - mFrameHeight) / stepY);
    for (int64_t row = firstRow; row < mRows; ++row) {
        const int64_t top = y0 + row * stepY;
        if (top >= area.bottom) break;
        for (int64_t column = 0; column < mColumns; ++column) {
            const int64_t frame = row * mColumns + column;
            // Frames are numbered row by row, so the first empty cell of the last row ends the
            // drawing.
            if (frame >= mFrameCount) return;
            const int64_t left = x0 + column * stepX;
            if (left >= area.right) break;
            if (left + mFrameWidth <= area.left) continue;
            const Rect destination{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                   static_cast<int32_t>(left + mFrameWidth),
                                   static_cast<int32_t>(top + mFrameHeight)};
            picture.drawPicture(destination, *mpPicture, static_cast<int32_t>(frame), nullptr);
        }
    }
}
