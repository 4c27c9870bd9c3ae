// The colour commands of an instrument's panel scheme: each writes its own colour, gives the old
// one back on undo, leaves the ensemble's saved bytes as they were before and after the step, and
// derives the dependent colours only in the directions its flags ask for; a whole scheme applied as
// one group derives once per direction.
#include "InstrColourCommands.h"

#include "EditTestSupport_test.h"
#include "EnsembleTestSupport_test.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeId.h"
#include "PanelColours.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace instrcolourcommands_test {

using Bytes = std::vector<uint8_t>;

// An ensemble with one instrument whose scheme has been derived once, the history empty.
struct Fixture {
    Fixture() {
        module = modtest::CreateThroughHistory(ensemble, ensemble.mpTopModule, MT_Instrument);
        module->Rename(TStr("Inst"));
        instrument = module->mpInstr;
        instrument->DerivePanelColors();
        undo().Clear();
    }
    ~Fixture() { undo().Clear(); }

    UndoManager& undo() { return ensemble.GetUndoManager(); }
    PanelColours& colours() { return instrument->GetColours(); }

    Bytes Saved() {
        MemoryFile file;
        file.create(3, 0, 1 << 16);
        EXPECT_TRUE(WriteEnsembleFile(file, ensemble));
        const auto* block = static_cast<const uint8_t*>(file.getBlock());
        return Bytes(block, block + file.getPosition());
    }
    std::array<std::uint32_t, kPanelColourCells> Cells() {
        std::array<std::uint32_t, kPanelColourCells> cells{};
        for (int i = 0; i < kPanelColourCells; ++i)
            cells[static_cast<std::size_t>(i)] = colours().Get(i);
        return cells;
    }

    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
    TSModul* module = nullptr;
    TInstr* instrument = nullptr;
};

constexpr std::uint32_t kNew = 0xFF102030u;

} // namespace instrcolourcommands_test

using namespace instrcolourcommands_test;

class InstrColourCommands : public enstest::PlatformSuite {};

TEST_F(InstrColourCommands, EachRowSetsItsOwnCellUnderItsNameAndTheFileFollows) {
    struct Row {
        int cell;
        const char* name;
    };
    const Row rows[kInstrColourRows] = {
        {PCC_Back, "Set Instrument Panel Color"},
        {PCC_Indicator, "Set Instrument Indicator Color"},
        {PCC_GraphLine, "Set Instrument Graph Line Color"},
        {PCC_GraphFill, "Set Instrument Graph Fill Color"},
        {PCC_GraphBack, "Set Instrument Graph BG Color"},
        {PCC_Grid, "Set Instrument Grid Color"},
        {PCC_Map2DMin, "Set Instrument 2D Table Min Color"},
        {PCC_Map2DMax, "Set Instrument 2D Table Max Color"},
        {PCC_Map2DDefault, "Set Instrument 2D Table Default Color"},
    };
    for (int row = 0; row < kInstrColourRows; ++row) {
        SCOPED_TRACE(rows[row].name);
        Fixture f;
        const auto cellsBefore = f.Cells();
        const std::uint32_t old = f.colours().Get(rows[row].cell);
        ASSERT_NE(old, kNew);
        const Bytes before = f.Saved();
        auto command = MakeInstrColourCmd(row, f.instrument, old, kNew, true, true);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetCell(), rows[row].cell);
        EXPECT_EQ(InstrColourCellOfRow(row), rows[row].cell);
        f.undo().Execute(std::move(command));
        EXPECT_EQ(f.undo().GetUndoName(), rows[row].name);
        EXPECT_EQ(f.colours().Get(rows[row].cell), kNew);
        const Bytes after = f.Saved();
        EXPECT_NE(after, before);

        f.undo().Undo();
        EXPECT_EQ(f.Cells(), cellsBefore);
        EXPECT_EQ(f.Saved(), before);
        f.undo().Redo();
        EXPECT_EQ(f.colours().Get(rows[row].cell), kNew);
        EXPECT_EQ(f.Saved(), after);
    }
    EXPECT_EQ(MakeInstrColourCmd(9, nullptr, 0, 0, true, true), nullptr);
    EXPECT_EQ(MakeInstrColourCmd(-1, nullptr, 0, 0, true, true), nullptr);
    EXPECT_EQ(InstrColourCellOfRow(9), -1);
    EXPECT_STREQ(InstrColourRowText(4), "Graph BG");
    EXPECT_STREQ(InstrColourRowText(9), "");
}

TEST_F(InstrColourCommands, TheEnsembleSetsThePanelCellUnderItsOwnName) {
    Fixture f;
    const std::uint32_t old = f.colours().Get(PCC_Back);
    f.undo().Execute(std::make_unique<SetEnsBackColor>(f.instrument, old, kNew, true, true));
    EXPECT_EQ(f.undo().GetUndoName(), "Set Ensemble Panel Color");
    EXPECT_EQ(f.colours().Get(PCC_Back), kNew);
    f.undo().Undo();
    EXPECT_EQ(f.colours().Get(PCC_Back), old);
}

// The derived back colours follow the panel colour only in the directions the flags name.
TEST_F(InstrColourCommands, TheDependentColoursAreDerivedOnlyWhereTheFlagsAsk) {
    struct Case {
        bool afterDo;
        bool afterUndo;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.afterDo) + std::to_string(c.afterUndo));
        Fixture f;
        const std::uint32_t oldLight = f.colours().Get(PCC_BackLight);
        const std::uint32_t old = f.colours().Get(PCC_Back);
        f.undo().Execute(
            std::make_unique<SetInstrBackColor>(f.instrument, old, kNew, c.afterDo, c.afterUndo));
        const std::uint32_t lightAfterDo = f.colours().Get(PCC_BackLight);
        EXPECT_EQ(lightAfterDo != oldLight, c.afterDo);
        // Spoil the derived cell (its alpha kept, which derivation leaves): only a derivation on
        // undo mends it.
        f.colours().Set(PCC_BackLight, 0xFF123456u);
        f.undo().Undo();
        EXPECT_EQ(f.colours().Get(PCC_Back), old);
        EXPECT_EQ(f.colours().Get(PCC_BackLight), c.afterUndo ? oldLight : 0xFF123456u);
    }
}

// Nine commands in one group, the first deriving after undo only and the last after do only: both
// directions end with every cell as a full derivation of the nine colours gives it.
TEST_F(InstrColourCommands, ASchemeGroupDerivesOncePerDirectionAfterAllNineAreWritten) {
    Fixture f;
    const auto before = f.Cells();
    const std::uint32_t scheme[kInstrColourRows] = {0xff808080u, 0xff00ff00u, 0xff0000ffu,
                                                    0xff111111u, 0xff222222u, 0xff333333u,
                                                    0xff444444u, 0xff555555u, 0xff666666u};
    f.undo().BeginGroup("Set Instrument Colors to Custom");
    for (int row = 0; row < kInstrColourRows; ++row) {
        const int cell = InstrColourCellOfRow(row);
        f.undo().Execute(
            MakeInstrColourCmd(row, f.instrument, f.colours().Get(cell), scheme[row], row == 8, row == 0));
    }
    f.undo().EndGroup();
    EXPECT_EQ(f.undo().GetUndoName(), "Set Instrument Colors to Custom");

    // The expected cells: the scheme before, with the nine colours written, derived once.
    PanelColours expected;
    for (int cell = 0; cell < kPanelColourCells; ++cell)
        expected.Set(cell, before[static_cast<std::size_t>(cell)]);
    for (int row = 0; row < kInstrColourRows; ++row)
        expected.Set(InstrColourCellOfRow(row), scheme[row]);
    expected.DerivePanelColors();
    for (int cell = 0; cell < kPanelColourCells; ++cell)
        EXPECT_EQ(f.colours().Get(cell), expected.Get(cell)) << "cell " << cell;

    f.undo().Undo();
    EXPECT_EQ(f.Cells(), before);
}
