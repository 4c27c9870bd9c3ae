#include "SendTerminalCommands.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "FloatToInt.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using edittest::EditStructure;

namespace sendterminaltest {

using Entries = std::vector<std::pair<std::string, int32_t>>; // label and state, in list order

// Sends and Receives created through the history; undoing and redoing their creations enters them
// into the instrument's send map and receive list, as when an ensemble is edited.
struct Terminals : EditStructure {
    Terminals(int sends, int receives) {
        for (int i = 0; i < sends; ++i)
            send.push_back(Create(MT_Send));
        for (int i = 0; i < receives; ++i)
            receive.push_back(Create(MT_Receive));
        const int steps = sends + receives;
        for (int i = 0; i < steps; ++i)
            ensemble.Undo();
        for (int i = 0; i < steps; ++i)
            ensemble.Redo();
    }

    // Records the entry of Send s in Receive r at the index with the state.
    void EnQueue(int r, int s, int32_t index, int32_t state) {
        undo().Execute(std::make_unique<EnQueueSendTerminalCommand>(receive[r], send[s], index, state));
    }
    void DeQueue(int r, int s) {
        undo().Execute(std::make_unique<DeQueueSendTerminalCommand>(receive[r], send[s]));
    }

    Entries List(int r) const {
        Entries entries;
        for (const auto& entry : receive[r]->GetReceiveList()->mEntries)
            entries.emplace_back(entry.label.GetText(), entry.state);
        return entries;
    }
    std::string Name(int s) const { return send[s]->mName.GetText(); }

    std::vector<TSModul*> send;
    std::vector<TSModul*> receive;
};

int ReceivePosition(const TSModul* control) {
    return control->mpSrcVar->ValueToMidi(control->mpSrcVar->mValue);
}

} // namespace sendterminaltest

using sendterminaltest::Entries;
using sendterminaltest::ReceivePosition;
using sendterminaltest::Terminals;

TEST(SendTerminalCommands, EnQueueEntersTheLabelAtItsIndexWithItsStateAndUndoTakesItOut) {
    const struct Case {
        int32_t index;
        int32_t state;
        int at; // where Send 2 stands after the entry
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 2}, {2, 0, 2}};
    for (const Case& c : cases) {
        Terminals t(3, 1);
        ASSERT_NE(t.receive[0]->GetReceiveList(), nullptr);
        t.EnQueue(0, 0, 0, 1);
        t.EnQueue(0, 1, 1, 1);
        const Entries before = t.List(0);
        ASSERT_EQ(before, (Entries{{t.Name(0), 1}, {t.Name(1), 1}}));

        t.EnQueue(0, 2, c.index, c.state);
        Entries entered = before;
        entered.insert(entered.begin() + c.at, {t.Name(2), c.state});
        EXPECT_EQ(t.List(0), entered) << "index " << c.index << ", state " << c.state;
        t.ensemble.Undo();
        EXPECT_EQ(t.List(0), before) << "index " << c.index << ", state " << c.state;
        t.ensemble.Redo();
        EXPECT_EQ(t.List(0), entered) << "index " << c.index << ", state " << c.state;
    }
}

// A shown entry entered behind the selected one keeps the selection on its Send: the position
// counts from the end of the list. The first Do keeps that new position; only a removal undone
// writes the recorded values back.
TEST(SendTerminalCommands, EnQueueMovesThePositionWithTheList) {
    Terminals t(3, 1);
    t.EnQueue(0, 0, 0, 1);
    t.EnQueue(0, 1, 1, 1);
    TSModul* receive = t.receive[0];
    receive->SetControlStep(1, false, true); // the last shown entry: Send 1
    t.EnQueue(0, 2, 2, 1);
    EXPECT_EQ(ReceivePosition(receive), 2) << "still the entry of Send 1, now second from the end";
    t.ensemble.Undo();
    EXPECT_EQ(ReceivePosition(receive), 1);
    // An entry that is not shown moves no position.
    t.EnQueue(0, 2, 2, 0);
    EXPECT_EQ(ReceivePosition(receive), 1);
}

TEST(SendTerminalCommands, DeQueueUndoneReentersAtTheSameIndexAndStateWithTheRecordedValues) {
    const struct Case {
        int send;     // the Send whose entry leaves
        int position; // the position after the removal
    } cases[] = {{0, 0}, {1, 2}, {2, 3}};
    for (const Case& c : cases) {
        Terminals t(3, 1);
        t.EnQueue(0, 0, 0, 1);
        t.EnQueue(0, 1, 1, 0);
        t.EnQueue(0, 2, 2, 1);
        t.EnQueue(0, 1, 1, 1); // listed already: nothing changes
        TSModul* receive = t.receive[0];
        // Position 2 selects the first of the two shown entries (Send 0); slot 5 of bank 0 stores
        // it, slot 6 stores position 1.
        receive->SetControlStep(2, false, true);
        TSrcVar* source = receive->mpSrcVar;
        source->SelectSnapshotArray(0);
        float* bank = source->GetSnapshotArray(0);
        ASSERT_NE(bank, nullptr);
        bank[5] = source->MidiToValue(2);
        bank[6] = source->MidiToValue(1);
        const std::vector<float> stored(bank, bank + TSrcVar::kSlots);
        const Entries before = t.List(0);
        ASSERT_EQ(before, (Entries{{t.Name(0), 1}, {t.Name(1), 0}, {t.Name(2), 1}}));

        t.DeQueue(0, c.send);
        Entries removed = before;
        removed.erase(removed.begin() + c.send);
        EXPECT_EQ(t.List(0), removed) << "Send " << c.send;
        if (c.send == 0) {
            EXPECT_EQ(ReceivePosition(receive), 0) << "the selected entry left";
        } else if (c.send == 1) {
            EXPECT_EQ(ReceivePosition(receive), 2) << "a hidden entry moves no position";
            EXPECT_EQ(std::vector<float>(bank, bank + TSrcVar::kSlots), stored);
        } else {
            EXPECT_EQ(ReceivePosition(receive), 1) << "Send 0 is now the last shown entry";
        }

        t.ensemble.Undo();
        EXPECT_EQ(t.List(0), before) << "Send " << c.send;
        EXPECT_EQ(ReceivePosition(receive), 2) << "Send " << c.send;
        EXPECT_EQ(std::vector<float>(bank, bank + TSrcVar::kSlots), stored) << "Send " << c.send;
        t.ensemble.Redo();
        EXPECT_EQ(t.List(0), removed) << "Send " << c.send;
    }
}

TEST(SendTerminalCommands, DeQueueOfAnUnlistedSendChangesNothingDoneOrUndone) {
    Terminals t(3, 1);
    t.EnQueue(0, 0, 0, 1);
    t.EnQueue(0, 1, 1, 1);
    TSModul* receive = t.receive[0];
    receive->SetControlStep(2, false, true);
    const Entries before = t.List(0);

    DeQueueSendTerminalCommand probe(receive, t.send[2]);
    EXPECT_EQ(probe.GetIndex(), -1);
    t.DeQueue(0, 2);
    EXPECT_EQ(t.List(0), before);
    EXPECT_EQ(ReceivePosition(receive), 2);
    t.ensemble.Undo();
    EXPECT_EQ(t.List(0), before);
    EXPECT_EQ(ReceivePosition(receive), 2);

    DeQueueSendTerminalCommand listed(receive, t.send[1]);
    EXPECT_EQ(listed.GetIndex(), 1);
    EXPECT_EQ(listed.GetEntryState(), 1);
    EXPECT_EQ(listed.GetName(), "DeQueue Send Terminal");
}

// Receive 0 lists Send 1 and Send 0 and listens to Send 0; Receive 1 lists only Send 1: its first
// entry stays when Send 0 is renamed.
TEST(SendTerminalCommands, RenameRenamesTheSendAndTheEntriesThatShowItsLabel) {
    Terminals t(2, 2);
    t.EnQueue(0, 1, 0, 1);
    t.EnQueue(0, 0, 1, 1);
    t.EnQueue(1, 1, 0, 1);
    TSModul* listening = t.receive[0];
    for (int p = 0; p <= 2 && listening->mSendName != t.send[0]->mName; ++p)
        listening->SetControlStep(p, false, true);
    ASSERT_EQ(listening->mSendName, t.send[0]->mName);
    const std::string old = t.Name(0);
    const std::string other = t.Name(1);
    const std::string otherSelected = t.receive[1]->mSendName.GetText();
    ASSERT_NE(old, "Lead");

    t.undo().Execute(std::make_unique<RenameSendTerminalLabelCommand>(t.send[0], "Lead"));
    EXPECT_EQ(t.Name(0), "Lead");
    EXPECT_EQ(t.List(0), (Entries{{other, 1}, {"Lead", 1}}));
    EXPECT_EQ(std::string(listening->mSendName.GetText()), "Lead");
    EXPECT_EQ(t.List(1), (Entries{{other, 1}})) << "a Receive without the old label keeps its entries";
    EXPECT_EQ(std::string(t.receive[1]->mSendName.GetText()), otherSelected);

    t.ensemble.Undo();
    EXPECT_EQ(t.Name(0), old);
    EXPECT_EQ(t.List(0), (Entries{{other, 1}, {old, 1}}));
    EXPECT_EQ(std::string(listening->mSendName.GetText()), old);
    EXPECT_EQ(t.List(1), (Entries{{other, 1}}));
    t.ensemble.Redo();
    EXPECT_EQ(t.Name(0), "Lead");
    EXPECT_EQ(t.List(0), (Entries{{other, 1}, {"Lead", 1}}));
}

TEST(SendTerminalCommands, ReceiveEntryOperationsAnswerWhetherTheListChanged) {
    Terminals t(2, 1);
    TSModul* receive = t.receive[0];
    const struct Case {
        const char* what;
        TSModul* module;
        int send;
        int index;
        int result;
    } inserts[] = {
        {"index beyond the list", receive, 0, 1, 0},
        {"negative index", receive, 0, -1, 0},
        {"entered", receive, 0, 0, 1},
        {"listed already", receive, 0, 0, 0},
        {"no Receive", t.send[1], 0, 0, 0},
    };
    for (const Case& c : inserts)
        EXPECT_EQ(c.module->InsertReceiveEntry(t.send[c.send], c.index, 1), c.result) << c.what;
    EXPECT_EQ(t.List(0), (Entries{{t.Name(0), 1}}));

    EXPECT_EQ(receive->RemoveReceiveEntry(t.send[1]), 0) << "not listed";
    EXPECT_EQ(t.List(0), (Entries{{t.Name(0), 1}}));
    EXPECT_EQ(receive->RemoveReceiveEntry(t.send[0]), 1);
    EXPECT_TRUE(t.List(0).empty());
}

// Entries A B C D, all on: positions 4 (A) to 1 (D). Switching one entry off or on again keeps the
// Receive on the Send it listened to; switching off that Send's own entry selects "Off". Undo gives
// back the position and the snapshot positions.
TEST(SendTerminalCommands, SwitchingAnEntryKeepsTheSelectedSend) {
    const struct Case {
        const char* what;
        int selected; // the Send listened to before
        int entry;    // the entry switched
        int32_t use;
        int listened;  // the Send listened to after; -1 "Off"
        int32_t shown; // the positions after
    } cases[] = {
        {"off before the selected one", 2, 0, 0, 2, 3}, {"off after the selected one", 1, 3, 0, 1, 3},
        {"off the selected one", 1, 1, 0, -1, 3},       {"off the first, the last selected", 3, 0, 0, 3, 3},
        {"on again, unchanged", 1, 1, 1, 1, 4},
    };
    for (const Case& c : cases) {
        Terminals t(4, 1);
        for (int s = 0; s < 4; ++s)
            t.EnQueue(0, s, s, 1);
        TSModul* receive = t.receive[0];
        receive->SetControlStep(4 - c.selected, false, true);
        ASSERT_EQ(receive->mSendName, t.send[c.selected]->mName) << c.what;
        TSrcVar* source = receive->mpSrcVar;
        source->SelectSnapshotArray(0);
        float* bank = source->GetSnapshotArray(0);
        ASSERT_NE(bank, nullptr);
        bank[3] = source->MidiToValue(4 - c.selected); // a snapshot of the same Send
        const std::vector<float> stored(bank, bank + TSrcVar::kSlots);

        t.undo().Execute(std::make_unique<ReceiveTerminalUseCommand>(receive, c.entry, c.use));
        EXPECT_EQ(source->GetNumEntries(), c.shown) << c.what;
        const TStr expected = c.listened < 0 ? TStr(kNoSendName) : t.send[c.listened]->mName;
        EXPECT_EQ(receive->mSendName, expected) << c.what;
        // The snapshot names the same Send as the position does.
        const int32_t snapped = TruncToInt(bank[3] * static_cast<float>(c.shown) + 0.5f);
        EXPECT_EQ(snapped, ReceivePosition(receive)) << c.what;

        t.ensemble.Undo();
        EXPECT_EQ(source->GetNumEntries(), 4) << c.what;
        EXPECT_EQ(receive->mSendName, t.send[c.selected]->mName) << c.what;
        EXPECT_EQ(std::vector<float>(bank, bank + TSrcVar::kSlots), stored) << c.what;
    }
}

// The value source's positions are the entries the panel shows: switched on and usable, not the
// instrument's Sends.
TEST(SendTerminalCommands, TheReceivesPositionsAreItsShownEntries) {
    Terminals t(4, 1);
    TSModul* receive = t.receive[0];
    EXPECT_EQ(receive->mpSrcVar->GetNumEntries(), 0) << "a Receive listing no Send";
    t.EnQueue(0, 0, 0, 1);
    t.EnQueue(0, 1, 1, 0);
    t.EnQueue(0, 2, 2, 1);
    EXPECT_EQ(receive->mpSrcVar->GetNumEntries(), 2);
    receive->GetReceiveList()->SetUse(2, 0);
    EXPECT_EQ(receive->mpSrcVar->GetNumEntries(), 1) << "an entry that cannot feed the Receive";
    // Position 1 is the last shown entry: Send 0, the only one.
    receive->SetControlStep(1, false, true);
    EXPECT_EQ(receive->mSendName, t.send[0]->mName);
}

TEST(SendTerminalCommands, UseAndMoveCommandsNoteTheirEntryAndIgnoreOthers) {
    Terminals t(3, 1);
    for (int s = 0; s < 3; ++s)
        t.EnQueue(0, s, s, s == 1 ? 0 : 1);
    TSModul* receive = t.receive[0];
    const Entries before = t.List(0);
    const struct Case {
        int32_t index;
        int32_t oldUse;
    } notes[] = {{0, 1}, {1, 0}, {3, 0}, {-1, 0}};
    for (const Case& c : notes) {
        ReceiveTerminalUseCommand command(receive, c.index, 1);
        EXPECT_EQ(command.GetOldUse(), c.oldUse) << c.index;
        EXPECT_EQ(command.GetName(), "Change Use Send Terminal value");
    }
    t.undo().Execute(std::make_unique<ReceiveTerminalUseCommand>(receive, 7, 0));
    EXPECT_EQ(t.List(0), before);

    t.undo().Execute(std::make_unique<ReceiveTerminalUpDownCommand>(receive, 0, 2));
    EXPECT_EQ(t.List(0), (Entries{{t.Name(0), 1}, {t.Name(2), 1}, {t.Name(1), 0}}));
    t.ensemble.Undo();
    EXPECT_EQ(t.List(0), before);
    t.undo().Execute(std::make_unique<ReceiveTerminalUpDownCommand>(receive, 1, 0));
    EXPECT_EQ(t.List(0), (Entries{{t.Name(1), 0}, {t.Name(0), 1}, {t.Name(2), 1}}));
    t.undo().Execute(std::make_unique<ReceiveTerminalUpDownCommand>(receive, 1, 2));
    EXPECT_EQ(t.List(0), (Entries{{t.Name(1), 0}, {t.Name(0), 1}, {t.Name(2), 1}})) << "no entry below";
    EXPECT_EQ(ReceiveTerminalUpDownCommand(receive, 0, 1).GetName(), "Move Entry Up");
    EXPECT_EQ(ReceiveTerminalUpDownCommand(receive, 1, 1).GetName(), "Move Entry Down");
}

// Receives read from records older than their list of Sends listened to every Send of their
// instrument: once the instrument is read they list them all, switched on, in id order, and the
// stored position names the same Send as before. Newer records, Receives made here and lists read
// with entries keep what they have.
TEST(SendTerminalCommands, ReceivesOfOldRecordsListEverySendOfTheirInstrument) {
    const struct Case {
        int32_t version;
        bool readEntry;
        size_t entries;
    } cases[] = {{335, false, 3}, {200, false, 3}, {336, false, 0}, {0, false, 0}, {335, true, 1}};
    for (const Case& c : cases) {
        Terminals t(3, 1);
        TSModul* receive = t.receive[0];
        ReceiveTerminalCtrlData* list = receive->GetReceiveList();
        if (c.readEntry) list->AppendEntry(1, t.send[2]->mName);
        receive->mFileVersion = c.version;
        receive->mpSrcVar->mValue = 2.0f / 3.0f; // position 2 of the three Sends
        receive->mpInstr->ListSendsForOldReceives();
        ASSERT_EQ(list->mEntries.size(), c.entries) << c.version;
        if (c.entries != 3) continue;
        for (int32_t n = 0; n < 3; ++n) {
            EXPECT_EQ(list->GetLabel(n), receive->mpInstr->GetSendByIndex(n)->mName) << n;
            EXPECT_EQ(list->GetState(n), 1) << n;
        }
        EXPECT_EQ(receive->mSendName, receive->mpInstr->GetSendByIndex(1)->mName) << c.version;
    }
}
