#include "EditTestSupport_test.h"
#include "ModTestSupport_test.h"
#include "ModuleDefinition.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct PortSetup {
    int kind;
    int eventId;
    bool variable;
    bool follows;
};

// A fixed-port definition built in the test from records of its own.
class TestDef : public ModuleDefinition {
public:
    TestDef(const std::vector<PortSetup>& inputs, const std::vector<PortSetup>& outputs)
        : ModuleDefinition(MT_GIOPTest) {
        mIn.reserve(inputs.size());
        mOut.reserve(outputs.size());
        for (const auto& p : inputs) {
            mIn.push_back({"", 0, p.kind, p.eventId, 0.0f, "", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, ""});
            mFixedIn.Add(IPDefinition(&mIn.back(), p.variable, p.follows));
        }
        for (const auto& p : outputs) {
            mOut.push_back({"", 0, p.kind, p.eventId, 0, ""});
            mFixedOut.Add(OPDefinition(&mOut.back(), p.variable, p.follows));
        }
    }
    std::vector<TInPortData> mIn;
    std::vector<TOutPortData> mOut;
};

TEST(ModuleDefinition, BaseAnswers) {
    const TestDef def({{2, 55, false, false}}, {});
    const TSModul module(nullptr, nullptr);
    EXPECT_EQ(def.GetTypeId(), MT_GIOPTest);
    EXPECT_TRUE(def.AcceptsMode(module, 0));
    EXPECT_TRUE(def.AcceptsMode(module, 1));
    EXPECT_FALSE(def.AcceptsMode(module, 2));
    EXPECT_FALSE(def.AcceptsMode(module, -1));
    EXPECT_FALSE(def.HasVariableSignalKind());
    EXPECT_FALSE(def.HasGrowingInputs());
    EXPECT_FALSE(def.HasGrowingOutputs());
    EXPECT_FALSE(def.InputCountChanged(module));
    EXPECT_FALSE(def.OutputCountChanged(module));
    EXPECT_FALSE(def.EventOutputsChanged(module)); // no voice memory: nothing to rebuild
    EXPECT_TRUE(def.HasInPortDefinition(0));
    EXPECT_FALSE(def.HasInPortDefinition(1));
    EXPECT_FALSE(def.HasInPortDefinition(-1));
    try {
        def.GetInPortDefinition(1);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "invalid vector<T> subscript");
    }
    EXPECT_THROW(def.GetOutPortDefinition(0), std::out_of_range);
}

TEST(ModuleDefinition, EventIdIsReadFromTheRecordWhenAsked) {
    TestDef def({{3, -1, true, true}, {2, 10, false, false}}, {});
    EXPECT_EQ(def.GetInPortEventId(1), 10);
    // A record completed after the definition was built.
    def.mIn[0].slot = 93;
    def.mIn[1].slot = 364;
    EXPECT_EQ(def.GetInPortEventId(0), 93);
    EXPECT_EQ(def.GetInPortEventId(1), 364);
}

TEST(ModuleDefinition, CountPortsOfKindFollowsTheRecords) {
    const TestDef def({}, {{0, 0, false, false},
                           {2, 0, false, false},
                           {1, 0, true, true},
                           {3, 0, false, false},
                           {3, 0, true, false}});
    const int expected[] = {-1, 0, -1, 1, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(def.CountPortsOfKind(i), expected[i]) << i;
    EXPECT_EQ(def.CountPortsOfKind(-1), -1);
    EXPECT_THROW(def.CountPortsOfKind(5), std::out_of_range);
}

class PortStates : public ::testing::Test {
protected:
    PortStates()
        : def({{3, 700, true, true}, {2, 701, true, true}, {0, 702, false, false}, {3, 703, true, false}},
              {{3, 0, true, true}, {2, 0, false, false}}) {
        a = tree.Add(MT_GIOPTest); // 7 inputs, 5 outputs: more than the definition lists
        b = tree.Add(MT_GIOPTest);
        const PortKind inKinds[] = {PK_PolyEvent, PK_MonoEvent, PK_PolyEvent, PK_MonoEvent};
        for (int i = 0; i < 4; ++i)
            a->mppInPort[i]->mKind = inKinds[i];
        a->mppOutPort[0]->mKind = PK_PolyEvent;
        a->mppOutPort[1]->mKind = PK_MonoEvent;
        EXPECT_EQ(b->mppInPort[0]->ConnectFrom(a->mppOutPort[0]), 0);
        ClearChanged();
    }
    void ClearChanged() {
        for (int i = 0; i < a->mNumInPorts; ++i)
            a->mppInPort[i]->ClearChanged();
        b->mppInPort[0]->ClearChanged();
    }
    std::vector<int> InKinds() const {
        std::vector<int> kinds;
        for (int i = 0; i < 4; ++i)
            kinds.push_back(a->mppInPort[i]->mKind);
        return kinds;
    }
    std::vector<bool> InChanged() const {
        std::vector<bool> changed;
        for (int i = 0; i < 4; ++i)
            changed.push_back(a->mppInPort[i]->IsChanged());
        return changed;
    }

    modtest::Tree tree;
    TestDef def;
    TSModul* a = nullptr;
    TSModul* b = nullptr;
};

TEST_F(PortStates, FollowingPortsSwitchWithTheModule) {
    EXPECT_TRUE(def.UpdatePortStates(*a, true));
    // Only variable ports that follow the module change; the others keep their kinds.
    EXPECT_EQ(InKinds(), (std::vector<int>{1, 0, 3, 2}));
    EXPECT_EQ(InChanged(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(a->mppInPort[0]->mSlot, 0); // audio inputs are served under their index
    EXPECT_EQ(a->mppInPort[1]->mSlot, 1);
    EXPECT_EQ(a->mppOutPort[0]->mKind, PK_PolyAudio);
    EXPECT_EQ(a->mppOutPort[1]->mKind, PK_MonoEvent);
    EXPECT_TRUE(b->mppInPort[0]->IsChanged()); // the output's targets are told

    // The same signal kind again changes nothing.
    ClearChanged();
    EXPECT_FALSE(def.UpdatePortStates(*a, true));
    EXPECT_EQ(InKinds(), (std::vector<int>{1, 0, 3, 2}));
    EXPECT_EQ(InChanged(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(b->mppInPort[0]->IsChanged());

    // Back to events: event inputs are served under their event ids.
    EXPECT_TRUE(def.UpdatePortStates(*a, false));
    EXPECT_EQ(InKinds(), (std::vector<int>{3, 2, 3, 2}));
    EXPECT_EQ(a->mppInPort[0]->mSlot, 700);
    EXPECT_EQ(a->mppInPort[1]->mSlot, 701);
    EXPECT_EQ(a->mppOutPort[0]->mKind, PK_PolyEvent);
    EXPECT_TRUE(b->mppInPort[0]->IsChanged());
}

TEST_F(PortStates, SinglePortsAndIndexesOutsideTheModule) {
    EXPECT_TRUE(def.SetInPortState(*a, true, 2)); // asked directly, a fixed port switches as well
    EXPECT_EQ(a->mppInPort[2]->mKind, PK_PolyAudio);
    EXPECT_EQ(a->mppInPort[2]->mSlot, 2);
    EXPECT_FALSE(def.SetInPortState(*a, true, 2));
    EXPECT_FALSE(def.SetInPortState(*a, true, 7));
    EXPECT_FALSE(def.SetInPortState(*a, true, -1));
    EXPECT_FALSE(def.SetOutPortState(*a, false, 5));
    EXPECT_TRUE(def.SetOutPortState(*a, true, 1));
    EXPECT_EQ(a->mppOutPort[1]->mKind, PK_MonoAudio);
    def.OnInPortChanged(*a, 9); // past the module's inputs: nothing
    a->mppInPort[1]->mKind = PK_MonoEvent;
    def.OnInPortChanged(*a, 1);
    EXPECT_EQ(a->mppInPort[1]->mSlot, 701);
}

// The event lists of modules whose outputs follow the module, in audio and in event state as the
// processing update resolves it: an audio source on the first input makes the module audio, an
// event input on its first output an event module. The definition's count and list per output, the
// outputs' list index and the voice memory's lists agree.
TEST(ModuleDefinition, EventListsOfOutputsThatFollowTheModule) {
    const struct Case {
        const char* what;
        int type, inputs, outputs;
        bool audio;
        int lists;
        std::vector<int> listOf; // per output, -1 without a list
    } cases[] = {
        {"selector, audio", MT_Selector, 3, 1, true, 0, {-1}},
        {"selector, events", MT_Selector, 3, 1, false, 1, {0}},
        {"distributor, audio", MT_Distributor, 2, 3, true, 0, {-1, -1, -1}},
        {"distributor, events", MT_Distributor, 2, 3, false, 3, {0, 1, 2}},
        {"crossfade, audio", MT_Crossfade, 5, 2, true, 0, {-1, -1}},
        {"crossfade, events", MT_Crossfade, 5, 2, false, 2, {0, 1}},
        {"stereo pan, audio", MT_StereoPan, 3, 4, true, 0, {-1, -1, -1, -1}},
        {"stereo pan, events", MT_StereoPan, 3, 4, false, 4, {0, 1, 2, 3}},
        // The router's outputs keep their event kind: a list each in both states.
        {"router 1->M, audio Pos", MT_Router1ToM, 2, 3, true, 3, {0, 1, 2}},
        {"router 1->M, event Pos", MT_Router1ToM, 2, 3, false, 3, {0, 1, 2}},
        {"relay, audio", MT_Relay, 2, 1, true, 0, {-1}},
        {"relay, events", MT_Relay, 2, 1, false, 1, {0}},
        // The output record of Add and Multiply is of an event kind: its list stays in audio state.
        {"adder, audio", MT_Adder, 2, 1, true, 1, {0}},
        {"adder, events", MT_Adder, 2, 1, false, 1, {0}},
        {"multiply, audio", MT_Multiply, 2, 1, true, 1, {0}},
        {"multiply, events", MT_Multiply, 2, 1, false, 1, {0}},
    };
    for (const Case& c : cases) {
        edittest::EditStructure s(4);
        TSModul* module = edittest::CreateGrown(s, c.type, c.inputs, c.outputs);
        module->SetAlwaysActive(1);
        if (c.audio) {
            s.Wire(s.Create(MT_Sawtooth), 0, module, 0);
        } else if (c.type != MT_Router1ToM) { // the router's outputs do not follow it: it stays open
            s.Wire(module, 0, s.Create(MT_Sawtooth), 0);
        }
        s.Process();
        ASSERT_EQ(module->mNumOutPorts, c.outputs) << c.what;
        EXPECT_EQ(module->IsAudio(), c.audio) << c.what;
        const ModuleDefinition& def = *module->GetDefinition();
        EXPECT_EQ(def.CountEventLists(*module), c.lists) << c.what;
        EXPECT_EQ(TModuleMem::CountLists(*module), c.lists) << c.what;
        ASSERT_NE(module->mpMem, nullptr) << c.what;
        EXPECT_EQ(module->mpMem->mNumLists, c.lists) << c.what;
        for (int j = 0; j < c.outputs; ++j) {
            EXPECT_EQ(def.IsEventOutput(j, module->IsAudio()), c.listOf[static_cast<std::size_t>(j)] >= 0)
                << c.what << ", output " << j;
            EXPECT_EQ(def.EventListOf(*module, j), c.listOf[static_cast<std::size_t>(j)])
                << c.what << ", output " << j;
            if (c.listOf[static_cast<std::size_t>(j)] >= 0) {
                EXPECT_EQ(module->mppOutPort[j]->EventListIndex(), c.listOf[static_cast<std::size_t>(j)])
                    << c.what << ", output " << j;
            }
        }
    }
}

} // namespace
