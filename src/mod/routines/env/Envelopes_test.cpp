#include "Envelopes.h"

#include "EnvelopeEvents.h"
#include "RenderOutput_test.h"
#include "RoutineTestSupport_test.h"
#include "TEnsemble.h"
#include "TableLookup.h"
#include "VoiceAccess.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using routinetest::Bits;
using routinetest::EventRoutineOf;
using routinetest::FakeMem;
using routinetest::FixedRoutineRows;
using routinetest::MonoRoutineOf;
using routinetest::PolyRoutineOf;

constexpr float kSampleRate = 44100.0f;
constexpr float kRate = 1.0f / kSampleRate;

class EnvelopeTest : public routinetest::SharedTablesFixture {};

// An envelope of the type with its module (the gate routines need one), `voices` voices.
struct Env {
    Env(int type, int inputs, int outputs, int voices = 1, int lists = 0)
        : m(voices <= 1 ? FakeMem::Mono(inputs, outputs, lists)
                        : FakeMem::Poly(voices, inputs, outputs, lists)),
          module(routinetest::MakeModule(m.mem, type)),
          routine(voices <= 1 ? MonoRoutineOf(type) : PolyRoutineOf(type)) {
        m.mem.mRateFactor = kRate;
    }
    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            routine(&m.mem);
    }
    FakeMem m;
    std::unique_ptr<TSModul> module;
    AudioRoutine routine;
};

TEST_F(EnvelopeTest, TriggerEnvelopesFireOncePerRisingEdge) {
    // D: exactly 1.0 on the trigger frame, (1 + 1e-12) * factor on the next.
    Env d(264, 2, 4);
    DecayTimeEvent(&d.m.mem, 0, 20.0f);
    const float factor = d.m.Out(1);
    EXPECT_NEAR(factor, 1.0f - 1.0f / 441.0f, 1e-5f);
    d.m.In(1) = 1.0f;
    d.m.In(0) = 1.0f;
    d.Run();
    EXPECT_EQ(d.m.Out(0), 1.0f);
    d.Run(); // a held trigger does not fire again
    EXPECT_EQ(Bits(d.m.Out(0)), Bits((1.0f + kAntiDenormal) * factor));
    d.m.In(0) = 0.0f; // a trigger at exactly 0 never fires
    d.Run(10);
    EXPECT_LT(d.m.Out(0), 1.0f);

    // AD: an attack increment above 1 reaches 1 in one frame and decays from the next.
    Env ad(269, 2, 8);
    ad.m.Out(1) = 0.5f;
    ad.m.Out(3) = 2.0f;
    ad.m.In(1) = 1.0f;
    ad.m.In(0) = 1.0f;
    ad.Run();
    EXPECT_EQ(ad.m.Out(0), 1.0f);
    ad.Run();
    EXPECT_FLOAT_EQ(ad.m.Out(0), 0.5f);
    // Retriggered during its decay it ramps up from the current level.
    ad.m.Out(3) = 0.1f;
    ad.m.In(0) = -1.0f;
    ad.Run();
    ad.m.In(0) = 1.0f;
    ad.Run();
    EXPECT_FLOAT_EQ(ad.m.Out(0), 0.25f + 0.1f);

    // HR with a hold of 0 starts its release on the frame after the edge.
    Env hr(263, 2, 7);
    hr.m.Out(2) = 0.5f;
    hr.m.In(1) = 1.0f;
    hr.m.In(0) = 1.0f;
    hr.Run();
    EXPECT_EQ(hr.m.Out(0), 1.0f);
    hr.Run();
    EXPECT_FLOAT_EQ(hr.m.Out(0), 0.5f);
}

TEST_F(EnvelopeTest, HoldEnvelopeKeepsItsValueForTheHoldLength) {
    for (std::int32_t hold : {0, 1, 5}) {
        Env h(262, 2, 6, 1, 1);
        SetInt(h.m.Out(4), hold);
        h.m.In(1) = 0.8f;
        h.m.In(0) = 1.0f;
        int high = 0;
        for (int i = 0; i < 20; ++i) {
            h.Run();
            high += h.m.Out(0) == 0.8f ? 1 : 0;
        }
        // A hold of n frames keeps A for n frames; a hold of 0 keeps it.
        EXPECT_EQ(high, hold == 0 ? 20 : hold) << hold;
    }
    // The hold time event: 10^(H/20) ms in samples; H = 0 is 1 ms, 44 samples.
    Env h(262, 2, 6, 1, 1);
    HoldTimeEvent(&h.m.mem, 0, 0.0f);
    EXPECT_EQ(IntOf(h.m.Out(4)), 44);
    EXPECT_EQ(h.m.Out(5), 44.0f);
    HoldTimeEvent(&h.m.mem, 0, 40.0f);
    EXPECT_NEAR(IntOf(h.m.Out(4)), 4410, 1);
}

// The ADSR's attack, decay to sustain and release, against the per-sample recurrences.
TEST_F(EnvelopeTest, AdsrStagesFollowTheirTimes) {
    Env env(272, 0, 14);
    AttackTimeEvent(&env.m.mem, 0, 20.0f); // 10 ms: 441 frames
    GateDecayTimeEvent(&env.m.mem, 0, 30.0f);
    GateSustainEvent(&env.m.mem, 0, 0.5f);
    GateReleaseTimeEvent(&env.m.mem, 0, 40.0f);
    EXPECT_NEAR(env.m.Out(3), 1.0f / 441.0f, 1e-6f);
    EventEnvNewGate(&env.m.mem, 0, 1.0f);
    EXPECT_EQ(IntOf(env.m.Out(9)), kStageAttack);
    EXPECT_EQ(env.m.Out(6), 1.0f);
    EXPECT_EQ(env.m.Out(10), 0.0f);
    EXPECT_EQ(env.m.Out(11), 0.5f);
    EXPECT_EQ(env.m.Out(13), 0.5f);
    int attack = 0;
    while (IntOf(env.m.Out(9)) == kStageAttack && attack < 10000) {
        env.Run();
        ++attack;
    }
    EXPECT_NEAR(attack, 441, 1);
    EXPECT_EQ(env.m.Out(0), 1.0f);
    env.Run(44100);
    EXPECT_NEAR(env.m.Out(0), 0.5f, 1e-6f);
    // A second gate below the current level decays from there without an attack.
    EventEnvNewGate(&env.m.mem, 0, 0.3f);
    EXPECT_EQ(IntOf(env.m.Out(9)), kStageDecay);
    EXPECT_EQ(env.m.Out(6), env.m.Out(0));
    EventEnvNewGate(&env.m.mem, 0, 0.0f);
    EXPECT_EQ(IntOf(env.m.Out(9)), kStageRelease);
    env.Run(441000);
    // After a long release the level settles near 1e-12 * f / (1 - f), not at 0.
    const double f = env.m.Out(2);
    EXPECT_NEAR(env.m.Out(0), 1e-12 * f / (1.0 - f), 1e-11);
    EXPECT_GT(env.m.Out(0), 0.0f);
}

TEST_F(EnvelopeTest, GateEventsStartAndReleaseEachVoiceIndependently) {
    Env env(272, 0, 14, 4);
    for (int v = 0; v < 4; ++v) {
        AttackTimeEvent(&env.m.mem, v, 10.0f);
        GateDecayTimeEvent(&env.m.mem, v, 10.0f);
        GateSustainEvent(&env.m.mem, v, 0.4f);
        GateReleaseTimeEvent(&env.m.mem, v, 10.0f);
    }
    std::vector<float> out[4];
    for (int frame = 0; frame < 2000; ++frame) {
        if (frame == 0) EventEnvNewGate(&env.m.mem, 1, 1.0f);
        if (frame == 50) EventEnvNewGate(&env.m.mem, 3, 1.0f);
        if (frame == 1000) EventEnvNewGate(&env.m.mem, 1, 0.0f);
        env.Run();
        for (int v = 0; v < 4; ++v)
            out[v].push_back(env.m.Out(0, v));
    }
    // The untouched voices stay in their release: at most the anti-denormal residue.
    for (int frame = 0; frame < 2000; ++frame) {
        ASSERT_LT(out[0][frame], 1e-9f);
        ASSERT_LT(out[2][frame], 1e-9f);
    }
    // Voice 3 runs voice 1's curve 50 frames later, until voice 1 is released.
    for (int frame = 0; frame + 50 < 1000; ++frame)
        ASSERT_EQ(Bits(out[3][frame + 50]), Bits(out[1][frame])) << frame;
    EXPECT_NEAR(out[3][1999], 0.4f, 1e-4f);
    EXPECT_LT(out[1][1999], 0.01f);
    EXPECT_LT(out[3][49], 1e-9f);
}

TEST_F(EnvelopeTest, GatesDuringABulkUpdate) {
    TEnsemble ensemble;
    for (int type : {272, 275, 273}) {
        Env env(type, 0, 16);
        env.module->mpEnsemble = &ensemble;
        env.m.mem.CopyModuleValues();
        SetInt(env.m.Out(9), kStageDecay);
        ensemble.RaiseMorphSuspend();
        const EventRoutine gate = type == 272   ? &EventEnvNewGate
                                  : type == 275 ? &HoldEnvelopeGateEvent
                                                : &BreakpointEnvelopeGateEvent;
        gate(&env.m.mem, 0, 1.0f);
        ensemble.LowerMorphSuspend();
        // The gate and hold envelopes ignore the event, the break-point envelopes release.
        EXPECT_EQ(IntOf(env.m.Out(9)), type == 273 ? kStageRelease : kStageDecay) << type;
        env.module->mpEnsemble = nullptr;
        env.m.mem.CopyModuleValues();
    }
    // Without a module the gate does nothing.
    FakeMem loose = FakeMem::Mono(0, 14);
    EventEnvNewGate(&loose.mem, 0, 1.0f);
    EXPECT_EQ(IntOf(loose.Out(9)), 0);
}

TEST_F(EnvelopeTest, StageTablesOfTheGatedTypes) {
    // AR holds the peak while the gate is on.
    Env ar(270, 0, 14);
    ar.m.Out(3) = 0.1f;
    EventEnvNewGate(&ar.m.mem, 0, 0.8f);
    ar.Run(100);
    EXPECT_EQ(ar.m.Out(0), 0.8f);
    EXPECT_EQ(ar.m.Out(12), 1.0f);
    // DR jumps to the gate level at once.
    Env dr(265, 0, 14);
    EventEnvNewGate(&dr.m.mem, 0, 0.7f);
    EXPECT_EQ(dr.m.Out(0), 0.7f);
    EXPECT_EQ(IntOf(dr.m.Out(9)), kStageDecay);
    // AHDSR: attack, hold for its length, then the decay; stage 2 does nothing.
    Env ahdsr(275, 0, 12);
    ahdsr.m.Out(3) = 0.5f;
    SetInt(ahdsr.m.Out(10), 3);
    ahdsr.m.Out(1) = 0.5f;
    HoldEnvelopeGateEvent(&ahdsr.m.mem, 0, 1.0f);
    ahdsr.Run(2);
    EXPECT_EQ(ahdsr.m.Out(0), 1.0f);
    ahdsr.Run();
    EXPECT_EQ(IntOf(ahdsr.m.Out(9)), kStageHold);
    ahdsr.Run(4);
    EXPECT_EQ(ahdsr.m.Out(0), 1.0f);
    EXPECT_EQ(IntOf(ahdsr.m.Out(9)), kStageDecay);
    SetInt(ahdsr.m.Out(9), 2);
    const float frozen = ahdsr.m.Out(0);
    ahdsr.Run(5);
    EXPECT_EQ(ahdsr.m.Out(0), frozen);
    // DBDSR: the linear first decay down to the break level, then the decay to the sustain level.
    Env dbdsr(268, 0, 14);
    GateSustainEvent(&dbdsr.m.mem, 0, 0.2f);
    Decay1TimeEvent(&dbdsr.m.mem, 0, 20.0f);
    BreakpointEvent(&dbdsr.m.mem, 0, 1.5f); // stored as 1.0
    EXPECT_EQ(dbdsr.m.Out(13), 1.0f);
    BreakpointEvent(&dbdsr.m.mem, 0, 0.6f);
    DecayTimeEvent(&dbdsr.m.mem, 0, 20.0f);
    BreakpointEnvelopeGateEvent(&dbdsr.m.mem, 0, 1.0f);
    dbdsr.Run(); // the start stage: Out = peak
    EXPECT_EQ(dbdsr.m.Out(0), 1.0f);
    int linear = 0;
    while (IntOf(dbdsr.m.Out(9)) == kStageDecay && linear < 10000) {
        dbdsr.Run();
        ++linear;
    }
    EXPECT_NEAR(linear, 441, 2); // 0.4 at a step of 0.4 / 441
    EXPECT_EQ(dbdsr.m.Out(0), 0.6f);
    dbdsr.Run(44100);
    EXPECT_NEAR(dbdsr.m.Out(0), 0.2f, 1e-5f);
}

TEST_F(EnvelopeTest, RampEnvelopeRunsItsTargetsAndLevelsKeepApart) {
    Env ramp(277, 0, 12, 1, 1);
    for (int id : {73, 74, 75, 78})
        EventRoutineOf(id)(&ramp.m.mem, 0, 0.0f); // 1 ms each: 44 frames
    EventRoutineOf(79)(&ramp.m.mem, 0, 1.0f);
    EventRoutineOf(80)(&ramp.m.mem, 0, 0.2f);
    EventRoutineOf(81)(&ramp.m.mem, 0, 0.6f);
    RampEnvelopeGateEvent(&ramp.m.mem, 0, 1.0f);
    EXPECT_EQ(ramp.m.Out(0), 1.0f);
    std::vector<float> stages;
    for (int i = 0; i < 400; ++i) {
        const float before = ramp.m.Out(0);
        ramp.Run();
        if (ramp.m.Out(0) != before) stages.push_back(ramp.m.Out(0));
    }
    EXPECT_EQ(stages, (std::vector<float>{2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(ramp.m.Out(1), 0.6f);
    RampEnvelopeGateEvent(&ramp.m.mem, 0, 0.0f);
    EXPECT_EQ(ramp.m.Out(0), -1.0f);
    ramp.Run(400);
    EXPECT_EQ(ramp.m.Out(0), 0.0f);
    EXPECT_EQ(ramp.m.Out(1), 0.0f);

    // An increment of 0 outside the sustain never ends its ramp.
    Env still(278, 0, 14, 1, 1);
    still.m.Out(0) = 2.0f;
    still.m.Out(3) = 1.0f;
    still.Run(100);
    EXPECT_EQ(still.m.Out(0), 2.0f);

    // Levels keep 0.004 from their neighbours.
    EventRoutineOf(79)(&still.m.mem, 0, 0.002f);
    EXPECT_EQ(still.m.Out(7), 0.004f);
    EventRoutineOf(79)(&still.m.mem, 0, -0.001f);
    EXPECT_EQ(still.m.Out(7), -0.004f);
    EventRoutineOf(79)(&still.m.mem, 0, 0.5f);
    EventRoutineOf(80)(&still.m.mem, 0, 0.5f);
    EXPECT_EQ(still.m.Out(9), 0.5f + 0.004f);
}

void EnvelopeState(float* slots, int count, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        slots[i] = unit(random);
    slots[1] = 0.9f + 0.1f * unit(random);
    slots[2] = 0.9f + 0.1f * unit(random);
    slots[7] = 0.05f * unit(random);
    if (count >= 12) {
        SetInt(slots[9], static_cast<std::int32_t>(random() % 6));
        slots[11] = -0.01f * unit(random);
    }
    if (count == 16) {
        SetInt(slots[14], static_cast<std::int32_t>(random() % 4));
        SetInt(slots[15], static_cast<std::int32_t>(random() % 4));
    }
}

void TriggerState(float* slots, int count, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        slots[i] = unit(random);
    for (int i = 1; i < count; ++i)
        if (i != 2 && i != 3 && i != 5) SetInt(slots[i], static_cast<std::int32_t>(random() % 4));
    slots[1 + (count == 4 || count == 8 ? 0 : 1)] = 0.95f;
}

void RampState(float* slots, int count, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        slots[i] = unit(random);
    slots[0] = static_cast<float>(random() % 5);
    slots[2] = 0.05f * (unit(random) - 0.5f);
}

TEST_F(EnvelopeTest, PolyphonicFormsEqualTheMonophonicFormVoiceForVoice) {
    struct Layout {
        int type;
        int inputs;
        int outputs;
    };
    const Layout layouts[] = {{262, 2, 6},  {263, 2, 7},  {264, 2, 4},  {265, 0, 14}, {266, 0, 14},
                              {267, 0, 14}, {268, 0, 14}, {269, 2, 8},  {270, 0, 14}, {271, 0, 14},
                              {272, 0, 14}, {273, 0, 14}, {274, 0, 14}, {275, 0, 12}, {276, 0, 16},
                              {277, 0, 12}, {278, 0, 14}, {279, 0, 16}};
    ASSERT_EQ(static_cast<int>(std::size(layouts)), FixedRoutineRows(EnvelopeTypeRows()));
    for (const Layout& l : layouts) {
        voiceforms::FormCase c{l.type,
                               MonoRoutineOf(l.type),
                               PolyRoutineOf(l.type),
                               l.inputs,
                               l.outputs,
                               kRate,
                               l.inputs > 0    ? &TriggerState
                               : l.type >= 277 ? &RampState
                                               : &EnvelopeState,
                               -1.0f,
                               1.0f};
        voiceforms::ExpectSameVoiceForVoice(c, 5, 400, 3u + static_cast<std::uint32_t>(l.type));
    }
}

// An ADSR note for the check against the model of its stages (testdata/check_renders.py).
TEST_F(EnvelopeTest, RendersAnAdsrNote) {
    constexpr int kFrames = 20000;
    constexpr int kGateOff = 12000;
    Env env(272, 0, 14);
    AttackTimeEvent(&env.m.mem, 0, 20.0f);
    GateDecayTimeEvent(&env.m.mem, 0, 30.0f);
    GateSustainEvent(&env.m.mem, 0, 0.5f);
    GateReleaseTimeEvent(&env.m.mem, 0, 36.0f);
    EventEnvNewGate(&env.m.mem, 0, 0.9f);
    std::vector<float> out;
    const float attack = env.m.Out(7);
    const float decay = env.m.Out(1);
    const float release = env.m.Out(2);
    for (int i = 0; i < kFrames; ++i) {
        if (i == kGateOff) EventEnvNewGate(&env.m.mem, 0, 0.0f);
        env.Run();
        out.push_back(env.m.Out(0));
    }
    EXPECT_TRUE(rendertest::WriteRender("adsr", out,
                                        {{"gate", 0.9},
                                         {"gateoff", kGateOff},
                                         {"attacktime", 20.0},
                                         {"decaytime", 30.0},
                                         {"sustain", 0.5},
                                         {"releasetime", 36.0},
                                         {"samplerate", kSampleRate},
                                         {"attackincrement", attack},
                                         {"decayfactor", decay},
                                         {"releasefactor", release}}));
}

} // namespace
