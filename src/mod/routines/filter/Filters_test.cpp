/*
 * Checks the filter and equaliser routines together with the event routines that set their
 * coefficients. A one-voice memory gets its rate factor, then its value slots, either from event
 * routines or by direct writes. An audio routine then steps it frame by frame, and the test reads
 * outputs, states and coefficients back by bare slot number from the FilterState.h layouts. A
 * changed layout therefore changes what these numbers mean. Later tests compare the polyphonic
 * forms with the monophonic ones and write impulse responses out for an external check.
 */
#include "Filters.h"

#include "FilterEvents.h"
#include "OscillatorEvents.h"
#include "RenderOutput_test.h"
#include "RoutineTestSupport_test.h"
#include "SharedTables.h"
#include "TSModul.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using routinetest::Bits;
using routinetest::FakeMem;
using routinetest::FixedRoutineRows;
using routinetest::MonoRoutineOf;
using routinetest::PolyRoutineOf;

constexpr float kSampleRate = 44100.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Turns Hz into a one-pole or FM coefficient: 1000 Hz gives about 0.1425, and the coefficient
// passes 1 near 7019 Hz.
constexpr float kRadians = 6.283f / kSampleRate;

class FilterTest : public routinetest::SharedTablesFixture {};

// One monophonic filter with its own memory, so that several can run side by side on the same
// input. The ladder types must pass their routine, because their table rows pick one by mode and
// have no fixed routine to look up.
struct Filter {
    Filter(int type, int inputs, int outputs, float rate, AudioRoutine routine = nullptr)
        : m(FakeMem::Mono(inputs, outputs)), routine(routine != nullptr ? routine : MonoRoutineOf(type)) {
        // The factor depends on the type: radians per Hz for most, 2 / sample rate for the table
        // coefficients, other scales for the all-pass, differentiator and integrator. Events that
        // turn pitch into a coefficient read it too, so it has to be set before they are called.
        m.mem.mRateFactor = rate;
    }
    // Holds In at one value for the given number of frames. Other inputs, such as F at index 1,
    // keep what the test last wrote there.
    void Run(float in, int frames = 1) {
        m.In(0) = in;
        for (int i = 0; i < frames; ++i)
            routine(&m.mem);
    }
    FakeMem m;
    AudioRoutine routine;
};

TEST_F(FilterTest, OnePoleCutoffFromPitchAndItsResetPath) {
    Filter f(300, 1, 3, kRadians);
    PitchToOnePoleCoefEvent(&f.m.mem, 0, 69.0f);
    // Pitch 69 is 440 Hz, so the coefficient is about 0.0627.
    EXPECT_NEAR(f.m.Out(0), 440.0f * kRadians, 1e-6f);
    PitchToOnePoleCoefEvent(&f.m.mem, 0, 120.0f);
    // Pitch 120 is about 8372 Hz, which would give 1.19; the event limits it to 0.99.
    EXPECT_EQ(f.m.Out(0), 0.99f);

    // A NaN input locks the low-pass state; a cutoff of 0 clears it, and the filter recovers.
    PitchToOnePoleCoefEvent(&f.m.mem, 0, 60.0f);
    // High-pass is In minus the low-pass state, and the state adds a multiple of that, so one NaN
    // frame keeps the state NaN whatever input follows.
    f.Run(kNaN);
    f.Run(1.0f, 10);
    EXPECT_TRUE(std::isnan(f.m.Out(2)));
    PitchToOnePoleCoefEvent(&f.m.mem, 0, -1000.0f); // below the table: 0 Hz
    EXPECT_EQ(f.m.Out(0), 0.0f);
    EXPECT_EQ(f.m.Out(2), 0.0f);
    // The reset left the coefficient at 0, which would hold the state still, so a real cutoff is
    // needed before the filter can settle on the input.
    PitchToOnePoleCoefEvent(&f.m.mem, 0, 60.0f);
    f.Run(1.0f, 5000);
    EXPECT_NEAR(f.m.Out(2), 1.0f, 1e-4f);
    EXPECT_NEAR(f.m.Out(1), 0.0f, 1e-4f);
}

TEST_F(FilterTest, OnePoleFMPassesClearsAndRecovers) {
    Filter f(301, 2, 3, kRadians);
    // Slot 0 holds Hz in the FM forms; the coefficient is formed anew in each frame as (Hz + F)
    // times the rate factor.
    f.m.Out(0) = 1000.0f;
    f.m.In(1) = 1e6f; // coefficient above 1: LP takes the input
    f.Run(0.7f);
    EXPECT_EQ(f.m.Out(2), 0.7f);
    f.Run(0.2f);
    // High-pass is taken from the low-pass value before this frame's update: 0.2 - 0.7 = -0.5,
    // although LP itself moves to 0.2 in the same frame.
    EXPECT_FLOAT_EQ(f.m.Out(1), 0.2f - 0.7f);
    f.m.In(1) = -1e6f; // negative: LP cleared
    f.Run(0.5f);
    EXPECT_EQ(f.m.Out(2), 0.0f);
    // A NaN frequency takes the clearing path instead of poisoning the state.
    f.m.In(1) = kNaN;
    // The step tests !(c >= 0), which is also true for NaN; a plain c < 0 would let NaN through
    // into the state.
    f.Run(0.5f);
    EXPECT_EQ(f.m.Out(2), 0.0f);
    // A NaN input is cleared by the next negative coefficient.
    f.m.In(1) = 0.0f;
    // With F back at 0 the coefficient is about 0.1425, so the ordinary update runs and takes the
    // NaN into the state.
    f.Run(kNaN);
    EXPECT_TRUE(std::isnan(f.m.Out(2)));
    f.m.In(1) = -1e6f;
    f.Run(0.5f);
    f.m.In(1) = 0.0f;
    f.Run(0.5f, 100);
    EXPECT_TRUE(std::isfinite(f.m.Out(2)));
}

TEST_F(FilterTest, TwoPoleFMLimitsItsCoefficient) {
    // Far below 0 the coefficient is 0: BP and LP hold, HP follows the input. Above fmax it acts
    // as fmax; NaN acts as fmax too.
    Filter f(304, 2, 6, kRadians);
    f.m.Out(0) = 1000.0f;
    f.m.Out(2) = 0.3f;
    f.m.Out(3) = -0.2f;
    f.m.Out(4) = 1.0f;
    f.m.Out(5) = 0.5f;
    f.m.In(1) = -1e6f;
    // LP still gains the anti-denormal constant in each frame, hence the tolerant comparison
    // below, while BP adds exactly 0 and can be compared exactly.
    f.Run(0.9f, 3);
    EXPECT_EQ(f.m.Out(2), 0.3f);
    EXPECT_FLOAT_EQ(f.m.Out(3), -0.2f + 3 * 1e-12f);
    // With damping 1, HP = In - (LP + BP) = 0.9 - (-0.2 + 0.3) = 0.8.
    EXPECT_FLOAT_EQ(f.m.Out(1), 0.9f - (f.m.Out(3) + 0.3f));

    Filter high(304, 2, 6, kRadians);
    Filter atMax(304, 2, 6, kRadians);
    Filter nan(304, 2, 6, kRadians);
    for (Filter* g : {&high, &atMax, &nan}) {
        g->m.Out(4) = 0.5f;
        g->m.Out(5) = 0.4f;
    }
    high.m.In(1) = 1e7f;
    // Chosen so that Hz times the rate factor comes back as 0.4, the same as fmax. The product may
    // round differently from 0.4, so this filter is compared with a tolerance, whereas the other
    // two both get fmax itself and must agree bit for bit.
    atMax.m.Out(0) = 0.4f / kRadians;
    nan.m.In(1) = kNaN;
    for (int i = 0; i < 50; ++i) {
        const float in = std::sin(0.3f * static_cast<float>(i));
        high.Run(in);
        nan.Run(in);
        atMax.Run(in);
    }
    EXPECT_NEAR(high.m.Out(3), atMax.m.Out(3), 1e-5f);
    EXPECT_EQ(Bits(high.m.Out(3)), Bits(nan.m.Out(3)));
}

TEST_F(FilterTest, TableCoefficientsFromCutoffAndResonance) {
    FakeMem m = FakeMem::Mono(1, 9);
    m.mem.mRateFactor = 2.0f / kSampleRate;
    // At or above half the sample rate: the last column (1.0 in both tables) at every resonance.
    for (float res : {0.0f, 0.5f, 1.0f}) {
        // The damping depends on both positions. The pitch event that follows must recompute it
        // from the resonance position stored here, or slot 4 would keep the value for the previous
        // frequency.
        ResonanceToSvfCoefEvent(&m.mem, 0, res);
        PitchToSvfCoefEvent(&m.mem, 0, 140.0f);
        // The top position 10 is stored as cell 9 plus fraction 1, not as cell 10, so that
        // interpolation to the next cell still ends inside the table.
        EXPECT_EQ(m.Out(5), 9.0f);
        EXPECT_EQ(m.Out(6), 1.0f);
        EXPECT_FLOAT_EQ(m.Out(0), 1.0f);
        EXPECT_FLOAT_EQ(m.Out(4), 1.0f);
    }
    // Far above everything the position saturates instead of wrapping to a negative cell.
    PitchToSvfCoefEvent(&m.mem, 0, 1e30f);
    EXPECT_EQ(m.Out(5), 9.0f);
    ResonanceToSvfCoefEvent(&m.mem, 0, 1e30f);
    EXPECT_EQ(m.Out(7), 9.0f);
    EXPECT_EQ(m.Out(8), 1.0f);
    // Resonance 1.0 reaches row 10: damping 0 below the last column.
    PitchToSvfCoefEvent(&m.mem, 0, 60.0f);
    ResonanceToSvfCoefEvent(&m.mem, 0, 1.0f);
    EXPECT_EQ(m.Out(4), 0.0f);
    // Resonance 0 at frequency step 0 (a pitch below the table): f = 0, damping 2.
    ResonanceToSvfCoefEvent(&m.mem, 0, 0.0f);
    PitchToSvfCoefEvent(&m.mem, 0, -1000.0f);
    EXPECT_EQ(m.Out(0), 0.0f);
    EXPECT_EQ(m.Out(4), 2.0f);
    // -0.05 extrapolates below row 0 with fraction -0.5; -0.2 and NaN read row 0 exactly.
    ResonanceToSvfCoefEvent(&m.mem, 0, -0.05f);
    EXPECT_EQ(m.Out(7), 0.0f);
    EXPECT_FLOAT_EQ(m.Out(8), -0.5f);
    for (float res : {-0.2f, kNaN}) {
        ResonanceToSvfCoefEvent(&m.mem, 0, res);
        EXPECT_EQ(m.Out(7), 0.0f);
        EXPECT_EQ(m.Out(8), 0.0f);
    }
    // The interpolation between the four cells.
    EXPECT_FLOAT_EQ(TableFilterCoefficient(CurveTableA, 2, 0.5f, 3, 0.25f),
                    0.5f * (0.75f * 0.65972f + 0.25f * 0.78975f) +
                        0.5f * (0.75f * 0.68189f + 0.25f * 0.81531f));
}

TEST_F(FilterTest, ResonanceEventsOfTheFMFiltersLyndrelAndLadder) {
    // One memory serves three layouts in turn: slots 4 and 5 are damping and fmax for the FM
    // filters, 3, 4, 8 and 9 the Lyndrel-7 parameters, and 8 and 9 the ladder's cutoff and
    // resonance.
    FakeMem m = FakeMem::Mono(2, 13);
    ResonanceToDampingEvent(&m.mem, 0, 2.0f);
    // Resonance 2 is held at full resonance, so the damping stops at 0 instead of going negative;
    // NaN further down acts as resonance 0 with damping 2.
    EXPECT_EQ(m.Out(4), 0.0f);
    EXPECT_NEAR(m.Out(5), 0.293f * 2.3075f + 0.7352f, 1e-6f);
    ResonanceToDampingEvent(&m.mem, 0, kNaN);
    EXPECT_EQ(m.Out(4), 2.0f);

    Lyndrel7ResonanceEvent(&m.mem, 0, 1.5f);
    EXPECT_FLOAT_EQ(m.Out(4), 0.12f);
    EXPECT_FLOAT_EQ(m.Out(9), 0.496f);
    EXPECT_NEAR(m.Out(3), 1.9691f, 1e-4f);
    EXPECT_EQ(m.Out(3), m.Out(8));
    Lyndrel7ResonanceEvent(&m.mem, 0, 0.5f);
    EXPECT_FLOAT_EQ(m.Out(4), 2.0f - 1.4f);

    m.mem.mRateFactor = kRadians;
    LadderCutoffEvent(&m.mem, 0, 140.0f);
    EXPECT_EQ(m.Out(8), 1.57f);
    // Pitch 140 is about 26.6 kHz, or 3.79 as a coefficient. The FM event stores it above 1.57
    // because F is still to be added; the audio step limits the sum.
    LadderFMCutoffEvent(&m.mem, 0, 140.0f);
    EXPECT_GT(m.Out(8), 1.57f);
    LadderResonanceEvent(&m.mem, 0, 0.5f);
    EXPECT_EQ(m.Out(9), 2.0f);
}

TEST_F(FilterTest, EqualiserBoostAndShelfSteps) {
    FakeMem peak = FakeMem::Mono(1, 10);
    PeakBoostEvent(&peak.mem, 0, 0.0f);
    EXPECT_EQ(peak.Out(3), 0.0f);
    PeakBoostEvent(&peak.mem, 0, 20.0f);
    // The slot holds the linear gain minus 1: 20 dB is a factor of 10, so 9; 0 dB gives 0, and a
    // vanishing gain gives -1.
    EXPECT_NEAR(peak.Out(3), 9.0f, 1e-3f);
    PeakBoostEvent(&peak.mem, 0, -1e6f);
    EXPECT_EQ(peak.Out(3), -1.0f);

    FakeMem high = FakeMem::Mono(1, 7);
    high.mem.mRateFactor = kRadians;
    // The boost event supplies the Hz factor and the limit, which the cutoff event then uses to
    // form the step, so it comes first.
    HighShelfBoostEvent(&high.mem, 0, 6.0f);
    EXPECT_EQ(high.Out(5), 1.5f);
    EXPECT_NEAR(high.Out(4), 1.4976f * kRadians, 1e-4f * kRadians);
    ShelfCutoffEvent(&high.mem, 0, 69.0f);
    EXPECT_FLOAT_EQ(high.Out(6), high.Out(0) * high.Out(4));
    ShelfCutoffEvent(&high.mem, 0, 200.0f); // the step is limited
    // Pitch 200 is about 850 kHz, for a product near 181, far above the limit of 1.5.
    EXPECT_EQ(high.Out(6), 1.5f);

    FakeMem low = FakeMem::Mono(1, 7);
    low.mem.mRateFactor = kRadians;
    LowShelfBoostEvent(&low.mem, 0, 0.0f);
    EXPECT_EQ(low.Out(5), 1.5f);
    LowShelfBoostEvent(&low.mem, 0, -6.0f);
    EXPECT_EQ(low.Out(5), 1.0f);
}

TEST_F(FilterTest, LadderLimitsAndClippers) {
    // Zero resonance: every stage converges to a constant input (unity gain at zero frequency);
    // with distortion the stored outputs are the bent ones.
    for (std::uint32_t mode : {0u, 1u, 2u, 4u, 5u, 6u}) {
        Filter f(312, 1, 13, kRadians, MonoLadderRoutine(312, mode));
        f.m.Out(8) = 0.3f;
        // At rest a stage's gain is 1.3 times 0.7692308, which is 1 whatever the coefficient, so
        // 4000 frames at 0.3 or half of it are ample to settle.
        f.Run(0.6f, 4000);
        float x = 0.6f;
        const int slots[] = {10, 11, 12, 5};
        for (int stage = 0; stage < 4; ++stage) {
            float expected = x;
            // Mode 6 is Excellent with distortion and bends each stage: 0.6 becomes 0.5964, then
            // about 0.5928, and so on. Modes 4 and 5 bend the fourth stage alone: 0.6 becomes
            // about 0.5743.
            if (mode == 6u)
                expected = x * (1.0f - 0.01f * x);
            else if ((mode & 4u) != 0 && stage == 3)
                expected = x * (1.0f - 0.0714285746f * x);
            EXPECT_NEAR(f.m.Out(slots[stage]), expected, 1e-4f) << mode << " " << stage;
            // The next stage is fed the bent output, so the expected values chain in the same way.
            x = expected;
        }
    }
    // Standard limits the coefficient to 0.785, High halves it without limit.
    Filter limited(312, 1, 13, kRadians, MonoLadderRoutine(312, 0));
    Filter atLimit(312, 1, 13, kRadians, MonoLadderRoutine(312, 0));
    limited.m.Out(8) = 1.5f;
    atLimit.m.Out(8) = 0.785f;
    for (int i = 0; i < 20; ++i) {
        limited.Run(std::sin(0.5f * static_cast<float>(i)));
        atLimit.Run(std::sin(0.5f * static_cast<float>(i)));
    }
    EXPECT_EQ(Bits(limited.m.Out(5)), Bits(atLimit.m.Out(5)));
    // Distortion off: r above 3.9 acts as 3.9. On: it rings, bounded by the clipper.
    Filter strong(312, 1, 13, kRadians, MonoLadderRoutine(312, 4));
    strong.m.Out(8) = 0.5f;
    strong.m.Out(9) = 8.0f;
    strong.Run(1.0f);
    float bound = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        strong.Run(0.0f);
        bound = std::max(bound, std::fabs(strong.m.Out(5)));
    }
    // The fourth-stage curve y (1 - y / 14) peaks at y = 7 with 3.5 and stays there beyond it.
    EXPECT_LE(bound, 3.5f);
    EXPECT_GT(bound, 0.5f);
    // Ladder FM: a strongly negative F freezes the stages.
    Filter fm(313, 2, 13, kRadians, MonoLadderRoutine(313, 0));
    fm.m.Out(8) = 0.3f;
    fm.Run(0.5f, 10);
    const float s0 = fm.m.Out(0);
    fm.m.In(1) = -1e7f;
    fm.Run(0.9f, 10);
    // At coefficient 0 a stage's state is carried over plus the anti-denormal constant in each
    // frame, hence a tolerance instead of equality.
    EXPECT_NEAR(fm.m.Out(0), s0, 1e-9f);
    // The quality value 3 is Excellent; other types have no ladder routine.
    EXPECT_EQ(MonoLadderRoutine(312, 3), MonoLadderRoutine(312, 2));
    EXPECT_EQ(MonoLadderRoutine(312, 1), MonoLadderRoutine(312, 2));
    // Modes 5 and 6 are High and Excellent with distortion on, where they part: one bends the
    // fourth stage, the other each stage.
    EXPECT_NE(MonoLadderRoutine(312, 5), MonoLadderRoutine(312, 6));
    EXPECT_EQ(MonoLadderRoutine(303, 0), nullptr);
    EXPECT_EQ(MonoRoutineOf(312), nullptr);
}

TEST_F(FilterTest, LyndrelFeedbackIsBoundedAndNegativeFrequencyFreezes) {
    Filter f(311, 2, 11, kRadians);
    f.m.Out(2) = 2000.0f;
    f.m.Out(3) = 1.0f;
    f.m.Out(8) = 1.0f;
    f.m.Out(4) = 0.2f;
    f.m.Out(9) = 1.8f;
    for (int i = 0; i < 1000; ++i) {
        // A square wave of 50 frames per period, strong enough to drive the feedback curve to its
        // ends. That curve meets its limit at output 4: 4 (0.13335 - 0.066675) = 0.2667.
        f.Run(i % 50 < 25 ? 100.0f : -100.0f);
        EXPECT_LE(std::fabs(f.m.Out(10)), 0.2667f);
    }
    f.m.In(1) = -1e6f;
    const float bp2 = f.m.Out(5);
    const float lp2 = f.m.Out(6);
    f.Run(5.0f, 3);
    // Exact equality holds because the second stage adds no anti-denormal constant; the first
    // stage's low-pass does, and would creep.
    EXPECT_EQ(f.m.Out(5), bp2);
    EXPECT_EQ(f.m.Out(6), lp2);
}

TEST_F(FilterTest, DifferentiatorIntegratorAndAllpass) {
    Filter d(320, 1, 2, kSampleRate * 0.001f);
    d.Run(0.5f);
    d.Run(0.5f);
    // The second frame repeats the input, so the difference is exactly 0; the first frame had the
    // step from 0 to 0.5.
    EXPECT_EQ(d.m.Out(1), 0.0f);
    Filter i(321, 1, 1, 1000.0f / kSampleRate);
    i.Run(1.0f, 441);
    // 441 frames of 1.0 at 1000 / 44100 each add up to 10.
    EXPECT_NEAR(i.m.Out(0), 10.0f, 1e-3f);
    IntegratorSetEvent(&i.m.mem, 0, -2.0f);
    EXPECT_EQ(i.m.Out(0), -2.0f);

    Filter a(302, 1, 3, 1.0f / kSampleRate);
    PitchToAllpassCoefEvent(&a.m.mem, 0, 150.0f);
    EXPECT_EQ(a.m.Out(0), 1.75f);
}

// Parameters of the polyphonic equivalence runs: coefficients inside their stable ranges.
void FilterState(float* slots, int count, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Fills state and output slots as well as parameters, so the forms are compared from a state
    // other than silence.
    for (int i = 0; i < count; ++i)
        slots[i] = unit(random) * 0.5f;
}

TEST_F(FilterTest, PolyphonicFormsEqualTheMonophonicFormVoiceForVoice) {
    struct Layout {
        int type;
        int inputs;
        int outputs;
    };
    // The output count is the highest slot used plus 1: type 307 needs 12 because its second stage
    // starts at 9 and takes three slots, type 308 needs 9 because it starts at 6.
    const Layout layouts[] = {{300, 1, 3},  {301, 2, 3},  {302, 1, 3},  {303, 1, 9}, {304, 2, 6},
                              {305, 1, 10}, {306, 2, 7},  {307, 1, 12}, {308, 2, 9}, {309, 1, 12},
                              {310, 2, 9},  {311, 2, 11}, {314, 1, 10}, {315, 2, 7}, {316, 1, 7},
                              {317, 2, 7},  {318, 1, 7},  {319, 2, 7},  {320, 1, 2}, {321, 1, 1}};
    // Ties the list to the routine table: 22 types less the two ladder types leave 20. A new
    // filter type with a fixed routine needs a layout here.
    ASSERT_EQ(static_cast<int>(std::size(layouts)), FixedRoutineRows(FilterTypeRows()));
    for (const Layout& l : layouts) {
        voiceforms::FormCase c{l.type,
                               MonoRoutineOf(l.type),
                               PolyRoutineOf(l.type),
                               l.inputs,
                               l.outputs,
                               kRadians,
                               &FilterState,
                               -1.0f,
                               1.0f};
        voiceforms::ExpectSameVoiceForVoice(c, 5, 500, 7u + static_cast<std::uint32_t>(l.type));
    }
    // Modes 0 to 7 cover the four quality values with distortion off and on.
    for (int type : {312, 313})
        for (std::uint32_t mode = 0; mode < 8; ++mode) {
            voiceforms::FormCase c{type,
                                   MonoLadderRoutine(type, mode),
                                   PolyLadderRoutine(type, mode),
                                   type == 312 ? 1 : 2,
                                   13,
                                   kRadians,
                                   &FilterState,
                                   -2.0f,
                                   2.0f};
            voiceforms::ExpectSameVoiceForVoice(c, 7, 500, mode * 31u + static_cast<std::uint32_t>(type));
        }
}

// Impulse responses for the check against the transfer functions (testdata/check_renders.py).
TEST_F(FilterTest, RendersImpulseResponses) {
    constexpr int kFrames = 2048;
    // One impulse response: the rate factor and control values that set the filter up, and the
    // slot that is recorded as its output.
    struct Render {
        std::string name;
        int type;
        int outputs;
        float rate;
        float pitch;
        float res;
        float boost;
        int outSlot;
        std::uint32_t mode;
    };
    const Render renders[] = {
        {"onepole_lp", 300, 3, kRadians, 80.0f, 0.0f, 0.0f, 2, 0},
        {"onepole_hp", 300, 3, kRadians, 80.0f, 0.0f, 0.0f, 1, 0},
        {"allpass", 302, 3, 1.0f / kSampleRate, 60.0f, 0.0f, 0.0f, 2, 0},
        {"svf_lp_a", 303, 9, 2.0f / kSampleRate, 90.0f, 0.3f, 0.0f, 3, 0},
        {"svf_bp_a", 303, 9, 2.0f / kSampleRate, 90.0f, 0.3f, 0.0f, 2, 0},
        {"svf_hp_a", 303, 9, 2.0f / kSampleRate, 90.0f, 0.3f, 0.0f, 1, 0},
        {"svf_lp_b", 303, 9, 2.0f / kSampleRate, 70.0f, 0.85f, 0.0f, 3, 0},
        {"notch_n", 305, 10, 2.0f / kSampleRate, 85.0f, 0.5f, 0.0f, 9, 0},
        {"notch_lp", 305, 10, 2.0f / kSampleRate, 85.0f, 0.5f, 0.0f, 3, 0},
        {"fourpole_lp", 307, 12, 2.0f / kSampleRate, 90.0f, 0.2f, 0.0f, 11, 0},
        {"fourpole_hp", 309, 12, 2.0f / kSampleRate, 90.0f, 0.2f, 0.0f, 9, 0},
        {"peak", 314, 10, 2.0f / kSampleRate, 80.0f, 0.6f, 6.0f, 9, 0},
        {"highshelf", 316, 7, kRadians, 90.0f, 0.0f, 6.0f, 3, 0},
        {"lowshelf", 318, 7, kRadians, 70.0f, 0.0f, -6.0f, 2, 0},
        {"ladder_std", 312, 13, kRadians, 80.0f, 0.0f, 0.0f, 5, 0},
        {"ladder_std_lp1", 312, 13, kRadians, 80.0f, 0.0f, 0.0f, 10, 0},
    };
    for (const Render& r : renders) {
        const AudioRoutine routine = r.type == 312 ? MonoLadderRoutine(312, r.mode) : MonoRoutineOf(r.type);
        Filter f(r.type, 1, r.outputs, r.rate, routine);
        const EventRoutine cutoff = r.type == 300   ? &PitchToOnePoleCoefEvent
                                    : r.type == 302 ? &PitchToAllpassCoefEvent
                                    : r.type == 312 ? &LadderCutoffEvent
                                    : r.type >= 316 ? &ShelfCutoffEvent
                                                    : &PitchToSvfCoefEvent;
        // Resonance and boost go in before the cutoff, because the table damping and the shelf
        // step both depend on the two settings together.
        if (r.type == 303 || r.type == 305 || r.type == 307 || r.type == 309 || r.type == 314)
            ResonanceToSvfCoefEvent(&f.m.mem, 0, r.res);
        if (r.type == 312) LadderResonanceEvent(&f.m.mem, 0, r.res);
        if (r.type == 314) PeakBoostEvent(&f.m.mem, 0, r.boost);
        if (r.type == 316) HighShelfBoostEvent(&f.m.mem, 0, r.boost);
        if (r.type == 318) LowShelfBoostEvent(&f.m.mem, 0, r.boost);
        cutoff(&f.m.mem, 0, r.pitch);
        std::vector<std::pair<std::string, double>> description = {{"type", r.type}, {"mode", r.mode}};
        // Slots are noted before the first frame, so the description holds the coefficients the
        // events produced and not a state changed by the impulse.
        for (int s = 0; s < r.outputs; ++s)
            description.emplace_back("slot" + std::to_string(s), f.m.Out(s));
        std::vector<float> out(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            // A single frame of 1 followed by zeros, so the recorded slot is the impulse response
            // itself.
            f.Run(i == 0 ? 1.0f : 0.0f);
            out[static_cast<std::size_t>(i)] = f.m.Out(r.outSlot);
        }
        description.emplace_back("output", r.outSlot);
        EXPECT_TRUE(rendertest::WriteRender(r.name, out, description)) << r.name;
    }
}

} // namespace
