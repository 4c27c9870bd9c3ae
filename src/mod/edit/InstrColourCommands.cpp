/*
 * Carries out undoable changes to single colours of an instrument's panel scheme and maps list
 * rows to them. A row number leads through a constant table to a cell and its text, and through a
 * factory to the command class for that cell. The classes differ only in cell and name; Do and
 * Undo both end in one shared routine that writes a colour and, if asked, refreshes what depends
 * on it. The row order is held in both the table and the factory's switch, so the two must change
 * together.
 */
#include "InstrColourCommands.h"

#include "PanelColours.h"
#include "TInstr.h"
#include "TSModul.h"

#include <string>

namespace {

struct InstrColourRow {
    int cell;
    const char* text;
};

// A row's position here is its number, so entry 3 (Graph Fill) must pair with case 3 of
// MakeInstrColourCmd. The array size is fixed by kInstrColourRows: an extra entry fails to
// compile, while a missing one would leave a last row with cell 0 and a null text.
constexpr std::array<InstrColourRow, kInstrColourRows> kInstrColourRowTable = {{
    {PCC_Back, "Panel"},
    {PCC_Indicator, "Indicator"},
    {PCC_GraphLine, "Graph Line"},
    {PCC_GraphFill, "Graph Fill"},
    {PCC_GraphBack, "Graph BG"},
    {PCC_Grid, "Grid"},
    {PCC_Map2DMin, "2D Table Min"},
    {PCC_Map2DMax, "2D Table Max"},
    {PCC_Map2DDefault, "2D Table Default"},
}};

} // namespace

// Only stores its arguments: the old colour is the caller's to supply and is not read from the
// instrument, which stays untouched until Do. The instrument is held as a plain pointer and must
// outlive the command's last Do or Undo.
InstrColourCmd::InstrColourCmd(int cell, const char* what, TInstr* instrument, std::uint32_t oldColour,
                               std::uint32_t newColour, bool deriveAfterDo, bool deriveAfterUndo)
    : mCell(cell), mpInstrument(instrument), mOld(oldColour), mNew(newColour), mDeriveAfterDo(deriveAfterDo),
      mDeriveAfterUndo(deriveAfterUndo) {
    SetName(std::string("Set Instrument ") + what + " Color");
}

// Writes the cell before deriving, so the derivation sees the new value. Without derive, the
// dependent colours and the views stay as they were until a later command of the group derives. A
// null instrument makes both directions do nothing.
void InstrColourCmd::Apply(std::uint32_t colour, bool derive) {
    if (mpInstrument == nullptr) return;
    mpInstrument->GetColours().Set(mCell, colour);
    if (!derive) return;
    mpInstrument->DerivePanelColors();
    // An instrument without a module still gets its derived colours; just the view update is
    // skipped.
    if (TSModul* module = mpInstrument->GetModule()) module->UpdatePanelViewsInInstrument();
}

// Defines a constructor that fixes the class's cell and name part; the texts repeat those of the
// row table, so a renamed colour needs both changed.
#define TESSORN_INSTR_COLOUR_CMD_DEF(Class, cell, what)                                                      \
    Class::Class(TInstr* instrument, std::uint32_t oldColour, std::uint32_t newColour, bool deriveAfterDo,   \
                 bool deriveAfterUndo)                                                                       \
        : InstrColourCmd(cell, what, instrument, oldColour, newColour, deriveAfterDo, deriveAfterUndo) {}

TESSORN_INSTR_COLOUR_CMD_DEF(SetInstrBackColor, PCC_Back, "Panel")
TESSORN_INSTR_COLOUR_CMD_DEF(SetInstrIndicatorColor, PCC_Indicator, "Indicator")
TESSORN_INSTR_COLOUR_CMD_DEF(SetInstrGraphLineColor, PCC_GraphLine, "Graph Line")
TESSORN_INSTR_COLOUR_CMD_DEF(SetInstrGraphFillColor, PCC_GraphFill, "Graph Fill")
TESSORN_INSTR_COLOUR_CMD_DEF(SetInstrGraphBGColor, PCC_GraphBack, "Graph BG")
TESSORN_INSTR_COLOUR_CMD_DEF(SetInstrGridColor, PCC_Grid, "Grid")
TESSORN_INSTR_COLOUR_CMD_DEF(SetInstr2DMinColor, PCC_Map2DMin, "2D Table Min")
TESSORN_INSTR_COLOUR_CMD_DEF(SetInstr2DMaxColor, PCC_Map2DMax, "2D Table Max")
TESSORN_INSTR_COLOUR_CMD_DEF(SetInstr2DDefaultColor, PCC_Map2DDefault, "2D Table Default")

#undef TESSORN_INSTR_COLOUR_CMD_DEF

SetEnsBackColor::SetEnsBackColor(TInstr* instrument, std::uint32_t oldColour, std::uint32_t newColour,
                                 bool deriveAfterDo, bool deriveAfterUndo)
    : InstrColourCmd(PCC_Back, "Panel", instrument, oldColour, newColour, deriveAfterDo, deriveAfterUndo) {
    // Replaces the name the base constructor has just set, "Set Instrument Panel Color".
    SetName("Set Ensemble Panel Color");
}

int InstrColourCellOfRow(int row) {
    // The range check comes before the cast, since a negative row would turn into a huge index.
    return row >= 0 && row < kInstrColourRows ? kInstrColourRowTable[static_cast<std::size_t>(row)].cell : -1;
}

const char* InstrColourRowText(int row) {
    return row >= 0 && row < kInstrColourRows ? kInstrColourRowTable[static_cast<std::size_t>(row)].text : "";
}

std::unique_ptr<InstrColourCmd> MakeInstrColourCmd(int row, TInstr* instrument, std::uint32_t oldColour,
                                                   std::uint32_t newColour, bool deriveAfterDo,
                                                   bool deriveAfterUndo) {
    const auto o = oldColour;
    const auto n = newColour;
    const bool d = deriveAfterDo;
    const bool u = deriveAfterUndo;
    // The panel row gives the instrument's command, so a SetEnsBackColor has to be constructed
    // directly.
    switch (row) {
    case 0:
        return std::make_unique<SetInstrBackColor>(instrument, o, n, d, u);
    case 1:
        return std::make_unique<SetInstrIndicatorColor>(instrument, o, n, d, u);
    case 2:
        return std::make_unique<SetInstrGraphLineColor>(instrument, o, n, d, u);
    case 3:
        return std::make_unique<SetInstrGraphFillColor>(instrument, o, n, d, u);
    case 4:
        return std::make_unique<SetInstrGraphBGColor>(instrument, o, n, d, u);
    case 5:
        return std::make_unique<SetInstrGridColor>(instrument, o, n, d, u);
    case 6:
        return std::make_unique<SetInstr2DMinColor>(instrument, o, n, d, u);
    case 7:
        return std::make_unique<SetInstr2DMaxColor>(instrument, o, n, d, u);
    case 8:
        return std::make_unique<SetInstr2DDefaultColor>(instrument, o, n, d, u);
    default:
        return nullptr;
    }
}
