/*
 * Keeps a constant table of colours and a working copy whose element addresses serve as the
 * identity of each cell.
 */
#include "ColourCells.h"

#include <array>

namespace {

constexpr std::array<uint32_t, kSharedColourCount> kColours = {
    0xff000000u, 0xffffffffu, 0xff808080u, 0xffc0c0c0u, 0xff800000u, 0xffff0000u,
    0xff008000u, 0xff00c000u, 0xff00ff00u, 0xff000080u, 0xff0000ffu, 0xff808000u,
    0xffffff00u, 0xff800080u, 0xffff00ffu, 0xff008080u, 0xff00ffffu, 0xff000000u,
};

std::array<uint32_t, kSharedColourCount> gCells = kColours;

} // namespace

void CreateSharedColourCells() {
    // Assigns in place, so references already handed out stay valid and show the restored colours.
    gCells = kColours;
}

const uint32_t& SharedColourCell(SharedColour colour) {
    if (colour < 0 || colour >= kSharedColourCount) return gCells[kColourNoFill];
    return gCells[colour];
}

bool IsNoFillCell(const uint32_t* cell) {
    return cell == &gCells[kColourNoFill];
}
