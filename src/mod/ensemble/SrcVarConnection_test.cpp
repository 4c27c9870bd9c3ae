// Links between value sources: the lists of leaders and followers and their undoable edits, the
// resolution of links read from a stream, and values that pass along the links (panel values,
// poly pressure) and out to MIDI.
#include "SrcVarConnection.h"

#include "EditTestSupport_test.h"
#include "ModuleCommands.h"
#include "TConnect.h"
#include "PanelValues.h"
#include "TEnsCom.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Sources = std::vector<TSrcVar*>;

class SrcVarLinks : public ::testing::Test {
protected:
    TSrcVar* Fader() { return s.Create(MT_Fader)->mpSrcVar; }
    static Sources Followers(const TSrcVar* source) {
        return source->mpFollowers != nullptr ? source->mpFollowers->Connections() : Sources{};
    }
    static Sources Leaders(const TSrcVar* source) {
        return source->mpLeaders != nullptr ? source->mpLeaders->Connections() : Sources{};
    }
    UndoManager& undo() { return s.undo(); }

    edittest::EditStructure s;
};

TEST_F(SrcVarLinks, ALinkEntersBothListsAndUndoAndRedoKeepTheOrder) {
    TSrcVar* leader = Fader();
    TSrcVar* first = Fader();
    TSrcVar* second = Fader();
    TSrcVar::AddConnection(leader, first, true);
    TSrcVar::AddConnection(leader, second, true);
    EXPECT_EQ(Followers(leader), (Sources{first, second}));
    EXPECT_EQ(Leaders(second), (Sources{leader}));

    // A link is two steps, one per list: both undone leave both lists as they were.
    undo().Undo();
    undo().Undo();
    EXPECT_EQ(Followers(leader), (Sources{first}));
    EXPECT_TRUE(Leaders(second).empty());
    // Redo appends the source again at the end.
    undo().Redo();
    undo().Redo();
    EXPECT_EQ(Followers(leader), (Sources{first, second}));
    EXPECT_EQ(Leaders(second), (Sources{leader}));
}

TEST_F(SrcVarLinks, RemovingAndResettingAreUndoneInTheirOldOrder) {
    TSrcVar* leader = Fader();
    const Sources three{Fader(), Fader(), Fader()};
    for (TSrcVar* follower : three)
        TSrcVar::AddConnection(leader, follower, false);
    // The direct form leaves no undo step.
    EXPECT_FALSE(undo().CanUndo() && undo().GetUndoName() == "Add Connection");

    leader->mpFollowers->Remove(three[1], true);
    EXPECT_EQ(Followers(leader), (Sources{three[0], three[2]}));
    undo().Undo();
    EXPECT_EQ(Followers(leader), three);

    leader->mpFollowers->Reset(true);
    EXPECT_TRUE(Followers(leader).empty());
    undo().Undo();
    EXPECT_EQ(Followers(leader), three);

    // Removing a source that is not listed changes nothing, and neither does its undo.
    TSrcVar* stranger = Fader();
    leader->mpFollowers->Remove(stranger, true);
    undo().Undo();
    EXPECT_EQ(Followers(leader), three);

    // A pair and all links of a source go from both sides.
    TSrcVar::DisconnectSrcVarsPair(leader, three[0], false);
    EXPECT_EQ(Followers(leader), (Sources{three[1], three[2]}));
    EXPECT_TRUE(Leaders(three[0]).empty());
    TSrcVar* upstream = Fader();
    TSrcVar::AddConnection(upstream, leader, false);
    leader->DisconnectAll(false);
    EXPECT_TRUE(Followers(leader).empty());
    EXPECT_TRUE(Leaders(leader).empty());
    EXPECT_TRUE(Followers(upstream).empty());
    EXPECT_TRUE(Leaders(three[2]).empty());
}

// Records written and read back inside an ensemble load: the follower finds its leader by id once
// the stream is done; a stored id that names nobody links nothing and shows nothing.
TEST_F(SrcVarLinks, LinksReadFromAStreamAreResolvedById) {
    TSrcVar* leader = Fader();
    TSrcVar* follower = Fader();
    TSrcVar* bystander = Fader();
    TSrcVar::AddConnection(leader, follower, false);
    MemoryFile file;
    file.create(QX::GP::kModeReadWrite, 0, 1024);
    leader->Write(file);
    follower->Write(file);
    bystander->Write(file);
    // A follower of an id that no source carries.
    TSrcVar* orphan = Fader();
    TSrcVar::AddConnection(bystander, orphan, false); // after the bystander's record
    bystander->mConnectionId = 99999;
    orphan->Write(file);

    TSrcVar* leaderCopy = Fader();
    TSrcVar* followerCopy = Fader();
    TSrcVar* bystanderCopy = Fader();
    TSrcVar* orphanCopy = Fader();
    leaderCopy->mConnectionId = followerCopy->mConnectionId = -5;
    file.setPosition(0, QX::GP::kSeekStart);
    s.ensemble.SetLoadingWholeEnsemble(true);
    for (TSrcVar* copy : {leaderCopy, followerCopy, bystanderCopy, orphanCopy})
        copy->Read(file);
    s.ensemble.SetLoadingWholeEnsemble(false);
    EXPECT_EQ(leaderCopy->mConnectionId, leader->mConnectionId);
    EXPECT_TRUE(Leaders(followerCopy).empty());

    s.ensemble.GetEnsCom()->ResolvePending(false);
    EXPECT_EQ(Leaders(followerCopy), (Sources{leaderCopy}));
    EXPECT_EQ(Followers(leaderCopy), (Sources{followerCopy}));
    EXPECT_TRUE(Leaders(orphanCopy).empty());
    EXPECT_TRUE(Followers(bystanderCopy).empty());
    EXPECT_TRUE(edittest::Messages().empty());
}

// A value change passes the value along the links; a cycle ends at the first source that has the
// position already.
TEST_F(SrcVarLinks, FollowersTakeTheLeadersValue) {
    TSModul* a = s.Create(MT_Fader);
    TSModul* b = s.Create(MT_Fader);
    TSModul* xy = s.Create(MT_XY);
    TSrcVar::AddConnection(a->mpSrcVar, b->mpSrcVar, false);
    TSrcVar::AddConnection(a->mpSrcVar, xy->mpSrcVar2, false);
    TSrcVar::AddConnection(b->mpSrcVar, a->mpSrcVar, false);
    SetModuleSourceValue(a->mpMem, a->mpSrcVar->MidiToValue(100), kSourceUpdateAll, false);
    EXPECT_EQ(b->mpSrcVar->ValueToMidi(b->mpSrcVar->mValue), 100);
    EXPECT_EQ(xy->mpSrcVar2->ValueToMidi(xy->mpSrcVar2->mValue), 100);
    EXPECT_EQ(xy->mpSrcVar->mValue, 0.0f); // the first source of the XY is not linked
    // Without bit 2 nothing passes along.
    SetModuleSourceValue(a->mpMem, a->mpSrcVar->MidiToValue(20), 1, false);
    EXPECT_EQ(b->mpSrcVar->ValueToMidi(b->mpSrcVar->mValue), 100);
}

// Poly pressure reaches the sources linked to the pressure module, limited to 0..1.
TEST_F(SrcVarLinks, PolyPressureReachesTheLinkedSources) {
    TSModul* instrument = s.Create(MT_Instrument);
    TSModul* pressure = s.Create(instrument, MT_SelPolyAT);
    TSModul* fader = s.Create(instrument, MT_Fader);
    TSrcVar::AddConnection(pressure->mpSrcVar, fader->mpSrcVar, false);
    const struct Case {
        float pressure;
        int32_t position;
    } cases[] = {{0.5f, 64}, {1.7f, 127}, {-0.3f, 0}, {1.0f, 127}, {0.25f, 32}};
    for (const Case& c : cases) {
        instrument->mpInstr->PolyPressure(60, c.pressure);
        EXPECT_EQ(fader->mpSrcVar->ValueToMidi(fader->mpSrcVar->mValue), c.position) << c.pressure;
        EXPECT_GE(fader->mpSrcVar->mValue, 0.0f);
        EXPECT_LE(fader->mpSrcVar->mValue, 1.0f);
    }
}

// A follower whose value selects a route (a Switch) is not set on the audio thread, where the
// pressure arrives: the ensemble's timer sets it on the UI thread, once.
TEST_F(SrcVarLinks, PolyPressureReachesARoutingFollowerAtTheTimer) {
    TSModul* instrument = s.Create(MT_Instrument);
    TSModul* pressure = s.Create(instrument, MT_SelPolyAT);
    TSModul* follower = s.Create(instrument, MT_Switch);
    TSModul* twin = s.Create(instrument, MT_Switch);
    TSrcVar::AddConnection(pressure->mpSrcVar, follower->mpSrcVar, false);
    const float before = follower->mpSrcVar->mValue;
    twin->mpSrcVar->SetNormalizedValue(1.0f, false);
    ASSERT_NE(twin->mpSrcVar->mValue, before);

    instrument->mpInstr->PolyPressure(60, 1.6f);
    EXPECT_EQ(follower->mpSrcVar->mValue, before);
    ASSERT_TRUE(instrument->mpEnsemble->OnTimer());
    EXPECT_EQ(follower->mpSrcVar->mValue, twin->mpSrcVar->mValue);
    // Nothing is left to set: a value changed since stays.
    follower->mpSrcVar->SetNormalizedValue(0.0f, false);
    const float now = follower->mpSrcVar->mValue;
    instrument->mpEnsemble->OnTimer();
    EXPECT_EQ(follower->mpSrcVar->mValue, now);
}

class MidiRecorder : public modtest::RecordingObserver {
public:
    void SendMidiToBridge(const MidiOutMessage& m) override { sent.push_back(m); }
    std::vector<MidiOutMessage> sent;
};

// Bit 16 of the update sends the value to the instrument's MIDI output while the module sends its
// panel values to MIDI, by its remote kind.
TEST_F(SrcVarLinks, APanelValueGoesToMidiOutByTheRemoteKind) {
    MidiRecorder recorder;
    s.ensemble.mpObserver = &recorder;
    s.ensemble.SetOutputPorts({0});
    TSModul* fader = s.Create(MT_Fader);
    fader->mpSrcVar->mMidiController = 7;
    const struct Case {
        bool panelToMidi;
        int32_t remoteKind;
        int32_t position;
        int expectedStatus; // 0: nothing sent
        int expectedValue;
    } cases[] = {
        {true, 0, 64, 0xB0, 64}, {true, 1, 127, 0xA0, 127}, {true, 2, 10, 0x90, 10},
        {true, 3, 30, 0, 0},     {false, 0, 50, 0, 0},
    };
    for (const Case& c : cases) {
        recorder.sent.clear();
        fader->SetPanelToMidi(c.panelToMidi);
        fader->mFlags0 =
            static_cast<uint8_t>((fader->mFlags0 & ~TSModul::kF0RemoteTypeMask) | (c.remoteKind << 6));
        SetModuleSourceValue(fader->mpMem, fader->mpSrcVar->MidiToValue(c.position), kSourceUpdateAll, false);
        if (c.expectedStatus == 0) {
            EXPECT_TRUE(recorder.sent.empty()) << c.remoteKind;
            continue;
        }
        ASSERT_EQ(recorder.sent.size(), 1u) << c.remoteKind;
        EXPECT_EQ(recorder.sent[0].status, c.expectedStatus + s.top->mpInstr->GetSendChannel());
        EXPECT_EQ(recorder.sent[0].data1, 7);
        EXPECT_EQ(recorder.sent[0].data2, c.expectedValue);
    }
    s.ensemble.mpObserver = &s.controller;
}

} // namespace

namespace {

bool ListsModule(TEnsCom& com, const char* name, const TSModul* module) {
    const OscConnection* connection = com.FindConnection(TStr(name));
    return connection != nullptr && connection->HasMember(module);
}

} // namespace

// Deleting a module through the delete command: its sources leave both ends of every link and the
// module leaves its OSC connections; undo brings all back, and once the history lets the module go
// nothing points at it (under ASan any stale pointer is a use after free).
TEST_F(SrcVarLinks, DeletingAModuleReleasesItsLinksAndUndoRestoresThem) {
    TSrcVar* leader = Fader();
    TSrcVar* middle = Fader();
    TSrcVar* follower = Fader();
    TSModul* module = middle->mpModule;
    TSrcVar::AddConnection(leader, middle, false);
    TSrcVar::AddConnection(middle, follower, false);
    TConnect::UpdateEntry(module, TStr("ctl"), 7);
    TEnsCom& com = *s.ensemble.GetEnsCom();

    ASSERT_EQ(ModulDeleteCommand::doDelete(&s.ensemble, module, true), 1);
    EXPECT_TRUE(Followers(leader).empty());
    EXPECT_TRUE(Leaders(follower).empty());
    EXPECT_FALSE(ListsModule(com, "ctl", module));

    undo().Undo();
    EXPECT_EQ(Followers(leader), (Sources{middle}));
    EXPECT_EQ(Leaders(middle), (Sources{leader}));
    EXPECT_EQ(Followers(middle), (Sources{follower}));
    EXPECT_EQ(Leaders(follower), (Sources{middle}));
    EXPECT_TRUE(ListsModule(com, "ctl", module));

    undo().Redo();
    undo().Clear(); // the module is freed with the command that held it
    EXPECT_TRUE(Followers(leader).empty());
    EXPECT_TRUE(Leaders(follower).empty());
    EXPECT_TRUE(com.FindConnectionsOf(module).empty());
    // Values still flow between the remaining sources without touching the freed one.
    TSrcVar::AddConnection(leader, follower, false);
    leader->PropagateToConnections(0.25f);
    EXPECT_EQ(follower->ValueToMidi(follower->mValue), follower->ValueToMidi(0.25f));
}

// A module freed without the command (as a whole tree is taken down) leaves nothing behind either.
TEST_F(SrcVarLinks, AFreedModuleLeavesTheOtherEndsOfItsLinks) {
    for (const bool asLeader : {true, false}) {
        SCOPED_TRACE(asLeader ? "leader" : "follower");
        TSrcVar* kept = Fader();
        TSModul* doomed = s.Create(MT_Fader);
        if (asLeader)
            TSrcVar::AddConnection(doomed->mpSrcVar, kept, false);
        else
            TSrcVar::AddConnection(kept, doomed->mpSrcVar, false);
        TConnect::UpdateEntry(doomed, TStr("osc"), 1);
        doomed->mpParent->DetachChild(doomed);
        delete doomed;
        EXPECT_TRUE(Followers(kept).empty());
        EXPECT_TRUE(Leaders(kept).empty());
        EXPECT_TRUE(s.ensemble.GetEnsCom()->FindConnectionsOf(doomed).empty());
    }
}
