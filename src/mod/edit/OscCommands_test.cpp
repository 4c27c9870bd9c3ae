// The OSC connection and learn commands, connection learning, and the ensemble communication
// object's dispatch of received values to the modules of an OSC source.
#include "OscCommands.h"

#include "EditTestSupport_test.h"
#include "MessageRecorder.h"
#include "ProcessingTestSupport_test.h"
#include "SrcVarConnection.h"
#include "TConnect.h"
#include "TEnsCom.h"
#include "TModuleMem.h"
#include "TOSCPortManager.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Sources = std::vector<TSrcVar*>;

class OscCommands : public ::testing::Test {
protected:
    TSModul* Fader() { return s.Create(MT_Fader); }
    TEnsCom& com() { return *s.ensemble.GetEnsCom(); }
    UndoManager& undo() { return s.undo(); }
    void Execute(std::unique_ptr<BaseCommand> command) { undo().Execute(std::move(command)); }
    OscPort* Port(const char* name) {
        return s.ensemble.GetOSCPortManager()->GetPortList().update(TStr(name),
                                                                    OscPeerAddress{0x7F000001, 9000});
    }
    static int CountMessages(const char* text) {
        int n = 0;
        for (const auto& m : tessorn::testing::recordedMessages())
            n += m.text == text ? 1 : 0;
        return n;
    }
    // A message as the OSC side hands it over.
    static OscValues Values(const char* address, std::vector<float> values, int32_t readable = -1) {
        OscValues v;
        v.address = address;
        v.count = static_cast<int32_t>(values.size());
        v.readable = readable < 0 ? v.count : readable;
        for (size_t i = 0; i < values.size(); ++i)
            v.values[i] = values[i];
        return v;
    }
    bool Dispatch(const OscValues& v) {
        bool parseError = false;
        com().dispatch(v, parseError);
        return parseError;
    }

    edittest::EditStructure s;
};

} // namespace

TEST_F(OscCommands, TargetsEnterOnceAndUndoRemovesThem) {
    TSModul* module = Fader();
    OscPort* peer = Port("peer");
    Execute(std::make_unique<ConnectOscTargetCommand>(module, peer));
    TConnect* table = module->mpSrcVar->mpOscTable.get();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->mSendsToOsc);
    // Connecting an entry already listed adds nothing; its undo still removes the entry.
    Execute(std::make_unique<ConnectOscTargetCommand>(module, peer));
    EXPECT_EQ(table->GetCount(), 1);
    undo().Undo();
    EXPECT_EQ(table->GetCount(), 0);
    EXPECT_FALSE(table->mSendsToOsc);

    undo().Redo();
    Execute(std::make_unique<DisconnectOscTargetCommand>(module, peer));
    EXPECT_EQ(table->GetCount(), 0);
    undo().Undo();
    EXPECT_TRUE(table->Contains(peer));
    EXPECT_TRUE(table->mSendsToOsc);
}

TEST_F(OscCommands, UndoingASourceConnectionRestoresTheTableAsItWas) {
    // Without a table before: undo leaves the value source without one.
    TSModul* bare = Fader();
    Execute(std::make_unique<ConnectOscSourceCommand>(bare, TStr("/vol")));
    ASSERT_NE(bare->mpSrcVar->mpOscTable, nullptr);
    EXPECT_TRUE(bare->mpSrcVar->mpOscTable->mReceivesFromOsc);
    ASSERT_NE(com().FindConnection(TStr("/vol")), nullptr);
    EXPECT_TRUE(com().FindConnection(TStr("/vol"))->HasMember(bare));
    undo().Undo();
    EXPECT_EQ(bare->mpSrcVar->mpOscTable, nullptr);
    EXPECT_FALSE(com().FindConnection(TStr("/vol"))->HasMember(bare));

    // A table that held OSC targets keeps them.
    TSModul* sending = Fader();
    OscPort* peer = Port("peer");
    Execute(std::make_unique<ConnectOscTargetCommand>(sending, peer));
    Execute(std::make_unique<ConnectOscSourceCommand>(sending, TStr("/vol")));
    undo().Undo();
    ASSERT_NE(sending->mpSrcVar->mpOscTable, nullptr);
    EXPECT_TRUE(sending->mpSrcVar->mpOscTable->Contains(peer));
    EXPECT_TRUE(sending->mpSrcVar->mpOscTable->mSendsToOsc);
    EXPECT_FALSE(sending->mpSrcVar->mpOscTable->mReceivesFromOsc);

    // Disconnecting and its undo.
    Execute(std::make_unique<ConnectOscSourceCommand>(sending, TStr("/vol")));
    Execute(std::make_unique<DisconnectOscSourceCommand>(sending, TStr("/vol")));
    EXPECT_FALSE(com().FindConnection(TStr("/vol"))->HasMember(sending));
    undo().Undo();
    EXPECT_TRUE(com().FindConnection(TStr("/vol"))->HasMember(sending));
}

// A module that goes leaves the learn selection and each OSC source it joined, one undoable
// "Disconnect OSC Source" per source; undoing all brings it back into both and the selection.
TEST_F(OscCommands, AModuleThatGoesLeavesEverySourceAndTheSelection) {
    TSModul* module = Fader();
    Execute(std::make_unique<ConnectOscSourceCommand>(module, TStr("/a")));
    Execute(std::make_unique<ConnectOscSourceCommand>(module, TStr("/b")));
    com().AddLearning(module->mpSrcVar, true, false);
    undo().Clear();

    DisconnectModuleFromOsc(module, true);
    EXPECT_FALSE(com().FindConnection(TStr("/a"))->HasMember(module));
    EXPECT_FALSE(com().FindConnection(TStr("/b"))->HasMember(module));
    EXPECT_TRUE(com().GetLearnSelection().empty());
    EXPECT_EQ(com().GetLearnMode(), 0);
    EXPECT_FALSE(module->mpSrcVar->mpOscTable->mReceivesFromOsc);
    std::vector<std::string> steps;
    while (undo().CanUndo()) {
        steps.push_back(undo().GetUndoName());
        undo().Undo();
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"Disconnect OSC Source", "Disconnect OSC Source",
                                               "Set Learn Modus", "Remove Learning"}));
    EXPECT_TRUE(com().FindConnection(TStr("/a"))->HasMember(module));
    EXPECT_TRUE(com().FindConnection(TStr("/b"))->HasMember(module));
    EXPECT_EQ(com().GetLearnSelection(), (Sources{module->mpSrcVar}));
    EXPECT_EQ(com().GetLearnMode(), 1);

    // Without the undoable flag nothing is recorded.
    DisconnectModuleFromOsc(module, false);
    EXPECT_FALSE(undo().CanUndo());
    EXPECT_FALSE(com().FindConnection(TStr("/a"))->HasMember(module));
    DisconnectModuleFromOsc(nullptr, true);
}

TEST_F(OscCommands, LearnSelectionKeepsItsOrderThroughUndo) {
    TSrcVar* a = Fader()->mpSrcVar;
    TSrcVar* b = Fader()->mpSrcVar;
    TSrcVar* c = Fader()->mpSrcVar;
    // A reset made while the mode is 0 restores an empty selection on undo.
    Execute(std::make_unique<ResetLearningCommand>(com()));
    undo().Undo();
    EXPECT_TRUE(com().GetLearnSelection().empty());
    EXPECT_EQ(com().GetLearnMode(), 0);

    for (TSrcVar* source : {a, b, c})
        com().AddLearning(source, true, true);
    EXPECT_EQ(com().GetLearnSelection(), (Sources{a, b, c}));
    EXPECT_EQ(com().GetLearnMode(), 1);
    EXPECT_TRUE(com().IsLearningMode1(b));
    EXPECT_FALSE(com().IsLearningMode2(b));

    // The second of three removed and undone is back in second place.
    com().RemoveLearning(b, true);
    EXPECT_EQ(com().GetLearnSelection(), (Sources{a, c}));
    undo().Undo();
    EXPECT_EQ(com().GetLearnSelection(), (Sources{a, b, c}));

    // The other direction while the mode is 1 empties the selection first; undo brings it back.
    com().AddLearning(a, false, true);
    EXPECT_EQ(com().GetLearnSelection(), (Sources{a}));
    EXPECT_EQ(com().GetLearnMode(), 2);
    for (int i = 0; i < 3; ++i)
        undo().Undo();
    EXPECT_EQ(com().GetLearnSelection(), (Sources{a, b, c}));
    EXPECT_EQ(com().GetLearnMode(), 1);

    // Removing the last one ends learning.
    com().ResetLearning(false);
    com().AddLearning(a, true, false);
    com().RemoveLearning(a, false);
    EXPECT_EQ(com().GetLearnMode(), 0);
}

TEST_F(OscCommands, ConnectLinksTheSelectionAsOneUndoStep) {
    TSrcVar* first = Fader()->mpSrcVar;
    TSrcVar* second = Fader()->mpSrcVar;
    TSrcVar* picked = Fader()->mpSrcVar;
    com().AddLearning(first, true, false);
    com().AddLearning(second, true, false);

    // The picked source may not be one of the selected.
    tessorn::testing::clearRecordedMessages();
    EXPECT_FALSE(com().Connect(first));
    EXPECT_EQ(CountMessages("illegal Connection"), 1);

    ASSERT_TRUE(com().Connect(picked));
    ASSERT_NE(picked->mpLeaders, nullptr);
    EXPECT_EQ(picked->mpLeaders->Connections(), (Sources{first, second}))
        << "mode 1: the selection drives it";
    EXPECT_TRUE(com().GetLearnSelection().empty());
    undo().Undo();
    EXPECT_TRUE(picked->mpLeaders == nullptr || picked->mpLeaders->Connections().empty());
    EXPECT_EQ(com().GetLearnSelection(), (Sources{first, second}));
    EXPECT_EQ(com().GetLearnMode(), 1);
}

TEST_F(OscCommands, UnknownAddressesAreLearntOnTheInterfaceThread) {
    // The first message creates nothing on the audio side; the interface's timer makes the source.
    EXPECT_FALSE(Dispatch(Values("/new", {0.5f})));
    EXPECT_FALSE(Dispatch(Values("/empty", {})));
    EXPECT_EQ(com().FindConnection(TStr("/new")), nullptr);
    EXPECT_EQ(com().ProcessQueuedAddresses(), 1);
    OscConnection* source = com().FindConnection(TStr("/new"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetWord(), 1);
    EXPECT_EQ(com().FindConnection(TStr("/empty")), nullptr) << "no arguments: nothing learnt";

    // Once a fader has joined, the next message moves it.
    TSModul* fader = Fader();
    Execute(std::make_unique<ConnectOscSourceCommand>(fader, TStr("/new")));
    EXPECT_FALSE(Dispatch(Values("/new", {0.75f})));
    EXPECT_NEAR(fader->mpSrcVar->mValue, 0.75f, 1.0f / 127.0f);
    // Three arguments to a member that is no instrument and no OSC Receive change nothing; an
    // argument that is not a number is a parse error.
    EXPECT_FALSE(Dispatch(Values("/new", {0.1f, 0.2f, 0.3f})));
    EXPECT_NEAR(fader->mpSrcVar->mValue, 0.75f, 1.0f / 127.0f);
    EXPECT_TRUE(Dispatch(Values("/new", {0.2f}, 0)));
    EXPECT_NEAR(fader->mpSrcVar->mValue, 0.75f, 1.0f / 127.0f);

    // A full table of 64: the message once per address, nothing made.
    for (int i = static_cast<int>(com().GetConnectionCount()); i < TEnsCom::kMaxConnections; ++i)
        ASSERT_NE(com().AddConnection(TStr("/filler%d", i), 1), nullptr);
    tessorn::testing::clearRecordedMessages();
    for (int i = 0; i < 3; ++i)
        Dispatch(Values("/late", {1.0f}));
    EXPECT_EQ(com().ProcessQueuedAddresses(), 0);
    EXPECT_EQ(CountMessages("Too many OSC connections (max. 64)"), 1);
    Dispatch(Values("/late", {1.0f}));
    com().ProcessQueuedAddresses();
    EXPECT_EQ(CountMessages("Too many OSC connections (max. 64)"), 1);

    // A removed connection is gone from the look-up too.
    com().RemoveConnection(source);
    EXPECT_EQ(com().FindConnection(TStr("/new")), nullptr);
    EXPECT_EQ(com().GetConnectionCount(), TEnsCom::kMaxConnections - 1);
}

TEST_F(OscCommands, ReceiveModulesTakeOnlyTheValuesThatCame) {
    TSModul* receive = s.Create(MT_OscReceive);
    ASSERT_NE(receive->mpMem, nullptr);
    // The output storage, as the engine makes it when the module enters the processing.
    if (receive->mpMem->OutputValue(0) == nullptr) receive->mpMem->AllocOutputs(s.ensemble.GetModuleHeap());
    ASSERT_NE(receive->mpMem->OutputValue(0), nullptr);
    const int outputs = receive->mpMem->mNumOut;
    ASSERT_GE(outputs, 1);
    Execute(std::make_unique<ConnectOscSourceCommand>(receive, TStr("/rx")));
    for (int j = 0; j < outputs; ++j)
        receive->mpMem->SetOutput(j, -1.0f);
    // Fewer arguments than outputs: the rest keep their values; more: the extra are ignored.
    std::vector<float> values(static_cast<size_t>(outputs) + 1);
    for (size_t j = 0; j < values.size(); ++j)
        values[j] = 0.25f * static_cast<float>(j + 1);
    EXPECT_FALSE(Dispatch(Values("/rx", values)));
    for (int j = 0; j < outputs; ++j)
        EXPECT_EQ(*receive->mpMem->OutputValue(j), values[static_cast<size_t>(j)]) << j;
    if (outputs >= 2) {
        Dispatch(Values("/rx", {9.0f}));
        EXPECT_EQ(*receive->mpMem->OutputValue(0), 9.0f);
        EXPECT_EQ(*receive->mpMem->OutputValue(1), values[1]);
    }
}

TEST_F(OscCommands, AConnectionTakesAtMostEightMembers) {
    OscConnection* source = com().AddConnection(TStr("/many"), 1);
    ASSERT_NE(source, nullptr);
    std::vector<TSModul*> modules;
    for (int i = 0; i < OscConnection::kMaxMembers + 1; ++i)
        modules.push_back(Fader());
    for (int i = 0; i < OscConnection::kMaxMembers; ++i)
        EXPECT_TRUE(source->AddMember(modules[static_cast<size_t>(i)]));
    EXPECT_FALSE(source->AddMember(modules.back())) << "a ninth member is refused";
    EXPECT_EQ(source->GetMemberCount(), OscConnection::kMaxMembers);
    source->RemoveMember(modules[0]);
    EXPECT_EQ(source->GetMember(0), modules[1]);
    EXPECT_FALSE(source->IsBusy());
}

namespace {

// The engine as "/__REALTIME" reaches it: the MIDI system messages it is handed.
class RealtimeController : public proctest::TestController {
public:
    using proctest::TestController::TestController;
    bool HandleMidiSystemMessage(int32_t type, int32_t, int32_t) override {
        types.push_back(type);
        return true;
    }
    std::vector<int32_t> types;
};

} // namespace

TEST_F(OscCommands, RealtimeMessagesMoveTheClockOnlyInTheFollowingModes) {
    RealtimeController engine(s.ensemble);
    engine.running = true;
    ASSERT_EQ(GetAudioProcessing(&s.ensemble), &engine);
    TOSCPortManager& ports = *s.ensemble.GetOSCPortManager();
    struct Case {
        int32_t mode;
        float status;
        std::vector<int32_t> types;
        bool tickSeen;
    };
    const Case cases[] = {
        {0, 250.0f, {}, false},   {1, 250.0f, {}, false},   {3, 250.0f, {}, false},
        {2, 250.0f, {10}, false}, {4, 252.0f, {12}, false}, {2, 251.7f, {11}, false},
        {2, 248.0f, {}, false},   {4, 248.0f, {8}, true},   {4, 249.0f, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " status " << c.status);
        engine.types.clear();
        ports.mNetworkSync = c.mode;
        ports.mRealtimeReceived.store(false);
        EXPECT_FALSE(Dispatch(Values("/__REALTIME", {c.status})));
        EXPECT_EQ(engine.types, c.types);
        EXPECT_EQ(ports.mRealtimeReceived.load(), c.tickSeen);
    }
    // Without arguments nothing happens; a status that is no number is a parse error.
    engine.types.clear();
    ports.mNetworkSync = 2;
    EXPECT_FALSE(Dispatch(Values("/__REALTIME", {})));
    EXPECT_TRUE(Dispatch(Values("/__REALTIME", {250.0f}, 0)));
    EXPECT_TRUE(engine.types.empty());
}
