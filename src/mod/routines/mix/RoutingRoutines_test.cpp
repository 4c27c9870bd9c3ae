/*
 * Runs the mixing, selecting and routing routines on small memories built for the purpose and
 * compares the words they write with expected values. Tables of positions with their expected
 * index or pair of weights drive most checks; one row is sent through several routine families, so
 * that these are held to the same rule. Each routine is fetched by count and mode, run on memories
 * whose inputs were set beforehand, and its value slots are then read back voice by voice. Tests
 * that run several frames keep one memory, since the slots carry the index or pair from one frame
 * to the next. The last tests compare routine addresses and the two voice forms of each
 * configuration.
 */
#include "RoutingRoutines.h"

#include "PositionRules.h"
#include "RoutineTestSupport_test.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace routingroutines {

using routinetest::Bits;
using routinetest::FakeMem;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Mode bytes: the curve in bits 0-1, Wrap in bit 2.
constexpr std::uint32_t kLinear = 0;
// Value 2 is missing among these names because it selects no curve for the selector and
// distributor families; the tests write it as a plain number.
constexpr std::uint32_t kSine = 1;
constexpr std::uint32_t kNone = 3;
constexpr std::uint32_t kWrap = 4;

// Both voice forms and all tables share these two gains, so a change to the curve has to be made
// here and in SineGainCurve.
constexpr double kSineHalf = 0.6997593604028225; // g(0.5)
// The curve ends a little below zero, at about -6e-8, and not at 0. At a whole position the second
// partner of a pair therefore gets this tiny negative weight under the Sine law.
constexpr double kSineEnd = -0x1p-24;            // g(1)

// A memory of one voice or of five voices (a group of four that the polyphonic forms take at once,
// and one more), whose inputs are set alike for every voice.
struct Rig {
    // The counts have to cover the layout of the routine that will run: a crossfade of 3 channels
    // needs 7 inputs and 3 outputs. `voices` repeats the 5 passed to FakeMem::Poly, so the two
    // numbers must change together.
    Rig(bool poly, int inputs, int outputs)
        : mem(poly ? new FakeMem(FakeMem::Poly(5, inputs, outputs))
                   : new FakeMem(FakeMem::Mono(inputs, outputs))),
          voices(poly ? 5 : 1) {}
    // With every voice given the same input, one expected value serves for all voices of a run.
    void Set(int k, float x) {
        for (int v = 0; v < voices; ++v)
            mem->In(k, v) = x;
    }
    // ASSERT_NE leaves only this method when the routine is null. The calling test goes on with
    // the slots as they were, so its later expectations may fail as well.
    void Run(AudioRoutine routine) {
        ASSERT_NE(routine, nullptr);
        routine(&mem->mem);
    }
    float& Out(int j, int v) { return mem->Out(j, v); }
    // Index slots hold an integer in the word of a float, so they are read through IntOf; compared
    // as a float, index 1 would not equal 1.0.
    std::int32_t Int(int j, int v) { return IntOf(mem->Out(j, v)); }

    std::unique_ptr<FakeMem> mem;
    int voices;
};

template <bool Poly> AudioRoutine Selector(int n, std::uint32_t mode) {
    return RelayManyOneRoutine<Poly>(n, mode);
}

// --- The position rules, run through every routine that selects one of M.

struct Selection {
    int m;
    bool wrap;
    float pos;
    // The expected position, within 0 to m - 1 in every row.
    int index;
};

// Under Wrap, -4.5 with M 4 floors to -5, and -5 modulo 4 is 3; C++'s own % would give -1. The far
// rows rely on large floats being whole numbers: 2147483648 leaves 2 when divided by 3, and its
// negative leaves 1, because the result must not be negative.
const Selection kSelections[] = {
    // Clamped: below 0 and NaN select 0, from M - 1 on M - 1.
    {4, false, -3.0f, 0},
    {4, false, 0.99f, 0},
    {4, false, 1.0f, 1},
    {4, false, 2.99f, 2},
    {4, false, 3.0f, 3},
    {4, false, 7.7f, 3},
    {4, false, kNaN, 0},
    {4, false, kInf, 3},
    {4, false, -kInf, 0},
    // Wrapped: floor, then the mathematical modulo.
    {3, true, 3.0f, 0},
    {3, true, 4.2f, 1},
    {3, true, -0.5f, 2},
    {3, true, -3.0f, 0},
    {3, true, -1.0f, 2},
    {4, true, -4.5f, 3},
    {4, true, 9.2f, 1},
    // Wrapped far from 0: NaN and the infinities select 0, |Pos| >= 2^31 reduces the exact floor.
    {3, true, kNaN, 0},
    {3, true, kInf, 0},
    {3, true, -kInf, 0},
    {3, true, 2147483392.0f, 1},
    {3, true, -2147483392.0f, 2},
    {3, true, 2147483648.0f, 2},
    {3, true, -2147483648.0f, 1},
    {3, true, 4294967296.0f, 1},
    {3, true, -4294967296.0f, 2},
    {3, true, 1e20f, 2},
    // One position: always 0.
    {1, false, 5.0f, 0},
    {1, true, -7.5f, 0},
};

// Sends each row through four routine families: the selector shows its choice by the signal it
// passes, the routers by their index word, and the distributor by both.
template <bool Poly> void ExpectSelections() {
    for (const Selection& c : kSelections) {
        SCOPED_TRACE(testing::Message()
                     << "M " << c.m << " wrap " << c.wrap << " pos " << c.pos << " poly " << Poly);
        const std::uint32_t wrap = c.wrap ? kWrap : 0;
        Rig selector(Poly, c.m + 1, 1);
        selector.Set(0, c.pos);
        // Input k carries 10 + k, so the output value tells which input was chosen, and none of
        // them can be mistaken for a cleared 0.
        for (int k = 0; k < c.m; ++k)
            selector.Set(k + 1, 10.0f + static_cast<float>(k));
        selector.Run(Selector<Poly>(c.m, kNone | wrap));

        Rig distributor(Poly, 2, c.m + 1);
        distributor.Set(0, c.pos);
        // A negative zero differs from a cleared output only in its sign bit. Comparing bits below
        // thus shows that the signal was copied to the selected output, which an ordinary float
        // comparison could not tell from 0.0.
        distributor.Set(1, -0.0f);
        distributor.Run(RelayOneManyRoutine<Poly>(c.m, kNone | wrap));

        Rig manyOne(Poly, c.m + 1, c.m + 2);
        manyOne.Set(0, c.pos);
        // The routers get only the Wrap bit, as they have no curve. The signal inputs stay unset
        // because this routine delivers an index, not a signal.
        manyOne.Run(RouterManyOneRoutine<Poly>(c.m, wrap));

        Rig oneMany(Poly, 2, c.m + 1);
        oneMany.Set(0, c.pos);
        oneMany.Run(RouterOneManyRoutine<Poly>(c.m, wrap));

        // The four rigs are built with the same Poly, so the voice count of one holds for all.
        for (int v = 0; v < selector.voices; ++v) {
            EXPECT_EQ(selector.Out(0, v), 10.0f + static_cast<float>(c.index));
            EXPECT_EQ(distributor.Int(RoutingSlots::kSelected, v), c.index);
            EXPECT_EQ(Bits(distributor.Out(RoutingSlots::kSelectOut0 + c.index, v)), Bits(-0.0f));
            EXPECT_EQ(manyOne.Int(RoutingSlots::kManyOneIndex, v), c.index);
            // Slot 0 must be left as it was, since an audio routine writing there would overwrite
            // what the event routines put out.
            EXPECT_EQ(manyOne.Int(0, v), 0) << "the router's output word is the event routines'";
            EXPECT_EQ(oneMany.Int(RoutingSlots::kOneManyIndex, v), c.index);
        }
    }
}

TEST(RoutingRoutines, EverySelectionRoutineFollowsThePositionRules) {
    ExpectSelections<false>();
    ExpectSelections<true>();
}

// --- The pair rules, run through the scanners and the panners.

struct Pair {
    int m;
    std::uint32_t mode;
    float pos;
    // The pair is ordered: i is the position at or below Pos and j the next one, which under Wrap
    // may be 0. In each row i and j differ.
    int i;
    int j;
    double wi; // weight of position i
    double wj; // weight of position j
};

// Linear weights are 1 - f and f, f being the distance from i: Pos 1.25 gives the pair 1, 2 with
// 0.75 and 0.25. Wrapped, -0.25 with M 4 floors to -1, hence position 3, and f is 0.75. Without
// Wrap the pair stops at M - 2, M - 1, so Pos 2 with M 3 is 1, 2 with weights 0 and 1, which keeps
// j inside the range. Sine weights are g(f) and g(1 - f).
const Pair kPairs[] = {
    {3, kLinear, 0.25f, 0, 1, 0.75, 0.25},
    {3, kLinear | kWrap, 2.5f, 2, 0, 0.5, 0.5},
    {4, kLinear, 1.25f, 1, 2, 0.75, 0.25},
    {3, kLinear, -1.0f, 0, 1, 1.0, 0.0},
    {3, kLinear, 0.0f, 0, 1, 1.0, 0.0},
    {3, kLinear, 2.0f, 1, 2, 0.0, 1.0},
    {3, kLinear, 1e30f, 1, 2, 0.0, 1.0},
    {3, kLinear, kNaN, 0, 1, 1.0, 0.0},
    {4, kLinear | kWrap, 3.5f, 3, 0, 0.5, 0.5},
    {4, kLinear | kWrap, -0.25f, 3, 0, 0.25, 0.75},
    {3, kSine, 0.5f, 0, 1, kSineHalf, kSineHalf},
    {3, kSine | kWrap, 2.5f, 2, 0, kSineHalf, kSineHalf},
    {3, kSine, 1.0f, 1, 2, 1.0, kSineEnd},
    // Far wrapped positions are whole numbers; NaN selects 0.
    {3, kLinear | kWrap, kNaN, 0, 1, 1.0, 0.0},
    {3, kSine | kWrap, kInf, 0, 1, 1.0, kSineEnd},
    {3, kLinear | kWrap, -kInf, 0, 1, 1.0, 0.0},
    {3, kLinear | kWrap, 2147483648.0f, 2, 0, 1.0, 0.0},
    {3, kLinear | kWrap, -4294967296.0f, 2, 0, 1.0, 0.0},
};

template <bool Poly> void ExpectPairs() {
    // Four values suffice because no row of kPairs has an M above 4; a row with a larger M needs
    // more signals here.
    const float signal[] = {2.0f, -3.0f, 5.0f, 7.0f};
    for (const Pair& c : kPairs) {
        SCOPED_TRACE(testing::Message()
                     << "M " << c.m << " mode " << c.mode << " pos " << c.pos << " poly " << Poly);
        Rig scanner(Poly, c.m + 1, 1);
        scanner.Set(0, c.pos);
        for (int k = 0; k < c.m; ++k)
            scanner.Set(k + 1, signal[k]);
        scanner.Run(Selector<Poly>(c.m, c.mode));

        Rig panner(Poly, 2, c.m + 2);
        // Outputs left over from a previous frame at the stored pair 0, 1 are cleared.
        for (int v = 0; v < panner.voices; ++v) {
            // Only the second word is set, as the first one is already 0 in a fresh memory. The
            // 9.0 values stand at outputs 0 and 1, the ones this stored pair names, so a routine
            // that skipped the clearing would leave a 9 where the row expects 0, for example at
            // output 1 when the new pair is 2, 0.
            SetInt(panner.Out(RoutingSlots::kPairSecond, v), 1);
            panner.Out(RoutingSlots::kPairOut0, v) = 9.0f;
            panner.Out(RoutingSlots::kPairOut0 + 1, v) = 9.0f;
        }
        panner.Set(0, c.pos);
        panner.Set(1, 4.0f);
        panner.Run(RelayOneManyRoutine<Poly>(c.m, c.mode));

        for (int v = 0; v < scanner.voices; ++v) {
            // For Pos 2.5 wrapped with M 3 this is 0.5 * 5 + 0.5 * 2 = 3.5. The tolerance is wider
            // than the effect of kSineEnd, about 3e-7 at most here, so that a weight of 0 would
            // pass too; SineGainCurve checks the end value exactly.
            EXPECT_NEAR(scanner.Out(0, v), c.wi * signal[c.i] + c.wj * signal[c.j], 2e-6);
            EXPECT_EQ(panner.Int(RoutingSlots::kPairFirst, v), c.i);
            EXPECT_EQ(panner.Int(RoutingSlots::kPairSecond, v), c.j);
            for (int k = 0; k < c.m; ++k) {
                // An output outside the pair must be 0, whether it was cleared in this frame or
                // never written.
                const double expected = k == c.i ? c.wi * 4.0 : k == c.j ? c.wj * 4.0 : 0.0;
                EXPECT_NEAR(panner.Out(RoutingSlots::kPairOut0 + k, v), expected, 2e-6) << "output " << k;
            }
        }
    }
}

TEST(RoutingRoutines, EveryPairRoutineFollowsThePairRules) {
    ExpectPairs<false>();
    ExpectPairs<true>();
}

// Voices side by side whose positions take different paths (inside, wrapped, NaN, infinite, far)
// each give what the one-voice form gives for their position alone.
TEST(RoutingRoutines, WrappedScannerVoicesDoNotMeet) {
    const float positions[] = {0.5f, kNaN, 2.75f,  -kInf,  3e9f, -0.5f,
                               1.0f, 7.9f, -7.25f, 4.999f, 2.0f, -1e-7f};
    constexpr int kVoices = static_cast<int>(std::size(positions));
    // The five signals set the upper limit for M in the loop below.
    const float signal[] = {2.0f, -3.0f, 5.0f, 7.0f, -11.0f};
    for (const int m : {3, 4, 5})
        for (const std::uint32_t mode : {kLinear | kWrap, kSine | kWrap}) {
            SCOPED_TRACE(testing::Message() << "M " << m << " mode " << mode);
            FakeMem poly = FakeMem::Poly(kVoices, m + 1, 1);
            for (int v = 0; v < kVoices; ++v) {
                poly.In(0, v) = positions[v];
                // The factor v + 1 gives each voice signals of its own, so a value taken from a
                // neighbouring voice shows up as a wrong result.
                for (int k = 0; k < m; ++k)
                    poly.In(k + 1, v) = signal[k] * static_cast<float>(v + 1);
            }
            Selector<true>(m, mode)(&poly.mem);
            for (int v = 0; v < kVoices; ++v) {
                FakeMem mono = FakeMem::Mono(m + 1, 1);
                // Copies the control and the signals of voice v, inputs 0 to m, so that both forms
                // start from identical words.
                for (int k = 0; k <= m; ++k)
                    mono.In(k, 0) = poly.In(k, v);
                Selector<false>(m, mode)(&mono.mem);
                // Compared as integer words, the results must agree to the last bit, and a NaN
                // would equal an identical NaN, which a float comparison denies.
                EXPECT_EQ(IntOf(poly.Out(0, v)), IntOf(mono.Out(0, 0))) << "voice " << v;
            }
        }
}

// The ends are compared exactly, since the other tests allow a tolerance that hides the small
// negative value at 1.
TEST(RoutingRoutines, SineGainCurve) {
    EXPECT_EQ(SineFadeGain(0.0), 1.0);
    EXPECT_EQ(SineFadeGain(1.0), kSineEnd);
    EXPECT_NEAR(SineFadeGain(0.5), 0.69976, 1e-5);
}

// --- Crossfade, Stereo Pan, Relay.

TEST(RoutingRoutines, CrossfadeLawsOnEveryChannel) {
    struct Case {
        std::uint32_t mode;
        float x;
        double wa; // weight of In 0
        double wb; // weight of In 1
    };
    // Linear weights are 1 - X and X without any limit, so X 1.5 gives -0.5 and 1.5. The Sine law
    // first limits X to 0 to 1: 2 counts as 1, -1 as 0, and NaN as 0.
    const Case cases[] = {
        {kLinear, 1.5f, -0.5, 1.5},
        {kLinear, 0.0f, 1.0, 0.0},
        {kLinear, 0.5f, 0.5, 0.5},
        {kLinear, -1.0f, 2.0, -1.0},
        {kSine, 0.0f, 1.0, kSineEnd},
        {kSine, 1.0f, kSineEnd, 1.0},
        {kSine, 0.5f, kSineHalf, kSineHalf},
        {kSine, 2.0f, kSineEnd, 1.0},
        {kSine, -1.0f, 1.0, kSineEnd},
        {kSine, kNaN, 1.0, kSineEnd},
        // Every mode value but 1 is linear.
        {2, 1.5f, -0.5, 1.5},
        {3 | kWrap, 0.25f, 0.75, 0.25},
    };
    constexpr int kChannels = 3;
    for (const bool poly : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " X " << c.x << " poly " << poly);
            Rig rig(poly, 2 * kChannels + 1, kChannels);
            rig.Set(0, c.x);
            for (int k = 0; k < kChannels; ++k) {
                // Every channel gets its own pair of signals, so that swapped channels or swapped
                // inputs change the result. With X 1.5, channel 0 gives -0.5 * 1 + 1.5 * -4 =
                // -6.5.
                rig.Set(2 * k + 1, 1.0f + static_cast<float>(k));
                rig.Set(2 * k + 2, -4.0f * static_cast<float>(k + 1));
            }
            rig.Run(poly ? AudioXFadeRoutine<true>(kChannels, c.mode)
                         : AudioXFadeRoutine<false>(kChannels, c.mode));
            for (int v = 0; v < rig.voices; ++v)
                for (int k = 0; k < kChannels; ++k) {
                    const double a = 1.0 + k;
                    const double b = -4.0 * (k + 1);
                    EXPECT_NEAR(rig.Out(k, v), c.wa * a + c.wb * b, 2e-6) << "channel " << k;
                }
        }
    // NaN gets a rig of its own because EXPECT_NEAR cannot pass on a NaN result.
    Rig linear(false, 3, 1);
    linear.Set(0, kNaN);
    linear.Run(AudioXFadeRoutine<false>(1, kLinear));
    EXPECT_TRUE(std::isnan(linear.Out(0, 0))) << "the linear law does not limit X";
}

TEST(RoutingRoutines, StereoPanLawsOnEveryChannel) {
    struct Case {
        std::uint32_t mode;
        float pan;
        double wl;
        double wr;
    };
    constexpr double kMax = 1.429062008857727;      // P(0)
    constexpr double kFar = 1.2516975402832031e-06; // P(4)
    // The linear law is 1 - Pan on the left and 1 + Pan on the right, so the center passes both
    // sides at full level and Pan 2 gives -1 and 3. The curved law limits Pan to -1 to 1, which is
    // why -5 equals -1; NaN falls to the left end as well.
    const Case cases[] = {
        {kLinear, 2.0f, -1.0, 3.0},
        {kLinear, -1.0f, 2.0, 0.0},
        {kLinear, 0.0f, 1.0, 1.0},
        {kLinear, 0.5f, 0.5, 1.5},
        {kSine, 0.0f, 1.0000002197921276, 1.0000002197921276},
        {kSine, -1.0f, kMax, kFar},
        {kSine, -5.0f, kMax, kFar},
        {kSine, kNaN, kMax, kFar},
        {kSine, 1.0f, kFar, kMax},
        {kSine, 0.5f, 0.530982, 1.317309},
    };
    constexpr int kChannels = 2;
    for (const bool poly : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " pan " << c.pan << " poly " << poly);
            Rig rig(poly, kChannels + 1, 2 * kChannels);
            rig.Set(0, c.pan);
            rig.Set(1, 1.0f);
            rig.Set(2, -3.0f);
            rig.Run(poly ? AudioStereoPanRoutine<true>(kChannels, c.mode)
                         : AudioStereoPanRoutine<false>(kChannels, c.mode));
            for (int v = 0; v < rig.voices; ++v) {
                EXPECT_NEAR(rig.Out(0, v), c.wl, 2e-6);
                EXPECT_NEAR(rig.Out(1, v), c.wr, 2e-6);
                // The second channel carries -3, which triples the possible error, hence the
                // tolerance three times as wide.
                EXPECT_NEAR(rig.Out(2, v), -3.0 * c.wl, 6e-6);
                EXPECT_NEAR(rig.Out(3, v), -3.0 * c.wr, 6e-6);
            }
        }
    // At the center the curved law lifts the level by 2.2e-7: 1.0000002 after rounding.
    Rig center(false, 2, 2);
    center.Set(1, 1.0f);
    center.Run(AudioStereoPanRoutine<false>(1, kSine));
    EXPECT_EQ(center.Out(0, 0), 1.0000002f);
    EXPECT_NE(center.Out(1, 0), 1.0f);
}

TEST(RoutingRoutines, RelayPassesTheUpperInputAboveZero) {
    struct Case {
        int ports;
        float ctl;
        float out;
    };
    // The test is Ctl > 0, so 1e-30 already switches, while both zeros and NaN do not, as a
    // comparison with NaN is false. Without a lower input the relay then puts out 0.
    const Case cases[] = {
        {3, 1e-30f, 5.0f}, {3, 0.0001f, 5.0f}, {3, 0.0f, -7.0f}, {3, -0.0f, -7.0f}, {3, kNaN, -7.0f},
        {2, 1e-30f, 5.0f}, {2, 0.0f, 0.0f},    {2, kNaN, 0.0f},  {2, -2.0f, 0.0f},
    };
    for (const bool poly : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "ports " << c.ports << " ctl " << c.ctl << " poly " << poly);
            Rig rig(poly, c.ports, 1);
            rig.Set(0, c.ctl);
            rig.Set(1, 5.0f);
            if (c.ports == 3) rig.Set(2, -7.0f);
            // The 99 makes a routine that writes nothing in the off state fail.
            for (int v = 0; v < rig.voices; ++v)
                rig.Out(0, v) = 99.0f;
            rig.Run(poly ? Relay21Routine<true>(c.ports) : Relay21Routine<false>(c.ports));
            for (int v = 0; v < rig.voices; ++v)
                EXPECT_EQ(Bits(rig.Out(0, v)), Bits(c.out));
        }
    // The argument counts ports, the control included, so only 2 and 3 have a routine.
    EXPECT_EQ(Relay21Routine<false>(1), nullptr);
    EXPECT_EQ(Relay21Routine<false>(4), nullptr);
}

// --- Frame to frame: the distributors clear what the previous frame wrote.

TEST(RoutingRoutines, DistributorMovesItsOutputWithinOneFrame) {
    // One rig serves all frames, since the stored index of the last frame tells the routine which
    // output to clear. The five slots are the index and four outputs.
    Rig rig(false, 2, 5);
    rig.Set(1, 3.0f);
    const AudioRoutine routine = RelayOneManyRoutine<false>(4, kNone);
    const struct {
        float pos;
        // The index 0 comes twice in a row: when old and new output are the same, the clearing
        // must not wipe out the new value.
        int index;
    } frames[] = {{2.7f, 2}, {0.2f, 0}, {-1.0f, 0}, {99.0f, 3}, {1.0f, 1}};
    for (const auto& f : frames) {
        rig.Set(0, f.pos);
        rig.Run(routine);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rig.Out(RoutingSlots::kSelectOut0 + k, 0), k == f.index ? 3.0f : 0.0f)
                << "pos " << f.pos << " output " << k;
    }
}

TEST(RoutingRoutines, PannerClearsThePreviousPairWithinOneFrame) {
    for (const std::uint32_t mode : {kLinear, kSine, kLinear | kWrap, kSine | kWrap}) {
        // Six slots: the two words of the pair, then four outputs.
        Rig rig(false, 2, 6);
        rig.Set(1, 1.0f);
        const AudioRoutine routine = RelayOneManyRoutine<false>(4, mode);
        // The steps cover a move to a separate pair, 2, 3 to 0, 1, and one that shares a member,
        // 0, 1 to 1, 2. The last, 3.75, ends at 2, 3 when clamped and at 3, 0 when wrapped.
        for (const float pos : {2.5f, 0.25f, 1.0f, 3.75f}) {
            rig.Set(0, pos);
            rig.Run(routine);
            // The pair is read back from the routine, so one loop serves all four modes; whether
            // the pair itself is right is checked by ExpectPairs.
            const int i = rig.Int(RoutingSlots::kPairFirst, 0);
            const int j = rig.Int(RoutingSlots::kPairSecond, 0);
            for (int k = 0; k < 4; ++k) {
                if (k == i || k == j) continue;
                EXPECT_EQ(rig.Out(RoutingSlots::kPairOut0 + k, 0), 0.0f)
                    << "mode " << mode << " pos " << pos << " output " << k;
            }
        }
    }
}

// --- Membership: one routine per count, curve and Wrap; none outside.

TEST(RoutingRoutines, EveryConfigurationHasARoutineOfItsOwn) {
    std::set<AudioRoutine> all;
    std::size_t members = 0;
    // A null routine ends only the lambda, before it is inserted or counted, so it is reported
    // once and does not disturb the comparison of sizes.
    const auto add = [&](AudioRoutine r) {
        ASSERT_NE(r, nullptr);
        all.insert(r);
        ++members;
    };
    for (const bool poly : {false, true}) {
        for (int n = 1; n <= kMaxFadeChannels; ++n)
            for (const std::uint32_t mode : {kLinear, kSine}) {
                add(poly ? AudioXFadeRoutine<true>(n, mode) : AudioXFadeRoutine<false>(n, mode));
                add(poly ? AudioStereoPanRoutine<true>(n, mode) : AudioStereoPanRoutine<false>(n, mode));
            }
        for (int n = 1; n <= kMaxRoutePositions; ++n) {
            for (const std::uint32_t curve : {kNone, kLinear, kSine})
                for (const std::uint32_t wrap : {0u, kWrap}) {
                    add(poly ? RelayManyOneRoutine<true>(n, curve | wrap)
                             : RelayManyOneRoutine<false>(n, curve | wrap));
                    add(poly ? RelayOneManyRoutine<true>(n, curve | wrap)
                             : RelayOneManyRoutine<false>(n, curve | wrap));
                }
            for (const std::uint32_t wrap : {0u, kWrap}) {
                add(poly ? RouterManyOneRoutine<true>(n, wrap) : RouterManyOneRoutine<false>(n, wrap));
                add(poly ? RouterOneManyRoutine<true>(n, wrap) : RouterOneManyRoutine<false>(n, wrap));
            }
        }
    }
    // Both sides are 576: for each voice form 32 fade and pan routines and 16 counts times 16
    // selecting and routing ones. Two configurations sharing an address make the set smaller,
    // which a linker that folds identical functions could also cause.
    EXPECT_EQ(all.size(), members);

    // Counts outside the families and the mode value without a curve give none.
    for (const int n : {0, -1, kMaxFadeChannels + 1}) {
        EXPECT_EQ(AudioXFadeRoutine<false>(n, kLinear), nullptr) << n;
        EXPECT_EQ(AudioStereoPanRoutine<true>(n, kSine), nullptr) << n;
    }
    for (const int n : {0, kMaxRoutePositions + 1}) {
        EXPECT_EQ(RelayManyOneRoutine<false>(n, kNone), nullptr) << n;
        EXPECT_EQ(RelayOneManyRoutine<true>(n, kLinear), nullptr) << n;
        EXPECT_EQ(RouterManyOneRoutine<false>(n, 0), nullptr) << n;
        EXPECT_EQ(RouterOneManyRoutine<true>(n, kWrap), nullptr) << n;
    }
    // Mode value 2 gives null here, with or without Wrap and even for a single position, whereas
    // the crossfade takes the same value as linear.
    EXPECT_EQ(RelayManyOneRoutine<false>(4, 2), nullptr);
    EXPECT_EQ(RelayManyOneRoutine<true>(4, 2 | kWrap), nullptr);
    EXPECT_EQ(RelayOneManyRoutine<false>(4, 2), nullptr);
    EXPECT_EQ(RelayOneManyRoutine<true>(1, 2 | kWrap), nullptr);
}

// --- Each polyphonic form computes, voice for voice, what its monophonic form computes.

void ZeroState(float* slots, int count, std::mt19937&) {
    for (int s = 0; s < count; ++s)
        slots[s] = 0.0f;
}

TEST(RoutingRoutines, PolyphonicFormsEqualTheMonophonicOnes) {
    std::vector<voiceforms::FormCase> cases;
    const auto add = [&](AudioRoutine mono, AudioRoutine poly, int inputs, int outputs) {
        // `type` is the place in the list and is added to the seeds below, so each case draws from
        // a different seed.
        voiceforms::FormCase c{.type = static_cast<int>(cases.size()),
                               .mono = mono,
                               .poly = poly,
                               .inputs = inputs,
                               .outputs = outputs,
                               .rate = 1.0f};
        c.state = &ZeroState;
        // From -6 to 6 the positions fall below 0, between positions and, for the smaller counts,
        // beyond the last one, so that clamping and wrapping both occur.
        c.inputLow = -6.0f;
        c.inputHigh = 6.0f;
        cases.push_back(c);
    };
    for (int k = 1; k <= kMaxFadeChannels; ++k)
        for (const std::uint32_t mode : {kLinear, kSine}) {
            add(AudioXFadeRoutine<false>(k, mode), AudioXFadeRoutine<true>(k, mode), 2 * k + 1, k);
            add(AudioStereoPanRoutine<false>(k, mode), AudioStereoPanRoutine<true>(k, mode), k + 1, 2 * k);
        }
    for (int m = 1; m <= kMaxRoutePositions; ++m) {
        for (const std::uint32_t curve : {kNone, kLinear, kSine})
            for (const std::uint32_t wrap : {0u, kWrap}) {
                const std::uint32_t mode = curve | wrap;
                add(RelayManyOneRoutine<false>(m, mode), RelayManyOneRoutine<true>(m, mode), m + 1, 1);
                // "None" stores one index before the M outputs, the other curves a pair, hence one
                // slot more.
                add(RelayOneManyRoutine<false>(m, mode), RelayOneManyRoutine<true>(m, mode), 2,
                    m + (curve == kNone ? 1 : 2));
            }
        for (const std::uint32_t wrap : {0u, kWrap}) {
            add(RouterManyOneRoutine<false>(m, wrap), RouterManyOneRoutine<true>(m, wrap), m + 1, m + 2);
            add(RouterOneManyRoutine<false>(m, wrap), RouterOneManyRoutine<true>(m, wrap), 2, m + 1);
        }
    }
    for (const int ports : {2, 3})
        add(Relay21Routine<false>(ports), Relay21Routine<true>(ports), ports, 1);
    // 133 voices cross the polyphonic forms' blocks of voices twice and end in a partial block.
    for (const voiceforms::FormCase& c : cases) {
        // Five voices make one group of four and a single voice left over, as in Rig.
        voiceforms::ExpectSameVoiceForVoice(c, 5, 20, 77u + static_cast<std::uint32_t>(c.type));
        voiceforms::ExpectSameVoiceForVoice(c, 133, 3, 91u + static_cast<std::uint32_t>(c.type));
    }
}

} // namespace routingroutines
