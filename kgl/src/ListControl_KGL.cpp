/*
 * Keeps a table of text rows and handles its drawing, selection, sorting, column resizing, row
 * dragging and editing in place. Events enter at handleEvent, which first settles a running edit,
 * then offers the event to the scroll pane, and then passes mouse input to pressed and moved;
 * those change the state and tell the listeners. Drawing, hit testing and editor placement share
 * the same widths, spacing, row height and scroll offsets, so a change to one formula must be made
 * in the others too. The cell editor is a separate control that attach adds to the form and detach
 * removes, and its text comes back through controlChanged.
 */
#include "ListControl_KGL.h"

#include "DragDrop_UIA.h"
#include "Form_KGL.h"
#include "ScrollablePane_KGL.h"

#include <algorithm>
#include <cstring>

namespace QX::KGL {

namespace {

// The editor's id is the list's own id with the top bit set, so list 9 has editor 0x80000009.
// attach, controlChanged and detach all rely on this to find the right control.
constexpr int32_t kEditorIdBit = static_cast<int32_t>(0x80000000u);
constexpr uint32_t kDropMarkColour = 0x80ff0000u;

// The part of a cell (or column title) the picture's clip lets through: an item's background
// colour fills all of the clip it is given, so a cell gives it only its own part.
Rect CellClip(const QX::UIA::Picture& picture, const Rect& cell) {
    // The result can be inside out when the two don't meet: a cell from 50 to 90 under a clip from
    // 0 to 40 gives left 50 and right 40. Callers have to test for that before drawing.
    if (!picture.isClipping()) return cell;
    const Rect& clip = picture.getClipRect();
    return {std::max(cell.left, clip.left), std::max(cell.top, clip.top), std::min(cell.right, clip.right),
            std::min(cell.bottom, clip.bottom)};
}

// Byte by byte as unsigned characters.
int CompareBytes(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c;
    // When one text is the start of the other, the shorter comes first. Numbers sort as text, so
    // "10" comes before "9" unless the rows carry sort texts that say otherwise.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

ListControl::ListControl() {
    titles.fill(std::string());
    // A negative width means the column is not there at all, while 0 is a column without room that
    // still takes its spacing.
    widths.fill(-1);
    minimumWidths.fill(0);
    sortDirections.fill(1);
    editable.fill(0);
    setFocusable(true);
}

ListControl::~ListControl() = default;

// ---- geometry ----

int32_t ListControl::getIconHeight() const {
    int32_t height = 0;
    for (const QX::UIA::Picture* icon : mIcons)
        if (icon != nullptr) height = std::max(height, icon->getFrameHeight());
    return height;
}

int32_t ListControl::getIconWidth() const {
    int32_t width = 0;
    if (mIcons[0] != nullptr) width += mIcons[0]->getFrameWidth() + static_cast<int32_t>(mIconSpacing);
    // Each picture adds its frame width and one spacing. Two pictures of 16 with a spacing of 4
    // give 40: the first at 0, the second at 20 as in drawRow, and 4 left before the text. The
    // second one alone gives 20, with its gap in front.
    if (mIcons[1] != nullptr) width += static_cast<int32_t>(mIconSpacing) + mIcons[1]->getFrameWidth();
    return width;
}

int32_t ListControl::getRowHeight() const {
    // The gap below a row is part of its height, so rows follow each other at this distance and
    // cells subtract the gap again. hitTest and drawContent divide by this value, so it has to
    // stay above zero.
    return std::max(mRowItem.getPreferredHeight(), getIconHeight()) + static_cast<int32_t>(mRowGap);
}

int32_t ListControl::getColumnsWidth() const {
    int32_t width = 0;
    for (int32_t w : widths)
        if (w >= 0) width += w + static_cast<int32_t>(mColumnSpacing);
    return width;
}

void ListControl::getContentSize(int32_t& widthOut, int32_t& heightOut) {
    widthOut = getColumnsWidth();
    // The header counts although it doesn't scroll up with the rows. With a header of 20, ten rows
    // of 18 and a viewport of 100, the content is 200 high; at a scroll offset of -100 the last
    // row ends at 20 - 100 + 180 = 100, just at the bottom edge.
    heightOut = getRowCount() * getRowHeight() + headerHeight();
}

// A column of width 0 still takes its spacing, in drawing, hit testing and cell rectangles alike.
int32_t ListControl::columnOffset(int32_t column) const {
    // With widths 50, -1 and 30 and a spacing of 2, column 2 starts at 52, because the absent
    // column adds neither width nor spacing. A column number past the end gives the sum of all
    // columns.
    int32_t offset = 0;
    for (int32_t c = 0; c < column && c < kColumns; ++c)
        if (widths[static_cast<size_t>(c)] >= 0)
            offset += widths[static_cast<size_t>(c)] + static_cast<int32_t>(mColumnSpacing);
    return offset;
}

Rect ListControl::rowsArea() const {
    Rect area = getViewport();
    // In a viewport shorter than the header the area becomes empty instead of turning upside down.
    area.top = std::min(area.top + headerHeight(), area.bottom);
    return area;
}

Rect ListControl::getCellRect(int32_t row, int32_t column) const {
    // The rectangle is in the same coordinates as the viewport and is not clipped, so a
    // scrolled-out cell lies outside it. The row isn't checked; a column that is absent or out of
    // range gives a width of 0.
    const Rect& vp = getViewport();
    const int32_t left = vp.left + getScrollX() + columnOffset(column);
    const int32_t top = vp.top + headerHeight() + getScrollY() + row * getRowHeight();
    const int32_t width =
        column >= 0 && column < kColumns ? std::max(widths[static_cast<size_t>(column)], 0) : 0;
    return {left, top, left + width, top + getRowHeight() - static_cast<int32_t>(mRowGap)};
}

bool ListControl::hitTest(int32_t x, int32_t y, int32_t& row, int32_t& column, bool& header,
                          bool& icon) const {
    // False is returned only for a point outside the viewport. Inside it, true can still come with
    // row or column -1 for empty space, so callers must check both before using them as indices.
    row = column = -1;
    header = icon = false;
    const Rect& vp = getViewport();
    if (!DETAIL::RectContains(vp, x, y)) return false;
    const int32_t dx = x - (vp.left + getScrollX());
    for (int32_t c = 0; c < kColumns; ++c) {
        const int32_t w = widths[static_cast<size_t>(c)];
        if (w < 0) continue;
        const int32_t left = columnOffset(c);
        // The spacing to the right of a column belongs to that column, just as the gap below a row
        // belongs to that row, so there are no dead strips between cells.
        if (dx >= left && dx < left + w + static_cast<int32_t>(mColumnSpacing)) {
            column = c;
            break;
        }
    }
    if (y < vp.top + headerHeight()) {
        header = true;
        return true;
    }
    const int32_t dy = y - (vp.top + headerHeight() + getScrollY());
    // The test for a negative distance is needed because integer division rounds towards zero: -5
    // / 18 is 0 and would hit the first row.
    if (dy >= 0 && dy / getRowHeight() < getRowCount()) row = dy / getRowHeight();
    icon = column == 0 && widths[0] > 0 && dx - columnOffset(0) < getIconWidth();
    return true;
}

int32_t ListControl::columnEdgeAt(int32_t x, int32_t y) const {
    const Rect& vp = getViewport();
    if (mHeaderHidden || !DETAIL::RectContains(vp, x, y) || y >= vp.top + headerHeight()) return -1;
    const int32_t dx = x - (vp.left + getScrollX());
    for (int32_t c = 0; c < kColumns; ++c) {
        const int32_t w = widths[static_cast<size_t>(c)];
        if (w < 0) continue;
        const int32_t right = columnOffset(c) + w;
        // The grip reaches from the last pixel of the column to one pixel past its spacing: for a
        // first column of width 50 and a spacing of 2, that is 49 to 52. Where two grips overlap,
        // the left column wins.
        if (dx >= right - 1 && dx < right + static_cast<int32_t>(mColumnSpacing) + 1) return c;
    }
    return -1;
}

// ---- rows and cells ----

int32_t ListControl::addRow() {
    mRows.push_back(std::make_unique<Row>());
    updateLayout();
    invalidate(0);
    return getRowCount() - 1;
}

int32_t ListControl::addRows(int32_t count) {
    // Many rows cost one layout and one redraw here, where addRow pays for both on each call. A
    // count of 0 or less adds nothing and returns the index the next row would get.
    const int32_t first = getRowCount();
    for (int32_t i = 0; i < count; ++i)
        mRows.push_back(std::make_unique<Row>());
    updateLayout();
    invalidate(0);
    return first;
}

void ListControl::deleteRow(int32_t index) {
    if (index < 0 || index >= getRowCount()) return;
    // The edit has to end before the row goes, because the notification it sends still names the
    // row by its index.
    if (mEditedRow == index) abortEdit();
    mRows.erase(mRows.begin() + index);
    // The stored indices follow their rows: with the anchor on row 5, deleting row 2 makes it 4,
    // and deleting row 5 itself leaves no anchor.
    if (mAnchor == index)
        mAnchor = -1;
    else if (mAnchor > index)
        --mAnchor;
    if (mEditedRow > index) --mEditedRow;
    updateLayout();
    invalidate(0);
}

void ListControl::clear() {
    if (mEditedRow >= 0) abortEdit();
    mRows.clear();
    mAnchor = -1;
    updateLayout();
    invalidate(0);
}

bool ListControl::setCellText(int32_t row, int32_t column, const char* text, const char* sortText) {
    if (row < 0 || row >= getRowCount() || column < 0 || column >= kColumns) return false;
    // A cell that is being edited shows the editor and not its stored text, so the new text has to
    // go to both.
    if (row == mEditedRow && column == mEditedColumn && mEditor != nullptr)
        mEditor->setText(text != nullptr ? text : "");
    Row& r = *mRows[static_cast<size_t>(row)];
    r.texts[static_cast<size_t>(column)] = text != nullptr ? text : "";
    // A null sort text removes the old sort key, and the cell is then sorted by its visible text.
    r.sortTexts[static_cast<size_t>(column)] = sortText != nullptr ? sortText : "";
    invalidate(0);
    return true;
}

bool ListControl::setRowData(int32_t row, intptr_t value) {
    if (row < 0 || row >= getRowCount()) return false;
    mRows[static_cast<size_t>(row)]->data = value;
    return true;
}

bool ListControl::setRowIcon(int32_t row, int32_t frame) {
    if (row < 0 || row >= getRowCount()) return false;
    mRows[static_cast<size_t>(row)]->icon = frame;
    invalidate(0);
    return true;
}

intptr_t ListControl::getRowData(int32_t row) const {
    const Row* r = getRow(row);
    // A result of 0 can mean a bad index or a row whose value is 0; use getRow where the
    // difference matters.
    return r != nullptr ? r->data : 0;
}

int32_t ListControl::findRowByData(intptr_t value) const {
    // With equal values in several rows, the lowest index is returned.
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i]->data == value) return static_cast<int32_t>(i);
    return -1;
}

ListControl::Row* ListControl::getRow(int32_t index) const {
    // The list keeps ownership of the row. Sorting moves only the owning pointers, so the address
    // stays good through a sort, but it ends with deleteRow or clear.
    return index >= 0 && index < getRowCount() ? mRows[static_cast<size_t>(index)].get() : nullptr;
}

int32_t ListControl::getSelectedRow() const {
    // A single selected row is defined only in mode 1; in the other modes the answer is -1 even
    // when rows are selected, and getSelectedRows gives the full set.
    if (mSelectionMode != 1) return -1;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i]->selected) return static_cast<int32_t>(i);
    return -1;
}

void ListControl::getSelectedRows(std::vector<Row*>& out) const {
    out.clear();
    for (const auto& row : mRows)
        if (row->selected) out.push_back(row.get());
}

void ListControl::sortByColumn(int32_t column) {
    if (column < 0 || column >= kColumns || mRows.size() < 2) return;
    const auto c = static_cast<size_t>(column);
    const int32_t direction = sortDirections[c];
    const auto key = [c](const Row& a, const Row& b) -> const std::string& {
        // The sort text counts only when both rows of the pair have one; otherwise both are
        // compared by their visible text. The first argument is the row whose key is returned,
        // which is why order swaps the arguments for its second key.
        return !a.sortTexts[c].empty() && !b.sortTexts[c].empty() ? a.sortTexts[c] : a.texts[c];
    };
    // Positive when the pair is out of order.
    const auto order = [&](const Row& a, const Row& b) {
        const int result = CompareBytes(key(a, b), key(b, a));
        // The comparison is reduced to its sign and then turned round by the direction, so -1
        // sorts descending. Equal rows give 0 either way and are not exchanged.
        return (result > 0 ? 1 : result < 0 ? -1 : 0) * direction;
    };
    size_t withSortText = 0;
    for (const auto& row : mRows)
        withSortText += row->sortTexts[c].empty() ? 0 : 1;
    // std::stable_sort needs a consistent order, which mixed keys can break. Take texts a, b, c
    // with sort texts 3, none, 1: a comes before b and b before c by text, yet c comes before a by
    // sort text. So it is used only when all rows or none have a sort text.
    if (withSortText == 0 || withSortText == mRows.size()) {
        // One key for every row: a stable sort orders the rows exactly as the exchange sort does.
        std::stable_sort(
            mRows.begin(), mRows.end(),
            [&](const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) { return order(*b, *a) > 0; });
    } else {
        // Mixed keys compare pair by pair: passes of neighbour exchanges until one swaps nothing.
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (size_t i = 0; i + 1 < mRows.size(); ++i)
                if (order(*mRows[i], *mRows[i + 1]) > 0) {
                    std::swap(mRows[i], mRows[i + 1]);
                    swapped = true;
                }
        }
    }
    // The anchor is an index, and the row it meant may now be elsewhere. The selection needs no
    // such care, since its flags move with the rows.
    mAnchor = -1;
}

void ListControl::setHeaderFont(int32_t id) {
    if (mHeader.setFont(id, getFontManager())) {
        updateLayout();
        invalidate(0);
    }
}

void ListControl::setRowFont(int32_t id) {
    if (mRowItem.setFont(id, getFontManager())) {
        // The editor uses the row font too, so a cell looks the same while it is being edited.
        if (mEditor != nullptr) mEditor->setFont(id);
        updateLayout();
        invalidate(0);
    }
}

void ListControl::setHeaderHidden(bool hidden) {
    mHeaderHidden = hidden;
    updateLayout();
    invalidate(0);
}

void ListControl::setRowGap(uint32_t gap) {
    mRowGap = gap;
    updateLayout();
    invalidate(0);
}

void ListControl::setColumnSpacing(uint32_t spacing) {
    mColumnSpacing = spacing;
    updateLayout();
    invalidate(0);
}

void ListControl::setIconPictures(int32_t first, int32_t second) {
    const bool attached = getForm() != nullptr;
    for (size_t i = 0; i < 2; ++i) {
        // The old picture is released by its old id, so this must happen before the id is
        // overwritten. Without a form only the ids are stored, and attach acquires the pictures
        // later.
        if (attached && mIconIds[i] != 0) releasePicture(mIconIds[i]);
        mIconIds[i] = i == 0 ? first : second;
        mIcons[i] = attached && mIconIds[i] != 0 ? acquirePicture(mIconIds[i]) : nullptr;
    }
    updateLayout();
    invalidate(0);
}

void ListControl::setColours(uint32_t selected, uint32_t marked, uint32_t rubberBand) {
    mSelectedColour = selected;
    mMarkedColour = marked;
    mRubberBandColour = rubberBand;
    invalidate(0);
}

// ---- selection ----

void ListControl::notify(int32_t code, int32_t eventCode, void* event, int32_t row, int32_t column,
                         bool header, bool icon) {
    // The record lives on the stack for the length of this call, so a listener must copy what it
    // wants to keep. Callers with no input event to report pass 0 and null.
    ListEvent record{eventCode, event, row, column, header, icon};
    notifyListeners(code, &record, false);
}

void ListControl::selectRow(int32_t index, bool select, bool notifyIt, bool icon) {
    if (index < 0 || index >= getRowCount()) return;
    Row& row = *mRows[static_cast<size_t>(index)];
    // A row already in the state asked for: nothing to send and nothing to draw.
    if (row.selected == select) return;
    // Outside mode 2 a new selection first removes the old one. In mode 1 with row 2 selected,
    // choosing row 5 reports row 2 as deselected, resets the counter, and then gives row 5 the
    // stamp 1 and the anchor. In mode 0 the call stops after the clearing, so no row becomes
    // selected.
    if (select && mSelectionMode != 2) clearSelection(notifyIt);
    if (mSelectionMode == 0) return;
    row.selected = select;
    if (select) {
        mAnchor = index;
        // The stamps rise with each selection, so in mode 2 they record the order in which the
        // rows were selected.
        row.stamp = ++mSelectionCounter;
        if (notifyIt) notify(kNotifyRowSelected, 0, nullptr, index, -1, false, icon);
    } else {
        row.stamp = 0;
        // Without an anchor, the next shift click starts its range at the clicked row.
        if (mAnchor == index) mAnchor = -1;
        if (notifyIt) notify(kNotifyRowDeselected, 0, nullptr, index, -1, false, icon);
    }
    invalidate(0);
}

void ListControl::clearSelection(bool notifyIt) {
    for (size_t i = 0; i < mRows.size(); ++i) {
        Row& row = *mRows[i];
        // The message goes out before the flag is dropped, so a listener still finds the row
        // selected. In selectRow the flag has already changed when the message is sent.
        if (notifyIt && row.selected)
            notify(kNotifyRowDeselected, 0, nullptr, static_cast<int32_t>(i), -1, false, false);
        row.selected = false;
        row.stamp = 0;
    }
    mAnchor = -1;
    mSelectionCounter = 0;
    invalidate(0);
}

void ListControl::scrollBy(int32_t dx, int32_t dy) {
    const int32_t x = getScrollX(), y = getScrollY();
    scrollTo(x + dx, y + dy);
    // The distance is measured after the scroll and not taken from dx and dy, so the rubber band's
    // corners move exactly as far as the rows beneath them.
    const int32_t movedX = getScrollX() - x, movedY = getScrollY() - y;
    if (movedX == 0 && movedY == 0) return;
    mBandX0 += movedX;
    mBandX1 += movedX;
    mBandY0 += movedY;
    mBandY1 += movedY;
    invalidate(0);
}

bool ListControl::scrollToRow(int32_t row, bool centre) {
    const Rect& vp = getViewport();
    const int32_t height = getRowHeight();
    if (centre) {
        // The wanted offset is half the viewport less the row's distance from the first row: for
        // row 20 of height 18 in a viewport of 200 it is 100 - 360 = -260. scrollBy takes a
        // difference, so the present offset is subtracted.
        scrollBy(0, (vp.bottom - vp.top) / 2 - row * height - getScrollY());
        return true;
    }
    const Rect area = rowsArea();
    // A row already in full view causes no scrolling. With the rows starting at 20, a height of 18
    // and a viewport ending at 200, row 15 at offset 0 spans 290 to 308 and is moved by -108 to
    // end at the lower edge.
    const int32_t top = area.top + getScrollY() + row * height;
    if (top < area.top)
        scrollBy(0, area.top - top);
    else if (top + height > vp.bottom)
        scrollBy(0, vp.bottom - (top + height));
    return true;
}

// ---- editing ----

bool ListControl::isEditing() const {
    // The editor's visibility is the only mark of a running edit, so code that shows or hides it
    // also starts or ends the edit for the rest of the list.
    return mEditor != nullptr && mEditor->isVisible();
}

bool ListControl::beginEdit(int32_t row, int32_t column) {
    // An earlier edit is closed first with its text kept, and no end message is sent for it.
    endEdit(false, 0, nullptr);
    if (mEditor == nullptr || row < 0 || row >= getRowCount() || column < 0 || column >= kColumns)
        return false;
    Rect cell = getCellRect(row, column);
    // The margins and the icon space are taken off just as drawCell applies them, so the text
    // stays in place when the editor covers the cell.
    if (column == 0) cell.left += getIconWidth();
    cell.left += mRowItem.getLeftMargin();
    cell.right -= mRowItem.getRightMargin();
    cell.top += mRowItem.getTopMargin();
    cell.bottom -= mRowItem.getBottomMargin();
    mEditor->layout(cell);
    mEditor->setTextString(mRows[static_cast<size_t>(row)]->texts[static_cast<size_t>(column)]);
    mEditor->setVisible(true);
    mEditor->setEnabled(true);
    mEditor->setFocusable(true);
    if (!mEditor->beginEditAt(cell.left, cell.top)) {
        // The editor was made visible for the attempt, so a refusal must hide it again or
        // isEditing would report an edit that never began.
        mEditor->setVisible(false);
        mEditor->setEnabled(false);
        return false;
    }
    // The cell is recorded only after the editor has accepted, so a refused start leaves both
    // indices at -1.
    mEditedRow = row;
    mEditedColumn = column;
    return true;
}

void ListControl::abortEdit() {
    if (!isEditing()) return;
    // The message comes first because endEdit resets the row and column it names. The cancel must
    // also come before endEdit, which would otherwise commit the typed text.
    notify(kNotifyCellEditAborted, 0, nullptr, mEditedRow, mEditedColumn, false, false);
    // The typed text goes nowhere.
    if (mEditor->getEditState() != TextEditControl::kIdle) mEditor->cancel();
    endEdit(false, 0, nullptr);
}

void ListControl::endEdit(bool notifyIt, int32_t eventCode, void* event) {
    if (!isEditing()) return;
    // An edit still running ends with its text kept, as when it lost the keys.
    if (mEditor->getEditState() != TextEditControl::kIdle) mEditor->commit(eventCode, event);
    mEditor->setVisible(false);
    mEditor->setEnabled(false);
    mEditor->setKeyFocus(false);
    mEditor->setFocusable(false);
    if (notifyIt) notify(kNotifyCellEditEnded, eventCode, event, mEditedRow, mEditedColumn, false, false);
    // These are cleared last: controlChanged stores the editor's text by them, and the end message
    // reports them.
    mEditedRow = mEditedColumn = -1;
    invalidate(0);
}

bool ListControl::controlChanged(int32_t controlId, int32_t code, void* data) {
    // Only a value change from the list's own editor is taken; anything else returns false as not
    // handled.
    if (controlId != (getId() | kEditorIdBit) || code != kNotifyValueChanged || data == nullptr) return false;
    const auto* e = static_cast<const TextEditEvent*>(data);
    // The null drops the cell's sort text, so after an edit the cell sorts by what was typed.
    setCellText(mEditedRow, mEditedColumn, e->text, nullptr);
    return true;
}

// ---- events ----

void ListControl::setZone(int32_t zone) {
    // The cursor is touched only when the zone changes, not on each mouse move. moved uses 0 for
    // plain area, 1 for the header, 2 for a column edge or a running resize, and 4 for the rubber
    // band.
    if (zone == mZone) return;
    mZone = zone;
    if (zone == 0)
        resetCursor();
    else
        setCursor(nullptr);
}

void ListControl::endTracking() {
    // The mouse is grabbed only for a rubber band or a column resize, so this test has to come
    // before the two marks are cleared.
    if (mRubberBand || mResizedColumn >= 0) releaseMouseGrab();
    mRubberBand = false;
    mResizedColumn = -1;
    invalidate(0);
}

void ListControl::updateRubberBand(bool shift) {
    // The corners may lie in either order and both pixels belong to the band, so one is added to
    // right and bottom. A band that has just begun, with both corners at 100, covers 100 to 101
    // and can already touch a row.
    const Rect band{std::min(mBandX0, mBandX1), std::min(mBandY0, mBandY1), std::max(mBandX0, mBandX1) + 1,
                    std::max(mBandY0, mBandY1) + 1};
    const Rect& vp = getViewport();
    const int32_t left = vp.left + getScrollX();
    // Every row is tested, including those scrolled out of view. selectRow ignores rows already in
    // the wanted state, so repeating this on each mouse move reports only the changes. With shift
    // held, rows outside the band keep their selection.
    for (int32_t i = 0; i < getRowCount(); ++i) {
        const int32_t top = vp.top + headerHeight() + getScrollY() + i * getRowHeight();
        const bool touches = band.left < left + getColumnsWidth() && band.right > left &&
                             band.top < top + getRowHeight() && band.bottom > top;
        if (touches)
            selectRow(i, true, true, false);
        else if (!shift)
            selectRow(i, false, true, false);
    }
}

void ListControl::keepVisible(int32_t x, int32_t y) {
    const Rect area = rowsArea();
    const int32_t dx = x < area.left ? area.left - x : x >= area.right ? area.right - 1 - x : 0;
    // The scroll is as large as the pointer's distance outside the area: with the bottom at 100
    // and the pointer at 112, it is 99 - 112 = -13. Moving farther out therefore scrolls faster.
    const int32_t dy = y < area.top ? area.top - y : y >= area.bottom ? area.bottom - 1 - y : 0;
    if (dx != 0 || dy != 0) scrollBy(dx, dy);
}

void ListControl::pressed(const QX::UIA::MouseButtonEvent& e, void* record) {
    int32_t row, column;
    bool header, icon;
    hitTest(e.x, e.y, row, column, header, icon);
    bool shift = (e.modifiers & QX::UIA::kShiftBit) != 0;
    bool control = (e.modifiers & QX::UIA::kCtrlBit) != 0;
    // Only mode 2 can hold several rows, so in the other modes a click with shift or control acts
    // as a plain click.
    if (mSelectionMode != 2) shift = control = false;
    if (header) {
        // The edge is tried before sorting, so taking hold of a column edge never sorts the list.
        const int32_t edge = columnEdgeAt(e.x, e.y);
        if (edge >= 0) {
            mResizedColumn = edge;
            mResizeStartWidth = widths[static_cast<size_t>(edge)];
            mResizeStartX = e.x;
            grabMouse();
        } else if (mSortByHeaderClick && column >= 0) {
            // The direction is turned before the sort, so a column that stands at 1 sorts
            // descending on its first click. Listeners are told afterwards and already see the new
            // order.
            sortDirections[static_cast<size_t>(column)] = -sortDirections[static_cast<size_t>(column)];
            sortByColumn(column);
            notify(kNotifyColumnSorted, QX::UIA::kEventMouseButton, record, row, column, header, icon);
        }
        return;
    }
    if (row >= 0) {
        Row& hit = *mRows[static_cast<size_t>(row)];
        if (shift) {
            // The start is copied because selectRow moves mAnchor to each row it newly selects.
            // With the anchor on 2, a shift click on 5 adds 3, 4 and 5 and leaves the anchor on 5.
            const int32_t anchor = mAnchor >= 0 && mAnchor < getRowCount() ? mAnchor : row;
            const int32_t step = anchor <= row ? 1 : -1;
            for (int32_t i = anchor;; i += step) {
                selectRow(i, true, true, icon);
                // Leaving the loop after the clicked row lets one loop serve upward, downward and
                // single-row ranges.
                if (i == row) break;
            }
        } else if (control) {
            selectRow(row, !hit.selected, true, icon);
        } else if (!hit.selected && mSelectionMode != 0) {
            clearSelection(true);
            selectRow(row, true, true, icon);
            // Arming only prepares a drag; the next mouse move that reaches moved reports its
            // start.
            if (mDragEnabled) mDragArmed = true;
        } else {
            // A press on a selected row leaves the other rows selected, so that several can be
            // dragged together; the release in handleEvent narrows the selection. With dragging
            // enabled, only action 3 reaches the editor, and once an edit starts no drag is armed.
            if (!icon && (!mDragEnabled || e.action == 3)) {
                notify(kNotifyRowPressedSelected, QX::UIA::kEventMouseButton, record, row, column, false,
                       icon);
                if (column >= 0 && editable[static_cast<size_t>(column)] != 0 && beginEdit(row, column))
                    return;
            }
            if (mDragEnabled) mDragArmed = true;
        }
        return;
    }
    if (mSelectionMode == 2) {
        if (!shift) {
            // The rows are cleared silently and a single message with row -1 stands for all of
            // them.
            clearSelection(false);
            notify(kNotifyRowDeselected, QX::UIA::kEventMouseButton, record, -1, -1, false, false);
        }
        mRubberBand = true;
        mBandX0 = mBandX1 = e.x;
        mBandY0 = mBandY1 = e.y;
        grabMouse();
    }
}

void ListControl::moved(const QX::UIA::MouseMoveEvent& e, void* record) {
    if (mRubberBand) {
        mBandX1 = e.x;
        mBandY1 = e.y;
        updateRubberBand((e.modifiers & QX::UIA::kShiftBit) != 0);
        keepVisible(e.x, e.y);
        setZone(4);
        return;
    }
    if (mResizedColumn >= 0) {
        const auto c = static_cast<size_t>(mResizedColumn);
        // The width is worked out from where the drag began, so limiting it at one moment causes
        // no drift later. From 50 at x 100, moving to 120 gives 70; moving to 20 gives -30, which
        // becomes the minimum. A minimum of at least 0 matters, as a negative width would remove
        // the column.
        widths[c] = std::max(mResizeStartWidth + e.x - mResizeStartX, minimumWidths[c]);
        notify(kNotifyColumnResized, QX::UIA::kEventMouseMove, record, -1, mResizedColumn, true, false);
        updateLayout();
        setZone(2);
        return;
    }
    if (mDragArmed) {
        // Disarming first makes one press report at most one drag start.
        mDragArmed = false;
        notify(kNotifyRowDragStart, QX::UIA::kEventMouseMove, record, -1, -1, false, false);
        return;
    }
    int32_t zone = 0;
    if (!mHeaderHidden && DETAIL::RectContains(getViewport(), e.x, e.y) &&
        e.y < getViewport().top + headerHeight())
        zone = columnEdgeAt(e.x, e.y) >= 0 ? 2 : 1;
    setZone(zone);
}

int ListControl::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code == kEventTimer) {
        // The step set during a drag near an edge is repeated on each timer event, so the list
        // goes on scrolling while the pointer rests there.
        if (mAutoScroll != 0) scrollBy(0, mAutoScroll);
        ScrollablePaneControl::handleEvent(code, record);
        return 1;
    }
    if (isEditing()) {
        // An editor that is idle but still visible has finished by itself and only needs to be
        // hidden and reported. While it is active the wheel is swallowed, since scrolling would
        // move the rows away from under it. A press outside the cell ends the edit and then goes
        // on to act as a normal press.
        if (mEditor->getEditState() == TextEditControl::kIdle) {
            endEdit(true, code, record);
        } else if (code == kEventMouseWheel) {
            return 1;
        } else if (code == kEventMouseButton && record != nullptr) {
            const auto& e = *static_cast<const MouseButtonEvent*>(record);
            if ((e.action == 1 || e.action == 3) &&
                !DETAIL::RectContains(getCellRect(mEditedRow, mEditedColumn), e.x, e.y))
                endEdit(true, code, record);
        }
    }
    // The scroll pane goes before the list's own mouse handling, so input it uses never selects a
    // row.
    if (ScrollablePaneControl::handleEvent(code, record) != 0) return 1;
    if (code == kEventGrabCancelled) {
        endTracking();
        return 1;
    }
    if (code == kEventMouseButton && record != nullptr) {
        const auto& e = *static_cast<const MouseButtonEvent*>(record);
        if (!mRubberBand && mResizedColumn < 0) {
            int32_t row, column;
            bool header, icon;
            hitTest(e.x, e.y, row, column, header, icon);
            notify(kNotifyRowButton, code, record, row, column, header, icon);
        }
        if (e.button == 1) {
            if (e.action == 2) {
                if (mRubberBand || mResizedColumn >= 0) {
                    endTracking();
                } else if ((e.modifiers & (kShiftBit | kCtrlBit)) == 0) {
                    int32_t row, column;
                    bool header, icon;
                    hitTest(e.x, e.y, row, column, header, icon);
                    // This completes a press on a row that was already selected: with rows 2, 3
                    // and 4 selected, pressing and releasing on 3 without shift or control leaves
                    // only 3. It can't be done on the press, or a group could not be dragged.
                    if (row >= 0 && mRows[static_cast<size_t>(row)]->selected)
                        for (int32_t i = 0; i < getRowCount(); ++i)
                            if (i != row) selectRow(i, false, true, false);
                }
            } else {
                pressed(e, record);
            }
        }
        // This has to follow pressed, which may just have armed a drag.
        if (e.action == 3 && (e.button == 1 || e.button == 2)) mDragArmed = false;
        invalidate(0);
        return 1;
    }
    if (code == kEventMouseMove && record != nullptr) {
        moved(*static_cast<const MouseMoveEvent*>(record), record);
        // A move counts as used only during a rubber band or a resize; otherwise others may still
        // react to it.
        return mRubberBand || mResizedColumn >= 0 ? 1 : 0;
    }
    if (code == kEventMouseLeft) {
        mDragArmed = false;
        if (mDropRow != -1) invalidate(0);
        mDropRow = -1;
        mAutoScroll = 0;
        return 0;
    }
    if (code == kEventDragOver && record != nullptr && mDropTarget) {
        auto& drag = *static_cast<DragDropEvent*>(record);
        int32_t row, column;
        bool header, icon;
        hitTest(drag.x, drag.y, row, column, header, icon);
        ListEvent over{code, record, row, -1, header, icon};
        // The listeners decide whether the row accepts the drag. Only then does the list name
        // itself as the target and show the drop mark.
        const bool accepted = notifyListeners(kNotifyRowDragOver, &over, false);
        if (accepted) drag.target = this;
        const int32_t dropRow = accepted ? row : -1;
        const Rect area = rowsArea();
        // The step grows towards the edge. With the area from 20 to 200, y 35 gives 5 and y 20
        // gives 20; at the bottom, y 184 gives -4 and y 199 gives -19. Outside these 16-pixel
        // strips it stays 0.
        mAutoScroll = 0;
        if (DETAIL::RectContains(area, drag.x, drag.y)) {
            if (drag.y < area.top + 16)
                mAutoScroll = area.top - drag.y + 20;
            else if (drag.y >= area.bottom - 16)
                mAutoScroll = area.bottom - drag.y - 20;
        }
        if (dropRow != mDropRow) {
            mDropRow = dropRow;
            invalidate(0);
        }
        return 1;
    }
    if (code == kEventDrop && mDropTarget) {
        // The row reported is the one last accepted during the drag, not one worked out from the
        // drop position; it is -1 when none was accepted.
        notify(kNotifyRowDropped, code, record, mDropRow, -1, false, false);
        return 1;
    }
    if (code == kEventDragEnd) {
        if (mDropRow != -1) invalidate(0);
        mDropRow = -1;
        mAutoScroll = 0;
        return 1;
    }
    return 0;
}

// ---- drawing ----

std::string ListControl::fitText(const Font* font, const std::string& text, int32_t room) const {
    // Cutting to kDrawnCharacters first puts a limit on the text that has to be measured, however
    // long the cell is.
    std::string out = text.substr(0, std::min(text.size(), kDrawnCharacters));
    if (DETAIL::TextWidth(font, out) <= room) return out;
    // The longest prefix that fits with "~" behind it.
    size_t low = 0, high = out.size();
    while (low < high) {
        // Rounding up is what ends the search: with low 3 and high 4 the middle is 4, while
        // rounding down would give 3 and low would never move.
        const size_t mid = (low + high + 1) / 2;
        if (DETAIL::TextWidth(font, out.substr(0, mid) + "~") <= room)
            low = mid;
        else
            high = mid - 1;
    }
    // When not even one character fits, "~" is returned alone, even if the room is too small for
    // it.
    return out.substr(0, low) + "~";
}

void ListControl::drawCell(QX::UIA::Picture& picture, const Rect& cell, const std::string& text,
                           bool highlighted, int32_t column) {
    const Rect clip = CellClip(picture, cell);
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    // One item draws the cells of all rows, so its mode and left margin are saved and put back. A
    // return between the change and the restore would carry them over to the next cell.
    const int32_t mode = mRowItem.getMode();
    const int32_t left = mRowItem.getLeftMargin();
    // drawRow has already painted the highlight behind this cell, so the item's own mode is
    // switched off for the draw.
    if (highlighted && mHighlightBehindText) mRowItem.setMode(PanelItem::kModeNone);
    if (column == 0) mRowItem.setLeftMargin(left + getIconWidth());
    mRowItem.draw(picture, cell, 0, clip, &text, highlighted);
    mRowItem.setMode(mode);
    mRowItem.setLeftMargin(left);
}

void ListControl::drawRow(QX::UIA::Picture& picture, int32_t index, int32_t x, int32_t y) {
    const Row& row = *mRows[static_cast<size_t>(index)];
    const int32_t height = getRowHeight();
    const int32_t gap = static_cast<int32_t>(mRowGap);
    const int32_t spacing = static_cast<int32_t>(mColumnSpacing);
    const int32_t columnsWidth = getColumnsWidth();
    // The selection colour goes over the mark colour. The fills run either before the cells or
    // after them, and in the second case they also cover the text and icons.
    const auto fillMarks = [&]() {
        if (row.marked) picture.fillArea(x, y, columnsWidth, height - gap, mMarkedColour);
        if (row.selected) picture.fillArea(x, y, columnsWidth, height - gap, mSelectedColour);
    };
    if (mHighlightBehindText) fillMarks();
    const Rect& clip = picture.getClipRect();
    const Font* font = mRowItem.getFont();
    int32_t cx = x;
    for (int32_t c = 0; c < kColumns && (!picture.isClipping() || cx < clip.right); ++c) {
        const int32_t w = widths[static_cast<size_t>(c)];
        if (w < 0) continue;
        const int32_t room =
            w - (c == 0 ? getIconWidth() : 0) - mRowItem.getLeftMargin() - mRowItem.getRightMargin();
        // The edited cell is left out because the editor control shows its text, and a cell
        // without room after margins and icons gets no text.
        if (!(index == mEditedRow && c == mEditedColumn && isEditing()) && room > 0) {
            const std::string text = fitText(font, row.texts[static_cast<size_t>(c)], room);
            drawCell(picture, {cx, y, cx + w, y + height - gap}, text, row.selected || row.marked, c);
        }
        // Grid lines fill the spacing beside a column and, below, the gap under the row, so they
        // are exactly as thick as those two settings.
        if (mGridLines) picture.fillArea(cx + w, y, spacing, height - gap, mGridColour);
        cx += w + spacing;
    }
    if (mGridLines) picture.fillArea(x, y + height - gap, columnsWidth, gap, mGridColour);
    // A frame number of -1 means the row has no icon in this place.
    if (row.icon != -1 && mIcons[0] != nullptr) picture.drawFrame(x, y, *mIcons[0], row.icon, nullptr);
    if (row.secondIcon != -1 && mIcons[1] != nullptr)
        picture.drawFrame(x + static_cast<int32_t>(mIconSpacing) +
                              (mIcons[0] != nullptr ? mIcons[0]->getFrameWidth() : 0),
                          y, *mIcons[1], row.secondIcon, nullptr);
    if (!mHighlightBehindText) fillMarks();
    if (index == mDropRow) picture.fillArea(x, y, columnsWidth, 3, kDropMarkColour);
}

void ListControl::drawContent(QX::UIA::Picture& picture) {
    const Rect& r = getRect();
    // The top byte of the colour is its alpha; at 0 the fill is left out and what lies behind the
    // list stays visible.
    if ((getPaneBackgroundColour() >> 24) != 0)
        picture.fillArea(r.left, r.top, r.right - r.left, r.bottom - r.top, getPaneBackgroundColour());
    ScrollablePaneControl::drawContent(picture);
    PaneClip clip(picture);
    const auto clipTo = [&clip](const Rect& area) { return clip.narrow(area); };
    const Rect& vp = getViewport();
    const int32_t spacing = static_cast<int32_t>(mColumnSpacing);
    if (!mHeaderHidden && mHeader.getFont() != nullptr && clipTo(vp)) {
        const int32_t lineHeight = mHeader.getPreferredHeight();
        // Titles follow the horizontal scroll only, which keeps them over their columns and at the
        // top while the rows move.
        int32_t x = vp.left + getScrollX();
        for (int32_t c = 0; c < kColumns; ++c) {
            const int32_t w = widths[static_cast<size_t>(c)];
            if (w < 0) continue;
            const int32_t room = w - mHeader.getLeftMargin() - mHeader.getRightMargin();
            const std::string title = fitText(mHeader.getFont(), titles[static_cast<size_t>(c)], room);
            const Rect cell{x, vp.top, x + w, vp.top + lineHeight};
            const Rect cellClip = CellClip(picture, cell);
            if (cellClip.right > cellClip.left && cellClip.bottom > cellClip.top)
                mHeader.draw(picture, cell, 0, cellClip, &title, false);
            x += w + spacing;
        }
    }
    const Rect area = rowsArea();
    if (clipTo(area)) {
        const int32_t height = getRowHeight();
        const int32_t top = area.top + getScrollY();
        // Rows above the area are skipped by calculation: at an offset of -45 and a height of 18,
        // drawing starts at row 45 / 18 = 2, whose top lies 9 pixels above the area. Together with
        // the break below, the work depends on the visible rows and not on the length of the list.
        const int32_t first = std::max(0, (area.top - top) / height);
        for (int32_t i = first; i < getRowCount(); ++i) {
            const int32_t y = top + i * height;
            if (y >= area.bottom) break;
            drawRow(picture, i, vp.left + getScrollX(), y);
        }
    }
    if (mRubberBand && clipTo(vp)) {
        const int32_t left = std::min(mBandX0, mBandX1), right = std::max(mBandX0, mBandX1);
        const int32_t top = std::min(mBandY0, mBandY1), bottom = std::max(mBandY0, mBandY1);
        picture.fillArea(left, top, right - left + 1, 1, mRubberBandColour);
        picture.fillArea(left, bottom, right - left + 1, 1, mRubberBandColour);
        // The side lines leave out the rows of the top and bottom lines, so that a see-through
        // colour isn't laid twice on the corners.
        picture.fillArea(left, top + 1, 1, bottom - top - 1, mRubberBandColour);
        picture.fillArea(right, top + 1, 1, bottom - top - 1, mRubberBandColour);
    }
}

// ---- life ----

void ListControl::attach(Form* form) {
    ScrollablePaneControl::attach(form);
    for (size_t i = 0; i < 2; ++i)
        mIcons[i] = mIconIds[i] != 0 ? acquirePicture(mIconIds[i]) : nullptr;
    acquireItem(mHeader);
    acquireItem(mRowItem);
    // The editor is made once, one layer above the list, and handed to the form. Listening to it
    // is what brings typed text back to controlChanged.
    if (form != nullptr && mEditor == nullptr) {
        mEditor = new TextEditControl;
        mEditor->setId(getId() | kEditorIdBit);
        mEditor->setLayer(getLayer() + 1);
        form->addControl(mEditor);
        mEditor->setFont(mRowItem.getFontId());
        mEditor->setVisible(false);
        mEditor->setEnabled(false);
        mEditor->addListener(this);
    }
    // The flag pairs each subscription with one unsubscription, even if attach runs again without
    // a detach between.
    if (!mTimerRegistered) {
        subscribeTimer(1, 0);
        mTimerRegistered = true;
    }
    // The layout comes last because row and header heights depend on the fonts and pictures
    // acquired above.
    updateLayout();
}

void ListControl::releaseResources() {
    for (size_t i = 0; i < 2; ++i) {
        if (mIcons[i] != nullptr) releasePicture(mIconIds[i]);
        // An emptied slot keeps a second call from releasing the picture again. The ids stay, so a
        // later attach can acquire the same pictures.
        mIcons[i] = nullptr;
    }
    releaseItem(mHeader);
    releaseItem(mRowItem);
}

void ListControl::detach() {
    // The editor must be removed while the list still has its form, so this comes before
    // Control::detach.
    if (Form* form = getForm()) {
        // Looked up by its id: the form may have deleted it already.
        if (Control* editor = form->removeControlById(getId() | kEditorIdBit)) {
            // The list stops listening before the editor is deleted, so nothing the editor sends
            // while being destroyed can reach it.
            editor->removeListener(this);
            delete editor;
        }
    }
    mEditor = nullptr;
    mEditedRow = mEditedColumn = -1;
    if (mTimerRegistered) unsubscribeTimer(1);
    mTimerRegistered = false;
    releaseResources();
    Control::detach();
}

bool ListControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (!stream.isGood() || version < 1 || version > 9) return false;
    // Version 1 has no fields of its own beyond the number, so the list keeps its present
    // settings.
    if (version == 1) return true;
    if (!mHeader.read(stream)) return false;
    if (version <= 5) {
        TextItem text;
        if (!text.read(stream)) return false;
        // Up to version 5 the rows were stored as a plain text item, from which only the font and
        // the two alignments are taken over. The null manager leaves the loading of the font to
        // attach.
        mRowItem.setFont(text.getFontId(), nullptr);
        mRowItem.setHorizontalAlignment(text.getHorizontalAlignment());
        mRowItem.setVerticalAlignment(text.getVerticalAlignment());
    } else if (!mRowItem.read(stream)) {
        return false;
    }
    // The locals start with the present values, so fields an older version lacks stay as they are:
    // version 4 supplies the mode, column spacing and row gap, and leaves colours and icons alone.
    // The members are set only after all checks pass, though the header and row items above have
    // been read in place by then.
    uint32_t mode = mSelectionMode, spacing = mColumnSpacing, gap = mRowGap, iconSpacing = mIconSpacing;
    uint32_t background = getPaneBackgroundColour(), bar = getBarColour();
    uint32_t selected = mSelectedColour, marked = mMarkedColour, band = mRubberBandColour, grid = mGridColour;
    bool gridLines = mGridLines, sortByHeader = mSortByHeaderClick, behind = mHighlightBehindText;
    int32_t icon1 = mIconIds[0], icon2 = mIconIds[1];
    if (version >= 3) mode = stream.readUInt32();
    if (version >= 4) {
        spacing = stream.readUInt32();
        gap = stream.readUInt32();
    }
    // The fields stand in a fixed order that isn't the order of the versions: the icon spacing
    // came with version 7 but lies before the colours of version 5. Moving these blocks would
    // misread the records.
    if (version >= 7) iconSpacing = stream.readUInt32();
    if (version >= 5) {
        background = stream.readUInt32();
        bar = stream.readUInt32();
        selected = stream.readUInt32();
        marked = stream.readUInt32();
        band = stream.readUInt32();
        gridLines = stream.readUInt8() != 0;
        grid = stream.readUInt32();
    }
    if (version >= 7) {
        icon1 = stream.readInt32();
        icon2 = stream.readInt32();
    }
    if (version >= 8) sortByHeader = stream.readUInt8() != 0;
    if (version >= 9) behind = stream.readUInt8() != 0;
    // Spacings are pixels of the form: beyond its coordinates they are damage.
    if (!stream.isGood() || !IsFormSpan(spacing) || !IsFormSpan(gap) || !IsFormSpan(iconSpacing))
        return false;
    mSelectionMode = mode;
    mColumnSpacing = spacing;
    mRowGap = gap;
    mIconSpacing = iconSpacing;
    setPaneBackgroundColour(background);
    setBarColour(bar);
    mSelectedColour = selected;
    mMarkedColour = marked;
    mRubberBandColour = band;
    mGridLines = gridLines;
    mGridColour = grid;
    mIconIds = {icon1, icon2};
    mSortByHeaderClick = sortByHeader;
    mHighlightBehindText = behind;
    return true;
}

bool ListControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    // The newest version is written whatever was read, so an older record comes back as version 9.
    // The fields below must keep the order in which read takes them.
    stream.writeInt32(9);
    mHeader.write(stream);
    mRowItem.write(stream);
    stream.writeInt32(static_cast<int32_t>(mSelectionMode));
    stream.writeInt32(static_cast<int32_t>(mColumnSpacing));
    stream.writeInt32(static_cast<int32_t>(mRowGap));
    stream.writeInt32(static_cast<int32_t>(mIconSpacing));
    stream.writeInt32(static_cast<int32_t>(getPaneBackgroundColour()));
    stream.writeInt32(static_cast<int32_t>(getBarColour()));
    stream.writeInt32(static_cast<int32_t>(mSelectedColour));
    stream.writeInt32(static_cast<int32_t>(mMarkedColour));
    stream.writeInt32(static_cast<int32_t>(mRubberBandColour));
    stream.writeUInt8(mGridLines ? 1 : 0);
    stream.writeInt32(static_cast<int32_t>(mGridColour));
    stream.writeInt32(mIconIds[0]);
    stream.writeInt32(mIconIds[1]);
    stream.writeUInt8(mSortByHeaderClick ? 1 : 0);
    stream.writeUInt8(mHighlightBehindText ? 1 : 0);
    return stream.isGood();
}

} // namespace QX::KGL
