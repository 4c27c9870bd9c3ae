/*
 * Exercises the snapshot operations of an instrument: storing, inserting, compressing, cloning,
 * renaming and choosing a target, with banks of 128 snapshots plus the slots 128 and 129 behind
 * them. A test puts a value on the Fader, stores or edits through the instrument, then reads back
 * three places: the bank's marks and names, the values kept in the Fader's source variable, and
 * the steps in the ensemble's undo history. Questions to the user run through recorded messages,
 * so an answer must be queued before the call that asks. Operations called with false as their
 * step argument bypass the history, which lets tests prepare banks without disturbing step counts.
 */
#include "TInstr.h"

#include "InstrTestSupport_test.h"
#include "MessageRecorder.h"
#include "RealtimeScope.h"
#include "TModuleMem.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include "Common/Message_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessorn::testing::answerNextMessage;

// Copies the texts in recorded order, so one comparison with a list checks wording, number and
// order of the messages together.
std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& message : tessorn::testing::recordedMessages())
        texts.push_back(message.text);
    return texts;
}

// The root instrument of an ensemble with a Fader on its panel; snapshots are stored through the
// instrument's operations and the ensemble's history.
class SnapshotTest : public enstest::InstrTest {
protected:
    // The base fixture goes first, since the history and the Fader's parent belong to the ensemble
    // it prepares. Messages are cleared so that a test sees only its own. Inserting the Fader
    // leaves no undo step: tests below count their steps from 0.
    void SetUp() override {
        InstrTest::SetUp();
        tessorn::testing::clearRecordedMessages();
        History().SetLimit(200);
        fader = Insert(Top(), MT_Fader);
    }

    // Uses EXPECT because GoogleTest's ASSERT macros return without a value and so cannot stand in
    // a function that returns one. A failed creation is therefore reported, but the code runs on.
    TSModul* Insert(TSModul* parent, int type) {
        TSModul* module = parent->CreateModule(type);
        EXPECT_NE(module, nullptr);
        EXPECT_EQ(parent->InsertIntoParent(module), module);
        return module;
    }
    UndoManager& History() { return ensemble.GetUndoManager(); }
    TInstr& I() { return *Root(); }
    // The row must hold a bank. GetBank gives nullptr for an empty row, and this dereferences the
    // result unchecked.
    TSnapBank& Bank(int32_t row) { return *I().GetBank(row); }

    // The Fader at the value, then a store into the slot of the current bank.
    void StoreAt(int32_t slot, float value, const char* name = "Snap") {
        // The value has to be on the Fader before the store, which captures what the module holds
        // at that moment.
        fader->mpSrcVar->SetNormalizedValue(value, false);
        // The third argument true asks for a store that takes an undo step; with false the same
        // call leaves none. A failing ASSERT leaves only this helper, and the calling test
        // continues.
        ASSERT_EQ(I().StoreSnapshot(slot, TStr(name), true, 0), slot);
    }
    // The values lie with the module's source variable, addressed by bank row and slot, while the
    // bank itself keeps the used marks, names and instrument settings.
    float Stored(int32_t row, int32_t slot) { return fader->mpSrcVar->GetStoredValue(row, slot); }
    // Scans up to kSlots and not kSnapshots, so the slots 128 and 129 show up here although
    // CountUsedSnapshots leaves them out.
    std::vector<int32_t> UsedSlots(int32_t row) {
        std::vector<int32_t> used;
        for (int32_t slot = 0; slot < TSnapBank::kSlots; ++slot)
            if (Bank(row).mUsed[slot] != 0) used.push_back(slot);
        return used;
    }
    // Every slot 0..127 of the banks at the rows used through the direct store.
    void FillBanks(int32_t banks) {
        // Rows that already hold a bank are filled again; missing ones are added in ascending
        // order, and the ASSERT relies on a new bank landing in the lowest empty row.
        for (int32_t row = 0; row < banks; ++row) {
            if (I().GetBank(row) == nullptr) {
                ASSERT_EQ(I().AddSnapBank(false), row);
            }
            // The direct store writes into the current bank, so the row has to be selected before
            // its slots are filled.
            I().SelectSnapBank(I().GetBank(row), false);
            for (int32_t slot = 0; slot < TSnapBank::kSnapshots; ++slot)
                I().StoreSnapshotDirect(slot);
        }
        // Callers go on with row 0 as the current bank, however many were filled.
        I().SelectSnapBank(I().GetBank(0), false);
    }
    // No group is left open and the history holds exactly the steps given; a later edit is a step
    // of its own.
    void ExpectClosedHistory(int steps, const char* what) {
        // Uses a rename as a probe: inside a group left open it would not add a step of its own,
        // so the count would stay at steps. Slot 0 must not already be called "Later", because
        // renaming to the same name takes no step. The undo at the end puts name and count back,
        // so the helper can be called repeatedly with the same number.
        EXPECT_EQ(History().GetGroupDepth(), 0) << what;
        EXPECT_EQ(History().GetStepCount(), steps) << what;
        const TStr before = Bank(I().GetCurrentBankRow()).mSnapName[0];
        ASSERT_TRUE(I().RenameSnapshot(0, TStr("Later")));
        EXPECT_EQ(History().GetStepCount(), steps + 1) << what;
        History().Undo();
        EXPECT_EQ(Bank(I().GetCurrentBankRow()).mSnapName[0], before) << what;
        EXPECT_EQ(History().GetStepCount(), steps) << what;
    }

    TSModul* fader = nullptr;
};

TEST_F(SnapshotTest, UsedSlotQueriesCountOverTheBank) {
    StoreAt(2, 0.1f, "Lead");
    StoreAt(7, 0.2f);
    StoreAt(9, 0.3f);
    // The store left the captured values in slot 128.
    EXPECT_EQ(UsedSlots(0), (std::vector<int32_t>{2, 7, 9, 128}));
    // The used index is that of the last used slot at or before the one asked for. With 2, 7 and 9
    // used, slot 6 gives 0 because only slot 2 precedes it, 127 gives 2, and slot 0 gives -1 as
    // nothing used lies that low.
    struct Case {
        int32_t slot, usedIndex;
    } indexCases[] = {{-1, -1}, {0, -1}, {2, 0}, {6, 0}, {7, 1}, {9, 2}, {127, 2}, {128, 3}};
    for (const Case& c : indexCases)
        EXPECT_EQ(I().GetUsedIndex(c.slot), c.usedIndex) << c.slot;
    // The reverse lookup: index 2 leads to slot 9 and index 3 to the captured slot 128. An index
    // past the end, a negative one or a row without a bank gives -1.
    struct SlotCase {
        int32_t row, n, slot;
    } slotCases[] = {{0, 0, 2}, {0, 2, 9}, {0, 3, 128}, {0, 4, -1}, {0, 200, -1}, {0, -1, -1}, {1, 0, -1}};
    for (const SlotCase& c : slotCases)
        EXPECT_EQ(I().GetSlotOfUsedIndex(c.row, c.n), c.slot) << c.row << "/" << c.n;
    // Slot 128 is in use too, but only slots 0..127 count as snapshots.
    EXPECT_EQ(I().CountUsedSnapshots(0), 3);
    // Row 5 holds no bank, which the queries must answer like an empty one.
    EXPECT_EQ(I().CountUsedSnapshots(5), 0);
    EXPECT_EQ(I().GetUsedIndexInRow(5, 3), -1);
    // The search begins at slot 0 and finds the gap before the first used slot, not the place
    // after the last.
    EXPECT_EQ(I().FirstFreeSlot(), 0);
    EXPECT_STREQ(I().GetSnapshotName(2).GetText(), "Lead");
    // An unused slot within 0..127 has the placeholder name, whereas slots outside that range give
    // an empty text.
    EXPECT_STREQ(I().GetSnapshotName(3).GetText(), "<empty>");
    EXPECT_STREQ(I().GetSnapshotName(128).GetText(), "");
    EXPECT_STREQ(I().GetSnapshotName(-1).GetText(), "");
}

TEST_F(SnapshotTest, LabelsNameTheBankOnlyWhenThereAreSeveral) {
    StoreAt(3, 0.5f, "Lead");
    TStr label;
    // Labels count from 1, so slot 3 reads as 4, and row 0 becomes 1 once the bank is shown.
    I().FormatSnapshotLabel(0, 3, label);
    EXPECT_STREQ(label.GetText(), "4 - Lead");
    I().FormatSnapshotLabel(0, 4, label);
    EXPECT_STREQ(label.GetText(), "5 - <empty>");
    // The second bank changes the label of a snapshot that was not touched itself, so labels
    // formatted earlier go out of date when banks are added.
    ASSERT_EQ(I().AddSnapBank(true), 1);
    I().FormatSnapshotLabel(0, 3, label);
    EXPECT_STREQ(label.GetText(), "1: 4 - Lead");
    I().FormatSnapshotLabel(1, 0, label);
    EXPECT_STREQ(label.GetText(), "2: 1 - <empty>");
}

TEST_F(SnapshotTest, FreeSlotSearchOverTheBanks) {
    EXPECT_EQ(I().FindFreeSlotAnyBank(), 0);
    EXPECT_EQ(I().FindBankWithFreeSlot(), 0);
    FillBanks(1);
    // A result above 127 means that the current bank is full.
    EXPECT_EQ(I().FirstFreeSlot(), 129);
    EXPECT_EQ(I().FindFreeSlotAnyBank(), -1) << "an empty row comes first";
    EXPECT_EQ(I().FindBankWithFreeSlot(), -1);
    ASSERT_EQ(I().AddSnapBank(false), 1);
    I().SelectSnapBank(I().GetBank(1), false);
    // Bank 1 now has only slot 0 taken. The two results of 1 below mean different things: the
    // first is the free slot, the second the row of the bank that has it.
    I().StoreSnapshotDirect(0);
    EXPECT_EQ(I().FindFreeSlotAnyBank(), 1);
    EXPECT_EQ(I().FindBankWithFreeSlot(), 1);
    // With 16 full banks no row is left either. This is told apart as -2 from the -1 above, where
    // a new bank could still be added.
    FillBanks(16);
    EXPECT_EQ(I().FindFreeSlotAnyBank(), -2);
    EXPECT_EQ(I().FindBankWithFreeSlot(), -2);
    // Has to be a variable, because ChooseStoreTarget takes the slot by reference and can replace
    // it.
    int32_t slot = I().FirstFreeSlot();
    EXPECT_EQ(I().ChooseStoreTarget(slot, false), TInstr::kStoreCancelled);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No free snapshot in instrument."}));
}

TEST_F(SnapshotTest, ChoosingATargetWhenTheBankIsFull) {
    FillBanks(1);
    // Yes moves the slot to 0 of the new bank, and No leaves it at 129. The meaning of No depends
    // on the operation: a plain store is cancelled, while a moving one goes on and drops the last
    // snapshot.
    struct Case {
        bool moving;
        int answer;
        const char* question;
        int32_t mode, slot;
    } newBank[] = {
        {false, QX::GP::kResultYes, "No free snapshot in current bank! Create new Bank?",
         TInstr::kStoreNewBank, 0},
        {false, QX::GP::kResultNo, "No free snapshot in current bank! Create new Bank?",
         TInstr::kStoreCancelled, 129},
        {true, QX::GP::kResultYes, "No free snapshot in current bank! Move last snapshot to new Bank?",
         TInstr::kStoreNewBank, 0},
        {true, QX::GP::kResultNo, "No free snapshot in current bank! Move last snapshot to new Bank?",
         TInstr::kStoreDropLast, 129},
    };
    for (const Case& c : newBank) {
        tessorn::testing::clearRecordedMessages();
        // Must be queued before ChooseStoreTarget asks, as the question is answered within the
        // call.
        answerNextMessage(c.answer);
        int32_t slot = I().FirstFreeSlot();
        EXPECT_EQ(I().ChooseStoreTarget(slot, c.moving), c.mode) << c.question;
        EXPECT_EQ(slot, c.slot) << c.question;
        EXPECT_EQ(Messages(), (std::vector<std::string>{c.question}));
    }
    // Bank 1 gets one snapshot in slot 0, so its first free slot is 1, which the question words as
    // "Bank 2, snapshot 2". Row 0 is selected again because the question concerns the current,
    // full bank.
    ASSERT_EQ(I().AddSnapBank(false), 1);
    I().SelectSnapBank(I().GetBank(1), false);
    I().StoreSnapshotDirect(0);
    I().SelectSnapBank(I().GetBank(0), false);
    struct Named {
        bool moving;
        const char* question;
    } named[] = {{false, "No free snapshot in current bank! Store snapshot to Bank 2, snapshot 2?"},
                 {true, "No free snapshot in current bank! Move last snapshot to Bank 2, snapshot 2?"}};
    for (const Named& c : named) {
        tessorn::testing::clearRecordedMessages();
        answerNextMessage(QX::GP::kResultYes);
        // Set anew in each pass, since the call overwrites it with the free slot of the other
        // bank.
        int32_t slot = 129;
        EXPECT_EQ(I().ChooseStoreTarget(slot, c.moving), TInstr::kStoreOtherBank);
        EXPECT_EQ(slot, 1);
        EXPECT_EQ(Messages(), (std::vector<std::string>{c.question}));
    }
    // A slot within 0..127 is taken as it is, and a negative one cancels. No answer is queued for
    // either.
    int32_t inside = 5, negative = -1;
    EXPECT_EQ(I().ChooseStoreTarget(inside, false), TInstr::kStoreHere);
    EXPECT_EQ(I().ChooseStoreTarget(negative, false), TInstr::kStoreCancelled);
}

TEST_F(SnapshotTest, TheDirectStoreKeepsTheInstrumentSettingsWithTheSlot) {
    I().SetVoiceNumbers(8, 4, 2);
    I().SetUnisonSpread(0.25f);
    I().SetNoteShift(-5);
    I().SetTune(0.5f, false);
    fader->mpSrcVar->SetNormalizedValue(0.75f, false);
    EXPECT_EQ(I().StoreSnapshot(6, TStr("x"), false, 0), 6);
    // The settings go into arrays of the bank under the same slot number as the snapshot, here
    // index 6.
    const TSnapBank& bank = Bank(0);
    EXPECT_EQ(bank.mUsed[6], 1);
    EXPECT_EQ(bank.mUnisonVoices[6], 4);
    EXPECT_EQ(bank.mThirdVoiceCount[6], 2);
    EXPECT_FLOAT_EQ(bank.mUnisonSpread[6], 0.25f);
    EXPECT_EQ(bank.mInstrWord[6], -5);
    // What is kept is the effective tune, so the expectation asks the instrument for it instead of
    // repeating the 0.5 set above.
    EXPECT_FLOAT_EQ(bank.mTune[6], I().GetEffectiveTune());
    EXPECT_EQ(I().mCurrentSnapshotSlot, 6);
    EXPECT_EQ(I().mChanged, 0);
    EXPECT_EQ(History().GetStepCount(), 0) << "the direct store leaves no step";
    // A negative slot is refused with -1, whatever negative number was passed.
    EXPECT_EQ(I().StoreSnapshot(-3, TStr("x"), false, 0), -1);
}

TEST_F(SnapshotTest, InsertingMovesTheFollowingSnapshotsUp) {
    // Slots 0..5 receive 0.1 to 0.6, so that each value tells which slot it came from.
    for (int32_t slot = 0; slot <= 5; ++slot)
        StoreAt(slot, 0.1f * static_cast<float>(slot + 1));
    fader->mpSrcVar->SetNormalizedValue(0.9f, false);
    const int steps = History().GetStepCount();
    int32_t slot = 3;
    // The choice is made with moving set, because an insert pushes snapshots up; slot 3 lies in
    // the bank and stays 3.
    ASSERT_EQ(I().ChooseStoreTarget(slot, true), TInstr::kStoreHere);
    EXPECT_EQ(I().InsertSnapshot(slot, TStr("New")), 3);
    // The old slot 3 with 0.4 has moved to 4 and the last one from 5 to 6, while slots 0..2 keep
    // their values.
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.9f, 0.4f, 0.5f, 0.6f};
    for (int32_t s = 0; s < 7; ++s)
        EXPECT_NEAR(Stored(0, s), expected[s], 0.01f) << s;
    EXPECT_EQ(I().CountUsedSnapshots(0), 7);
    // Moving three snapshots and storing the new one make a single step, so one undo has to put
    // all of it back.
    EXPECT_EQ(History().GetStepCount(), steps + 1);
    EXPECT_EQ(History().GetUndoName(), "Insert Snapshot");
    History().Undo();
    EXPECT_EQ(I().CountUsedSnapshots(0), 6);
    for (int32_t s = 0; s < 6; ++s)
        EXPECT_NEAR(Stored(0, s), 0.1f * static_cast<float>(s + 1), 0.01f) << s;
    History().Redo();
    for (int32_t s = 0; s < 7; ++s)
        EXPECT_NEAR(Stored(0, s), expected[s], 0.01f) << "redo " << s;
}

TEST_F(SnapshotTest, CompressingKeepsTheOrder) {
    StoreAt(2, 0.2f);
    StoreAt(7, 0.7f);
    StoreAt(9, 0.9f);
    EXPECT_TRUE(I().CompressSnapshots());
    // The snapshots close up to 0, 1 and 2 in their old order; the captured slot 128 does not take
    // part.
    EXPECT_EQ(UsedSlots(0), (std::vector<int32_t>{0, 1, 2, 128}));
    EXPECT_NEAR(Stored(0, 0), 0.2f, 0.01f);
    EXPECT_NEAR(Stored(0, 1), 0.7f, 0.01f);
    EXPECT_NEAR(Stored(0, 2), 0.9f, 0.01f);
    EXPECT_EQ(History().GetUndoName(), "Compress SnapShots");
    // A second run finds no gap and must leave no step either, as the undo below is expected to
    // reach the first run.
    EXPECT_FALSE(I().CompressSnapshots()) << "nothing left to move";
    History().Undo();
    EXPECT_EQ(UsedSlots(0), (std::vector<int32_t>{2, 7, 9, 128}));
    History().Redo();
    EXPECT_EQ(UsedSlots(0), (std::vector<int32_t>{0, 1, 2, 128}));
    EXPECT_NEAR(Stored(0, 1), 0.7f, 0.01f);
}

TEST_F(SnapshotTest, InitDeletesEverySnapshotOfTheBank) {
    StoreAt(0, 0.2f);
    StoreAt(4, 0.4f);
    I().InitSnapshots();
    EXPECT_EQ(I().CountUsedSnapshots(0), 0);
    EXPECT_EQ(History().GetUndoName(), "Init Snapshots");
    // Deleting both snapshots was one step, and undoing it must bring back the stored values along
    // with the used marks.
    History().Undo();
    EXPECT_EQ(I().CountUsedSnapshots(0), 2);
    EXPECT_NEAR(Stored(0, 4), 0.4f, 0.01f);
}

TEST_F(SnapshotTest, EveryGroupEndsOnTheEarlyReturns) {
    // A store above 127 answered No stores nothing.
    answerNextMessage(QX::GP::kResultNo);
    // The refused store hands back the slot it was given, so the return value alone does not show
    // that something was stored.
    EXPECT_EQ(I().StoreSnapshot(129, TStr("x"), true, 0), 129);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No free snapshot in Bank! Create new Bank?"}));
    EXPECT_EQ(I().CountUsedSnapshots(0), 0);
    EXPECT_EQ(I().GetBank(1), nullptr);
    ExpectClosedHistory(0, "store answered No");

    // Fills all 16 rows, so that each case below runs into the failure to add a bank.
    FillBanks(16);
    const int steps = History().GetStepCount();
    // The lambdas capture nothing and thus convert to plain function pointers; they get the
    // instrument as their argument.
    struct Case {
        const char* what;
        void (*run)(TInstr&);
    } cases[] = {
        {"store without a free bank",
         [](TInstr& i) {
             // Yes takes the store past its question and on to the missing bank.
             answerNextMessage(QX::GP::kResultYes);
             i.StoreSnapshot(129, TStr("x"), true, 0);
         }},
        {"create bank", [](TInstr& i) { EXPECT_EQ(i.CreateSnapBank(), -1); }},
        {"clone bank", [](TInstr& i) { i.CloneSnapBank(); }},
        {"insert moving into a new bank",
         [](TInstr& i) {
             // Setting the mode by hand takes the insert straight to the new-bank path, without a
             // preceding choice.
             i.mStoreMode = TInstr::kStoreNewBank;
             EXPECT_EQ(i.InsertSnapshot(3, TStr("x")), 0);
         }},
        {"append into a new bank",
         [](TInstr& i) {
             i.mStoreMode = TInstr::kStoreNewBank;
             EXPECT_EQ(i.AppendSnapshot(3, TStr("x")), 0);
         }},
    };
    for (const Case& c : cases) {
        tessorn::testing::clearRecordedMessages();
        c.run(I());
        // Compares only the last message, because the store case records its question first.
        EXPECT_EQ(Messages().back(), "No free bank in instrument.") << c.what;
        // The mode must fall back after a failure, or the next insert or append would still aim at
        // a new bank.
        EXPECT_EQ(I().mStoreMode, TInstr::kStoreHere) << c.what;
        ExpectClosedHistory(steps, c.what);
    }
}

TEST_F(SnapshotTest, ANewBankTakesTheFirstEmptyRow) {
    ASSERT_EQ(I().AddSnapBank(true), 1);
    ASSERT_EQ(I().AddSnapBank(true), 2);
    ASSERT_EQ(I().AddSnapBank(true), 3);
    // Selecting and deleting row 2 leaves a gap between rows 1 and 3. The banks behind it do not
    // move down.
    I().SelectSnapBank(I().GetBank(2), true);
    I().DeleteSnapBank(I().GetBank(2));
    ASSERT_EQ(I().GetBank(2), nullptr);
    EXPECT_EQ(I().GetBankCount(), 3);
    // The gap is filled before row 4 is used. The name follows the row and not the number of
    // banks: row 2 gives "Bank 3".
    EXPECT_EQ(I().CreateSnapBank(), 2);
    EXPECT_STREQ(Bank(2).mName.GetText(), "Bank 3");
    EXPECT_EQ(Bank(2).mRow, 2);
    EXPECT_EQ(I().GetCurrentBankRow(), 2);
    // The modules need storage for the new row as well, not just the bank object.
    EXPECT_TRUE(fader->mpSrcVar->HasSnapshotArray(2));
    EXPECT_EQ(History().GetUndoName(), "Create New Snap Bank");
    History().Undo();
    EXPECT_EQ(I().GetBank(2), nullptr);
    // Checks only that the removed row is no longer current.
    EXPECT_NE(I().GetCurrentBankRow(), 2);
    History().Redo();
    EXPECT_EQ(I().GetCurrentBankRow(), 2);
    EXPECT_NE(I().GetBank(2), nullptr);
}

TEST_F(SnapshotTest, DeletingTheCurrentBankSelectsTheNextAndUndoRestoresIt) {
    // Adding a bank does not select it, so the two stores below still go into row 0.
    ASSERT_EQ(I().AddSnapBank(true), 1);
    StoreAt(4, 0.4f, "Four");
    StoreAt(5, 0.5f, "Five");
    ASSERT_EQ(I().mCurrentSnapshotBankRow, 0);
    I().DeleteSnapBank(I().GetBank(0));
    EXPECT_EQ(I().GetBank(0), nullptr);
    // Bank 1 keeps its row; only the selection moves, and the current snapshot becomes slot 0 of
    // that bank.
    EXPECT_EQ(I().GetCurrentBankRow(), 1);
    EXPECT_EQ(I().mCurrentSnapshotBankRow, 1);
    EXPECT_EQ(I().mCurrentSnapshotSlot, 0);
    EXPECT_EQ(I().GetBankCount(), 1);
    EXPECT_EQ(History().GetUndoName(), "Delete Snap Bank");
    EXPECT_EQ(History().GetGroupDepth(), 0);

    // Deleting must have kept the whole bank for the undo: row, name, snapshot names, used marks
    // including 128, and the values held by the Fader.
    History().Undo();
    ASSERT_NE(I().GetBank(0), nullptr);
    EXPECT_STREQ(Bank(0).mName.GetText(), "Bank 1");
    EXPECT_EQ(Bank(0).mRow, 0);
    EXPECT_EQ(UsedSlots(0), (std::vector<int32_t>{4, 5, 128}));
    EXPECT_STREQ(Bank(0).mSnapName[5].GetText(), "Five");
    EXPECT_NEAR(Stored(0, 4), 0.4f, 0.01f);
    EXPECT_EQ(I().GetCurrentBankRow(), 0);
    EXPECT_EQ(I().GetBankCount(), 2);
    History().Redo();
    EXPECT_EQ(I().GetBank(0), nullptr);
    EXPECT_EQ(I().GetCurrentBankRow(), 1);
}

TEST_F(SnapshotTest, TheLastBankStays) {
    StoreAt(1, 0.3f);
    const int steps = History().GetStepCount();
    // The refusal shows its message and returns without a step, which the closed-history check
    // confirms.
    I().DeleteSnapBank(I().GetBank(0));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"You must not remove your last Bank."}));
    EXPECT_NE(I().GetBank(0), nullptr);
    EXPECT_EQ(I().CountUsedSnapshots(0), 1);
    ExpectClosedHistory(steps, "last bank");
}

TEST_F(SnapshotTest, ACloneCopiesTheCapturedSlotsToo) {
    StoreAt(0, 0.25f, "First");
    // Another value than the 0.25 in slot 0, so a clone that mixed up the two slots would be
    // noticed.
    fader->mpSrcVar->SetNormalizedValue(0.6f, false);
    I().StoreSnapshotDirect(TInstr::kSpareSlot);
    ASSERT_EQ(UsedSlots(0), (std::vector<int32_t>{0, 128, 129}));
    I().CloneSnapBank();
    ASSERT_NE(I().GetBank(1), nullptr);
    EXPECT_EQ(I().GetCurrentBankRow(), 1);
    EXPECT_EQ(UsedSlots(1), (std::vector<int32_t>{0, 128, 129}));
    EXPECT_STREQ(Bank(1).mSnapName[0].GetText(), "First");
    // Compared against the source bank without the wider tolerance used elsewhere, because a clone
    // copies the values as they are.
    for (int32_t slot : {0, 128, 129})
        EXPECT_FLOAT_EQ(Stored(1, slot), Stored(0, slot)) << slot;
    EXPECT_EQ(History().GetUndoName(), "Clone Bank");
    History().Undo();
    EXPECT_EQ(I().GetBank(1), nullptr);
    EXPECT_EQ(I().GetCurrentBankRow(), 0);
    History().Redo();
    EXPECT_EQ(UsedSlots(1), (std::vector<int32_t>{0, 128, 129}));
}

TEST_F(SnapshotTest, SelectingCarriesTheCapturedValuesAlong) {
    StoreAt(2, 0.2f);
    ASSERT_EQ(I().AddSnapBank(true), 1);
    I().SelectSnapBank(I().GetBank(1), true);
    EXPECT_EQ(I().GetCurrentBankRow(), 1);
    // The new bank holds no snapshots of its own; only the captured slot comes over from the bank
    // left behind.
    EXPECT_EQ(UsedSlots(1), (std::vector<int32_t>{128}));
    EXPECT_FLOAT_EQ(Stored(1, 128), Stored(0, 128));
    EXPECT_EQ(History().GetUndoName(), "Select Snap Bank");
    History().Undo();
    EXPECT_EQ(I().GetCurrentBankRow(), 0);
    // Undoing the selection must also take back the mark of slot 128 in the bank that was
    // selected.
    EXPECT_EQ(UsedSlots(1), std::vector<int32_t>{});
}

TEST_F(SnapshotTest, TheDirectSelectionLeavesItsRedrawsToTheTimer) {
    TSModul* snapshot = Insert(Top(), MT_Snapshot);
    StoreAt(0, 0.1f);
    ASSERT_EQ(I().AddSnapBank(false), 1);
    EXPECT_GT(snapshot->mpSrcVar->mValue, 0.0f) << "the Snapshot module shows the stored snapshot";
    // Takes the flags left by the insert and the store, so that the checks below see what the
    // selection itself requests.
    Top()->TakePanelRefresh();
    snapshot->TakePanelRefresh();
    {
        // The block ends the realtime scope right after the selection, so the test assertions,
        // which may allocate, run outside it.
        TRealtimeScope audioThread;
        I().SelectSnapBank(I().GetBank(1), false);
    }
    EXPECT_EQ(I().GetCurrentBankRow(), 1);
    ASSERT_NE(fader->mpSrcVar->GetCurrentSnapValues(), nullptr);
    // Nothing was stored in row 1, so its first value is still the unset marker. Reading row 0
    // here would give the 0.1 instead.
    EXPECT_EQ(fader->mpSrcVar->GetCurrentSnapValues()[0], fader->mpSrcVar->UnsetMarker())
        << "row 1 is current";
    EXPECT_FLOAT_EQ(snapshot->mpSrcVar->mValue, 0.0f) << "the current snapshot lies in another bank";
    EXPECT_NE(Top()->TakePanelRefresh() & TInstr::kPanelUpdateSettings, 0);
    EXPECT_NE(snapshot->TakePanelRefresh() & 1024, 0);
    EXPECT_EQ(History().GetStepCount(), 1) << "only the store";
}

TEST_F(SnapshotTest, DifferenceFromTheStoredSnapshot) {
    // The XY has two source variables; changing only the second shows that the comparison covers
    // both.
    TSModul* xy = Insert(Top(), MT_XY);
    fader->mpSrcVar->SetNormalizedValue(0.2f, false);
    xy->mpSrcVar->SetNormalizedValue(0.3f, false);
    xy->mpSrcVar2->SetNormalizedValue(0.4f, false);
    ASSERT_EQ(I().StoreSnapshot(0, TStr("x"), true, 0), 0);
    EXPECT_FALSE(I().IsSnapshotDifferent(0, 0));
    EXPECT_FALSE(I().IsSnapshotDifferent(0, 1)) << "unused slot";
    xy->mpSrcVar2->SetNormalizedValue(0.9f, false);
    EXPECT_TRUE(I().IsSnapshotDifferent(0, 0)) << "the Y of the XY";
    // Puts Y back first, so that the last check depends on the Fader alone.
    xy->mpSrcVar2->SetNormalizedValue(0.4f, false);
    fader->mpSrcVar->SetNormalizedValue(0.8f, false);
    EXPECT_TRUE(I().IsSnapshotDifferent(0, 0));
}

TEST_F(SnapshotTest, SnapshotIdsAreListedNewestFirst) {
    I().RegisterSnapshotId(10003, 10020);
    I().RegisterSnapshotId(10004, 10021);
    // 10020 is already listed, so this pair is not added and the earlier one with 10003 stays.
    I().RegisterSnapshotId(10009, 10020);
    const std::vector<std::pair<int32_t, int32_t>> expected{{10004, 10021}, {10003, 10020}};
    EXPECT_EQ(I().GetSnapshotIds(), expected);
}

TEST_F(SnapshotTest, TheNewNameCountsOnFromTheCurrentSnapshot) {
    // A number at the end of the name is raised by one, otherwise " 1" is appended. Leading zeros
    // are not kept: "X00" gives "X1". A name made of digits alone is not counted on, so "7"
    // becomes "7 1".
    struct Case {
        const char* current;
        const char* offered;
    } cases[] = {{"", "Snap 1"}, {"Lead", "Lead 1"}, {"Lead 9", "Lead 10"}, {"Pad09", "Pad10"},
                 {"7", "7 1"},   {"A99", "A100"},    {"X00", "X1"}};
    EXPECT_STREQ(I().NewSnapshotName().GetText(), "Snap 1");
    int32_t slot = 0;
    for (const Case& c : cases) {
        // The store makes the snapshot current, and the next name is derived from the current one.
        ASSERT_EQ(I().StoreSnapshot(slot, TStr(c.current), true, 0), slot);
        EXPECT_STREQ(I().NewSnapshotName().GetText(), c.offered) << c.current;
        ++slot;
    }
}

TEST_F(SnapshotTest, RenamingTakesAStepOnlyForANewName) {
    StoreAt(0, 0.5f, "Lead");
    const int steps = History().GetStepCount();
    // An unchanged name counts as success although nothing is recorded.
    EXPECT_TRUE(I().RenameSnapshot(0, TStr("Lead")));
    EXPECT_EQ(History().GetStepCount(), steps);
    EXPECT_TRUE(I().RenameSnapshot(0, TStr("Bass")));
    EXPECT_STREQ(Bank(0).mSnapName[0].GetText(), "Bass");
    EXPECT_EQ(History().GetStepCount(), steps + 1);
    // Slot 128 lies outside the snapshots that can be named. The refusal leaves no step, so the
    // undo below takes back "Bass".
    EXPECT_FALSE(I().RenameSnapshot(128, TStr("x")));
    History().Undo();
    EXPECT_STREQ(Bank(0).mSnapName[0].GetText(), "Lead");
    History().Redo();
    EXPECT_STREQ(Bank(0).mSnapName[0].GetText(), "Bass");
}

} // namespace
