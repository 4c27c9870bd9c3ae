/*
 * Runs the snapshot commands on a real ensemble and compares slots, arrays, banks, recall rows and
 * the host's view after do, undo and redo. The fixture puts one instrument into an EditStructure
 * and swaps the ensemble's observer for a recorder, so host calls land in a list that tests can
 * compare. Commands normally go through the undo manager, which owns them afterwards and drives
 * Undo and Redo. The copy test calls Do and Undo itself, because it changes the destination in
 * between. Tests that loop over cases share one ensemble, so some of them clear the history
 * between rounds.
 */
#include "SnapshotCommands.h"

#include "DocumentObserver.h"
#include "EditTestSupport_test.h"
#include "EnsembleTestSupport_test.h"
#include "ModuleTypeId.h"
#include "TInstr.h"
#include "TSnapBank.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using edittest::EditStructure;

// Compares floats by bit pattern: a NaN is unequal even to itself, so EXPECT_EQ on the floats
// could not show that one was restored. The memcpy reads the bits without breaking the aliasing
// rules.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
// The inverse of Bits, used to build a NaN with a chosen payload.
float FromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An observer that records the host calls and the programs-changed notices, and keeps the
// snapshot master as the controller does.
class HostRecorder : public enstest::TargetKeepingObserver {
public:
    void SetHostParameter(int32_t index, int32_t value) override {
        calls.push_back("set " + std::to_string(index) + " " + std::to_string(value));
    }
    // Logs into the same list as the set calls, so a comparison also checks the order of the two
    // kinds. The answer is 0 for any index.
    int32_t GetHostParameter(int32_t index) override {
        calls.push_back("get " + std::to_string(index));
        return 0;
    }
    void NotifyHostProgramsChanged() override { ++programsChanged; }

    std::vector<std::string> calls;
    int programsChanged = 0;
};

class SnapshotCommandsTest : public ::testing::Test {
protected:
    // The recorder takes the observer's place before the instrument is created, so that it is
    // already attached for that creation.
    SnapshotCommandsTest() {
        s.ensemble.mpObserver = &host;
        host.AttachEnsemble(&s.ensemble);
        instrModule = s.Create(MT_Instrument);
        instr = instrModule->mpInstr;
    }
    // This body runs before the members are destroyed, so the ensemble is torn down with the
    // structure's own controller as observer and no longer reports to the recorder.
    ~SnapshotCommandsTest() override { s.ensemble.mpObserver = &s.controller; }

    // Creates the control inside the fixture's instrument, whose current bank then decides which
    // of the control's arrays is current.
    TSModul* Control(int type) { return s.Create(instrModule, type); }
    void Execute(std::unique_ptr<BaseCommand> command) { s.undo().Execute(std::move(command)); }
    // Dereferences without a check: the row must hold a bank.
    TSnapBank& Bank(int32_t row) { return *instr->GetBank(row); }

    // Declared before the structure and therefore destroyed after it; the ensemble points to this
    // object for as long as a test runs.
    HostRecorder host;
    EditStructure s;
    TSModul* instrModule = nullptr;
    TInstr* instr = nullptr;
};

// --- Module snapshot commands ---

TEST_F(SnapshotCommandsTest, StoreIntoABankWithoutArrayAddsTheArrayInTheSameStep) {
    struct Case {
        int32_t bank;
        bool currentBank; // the instrument's current bank: the new array becomes current
    };
    // Bank 3 is not the current one, so its new array must leave the current array alone. Bank 0
    // is current, so its new array must take that role.
    for (const Case c : {Case{3, false}, Case{0, true}}) {
        SCOPED_TRACE(c.bank);
        TSModul* fader = Control(MT_Fader);
        TSrcVar* src = fader->mpSrcVar;
        // A new fader already has an array for bank 0; without this deletion the second case would
        // not reach the path that adds one.
        src->DeleteSnapshotArray(c.bank);
        ASSERT_FALSE(src->HasSnapshotArray(c.bank));
        // Taken after the deletion: for bank 3 this is still the array of bank 0, which has to
        // stay current through the store.
        const float* before = src->GetCurrentSnapValues();
        src->mValue = 0.25f;
        // The value after a round trip through its MIDI step. The first store keeps 0.25 exactly,
        // while the redo goes through the stepped value, so the two expectations differ.
        const float stepped = src->MidiToValue(src->ValueToMidi(0.25f));

        // A store runs inside the group of the instrument's operation.
        s.undo().BeginGroup("Store");
        Execute(std::make_unique<StoreSnapCommand>(src, c.bank, 5));
        s.undo().EndGroup();
        ASSERT_TRUE(src->HasSnapshotArray(c.bank));
        EXPECT_EQ(src->GetStoredValue(c.bank, 5), 0.25f);
        EXPECT_EQ(src->GetStoredValue(c.bank, 4), -1.0f) << "the new array is empty elsewhere";
        EXPECT_EQ(src->GetCurrentSnapValues(), c.currentBank ? src->GetSnapshotArray(c.bank) : before);

        s.undo().Undo();
        EXPECT_FALSE(src->HasSnapshotArray(c.bank)) << "one undo takes the store and the array";
        if (c.currentBank) {
            EXPECT_EQ(src->GetCurrentSnapValues(), nullptr);
        }

        // Moves the control away from the stored value, so that a redo that merely stored the
        // present value would be noticed.
        src->mValue = 0.9f;
        s.undo().Redo();
        ASSERT_TRUE(src->HasSnapshotArray(c.bank));
        EXPECT_EQ(src->mValue, stepped) << "the redo sets the stored value back, stepped";
        EXPECT_EQ(src->GetStoredValue(c.bank, 5), stepped);
        if (c.currentBank) {
            EXPECT_EQ(src->GetCurrentSnapValues(), src->GetSnapshotArray(c.bank));
        }

        // The redo created the array again, so this undo has to remove it a second time.
        s.undo().Undo();
        EXPECT_FALSE(src->HasSnapshotArray(c.bank));
        s.undo().Clear();
    }
}

TEST_F(SnapshotCommandsTest, StoreTakesBothXYSourcesAndNothingOfTriggerOrGateButtons) {
    TSModul* xy = Control(MT_XY);
    xy->mpSrcVar->mValue = 0.5f;
    xy->mpSrcVar2->mValue = 0.75f;
    // Only the first source is passed; the command has to reach the second one from it. Bank 0
    // already has arrays, so no further command is recorded and no group is needed.
    Execute(std::make_unique<StoreSnapCommand>(xy->mpSrcVar, 0, 2));
    EXPECT_EQ(xy->mpSrcVar->GetStoredValue(0, 2), xy->mpSrcVar->mValue);
    EXPECT_EQ(xy->mpSrcVar2->GetStoredValue(0, 2), xy->mpSrcVar2->mValue);
    s.undo().Undo();
    EXPECT_EQ(xy->mpSrcVar->GetStoredValue(0, 2), -1.0f);
    EXPECT_EQ(xy->mpSrcVar2->GetStoredValue(0, 2), -1.0f);

    // Both modes are tried on a bank without an array and on one with an array: the first must not
    // gain an array, the second must keep its slot at -1, the empty value, although the button
    // stands at 1.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        TSModul* button = Control(MT_Button);
        button->mButtonMode = mode;
        button->mpSrcVar->mValue = 1.0f;
        Execute(std::make_unique<StoreSnapCommand>(button->mpSrcVar, 1, 0));
        EXPECT_FALSE(button->mpSrcVar->HasSnapshotArray(1)) << "no array is added";
        Execute(std::make_unique<StoreSnapCommand>(button->mpSrcVar, 0, 0));
        EXPECT_EQ(button->mpSrcVar->GetStoredValue(0, 0), -1.0f);
    }
}

// The empty mark depends on the control's type: 0xBF800000 is -1.0f for the fader, 0x7F800000 is
// positive infinity for the snap value. The undo must return the previous float bit for bit, which
// the NaN payload makes visible.
TEST_F(SnapshotCommandsTest, DeleteMarksTheSlotEmptyByTypeAndUndoRestoresTheExactBits) {
    struct Case {
        int type;
        uint32_t emptyBits;
    };
    for (const Case c : {Case{MT_Fader, 0xBF800000u}, Case{MT_SnapValue, 0x7F800000u}}) {
        SCOPED_TRACE(c.type);
        TSModul* control = Control(c.type);
        TSrcVar* src = control->mpSrcVar;
        ASSERT_NE(src, nullptr);
        src->GetSnapshotArray(0)[7] = FromBits(0x7FC01234u); // a NaN with a payload
        Execute(std::make_unique<DeleteModSnapCommand>(src, 0, 7));
        EXPECT_EQ(Bits(src->GetStoredValue(0, 7)), c.emptyBits);
        s.undo().Undo();
        EXPECT_EQ(Bits(src->GetStoredValue(0, 7)), 0x7FC01234u);
        s.undo().Redo();
        EXPECT_EQ(Bits(src->GetStoredValue(0, 7)), c.emptyBits);
    }
}

TEST_F(SnapshotCommandsTest, UndoOfACopyLeavesTheDestinationAndRewritesTheSource) {
    TSModul* xy = Control(MT_XY);
    // Both sources need an array for bank 2, since the copy writes to it and the test later
    // changes it directly.
    for (TSrcVar* src : {xy->mpSrcVar, xy->mpSrcVar2})
        src->AddSnapshotArray(2);
    xy->mpSrcVar->GetSnapshotArray(0)[1] = 0.3f;
    xy->mpSrcVar2->GetSnapshotArray(0)[1] = 0.4f;
    // Copies bank 0, slot 1 to bank 2, slot 9. The command stands outside the undo manager, so the
    // test can alter the destination between Do and Undo.
    CopySnapCommand copy(xy->mpSrcVar, 0, 1, 2, 9);
    copy.Do();
    EXPECT_EQ(xy->mpSrcVar->GetStoredValue(2, 9), 0.3f);
    EXPECT_EQ(xy->mpSrcVar2->GetStoredValue(2, 9), 0.4f);
    // A later step of a move changed the destination; the undo carries it into the source.
    xy->mpSrcVar->GetSnapshotArray(2)[9] = 0.8f;
    // The undo copies backwards instead of restoring saved values: 0.8 from (2, 9) replaces the
    // 0.3 at (0, 1), and the destination keeps its 0.8. The second source was not changed in
    // between, so it gets its own 0.4 back.
    copy.Undo();
    EXPECT_EQ(xy->mpSrcVar->GetStoredValue(0, 1), 0.8f);
    EXPECT_EQ(xy->mpSrcVar->GetStoredValue(2, 9), 0.8f);
    EXPECT_EQ(xy->mpSrcVar2->GetStoredValue(0, 1), 0.4f);
}

// --- Instrument snapshot commands ---

TEST_F(SnapshotCommandsTest, InstrumentStoreWritesSlotAndSettingsAndUndoRedoFollow) {
    // The second and third numbers, 4 and 2, are the ones the slot keeps, as unison voices and
    // third voice count.
    instr->SetVoiceNumbers(8, 4, 2);
    instr->mUnisonSpread = 0.2f;
    instr->mNoteShift = -3;
    instr->SetTune(1.5f, false);
    instr->SetSendChannel(5);
    // Drops whatever the setup caused, so that the list compared below holds the calls of the
    // store alone.
    host.calls.clear();
    TSnapBank& bank = Bank(0);
    // The slot is unused but has a name; the undo must bring back this name along with the cleared
    // flag.
    bank.mSnapName[6] = "old";

    Execute(std::make_unique<StoreInstrSnapCommand>(instr, 6, TStr("Pad")));
    EXPECT_TRUE(bank.mUsed[6]);
    EXPECT_EQ(std::string(bank.mSnapName[6].GetText()), "Pad");
    EXPECT_EQ(bank.mUnisonVoices[6], 4);
    EXPECT_EQ(bank.mThirdVoiceCount[6], 2);
    EXPECT_EQ(bank.mUnisonSpread[6], 0.2f);
    EXPECT_EQ(bank.mInstrWord[6], -3);
    EXPECT_EQ(bank.mTune[6], 1.5f);
    EXPECT_EQ(instr->GetCurrentSnapshotSlot(), 6);
    EXPECT_EQ(std::string(instr->mCurrentSnapshotName.GetText()), "Pad");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"set 6 4", "get 4"}));

    s.undo().Undo();
    EXPECT_FALSE(bank.mUsed[6]);
    EXPECT_EQ(std::string(bank.mSnapName[6].GetText()), "old");
    // The slot had never been stored, so the undo returns it to the defaults of one voice and a
    // spread of 0.05.
    EXPECT_EQ(bank.mUnisonVoices[6], 1);
    EXPECT_EQ(bank.mUnisonSpread[6], 0.05f);

    // Changes the live settings so that the redo has something to set back. It must write the
    // stored values to the instrument as well as to the slot.
    instr->SetVoiceNumbers(-1, 1, 1);
    instr->mNoteShift = 0;
    instr->SetTune(0.0f, false);
    s.undo().Redo();
    EXPECT_EQ(instr->GetMaxUnison(), 4) << "the redo sets the instrument's settings back";
    EXPECT_EQ(instr->GetTune(), 1.5f);
    EXPECT_EQ(instr->GetEffectiveTune(), 1.5f) << "the effective tune follows the instrument's own";
    EXPECT_EQ(instr->GetMinUnison(), 2);
    EXPECT_EQ(instr->mNoteShift, -3);
    EXPECT_EQ(bank.mInstrWord[6], -3);
    EXPECT_TRUE(bank.mUsed[6]);
}

// A deletion clears only the used flag. Name and settings stay in the slot, which is why putting
// the flag back is enough to make the snapshot whole again.
TEST_F(SnapshotCommandsTest, InstrumentDeleteKeepsNameAndSettingsAndUndoRestoresTheFlag) {
    instr->SetVoiceNumbers(8, 3, 1);
    Execute(std::make_unique<StoreInstrSnapCommand>(instr, 2, TStr("Lead")));
    host.calls.clear();
    Execute(std::make_unique<DeleteSnapCommand>(instr, 0, 2));
    TSnapBank& bank = Bank(0);
    EXPECT_FALSE(bank.mUsed[2]);
    EXPECT_EQ(std::string(bank.mSnapName[2].GetText()), "Lead");
    EXPECT_EQ(bank.mUnisonVoices[2], 3);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"set 0 0", "get 0"}));
    s.undo().Undo();
    EXPECT_TRUE(bank.mUsed[2]);
    s.undo().Redo();
    EXPECT_FALSE(bank.mUsed[2]);
}

TEST_F(SnapshotCommandsTest, InstrumentCopyAndRenameAreUndone) {
    // Creating bank 1 does not select it, so the store and the rename below, which take no bank,
    // act on bank 0.
    Execute(std::make_unique<CreateSnapBankCommand>(instr, 1));
    instr->SetVoiceNumbers(8, 5, 1);
    Execute(std::make_unique<StoreInstrSnapCommand>(instr, 0, TStr("A")));
    // From bank 0, slot 0 to bank 1, slot 4; used flag, name and voice settings all travel with
    // it.
    Execute(std::make_unique<CopyInstrSnapCommand>(instr, 0, 0, 1, 4));
    EXPECT_TRUE(Bank(1).mUsed[4]);
    EXPECT_EQ(std::string(Bank(1).mSnapName[4].GetText()), "A");
    EXPECT_EQ(Bank(1).mUnisonVoices[4], 5);

    Execute(std::make_unique<RenameSnapCommand>(instr, 0, TStr("B")));
    EXPECT_EQ(std::string(Bank(0).mSnapName[0].GetText()), "B");
    s.undo().Undo();
    EXPECT_EQ(std::string(Bank(0).mSnapName[0].GetText()), "A");
    s.undo().Undo();
    // The copy's undo writes the destination back into the source: the source is unchanged.
    EXPECT_TRUE(Bank(0).mUsed[0]);
    EXPECT_EQ(std::string(Bank(0).mSnapName[0].GetText()), "A");
}

// --- Parent recalls ---

TEST_F(SnapshotCommandsTest, ParentRecallEntryAndItsUndoFreeTheEmptiedRow) {
    // The arguments are parent bank 3, recalled bank 1, parent slot 10 and recalled slot 7. The
    // entry is found in row 3 at index 10 and holds bank times 256 plus slot: 1 * 256 + 7 = 263.
    Execute(std::make_unique<ParentRecallsCommand>(instr, 3, 1, 10, 7));
    ASSERT_NE(instr->GetParentRecallTable(3, false), nullptr);
    EXPECT_EQ((*instr->GetParentRecallTable(3, false))[10], 1 * 256 + 7);
    s.undo().Undo();
    // With false as second argument the lookup does not create a missing row, so null shows that
    // the row is really gone.
    EXPECT_EQ(instr->GetParentRecallTable(3, false), nullptr) << "the row without recalls is freed";
    s.undo().Redo();
    EXPECT_EQ((*instr->GetParentRecallTable(3, false))[10], 263);
}

TEST_F(SnapshotCommandsTest, DeletingRecallsFreesEmptiedRowsAndUndoRecreatesThem) {
    struct Case {
        bool wholeBank;
        int32_t keptEntry; // of row 1, slot 1, after the deletion
    };
    // Entries are 2 * 256 + 3 = 515 and 2 * 256 + 4 = 516. Deleting the recalls of (2, 3) empties
    // row 0 and leaves 516 in row 1; deleting those of bank 2 removes both values and so empties
    // both rows. An entry of -1 recalls nothing.
    for (const Case c : {Case{false, 2 * 256 + 4}, Case{true, -1}}) {
        SCOPED_TRACE(c.wholeBank);
        // Row 0 recalls only (2, 3); row 1 recalls (2, 3) and (2, 4).
        Execute(std::make_unique<ParentRecallsCommand>(instr, 0, 2, 5, 3));
        Execute(std::make_unique<ParentRecallsCommand>(instr, 1, 2, 0, 3));
        Execute(std::make_unique<ParentRecallsCommand>(instr, 1, 2, 1, 4));
        if (c.wholeBank)
            Execute(std::make_unique<DeleteParentBankRecallsCommand>(instr, 2));
        else
            Execute(std::make_unique<DeleteParentRecallsCommand>(instr, 2, 3));
        EXPECT_EQ(instr->GetParentRecallTable(0, false), nullptr);
        // A negative kept entry means that row 1 is freed too, so there is no table to read and
        // only the count can be checked.
        if (c.keptEntry < 0) {
            EXPECT_EQ(instr->CountParentRecallTables(), 0);
        } else {
            ASSERT_NE(instr->GetParentRecallTable(1, false), nullptr);
            EXPECT_EQ((*instr->GetParentRecallTable(1, false))[0], -1);
            EXPECT_EQ((*instr->GetParentRecallTable(1, false))[1], c.keptEntry);
        }
        // One undo has to recreate the freed rows and also fill the gap in a row that survived, as
        // row 1 does in the first case.
        s.undo().Undo();
        ASSERT_NE(instr->GetParentRecallTable(0, false), nullptr);
        EXPECT_EQ((*instr->GetParentRecallTable(0, false))[5], 2 * 256 + 3);
        EXPECT_EQ((*instr->GetParentRecallTable(1, false))[0], 2 * 256 + 3);
        EXPECT_EQ((*instr->GetParentRecallTable(1, false))[1], 2 * 256 + 4);
        // Back to no recalls for the next case.
        for (int i = 0; i < 3; ++i)
            s.undo().Undo();
        EXPECT_EQ(instr->CountParentRecallTables(), 0);
        s.undo().Clear();
    }
}

// --- Snapshot master ---

TEST_F(SnapshotCommandsTest, MasterChangeNotifiesTheHostOnlyWhenTheMasterChanges) {
    TInstr* top = s.top->mpInstr;
    // The top instrument is the master from the start, which makes the first command below a
    // change to the same master.
    ASSERT_EQ(host.GetTargetInstrument(), top);
    Execute(std::make_unique<SnapMasterCommand>(top));
    EXPECT_EQ(host.programsChanged, 0) << "the master stays the same";

    Execute(std::make_unique<SnapMasterCommand>(instr));
    EXPECT_EQ(host.GetTargetInstrument(), instr);
    // One notice for the change itself; the undo changes the master again and so raises the count
    // to 2.
    EXPECT_EQ(host.programsChanged, 1);
    s.undo().Undo();
    EXPECT_EQ(host.GetTargetInstrument(), top);
    EXPECT_EQ(host.programsChanged, 2);
    s.undo().Redo();
    EXPECT_EQ(host.GetTargetInstrument(), instr);
}

TEST_F(SnapshotCommandsTest, DeletingTheMasterInstrumentMakesTheTopInstrumentMaster) {
    for (bool undoable : {true, false}) {
        SCOPED_TRACE(undoable);
        TSModul* other = s.Create(MT_Instrument);
        // Set directly on the observer and not by a command, so the undo below concerns the
        // deletion alone. The counter is reset afterwards to leave out the notice this may cause.
        host.SetTargetInstrument(other->mpInstr);
        host.programsChanged = 0;
        // Without history the module goes at once: no command may keep it.
        if (!undoable) s.undo().Clear();
        // The deletion itself must move the master. Without history the module is gone at once,
        // and a master left on it would point to a destroyed instrument.
        ModulDeleteCommand::doDelete(&s.ensemble, other, undoable);
        EXPECT_EQ(host.GetTargetInstrument(), s.top->mpInstr);
        EXPECT_EQ(host.programsChanged, 1);
        if (undoable) {
            s.undo().Undo();
            EXPECT_EQ(host.GetTargetInstrument(), other->mpInstr) << "the undo makes it master again";
        }
    }
}

// --- Banks ---

TEST_F(SnapshotCommandsTest, BankCreationDeletionAndSelectionAreUndone) {
    // The only bank stays, and the undo of that deletion does nothing either.
    Execute(std::make_unique<DeleteSnapBankCommand>(instr, 0));
    EXPECT_NE(instr->GetBank(0), nullptr);
    s.undo().Undo();
    EXPECT_NE(instr->GetBank(0), nullptr);
    EXPECT_EQ(instr->GetBankCount(), 1);

    // Row 2 is filled while row 1 stays empty: rows may have gaps, and the count covers existing
    // banks, here rows 0 and 2.
    Execute(std::make_unique<CreateSnapBankCommand>(instr, 2));
    ASSERT_NE(instr->GetBank(2), nullptr);
    EXPECT_EQ(instr->GetBank(2)->mRow, 2);
    EXPECT_EQ(instr->GetBankCount(), 2);
    TSnapBank& bank = Bank(2);
    bank.mName = "Drums";
    bank.mUsed[9] = 1;
    bank.mSnapName[9] = "Kick";
    // Slot 129 is not marked used. Its tune must still survive deletion and undo, so the bank has
    // to be kept as a whole and not just its used slots.
    bank.mTune[129] = 0.5f;

    Execute(std::make_unique<SelectBankCommand>(instr, 2));
    EXPECT_EQ(instr->GetCurrentBankRow(), 2);
    s.undo().Undo();
    EXPECT_EQ(instr->GetCurrentBankRow(), 0) << "back to the bank that was current";
    s.undo().Redo();
    EXPECT_EQ(instr->GetCurrentBankRow(), 2);
    // Makes bank 0 current again, so the deletion that follows concerns a bank that is not
    // selected.
    s.undo().Undo();

    Execute(std::make_unique<DeleteSnapBankCommand>(instr, 2));
    EXPECT_EQ(instr->GetBank(2), nullptr);
    EXPECT_EQ(instr->GetBankCount(), 1);
    s.undo().Undo();
    // The bank is looked up anew, so the checks do not depend on the earlier reference still
    // naming the bank in use.
    ASSERT_NE(instr->GetBank(2), nullptr);
    EXPECT_EQ(instr->GetBankCount(), 2);
    EXPECT_EQ(instr->GetBank(2)->mRow, 2);
    EXPECT_EQ(std::string(instr->GetBank(2)->mName.GetText()), "Drums");
    EXPECT_TRUE(instr->GetBank(2)->mUsed[9]);
    EXPECT_EQ(std::string(instr->GetBank(2)->mSnapName[9].GetText()), "Kick");
    EXPECT_EQ(instr->GetBank(2)->mTune[129], 0.5f);
    s.undo().Redo();
    EXPECT_EQ(instr->GetBank(2), nullptr);

    s.undo().Undo(); // the deletion
    s.undo().Undo(); // the creation
    EXPECT_EQ(instr->GetBank(2), nullptr);
    EXPECT_EQ(instr->GetBankCount(), 1);
}

// --- Value-source arrays ---

TEST_F(SnapshotCommandsTest, ArrayCommandsReplaceRemoveAndSelectWithUndo) {
    TSModul* fader = Control(MT_Fader);
    TSrcVar* src = fader->mpSrcVar;
    // The array of bank 0. After the replacement below, the test reads through the source and no
    // longer through this pointer.
    float* current = src->GetCurrentSnapValues();
    current[3] = 0.6f;

    // Adding over an existing array empties it; the undo leaves the bank without array.
    Execute(std::make_unique<AddSnapArrayCommand>(src, 0));
    EXPECT_EQ(src->GetStoredValue(0, 3), -1.0f);
    EXPECT_EQ(src->GetCurrentSnapValues(), src->GetSnapshotArray(0)) << "the replacement stays current";
    s.undo().Undo();
    EXPECT_FALSE(src->HasSnapshotArray(0));
    s.undo().Clear();

    // Bank 0 has no array at this point; selecting it creates one, which the write on the next
    // line relies on.
    src->SelectSnapshotArray(0);
    src->GetSnapshotArray(0)[3] = 0.6f;
    Execute(std::make_unique<DelSnapArrayCommand>(src, 0));
    EXPECT_FALSE(src->HasSnapshotArray(0));
    // Deleting the current array must also clear the pointer to it, or the source would go on
    // using a removed array.
    EXPECT_EQ(src->GetCurrentSnapValues(), nullptr);
    s.undo().Undo();
    EXPECT_EQ(src->GetStoredValue(0, 3), 0.6f);
    EXPECT_EQ(src->GetCurrentSnapValues(), src->GetSnapshotArray(0)) << "the restored array is current again";

    src->AddSnapshotArray(4);
    // The bank to return to, 0, is handed in by the caller, so it must match the row that is
    // current before the command runs.
    Execute(std::make_unique<SelectSnapArrayCommand>(src, 4, 0));
    EXPECT_EQ(src->GetCurrentSnapshotRow(), 4);
    s.undo().Undo();
    EXPECT_EQ(src->GetCurrentSnapshotRow(), 0);
}

} // namespace
