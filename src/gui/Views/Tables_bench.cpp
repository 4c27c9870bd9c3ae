// gui_bench's table figures: a table of 256 by 256 drawn in the two-dimensional styles of the
// table view, into a picture of one and of two pixels per cell.
#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TRealArray.h"
#include "TableRendering.h"
#include "ViewParams.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The zoom made to show `extent` cells over `size` pixels.
void ShowAll(TZoomParams& zoom, int32_t size, float extent) {
    zoom = TZoomParams();
    zoom.SetSize(size);
    zoom.Apply(0.0f, extent);
}

// Milliseconds per drawing of the whole picture.
double Draw(TArrayViewParams& params, const TRealArray& table, int32_t style, int32_t pixels, int rounds) {
    params.SetDisplayStyle(style);
    ShowAll(params.GetXZoom(), pixels, static_cast<float>(table.mX));
    ShowAll(params.GetRowZoom(), pixels, static_cast<float>(table.mY));
    params.AllocateIndexTables(pixels, pixels);
    params.ComputeIndexTables();
    params.BuildPalette();
    std::vector<uint32_t> block(static_cast<size_t>(pixels) * pixels);
    const TablePixels picture{block.data(), pixels, pixels, pixels};
    const TableRenderColours colours{0xff202020u, 0xffe0e0e0u, 0x40c0c0c0u};
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round)
        RenderTable2D(&table, params, picture, colours, true);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / rounds;
}

} // namespace

void RunTableBenchmarks() {
    modtest::Tree tree;
    TSModul* module = tree.Add(MT_EventTable);
    auto* table = new TRealArray(&tree.ensemble);
    table->SetMaximum(1.0f);
    if (table->SetSize(256, 256) != 0) return;
    for (int32_t i = 0; i < 256 * 256; ++i)
        table->mpValues[i] = 0.5f + 0.5f * std::sin(static_cast<float>(i) * 0.01f);
    module->SetTable(table);
    auto* params = new TArrayViewParams(module);
    params->AddHolder();
    constexpr int kRounds = 50;
    for (int32_t pixels : {256, 512}) {
        std::printf("256 x 256 table, 2D Color, %d x %d pixels: %.3f ms (goal under 16 ms)\n", pixels, pixels,
                    Draw(*params, *table, 3, pixels, kRounds));
        std::printf("256 x 256 table, Multi Line, %d x %d pixels: %.3f ms (goal under 16 ms)\n", pixels,
                    pixels, Draw(*params, *table, 4, pixels, kRounds));
    }
    params->Release();
}
