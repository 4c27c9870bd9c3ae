// The snapshot window's two commands: the bank rename names the bank it was made for through any
// bank switch, every rename is a step of its own, and the instrument choice gives back the
// instrument shown before.
#include "SnapshotWindowCommands.h"

#include "EditTestSupport_test.h"
#include "EnsembleTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace snapshotwindowcommands_test {

// An ensemble with one added instrument. The history is cleared after the creation, so step counts
// and undos in a test concern only its own commands.
struct Fixture {
    Fixture() {
        module = modtest::CreateThroughHistory(ensemble, ensemble.mpTopModule, MT_Instrument);
        instrument = module->mpInstr;
        undo().Clear();
    }
    // Drops the commands while the ensemble and its modules still exist.
    ~Fixture() { undo().Clear(); }
    UndoManager& undo() { return ensemble.GetUndoManager(); }
    std::string BankName(int32_t row) const { return instrument->GetBank(row)->mName.GetText(); }
    // Takes the current bank's name as the old name, matching the row the command picks for
    // itself.
    void Rename(const char* name) {
        undo().Execute(std::make_unique<SetBankNameCmd>(instrument, instrument->GetBankName(), TStr(name)));
    }

    // Declared before the ensemble, which receives its address and is destroyed first.
    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
    TSModul* module = nullptr;
    TInstr* instrument = nullptr;
};

TEST(SetBankNameCmd, UndoAndRedoAfterABankSwitchRenameTheBankTheCommandWasMadeFor) {
    Fixture f;
    // The new bank gets row 1 but is not selected, so the rename below still goes to row 0.
    ASSERT_EQ(f.instrument->AddSnapBank(false), 1);
    const std::string second = f.BankName(1);
    f.Rename("Leads");
    EXPECT_EQ(f.BankName(0), "Leads");
    EXPECT_EQ(f.undo().GetUndoName(), "Rename Bank");

    // The switch bypasses the history, so the next undo reverts the rename and not the selection.
    f.instrument->SelectSnapBank(f.instrument->GetBank(1), false);
    ASSERT_EQ(f.instrument->GetCurrentBankRow(), 1);
    f.undo().Undo();
    EXPECT_EQ(f.BankName(0), "Bank 1");
    EXPECT_EQ(f.BankName(1), second);
    f.undo().Redo();
    EXPECT_EQ(f.BankName(0), "Leads");
    EXPECT_EQ(f.BankName(1), second);
}

TEST(SetBankNameCmd, EveryRenameIsAStepAlsoToTheSameNameAndRefreshesTheWindows) {
    Fixture f;
    f.Rename("Pads");
    f.Rename("Pads");
    EXPECT_EQ(f.undo().GetStepCount(), 2);
    // The flags add up as 13 = 1 + 12: the plain selection command below shows the 1 that comes
    // without extra flags, and the snapshot and browser flags supply the 12.
    EXPECT_EQ(SetBankNameCmd(f.instrument, TStr("a"), TStr("b")).GetUpdateFlags(), 13u)
        << "properties, snapshot window and browser";
    EXPECT_EQ(SelInstrumentCommand(nullptr, f.instrument).GetUpdateFlags(), 1u);
    // The second rename had "Pads" as its old name too, so the first undo changes nothing visible.
    f.undo().Undo();
    EXPECT_EQ(f.BankName(0), "Pads");
    f.undo().Undo();
    EXPECT_EQ(f.BankName(0), "Bank 1");
}

TEST(SetBankNameCmd, ABankDeletedMeanwhileIsLeftAlone) {
    Fixture f;
    ASSERT_EQ(f.instrument->AddSnapBank(false), 1);
    f.instrument->SelectSnapBank(f.instrument->GetBank(1), false);
    auto command = std::make_unique<SetBankNameCmd>(f.instrument, TStr("old"), TStr("new"));
    EXPECT_EQ(command->GetBankRow(), 1);
    // Empties row 1 after the command has fixed on it. Do and Undo must then neither recreate the
    // bank nor fall back to row 0.
    f.instrument->PutBank(1, nullptr);
    command->Do();
    command->Undo();
    EXPECT_EQ(f.instrument->GetBank(1), nullptr);
    EXPECT_EQ(f.BankName(0), "Bank 1");
}

// Keeps just the pointer, so a test can set the shown instrument and read back what a command
// chose.
struct FakeWindow final : SnapshotInstrumentView {
    TInstr* GetShownInstrument() const override { return shown; }
    void ShowInstrument(TInstr* instrument) override { shown = instrument; }
    TInstr* shown = nullptr;
};

TEST(SelInstrumentCommand, DoShowsTheInstrumentAndUndoTheOneShownBefore) {
    Fixture f;
    TSModul* other = modtest::CreateThroughHistory(f.ensemble, f.ensemble.mpTopModule, MT_Instrument);
    f.undo().Clear();
    FakeWindow window;
    // Set before the command runs, because Do takes the instrument to return to from the window.
    window.shown = f.instrument;
    f.undo().Execute(std::make_unique<SelInstrumentCommand>(&window, other->mpInstr));
    EXPECT_EQ(window.shown, other->mpInstr);
    EXPECT_EQ(f.undo().GetUndoName(), "Select Snapshots for Instrument");
    f.undo().Undo();
    EXPECT_EQ(window.shown, f.instrument);
    f.undo().Redo();
    EXPECT_EQ(window.shown, other->mpInstr);
}

} // namespace snapshotwindowcommands_test
