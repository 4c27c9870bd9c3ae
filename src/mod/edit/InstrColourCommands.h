// The undoable edits of one of the nine chosen colours of an instrument's panel colour scheme
// (PanelColours.h): each command writes the new colour into the instrument's cell on Do and the
// old one back on Undo. Either direction may also derive the dependent colours again and have the
// instrument's panel views redraw; a whole scheme applied as one group derives once per direction
// (its first command only after Undo, its last only after Do), so the derivation always sees all
// nine colours written. Colours are 0xAARRGGBB words.
#pragma once

#include "BaseCommand.h"

#include <array>
#include <cstdint>
#include <memory>

class TInstr;

class InstrColourCmd : public BaseCommand {
public:
    void Do() override { Apply(mNew, mDeriveAfterDo); }
    void Undo() override { Apply(mOld, mDeriveAfterUndo); }

    int GetCell() const { return mCell; }
    std::uint32_t GetOldColour() const { return mOld; }
    std::uint32_t GetNewColour() const { return mNew; }

protected:
    // Named "Set Instrument " + what + " Color".
    InstrColourCmd(int cell, const char* what, TInstr* instrument, std::uint32_t oldColour,
                   std::uint32_t newColour, bool deriveAfterDo, bool deriveAfterUndo);

private:
    void Apply(std::uint32_t colour, bool derive);

    int mCell;
    TInstr* mpInstrument;
    std::uint32_t mOld;
    std::uint32_t mNew;
    bool mDeriveAfterDo;
    bool mDeriveAfterUndo;
};

// The constructors all take (instrument, old colour, new colour, derive after Do, after Undo).
#define TESSORN_INSTR_COLOUR_CMD(Class)                                                                      \
    class Class : public InstrColourCmd {                                                                    \
    public:                                                                                                  \
        Class(TInstr* instrument, std::uint32_t oldColour, std::uint32_t newColour, bool deriveAfterDo,      \
              bool deriveAfterUndo);                                                                         \
    };

// "Set Instrument Panel Color": the panel's back colour.
TESSORN_INSTR_COLOUR_CMD(SetInstrBackColor)
// "Set Ensemble Panel Color": the same cell, as the ensemble's appearance page sets it.
TESSORN_INSTR_COLOUR_CMD(SetEnsBackColor)
// "Set Instrument Indicator Color".
TESSORN_INSTR_COLOUR_CMD(SetInstrIndicatorColor)
// "Set Instrument Graph Line Color".
TESSORN_INSTR_COLOUR_CMD(SetInstrGraphLineColor)
// "Set Instrument Graph Fill Color".
TESSORN_INSTR_COLOUR_CMD(SetInstrGraphFillColor)
// "Set Instrument Graph BG Color".
TESSORN_INSTR_COLOUR_CMD(SetInstrGraphBGColor)
// "Set Instrument Grid Color".
TESSORN_INSTR_COLOUR_CMD(SetInstrGridColor)
// "Set Instrument 2D Table Min Color".
TESSORN_INSTR_COLOUR_CMD(SetInstr2DMinColor)
// "Set Instrument 2D Table Max Color".
TESSORN_INSTR_COLOUR_CMD(SetInstr2DMaxColor)
// "Set Instrument 2D Table Default Color".
TESSORN_INSTR_COLOUR_CMD(SetInstr2DDefaultColor)

#undef TESSORN_INSTR_COLOUR_CMD

// The nine chosen colours in the order of the appearance page's colour list: panel, indicator,
// graph line, graph fill, graph background, grid, 2-D table minimum, maximum and default.
inline constexpr int kInstrColourRows = 9;

// The scheme cell of a row (0 to 8); -1 for any other row.
int InstrColourCellOfRow(int row);
// The list text of a row ("Panel", "Indicator", ...); "" for any other row.
const char* InstrColourRowText(int row);
// The command of the row's colour (null for a row outside 0 to 8); the panel row gives
// SetInstrBackColor.
std::unique_ptr<InstrColourCmd> MakeInstrColourCmd(int row, TInstr* instrument, std::uint32_t oldColour,
                                                   std::uint32_t newColour, bool deriveAfterDo,
                                                   bool deriveAfterUndo);
