// The table display record's run-time parts: the colours of the "2D Color" style, the pixel-to-cell
// tables and the selection of the cells the control shows.
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "ModTestSupport_test.h"
#include "PanelColours.h"
#include "PanelPictureTestSupport_test.h"
#include "TInstr.h"
#include "TRealArray.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <vector>

using namespace modtest;
using namespace paneltest;

namespace viewparamsarraytest {

// The zoom made afresh: `size` pixels show `span` cells from `first` on (pixel 0 at `first`).
void Map(TZoomParams& zoom, int32_t size, float first, float span, float extent) {
    zoom = TZoomParams();
    zoom.SetAlign(0.0f);
    zoom.SetSize(size);
    zoom.SetAutoFit(0);
    zoom.PlacePosition(first);
    zoom.PlaceSpan(span);
    zoom.Apply(0.0f, extent);
}

class TableRecord : public ::testing::Test {
protected:
    // An Event Table of x by y in the tree with its record.
    TArrayViewParams& Record(int32_t x, int32_t y) {
        module = tree.Add(MT_EventTable);
        auto* table = new TRealArray(&tree.ensemble);
        EXPECT_EQ(table->SetSize(x, y), 0);
        module->SetTable(table);
        // The panel-control holder, which the module deletes.
        if (module->mpCtrlData == nullptr) module->mpCtrlData = CreateCtrlData(module);
        if (module->mpArrayViewParams == nullptr) held = std::make_unique<Held<TArrayViewParams>>(module);
        return *module->mpArrayViewParams;
    }
    Tree tree;
    TSModul* module = nullptr;
    std::unique_ptr<Held<TArrayViewParams>> held;
};

TEST_F(TableRecord, ThePaletteBlendsTheInstrumentsTwoColoursAndEndsInItsDefault) {
    TArrayViewParams& record = Record(2, 2);
    ASSERT_NE(module->mpInstr, nullptr);
    PanelColours& colours = module->mpInstr->GetColours();
    colours.Set(PCC_Map2DMin, 0xff0000ffu);
    colours.Set(PCC_Map2DMax, 0xffff0800u);
    colours.Set(PCC_Map2DDefault, 0x40123456u);
    record.BuildPalette();
    const uint32_t* palette = record.GetPalette();
    struct Case {
        int index;
        uint32_t colour;
    } cases[] = {
        {0, 0xff0000ffu},   {1, 0xff0000feu}, // blue 255 * 511 / 512 truncated, red 255 / 512 truncated to 0
        {256, 0xff7f047fu},                   // halfway, each channel truncated
        {511, 0xfffe0700u}, {512, 0xffff0800u}, {513, 0xff123456u}, // the default colour made opaque
    };
    for (const Case& c : cases)
        EXPECT_EQ(palette[c.index], c.colour) << c.index;
}

// The lookup tables follow the zooms as applied: per pixel column the column (eight entries spread
// over the pixel in the "Multi Line" style), per pixel row the row; positions outside the table
// stay as they are (the drawing clips or wraps them); a display of no pixels maps nothing.
TEST_F(TableRecord, TheIndexTablesFollowTheZooms) {
    TArrayViewParams& record = Record(4, 3);
    record.AllocateIndexTables(8, 6);
    EXPECT_EQ(record.GetColumnIndexCount(), 8);
    EXPECT_EQ(record.GetRowIndexCount(), 6);
    // Two pixels per column from column 0; two pixels per row from row 0.
    Map(record.GetXZoom(), 8, 0.0f, 4.0f, 4.0f);
    Map(record.GetRowZoom(), 6, 0.0f, 3.0f, 3.0f);
    record.SetDisplayStyle(3);
    record.ComputeIndexTables();
    std::vector<int32_t> columns, rows;
    for (int32_t x = 0; x < 8; ++x)
        columns.push_back(record.ColumnAtPixel(x));
    for (int32_t y = 0; y < 6; ++y)
        rows.push_back(record.RowAtPixel(y));
    EXPECT_EQ(columns, (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(record.ColumnAtPixel(8), -1);
    EXPECT_EQ(record.RowAtPixel(-1), -1);

    // Multi Line, a quarter pixel per column: the eight entries of pixel 0 cover columns 0 .. 3.
    Map(record.GetXZoom(), 1, 0.0f, 4.0f, 4.0f);
    record.SetDisplayStyle(4);
    record.ComputeIndexTables();
    std::vector<int32_t> subColumns;
    for (int32_t k = 0; k < TArrayViewParams::kSubColumns; ++k)
        subColumns.push_back(record.ColumnAtPixel(0, k));
    EXPECT_EQ(subColumns, (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 3, 3}));

    // Scrolled left of the table: negative columns stay negative, not truncated towards 0.
    record.SetDisplayStyle(3);
    Map(record.GetXZoom(), 8, -2.0f, 4.0f, 4.0f);
    record.ComputeIndexTables();
    EXPECT_EQ(record.ColumnAtPixel(0), -2);
    EXPECT_EQ(record.ColumnAtPixel(3), -1);
    EXPECT_EQ(record.ColumnAtPixel(4), 0);

    // A display of height 0: no pixels per row, every row entry -1.
    Map(record.GetRowZoom(), 0, 0.0f, 3.0f, 3.0f);
    record.ComputeIndexTables();
    EXPECT_EQ(record.RowAtPixel(0), -1);

    record.AllocateIndexTables(0, -3);
    EXPECT_EQ(record.GetColumnIndexCount(), 0);
    EXPECT_EQ(record.GetRowIndexCount(), 0);
    record.ComputeIndexTables();
    EXPECT_EQ(record.ColumnAtPixel(0), -1);
}

// "Select All": the columns the control's width shows, and the rows its height shows in the
// two-dimensional styles or the row shown in the others; limited to the table.
TEST_F(TableRecord, SelectingThePanelAreaTakesTheCellsTheControlShows) {
    TArrayViewParams& record = Record(100, 8);
    ASSERT_NE(module->mpCtrlData, nullptr);
    for (int32_t panel : {1, 2}) {
        module->mpCtrlData->GetData(panel)->mArea = TArea(0, 0, 40, 20);
    }
    // Four pixels per column from column 5, five pixels per row from row 2.
    Map(record.GetXZoom(), 40, 5.0f, 10.0f, 100.0f);
    Map(record.GetRowZoom(), 20, 2.0f, 4.0f, 8.0f);

    record.SetDisplayStyle(3);
    record.SelectPanelArea();
    EXPECT_EQ(record.GetSelectionStart(), 5);
    EXPECT_EQ(record.GetSelectionLength(), 10);
    EXPECT_EQ(record.GetRowSelectionStart(), 2);
    EXPECT_EQ(record.GetRowSelectionLength(), 4);

    record.SetDisplayStyle(1);
    record.SelectPanelAreaY();
    EXPECT_EQ(record.GetRowSelectionStart(), 2);
    EXPECT_EQ(record.GetRowSelectionLength(), 1);

    // Panels of different widths: 100 pixels, 25 columns, of which 96 .. 99 lie outside the table.
    module->mpCtrlData->GetData(2)->mArea = TArea(0, 0, 60, 20);
    Map(record.GetXZoom(), 40, 95.0f, 10.0f, 100.0f);
    record.SelectPanelAreaX();
    EXPECT_EQ(record.GetSelectionStart(), 95);
    EXPECT_EQ(record.GetSelectionLength(), 5);
}

} // namespace viewparamsarraytest
