// The event routines that move events between voices: the event voice combiners, From Voice,
// To Voice and Unison Spread.
#include "EventDispatcher.h"
#include "RoutineTestSupport_test.h"
#include "VoiceTransferEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <vector>

namespace voicetransfertest {

using routinetest::Bits;
using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A module of `voices` voices whose output 0 is wired to a recorder of `targetVoices` voices.
struct Wired {
    Wired(int voices, int inputs, int type, int targetVoices = 2)
        : m(voices <= 1 ? FakeMem::Mono(inputs, 3, 1) : FakeMem::Poly(voices, inputs, 3, 1)),
          target(targetVoices <= 1 ? FakeMem::Mono(0, 1) : FakeMem::Poly(targetVoices, 0, 1)) {
        module = MakeModule(m.mem, type);
        targetModule = MakeModule(target.mem);
        m.mem.AddTarget(0, &RecordCall, &target.mem);
        m.mem.mpBulkUpdate = &bulk;
        Calls().clear();
    }
    // The values the recorder got at voice 0.
    std::vector<float> Sent() const {
        std::vector<float> values;
        for (const Call& c : Calls())
            if (c.voice == 0) values.push_back(c.value);
        return values;
    }
    FakeMem m;
    FakeMem target;
    std::unique_ptr<TSModul> module;
    std::unique_ptr<TSModul> targetModule;
    std::atomic<std::int32_t> bulk{0};
};

TEST(EventVoiceCombiner, MaxPassesOnlyValuesAboveEveryGatedVoice) {
    Wired w(4, 0, 444);
    const auto in = ChoosePolyEventRoutine(96);
    const auto gate = ChoosePolyEventRoutine(97);
    gate(&w.m.mem, 0, 1.0f); // voice 0 gated with 0.0: sends 0.0
    gate(&w.m.mem, 1, 1.0f); // blocked by voice 0's equal value
    in(&w.m.mem, 0, 5.0f);   // passes
    in(&w.m.mem, 1, 3.0f);   // below voice 0: stored only
    in(&w.m.mem, 2, 9.0f);   // voice 2 is not gated, but nothing gated holds 9 or more: passes
    in(&w.m.mem, 1, 7.0f);   // 7 < 9? voice 2 is not gated: passes
    in(&w.m.mem, 1, 6.0f);   // a falling value of the voice holding the maximum: stored only
    gate(&w.m.mem, 1, 0.0f); // the largest of the voices still gated: voice 0's 5
    gate(&w.m.mem, 0, 0.0f); // none gated: nothing
    EXPECT_EQ(w.Sent(), (std::vector<float>{0.0f, 5.0f, 9.0f, 7.0f, 5.0f}));
    EXPECT_EQ(w.m.Out(2, 1), 6.0f);
    EXPECT_EQ(w.m.Out(0, 0), 5.0f);
}

TEST(EventVoiceCombiner, MinPassesOnlyValuesBelowEveryGatedVoiceAndGatesWaitForTheCounter) {
    Wired w(4, 0, 445);
    const auto in = ChoosePolyEventRoutine(98);
    const auto gate = ChoosePolyEventRoutine(99);
    in(&w.m.mem, 0, 2.0f);
    in(&w.m.mem, 1, 4.0f);
    gate(&w.m.mem, 0, 1.0f); // sends 2
    gate(&w.m.mem, 1, 1.0f); // 4 is not below 2: blocked
    in(&w.m.mem, 1, 1.0f);   // below every gated value: passes
    w.bulk = 1;
    gate(&w.m.mem, 1, 0.0f); // ignored while values are restored
    EXPECT_EQ(w.m.Out(1, 1), 1.0f);
    w.bulk = 0;
    gate(&w.m.mem, 1, 0.0f); // voice 0's 2 remains
    EXPECT_EQ(w.Sent(), (std::vector<float>{2.0f, 4.0f, 2.0f, 1.0f, 2.0f}));
}

TEST(EventVoiceCombiner, OneVoiceSelectMaxAndMinSendTheirStoredValuesOnAGate) {
    {
        Wired w(1, 0, 444);
        MonoSelectMaxInEvent(&w.m.mem, 0, 5.0f);
        MonoSelectMaxGateEvent(&w.m.mem, 0, 1.0f);
        MonoSelectMaxInEvent(&w.m.mem, 0, 3.0f);
        EXPECT_EQ(w.m.Out(2), 3.0f);
        MonoSelectMaxGateEvent(&w.m.mem, 0, 0.0f);
        MonoSelectMaxGateEvent(&w.m.mem, 0, 1.0f);
        EXPECT_EQ(w.Sent(), (std::vector<float>{5.0f, 5.0f, 5.0f}));
    }
    {
        Wired w(1, 0, 445);
        MonoSelectMinInEvent(&w.m.mem, 0, 2.0f);
        MonoSelectMinGateEvent(&w.m.mem, 0, 1.0f);
        MonoSelectMinInEvent(&w.m.mem, 0, 4.0f);
        MonoSelectMinGateEvent(&w.m.mem, 0, 0.0f);
        MonoSelectMinGateEvent(&w.m.mem, 0, 1.0f);
        EXPECT_EQ(w.Sent(), (std::vector<float>{2.0f, 2.0f, 4.0f}));
        w.bulk = 1;
        MonoSelectMinGateEvent(&w.m.mem, 0, 0.0f);
        EXPECT_EQ(w.m.Out(1), 1.0f);
    }
}

TEST(UnisonSpread, UnisonIndexesGiveOffsetsAroundZero) {
    Wired w(4, 0, 463, 8);
    for (int j = 0; j < 4; ++j)
        w.m.Out(1, j) = static_cast<float>(j);
    ChoosePolyEventRoutine(122)(&w.m.mem, 0, 0.1f);
    ASSERT_EQ(Calls().size(), 4u); // the module's four voices, not the target's eight
    EXPECT_EQ(Bits(Calls()[0].value), Bits(-0.0f));
    EXPECT_EQ(Calls()[1], (Call{&w.target.mem, 1, 0.1f}));
    EXPECT_EQ(Calls()[2], (Call{&w.target.mem, 2, -0.1f}));
    EXPECT_EQ(Calls()[3], (Call{&w.target.mem, 3, 0.2f}));

    Wired one(1, 0, 463, 3);
    ChooseMonoEventRoutine(122)(&one.m.mem, 0, 0.5f);
    EXPECT_EQ(one.Sent().size(), 1u);
    EXPECT_EQ(Calls().size(), 3u) << "every voice of the target gets the one offset";
}

TEST(ToVoice, ReachesTheChosenVoiceOfTargetsThatHaveIt) {
    struct Case {
        int voices;
        float v;
        int targetVoices;
        int reached; // -1: nothing
    };
    const Case cases[] = {
        {8, 3.0f, 8, 2},  {8, 9.0f, 8, -1}, {4, 2.9f, 4, 1},     {1, 3.0f, 4, 2},
        {4, 0.5f, 4, -1}, {4, kNaN, 4, -1}, {4, -3.0e9f, 4, -1}, {4, 3.0e9f, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        Wired w(c.voices, 1, 450, c.targetVoices);
        for (int v = 0; v < c.voices; ++v)
            w.m.In(0, v) = c.v;
        (c.voices > 1 ? ChoosePolyEventRoutine(207) : ChooseMonoEventRoutine(207))(&w.m.mem, 0, 0.25f);
        if (c.reached < 0) {
            EXPECT_TRUE(Calls().empty());
        } else {
            EXPECT_EQ(Calls(), (std::vector<Call>{{&w.target.mem, c.reached, 0.25f}}));
            if (c.reached < c.voices) {
                EXPECT_EQ(w.m.Out(0, c.voices > 1 ? c.reached : 0), 0.25f);
            }
        }
    }
}

TEST(ToVoice, ALoopThroughItselfEnds) {
    Wired w(4, 1, 450, 4);
    w.m.In(0, 0) = 2.0f;
    w.m.mem.AddTarget(0, &ToVoiceEvent, &w.m.mem);
    ToVoiceEvent(&w.m.mem, 0, 1.0f);
    EXPECT_FALSE(Calls().empty());
    EXPECT_LT(Calls().size(), 1000u);
}

TEST(FromVoice, PassesTheChosenVoiceToVoiceZeroOnly) {
    Wired w(4, 1, 451, 2);
    w.m.In(0, 0) = 4.0f;
    for (int v = 0; v < 4; ++v)
        ChoosePolyEventRoutine(225)(&w.m.mem, v, static_cast<float>(v + 10));
    EXPECT_EQ(Calls(), (std::vector<Call>{{&w.target.mem, 0, 13.0f}, {&w.target.mem, 1, 13.0f}}));
    EXPECT_EQ(w.m.Out(0, 0), 13.0f);

    Wired one(1, 1, 451, 1);
    for (float v : {0.0f, 2.0f, kNaN, 1.0f}) {
        one.m.In(0) = v;
        ChooseMonoEventRoutine(225)(&one.m.mem, 0, v);
    }
    EXPECT_EQ(one.Sent(), (std::vector<float>{1.0f}));
}

} // namespace voicetransfertest
