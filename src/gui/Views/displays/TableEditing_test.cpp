// The table view's editing: the draw tool's cells and strokes with their modifiers, the select tool
// and the transforms it leads to, the menu's table commands with "Table Undo" per table, the keys
// of a one-row table, and the visible range sent out of the module's outputs 7 to 10.
#include "TableEditing.h"

#include "EditTestSupport_test.h"
#include "TArrayModParams.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TRealArray.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tableeditingtest {

constexpr int32_t kShift = TableEditing::kShift;
constexpr int32_t kCtrl = TableEditing::kCtrl;

// An Event Table of x by y in a structure with laid-out voice memory, its table holding
// 0, 1, 2, ... (range 0 .. 100, default -1), its display record in the style, and the editing of a
// graph area of 10 pixels per column and per row (and 50 pixels over the value range in the
// one-dimensional styles: value = (49 - y) * 2).
class TableEditingTest : public ::testing::Test {
protected:
    struct Control {
        TSModul* module = nullptr;
        std::unique_ptr<TableEditing> editing;
        TRealArray& Table() const { return *module->mpTable; }
        TArrayViewParams& Params() const { return *module->mpArrayViewParams; }
    };

    Control& Make(int32_t x, int32_t y, int32_t style, int32_t mode, int32_t outputs = 0) {
        Control& c = controls.emplace_back();
        c.module = structure.Create(MT_EventTable);
        if (outputs > 0) {
            // The table modules' type data give them no outputs yet: the outputs and their values
            // are added bare.
            delete[] c.module->mppOutPort;
            c.module->mppOutPort = new TOutPort*[static_cast<size_t>(outputs)]();
            c.module->mOutPortCapacity = outputs;
            while (c.module->mNumOutPorts < outputs)
                c.module->AddOutPort();
        }
        structure.Ready(c.module);
        if (outputs > 0) {
            c.module->mpMem->mNumOut = outputs;
            c.module->mpMem->AllocOutputs(structure.ensemble.GetModuleHeap());
        }
        auto* table = new TRealArray(&structure.ensemble);
        table->mMinimum = 0.0f;
        table->mMaximum = 100.0f;
        table->mDefault = -1.0f;
        table->UpdateColourScale();
        EXPECT_EQ(table->SetSize(x, y), 0);
        for (int32_t i = 0; i < x * y; ++i)
            table->mpValues[i] = static_cast<float>(i);
        c.module->SetTable(table);
        if (c.module->mpArrayViewParams == nullptr) {
            auto* record = new TArrayViewParams(c.module);
            record->AddHolder();
            held.push_back(record);
        }
        TArrayViewParams& p = c.Params();
        p.SetQuantize(0);
        p.SetSnapToGrid(0);
        p.SetDisplayStyle(style);
        p.SetMouseMode(mode);
        c.editing = std::make_unique<TableEditing>(*c.module);
        const bool twoD = style == 3 || style == 4;
        c.editing->SetGraphSize(x * 10, twoD ? y * 10 : 50);
        p.AllocateIndexTables(x * 10, twoD ? y * 10 : 50);
        c.editing->UpdateMapping();
        table->mModified.store(0);
        return c;
    }
    void SetClip(Control& c, int32_t clip, int32_t interpolation = 0) {
        c.module->mpArrayParams->mClip = clip;
        c.module->mpArrayParams->mInterpolation = interpolation;
    }
    static std::vector<float> Row(const Control& c, int32_t row) {
        const TRealArray& t = c.Table();
        return std::vector<float>(&t.At(0, row), &t.At(0, row) + t.mX);
    }
    static std::vector<float> Values(const Control& c) {
        const TRealArray& t = c.Table();
        return std::vector<float>(t.mpValues, t.mpValues + static_cast<size_t>(t.mX) * t.mY);
    }
    // The pixel row of a value in the one-dimensional styles.
    static int32_t YOf(float value) { return 49 - static_cast<int32_t>(value / 2.0f); }
    static int32_t Command(Control& c, int32_t id, int32_t phase) {
        int32_t value = phase == 1 ? 1 : 0;
        EXPECT_TRUE(c.editing->HandleCommand(id, phase, &value)) << id;
        return value;
    }
    void TearDown() override {
        controls.clear();
        for (TArrayViewParams* record : held)
            record->Release();
    }

    edittest::ConsumerStructure structure;
    std::deque<Control> controls; // references stay valid as controls are added
    std::vector<TArrayViewParams*> held;
};

// Where a press of the draw tool writes in one row of 8: the floor of the pointer's column, the
// nearest column when the module interpolates along X; left of column 0 the clip setting decides
// between column 0 and the last columns (wrap-around).
TEST_F(TableEditingTest, APressWritesTheCellTheClipAndInterpolationSettingsChoose) {
    struct Case {
        const char* what;
        int32_t clip, interpolation, x;
        int32_t column;
    } cases[] = {
        {"inside, floor", 1, 0, 18, 1},
        {"inside, nearest with X interpolation", 1, 1, 18, 2},
        {"inside, Y interpolation keeps the floor", 1, 2, 18, 1},
        {"left of column 0, clipped", 1, 0, -15, 0},
        {"left of column 0, wrapped", 0, 0, -15, 6},
        {"just left of column 0, wrapped", 0, 0, -1, 7},
        {"right of the last column, clipped", 1, 0, 95, 7},
        {"right of the last column, wrapped", 0, 0, 95, 1},
    };
    for (const Case& c : cases) {
        Control& table = Make(8, 1, 1, 1);
        SetClip(table, c.clip, c.interpolation);
        std::vector<float> expected = Row(table, 0);
        expected[c.column] = 60.0f;
        table.editing->MouseDown(TPoint(c.x, YOf(60.0f)), 0);
        table.editing->MouseUp(TPoint(c.x, YOf(60.0f)), 0);
        EXPECT_EQ(Row(table, 0), expected) << c.what;
    }
}

// Strokes of the draw tool in a one-dimensional style over a row of 8 (values 0 .. 7): what the
// row holds after the drag and after the release, and the one undo step that takes it all back.
TEST_F(TableEditingTest, DrawStrokesWithCtrlAndShift) {
    struct Case {
        const char* what;
        int32_t modifiers;
        std::vector<float> afterDrag;
        std::vector<float> afterRelease;
    } cases[] = {
        // Press at column 0, value 80; drag to column 3, value 20; release at column 6, value 20.
        {"plain: a line to every drag point",
         0,
         {80, 60, 40, 20, 4, 5, 6, 7},
         {80, 60, 40, 20, 20, 20, 20, 7}},
        {"Ctrl: the value of the press all along",
         kCtrl,
         {80, 80, 80, 80, 4, 5, 6, 7},
         {80, 80, 80, 80, 80, 80, 80, 7}},
        {"Shift: nothing until the release, then one line",
         kShift,
         {0, 1, 2, 3, 4, 5, 6, 7},
         {80, 70, 60, 50, 40, 30, 20, 7}},
    };
    for (const Case& c : cases) {
        Control& table = Make(8, 1, 1, 1);
        SetClip(table, 1);
        const std::vector<float> before = Row(table, 0);
        table.editing->MouseDown(TPoint(5, YOf(80.0f)), c.modifiers);
        table.editing->MouseDrag(TPoint(35, YOf(20.0f)), c.modifiers);
        EXPECT_EQ(Row(table, 0), c.afterDrag) << c.what;
        table.editing->MouseUp(TPoint(65, YOf(20.0f)), c.modifiers);
        EXPECT_EQ(Row(table, 0), c.afterRelease) << c.what;
        EXPECT_EQ(table.Params().GetDrawModifier(), 0) << c.what;
        EXPECT_EQ(Command(table, 4020, 1), 1) << c.what;
        Command(table, 4020, 0);
        EXPECT_EQ(Row(table, 0), before) << c.what;
    }
}

// The draw tool in the two-dimensional styles on a table of 4 by 3: a Ctrl press picks the cell's
// value as the new draw value and writes nothing; a 2D Color drag paints the draw value along its
// path; a Multi Line stroke stays in the row of the press.
TEST_F(TableEditingTest, TwoDimensionalStrokes) {
    {
        Control& c = Make(4, 3, 3, 1);
        const std::vector<float> before = Values(c);
        c.editing->MouseDown(TPoint(25, 15), kCtrl); // column 2, row 1: value 6
        EXPECT_EQ(c.editing->GetInfoText(), "New Draw Value = 6.000000");
        c.editing->MouseUp(TPoint(25, 15), kCtrl);
        EXPECT_EQ(c.Params().Get2DDrawValue(), 6.0f);
        EXPECT_EQ(Values(c), before);
    }
    {
        Control& c = Make(4, 3, 3, 1);
        c.Params().Set2DDrawValue(50.0f);
        c.editing->MouseDown(TPoint(5, 5), 0);   // cell (0, 0)
        c.editing->MouseDrag(TPoint(35, 25), 0); // to (3, 2): the path (0,0) (1,0) (2,1) written
        c.editing->MouseUp(TPoint(35, 25), 0);   // and (3, 2) by the release
        EXPECT_EQ(Values(c), (std::vector<float>{50, 50, 2, 3, 4, 5, 50, 7, 8, 9, 10, 50}));
    }
    {
        Control& c = Make(5, 3, 4, 1);
        // Pressed at the top of row 1's band (100), dragged into row 2: the stroke stays in row 1,
        // at the bottom of its band (0).
        c.editing->MouseDown(TPoint(5, 10), 0);
        c.editing->MouseDrag(TPoint(45, 27), 0);
        EXPECT_EQ(Row(c, 0), (std::vector<float>{0, 1, 2, 3, 4}));
        EXPECT_EQ(Row(c, 1), (std::vector<float>{100, 75, 50, 25, 0}));
        EXPECT_EQ(Row(c, 2), (std::vector<float>{10, 11, 12, 13, 14}));
    }
}

// Shift-drags of the select tool rotate the selection: by its own width or height nothing moves,
// by one cell the values wrap around inside it; a selection one column wide does not rotate in X.
TEST_F(TableEditingTest, RotatingBySelectionsWidthChangesNothing) {
    struct Case {
        const char* what;
        int32_t x, width, y, height;
        int32_t dx, dy; // pixels
        std::vector<float> values;
    } cases[] = {
        {"by the width", 1, 3, 0, 3, 30, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"by the height", 0, 4, 1, 2, 0, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"by both, backwards", 0, 4, 0, 3, -45, -35, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"one column right", 1, 3, 0, 1, 10, 0, {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"one row down", 0, 2, 0, 3, 0, 10, {8, 9, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11}},
        {"one column wide", 2, 1, 0, 3, 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        Control& t = Make(4, 3, 3, 2);
        t.Params().SetCellSelection(c.x, c.width, c.y, c.height);
        t.editing->MouseDown(TPoint(15, 15), kShift);
        EXPECT_EQ(t.Params().GetMouseMode(), 4) << c.what;
        t.editing->MouseDrag(TPoint(15 + c.dx / 2, 15 + c.dy / 2), 0);
        t.editing->MouseDrag(TPoint(15 + c.dx, 15 + c.dy), 0);
        t.editing->MouseUp(TPoint(15 + c.dx, 15 + c.dy), 0);
        EXPECT_EQ(Values(t), c.values) << c.what;
        EXPECT_EQ(t.Params().GetMouseMode(), 2) << c.what;
    }
}

// Ctrl-drags add to the selection, Shift+Ctrl-drags scale it; a scale drag back to its start leaves
// the selection as it was.
TEST_F(TableEditingTest, AddAndScaleDrags) {
    Control& c = Make(4, 1, 1, 2);
    c.Params().SetCellSelection(1, 2, 0, 1);
    c.editing->MouseDown(TPoint(15, 25), kCtrl);
    EXPECT_EQ(c.Params().GetMouseMode(), 3);
    c.editing->MouseDrag(TPoint(15, 20), 0); // 5 pixels up: +10
    c.editing->MouseUp(TPoint(15, 20), 0);
    EXPECT_EQ(Row(c, 0), (std::vector<float>{0, 11, 12, 3}));
    EXPECT_EQ(c.Params().GetMouseMode(), 2);

    c.editing->MouseDown(TPoint(15, 25), kShift | kCtrl);
    EXPECT_EQ(c.Params().GetMouseMode(), 5);
    c.editing->MouseDrag(TPoint(15, -75), 0); // 100 pixels up: doubled
    EXPECT_EQ(Row(c, 0), (std::vector<float>{0, 22, 24, 3}));
    EXPECT_EQ(c.editing->GetInfoText(), "Scale Amount =  200 %");
    c.editing->MouseUp(TPoint(15, 25), 0);
    EXPECT_EQ(Row(c, 0), (std::vector<float>{0, 11, 12, 3}));
}

// "Insert Rows" with the selection from row 0 moves every row down by the selection's height and
// fills the new rows with the default value; "Delete Rows" takes them out again and clears the row
// selection; the commands ask for a selection.
TEST_F(TableEditingTest, InsertAndDeleteRowsFromRowZero) {
    Control& c = Make(2, 3, 3, 2);
    EXPECT_EQ(Command(c, 4023, 1), 0);
    c.Params().SetCellSelection(0, 1, 0, 2);
    EXPECT_EQ(Command(c, 4023, 1), 1);
    Command(c, 4023, 0);
    EXPECT_EQ(c.Table().mY, 5);
    EXPECT_EQ(Values(c), (std::vector<float>{-1, -1, -1, -1, 0, 1, 2, 3, 4, 5}));
    Command(c, 4022, 0);
    EXPECT_EQ(Values(c), (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(c.Params().GetRowSelectionLength(), 0);
    // The undo copy was taken before the deletion.
    Command(c, 4020, 0);
    EXPECT_EQ(c.Table().mY, 5);
}

// The one undo copy: after an edit of the second table "Table Undo" is disabled for the first.
TEST_F(TableEditingTest, TableUndoPerTable) {
    Control& a = Make(3, 1, 1, 2);
    Control& b = Make(3, 1, 1, 2);
    for (Control* c : {&a, &b})
        c->Params().SetCellSelection(0, 2, 0, 1);
    EXPECT_EQ(Command(a, 4020, 1), 0);
    Command(a, 4028, 0); // Mirror X
    EXPECT_EQ(Row(a, 0), (std::vector<float>{1, 0, 2}));
    EXPECT_EQ(Command(a, 4020, 1), 1);
    Command(b, 4026, 0); // Cut Data
    EXPECT_EQ(Row(b, 0), (std::vector<float>{-1, -1, 2}));
    EXPECT_EQ(Command(a, 4020, 1), 0);
    EXPECT_EQ(Command(b, 4020, 1), 1);
    // Pasting the cut cells into the first table: only the selection takes them.
    a.Params().SetCellSelection(2, 1, 0, 1);
    EXPECT_EQ(Command(a, 4027, 1), 1);
    Command(a, 4027, 0);
    EXPECT_EQ(Row(a, 0), (std::vector<float>{1, 0, 0}));
    Command(a, 4020, 0);
    EXPECT_EQ(Row(a, 0), (std::vector<float>{1, 0, 2}));
}

// The processing dialog's two items are shown disabled; the modes and styles are checked by the
// record's state.
TEST_F(TableEditingTest, MenuStatesOfModesStylesAndTheDialogItems) {
    Control& c = Make(3, 2, 1, 1);
    c.Params().SetCellSelection(0, 1, 0, 1);
    struct Case {
        int32_t id, enabled, checked;
    } cases[] = {
        {4036, 1, 1}, {4037, 1, 0}, {4064, 1, 0}, {4047, 1, 1}, {4049, 1, 0},
        {4031, 0, 0}, {4056, 0, 0}, {4028, 1, 0}, {4054, 0, 0}, {4053, 0, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Command(c, k.id, 1), k.enabled) << k.id;
        EXPECT_EQ(Command(c, k.id, 2), k.checked) << k.id;
    }
    Command(c, 4049, 0);
    EXPECT_EQ(c.Params().GetDisplayStyle(), 3);
    EXPECT_FALSE(c.editing->HandleCommand(1553, 1, nullptr)); // the generic control's
}

// With the processing dialog installed, its two items are offered while a region is selected, and
// each runs the dialog for the view's module.
TEST_F(TableEditingTest, TheProcessingItemsRunTheInstalledDialogOnASelection) {
    static TSModul* opened = nullptr;
    static int runs = 0;
    opened = nullptr;
    runs = 0;
    const TableProcessingRunner before = SetTableProcessingRunner([](TSModul& module) {
        opened = &module;
        ++runs;
    });
    Control& c = Make(3, 2, 1, 1);
    c.Params().SetCellSelection(0, 0, 0, 0);
    for (int32_t id : {4031, 4056})
        EXPECT_EQ(Command(c, id, 1), 0) << id;
    c.Params().SetCellSelection(0, 2, 0, 1);
    for (int32_t id : {4031, 4056}) {
        EXPECT_EQ(Command(c, id, 1), 1) << id;
        Command(c, id, 0);
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(opened, c.module);
    SetTableProcessingRunner(before);
}

// A table of one row: no "Y Pos" or "Y Range" in the texts, PgUp and PgDn stay on row 0, the
// selection takes the one row.
TEST_F(TableEditingTest, TheOneRowCases) {
    Control& c = Make(8, 1, 1, 2);
    c.editing->ShowRangeText();
    EXPECT_EQ(c.editing->GetInfoText().find("Y "), std::string::npos) << c.editing->GetInfoText();
    for (int32_t key : {TableEditing::kKeyPageUp, TableEditing::kKeyPageDown}) {
        c.editing->OnKey(key);
        EXPECT_EQ(c.Params().GetRowZoom().GetStart(), 0.0f);
    }
    EXPECT_EQ(Command(c, 4050, 1), 0);
    c.editing->MouseDown(TPoint(12, 10), 0);
    c.editing->MouseUp(TPoint(41, 30), 0);
    EXPECT_EQ(c.Params().GetSelectionStart(), 1);
    EXPECT_EQ(c.Params().GetSelectionLength(), 3);
    EXPECT_EQ(c.Params().GetRowSelectionStart(), 0);
    EXPECT_EQ(c.Params().GetRowSelectionLength(), 1);
    EXPECT_EQ(c.editing->GetInfoText(), "Select X Range = [1 - 4] ");

    // With more rows the texts name them.
    Control& d = Make(8, 3, 1, 2);
    d.editing->ShowRangeText();
    EXPECT_NE(d.editing->GetInfoText().find("Y Pos = "), std::string::npos) << d.editing->GetInfoText();
}

// The visible range leaves the module through outputs 7 to 10 (X start, X range, row start, row
// range), sent again when scrolling or zooming changes it.
TEST_F(TableEditingTest, OutputsSevenToTenCarryTheVisibleRange) {
    Control& c = Make(16, 4, 3, 2, 11);
    ASSERT_EQ(c.module->mNumOutPorts, 11);
    const auto outputs = [&] {
        std::vector<float> v;
        for (int32_t slot = 7; slot <= 10; ++slot)
            v.push_back(*c.module->mpMem->OutputValue(slot));
        return v;
    };
    EXPECT_EQ(outputs(), (std::vector<float>{0, 16, 0, 4}));
    // Zooming in leaves auto fit first, then halves the columns shown.
    c.editing->OnKey(TableEditing::kKeyLeft | kShift);
    EXPECT_EQ(outputs(), (std::vector<float>{0, 16, 0, 4}));
    c.editing->OnKey(TableEditing::kKeyLeft | kShift);
    EXPECT_EQ(outputs(), (std::vector<float>{4, 8, 0, 4}));
    c.editing->OnKey(TableEditing::kKeyRight); // a quarter of the range to the right
    EXPECT_EQ(outputs(), (std::vector<float>{6, 8, 0, 4}));
    c.editing->OnKey(TableEditing::kKeyUp | kShift); // rows out of auto fit, then zoomed in
    c.editing->OnKey(TableEditing::kKeyUp | kShift);
    EXPECT_EQ(outputs(), (std::vector<float>{6, 8, 1, 2}));
}

// A graph area of no pixels maps no pointer to a cell: the tools write nothing.
TEST_F(TableEditingTest, AnEmptyGraphAreaWritesNothing) {
    for (int32_t style : {1, 3}) {
        Control& c = Make(4, 2, style, 1);
        c.editing->SetGraphSize(0, 0);
        c.editing->UpdateMapping();
        const std::vector<float> before = Values(c);
        c.editing->MouseDown(TPoint(5, 5), 0);
        c.editing->MouseDrag(TPoint(25, 15), 0);
        c.editing->MouseUp(TPoint(25, 15), 0);
        EXPECT_EQ(Values(c), before) << style;
    }
}

} // namespace tableeditingtest
