#include "GIOPModuleDefinition.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TInPortData InRec(int kind, int eventId) {
    return {"", 0, kind, eventId, 0.0f, "", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, ""};
}

TOutPortData OutRec(int kind) {
    return {"", 0, kind, 0, 0, ""};
}

struct PortSetup {
    int kind;
    bool variable;
    bool follows;
};

// A growing definition built in the test from records of its own.
class TestGiop : public GIOPModuleDefinition {
public:
    TestGiop(std::vector<PortSetup> fixedIn, std::vector<PortSetup> blockIn, std::vector<PortSetup> fixedOut,
             std::vector<PortSetup> blockOut, int firstEventId = 1000)
        : GIOPModuleDefinition(MT_GIOPTest) {
        // Records live as long as the definition; event ids count up from firstEventId.
        mInRecords.reserve(fixedIn.size() + blockIn.size());
        mOutRecords.reserve(fixedOut.size() + blockOut.size());
        int id = firstEventId;
        for (const auto& p : fixedIn) {
            mInRecords.push_back(InRec(p.kind, id++));
            mFixedIn.Add(IPDefinition(&mInRecords.back(), p.variable, p.follows));
        }
        for (const auto& p : blockIn) {
            mInRecords.push_back(InRec(p.kind, id++));
            mInBlock.Add(IPDefinition(&mInRecords.back(), p.variable, p.follows));
        }
        for (const auto& p : fixedOut) {
            mOutRecords.push_back(OutRec(p.kind));
            mFixedOut.Add(OPDefinition(&mOutRecords.back(), p.variable, p.follows));
        }
        for (const auto& p : blockOut) {
            mOutRecords.push_back(OutRec(p.kind));
            mOutBlock.Add(OPDefinition(&mOutRecords.back(), p.variable, p.follows));
        }
        FinishConstruction();
    }

    bool HasIndependentBlocks(const TSModul&) const override { return independent; }
    int MinInBlocks(const TSModul&) const override { return minIn; }

    bool independent = false;
    int minIn = 1;
    std::vector<TInPortData> mInRecords;
    std::vector<TOutPortData> mOutRecords;
};

const PortSetup kAudio{0, false, false};
const PortSetup kEvent{3, false, false};
const PortSetup kFollowing{3, true, true};
const PortSetup kOwnKind{0, true, false};

// A module that stands for its counts only: no ports exist behind them.
struct CountsOnly {
    CountsOnly(int in, int out, int signal = TSModul::kSignalOpen) : module(nullptr, nullptr) {
        module.mNumInPorts = in;
        module.mNumOutPorts = out;
        module.mSignalKind = signal;
    }
    ~CountsOnly() { module.mNumInPorts = module.mNumOutPorts = 0; }
    TSModul module;
};

TEST(GIOPModuleDefinition, BlockCountAndLimits) {
    struct Case {
        int ports, first, size, blocks;
    };
    for (const Case c : {Case{0, 0, 1, 0}, Case{1, 0, 1, 1}, Case{40, 0, 1, 40}, Case{0, 3, 2, 0},
                         Case{2, 3, 2, 1}, Case{4, 3, 2, 1}, Case{5, 3, 2, 1}, Case{6, 3, 2, 2},
                         Case{7, 3, 2, 2}, Case{39, 1, 2, 19}, Case{5, 0, 0, 0}}) {
        EXPECT_EQ(GIOPModuleDefinition::BlockCount(c.ports, c.first, c.size), c.blocks)
            << c.ports << " " << c.first << " " << c.size;
    }
    struct Max {
        int first, size, blocks;
    };
    for (const Max m : {Max{0, 1, 40}, Max{1, 2, 19}, Max{3, 4, 9}, Max{0, 3, 13}, Max{40, 1, 0},
                        Max{41, 1, 0}, Max{2, 0, 0}, Max{0, 41, 0}}) {
        EXPECT_EQ(GIOPModuleDefinition::MaxBlocks(m.first, m.size), m.blocks) << m.first << " " << m.size;
    }
}

TEST(GIOPModuleDefinition, PortLayoutAndEventIds) {
    // One fixed input (id 1000), an input block of two (ids 1001 and 1002); two fixed outputs and
    // an output block of three.
    const TestGiop def({kEvent}, {kEvent, kAudio}, {kAudio, kAudio}, {kEvent, kEvent, kAudio});
    EXPECT_TRUE(def.HasGrowingInputs());
    EXPECT_TRUE(def.HasGrowingOutputs());
    EXPECT_EQ(def.GetInBlock().GetFirstIndex(), 1);
    EXPECT_EQ(def.GetOutBlock().GetFirstIndex(), 2);

    EXPECT_EQ(&def.GetInPortDefinition(0), &def.GetFixedInputs().At(0));
    for (int i = 1; i < 40; ++i) {
        const int j = (i - 1) % 2;
        EXPECT_EQ(&def.GetInPortDefinition(i), &def.GetInBlock().At(j)) << i;
        EXPECT_EQ(def.GetInPortEventId(i), (1001 + j) + (i - 1)) << i; // template id + k*B + j
    }
    EXPECT_EQ(def.GetInPortEventId(6), 1002 + 5); // input 6 is template port 1
    EXPECT_EQ(def.GetInPortEventId(0), 1000);     // a fixed input keeps its record's id
    for (int i = 2; i < 40; ++i)
        EXPECT_EQ(&def.GetOutPortDefinition(i), &def.GetOutBlock().At((i - 2) % 3)) << i;
    EXPECT_EQ(&def.GetOutPortDefinition(1), &def.GetFixedOutputs().At(1));
    EXPECT_THROW(def.GetInPortDefinition(-1), std::out_of_range);

    // Limits: (40 - 1) / 2 input blocks, (40 - 2) / 3 output blocks.
    const CountsOnly m(3, 5);
    EXPECT_EQ(def.MaxInBlocks(m.module), 19);
    EXPECT_EQ(def.MaxOutBlocks(m.module), 12);
    EXPECT_EQ(def.MaxBlockCount(m.module), 12);
}

TEST(GIOPModuleDefinition, SideWithoutBlock) {
    const TestGiop def({kAudio, kAudio}, {kAudio}, {kAudio}, {});
    const CountsOnly m(5, 1);
    EXPECT_FALSE(def.HasGrowingOutputs());
    EXPECT_EQ(def.MaxOutBlocks(m.module), 0);
    EXPECT_EQ(def.MaxBlockCount(m.module), 38); // the input side alone
    EXPECT_EQ(def.GetOutBlock().GetFirstIndex(), 1);
    EXPECT_THROW(def.GetOutPortDefinition(1), std::out_of_range);
    EXPECT_FALSE(def.CanAddOutBlock(m.module, GIOPModuleDefinition::kEventWire));
    EXPECT_TRUE(def.CanAddInBlock(m.module, GIOPModuleDefinition::kAudioWire));

    const TestGiop none({kAudio}, {}, {kAudio}, {});
    EXPECT_FALSE(none.HasGrowingInputs());
    EXPECT_EQ(none.MaxBlockCount(m.module), 40);
    EXPECT_FALSE(none.CanAddInBlock(m.module, 0));
}

TEST(GIOPModuleDefinition, MinBlocks) {
    TestGiop both({}, {kAudio}, {}, {kAudio});
    TestGiop outOnly({}, {}, {}, {kAudio});
    CountsOnly m(0, 0);
    EXPECT_EQ(both.MinBlocks(m.module), 1);
    both.minIn = 2;
    outOnly.minIn = 2; // not asked: the input side does not grow
    EXPECT_EQ(both.MinBlocks(m.module), 2);
    EXPECT_EQ(outOnly.MinBlocks(m.module), 1);
    m.module.mNumPortGroups = 5;
    EXPECT_EQ(both.MinBlocks(m.module), 5);
}

TEST(GIOPModuleDefinition, RoomForAnotherBlock) {
    // Inputs: no fixed port, blocks of 1 (40 blocks). Outputs: one fixed port, blocks of 2 (19).
    TestGiop def({}, {kAudio}, {kAudio}, {kAudio, kAudio});
    struct Case {
        bool independent;
        int in, out;
        bool canIn, canOut;
    };
    const Case cases[] = {
        // Joint blocks: counted on the input side, limited by the smaller side (19 blocks).
        {false, 18, 37, true, true},
        {false, 19, 39, false, false}, // 19 blocks already; also 2 + 39 > 40
        {false, 18, 39, false, false}, // the output side would exceed 40 ports
        {false, 39, 3, false, false},  // 39 blocks counted on the input side: beyond 19
        {false, 0, 0, true, true},
        // Independent blocks: each side on its own.
        {true, 39, 39, true, false},
        {true, 40, 1, false, true},
        {true, 1, 37, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.independent << " " << c.in << " " << c.out);
        def.independent = c.independent;
        const CountsOnly m(c.in, c.out);
        EXPECT_EQ(def.CanAddInBlock(m.module, GIOPModuleDefinition::kAudioWire), c.canIn);
        EXPECT_EQ(def.CanAddOutBlock(m.module, 0), c.canOut);
    }
}

TEST(GIOPModuleDefinition, KindOfTheWire) {
    const int audio = GIOPModuleDefinition::kAudioWire;
    const int event = GIOPModuleDefinition::kEventWire;
    struct Case {
        PortSetup block;
        int signal;
        bool audioIn;  // CanAddInBlock for an audio wire
        bool eventOut; // CanAddOutBlock for an event wire
    };
    const Case cases[] = {
        {kEvent, TSModul::kSignalAudio, false, true}, // a fixed event port takes no audio
        {kAudio, TSModul::kSignalEvent, true, false},
        {kOwnKind, TSModul::kSignalEvent, true, true}, // takes the kind of its own connection
        {kFollowing, TSModul::kSignalEvent, false, true},
        {kFollowing, TSModul::kSignalAudio, true, false},
        {kFollowing, TSModul::kSignalOpen, true, true},
        {PortSetup{1, false, false}, TSModul::kSignalOpen, true, false},
        {PortSetup{2, false, false}, TSModul::kSignalOpen, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.block.kind << c.block.variable << c.block.follows << " " << c.signal);
        const TestGiop def({}, {c.block}, {}, {c.block});
        const CountsOnly m(1, 1, c.signal);
        EXPECT_EQ(def.CanAddInBlock(m.module, audio), c.audioIn);
        EXPECT_EQ(def.CanAddOutBlock(m.module, event), c.eventOut);
        // Any other wire only needs room.
        EXPECT_TRUE(def.CanAddInBlock(m.module, event));
        EXPECT_TRUE(def.CanAddOutBlock(m.module, audio));
        EXPECT_TRUE(def.CanAddOutBlock(m.module, 0));
    }
    // With two template ports one that fits is enough.
    const TestGiop mixed({}, {kEvent, kAudio}, {}, {kAudio, kEvent});
    const CountsOnly m(2, 2, TSModul::kSignalOpen);
    EXPECT_TRUE(mixed.CanAddInBlock(m.module, audio));
    EXPECT_TRUE(mixed.CanAddOutBlock(m.module, event));
}

TEST(GIOPModuleDefinition, FromTheTypeData) {
    // The growing test type: fixed "+", "-", "*" and a block of "0" to "3"; fixed "Out1", "Out2"
    // and a block of "0" to "2".
    class TypeDataGiop : public GIOPModuleDefinition {
    public:
        TypeDataGiop() : GIOPModuleDefinition(MT_GIOPTest) {
            for (int k = 0; k < 3; ++k)
                AddFixedIn(k, false, false);
            for (int k = 3; k < 7; ++k)
                AddInBlockPort(k, false, false);
            AddFixedOut(0, false, false);
            AddFixedOut(1, false, false);
            for (int k = 2; k < 5; ++k)
                AddOutBlockPort(k, true, true);
            FinishConstruction();
        }
        void AddMissingRecord() { AddInBlockPort(7, false, false); }
    };
    TypeDataGiop def;
    const TModDat* data = GetModDat(MT_GIOPTest);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(def.GetInBlock().GetFirstIndex(), 3);
    EXPECT_EQ(def.GetOutBlock().GetFirstIndex(), 2);
    EXPECT_EQ(def.GetInPortDefinition(1).GetPortRecord(), data->inPorts->At(1));
    EXPECT_EQ(def.GetInPortDefinition(8).GetPortRecord(), data->inPorts->At(4));
    EXPECT_EQ(def.GetOutPortDefinition(7).GetPortRecord(), data->outPorts->At(4));
    EXPECT_TRUE(def.GetOutPortDefinition(7).FollowsModuleKind());
    EXPECT_THROW(def.AddMissingRecord(), std::out_of_range);
}

} // namespace
