// The eighteen shared fixed colour cells of the views, in this order. The no-fill cell holds
// opaque black like the black cell, but is told apart by identity: as the background of a text it
// means that nothing is filled.
#pragma once

#include <cstdint>

enum SharedColour : int {
    kColourBlack,
    kColourWhite,
    kColourGrey,
    kColourLightGrey,
    kColourDarkRed,
    kColourRed,
    kColourDarkGreen,
    kColourMidGreen,
    kColourGreen,
    kColourNavy,
    kColourBlue,
    kColourOlive,
    kColourYellow,
    kColourPurple,
    kColourMagenta,
    kColourTeal,
    kColourCyan,
    kColourNoFill,
    kSharedColourCount
};

// Fills the cells with their colours (at start-up; the cells hold them from the start already).
void CreateSharedColourCells();
// The cell of the colour; kColourNoFill for any colour out of range.
const uint32_t& SharedColourCell(SharedColour colour);
// True only for the no-fill cell itself.
bool IsNoFillCell(const uint32_t* cell);
