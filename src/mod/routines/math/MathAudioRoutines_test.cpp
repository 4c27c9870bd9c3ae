// The audio routines of the math modules, the shapers and the Saturator 2 as the type rows hand
// them out: every case runs through the monophonic routine on a one-voice memory and through the
// polyphonic routine on a memory of several voices (the case in one voice, other values beside
// it), and both must give the expected slots.
#include "MathKernels.h"
#include "ModuleTypeId.h"
#include "RoutineTestSupport_test.h"
#include "Saturator2Routines.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace mathaudio {
namespace {

using routinetest::Bits;
using routinetest::FakeMem;
using routinetest::MonoRoutineOf;
using routinetest::PolyRoutineOf;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Adds no members of its own; the name groups the cases of this suite, and the base class is what
// each TEST_F below gets as its fixture.
class MathAudioRoutines : public routinetest::SharedTablesFixture {};

// One value in one slot of a voice. The same type serves for what a slot must hold after the frame
// and for what is put there before it.
struct Slot {
    int index;
    float value;
};

// The tables fill this by position, so the order of the fields matters: a case that sets state
// must write out the tolerance before it, and one that sets rate must write both. That is why the
// slew and sample cases carry a plain 0.0f in the middle.
struct AudioCase {
    const char* what;
    // Picks both routines, through MonoRoutineOf and PolyRoutineOf.
    int type;
    // Its length is also the number of inputs the fake memory is built with, so a case must list
    // every input its routine reads.
    std::vector<float> inputs;
    // Only the slots listed here are compared. "sign of NaN" uses this: it names slot 1 alone and
    // leaves slot 0 open.
    std::vector<Slot> expected; // slots afterwards
    float tolerance = 0.0f;     // 0: the bits must match
    std::vector<Slot> state{};  // slots before the frame
    // Copied to mRateFactor. In "slew, rises by Up" an Up of 0.5 at rate 0.5 moves the held 0.25
    // by 0.25, which gives 0.5.
    float rate = 1.0f;
};

constexpr int kSlots = 16;
// Three voices make a routine that steps by two do one pair and then a last voice alone; voice 1
// is the second lane of that pair.
constexpr int kVoices = 3;
constexpr int kVoice = 1; // the voice that carries the case

// Compares the listed slots of one voice with the case; the form's name goes only into the failure
// message.
void ExpectSlots(const AudioCase& c, const char* form, int voice, FakeMem& m) {
    for (const Slot& s : c.expected) {
        const float got = m.Out(s.index, voice);
        // Comparing bits is stricter than comparing floats: -0 and +0 count as different here,
        // although they are equal as numbers. Cases such as "1/x of -0" and "sign of -0" depend on
        // it.
        if (c.tolerance == 0.0f)
            EXPECT_EQ(Bits(got), Bits(s.value))
                << c.what << " (" << form << ") slot " << s.index << ": " << got;
        else
            EXPECT_NEAR(got, s.value, c.tolerance) << c.what << " (" << form << ") slot " << s.index;
    }
}

// Runs one case through both routines of its type, each on a memory of its own, so that no slot
// carries over from one form or case to the next.
void RunBothForms(const AudioCase& c) {
    const AudioRoutine mono = MonoRoutineOf(c.type);
    const AudioRoutine poly = PolyRoutineOf(c.type);
    // A failed ASSERT leaves only this function, so the caller's loop still goes on to its next
    // case.
    ASSERT_NE(mono, nullptr) << c.type;
    ASSERT_NE(poly, nullptr) << c.type;
    const int inputs = static_cast<int>(c.inputs.size());

    FakeMem one = FakeMem::Mono(inputs, kSlots);
    one.mem.mRateFactor = c.rate;
    // The state has to be in place before the routine is called, because that single call is the
    // whole frame under test.
    for (const Slot& s : c.state)
        one.Out(s.index) = s.value;
    for (int k = 0; k < inputs; ++k)
        one.In(k) = c.inputs[static_cast<std::size_t>(k)];
    mono(&one.mem);
    ExpectSlots(c, "one voice", 0, one);

    FakeMem several = FakeMem::Poly(kVoices, inputs, kSlots);
    several.mem.mRateFactor = c.rate;
    // The starting slots are the same in all voices; only the inputs differ. Voice 0 gets 0.5 and
    // voice 2 gets 2.5 on each input, so a routine that mixes up its lanes shows a wrong value in
    // voice 1.
    for (int v = 0; v < kVoices; ++v) {
        for (const Slot& s : c.state)
            several.Out(s.index, v) = s.value;
        for (int k = 0; k < inputs; ++k)
            several.In(k, v) =
                v == kVoice ? c.inputs[static_cast<std::size_t>(k)] : 0.5f + static_cast<float>(v);
    }
    poly(&several.mem);
    // Only the voice that carries the case is compared; the results of its neighbours are not
    // looked at here.
    ExpectSlots(c, "several voices", kVoice, several);
}

TEST_F(MathAudioRoutines, MathCasesInBothForms) {
    // Angles count in periods: the sine of 0.25 is 1 and the arcsine of 1.5, held at 1, is 0.25.
    // Modulo leaves the remainder in slot 0 and the floored quotient in slot 1: 7 / -2 = -3.5
    // floors to -4, and 7 - (-4 x -2) = -1. Quantize leaves Out in slot 0 and Out - In in slot 1:
    // (0.4 - 0.1) / 0.5 = 0.6 rounds to 1, so Out = 0.1 + 0.5 = 0.6 and the difference is 0.2.
    const AudioCase cases[] = {
        {"-x", MT_Invert, {3.0f}, {{0, -3.0f}}},
        {"1/x of 0", MT_Reciprocal, {0.0f}, {{0, 0.0f}}},
        {"1/x of -0", MT_Reciprocal, {-0.0f}, {{0, 0.0f}}},
        {"1/x of NaN", MT_Reciprocal, {kNaN}, {{0, 0.0f}}},
        {"1/x of 4", MT_Reciprocal, {4.0f}, {{0, 0.25f}}},
        {"x/0", MT_Divide, {5.0f, 0.0f}, {{0, 0.0f}}},
        {"x/NaN", MT_Divide, {5.0f, kNaN}, {{0, 0.0f}}},
        {"6/-4", MT_Divide, {6.0f, -4.0f}, {{0, -1.5f}}},
        {"5 - 3", MT_Subtract, {5.0f, 3.0f}, {{0, 2.0f}}},
        {"2 * 3 + 1", MT_MultAdd, {2.0f, 3.0f, 1.0f}, {{0, 7.0f}}},
        {"0 dB", MT_ExpA, {0.0f}, {{0, 1.0f}}},
        {"-20 dB", MT_ExpA, {-20.0f}, {{0, 0.1f}}, 2e-4f},
        {"-130 dB", MT_ExpA, {-130.0f}, {{0, 0.0f}}},
        {"pitch 69", MT_ExpF, {69.0f}, {{0, 440.0f}}, 0.01f},
        {"pitch -300", MT_ExpF, {-300.0f}, {{0, 0.0f}}},
        {"pitch NaN", MT_ExpF, {kNaN}, {{0, 0.0f}}},
        {"pitch far above the table", MT_ExpF, {1.0e6f}, {{0, 1048576.75f}}},
        {"log of 1", MT_LogA, {1.0f}, {{0, 0.0f}}},
        {"log of 0", MT_LogA, {0.0f}, {{0, -300.0f}}},
        {"440 Hz", MT_LogF, {440.0f}, {{0, 69.0f}}, 1e-4f},
        {"-1 mod 4", MT_Modulo, {-1.0f, 4.0f}, {{0, 3.0f}, {1, -1.0f}}},
        {"7 mod -2", MT_Modulo, {7.0f, -2.0f}, {{0, -1.0f}, {1, -4.0f}}},
        {"5 mod 0", MT_Modulo, {5.0f, 0.0f}, {{0, 0.0f}, {1, 0.0f}}},
        {"5 mod NaN", MT_Modulo, {5.0f, kNaN}, {{0, 0.0f}, {1, 0.0f}}},
        {"|-2.5|", MT_Rectify, {-2.5f}, {{0, 2.5f}}},
        {"sign of -0", MT_RectifySign, {-0.0f}, {{0, -0.0f}, {1, 1.0f}}},
        {"sign of -0.5", MT_RectifySign, {-0.5f}, {{0, 0.5f}, {1, -1.0f}}},
        {"sign of NaN", MT_RectifySign, {kNaN}, {{1, -1.0f}}},
        {"compare equal", MT_Compare, {2.0f, 2.0f}, {{0, 0.0f}, {1, 1.0f}}},
        {"compare 3 > 1", MT_Compare, {3.0f, 1.0f}, {{0, 1.0f}, {1, 0.0f}}},
        {"compare/equal equal", MT_CompareEqual, {2.0f, 2.0f}, {{0, 0.0f}, {1, 0.0f}, {2, 1.0f}, {3, 0.0f}}},
        {"compare/equal 1, 3", MT_CompareEqual, {1.0f, 3.0f}, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 1.0f}}},
        {"compare/equal 3, 1", MT_CompareEqual, {3.0f, 1.0f}, {{0, 1.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}}},
        {"0 ^ -1", MT_Power, {0.0f, -1.0f}, {{0, 0.0f}}},
        {"0 ^ 0", MT_Power, {0.0f, 0.0f}, {{0, 1.0f}}},
        {"2 ^ 10", MT_Power, {2.0f, 10.0f}, {{0, 1024.0f}}},
        {"sqrt of NaN", MT_SquareRoot, {kNaN}, {{0, 0.0f}}},
        {"sqrt of 9", MT_SquareRoot, {9.0f}, {{0, 3.0f}}},
        {"1/sqrt of NaN", MT_InvSquareRoot, {kNaN}, {{0, 0.0f}}},
        {"1/sqrt of 4", MT_InvSquareRoot, {4.0f}, {{0, 0.5f}}},
        {"sine of 0.25", MT_MathSine, {0.25f}, {{0, 1.0f}}},
        {"sine of -0.25", MT_MathSine, {-0.25f}, {{0, -1.0f}}},
        {"sin/cos of 0", MT_SineCosine, {0.0f}, {{0, 0.0f}, {1, 1.0f}}},
        {"arcsin of 1.5", MT_ArcSin, {1.5f}, {{0, 0.25f}}},
        {"arcsin of NaN", MT_ArcSin, {kNaN}, {{0, -0.25f}}},
        {"arccos of -2", MT_ArcCos, {-2.0f}, {{0, 0.5f}}},
        {"arccos of NaN", MT_ArcCos, {kNaN}, {{0, 0.5f}}},
        {"arctan of 1", MT_ArcTan, {1.0f}, {{0, 0.125f}}, 1e-7f},
        // Quantize reads In, St, Ofs; ties go to the even step.
        {"quantize 0.4 by 0.5 from 0.1", MT_Quantize, {0.4f, 0.5f, 0.1f}, {{0, 0.6f}, {1, 0.2f}}, 1e-6f},
        {"quantize with no step", MT_Quantize, {0.3f, 0.0f, 0.1f}, {{0, 0.3f}, {1, 0.0f}}},
        {"quantize a tie down to even", MT_Quantize, {0.5f, 1.0f, 0.0f}, {{0, 0.0f}, {1, -0.5f}}},
        {"quantize a tie up to even", MT_Quantize, {1.5f, 1.0f, 0.0f}, {{0, 2.0f}, {1, 0.5f}}},
        {"quantize -2.5", MT_Quantize, {-2.5f, 1.0f, 0.0f}, {{0, -2.0f}, {1, 0.5f}}},
        {"quantize a tie of 3.5 up to even", MT_Quantize, {3.5f, 1.0f, 0.0f}, {{0, 4.0f}, {1, 0.5f}}},
        {"quantize just below a tie", MT_Quantize, {0.49999997f, 1.0f, 0.0f}, {{0, 0.0f}, {1, -0.49999997f}}},
        {"quantize -0.4 to +0", MT_Quantize, {-0.4f, 1.0f, 0.0f}, {{0, 0.0f}, {1, 0.4f}}},
        // (0 - -0) / -1 is -0, which stays -0 when rounded: Out = -0 + (-0 x -1) = +0.
        {"quantize a quotient of -0", MT_Quantize, {0.0f, -1.0f, -0.0f}, {{0, 0.0f}, {1, 0.0f}}},
        {"quantize beyond 2^23 steps", MT_Quantize, {1.0e8f, 1.0f, 0.0f}, {{0, 1.0e8f}, {1, 0.0f}}},
        {"quantize 2^23 + 1", MT_Quantize, {8388609.0f, 1.0f, 0.0f}, {{0, 8388609.0f}, {1, 0.0f}}},
    };
    for (const AudioCase& c : cases)
        RunBothForms(c);
    // Exactly 1 at 0 dB, from the table's middle entry.
    FakeMem m = FakeMem::Mono(1, 1);
    // The input is not written, so this check counts on a new FakeMem holding 0 there.
    MonoRoutineOf(MT_ExpA)(&m.mem);
    EXPECT_EQ(m.Out(0), 1.0f);
}

// A NaN makes the two forms of the comparators part: each follows its own test order.
TEST_F(MathAudioRoutines, ComparatorsTakeANaNByTheirFormsOwnTest) {
    // In the monophonic form Compare treats a NaN as "not greater" and gives 0, 1, just as for
    // equal inputs. Compare/Equal sets only slot 3, the "not equal" output.
    const AudioCase monoCases[] = {
        {"compare NaN", MT_Compare, {kNaN, 1.0f}, {{0, 0.0f}, {1, 1.0f}}},
        {"compare/equal NaN", MT_CompareEqual, {1.0f, kNaN}, {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}}},
    };
    // RunBothForms cannot be used for these cases, since it demands the same slots from both
    // forms.
    for (const AudioCase& c : monoCases) {
        // Four slots are enough for both types: Compare/Equal writes the most, slots 0 to 3.
        FakeMem m = FakeMem::Mono(2, 4);
        m.In(0) = c.inputs[0];
        m.In(1) = c.inputs[1];
        MonoRoutineOf(c.type)(&m.mem);
        ExpectSlots(c, "one voice", 0, m);
    }
    // The polyphonic form answers a NaN as if the first input were greater: slot 0 is 1 and slot 1
    // is 0, whichever input holds the NaN. Compare/Equal sets slot 3 as well, as it does for 3
    // against 1.
    const AudioCase polyCases[] = {
        {"compare NaN", MT_Compare, {kNaN, 1.0f}, {{0, 1.0f}, {1, 0.0f}}},
        {"compare/equal NaN", MT_CompareEqual, {1.0f, kNaN}, {{0, 1.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}}},
        {"compare/equal NaN first",
         MT_CompareEqual,
         {kNaN, 1.0f},
         {{0, 1.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}}},
    };
    // The NaN in each voice of three (both lanes of a two-voice step and the last voice alone); the
    // other voices compare 1 with 2 and are not disturbed by it.
    const AudioCase less[] = {
        {"1 < 2", MT_Compare, {1.0f, 2.0f}, {{0, 0.0f}, {1, 1.0f}}},
        {"1 < 2", MT_CompareEqual, {1.0f, 2.0f}, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 1.0f}}},
    };
    for (const AudioCase& c : polyCases) {
        // The neighbours' case must be of the same type as the NaN case, because a single routine
        // call computes all the voices.
        const AudioCase& other = c.type == MT_Compare ? less[0] : less[1];
        for (int voice = 0; voice < 3; ++voice) {
            FakeMem m = FakeMem::Poly(3, 2, 4);
            for (int v = 0; v < 3; ++v) {
                m.In(0, v) = v == voice ? c.inputs[0] : other.inputs[0];
                m.In(1, v) = v == voice ? c.inputs[1] : other.inputs[1];
            }
            PolyRoutineOf(c.type)(&m.mem);
            // Every voice is checked, the one with the NaN against its own case and the others
            // against 1 < 2, so a NaN that leaks into the other lane is caught.
            for (int v = 0; v < 3; ++v)
                ExpectSlots(v == voice ? c : other, "several voices", v, m);
        }
    }
}

TEST_F(MathAudioRoutines, ShaperCasesInBothForms) {
    // Some rows worked out: Mirror 1 reflects 0.8 about 0.5 to 0.5 - 0.3 = 0.2; Mirror 2 folds 3
    // at the upper level 1 to -1, which already lies within the levels. Shaper 1 BP bends at 1
    // with slope 0.5: 1 + (2 - 1) x 0.5 = 1.5. Parabolic is 1 x 2 + 0.5 x 4 = 4 and cubic 1 x 2 +
    // 0 x 4 + 1 x 8 = 10. Sample & Hold keeps the last Trig in slot 0 and its output in slot 1, so
    // a Trig of 1 is an edge only when slot 0 does not hold 1 already.
    const AudioCase cases[] = {
        {"saturator at 4", MT_Saturator, {4.0f}, {{0, 2.0f}}},
        {"saturator just below 4", MT_Saturator, {3.999f}, {{0, 2.0f}}, 1e-6f},
        {"saturator at -4", MT_Saturator, {-4.0f}, {{0, -2.0f}}},
        {"saturator just above -4", MT_Saturator, {-3.999f}, {{0, -2.0f}}, 1e-6f},
        {"clipper above", MT_Clipper, {2.0f, 1.0f, -1.0f}, {{0, 1.0f}}},
        {"mod. clipper, M = 0", MT_ModClipper, {0.8f, 0.0f}, {{0, 0.0f}}},
        {"mod. clipper, M = -0.5", MT_ModClipper, {0.8f, -0.5f}, {{0, -0.5f}}},
        {"mirror 1 level", MT_Mirror1, {0.8f, 0.5f}, {{0, 0.2f}}, 1e-7f},
        {"mirror 2 levels, one reflection", MT_Mirror2, {3.0f, 1.0f, -1.0f}, {{0, -1.0f}}},
        {"chopper on", MT_Chopper, {1.0f, 0.5f, -2.0f}, {{0, -1.0f}}},
        {"shaper 1 BP", MT_Shaper1BP, {2.0f, 1.0f, 0.5f}, {{0, 1.5f}}},
        {"shaper 3 BP, both breaks", MT_Shaper3BP, {3.0f, 1.0f, 0.5f, 2.5f, 2.0f, 3.0f, 1.0f}, {{0, 4.5f}}},
        {"parabolic", MT_ParabolShp, {2.0f, 1.0f, 0.5f}, {{0, 4.0f}}},
        {"cubic", MT_CubicShp, {2.0f, 1.0f, 0.0f, 1.0f}, {{0, 10.0f}}},
        {"slew, Up 0 holds", MT_SlewLimiter, {1.0f, 0.0f, 1.0f}, {{0, 0.25f}}, 0.0f, {{0, 0.25f}}},
        {"slew, Dn 0 holds", MT_SlewLimiter, {-1.0f, 1.0f, 0.0f}, {{0, 0.25f}}, 0.0f, {{0, 0.25f}}},
        {"slew, rises by Up", MT_SlewLimiter, {1.0f, 0.5f, 1.0f}, {{0, 0.5f}}, 0.0f, {{0, 0.25f}}, 0.5f},
        {"peak: attack", MT_PeakDetect, {-0.9f}, {{0, 0.9f}}, 0.0f, {{0, 0.5f}, {1, 0.5f}}},
        {"peak: release", MT_PeakDetect, {0.1f}, {{0, 0.25f}}, 1e-7f, {{0, 0.5f}, {1, 0.5f}}},
        {"sample on the rising edge", MT_SampleHold, {1.0f, 0.7f}, {{0, 1.0f}, {1, 0.7f}}},
        {"hold while Trig stays up", MT_SampleHold, {1.0f, 0.7f}, {{1, 0.3f}}, 0.0f, {{0, 1.0f}, {1, 0.3f}}},
        {"unit delay", MT_UnitDelay, {9.0f}, {{1, 0.5f}}, 1e-7f, {{0, 0.5f}}},
    };
    for (const AudioCase& c : cases)
        RunBothForms(c);
}

// C+ = C- = 2 on a sine of 8 periods: once running, the output changes sign every other crossing,
// so it runs at half the input's frequency.
TEST_F(MathAudioRoutines, FrequencyDividerHalvesTheFrequency) {
    for (const bool poly : {false, true}) {
        // The polyphonic run puts the signal into voice 1 of two and leaves the inputs of voice 0
        // as they were created.
        FakeMem m = poly ? FakeMem::Poly(2, 4, 5) : FakeMem::Mono(4, 5);
        const int v = poly ? 1 : 0;
        m.In(1, v) = 2.0f;
        m.In(2, v) = 2.0f;
        m.In(3, v) = 1.0f;
        const AudioRoutine routine =
            poly ? PolyRoutineOf(MT_AudioFreqDivider) : MonoRoutineOf(MT_AudioFreqDivider);
        // One period is 64 frames, so the loop below runs 32 periods, or 2048 frames.
        constexpr int kPeriod = 64;
        std::vector<float> out;
        for (int n = 0; n < 32 * kPeriod; ++n) {
            // The half frame of offset keeps every sample away from the sine's zeros, which fall
            // between frames 31 and 32 and between one period and the next. Each crossing is thus
            // a plain change of sign from one frame to the next, with no rounded near-zero sample
            // to decide it.
            m.In(0, v) = static_cast<float>(std::sin(2.0 * std::numbers::pi * (n + 0.5) / kPeriod));
            routine(&m.mem);
            out.push_back(m.Out(1, v));
        }
        EXPECT_EQ(out[0], 0.0f) << "a fresh divider is silent";
        // Sign changes of the output after the start: one per input period.
        int changes = 0;
        // The first 8 periods are left out as the start. Beginning one frame later keeps out[n -
        // 1] inside the part that counts, so the comparison covers the remaining 24 periods.
        for (std::size_t n = 8 * kPeriod + 1; n < out.size(); ++n)
            if (out[n] != out[n - 1]) ++changes;
        // One change per input period over 24 periods gives 24. A full output cycle needs two
        // changes and so lasts two input periods. An undivided signal would change about 48 times.
        EXPECT_EQ(changes, 24) << poly;
    }
}

TEST_F(MathAudioRoutines, PolyphonicAndMonophonicFormsAgreeVoiceForVoice) {
    // This test shows only that the two forms agree, not that their values are right; the case
    // tables and reference formulas of the other tests do that. A new type with both forms should
    // be added here too.
    const int types[] = {MT_Invert,        MT_Reciprocal,
                         MT_Divide,        MT_Subtract,
                         MT_MultAdd,       MT_ExpF,
                         MT_ExpA,          MT_LogA,
                         MT_LogF,          MT_Modulo,
                         MT_Rectify,       MT_RectifySign,
                         MT_Compare,       MT_CompareEqual,
                         MT_Power,         MT_SquareRoot,
                         MT_InvSquareRoot, MT_MathSine,
                         MT_SineCosine,    MT_ArcSin,
                         MT_ArcCos,        MT_ArcTan,
                         MT_Quantize,      MT_Saturator,
                         MT_Clipper,       MT_ModClipper,
                         MT_Mirror1,       MT_Mirror2,
                         MT_Chopper,       MT_Shaper1BP,
                         MT_Shaper2BP,     MT_Shaper3BP,
                         MT_ParabolShp,    MT_CubicShp,
                         MT_SlewLimiter,   MT_PeakDetect,
                         MT_SampleHold,    MT_AudioFreqDivider,
                         MT_UnitDelay,     MT_Saturator2};
    for (const int type : types) {
        // Seven inputs and 16 slots serve all the types alike; Shaper 3 BP is a type that reads
        // all seven inputs.
        const voiceforms::FormCase c{
            type, MonoRoutineOf(type), PolyRoutineOf(type), 7, 16, 0.01f, nullptr, -4.0f, 4.0f};
        // The type id is added to a fixed number, so each type gets its own value and gets the
        // same one on every run.
        voiceforms::ExpectSameVoiceForVoice(c, 6, 64, 1234u + static_cast<unsigned>(type));
    }
}

// Modulo computes two voices at a time; each voice must still get, bit for bit, the double-precision
// floor(A / B) and A - Div B of a single voice. Every pair of special values (zeros of both signs,
// fractions on both sides of a whole number, ties, quotients about 2^52, the largest floats,
// infinities, NaN, subnormals) and random bit patterns run through the monophonic form and through
// the polyphonic form at an odd voice count, so that both the two-voice steps and the last single
// voice are checked. NaN results need only be NaN.
TEST_F(MathAudioRoutines, ModuloMatchesTheOneVoiceFormulaBitForBit) {
    // The expected result, computed in double and narrowed to float only at the end. For -2.5 mod
    // 1.5 the quotient -1.67 floors to -2, and -2.5 - (-2 x 1.5) = 0.5.
    const auto reference = [](float a, float b) {
        const double x = a, y = b;
        double q = 0.0, r = 0.0;
        // False for both zeros and for NaN, so those divisors leave 0 in both outputs. Infinite
        // divisors pass: 5 mod infinity has the quotient 0, and 0 times infinity makes the
        // remainder NaN.
        if (y > 0.0 || y < 0.0) {
            q = std::floor(x / y);
            r = x - q * y;
        }
        // The remainder comes first, to match slot 0, and the quotient second, to match slot 1.
        return std::pair{static_cast<float>(r), static_cast<float>(q)};
    };
    // Two NaNs count as equal whatever their sign and payload. All else must match in every bit,
    // the sign of a zero included.
    const auto same = [](float got, float want) {
        return (std::isnan(got) && std::isnan(want)) || Bits(got) == Bits(want);
    };
    const float specials[] = {0.0f,
                              -0.0f,
                              0.3f,
                              -0.3f,
                              0.5f,
                              -0.5f,
                              1.0f,
                              -1.0f,
                              1.5f,
                              -2.5f,
                              3.0f,
                              -7.0f,
                              0.7f,
                              -0.7f,
                              1e-20f,
                              -1e-38f,
                              1e-45f,
                              -1e-45f,
                              16777215.0f,
                              4503599627370496.0f,
                              -6755399441055744.0f,
                              9007199254740992.0f,
                              1e20f,
                              -1e20f,
                              3e38f,
                              -3.4028235e38f,
                              kInf,
                              -kInf,
                              kNaN};
    std::vector<std::pair<float, float>> pairs;
    // All ordered pairs are taken, a value with itself too, so each special value serves both as
    // dividend and as divisor: 29 x 29 = 841 pairs.
    for (const float a : specials)
        for (const float b : specials)
            pairs.emplace_back(a, b);
    // The seed is fixed and the unsigned arithmetic wraps at 32 bits, so each run draws the same
    // numbers and a failure can be repeated.
    std::uint32_t state = 12345u;
    const auto randomFloat = [&state] {
        state = state * 1664525u + 1013904223u;
        // Taking the state as raw float bits spreads the values over all exponents and both signs
        // and can also yield subnormals, infinities and NaN.
        return std::bit_cast<float>(state);
    };
    for (int i = 0; i < 4000; ++i) {
        // The first value is drawn in a statement of its own because C++ does not fix the order in
        // which function arguments are evaluated; two draws in one call could come out swapped on
        // another compiler.
        const float a = randomFloat();
        pairs.emplace_back(a, randomFloat());
    }

    // Seven voices make three pairs and one voice alone.
    constexpr int kOddVoices = 7;
    // Both memories are kept for all the pairs, so a result that depended on what the slots held
    // before would show up as a mismatch.
    FakeMem one = FakeMem::Mono(2, 2);
    FakeMem several = FakeMem::Poly(kOddVoices, 2, 2);
    for (std::size_t first = 0; first < pairs.size(); first += kOddVoices) {
        for (int v = 0; v < kOddVoices; ++v) {
            // The index wraps so that the last group is full. With 841 + 4000 = 4841 pairs the
            // last group starts at 4837: voices 0 to 3 take the last four pairs and voices 4 to 6
            // take pairs 0 to 2 again.
            const auto [a, b] = pairs[(first + static_cast<std::size_t>(v)) % pairs.size()];
            several.In(0, v) = a;
            several.In(1, v) = b;
        }
        PolyRoutineOf(MT_Modulo)(&several.mem);
        for (int v = 0; v < kOddVoices; ++v) {
            const auto [a, b] = pairs[(first + static_cast<std::size_t>(v)) % pairs.size()];
            const auto [mod, div] = reference(a, b);
            one.In(0) = a;
            one.In(1) = b;
            // The monophonic routine runs once for each voice on that voice's pair, so both forms
            // are held against the same reference values.
            MonoRoutineOf(MT_Modulo)(&one.mem);
            EXPECT_TRUE(same(one.Out(0), mod) && same(one.Out(1), div))
                << a << " mod " << b << " (one voice): " << one.Out(0) << ", " << one.Out(1);
            EXPECT_TRUE(same(several.Out(0, v), mod) && same(several.Out(1, v), div))
                << a << " mod " << b << " (voice " << v << " of " << kOddVoices << "): " << several.Out(0, v)
                << ", " << several.Out(1, v);
        }
    }
}

// The routines that compute two or four voices at a time (Quantize, Saturator 2, the exponential
// conversions, Sine and Sine/Cosine) give every voice, bit for bit, the one-voice formula (for the
// sines the event routines' table lookup): zeros of both signs, denormals, ties of the rounding,
// whole numbers about 2^23, huge values, infinities and NaN in every input, through the monophonic
// form and the polyphonic form at a voice count that leaves a pair and a single voice after the
// fours. The Saturator 2's voices hold curves of their own (knee, asymmetry, level, offset set by
// its event routines). NaN results need only be NaN.
TEST_F(MathAudioRoutines, LaneRoutinesMatchTheOneVoiceFormulasBitForBit) {
    using Inputs = std::array<float, 3>;
    using Outputs = std::array<float, 2>;
    // What a voice holds (its slots) and its inputs give for its outputs.
    using Reference = std::function<Outputs(const Inputs&, const float* slots)>;
    const auto quantize = [](const Inputs& in, const float*) {
        const double x = in[0], step = in[1], offset = in[2];
        // Without a usable step the input passes through unchanged and the difference is 0, as in
        // the row "quantize with no step".
        if (!mathkernels::UsableDivisor(step)) return Outputs{in[0], 0.0f};
        // The quotient is narrowed to float before it is rounded, and this can change the step: a
        // double just under 1.5, say by 1e-12, becomes exactly 1.5 as a float and goes to the even
        // 2 instead of 1. A reference that rounded the double would disagree there.
        const double n = mathkernels::RoundHalfEvenKeepingZero(static_cast<float>((x - offset) / step));
        const float out = static_cast<float>(offset + n * step);
        // The difference is taken from Out after its narrowing to float, not from the double sum,
        // so it is the distance to the value really given out.
        return Outputs{out, static_cast<float>(static_cast<double>(out) - x)};
    };
    const auto saturator2 = [](const Inputs& in, const float* slots) {
        using S = Saturator2Slot;
        // Reads a curve value from the voice's own slots, widened to double, so the reference
        // follows whatever curve the event routines have stored.
        const auto at = [slots](int slot) { return static_cast<double>(slots[slot]); };
        const double x = static_cast<double>(in[0]) - at(S::kInputOffset);
        // The sign picks one half of the curve with its own knee, width, scale and offset. Both
        // zeros belong to the positive half, and a NaN, which fails the test, goes to the negative
        // one.
        const bool positive = x >= 0.0;
        const double u = x - (positive ? at(S::kKneePlus) : at(S::kKneeMinus));
        const double limit = positive ? at(S::kWidthPlus) : at(S::kWidthMinus);
        // The limit is the fallback of each test, so the order matters for NaN: u <= limit and u
        // >= limit are both false and w becomes the limit. A NaN input therefore gives the output
        // at the far end of the negative half, not NaN. Using std::min or std::max here could
        // change that.
        const double w = positive ? (u <= limit ? u : limit) : (u >= limit ? u : limit);
        // On the positive side |w| + w is 2w above the knee and 0 below it; on the negative side w
        // - |w| does the same in mirror image. Short of the knee g is thus 0 and the curve below
        // is the straight line w + offset.
        const double g =
            positive ? (std::fabs(w) + w) * at(S::kScalePlus) : (w - std::fabs(w)) * at(S::kScaleMinus);
        const double offset = positive ? at(S::kOffsetPlus) : at(S::kOffsetMinus);
        // 0.0078125 is 1/128. At g = 0 the factor is 1; at g = 4 it is 1 + (-4 x 16) / 128 = 0.5.
        // The second output is only a filler, since this type compares one output.
        return Outputs{static_cast<float>(w * (1.0 + (g - 8.0) * g * g * 0.0078125) + offset), 0.0f};
    };
    const auto expPitch = [](const Inputs& in, const float*) {
        return Outputs{mathkernels::PitchToHertzAt(in[0]), 0.0f};
    };
    const auto expLevel = [](const Inputs& in, const float*) {
        return Outputs{mathkernels::DbToAmplitude(in[0]), 0.0f};
    };
    const auto sine = [](const Inputs& in, const float*) { return Outputs{SinePeriods(in[0]), 0.0f}; };
    // The second argument asks SinePeriods for the cosine, which belongs in slot 1.
    const auto sineCosine = [](const Inputs& in, const float*) {
        return Outputs{SinePeriods(in[0]), SinePeriods(in[0], true)};
    };
    // One row per routine. The number of inputs sizes the memories and limits what is loaded from
    // a case; the number of outputs limits what is compared, so the filler 0 of a one-output
    // reference is never checked.
    const struct {
        int type, inputs, outputs;
        Reference reference;
    } routines[] = {{MT_MathSine, 1, 1, sine},     {MT_SineCosine, 1, 2, sineCosine},
                    {MT_Quantize, 3, 2, quantize}, {MT_Saturator2, 1, 1, saturator2},
                    {MT_ExpF, 1, 1, expPitch},     {MT_ExpA, 1, 1, expLevel}};
    const float specials[] = {0.0f,           -0.0f,       0.5f,        -0.5f,  1.5f,    -2.5f,
                              0.3f,           -0.7f,       1.0f,        -1.0f,  4.0f,    -4.0f,
                              69.0f,          -20.0f,      1e-20f,      1e-40f, -1e-45f, 8388607.5f,
                              -8388608.0f,    12582912.0f, 16777215.0f, 1e20f,  -1e20f,  3e38f,
                              -3.4028235e38f, 2400.0f,     -1e5f,       kInf,   -kInf,   kNaN};
    // 30 x 30 x 6 = 5400 combinations come first and 3000 random ones follow. A one-input routine
    // sees only the first value, which stays the same for 180 cases in a row, so each special
    // value passes through all seven voices.
    std::vector<Inputs> cases;
    for (const float a : specials)
        for (const float b : specials)
            for (const float c : {0.0f, -0.0f, 0.25f, -3.0f, 1e30f, kNaN})
                cases.push_back({a, b, c});
    std::uint32_t state = 777u;
    const auto randomFloat = [&state] {
        state = state * 1664525u + 1013904223u;
        return std::bit_cast<float>(state);
    };
    for (int i = 0; i < 3000; ++i) {
        const float a = randomFloat(), b = randomFloat();
        cases.push_back({a, b, randomFloat()});
    }
    const auto same = [](float got, float want) {
        return (std::isnan(got) && std::isnan(want)) || Bits(got) == Bits(want);
    };
    // A curve of its own for each voice of a Saturator 2 (the one voice takes voice 0's).
    const auto shape = [](TModuleMem* mem, int voice) {
        // The reset comes first, so that the four events after it start from the same state in
        // each voice.
        Saturator2ResetVoice(mem, voice);
        // The settings move apart with the voice number: voice 0 gets knee 0.9, asymmetry -0.5,
        // level 0.3 and offset -0.4, while voice 6 gets -0.3, 0.7, -0.9 and 1.1. A lane that read
        // a neighbour's curve would give a different result.
        const float k = 0.2f * static_cast<float>(voice);
        Saturator2KneeEvent(mem, voice, 0.9f - k);
        Saturator2KneeAsymEvent(mem, voice, k - 0.5f);
        Saturator2LevelEvent(mem, voice, 0.3f - k);
        Saturator2OffsetEvent(mem, voice, 0.25f * static_cast<float>(voice) - 0.4f);
    };
    // Seven voices split into a group of four, a pair and a single voice, so each path of a
    // four-lane routine is taken.
    constexpr int kOddVoices = 7;
    for (const auto& r : routines) {
        // Every type gets as many slots as the Saturator 2, so that the copy of a voice's slots
        // below has one size for all.
        FakeMem one = FakeMem::Mono(r.inputs, kSaturator2Slots);
        FakeMem several = FakeMem::Poly(kOddVoices, r.inputs, kSaturator2Slots);
        // The curves are set once, before the loop over the cases, and have to outlast every audio
        // call, since nothing sets them again.
        if (r.type == MT_Saturator2) {
            shape(&one.mem, 0);
            for (int v = 0; v < kOddVoices; ++v)
                shape(&several.mem, v);
        }
        for (std::size_t first = 0; first < cases.size(); first += kOddVoices) {
            const auto caseOf = [&](int v) {
                // The index wraps to keep each group of seven full. The 8400 cases divide evenly
                // into 1200 groups, so the wrap takes effect only when the lists above change in
                // length.
                return cases[(first + static_cast<std::size_t>(v)) % cases.size()];
            };
            for (int v = 0; v < kOddVoices; ++v)
                for (int k = 0; k < r.inputs; ++k)
                    several.In(k, v) = caseOf(v)[static_cast<std::size_t>(k)];
            PolyRoutineOf(r.type)(&several.mem);
            for (int v = 0; v < kOddVoices; ++v) {
                const Inputs in = caseOf(v);
                for (int k = 0; k < r.inputs; ++k)
                    one.In(k) = in[static_cast<std::size_t>(k)];
                MonoRoutineOf(r.type)(&one.mem);
                // The references expect the slots of one voice in a row, so voice v's slots are
                // gathered through Out(j, v). This happens after the audio call, so slots the
                // routine writes hold its results by then.
                float slots[kSaturator2Slots];
                for (int j = 0; j < kSaturator2Slots; ++j)
                    slots[j] = several.Out(j, v);
                const Outputs poly = r.reference(in, slots);
                // The one-voice memory is read in place and gets an expected value of its own. For
                // the Saturator 2 the two differ: the single voice holds the curve of voice 0,
                // while voice v has its own.
                const Outputs mono = r.reference(in, &one.Out(0));
                // Only the routine's real outputs are compared. The messages give all three values
                // of the case, even those a one-input routine does not read.
                for (int j = 0; j < r.outputs; ++j) {
                    const auto jj = static_cast<std::size_t>(j);
                    EXPECT_TRUE(same(several.Out(j, v), poly[jj]))
                        << "type " << r.type << " output " << j << " voice " << v << " of " << kOddVoices
                        << " at " << in[0] << ", " << in[1] << ", " << in[2] << ": " << several.Out(j, v)
                        << " for " << poly[jj];
                    EXPECT_TRUE(same(one.Out(j), mono[jj]))
                        << "type " << r.type << " output " << j << " (one voice) at " << in[0] << ", "
                        << in[1] << ", " << in[2] << ": " << one.Out(j) << " for " << mono[jj];
                }
            }
        }
    }
}

// NaN, infinities and huge values reach every routine of the family in both forms; the host
// build's sanitizers report any index outside a table or undefined conversion.
TEST_F(MathAudioRoutines, BadInputsStayInsideTheTables) {
    for (const TypeRoutines& row : MathTypeRows()) {
        // A row that lacks either form is skipped, since both are called below.
        if (row.mono.routine == nullptr || row.poly.routine == nullptr) continue;
        for (const float x : {kNaN, kInf, -kInf, 3e38f, -3e38f}) {
            // New memories for each value keep state left by one bad input, such as a NaN held in
            // a slot, from reaching the next run.
            FakeMem one = FakeMem::Mono(7, 16);
            FakeMem several = FakeMem::Poly(5, 7, 16);
            for (int k = 0; k < 7; ++k) {
                // All the inputs carry the same bad value at once, so control inputs such as steps
                // and limits are hit as well as the signal.
                one.In(k) = x;
                for (int v = 0; v < 5; ++v)
                    several.In(k, v) = x;
            }
            // No result is compared after these calls; running them is the test, and it tells most
            // in a build with sanitizers.
            row.mono.routine(&one.mem);
            row.poly.routine(&several.mem);
        }
    }
    // The exponential lookups saturate at the table's ends.
    FakeMem m = FakeMem::Mono(1, 1);
    m.In(0) = 3e38f;
    MonoRoutineOf(MT_ExpF)(&m.mem);
    // The index is the table size itself, so Exp2Table holds one entry more than that constant
    // says, and this entry is the upper end.
    EXPECT_EQ(m.Out(0), Exp2Table[kPitchRatioSlopeTableSize]);
    // The same memory is used again, so slot 0 still holds the large value from before and the 0
    // expected below must really have been written by the NaN case.
    m.In(0) = kNaN;
    MonoRoutineOf(MT_ExpA)(&m.mem);
    EXPECT_EQ(m.Out(0), 0.0f);
}

} // namespace
} // namespace mathaudio
