/*
 * Drives a list control through simulated clicks, moves and keys and checks the rows, notices,
 * glyphs and record bytes that result. A test calls make for a fresh list on the host's form,
 * sends input at fixed pixels, then compares the list's state or the notices gathered in seen.
 * Those notices pile up in order across steps, so a test clears them before the step it wants to
 * judge. The expected pixels follow from the fixture's geometry, so a change to the border, the
 * font, the margins or the default spacings moves them.
 */
#include "KglControlHost_test.h"
#include "ListControl_KGL.h"

namespace list_test {

using namespace kglcontrols;
using QX::KGL::ListControl;
using QX::KGL::ListEvent;
namespace DK = QX::KGL::DETAIL;

// The part of a ListEvent the tests compare. A row of -1 means the notice concerns no single row,
// as for titles or empty space. The defaulted equality lets whole vectors of notices be compared,
// order included.
struct Seen {
    int32_t code, row, column;
    bool operator==(const Seen&) const = default;
};

// A list at (10, 10, 210, 110): border 3, so the inner rectangle starts at (13, 13); rows of font 1
// are 4 + 2 margins + 2 gap = 8 high; the header row takes the first 8 pixels.
struct List : ControlHost {
    // Builds the list under id 9 with texts in the given columns and no sort texts. With the
    // default widths and the spacing of 3, column 0 covers x 13 to 52 and column 1 starts at 13 +
    // 40 + 3 = 56, which is why the tests click at 20 and 60.
    ListControl* make(std::vector<std::vector<std::string>> rows,
                      std::vector<int32_t> columnWidths = {40, 40}) {
        auto* c = add(new ListControl, 9, {10, 10, 210, 110});
        c->setRowFont(1);
        c->setHeaderFont(1);
        for (size_t i = 0; i < columnWidths.size(); ++i)
            c->widths[i] = columnWidths[i];
        for (const auto& cells : rows) {
            const int32_t row = c->addRow();
            for (size_t col = 0; col < cells.size(); ++col)
                c->setCellText(row, static_cast<int32_t>(col), cells[col].c_str(), nullptr);
        }
        // Hooked up after the rows are filled, so seen holds nothing from the setup.
        recorder.onNotice = [this](int32_t, int32_t code, void* data) {
            // The range check must come before the cast: only these codes are known to carry a
            // ListEvent.
            if (code < 100101 || code > 100111) return false;
            const auto* e = static_cast<const ListEvent*>(data);
            seen.push_back({code, e->row, e->column});
            return false;
        };
        return c;
    }
    // One column's texts from top to bottom, which shows the row order after a sort.
    std::vector<std::string> column(ListControl* c, int32_t col) const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < c->getRowCount(); ++i)
            out.push_back(c->getRow(i)->texts[static_cast<size_t>(col)]);
        return out;
    }
    // The y of a row's middle and the x inside a column.
    static int32_t RowY(int32_t row) { return 13 + 8 + row * 8 + 3; }
    // Grows until a test clears it.
    std::vector<Seen> seen;
};

TEST_F(List, CellTextsOutsideTheRowsOrColumnsAreRefused) {
    ListControl* c = make({{"a"}, {"b"}});
    struct Case {
        int32_t row, column;
        bool stored;
    };
    // Column 23 is the last of the 24, so 24 and -1 fall just outside, as do rows 2 and -1 in a
    // list of two.
    const Case cases[] = {{0, 0, true},   {1, 23, true}, {0, 24, false},
                          {-1, 0, false}, {2, 0, false}, {0, -1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.row << "," << k.column);
        EXPECT_EQ(c->setCellText(k.row, k.column, "new", "sort"), k.stored);
    }
    // Row 1 still reads "b" because its accepted write went to column 23, and the refused writes
    // changed nothing.
    EXPECT_EQ(column(c, 0), (std::vector<std::string>{"new", "b"}));
    EXPECT_EQ(c->getRow(1)->sortTexts[23], "sort");
    EXPECT_EQ(c->getRow(2), nullptr);
    EXPECT_FALSE(c->setRowData(5, 1));
    EXPECT_TRUE(c->setRowData(1, 42));
    EXPECT_EQ(c->findRowByData(42), 1);
    EXPECT_EQ(c->findRowByData(7), -1);
}

// Row data hold pointers to the callers' records: values that differ only above 4 GiB stay apart.
TEST_F(List, RowDataKeepWholePointers) {
    ListControl* c = make({{"low"}, {"high"}, {"higher"}, {"heap"}});
    int32_t onTheHeap = 0;
    // The first three share the low 32 bits 0x23456788. Cut to 32 bits they would be equal, and a
    // search could not tell their rows apart.
    const intptr_t values[] = {
        0x23456788,
        static_cast<intptr_t>(0x123456788LL),
        static_cast<intptr_t>(0x7ffe23456788LL),
        reinterpret_cast<intptr_t>(&onTheHeap),
    };
    // All four are stored before the first lookup, so each search has to pick its row from among
    // the lookalikes.
    for (int32_t row = 0; row < 4; ++row)
        ASSERT_TRUE(c->setRowData(row, values[row]));
    for (int32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(c->getRowData(row), values[row]);
        EXPECT_EQ(c->findRowByData(values[row]), row);
    }
    EXPECT_EQ(reinterpret_cast<int32_t*>(c->getRowData(3)), &onTheHeap);
    EXPECT_EQ(c->getRowData(4), 0);
    EXPECT_EQ(c->getRowData(-1), 0);
}

TEST_F(List, SelectionNotifiesChangesOnly) {
    ListControl* c = make({{"a"}, {"b"}, {"c"}});
    c->selectRow(0, true, true, false);
    // Empties the pending redraw flags, so the zero below shows that selecting a selected row asks
    // for no redraw.
    c->takeRedrawFlags();
    seen.clear();
    c->selectRow(0, true, true, false);
    EXPECT_TRUE(seen.empty()) << "already selected";
    EXPECT_EQ(c->getRedrawFlags(), 0u);
    c->selectRow(2, true, true, false);
    // The old row's deselection is reported before the new selection. The column is -1 because
    // selectRow is given none.
    EXPECT_EQ(seen, (std::vector<Seen>{{100106, 0, -1}, {100105, 2, -1}})) << "single selection";
    EXPECT_EQ(c->getSelectedRow(), 2);
    EXPECT_EQ(c->getAnchorRow(), 2);

    // Changing the mode keeps row 2 selected, so selecting row 0 next makes two.
    c->setSelectionMode(2);
    seen.clear();
    c->selectRow(0, true, true, false);
    std::vector<ListControl::Row*> rows;
    c->getSelectedRows(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], c->getRow(0)) << "in row order";
    EXPECT_EQ(c->getSelectedRow(), -1) << "only in single selection";
    // The stamp records the order of selection, not of position: row 0 was selected after row 2
    // and so has the higher one. Deselecting sets it back to 0.
    EXPECT_GT(c->getRow(0)->stamp, c->getRow(2)->stamp);
    c->clearSelection(true);
    // The first entry comes from selecting row 0 above. clearSelection then reports the selected
    // rows one by one in row order, unlike a press on empty space, which sends one notice for row
    // -1.
    EXPECT_EQ(seen, (std::vector<Seen>{{100105, 0, -1}, {100106, 0, -1}, {100106, 2, -1}}));
    EXPECT_EQ(c->getRow(0)->stamp, 0);

    c->setSelectionMode(0);
    c->selectRow(1, true, true, false);
    EXPECT_FALSE(c->getRow(1)->selected) << "no selection in mode 0";
}

TEST_F(List, ClicksSelectRangesAndToggles) {
    ListControl* c = make({{"a"}, {"b"}, {"c"}, {"d"}});
    c->setSelectionMode(2);
    // The plain press makes row 1 the anchor, from which the Shift press on row 3 selects rows 1
    // to 3.
    button(c, 20, RowY(1), 1);
    button(c, 20, RowY(1), 2);
    button(c, 20, RowY(3), 1, QX::UIA::kShiftBit);
    button(c, 20, RowY(3), 2, QX::UIA::kShiftBit);
    std::vector<bool> selected;
    for (int32_t i = 0; i < 4; ++i)
        selected.push_back(c->getRow(i)->selected);
    EXPECT_EQ(selected, (std::vector<bool>{false, true, true, true}));
    button(c, 20, RowY(2), 1, QX::UIA::kCtrlBit);
    EXPECT_FALSE(c->getRow(2)->selected) << "Control toggles";
    // A plain press and release on a selected row collapses the selection to it.
    button(c, 20, RowY(3), 1);
    button(c, 20, RowY(3), 2);
    selected.clear();
    for (int32_t i = 0; i < 4; ++i)
        selected.push_back(c->getRow(i)->selected);
    EXPECT_EQ(selected, (std::vector<bool>{false, false, false, true}));
    // A press on empty space clears the selection with one 100106 of row -1 and starts a rubber
    // band, which selects the rows it touches.
    seen.clear();
    // RowY(6) is 13 + 8 + 48 + 3 = 72, below the last row, which ends at 53, but still within the
    // list.
    button(c, 20, RowY(6), 1);
    EXPECT_EQ(seen, (std::vector<Seen>{{100101, -1, 0}, {100106, -1, -1}}));
    EXPECT_TRUE(c->isRubberBandActive());
    // The band now spans y 72 up to 32. It touches rows 3, 2 and 1, while row 0 ends at 29 and
    // stays out.
    move(c, 20, RowY(1));
    EXPECT_TRUE(c->getRow(1)->selected);
    EXPECT_TRUE(c->getRow(3)->selected);
    EXPECT_FALSE(c->getRow(0)->selected);
    button(c, 20, RowY(1), 2);
    EXPECT_FALSE(c->isRubberBandActive());
    EXPECT_EQ(form->getGrabControl(), nullptr);
}

TEST_F(List, TitleClicksSortDescendingFirstThenAscending) {
    ListControl* c = make({{"b"}, {"C"}, {"a"}, {"\xe9"}});
    seen.clear();
    button(c, 20, 16, 1);
    // The byte values are 0xe9, 0x62, 0x61 and 0x43. Compared as signed characters, 0xe9 would be
    // negative and come last here.
    EXPECT_EQ(column(c, 0), (std::vector<std::string>{"\xe9", "b", "a", "C"}))
        << "bytes, unsigned, with case";
    EXPECT_EQ(seen.back(), (Seen{100111, -1, 0}));
    button(c, 20, 16, 2);
    button(c, 20, 16, 1);
    EXPECT_EQ(column(c, 0), (std::vector<std::string>{"C", "a", "b", "\xe9"}));
    // With sorting by title off, a further press would otherwise have turned the order back to
    // descending.
    c->setSortByHeaderClick(false);
    button(c, 20, 16, 1);
    EXPECT_EQ(column(c, 0), (std::vector<std::string>{"C", "a", "b", "\xe9"}));
}

// Called directly on a fresh list, sortByColumn sorts ascending, whereas the first title click
// sorts descending. In the first case the sort texts 1 and 2 keep b before a, against their cell
// texts.
TEST_F(List, SortTextsCountOnlyWhenBothRowsHaveOne) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> rows; // cell text, sort text
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {{{"b", "1"}, {"a", "2"}}, {"b", "a"}},
        {{{"b", "1"}, {"a", ""}}, {"a", "b"}},
        {{{"x", "3"}, {"y", "1"}, {"z", "2"}}, {"y", "z", "x"}},
        // Mixed: each neighbouring pair compares by cell text where one of its sort texts is missing,
        // so c and a (sort texts 1 and 2) stay in that order once b has moved before them.
        {{{"c", "1"}, {"b", ""}, {"a", "2"}}, {"b", "c", "a"}},
    };
    for (const Case& k : cases) {
        // Each case starts from an empty form, since make gives its list the same id every time.
        form->deleteAllControls();
        ListControl* c = make({});
        for (const auto& [text, sort] : k.rows)
            c->setCellText(c->addRow(), 0, text, sort);
        c->sortByColumn(0);
        EXPECT_EQ(column(c, 0), k.sorted);
    }
}

TEST_F(List, ATextWiderThanItsColumnIsCutWithATilde) {
    // Column 0 of 12 pixels, margins 1 and 1: room 10, five glyphs.
    ListControl* c = make({{"abcdefgh", "xy"}, {"abcde"}}, {12, 20});
    draw(c);
    // Glyphs are 2 pixels wide: eight need 16, so four and the tilde fill the room of 10. The five
    // of "abcde" fit exactly and stay whole. The y passed is the text's top, 22, one margin below
    // the row's top at 21.
    EXPECT_EQ(glyphs(RowY(0) - 2, 13, 25), "abcd~");
    EXPECT_EQ(glyphs(RowY(1) - 2, 13, 25), "abcde");
    EXPECT_EQ(glyphs(RowY(0) - 2, 25, 50), "xy") << "column 1 after the spacing";
}

TEST_F(List, AColumnOfWidthZeroTakesItsSpacingEverywhere) {
    ListControl* c = make({{"a", "b", "c"}}, {10, 0, 10});
    const QX::KGL::Rect third = c->getCellRect(0, 2);
    EXPECT_EQ(third.left, 13 + 10 + 3 + 0 + 3);
    EXPECT_EQ(c->getColumnsWidth(), 10 + 3 + 0 + 3 + 10 + 3);
    int32_t row, column;
    bool header, icon;
    struct Case {
        int32_t x, column;
    };
    // The spacing belongs to the column on its left. From the columns' start, column 0 takes 0 to
    // 12, the empty column 1 takes 13 to 15 and column 2 begins at 16, so 15 is the last pixel of
    // column 1.
    for (const Case& k : std::vector<Case>{{13 + 11, 0}, {13 + 13, 1}, {13 + 15, 1}, {third.left, 2}}) {
        ASSERT_TRUE(c->hitTest(k.x, RowY(0), row, column, header, icon));
        EXPECT_EQ(column, k.column) << "x " << k.x;
    }
    draw(c);
    EXPECT_EQ(glyphs(RowY(0) - 2, third.left, third.left + 10), "c") << "drawn where its rectangle is";
}

TEST_F(List, DraggingATitleEdgeStopsAtTheMinimumWidth) {
    ListControl* c = make({{"a", "b"}});
    c->minimumWidths[0] = 15;
    // Column 0 ends at 13 + 40; its edge zone runs from one pixel before to one after the spacing.
    button(c, 13 + 40, 16, 1);
    EXPECT_EQ(form->getGrabControl(), c);
    // The width follows the pointer: 10 pixels to the left of the press gives 40 - 10 = 30.
    move(c, 13 + 30, 16);
    EXPECT_EQ(c->widths[0], 30);
    // A pointer 60 pixels left of the press would give 40 - 60 = -20, so the minimum of 15
    // applies.
    move(c, 13 - 20, 16);
    EXPECT_EQ(c->widths[0], 15);
    EXPECT_EQ(seen.back(), (Seen{100110, -1, 0}));
    button(c, 13 - 20, 16, 2);
    EXPECT_EQ(form->getGrabControl(), nullptr);
    EXPECT_EQ(c->widths[0], 15);
    EXPECT_EQ(column(c, 0), (std::vector<std::string>{"a"})) << "a resize is no sort";
}

TEST_F(List, EditingACellStoresItsTextAndClearsItsSortText) {
    ListControl* c = make({{"one", "x"}, {"two", "y"}});
    c->editable[1] = 1;
    c->setCellText(0, 1, "x", "sortkey");
    button(c, 60, RowY(0), 1);
    button(c, 60, RowY(0), 2);
    ASSERT_FALSE(c->isEditing()) << "the first click selects";
    seen.clear();
    // The row is selected by now, so this press on an editable column opens the editor and is
    // reported as 100107 instead of a selection.
    button(c, 60, RowY(0), 1);
    ASSERT_TRUE(c->isEditing());
    EXPECT_EQ(seen.back(), (Seen{100107, 0, 1}));
    QX::KGL::TextEditControl* editor = c->getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getText(), "x");
    // The editor's id is the list's own with the top bit set, which keeps the two apart on the
    // form.
    EXPECT_EQ(editor->getId(), static_cast<int32_t>(9u | 0x80000000u));
    type(editor, "new");
    seen.clear();
    // A press outside the edited cell ends the edit before the press is handled.
    button(c, 20, RowY(1), 1);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Seen{100108, 0, 1}));
    EXPECT_EQ(seen[1].code, 100101);
    EXPECT_FALSE(c->isEditing());
    EXPECT_EQ(c->getRow(0)->texts[1], "new");
    EXPECT_EQ(c->getRow(0)->sortTexts[1], "");

    // Escape in the editor keeps the cell; the list's edit ends at the next event.
    button(c, 60, RowY(1), 2);
    button(c, 60, RowY(1), 1);
    ASSERT_TRUE(c->isEditing());
    type(c->getEditor(), "zz");
    key(c->getEditor(), DK::kKeyEscape);
    // Cleared after Escape, so the 100108 found below must come from the move that follows.
    seen.clear();
    move(c, 30, RowY(1));
    EXPECT_EQ(seen.front(), (Seen{100108, 1, 1}));
    EXPECT_EQ(c->getRow(1)->texts[1], "y");

    // Aborting sends 100109 and no 100108.
    c->beginEdit(0, 0);
    seen.clear();
    c->abortEdit();
    EXPECT_EQ(seen, (std::vector<Seen>{{100109, 0, 0}}));
    EXPECT_EQ(c->getRow(0)->texts[0], "one");
}

TEST_F(List, RecordsRoundTripAndOldVersionsRead) {
    // The order of these writes is the record's layout. The getters check two of the values, and
    // the byte comparison covers the rest. The column spacing is 4, not the default 3, so a field
    // that was skipped on reading would show.
    Writer v9;
    BaseRecord(v9, {0, 0, 100, 80});
    v9.i32(9);
    ItemRecord(v9, 1, "");
    ItemRecord(v9, 1, "", 1, 2);
    v9.i32(2).i32(4).i32(1).i32(2);
    v9.i32(static_cast<int32_t>(0xff111111u)).i32(static_cast<int32_t>(0xff222222u));
    v9.i32(0x40ffffff).i32(0x40000080).i32(static_cast<int32_t>(0xc0000000u));
    v9.u8(1).i32(static_cast<int32_t>(0xff808080u)).i32(0).i32(0).u8(0).u8(1);
    ListControl read;
    ASSERT_TRUE(ReadRecord(read, v9.bytes));
    EXPECT_EQ(read.getColumnSpacing(), 4u);
    EXPECT_EQ(read.getPaneBackgroundColour(), 0xff111111u);
    // Writing must reproduce the version 9 bytes exactly, so a change to the written layout fails
    // here.
    EXPECT_EQ(RecordOf(read), v9.bytes);

    // Version 2: the header item and a text item whose font and alignment go to the row item.
    Writer v2;
    BaseRecord(v2, {0, 0, 100, 80});
    v2.i32(2);
    ItemRecord(v2, 1, "");
    // The font 1 and the alignment 2 reach the row item; the text has to be read past but is
    // dropped.
    v2.i32(1).i32(1).i32(1).i32(2).i32(1).str("ignored");
    ListControl two;
    ASSERT_TRUE(ReadRecord(two, v2.bytes));
    EXPECT_EQ(two.getRowItem().getFontId(), 1);
    EXPECT_EQ(two.getRowItem().getHorizontalAlignment(), 2);
    EXPECT_EQ(two.getRowItem().getText(), "");
    EXPECT_EQ(two.getColumnSpacing(), 3u) << "not in version 2";

    for (int32_t bad : {0, 10}) {
        Writer w;
        BaseRecord(w, {0, 0, 100, 80});
        w.i32(bad);
        ListControl c;
        EXPECT_FALSE(ReadRecord(c, w.bytes)) << bad;
    }
    // The last field is a single byte, so cutting one byte removes just that field, and the read
    // must report failure, not fall back on a default.
    Bytes cut = v9.bytes;
    cut.resize(cut.size() - 1);
    ListControl shortRead;
    EXPECT_FALSE(ReadRecord(shortRead, cut));
}

} // namespace list_test
