#include "GrowingInputEvents.h"

#include "NInputAudioRoutines.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using routinetest::Bits;
using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

class GrowingInputEvents : public routinetest::SharedTablesFixture {
protected:
    void SetUp() override { Calls().clear(); }
};

TEST_F(GrowingInputEvents, LevelToGain) {
    EXPECT_EQ(DbToGainUnrounded(0.0f), 1.0);
    EXPECT_NEAR(DbToGainUnrounded(-6.0206f), 0.5, 0.5 * 1e-5);
    EXPECT_NEAR(DbToGainUnrounded(-20.0f), 0.1, 0.1 * 2e-3);
    EXPECT_NEAR(DbToGainUnrounded(-60.0f), 0.001, 0.001 * 2e-3);
    EXPECT_EQ(DbToGainUnrounded(-130.0f), 0.0);
    EXPECT_EQ(static_cast<float>(DbToGainUnrounded(130.0f)), 1048576.75f);
    EXPECT_EQ(DbToGainUnrounded(3.0e8f), 0.0); // the index does not fit an integer: below the table
    EXPECT_EQ(DbToGainUnrounded(std::numeric_limits<float>::quiet_NaN()), 0.0);
    EXPECT_EQ(DbToGainUnrounded(std::numeric_limits<float>::infinity()), 0.0);
    EXPECT_EQ(DbToGainUnrounded(-std::numeric_limits<float>::infinity()), 0.0);
    // A gain rises with the level, also across the steps of the table.
    for (float level = -119.0f; level < 119.0f; level += 0.37f)
        EXPECT_LT(DbToGainUnrounded(level), DbToGainUnrounded(level + 0.37f)) << level;
}

// A level of -6.0206 dB halves the signal through the whole path: level event, then audio routine.
TEST_F(GrowingInputEvents, MixerLevelHalvesTheSignal) {
    auto mono = FakeMem::Mono(2, 3);
    auto poly = FakeMem::Poly(4, 2, 3);
    for (int v = 0; v < 4; ++v)
        PolyMixerLevelEvent(0)(&poly.mem, v, 0.0f); // as an unwired "Lvl" at binding
    MonoMixerLevelEvent(0)(&mono.mem, 0, -6.0206f);
    MonoMixerLevelEvent(1)(&mono.mem, 0, -130.0f);
    PolyMixerLevelEvent(0)(&poly.mem, 2, -6.0206f);
    mono.In(0) = 0.8f;
    mono.In(1) = 1000.0f;
    poly.In(0, 2) = 0.8f;
    poly.In(0, 3) = 0.8f;
    MonoMixerRoutine(2)(&mono.mem);
    PolyMixerRoutine(2)(&poly.mem);
    EXPECT_NEAR(mono.Out(2), 0.4f, 0.4f * 1e-5f);
    EXPECT_NEAR(poly.Out(2, 2), 0.4f, 0.4f * 1e-5f);
    EXPECT_EQ(poly.Out(2, 3), 0.8f); // voice 3 stays at 0 dB
    EXPECT_EQ(poly.Out(1, 2), 0.0f); // channel 1 was never set
    // Out of reach: a member whose channel the memory does not have changes nothing.
    MonoMixerLevelEvent(2)(&mono.mem, 0, 0.0f);
    EXPECT_NEAR(mono.Out(2), 0.4f, 0.4f * 1e-5f);
}

TEST_F(GrowingInputEvents, StereoPanLaw) {
    struct Case {
        float pan;
        float level;
        float left;
        float right;
    };
    // Gains are checked through the audio routine with an input of 1.0.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f},  {-1.0f, 0.0f, 2.0f, 0.0f},    {1.0f, 0.0f, 0.0f, 2.0f},
        {2.0f, 0.0f, -1.0f, 3.0f}, {0.5f, -20.0f, 0.05f, 0.15f},
    };
    for (const Case& c : cases) {
        for (bool poly : {false, true}) {
            auto mono = FakeMem::Mono(2, 10);
            auto many = FakeMem::Poly(2, 2, 10);
            FakeMem& m = poly ? many : mono;
            const int v = poly ? 1 : 0;
            const int k = 1; // channel 1: slots 6 to 9
            // Pan first, then level: the level keeps the stored pan.
            (poly ? PolyStereoMixerPanEvent(k) : MonoStereoMixerPanEvent(k))(&m.mem, v, c.pan);
            (poly ? PolyStereoMixerLevelEvent(k) : MonoStereoMixerLevelEvent(k))(&m.mem, v, c.level);
            EXPECT_EQ(m.Out(8, v), c.pan);
            m.In(1, v) = 1.0f;
            (poly ? PolyStereoMixerRoutine(2) : MonoStereoMixerRoutine(2))(&m.mem);
            EXPECT_NEAR(m.Out(0, v), c.left, 1e-3) << c.pan << " " << c.level << " poly " << poly;
            EXPECT_NEAR(m.Out(1, v), c.right, 1e-3) << c.pan << " " << c.level << " poly " << poly;
            if (c.level == 0.0f) {
                EXPECT_EQ(m.Out(0, v), c.left);
                EXPECT_EQ(m.Out(1, v), c.right);
            }
        }
    }
    // A later pan of 0 sets both gains to the level gain; a NaN level silences the channel.
    auto m = FakeMem::Mono(1, 6);
    MonoStereoMixerPanEvent(0)(&m.mem, 0, 0.5f);
    MonoStereoMixerLevelEvent(0)(&m.mem, 0, -20.0f);
    MonoStereoMixerPanEvent(0)(&m.mem, 0, 0.0f);
    EXPECT_EQ(m.Out(2), m.Out(5));
    EXPECT_EQ(m.Out(3), m.Out(5));
    EXPECT_NEAR(m.Out(2), 0.1f, 1e-3f);
    MonoStereoMixerLevelEvent(0)(&m.mem, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m.Out(2), 0.0f);
    EXPECT_EQ(m.Out(3), 0.0f);
    EXPECT_EQ(m.Out(0), 0.0f); // the outputs belong to the audio routine
}

TEST_F(GrowingInputEvents, AddAndMultiplyInputsRecomputeAndPassOn) {
    // Monophonic Add with three inputs: slots 1 to 3 hold the inputs, slot 0 the sum.
    auto source = FakeMem::Mono(0, 4, 1);
    auto target = FakeMem::Poly(3, 0, 1);
    auto sourceModule = MakeModule(source.mem);
    auto targetModule = MakeModule(target.mem);
    source.mem.AddTarget(0, &RecordCall, &target.mem);

    MonoAddInEvent(0)(&source.mem, 7, 16777216.0f);
    MonoAddInEvent(1)(&source.mem, 0, 1.0f);
    MonoAddInEvent(2)(&source.mem, 0, 1.0f);
    EXPECT_EQ(source.Out(0), 16777218.0f); // the double sum keeps both 1s
    // Every event is passed on to every voice of the target, also an unchanged result.
    MonoAddInEvent(2)(&source.mem, 5, 1.0f);
    ASSERT_EQ(Calls().size(), 12u);
    EXPECT_EQ(Calls()[9], (Call{&target.mem, 0, 16777218.0f}));
    EXPECT_EQ(Calls()[11], (Call{&target.mem, 2, 16777218.0f}));

    // 2^60, 1, -2^60 from slot 1 upward: 0.
    MonoAddInEvent(0)(&source.mem, 0, std::ldexp(1.0f, 60));
    MonoAddInEvent(2)(&source.mem, 0, -std::ldexp(1.0f, 60));
    EXPECT_EQ(source.Out(0), 0.0f);

    // Multiply: left to right in double, no overflow of the partial product.
    auto mult = FakeMem::Mono(0, 4, 1);
    MonoMultInEvent(0)(&mult.mem, 0, std::ldexp(1.0f, 100));
    MonoMultInEvent(1)(&mult.mem, 0, std::ldexp(1.0f, 100));
    MonoMultInEvent(2)(&mult.mem, 0, std::ldexp(1.0f, -100));
    EXPECT_EQ(mult.Out(0), std::ldexp(1.0f, 100));
    MonoMultInEvent(1)(&mult.mem, 0, 0.0f); // an unwired input stands at 0
    EXPECT_EQ(mult.Out(0), 0.0f);

    // One input: the output is the received pattern.
    auto single = FakeMem::Mono(0, 2, 1);
    MonoAddInEvent(0)(&single.mem, 0, -0.0f);
    EXPECT_EQ(Bits(single.Out(0)), Bits(-0.0f));
    // A member whose input the memory does not have changes nothing.
    MonoAddInEvent(1)(&single.mem, 0, 5.0f);
    EXPECT_EQ(Bits(single.Out(0)), Bits(-0.0f));
}

TEST_F(GrowingInputEvents, PolyphonicAddChangesOnlyTheVoiceOfTheEvent) {
    auto add = FakeMem::Poly(4, 0, 3, 1);
    auto target = FakeMem::Poly(4, 0, 1);
    auto addModule = MakeModule(add.mem);
    auto targetModule = MakeModule(target.mem);
    add.mem.AddTarget(0, &RecordCall, &target.mem);
    for (int v = 0; v < 4; ++v) {
        add.Out(1, v) = 1.0f;
        add.Out(2, v) = 2.0f;
    }
    PolyAddInEvent(0)(&add.mem, 3, 5.0f);
    EXPECT_EQ(add.Out(0, 3), 7.0f);
    EXPECT_EQ(add.Out(0, 2), 0.0f);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&target.mem, 3, 7.0f}}));
    // A voice that the memory does not have is ignored.
    PolyAddInEvent(0)(&add.mem, 9, 5.0f);
    PolyMultInEvent(1)(&add.mem, -1, 5.0f);
    EXPECT_EQ(Calls().size(), 1u);
    PolyMultInEvent(1)(&add.mem, 1, 3.0f);
    EXPECT_EQ(add.Out(0, 1), 3.0f);
}

TEST_F(GrowingInputEvents, FamiliesHaveOneRoutinePerIndex) {
    std::set<EventRoutine> all;
    struct Family {
        EventRoutine (*member)(int);
        int count;
    };
    const Family families[] = {
        {&PolyAddInEvent, 64},
        {&MonoAddInEvent, 64},
        {&PolyMultInEvent, 64},
        {&MonoMultInEvent, 64},
        {&PolyMixerLevelEvent, 32},
        {&MonoMixerLevelEvent, 32},
        {&PolyStereoMixerLevelEvent, 21},
        {&MonoStereoMixerLevelEvent, 21},
        {&PolyStereoMixerPanEvent, 21},
        {&MonoStereoMixerPanEvent, 21},
    };
    std::size_t members = 0;
    for (const Family& family : families) {
        EXPECT_EQ(family.member(-1), nullptr);
        EXPECT_EQ(family.member(family.count), nullptr);
        for (int k = 0; k < family.count; ++k) {
            ASSERT_NE(family.member(k), nullptr);
            all.insert(family.member(k));
            ++members;
        }
    }
    EXPECT_EQ(all.size(), members);
}

} // namespace
