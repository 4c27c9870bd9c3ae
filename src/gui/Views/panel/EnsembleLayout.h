// EnsembleLayout: the automatic layout of the ensemble panel's instrument boxes. The boxes stand in
// rows from top to bottom below the top box (the ensemble's own), each row a sequence of boxes from
// left to right, every row as tall as its tallest box; the gap is 4 pixels everywhere. A box is
// placed by the point it is dropped at, and keeps its place (column, row) with its instrument so
// that the arrangement is stored with the ensemble. The layout reaches the boxes only through
// EnsembleLayoutBox, so it runs on any box (the panel's instrument boxes, or a test's). UI thread.
#pragma once

#include "TArea.h"

#include <cstdint>
#include <vector>

// What the layout needs of one box.
class EnsembleLayoutBox {
public:
    virtual ~EnsembleLayoutBox() = default;
    // The box's current rectangle in panel content coordinates.
    virtual TArea GetLayoutRect() const = 0;
    // Moves and sizes the box (asked only when the rectangle changes).
    virtual void SetLayoutRect(const TArea& rect) = 0;
    virtual bool IsLayoutMinimized() const = 0;
    virtual void SetLayoutMinimized(bool minimized) = 0;
    // The stored place (column, row); column -1 when the box has none.
    virtual TPoint GetLayoutPlace() const = 0;
    virtual void SetLayoutPlace(const TPoint& place) = 0;
};

class EnsembleLayout {
public:
    static constexpr int32_t kGap = 4;
    // The height of a box of a minimized row (its header).
    static constexpr int32_t kMinimizedHeight = 23;
    // The narrowest the widest row counts as.
    static constexpr int32_t kMinWidest = 100;
    // The top box's width while there are no rows (or no automatic layout).
    static constexpr int32_t kTopBoxWidth = 300;
    // A place's column for "a new row before the row of that index".
    static constexpr int32_t kNewRow = -2;
    static constexpr int32_t kUnplaced = -1;

    struct Entry {
        EnsembleLayoutBox* box = nullptr;
        // What the last pass computed.
        TArea rect;
        // The box's minimized state when the row last looked at it.
        bool minimized = false;
    };
    struct Row {
        int32_t top = 0;
        int32_t height = 0;
        int32_t width = 0;
        bool minimized = false;
        std::vector<Entry> entries;
    };

    // Where a box dropped at the point goes: (column, row index). Column kNewRow asks for a new row
    // before the row of that index; an index of the row count is a new row at the end.
    TPoint FindPlace(const TPoint& point) const;

    // Puts the box into the layout at its stored place; a box without one first finds a place at
    // the point and stores it. A row beyond the existing ones starts one new row at the end. With
    // renumber, the places are written back to every box (see Renumber). A box already in the layout
    // is taken out first.
    void Insert(EnsembleLayoutBox& box, const TPoint& at, bool renumber = true);
    // Puts the boxes in at once, as a stored arrangement is rebuilt: the boxes with a place in the
    // order of (row, column) with their rows taken in order (gaps between the stored row numbers do
    // not count), then every box without a place, one after the other, at its own top-left corner
    // with a pass after each (top is the top box, may be null). Renumbers and runs a last pass.
    void InsertAll(const std::vector<EnsembleLayoutBox*>& boxes, EnsembleLayoutBox* top);
    // Takes the box out: its place becomes (-1, -1), an emptied row goes, the rest is renumbered.
    void Remove(EnsembleLayoutBox& box, bool renumber = true);
    // Forgets every box (their places unchanged).
    void Clear() { mRows.clear(); }
    // Deletes the rows without boxes, then gives every box the place (index in its row, row index).
    void Renumber();

    // A layout pass: places every box of the rows and the top box (may be null), computes the
    // content size. Minimizing one box of a row minimizes the row; in a row of two or more boxes
    // every box follows the row. Answers whether any box's minimized state was changed (its size
    // may change after: a second pass places it).
    bool Pass(EnsembleLayoutBox* top);
    // The rectangle a geometry request of the top box ends as.
    TArea ConstrainTopBox(const TArea& request) const;
    // Where the top box goes without automatic layout.
    static TArea DefaultTopBox(const TArea& current);

    bool Contains(const EnsembleLayoutBox& box) const;
    bool IsRunning() const { return mRunning > 0; }
    const std::vector<Row>& GetRows() const { return mRows; }
    int32_t GetWidest() const { return mWidest; }
    // The content size that the last pass computed.
    TPoint GetContentSize() const { return mContent; }

private:
    // The row and entry index of the box; false when it is not in the layout.
    bool Find(const EnsembleLayoutBox& box, size_t& row, size_t& entry) const;
    void InsertAt(EnsembleLayoutBox& box, TPoint place);

    std::vector<Row> mRows;
    int32_t mWidest = kMinWidest;
    int32_t mRunning = 0;
    TPoint mContent = TPoint(kTopBoxWidth + 2 * kGap, kMinimizedHeight + 2 * kGap);
};
