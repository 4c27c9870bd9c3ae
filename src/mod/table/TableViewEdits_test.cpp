// The table edits behind the table control's menu and mouse tools: rows inserted and removed, the
// table resized, rotations that come back to where they started, the one "Table Undo" the tables of
// an ensemble share, and the ensemble's data clipboard.
#include "EnsembleTestSupport_test.h"
#include "ModTestSupport_test.h"
#include "RoutineTestSupport_test.h"
#include "TAudioBuf.h"
#include "TModuleMem.h"
#include "TRealArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tableviewedittest {

class TableViewEdits : public enstest::PlatformSuite {
protected:
    // A table module of the tree with a new table of x by y holding 0, 1, 2, ... and default -1.
    TRealArray& Table(int x, int y, int type = MT_EventTable) {
        TSModul* module = tree.Add(type);
        auto* table = new TRealArray(&tree.ensemble);
        table->mDefault = -1.0f;
        EXPECT_EQ(table->SetSize(x, y), 0);
        for (int i = 0; i < x * y; ++i)
            table->mpValues[i] = static_cast<float>(i);
        module->SetTable(table);
        table->mModified.store(0);
        return *table;
    }
    static std::vector<float> Values(const TRealArray& t) {
        return std::vector<float>(t.mpValues, t.mpValues + static_cast<size_t>(t.mX) * t.mY);
    }
    modtest::Tree tree;
};

// Row insertion and removal and resizing on a table of 2 by 3 holding 0 .. 5 (default -1): the
// sizes and values they leave, and the module's voice memory reading the new array at its new size.
TEST_F(TableViewEdits, RowsAndSizesChangeTheArrayTheVoiceMemoryReads) {
    struct Case {
        const char* what;
        std::function<int32_t(TRealArray&)> edit;
        int32_t result;
        int32_t x, y;
        std::vector<float> values;
        bool modified;
    } cases[] = {
        {"insert 2 rows at row 0",
         [](TRealArray& t) { return t.InsertRows(0, 2); },
         0,
         2,
         5,
         {-1, -1, -1, -1, 0, 1, 2, 3, 4, 5},
         true},
        {"insert 1 row before the last",
         [](TRealArray& t) { return t.InsertRows(2, 1); },
         0,
         2,
         4,
         {0, 1, 2, 3, -1, -1, 4, 5},
         true},
        {"insert below the table",
         [](TRealArray& t) { return t.InsertRows(3, 1); },
         1,
         2,
         3,
         {0, 1, 2, 3, 4, 5},
         false},
        {"insert no rows",
         [](TRealArray& t) { return t.InsertRows(1, 0); },
         0,
         2,
         3,
         {0, 1, 2, 3, 4, 5},
         false},
        {"delete the middle row",
         [](TRealArray& t) { return t.DeleteRows(1, 1); },
         0,
         2,
         2,
         {0, 1, 4, 5},
         true},
        {"delete more rows than remain",
         [](TRealArray& t) { return t.DeleteRows(1, 9); },
         0,
         2,
         1,
         {0, 1},
         true},
        {"delete every row",
         [](TRealArray& t) { return t.DeleteRows(0, 3); },
         1,
         2,
         3,
         {0, 1, 2, 3, 4, 5},
         false},
        {"delete above the table",
         [](TRealArray& t) { return t.DeleteRows(-1, 1); },
         1,
         2,
         3,
         {0, 1, 2, 3, 4, 5},
         false},
        {"resize wider and lower",
         [](TRealArray& t) {
             t.Resize(3, 2);
             return 0;
         },
         0,
         3,
         2,
         {0, 1, -1, 2, 3, -1},
         true},
        {"resize narrower and higher",
         [](TRealArray& t) {
             t.Resize(1, 4);
             return 0;
         },
         0,
         1,
         4,
         {0, 2, 4, -1},
         true},
    };
    for (const Case& c : cases) {
        TRealArray& t = Table(2, 3, MT_AudioTable);
        TSModul* module = t.GetClients()[0];
        routinetest::FakeMem m = routinetest::FakeMem::Mono(6, 3);
        m.mem.mpModule = module;
        module->mpMem = &m.mem;
        m.mem.CopyTableValues();
        EXPECT_EQ(c.edit(t), c.result) << c.what;
        EXPECT_EQ(t.mX, c.x) << c.what;
        EXPECT_EQ(t.mY, c.y) << c.what;
        EXPECT_EQ(Values(t), c.values) << c.what;
        EXPECT_EQ(m.mem.mTable.values, t.mpValues) << c.what;
        EXPECT_EQ(m.mem.mTable.nx, c.x) << c.what;
        EXPECT_EQ(m.mem.mTable.ny, c.y) << c.what;
        EXPECT_EQ(t.mModified.load() != 0, c.modified) << c.what;
        module->mpMem = nullptr;
    }
}

// A rotation by the region's own width (height) puts every value back where it was; so does one by
// the negative width, and a region one column wide does not move along X.
TEST_F(TableViewEdits, RotatingByTheSelectionsExtentChangesNothing) {
    struct Case {
        int32_t x, width, dx, y, height, dy;
    } cases[] = {
        {1, 3, 3, 0, 2, 0}, {1, 3, -3, 1, 2, 0}, {0, 4, 0, 0, 3, 3}, {0, 4, 8, 0, 3, -6}, {2, 1, 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        TRealArray& t = Table(4, 3);
        const std::vector<float> before = Values(t);
        EXPECT_EQ(t.CopyRegionFrom(c.x, c.width, c.dx, c.y, c.height, c.dy), 0);
        EXPECT_EQ(Values(t), before) << c.x << " " << c.width << " " << c.dx << " " << c.dy;
    }
    // And a rotation by one column does move the values, wrapping the last into the first.
    TRealArray& t = Table(4, 1);
    EXPECT_EQ(t.CopyRegionFrom(1, 3, 1, 0, 1, 0), 0);
    EXPECT_EQ(Values(t), (std::vector<float>{0, 3, 1, 2}));
}

// The undo copy is one for all tables: editing a second table takes "Table Undo" from the first;
// undo swaps, so that a second undo brings the edit back; size-changing edits are undone too.
TEST_F(TableViewEdits, TableUndoBelongsToTheTableEditedLast) {
    TRealArray& a = Table(2, 2);
    TRealArray& b = Table(3, 1);
    EXPECT_FALSE(a.CanUndo());
    ASSERT_EQ(a.CopyToClipboard(), 1);
    ASSERT_EQ(a.InsertRows(0, 1), 0);
    EXPECT_TRUE(a.CanUndo());
    EXPECT_FALSE(b.CanUndo());
    EXPECT_EQ(b.Undo(), 0);

    ASSERT_EQ(b.CopyToClipboard(), 1);
    ASSERT_EQ(b.TrimToRegion(1, 2, 0, 1), 0);
    EXPECT_FALSE(a.CanUndo());
    EXPECT_EQ(a.Undo(), 0);
    EXPECT_EQ(a.mY, 3); // the first table's edit stays
    EXPECT_TRUE(b.CanUndo());

    ASSERT_EQ(b.Undo(), 1);
    EXPECT_EQ(Values(b), (std::vector<float>{0, 1, 2}));
    ASSERT_EQ(b.Undo(), 1);
    EXPECT_EQ(Values(b), (std::vector<float>{1, 2}));
    EXPECT_EQ(b.mX, 2);
}

// The mirrors reverse the selected columns or rows only.
TEST_F(TableViewEdits, MirrorsReverseTheSelectedColumnsOrRows) {
    TRealArray& t = Table(3, 3);
    ASSERT_EQ(t.MirrorX(0, 2, 1, 2), 0);
    EXPECT_EQ(Values(t), (std::vector<float>{0, 1, 2, 4, 3, 5, 7, 6, 8}));
    ASSERT_EQ(t.MirrorY(2, 1, 0, 3), 0);
    EXPECT_EQ(Values(t), (std::vector<float>{0, 1, 8, 4, 3, 5, 7, 6, 2}));
}

// The ensemble's data clipboard holds one table copy or one audio buffer: each setter ends what was
// there (the leak and double-free checks of the host build watch it), and the copy, unnamed, is
// never taken for its file's table once that table is gone.
TEST_F(TableViewEdits, TheDataClipboardHoldsOneTableOrOneAudioBuffer) {
    TRealArray& t = Table(3, 2);
    t.SetFileName("c:\\tables\\named.qtf");
    TRealArray* copy = t.CopyRegion(1, 2, 0, 2);
    ASSERT_NE(copy, nullptr);
    tree.ensemble.SetTableClipboard(copy);
    EXPECT_EQ(tree.ensemble.GetTableClipboard(), copy);
    EXPECT_EQ(copy->GetPath(), "");
    EXPECT_EQ(Values(*copy), (std::vector<float>{1, 2, 4, 5}));

    tree.Remove(t.GetClients()[0]); // the named table goes with its only module
    EXPECT_EQ(FindTableByName(tree.ensemble.GetTables(), "c:\\tables\\named.qtf"), nullptr);

    IAudioBuf* audio = TAudioBuf::Create(true, false, 32, 1, 44100, 4, 0);
    ASSERT_NE(audio, nullptr);
    tree.ensemble.SetAudioClipboard(audio);
    EXPECT_EQ(tree.ensemble.GetTableClipboard(), nullptr);
    EXPECT_EQ(tree.ensemble.GetAudioClipboard(), audio);
    tree.ensemble.SetTableClipboard(Table(1, 1).CopyRegion(0, 1, 0, 1));
    EXPECT_EQ(tree.ensemble.GetAudioClipboard(), nullptr);
    EXPECT_NE(tree.ensemble.GetTableClipboard(), nullptr);
    // The ensemble's end deletes the copy left there.
}

} // namespace tableviewedittest
