#include "Oscillators.h"
#include "Saturator2Routines.h"

#include "EventDispatcher.h"
#include "EventRoutineChoice.h"
#include "OscillatorEvents.h"
#include "RenderOutput_test.h"
#include "RoutineTestSupport_test.h"
#include "TableLookup.h"
#include "VoiceAccess.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using routinetest::Bits;
using routinetest::EventRoutineOf;
using routinetest::FakeMem;
using routinetest::FixedRoutineRows;
using routinetest::MonoRoutineOf;
using routinetest::PolyRoutineOf;

constexpr float kSampleRate = 44100.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class OscillatorTest : public routinetest::SharedTablesFixture {};

// A one-voice memory of the type with its rate factor (K / 44100).
struct Osc {
    Osc(int type, int inputs, int outputs, float k)
        : type(type), m(FakeMem::Mono(inputs, outputs)), routine(MonoRoutineOf(type)) {
        m.mem.mRateFactor = k / kSampleRate;
        m.mem.mRandomState = kRandomStart;
    }
    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            routine(&m.mem);
    }
    int type;
    FakeMem m;
    AudioRoutine routine;
};

TEST_F(OscillatorTest, NoiseAndRandomDrawTheRegisterSequenceFromTheSeed) {
    Osc noise(204, 1, 1, 1.0f);
    noise.m.In(0) = 1.0f;
    const int expectedBits[] = {0, 1, 0, 0, 0, 0, 0, 1};
    for (int bit : expectedBits) {
        noise.Run();
        EXPECT_EQ(noise.m.Out(0), bit == 1 ? 0.5f : -0.5f);
    }

    // A phase step above 1 wraps on every frame, so every frame draws.
    Osc random(205, 1, 4, 2.0f);
    random.m.mem.mRateFactor = 1.0f;
    random.m.Out(0) = 2.0f;
    random.m.In(0) = 0.5f;
    for (int expected : {33027, 49281, 24640, 12320}) {
        random.Run();
        const float held = static_cast<float>(expected) * 0.000030518f - 1.0f;
        EXPECT_EQ(Bits(random.m.Out(2)), Bits(held));
        EXPECT_EQ(random.m.Out(3), held * 0.5f);
    }
    // At a frequency of 0 the value holds.
    random.m.Out(0) = 0.0f;
    const float held = random.m.Out(2);
    random.Run(100);
    EXPECT_EQ(random.m.Out(2), held);
}

// The wrap correction over phases on both sides of 0 and across the wrap, against its definition:
// before the wrap (p > 0) -(t^2) with t = (1 - p) / d - 1, after it t^2 with t = (p + 1) / d - 1,
// each only within d of the wrap; +0 and -0 count as after it, NaN gives 0.
TEST_F(OscillatorTest, WrapCorrectionOnBothSidesBitForBit) {
    std::vector<float> phases = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.999f, -0.999f, 0.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
    for (int k = -200; k <= 200; ++k)
        phases.push_back(static_cast<float>(k) * 0.00499f);
    for (const float d : {0.001f, 0.01f, 0.3f, 1.5f})
        for (const float p : phases) {
            float expected = 0.0f;
            if (p > 0.0f) {
                const float t = (1.0f - p) / d - 1.0f;
                if (1.0f - p < d) expected = -(t * t);
            } else {
                const float t = (p + 1.0f) / d - 1.0f;
                if (p + 1.0f < d) expected = t * t;
            }
            const float got = WrapStepCorrection(p, d);
            std::uint32_t a, b;
            std::memcpy(&a, &got, sizeof a);
            std::memcpy(&b, &expected, sizeof b);
            EXPECT_EQ(a, b) << "p " << p << ", d " << d << ": " << got << " for " << expected;
        }
}

TEST_F(OscillatorTest, SawtoothCorrectsTheSampleAfterTheWrap) {
    Osc saw(170, 1, 4, 2.0f);
    saw.m.In(0) = 1.0f;
    saw.m.Out(0) = 0.01f;
    saw.m.Out(1) = 0.995f;
    // The phase wraps to 0.995 + 0.01 - 2 = -0.995: the first sample after the wrap.
    saw.Run();
    const float p = saw.m.Out(1);
    EXPECT_NEAR(p, -0.995f, 1e-6f);
    const float t = (p + 1.0f) / 0.01f - 1.0f;
    EXPECT_FLOAT_EQ(WrapStepCorrection(p, 0.01f), t * t);
    // Far from the wrap nothing is corrected.
    EXPECT_EQ(WrapStepCorrection(0.5f, 0.01f), 0.0f);
    EXPECT_EQ(RiseStepCorrection(0.5f, 0.01f), 0.0f);
    // The rising step, with m brought into -1 .. 1.
    EXPECT_FLOAT_EQ(RiseStepCorrection(-0.004f, 0.01f), 0.36f);
    EXPECT_FLOAT_EQ(RiseStepCorrection(0.004f, 0.01f), -0.36f);
    EXPECT_NEAR(RiseStepCorrection(1.996f, 0.01f), 0.36f, 1e-4f);
}

TEST_F(OscillatorTest, PulseSettlesAtItsLevelsWithUnityGainAndLimitsW) {
    for (float w : {0.0f, 1.5f, -3.0f}) {
        Osc pulse(187, 2, 5, 2.0f);
        pulse.m.In(0) = 1.0f;
        pulse.m.In(1) = w;
        pulse.m.Out(0) = 0.001f; // 2000 frames per period
        int checked = 0;
        for (int i = 0; i < 5000; ++i) {
            pulse.Run();
            const float p = pulse.m.Out(1);
            const float out = pulse.m.Out(2);
            if (i < 100 || std::fabs(std::fabs(p) - 0.5f) > 0.01f) continue;
            ++checked;
            if (w == 0.0f) // +1 between the rise at 0 and the wrap, -1 before the rise
                EXPECT_NEAR(out, p > 0.0f ? 1.0f : -1.0f, 1e-5f) << p;
            else // W beyond +-1 acts as +-1: the rectangle without DC degenerates to 0
                EXPECT_NEAR(out, 0.0f, 1e-5f) << p;
        }
        EXPECT_GT(checked, 40);
    }
}

// The FM and sync forms mute a voice whose increment reaches 1 in magnitude (or is NaN); Pulse FM
// also resets the phase, the others keep it.
TEST_F(OscillatorTest, FMFormsMuteAtAnIncrementOfOneOrNaN) {
    struct Case {
        int type;
        int inputs;
        int outputs;
        int fInput;
        int filterSlot;
    };
    const Case cases[] = {{171, 2, 4, 0, 3}, {172, 4, 5, 0, 4}, {188, 3, 5, 2, 3}, {189, 5, 6, 2, 4}};
    for (const Case& c : cases) {
        for (float f : {22050.0f, -30000.0f, kNaN}) {
            Osc osc(c.type, c.inputs, c.outputs, 2.0f);
            for (int k = 0; k < c.inputs; ++k)
                osc.m.In(k) = 1.0f;
            osc.m.In(c.fInput) = f;
            osc.m.Out(0) = 0.0f;
            osc.m.Out(1) = 0.25f;
            osc.m.Out(c.filterSlot) = 0.7f;
            osc.Run();
            SCOPED_TRACE(c.type);
            EXPECT_EQ(osc.m.Out(2), 0.0f);
            EXPECT_EQ(osc.m.Out(c.filterSlot), 0.0f);
            // Pulse Sync keeps its phase, Pulse FM resets it.
            const bool reset = c.type == 188;
            EXPECT_EQ(osc.m.Out(1), reset ? 0.0f : 0.25f) << f;
        }
    }
    // A negative increment runs Saw FM backwards and wraps at -1 by +2.
    Osc saw(171, 2, 4, 2.0f);
    saw.m.In(0) = -441.0f;
    saw.m.In(1) = 1.0f;
    saw.m.Out(1) = -0.99f;
    saw.Run();
    EXPECT_NEAR(saw.m.Out(1), -0.99f - 0.02f + 2.0f, 1e-6f);
}

TEST_F(OscillatorTest, SawSyncRestartsAtTheSyncPhase) {
    Osc saw(172, 4, 5, 2.0f);
    saw.m.In(0) = 0.0f;
    saw.m.In(1) = 1.0f;
    saw.m.In(3) = 0.3f;
    saw.m.Out(0) = 441.0f; // increment 0.02
    saw.m.In(2) = -1.0f;
    saw.Run();
    saw.m.In(2) = 1.0f; // crossing from -1 to 1: frac = 0.5
    saw.Run();
    EXPECT_FLOAT_EQ(saw.m.Out(1), 0.3f);
    EXPECT_EQ(saw.m.Out(3), 1.0f);
}

TEST_F(OscillatorTest, SineLookupsKeepTheirIndexInTheTable) {
    for (float p : {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e9f, -5.0f, 300.0f, 256.0f, 0.0f, 255.6f}) {
        const std::int32_t i = SineTableIndex(p);
        EXPECT_GE(i, 0) << p;
        EXPECT_LE(i, 256) << p;
    }
    EXPECT_EQ(SineTableIndex(127.5f), 128); // ties to even
    EXPECT_EQ(SineTableIndex(128.5f), 128);
    EXPECT_EQ(SineTableAt(64.0f), 1.0f);

    // A NaN or infinite phase (reachable through FM before the limits below) reads inside the
    // table; a NaN frequency modulation takes the lower limit and keeps the phase a number.
    for (float phase : {kNaN, kInf, -kInf}) {
        Osc sine(183, 1, 3, 256.0f);
        sine.m.In(0) = 1.0f;
        sine.m.Out(1) = phase;
        sine.Run();
        Osc multi(186, 8, 7, 256.0f);
        for (int k = 0; k < 8; ++k)
            multi.m.In(k) = 1.0f;
        multi.m.In(1) = phase;
        multi.m.Out(0) = 1.0f;
        multi.Run();
        EXPECT_TRUE(std::isnan(multi.m.Out(3)) || std::isfinite(multi.m.Out(3)));
    }
    Osc fm(184, 2, 3, 256.0f);
    fm.m.In(0) = 1.0f;
    fm.m.In(1) = kNaN;
    fm.m.Out(1) = 10.0f;
    fm.Run();
    EXPECT_EQ(fm.m.Out(1), 10.0f - 128.0f + 256.0f);
    EXPECT_TRUE(std::isfinite(fm.m.Out(2)));
    // Sine FM limits its increment to half a period.
    fm.m.In(1) = 1e9f;
    fm.m.Out(1) = 0.0f;
    fm.Run();
    EXPECT_EQ(fm.m.Out(1), 128.0f);

    // A NaN sync input does not leave a NaN phase behind.
    Osc sync(185, 4, 4, 256.0f);
    sync.m.In(0) = 1.0f;
    sync.m.Out(0) = 440.0f;
    sync.m.In(2) = -1.0f;
    sync.Run();
    sync.m.In(2) = kNaN;
    sync.Run();
    sync.m.In(2) = 1.0f;
    sync.Run();
    EXPECT_TRUE(std::isfinite(sync.m.Out(1)));
    EXPECT_TRUE(std::isfinite(sync.m.Out(2)));
}

TEST_F(OscillatorTest, SineSyncRestartPositions) {
    struct Case {
        float ph;
        float expected;
    };
    // Ph = +-1 restart at half a period, Ph = 0 at the start; the frequency is 0 so that the
    // increment adds nothing.
    for (const Case& c : {Case{1.0f, 128.0f}, Case{-1.0f, 128.0f}, Case{0.0f, 256.0f}}) {
        Osc sync(185, 4, 4, 256.0f);
        sync.m.In(0) = 1.0f;
        sync.m.In(3) = c.ph;
        sync.m.In(2) = -1.0f;
        sync.Run();
        sync.m.In(2) = 1.0f;
        sync.Run();
        EXPECT_EQ(sync.m.Out(1), c.expected) << c.ph;
    }
    // Sync at exactly 0 never fires in the biased forms.
    Osc sync(185, 4, 4, 256.0f);
    sync.m.In(0) = 1.0f;
    sync.m.In(3) = 1.0f;
    sync.m.Out(1) = 10.0f;
    sync.m.In(2) = 0.0f;
    sync.Run(3);
    EXPECT_EQ(sync.m.Out(1), 10.0f);
}

TEST_F(OscillatorTest, TriangleAndParabolWaitForTheirFirstWrap) {
    for (int type : {175, 179}) {
        Osc osc(type, 1, 4, 4.0f);
        osc.m.In(0) = 1.0f;
        osc.m.Out(0) = 0.125f;
        osc.Run(8); // phase 1.0: not yet above 1
        EXPECT_EQ(osc.m.Out(2), 0.0f) << type;
        osc.Run();
        EXPECT_NE(osc.m.Out(2), 0.0f) << type;
        EXPECT_EQ(osc.m.Out(3), 1.0f);
    }
}

TEST_F(OscillatorTest, ImpulseHasAreaTwoAndNoMean) {
    Osc imp(193, 1, 3, 2.0f);
    imp.m.In(0) = 1.0f;
    imp.m.Out(0) = 0.02f;
    double sum = 0.0;
    float peak = 0.0f;
    for (int i = 0; i < 1000; ++i) { // ten periods
        imp.Run();
        sum += imp.m.Out(2);
        peak = std::max(peak, imp.m.Out(2));
    }
    EXPECT_NEAR(sum, 0.0, 1e-2);
    EXPECT_GT(peak, 4.0f);
    // Impulse FM at negative frequencies only gives its base line.
    Osc fm(194, 2, 3, 2.0f);
    fm.m.In(0) = -441.0f;
    fm.m.In(1) = 1.0f;
    for (int i = 0; i < 500; ++i) {
        fm.Run();
        EXPECT_LE(fm.m.Out(2), 0.0f);
    }
}

TEST_F(OscillatorTest, GeigerAtTheLowestRateSaturatesInsteadOfClickingEveryFrame) {
    Osc geiger(206, 0, 5, 1.0f);
    // A pitch far below the table gives the lowest rate, 2^-20 Hz: an interval of about 4.6e10
    // frames, beyond the int32 range.
    GeigerRateEvent(&geiger.m.mem, 0, -10000.0f);
    EXPECT_LT(geiger.m.Out(3), -1e10f);
    GeigerRandomnessEvent(&geiger.m.mem, 0, 1.0f); // regular: the interval is the mean
    geiger.Run();                                  // a fresh Geiger fires at its first frame
    EXPECT_EQ(geiger.m.Out(1), 1.0f);
    EXPECT_EQ(geiger.m.Out(2), 1.0f);
    EXPECT_EQ(IntOf(geiger.m.Out(0)), INT_MAX);
    for (int i = 0; i < 1000; ++i) {
        geiger.Run();
        ASSERT_EQ(geiger.m.Out(1), 0.0f) << i;
    }

    // A rate of one click per frame or more (p >= 1) fires on every frame.
    Osc fast(206, 0, 5, 1.0f);
    GeigerRateEvent(&fast.m.mem, 0, 200.0f);
    EXPECT_EQ(fast.m.Out(3), 0.0f);
    for (int i = 0; i < 10; ++i) {
        fast.Run();
        EXPECT_EQ(fast.m.Out(1), 1.0f);
    }

    // Random intervals average the mean interval -scale.
    Osc geo(206, 0, 5, 1.0f / kSampleRate);
    geo.m.Out(3) = static_cast<float>(1.0 / std::log(1.0 - 0.01));
    int clicks = 0;
    for (int i = 0; i < 100000; ++i) {
        geo.Run();
        clicks += geo.m.Out(1) == 1.0f ? 1 : 0;
    }
    EXPECT_NEAR(clicks, 1000, 100);
}

TEST_F(OscillatorTest, PitchEventsStoreIncrementsWithTheirLimits) {
    FakeMem m = FakeMem::Mono(0, 8);
    m.mem.mRateFactor = 2.0f / kSampleRate;
    PitchToIncrementEvent(&m.mem, 0, 69.0f);
    EXPECT_NEAR(m.Out(0), 440.0f * 2.0f / kSampleRate, 1e-6f);
    PitchToIncrementEvent(&m.mem, 0, 140.0f);
    EXPECT_EQ(m.Out(0), 1.0f);
    PitchToIncrementEvent(&m.mem, 0, -300.0f); // below the table
    EXPECT_EQ(m.Out(0), 0.0f);
    PitchToIncrementEvent(&m.mem, 0, kNaN);
    EXPECT_EQ(m.Out(0), 0.0f);
    PitchToIncrementEvent(&m.mem, 0, 1e30f); // far above: the last entry, limited
    EXPECT_EQ(m.Out(0), 1.0f);

    m.mem.mRateFactor = 4.0f / kSampleRate;
    PitchToTriIncrementEvent(&m.mem, 0, 150.0f);
    EXPECT_EQ(m.Out(0), 1.99f);
    m.mem.mRateFactor = 256.0f / kSampleRate;
    PitchToSineIncrementEvent(&m.mem, 0, 150.0f);
    EXPECT_EQ(m.Out(0), 128.0f);

    PitchToFrequencyEvent(&m.mem, 0, 69.0f);
    EXPECT_NEAR(m.Out(0), 440.0f, 0.01f);
    PitchToFrequencyEvent(&m.mem, 0, 0.0f);
    EXPECT_NEAR(m.Out(0), 8.1758f, 1e-3f);
}

TEST_F(OscillatorTest, ShapeEventsKeepTheirTermsInRange) {
    FakeMem m = FakeMem::Mono(0, 8);
    m.Out(0) = 0.1f; // increment
    SetTriParSymmetryEvent(&m.mem, 0, 1.0f);
    EXPECT_EQ(m.Out(7), 1.0f);
    EXPECT_FLOAT_EQ(m.Out(4), -0.05f);
    EXPECT_FLOAT_EQ(m.Out(5), 1.0f / -0.05f);
    EXPECT_FLOAT_EQ(m.Out(6), 1.0f / 0.95f);
    SetTriParSymmetryEvent(&m.mem, 0, kNaN);
    EXPECT_FLOAT_EQ(m.Out(4), -0.95f);
    // The pitch routine recomputes the terms from the stored W.
    m.mem.mRateFactor = 2.0f / kSampleRate;
    m.Out(7) = 1.0f;
    PitchToSymmIncrementEvent(&m.mem, 0, 140.0f); // increment 1.0
    EXPECT_EQ(m.Out(0), 1.0f);
    EXPECT_EQ(m.Out(4), -0.5f);

    FakeMem pwm = FakeMem::Mono(0, 8);
    for (float w : {2.0f, kNaN}) {
        SetParPWMWidthEvent(&pwm.mem, 0, w);
        EXPECT_EQ(pwm.Out(3), 0.999f);
        EXPECT_NEAR(pwm.Out(4), -3000.0f, 1.0f);
    }
    SetParPWMWidthEvent(&pwm.mem, 0, -1.0f);
    EXPECT_EQ(pwm.Out(3), -0.999f);

    // 4-Ramp: levels and the closed chain of slopes.
    FakeMem ramp = FakeMem::Mono(0, 16);
    const float levels[] = {1.0f, 0.0f, -1.0f, 0.0f};
    const std::int32_t ids[] = {20, 24, 25, 26};
    for (int k = 0; k < 4; ++k)
        EventRoutineOf(ids[k])(&ramp.mem, 0, levels[k]);
    const float slopes[] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ramp.Out(4 + k), levels[k]);
        EXPECT_EQ(ramp.Out(12 + k), slopes[k]);
    }
    // An event for a memory too small for its slots is dropped.
    FakeMem small = FakeMem::Mono(0, 4);
    EventRoutineOf(27)(&small.mem, 0, 1.0f);
    EXPECT_EQ(small.Out(3), 0.0f);
}

TEST_F(OscillatorTest, EventsOfSeveralVoicesReachOnlyTheirVoice) {
    FakeMem m = FakeMem::Poly(5, 0, 4);
    m.mem.mRateFactor = 2.0f / kSampleRate;
    PitchToIncrementEvent(&m.mem, 3, 69.0f);
    for (int v = 0; v < 5; ++v)
        EXPECT_EQ(m.Out(0, v) != 0.0f, v == 3) << v;
    // A voice outside the memory is ignored.
    PitchToIncrementEvent(&m.mem, 5, 69.0f);
    PitchToIncrementEvent(&m.mem, -1, 69.0f);
    EXPECT_EQ(m.Out(0, 4), 0.0f);
}

// Saturator 2 Offs of one voice, as the monophonic dispatcher hands it out: word 1 keeps the
// offset, words 5 and 9 the output offsets that cancel the curve's value at the negated offset.
TEST_F(OscillatorTest, Saturator2OffsetCancelsTheCurveAtZeroInput) {
    const EventRoutine offs = ChooseMonoEventRoutine(338);
    ASSERT_NE(offs, &DoNothing);
    EXPECT_EQ(ChoosePolyEventRoutine(338), &Saturator2OffsetEvent);
    struct Case {
        const char* what;
        float knee, width, scale;          // positive side: words 2, 3, 4
        float negKnee, negWidth, negScale; // negative side: words 6, 7, 8
        float offset;
        float curve; // the curve's value at -offset
    };
    // Levels 2 and -2 with the knees at 0 (and once a positive knee below 0, as a negative knee
    // hardness makes it); then levels 2 and -2 with the knees at 1 and -1.
    const Case cases[] = {
        {"no offset: x = 0", 0.0f, 4.0f, 0.5f, 0.0f, -4.0f, -0.5f, 0.0f, 0.0f},
        {"no offset, positive knee below 0: the positive side", -1.0f, 4.0f, 0.5f, 0.0f, -4.0f, -0.5f, 0.0f,
         -0.0546875f},
        {"0.5: negative side", 0.0f, 4.0f, 0.5f, 0.0f, -4.0f, -0.5f, 0.5f, -0.49267578125f},
        {"-0.5: positive side", 0.0f, 4.0f, 0.5f, 0.0f, -4.0f, -0.5f, -0.5f, 0.49267578125f},
        {"-10: beyond the positive width", 0.0f, 4.0f, 0.5f, 0.0f, -4.0f, -0.5f, -10.0f, 2.0f},
        {"10: beyond the negative width", 0.0f, 4.0f, 0.5f, 0.0f, -4.0f, -0.5f, 10.0f, -2.0f},
        {"-0.5: below the positive knee", 1.0f, 2.0f, 1.0f, -1.0f, -2.0f, -1.0f, -0.5f, 0.5f},
        {"-1.5: past the positive knee", 1.0f, 2.0f, 1.0f, -1.0f, -2.0f, -1.0f, -1.5f, 1.47265625f},
        {"1.5: past the negative knee", 1.0f, 2.0f, 1.0f, -1.0f, -2.0f, -1.0f, 1.5f, -1.47265625f},
        {"0.5: above the negative knee", 1.0f, 2.0f, 1.0f, -1.0f, -2.0f, -1.0f, 0.5f, -0.5f},
        {"10: at the negative level", 1.0f, 2.0f, 1.0f, -1.0f, -2.0f, -1.0f, 10.0f, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMem m = FakeMem::Mono(1, 10);
        m.Out(0) = 0.25f; // the audio output: not touched
        const float curveWords[] = {c.knee, c.width, c.scale, -7.0f, c.negKnee, c.negWidth, c.negScale};
        for (int w = 0; w < 7; ++w)
            m.Out(2 + w) = curveWords[w];
        offs(&m.mem, 0, c.offset);
        EXPECT_EQ(Bits(m.Out(1)), Bits(c.offset));
        EXPECT_EQ(Bits(m.Out(5)), Bits(c.knee - c.curve));
        EXPECT_EQ(Bits(m.Out(9)), Bits(c.negKnee - c.curve));
        EXPECT_EQ(m.Out(0), 0.25f);
        for (int w : {2, 3, 4, 6, 7, 8})
            EXPECT_EQ(m.Out(w), curveWords[w - 2]) << w;
    }
    // A memory without the ten words is left alone.
    FakeMem small = FakeMem::Mono(1, 9);
    offs(&small.mem, 0, 1.0f);
    EXPECT_EQ(small.Out(1), 0.0f);
}

// Ids 365 to 373 store the value in word id - 364 of a one-voice memory, and in no other word;
// id 368 is the routine of the Geiger's Rnd (id 220).
TEST_F(OscillatorTest, PlainStoresWriteTheirValueWordOnly) {
    EXPECT_EQ(ChooseMonoEventRoutine(368), ChooseMonoEventRoutine(220));
    for (std::int32_t id = 365; id <= 373; ++id) {
        SCOPED_TRACE(id);
        const EventRoutine store = ChooseMonoEventRoutine(id);
        ASSERT_NE(store, &DoNothing);
        EXPECT_EQ(ChoosePolyEventRoutine(id), &DoNothing);
        FakeMem m = FakeMem::Mono(0, 10);
        for (int w = 0; w < 10; ++w)
            m.Out(w) = static_cast<float>(w);
        store(&m.mem, 0, -3.5f);
        const int word = id - 364;
        for (int w = 0; w < 10; ++w)
            EXPECT_EQ(m.Out(w), w == word ? -3.5f : static_cast<float>(w)) << w;
        // A memory too small for the word is left alone.
        FakeMem small = FakeMem::Mono(0, word);
        store(&small.mem, 0, -3.5f);
        for (int w = 0; w < word; ++w)
            EXPECT_EQ(small.Out(w), 0.0f) << w;
    }
}

// The state of one voice for the equivalence runs: rates and phases inside their ranges.
void OscillatorState(float* slots, int count, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        slots[i] = unit(random);
    slots[0] = 0.01f + 0.2f * std::fabs(slots[0]);
}

void GeigerState(float* slots, int, std::mt19937& random) {
    SetInt(slots[0], static_cast<std::int32_t>(random() % 6));
    slots[1] = 0.0f;
    slots[2] = 0.0f;
    slots[3] = -5.0f;
    slots[4] = 0.3f;
}

TEST_F(OscillatorTest, PolyphonicFormsEqualTheMonophonicFormVoiceForVoice) {
    struct Layout {
        int type;
        int inputs;
        int outputs;
        float k;
    };
    const Layout layouts[] = {
        {170, 1, 4, 2},   {171, 2, 4, 2},   {172, 4, 5, 2},  {173, 2, 5, 2},   {174, 2, 4, 2},
        {175, 1, 4, 4},   {176, 2, 4, 4},   {177, 4, 4, 4},  {178, 1, 8, 2},   {179, 1, 4, 4},
        {180, 2, 4, 4},   {181, 4, 4, 4},   {182, 1, 8, 2},  {183, 1, 3, 256}, {184, 2, 3, 256},
        {185, 4, 4, 256}, {186, 8, 7, 256}, {187, 2, 5, 2},  {188, 3, 5, 2},   {189, 5, 6, 2},
        {190, 4, 3, 2},   {191, 5, 5, 2},   {192, 2, 4, 2},  {193, 1, 3, 2},   {194, 2, 3, 2},
        {195, 4, 4, 2},   {196, 5, 3, 4},   {197, 1, 16, 4}, {198, 6, 3, 5},   {199, 1, 17, 5},
        {200, 7, 3, 6},   {201, 1, 18, 6},  {202, 9, 3, 8},  {203, 1, 20, 8},  {204, 1, 1, 1},
        {205, 1, 4, 2},   {206, 0, 5, 1},
    };
    ASSERT_EQ(static_cast<int>(std::size(layouts)), FixedRoutineRows(OscillatorTypeRows()));
    for (const Layout& l : layouts) {
        voiceforms::FormCase c;
        c.type = l.type;
        c.mono = MonoRoutineOf(l.type);
        c.poly = PolyRoutineOf(l.type);
        c.inputs = l.inputs;
        c.outputs = l.outputs;
        c.rate = l.k / kSampleRate;
        c.state = l.type == 206 ? &GeigerState : &OscillatorState;
        // The FM inputs swing widely so that the wraps, limits and mutes are reached.
        c.inputLow = -3000.0f;
        c.inputHigh = 3000.0f;
        voiceforms::ExpectSameVoiceForVoice(c, 5, 300, 1234u + static_cast<std::uint32_t>(l.type));
        c.inputLow = -1.0f;
        c.inputHigh = 1.0f;
        voiceforms::ExpectSameVoiceForVoice(c, 6, 300, 99u + static_cast<std::uint32_t>(l.type));
    }
}

// Renders for the independent check after the test program: Sawtooth, Pulse and Sine at pitch 69
// through their pitch event routines, 44.1 kHz, A = 1.
TEST_F(OscillatorTest, RendersAtPitch69) {
    constexpr int kFrames = 1 << 16;
    struct Render {
        const char* name;
        int type;
        int inputs;
        int outputs;
        float k;
        EventRoutine pitch;
        float w;
    };
    const Render renders[] = {
        {"saw69", 170, 1, 4, 2.0f, &PitchToIncrementEvent, 0.0f},
        {"pulse69", 187, 2, 5, 2.0f, &PitchToIncrementEvent, 0.3f},
        {"sine69", 183, 1, 3, 256.0f, &PitchToSineIncrementEvent, 0.0f},
    };
    for (const Render& r : renders) {
        Osc osc(r.type, r.inputs, r.outputs, r.k);
        osc.m.In(0) = 1.0f;
        if (r.inputs > 1) osc.m.In(1) = r.w;
        r.pitch(&osc.m.mem, 0, 69.0f);
        std::vector<float> out(kFrames);
        for (float& s : out) {
            osc.Run();
            s = osc.m.Out(2);
            ASSERT_TRUE(std::isfinite(s));
        }
        EXPECT_TRUE(rendertest::WriteRender(r.name, out,
                                            {{"type", r.type},
                                             {"rate", osc.m.mem.mRateFactor},
                                             {"increment", osc.m.Out(0)},
                                             {"width", r.w},
                                             {"samplerate", kSampleRate}}));
    }
}

} // namespace
