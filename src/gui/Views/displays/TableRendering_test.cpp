// The two-dimensional drawing of a table: cells in their palette colours (the default value and
// cells outside the table in the default colour), the dashed selection outline, the Multi Line
// bands with their joined traces, and the background alone when nothing can be mapped.
#include "TableRendering.h"

#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TRealArray.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <vector>

namespace tablerenderingtest {

constexpr uint32_t kBack = 0xff101010u;
constexpr uint32_t kLine = 0xffe0e0e0u;

class TableRenderingTest : public ::testing::Test {
protected:
    // A table of x by y holding the values (range 0 .. 1, default -1) and its record in the style,
    // mapped onto a picture of w by h.
    void Make(int32_t x, int32_t y, const std::vector<float>& values, int32_t style, int32_t w, int32_t h) {
        module = tree.Add(MT_EventTable);
        table = new TRealArray(&tree.ensemble);
        table->mDefault = -1.0f;
        table->SetMaximum(1.0f);
        ASSERT_EQ(table->SetSize(x, y), 0);
        std::copy(values.begin(), values.end(), table->mpValues);
        module->SetTable(table);
        params = new TArrayViewParams(module);
        params->AddHolder();
        params->SetDisplayStyle(style);
        params->SetMouseMode(1);
        for (auto [zoom, size, extent] :
             {std::tuple{&params->GetXZoom(), w, x}, std::tuple{&params->GetRowZoom(), h, y}}) {
            zoom->SetSize(size);
            zoom->Apply(0.0f, static_cast<float>(extent));
        }
        params->AllocateIndexTables(w, h);
        params->ComputeIndexTables();
        params->BuildPalette();
        pixels.assign(static_cast<size_t>(w) * h, 0u);
        picture = TablePixels{pixels.data(), w, h, w};
    }
    void Render(bool clip = true) {
        RenderTable2D(table, *params, picture, {kBack, kLine, 0x40c0c0c0u}, clip);
    }
    void TearDown() override {
        if (params != nullptr) params->Release();
    }
    modtest::Tree tree;
    TSModul* module = nullptr;
    TRealArray* table = nullptr;
    TArrayViewParams* params = nullptr;
    std::vector<uint32_t> pixels;
    TablePixels picture{nullptr, 0, 0, 0};
};

TEST_F(TableRenderingTest, CellsTakeTheirPaletteColoursAndTheSelectionIsDashed) {
    Make(2, 2, {0.0f, 1.0f, 0.5f, -1.0f}, 3, 4, 4);
    Render();
    const uint32_t* palette = params->GetPalette();
    struct Case {
        int32_t x, y;
        uint32_t colour;
    } cases[] = {{0, 0, palette[0]}, {3, 1, palette[512]}, {1, 2, palette[256]}, {3, 3, palette[513]}};
    for (const Case& c : cases)
        EXPECT_EQ(picture.At(c.x, c.y), c.colour) << c.x << " " << c.y;

    // The selection of cell (1, 0) in the select mode: its outline of 2 by 2 pixels inverted.
    params->SetMouseMode(2);
    params->SetCellSelection(1, 1, 0, 1);
    Render();
    EXPECT_EQ(picture.At(2, 0), palette[512] ^ 0x00ffffffu);
    EXPECT_EQ(picture.At(3, 1), palette[512] ^ 0x00ffffffu);
    EXPECT_EQ(picture.At(1, 0), palette[0]);
    EXPECT_EQ(picture.At(2, 2), palette[513]);
}

TEST_F(TableRenderingTest, MultiLineBandsJoinTheirTraces) {
    // One row of two columns: 1 at the top of the band (row 1), 0 at its bottom (row 9).
    Make(2, 1, {1.0f, 0.0f}, 4, 2, 10);
    Render();
    std::vector<uint32_t> first, second;
    for (int32_t y = 0; y < 10; ++y) {
        first.push_back(picture.At(0, y));
        second.push_back(picture.At(1, y));
    }
    EXPECT_EQ(first,
              (std::vector<uint32_t>{kBack, kLine, kBack, kBack, kBack, kBack, kBack, kBack, kBack, kBack}));
    EXPECT_EQ(second,
              (std::vector<uint32_t>{kBack, kBack, kLine, kLine, kLine, kLine, kLine, kLine, kLine, kLine}));
}

TEST_F(TableRenderingTest, NothingMappedDrawsTheBackground) {
    Make(2, 2, {0.0f, 1.0f, 0.5f, 0.2f}, 3, 4, 4);
    params->GetRowZoom().SetSize(0);
    params->GetRowZoom().Apply(0.0f, 2.0f);
    Render();
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, kBack));
    RenderTable2D(nullptr, *params, picture, {kBack, kLine, 0u}, true);
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, kBack));
}

} // namespace tablerenderingtest
