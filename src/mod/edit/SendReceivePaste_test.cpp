#include "SendReceivePaste.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "SendTerminalCommands.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include "Common/Message_GP.h"
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using edittest::EditStructure;

namespace sendreceivepastetest {

using Entries = std::vector<std::pair<std::string, int32_t>>; // label and state, in list order

// An instrument whose Sends and Receives were edited in (created, undone and redone, so that the
// instrument lists them), and terminals inserted after them that it does not list yet, as a paste
// leaves them before the adaptation.
struct Insertion : EditStructure {
    // Names of the Sends before the insertion; the number of Receives before it.
    Insertion(const std::vector<std::string>& sends, int receives) {
        for (const std::string& name : sends) {
            existingSend.push_back(Create(MT_Send));
            existingSend.back()->mName = name.c_str();
        }
        for (int i = 0; i < receives; ++i)
            existingReceive.push_back(Create(MT_Receive));
        const int steps = static_cast<int>(sends.size()) + receives;
        for (int i = 0; i < steps; ++i)
            ensemble.Undo();
        for (int i = 0; i < steps; ++i)
            ensemble.Redo();
        first = top->mNumChildren;
    }

    TSModul* InsertSend(const std::string& name, TSModul* parent = nullptr) {
        TSModul* send = Create(parent != nullptr ? parent : top.get(), MT_Send);
        send->mName = name.c_str();
        return send;
    }
    TSModul* InsertReceive(TSModul* parent = nullptr) {
        return Create(parent != nullptr ? parent : top.get(), MT_Receive);
    }
    // The receive lists the Send's name (as a copied Receive brings it along).
    void List(TSModul* receive, TSModul* send, int32_t state) {
        undo().Execute(std::make_unique<EnQueueSendTerminalCommand>(
            receive, send, static_cast<int32_t>(receive->GetReceiveList()->mEntries.size()), state));
    }

    // Collect and reconcile as one step of the history.
    void Reconcile() {
        UndoGroup group(undo(), "Paste");
        PasteSendReceiveTerminals terminals(top.get(), first);
        terminals.Collect();
        terminals.ReconcileSendReceiveTerminals();
    }

    static Entries ListOf(const TSModul* receive) {
        Entries entries;
        for (const auto& entry : receive->GetReceiveList()->mEntries)
            entries.emplace_back(entry.label.GetText(), entry.state);
        return entries;
    }

    std::vector<TSModul*> existingSend;
    std::vector<TSModul*> existingReceive;
    int first = 0;
};

size_t Questions() {
    size_t n = 0;
    for (const auto& message : tessorn::testing::recordedMessages())
        if (message.buttons == QX::GP::kButtonsYesNo) ++n;
    return n;
}

} // namespace sendreceivepastetest

using sendreceivepastetest::Entries;
using sendreceivepastetest::Insertion;
using sendreceivepastetest::Questions;

// Receives alone follow the Sends that were there: entries naming none of them go, and every
// existing Send is entered; no question is asked.
TEST(SendReceivePaste, InsertedReceivesWithoutSendsKeepOnlyEntriesOfExistingSends) {
    Insertion t({"Bass", "Lead"}, 0);
    TSModul* stray = t.InsertSend("Gone"); // only to give the copied Receive a foreign entry
    TSModul* receive = t.InsertReceive();
    t.List(receive, t.existingSend[1], 1);
    t.List(receive, stray, 1);
    // The stray Send leaves again; its name stays in the Receive's list as in a copy from elsewhere.
    ModulDeleteCommand::doDelete(&t.ensemble, stray, false);
    t.first = t.top->IndexOfChild(receive);
    ASSERT_EQ(Insertion::ListOf(receive), (Entries{{"Lead", 1}, {"Gone", 1}}));

    t.Reconcile();
    EXPECT_EQ(Questions(), 0u);
    EXPECT_EQ(Insertion::ListOf(receive), (Entries{{"Lead", 1}, {"Bass", 0}}));
    EXPECT_TRUE(t.top->mpInstr->IsReceiveTerminal(receive));
}

// Without Sends in the instrument there is nothing to ask: the inserted Receives keep the entries
// of the inserted Sends, which are registered under their names.
TEST(SendReceivePaste, IntoAnInstrumentWithoutSendsTheReceivesFollowTheInsertedSends) {
    Insertion t({}, 0);
    TSModul* send = t.InsertSend("Pad");
    TSModul* other = t.InsertSend("Arp");
    TSModul* receive = t.InsertReceive();
    t.List(receive, send, 1);

    t.Reconcile();
    EXPECT_EQ(Questions(), 0u);
    EXPECT_EQ(Insertion::ListOf(receive), (Entries{{"Pad", 1}, {"Arp", 0}}));
    TInstr* instrument = t.top->mpInstr;
    EXPECT_EQ(instrument->FindSendByName("Pad"), send);
    EXPECT_EQ(instrument->FindSendByName("Arp"), other);
}

// Sends alone: every Receive that was there gets an entry for each, through the history.
TEST(SendReceivePaste, InsertedSendsAloneEnterEveryExistingReceiveUndoably) {
    Insertion t({"Bass"}, 2);
    t.InsertSend("Pad");
    t.InsertSend("Arp");
    const Entries before0 = Insertion::ListOf(t.existingReceive[0]);

    t.Reconcile();
    EXPECT_EQ(Questions(), 0u);
    for (TSModul* receive : t.existingReceive) {
        Entries expected = before0;
        expected.insert(expected.end(), {{"Pad", 0}, {"Arp", 0}});
        EXPECT_EQ(Insertion::ListOf(receive), expected);
    }
    t.ensemble.Undo();
    for (TSModul* receive : t.existingReceive)
        EXPECT_EQ(Insertion::ListOf(receive), before0) << "the entries were one step of the history";
}

// An inserted Send named like an existing one is renamed. The answer Yes makes the inserted
// Receives follow the inserted Sends (under their new names); No makes them follow the Sends that
// were there, so the entry keeps the old name, which belongs to the existing Send.
TEST(SendReceivePaste, ATakenSendNameIsRenamedAndTheAnswerDecidesWhatTheReceivesFollow) {
    const struct Case {
        int answer;
        Entries entries;
        std::string sendName;
    } cases[] = {
        {QX::GP::kResultYes, {{"Bass 1", 1}, {"Bass", 0}}, "Bass 1"},
        {QX::GP::kResultNo, {{"Bass", 1}, {"Bass 1", 0}}, "Bass"},
    };
    for (const Case& c : cases) {
        tessorn::testing::clearRecordedMessages();
        Insertion t({"Bass"}, 1);
        TSModul* send = t.InsertSend("Bass");
        TSModul* receive = t.InsertReceive();
        t.List(receive, send, 1);
        receive->mSendName = "Bass";

        tessorn::testing::answerNextMessage(c.answer);
        t.Reconcile();
        ASSERT_EQ(Questions(), 1u);
        EXPECT_EQ(tessorn::testing::recordedMessages().back().text,
                  "The Modules inserted by this Read Macro command contain 1 Receive- and 1 "
                  "Send-Terminal(s).\nIf the Receive-Terminal(s) should be adapted to the inserted "
                  "Send-Terminal(s), choose \"Yes\".\nOtherwise, they will be adapted to the "
                  "Send-Terminal(s) which existed before your command.");
        EXPECT_EQ(std::string(send->mName.GetText()), "Bass 1") << "answer " << c.answer;
        EXPECT_EQ(Insertion::ListOf(receive), c.entries) << "answer " << c.answer;
        EXPECT_EQ(std::string(receive->mSendName.GetText()), c.sendName) << "answer " << c.answer;
        EXPECT_EQ(t.top->mpInstr->FindSendByName("Bass 1"), send);
        EXPECT_EQ(t.top->mpInstr->FindSendByName("Bass"), t.existingSend[0]);
        EXPECT_EQ(Insertion::ListOf(t.existingReceive[0]).back(),
                  (std::pair<std::string, int32_t>{"Bass 1", 0}));
    }
}

// Terminals inside an inserted instrument module are its own; those inside a macro are found.
TEST(SendReceivePaste, TerminalsInsideInstrumentsAreLeftAndInsideMacrosFound) {
    Insertion t({"Bass"}, 1);
    TSModul* macro = t.Create(MT_Macro);
    TSModul* inner = t.InsertSend("Macro Send", macro);
    TSModul* instrument = t.Create(MT_Instrument);
    TSModul* own = t.InsertSend("Own Send", instrument);

    PasteSendReceiveTerminals terminals(t.top.get(), t.first);
    terminals.Collect();
    EXPECT_EQ(terminals.InsertedSends(), std::vector<TSModul*>{inner});
    t.Reconcile();
    EXPECT_EQ(Insertion::ListOf(t.existingReceive[0]).back(),
              (std::pair<std::string, int32_t>{"Macro Send", 0}));
    EXPECT_EQ(t.top->mpInstr->FindSendByName("Own Send"), nullptr);
    EXPECT_FALSE(t.top->mpInstr->IsRegisteredSend(own));
}

// Deleting a Send takes its entry out of every Receive that lists it, as one step with the
// deletion; undo brings the entry back at its place.
TEST(SendReceivePaste, DeletingASendRemovesItsReceiveEntriesUndoably) {
    Insertion t({"Bass", "Lead"}, 2);
    TInstr* instrument = t.top->mpInstr;
    for (TSModul* receive : t.existingReceive)
        instrument->OfferSendsToReceiveTerminal(receive, true);
    const Entries before = Insertion::ListOf(t.existingReceive[0]);
    ASSERT_EQ(before, (Entries{{"Bass", 1}, {"Lead", 1}}));

    ModulDeleteCommand::doDelete(&t.ensemble, t.existingSend[0], true);
    for (TSModul* receive : t.existingReceive)
        EXPECT_EQ(Insertion::ListOf(receive), (Entries{{"Lead", 1}}));
    t.ensemble.Undo();
    for (TSModul* receive : t.existingReceive)
        EXPECT_EQ(Insertion::ListOf(receive), before);
}

// Offering the Sends enters each missing one at its place in id order, once; an instrument being
// read offers nothing, nor does a Receive it does not list.
TEST(SendReceivePaste, OfferSendsEntersTheMissingSendsInIdOrder) {
    Insertion t({"Bass", "Lead", "Pad"}, 1);
    TInstr* instrument = t.top->mpInstr;
    TSModul* receive = t.existingReceive[0];
    TSModul* unlisted = t.InsertReceive();
    t.List(receive, t.existingSend[1], 1);

    instrument->mReading = 1;
    instrument->OfferSendsToReceiveTerminal(receive, false);
    instrument->mReading = 0;
    EXPECT_EQ(Insertion::ListOf(receive), (Entries{{"Lead", 1}}));
    instrument->OfferSendsToReceiveTerminal(unlisted, false);
    EXPECT_TRUE(Insertion::ListOf(unlisted).empty());

    instrument->OfferSendsToReceiveTerminal(receive, false);
    EXPECT_EQ(Insertion::ListOf(receive), (Entries{{"Bass", 0}, {"Lead", 1}, {"Pad", 0}}));
    instrument->OfferSendsToReceiveTerminal(receive, true);
    EXPECT_EQ(Insertion::ListOf(receive), (Entries{{"Bass", 0}, {"Lead", 1}, {"Pad", 0}}));
}
