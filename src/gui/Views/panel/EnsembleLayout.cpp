/*
 * Keeps boxes in rows and turns that order into rectangles. A dropped point becomes a (column,
 * row) place in FindPlace, InsertAt puts the box there, Renumber writes the actual indexes back to
 * the boxes, and Pass computes the rectangles and hands them over. The order in mRows is the
 * arrangement, while the row tops and heights date from the last Pass, so one has to run after a
 * change before a point is looked up again. Boxes are held as plain pointers and must outlive
 * their stay in the layout.
 */
#include "EnsembleLayout.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

// Sums of coordinates are taken in 64 bits and held to what an int32 can hold: sizes come from
// boxes whose records may come from files.
int32_t Clamp32(int64_t value) {
    // INT32_MAX + 4 stays INT32_MAX here instead of wrapping to a negative coordinate.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Raises and lowers the running counter around a pass, also when a box's operation throws.
class Running {
public:
    explicit Running(int32_t& counter) : mCounter(counter) { ++mCounter; }
    ~Running() { --mCounter; }
    // A copy would lower the counter a second time without having raised it.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    int32_t& mCounter;
};

} // namespace

TPoint EnsembleLayout::FindPlace(const TPoint& point) const {
    const int64_t x = point.x;
    const int64_t y = point.y;
    size_t n = 0;
    while (n < mRows.size()) {
        const Row& row = mRows[n];
        if (y < row.top) return TPoint(kNewRow, static_cast<int32_t>(n));
        // The upper two thirds of a row take the box in. With top 31 and height 90 the limit is
        // 91: y = 90 joins the row, y = 91 goes on to the next row and, lying above its top, asks
        // for a new row before it.
        if (y < int64_t{row.top} + (int64_t{2} * row.height) / 3) {
            for (const Entry& entry : row.entries) {
                const int64_t centre =
                    int64_t{entry.rect.left} + (int64_t{entry.rect.right} - entry.rect.left) / 2;
                // Answers the stored column of the first box whose centre lies right of the point,
                // because InsertAt searches by stored columns. A box from 4 to 104 has its centre
                // at 54: x = 53 goes before it, x = 54 after it.
                if (centre > x) return TPoint(entry.box->GetLayoutPlace().x, static_cast<int32_t>(n));
            }
            const int32_t column =
                row.entries.empty() ? 0 : Clamp32(int64_t{row.entries.back().box->GetLayoutPlace().x} + 1);
            return TPoint(column, static_cast<int32_t>(n));
        }
        ++n;
        if (y < int64_t{row.top} + kGap) return TPoint(kNewRow, static_cast<int32_t>(n));
    }
    // The index equals the row count, so InsertAt starts a new row and the column does not matter.
    return TPoint(0, static_cast<int32_t>(mRows.size()));
}

// Compares addresses; row and entry are left untouched when the box is not found.
bool EnsembleLayout::Find(const EnsembleLayoutBox& box, size_t& row, size_t& entry) const {
    for (size_t r = 0; r < mRows.size(); ++r) {
        const std::vector<Entry>& entries = mRows[r].entries;
        for (size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].box == &box) {
                row = r;
                entry = e;
                return true;
            }
        }
    }
    return false;
}

bool EnsembleLayout::Contains(const EnsembleLayoutBox& box) const {
    size_t row = 0;
    size_t entry = 0;
    return Find(box, row, entry);
}

// Expects a box that is not in the layout yet. The box's own stored place is not written here; the
// caller or Renumber does that.
void EnsembleLayout::InsertAt(EnsembleLayoutBox& box, TPoint place) {
    Entry added;
    added.box = &box;
    added.rect = box.GetLayoutRect();
    added.minimized = box.IsLayoutMinimized();
    const int32_t wanted = place.x;
    // A stored row below 0 is the first row; one beyond the rows is a new row at the end (never
    // a run of empty rows up to it).
    const size_t index = place.y < 0 ? 0 : static_cast<size_t>(place.y);
    if (index >= mRows.size() || wanted == kNewRow) {
        Row row;
        row.minimized = added.minimized;
        row.entries.push_back(added);
        const size_t at = std::min(index, mRows.size());
        mRows.insert(mRows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
        return;
    }
    // The row keeps its own minimized state when a box joins; the next Pass makes the newcomer
    // follow it.
    Row& row = mRows[index];
    if (row.entries.empty()) {
        row.minimized = added.minimized;
        row.entries.push_back(added);
        return;
    }
    // A box with the same column is pushed to the right: dropping at (0, 0) goes before the
    // present first box, which Renumber then moves to column 1.
    auto before = std::find_if(row.entries.begin(), row.entries.end(), [wanted](const Entry& entry) {
        return entry.box->GetLayoutPlace().x >= wanted;
    });
    row.entries.insert(before, added);
}

void EnsembleLayout::Insert(EnsembleLayoutBox& box, const TPoint& at, bool renumber) {
    // Remove also resets the stored place, so a box inserted again is placed by the point and not
    // by its old place.
    if (Contains(box)) Remove(box, false);
    TPoint place = box.GetLayoutPlace();
    if (place.x == kUnplaced) {
        place = FindPlace(at);
        box.SetLayoutPlace(place);
    }
    InsertAt(box, place);
    // Without this the box may keep kNewRow as its stored column until the next Renumber.
    if (renumber) Renumber();
}

void EnsembleLayout::InsertAll(const std::vector<EnsembleLayoutBox*>& boxes, EnsembleLayoutBox* top) {
    std::vector<EnsembleLayoutBox*> placed;
    std::vector<EnsembleLayoutBox*> unplaced;
    for (EnsembleLayoutBox* box : boxes) {
        if (box == nullptr || Contains(*box)) continue;
        (box->GetLayoutPlace().x == kUnplaced ? unplaced : placed).push_back(box);
    }
    std::stable_sort(placed.begin(), placed.end(), [](EnsembleLayoutBox* a, EnsembleLayoutBox* b) {
        const TPoint pa = a->GetLayoutPlace();
        const TPoint pb = b->GetLayoutPlace();
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    // The stored rows in order become the rows after the existing ones.
    std::map<int32_t, int32_t> rowOf;
    for (EnsembleLayoutBox* box : placed)
        rowOf.emplace(box->GetLayoutPlace().y, 0);
    // Stored rows 3, 3 and 7 in an empty layout become 0, 0 and 1. Since the boxes go in sorted,
    // each new index equals the row count at that moment and appends exactly one row.
    int32_t next = static_cast<int32_t>(mRows.size());
    for (auto& [stored, index] : rowOf)
        index = next++;
    for (EnsembleLayoutBox* box : placed) {
        TPoint place = box->GetLayoutPlace();
        // Left as kNewRow, the box would get a row of its own and shift the indexes handed out
        // above.
        if (place.x == kNewRow) place.x = 0;
        place.y = rowOf[place.y];
        InsertAt(*box, place);
    }
    Renumber();
    // FindPlace needs the tops and heights of the rebuilt rows before the first unplaced box looks
    // for its place.
    Pass(top);
    std::stable_sort(unplaced.begin(), unplaced.end(), [](EnsembleLayoutBox* a, EnsembleLayoutBox* b) {
        const TArea ra = a->GetLayoutRect();
        const TArea rb = b->GetLayoutRect();
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    for (EnsembleLayoutBox* box : unplaced) {
        Insert(*box, box->GetLayoutRect().TopLeft(), true);
        Pass(top);
    }
}

void EnsembleLayout::Remove(EnsembleLayoutBox& box, bool renumber) {
    size_t row = 0;
    size_t entry = 0;
    if (!Find(box, row, entry)) return;
    // Only the place is reset; the box's rectangle stays as it is.
    box.SetLayoutPlace(TPoint(kUnplaced, kUnplaced));
    std::vector<Entry>& entries = mRows[row].entries;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(entry));
    if (entries.empty()) mRows.erase(mRows.begin() + static_cast<std::ptrdiff_t>(row));
    if (renumber) Renumber();
}

// Afterwards the stored columns rise from 0 without gaps in each row, as the searches in FindPlace
// and InsertAt expect.
void EnsembleLayout::Renumber() {
    mRows.erase(
        std::remove_if(mRows.begin(), mRows.end(), [](const Row& row) { return row.entries.empty(); }),
        mRows.end());
    for (size_t r = 0; r < mRows.size(); ++r) {
        const std::vector<Entry>& entries = mRows[r].entries;
        for (size_t e = 0; e < entries.size(); ++e) {
            const TPoint place(static_cast<int32_t>(e), static_cast<int32_t>(r));
            if (entries[e].box->GetLayoutPlace() != place) entries[e].box->SetLayoutPlace(place);
        }
    }
}

bool EnsembleLayout::Pass(EnsembleLayoutBox* top) {
    // IsRunning answers true until the outermost pass ends, even if a box's setter starts another
    // one.
    const Running running(mRunning);
    // A box minimized or restored since the last look takes its row with it.
    for (Row& row : mRows) {
        for (Entry& entry : row.entries) {
            const bool minimized = entry.box->IsLayoutMinimized();
            // Only a box that changed since the last look turns the row, not one that merely
            // differs from it. If several changed, the rightmost decides.
            if (minimized != entry.minimized) row.minimized = minimized;
            entry.minimized = minimized;
        }
    }
    // 1. Every row from left to right.
    int64_t widest = kMinWidest;
    for (Row& row : mRows) {
        int64_t x = 0;
        int64_t height = 0;
        for (Entry& entry : row.entries) {
            const TArea current = entry.box->GetLayoutRect();
            const int64_t h = row.minimized ? kMinimizedHeight : current.Height();
            const int64_t w = current.Width();
            entry.rect.left = Clamp32(x + kGap);
            entry.rect.right = Clamp32(int64_t{entry.rect.left} + w);
            height = std::max(height, h);
            x += w + kGap;
        }
        row.height = Clamp32(height);
        // Takes off the gap counted after the last box: widths 100 and 120 give x = 228 and a row
        // width of 224. A row without boxes would give -4, hence the 0.
        row.width = Clamp32(std::max<int64_t>(x - kGap, 0));
        widest = std::max<int64_t>(widest, row.width);
    }
    // 2. The rows from top to bottom below the top box.
    int64_t y = top != nullptr ? int64_t{top->GetLayoutRect().Height()} + 2 * kGap : kGap;
    // Below a top box 23 tall the first row starts at 23 + 8 = 31, without one at 4.
    for (Row& row : mRows) {
        row.top = Clamp32(y);
        for (Entry& entry : row.entries) {
            entry.rect.top = row.top;
            entry.rect.bottom = Clamp32(int64_t{row.top} + row.height);
        }
        y += int64_t{row.height} + kGap;
    }
    mWidest = Clamp32(widest);
    // 3. The boxes take their places; the last box of a narrower row reaches the widest's edge.
    bool changedMinimized = false;
    for (Row& row : mRows) {
        if (row.entries.size() >= 2) {
            for (Entry& entry : row.entries) {
                if (entry.box->IsLayoutMinimized() == row.minimized) continue;
                entry.box->SetLayoutMinimized(row.minimized);
                // Otherwise the next pass would take this change for the box's own, and it could
                // overrule a box to its left that was just restored.
                entry.minimized = row.minimized;
                // The row height above was measured before this change, so a restored box's full
                // height counts only in the next pass.
                changedMinimized = true;
            }
        }
        // With a widest row of 224, a single box 150 wide ends at 228 instead of 154. As mWidest
        // is at least 100, even the widest row is stretched when it is narrower than that.
        if (!row.entries.empty() && row.width < mWidest)
            row.entries.back().rect.right = Clamp32(int64_t{mWidest} + kGap);
        // Runs after the minimized states are set, since setting them may change a box's
        // rectangle.
        for (const Entry& entry : row.entries)
            if (entry.box->GetLayoutRect() != entry.rect) entry.box->SetLayoutRect(entry.rect);
    }
    // 4. The top box spans the widest row.
    if (top != nullptr) {
        const TArea current = top->GetLayoutRect();
        const int32_t right = mRows.empty() ? kGap + kTopBoxWidth : Clamp32(int64_t{kGap} + mWidest);
        const TArea placed(kGap, kGap, right, Clamp32(int64_t{kGap} + current.Height()));
        if (placed != current) top->SetLayoutRect(placed);
    }
    // 5. The content.
    if (mRows.empty()) {
        mContent = TPoint(kTopBoxWidth + 2 * kGap, kMinimizedHeight + 2 * kGap);
    } else {
        const Row& last = mRows.back();
        mContent =
            TPoint(Clamp32(int64_t{mWidest} + 2 * kGap), Clamp32(int64_t{last.top} + last.height + kGap));
    }
    return changedMinimized;
}

// Uses only the requested height; position and width come from the layout, with the widest row as
// of the last Pass.
TArea EnsembleLayout::ConstrainTopBox(const TArea& request) const {
    const int32_t right =
        mRows.empty() ? kGap + kMinWidest : Clamp32(int64_t{kGap} + std::max(mWidest, kMinWidest));
    return TArea(kGap, kGap, right, Clamp32(int64_t{kGap} + request.Height()));
}

TArea EnsembleLayout::DefaultTopBox(const TArea& current) {
    return TArea(kGap, kGap, kGap + kTopBoxWidth, Clamp32(int64_t{kGap} + current.Height()));
}
