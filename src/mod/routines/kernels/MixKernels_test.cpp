// The kernel selectors over every form, and the Add, Multiply, copy and mixer kernels: every form
// bit-identical to the others and to a one-lane model in the kernels' order of operations, and
// close to the plain polyphonic routines of the same types.
#include "KernelSelection.h"
#include "MixKernels.h"
#include "MixState.h"
#include "ModuleTypeId.h"
#include "NInputAudioRoutines.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace mixkerneltest {

using routinetest::Bits;
using routinetest::FakeMem;
using routinetest::Subject;

using Selector = AudioRoutine (*)(const TSModul&);
// One selector under test, with the label that failure messages print.
struct Form {
    const char* name;
    Selector select;
    AudioRoutine KernelForms::*member;
};
// The selection test pairs these entries with one another, so a form added here is also checked
// against the rest.
const Form kForms[] = {
    {"calc", &kernels::SelectPolyphonCalcKernel, &KernelForms::calc},
    {"2-4", &kernels::SelectPolyphon2thru4Kernel, &KernelForms::upTo4},
    {"5-8", &kernels::SelectPolyphon5thru8Kernel, &KernelForms::upTo8},
    {"any", &kernels::SelectPolyphonKernel, &KernelForms::any},
};

// Runs `kernel` on a memory of `voices` voices with `inputs` inputs all 1.0 (the gains of a mixer
// 1.0 too) and answers output `out` of voice 0: the number of terms the kernel sums.
float SumOfOnes(AudioRoutine kernel, int voices, int inputs, int arrays, int out) {
    FakeMem m = FakeMem::Poly(voices, inputs, arrays);
    for (int k = 0; k < inputs; ++k)
        m.In(k) = 1.0f;
    // Gains and outputs live in the same set of arrays, so this presets the output to 1.0 too; the
    // kernel overwrites it with the sum.
    for (int j = 0; j < arrays; ++j)
        m.Out(j) = 1.0f;
    kernel(&m.mem);
    return m.Out(out);
}

TEST(KernelSelection, EveryFormHoldsTheSameDecision) {
    struct Case {
        int type;
        int inputs;
        int terms; // inputs summed by the chosen kernel; 0: no kernel
    };
    // A mixer channel takes two input ports and a stereo channel three, so counts that don't
    // divide get no kernel: 3 ports for Mixer, 4 for Stereo Mixer. 66 ports divide in both cases
    // but give 33 and 22 channels, one more than the limits of 32 and 21.
    const Case cases[] = {
        {MT_Adder, 0, 0},
        {MT_Adder, 1, 1},
        {MT_Adder, 2, 2},
        {MT_Adder, 37, 37},
        {MT_Adder, 64, 64},
        {MT_Adder, 65, 0},
        {MT_Multiply, 1, 1},
        {MT_Multiply, 64, 64},
        {MT_Multiply, 65, 0},
        {MT_Mixer, 2, 1},
        {MT_Mixer, 3, 0},
        {MT_Mixer, 64, 32},
        {MT_Mixer, 66, 0},
        {MT_StereoMixer, 3, 1},
        {MT_StereoMixer, 4, 0},
        {MT_StereoMixer, 63, 21},
        {MT_StereoMixer, 66, 0},
        {109, 1, 0},
        {311, 1, 0},
        {521, 1, 0},
        {119, 1, 0}, // Log. (A) keeps its plain routine
        {206, 1, 0}, // Geiger keeps its plain routine
        {312, 1, 0}, // the ladder keeps its plain routine
        {442, 1, 0},
    };
    for (const Form& form : kForms) {
        for (const Case& c : cases) {
            Subject s(c.type, 4, c.inputs);
            const AudioRoutine kernel = form.select(*s.module);
            SCOPED_TRACE(testing::Message() << form.name << " type " << c.type << " inputs " << c.inputs);
            if (c.terms == 0) {
                EXPECT_EQ(kernel, nullptr);
                continue;
            }
            // An assertion that ends the test, since the pointer is called below and a null would
            // crash the run.
            ASSERT_NE(kernel, nullptr);
            EXPECT_EQ(form.select(*s.module), kernel) << "asked twice";
            // A mixer has one gain array per channel and then Out; a stereo mixer has two outputs
            // and four arrays per channel, 86 for 21 channels. The others have Out alone.
            const int arrays = c.type == MT_Mixer         ? c.terms + 1
                               : c.type == MT_StereoMixer ? 4 * c.terms + 2
                                                          : 1;
            // The mixer's Out follows its gains, so its index equals the channel count; elsewhere
            // array 0 is an output, the left one for the stereo mixer.
            const int out = c.type == MT_Mixer ? c.terms : 0;
            // Ones multiply to 1.0 whatever the count, while their sum equals the number of terms:
            // 37.0 for an Adder with 37 inputs.
            const float expected = c.type == MT_Multiply ? 1.0f : static_cast<float>(c.terms);
            // The memory gets as many inputs as the module has ports, for the mixers more than the
            // kernel sums: with 64 ports at 1.0 a Mixer must still answer 32.0. Voice 0 is read
            // because the 2-4 form covers it as well.
            EXPECT_EQ(SumOfOnes(kernel, 8, c.inputs, arrays, out), expected); // two groups: every form
        }
    }
    // One input: Add and Multiply share the copy kernel; every form and count has its own routine.
    Subject add(MT_Adder, 4, 1), multiply(MT_Multiply, 4, 1), add2(MT_Adder, 4, 2);
    for (const Form& form : kForms) {
        EXPECT_EQ(form.select(*add.module), form.select(*multiply.module)) << form.name;
        EXPECT_NE(form.select(*add.module), form.select(*add2.module)) << form.name;
        // Both loops bind by reference so that the address test skips a form against itself. With
        // copies the addresses would differ for the same entry, and the comparison below would
        // fail.
        for (const Form& other : kForms)
            if (&other != &form) {
                EXPECT_NE(form.select(*add2.module), other.select(*add2.module));
            }
    }
}

// --- Every form against the one-lane model.

// The inputs and arrays of a memory filled with values that include signed zeros, infinities, NaN
// and a spread of magnitudes; lanes beyond the voice count of the inputs hold NaN.
void Fill(FakeMem& m, int inputs, int arrays, int voices, std::uint32_t seed) {
    // The contents depend on the arguments and the memory's shape alone, so two memories of one
    // shape filled from one seed are equal. The model comparison relies on this.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              1e30f,
                              1e-30f};
    // Counts whole groups, so the unused lanes of the last group are filled too.
    const int lanes = m.mem.mNumGroups * kVoiceGroupSize;
    // NaN in the unused lanes exposes a kernel that lets one lane leak into another. About one
    // draw in sixteen is a special value, chosen by the bits above the lowest four: r = 48 passes
    // the test, 48 / 16 = 3, and entry 3 is minus infinity.
    const auto pick = [&](int v) {
        if (v >= voices) return std::numeric_limits<float>::quiet_NaN();
        const std::uint32_t r = rng();
        return r % 16 == 0 ? specials[(r / 16) % std::size(specials)] : value(rng);
    };
    for (int k = 0; k < inputs; ++k)
        for (int v = 0; v < lanes; ++v)
            m.In(k, v) = pick(v);
    for (int j = 0; j < arrays; ++j)
        for (int v = 0; v < lanes; ++v)
            m.Out(j, v) = pick(v);
}

// Describes one kernel family, so that the tests can loop over families and counts. The count runs
// from first to last inclusive and means inputs for Copy, Add and Multiply, channels for the
// mixers.
struct Family {
    const char* name;
    int first;
    int last;
    const KernelForms* (*forms)(int count);
    int (*inputs)(int count);
    int (*arrays)(int count);
    // The one-lane model of voice v: output array j (or -1 when j is no output).
    float (*model)(FakeMem& m, int count, int j, int v);
    // Besides giving the routine to compare with, this pointer tells the families apart: Scale and
    // the rounding test compare it with the Multiply and mixer routines. A new family with another
    // layout needs its own branch there.
    AudioRoutine (*plain)(int count);
};

// Needs n of at least 1. One term comes back untouched, as the one-channel mixers need; three give
// op(t0, op(t1, t2)). Holding s in a float rounds after each step, as the kernels do.
float FoldFromLast(int n, float (*op)(float, float), FakeMem& m, float (*term)(FakeMem&, int, int), int v) {
    float s = term(m, n - 1, v);
    for (int k = n - 2; k >= 0; --k)
        s = op(term(m, k, v), s);
    return s;
}
float Add(float a, float b) {
    return a + b;
}
float Mul(float a, float b) {
    return a * b;
}
float Input(FakeMem& m, int k, int v) {
    return m.In(k, v);
}
// Serves the mixers too: their gains lie in arrays, so a channel reads one input.
int Same(int count) {
    return count;
}
int One(int) {
    return 1;
}

// Copy has its own entry because its forms take no count, and Add and Multiply therefore start at
// 2. Its plain counterpart is the Add routine for one input.
const Family kFamilies[] = {
    {"Copy", 1, 1, [](int) { return CopyKernelForms(); }, &Same, &One,
     [](FakeMem& m, int, int j, int v) { return j == 0 ? m.In(0, v) : -1.0f; }, &PolyAddRoutine},
    {"Add", 2, kMaxKernelInputs, &AddKernelForms, &Same, &One,
     [](FakeMem& m, int n, int j, int v) { return j == 0 ? FoldFromLast(n, &Add, m, &Input, v) : -1.0f; },
     &PolyAddRoutine},
    {"Multiply", 2, kMaxKernelInputs, &MultiplyKernelForms, &Same, &One,
     [](FakeMem& m, int n, int j, int v) { return j == 0 ? FoldFromLast(n, &Mul, m, &Input, v) : -1.0f; },
     &PolyMultiplyRoutine},
    {"Mixer", 1, kMaxMixerKernelChannels, &MixerKernelForms, &Same, [](int c) { return c + 1; },
     [](FakeMem& m, int c, int j, int v) {
         const auto term = [](FakeMem& mm, int k, int vv) {
             return mm.Out(MixerGainSlot(k), vv) * mm.In(k, vv);
         };
         // For an array that is no output the model answers the value from before the run, so the
         // comparison also fails if a kernel writes to a gain.
         return j == MixerOutSlot(c) ? FoldFromLast(c, &Add, m, term, v) : m.Out(j, v);
     },
     &PolyMixerRoutine},
    {"StereoMixer", 1, kMaxStereoMixerKernelChannels, &StereoMixerKernelForms, &Same,
     [](int c) { return 4 * c + 2; },
     [](FakeMem& m, int c, int j, int v) {
         const auto left = [](FakeMem& mm, int k, int vv) {
             return mm.In(k, vv) * mm.Out(StereoMixerSlot(k, StereoMixerSlots::kLeftGain), vv);
         };
         const auto right = [](FakeMem& mm, int k, int vv) {
             return mm.In(k, vv) * mm.Out(StereoMixerSlot(k, StereoMixerSlots::kRightGain), vv);
         };
         if (j == StereoMixerSlots::kLeft) return FoldFromLast(c, &Add, m, left, v);
         if (j == StereoMixerSlots::kRight) return FoldFromLast(c, &Add, m, right, v);
         // Covers the four arrays of each channel, which the kernel must leave as they were.
         return m.Out(j, v);
     },
     &PolyStereoMixerRoutine},
};

// Comparing bits tells 0.0 from -0.0, which == would not. NaNs count as equal whatever their bits,
// since sign and payload can depend on operand order.
bool SameBits(float a, float b) {
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

// The counts lie on and around the limits of the 2-4 and 5-8 forms; from 9 voices on, only calc
// and any run.
const int kVoiceCounts[] = {2, 3, 4, 5, 8, 9, 16, 64, 1024};

TEST(MixKernels, EveryFormEqualsTheOneLaneModel) {
    for (const Family& f : kFamilies) {
        for (int count = f.first; count <= f.last; ++count) {
            const KernelForms* forms = f.forms(count);
            ASSERT_NE(forms, nullptr) << f.name << count;
            for (const int voices : kVoiceCounts) {
                // Keeps the counts 1, 8, 15 and so on, which include 64, the largest for Add and
                // Multiply.
                if (voices == 1024 && count % 7 != 1) continue; // the largest count for a sample
                SCOPED_TRACE(testing::Message() << f.name << " " << count << ", " << voices << " voices");
                const int inputs = f.inputs(count), arrays = f.arrays(count);
                std::vector<AudioRoutine> run{forms->calc, forms->any};
                if (voices <= 4) run.push_back(forms->upTo4);
                if (voices >= 5 && voices <= 8) run.push_back(forms->upTo8);
                for (AudioRoutine routine : run) {
                    FakeMem m = FakeMem::Poly(voices, inputs, arrays);
                    // Voice counts stay below 7919, so no two pairs of count and voices share a
                    // seed within a family.
                    Fill(m, inputs, arrays, voices, static_cast<std::uint32_t>(count * 7919 + voices));
                    // A twin with the same contents keeps the values from before the run; the
                    // model must read these, as the kernel overwrites its output arrays.
                    FakeMem before = FakeMem::Poly(voices, inputs, arrays);
                    Fill(before, inputs, arrays, voices, static_cast<std::uint32_t>(count * 7919 + voices));
                    routine(&m.mem);
                    // Lanes beyond the voice count are not compared; a kernel may leave anything
                    // there.
                    for (int j = 0; j < arrays; ++j)
                        for (int v = 0; v < voices; ++v)
                            ASSERT_TRUE(SameBits(m.Out(j, v), f.model(before, count, j, v)))
                                << "array " << j << " voice " << v << ": " << m.Out(j, v) << " against "
                                << f.model(before, count, j, v);
                }
            }
        }
    }
}

// The magnitude that a result's rounding is measured against: the sum of the absolute terms, or
// for a product the product itself.
double Scale(const Family& f, FakeMem& m, int count, int j, int v) {
    if (f.plain == &PolyMultiplyRoutine) {
        double p = 1.0;
        for (int k = 0; k < count; ++k)
            p *= std::fabs(static_cast<double>(m.In(k, v)));
        return p;
    }
    // Absolute terms are summed because cancellation can make the result tiny while the rounding
    // error stays in proportion to the terms: 1.5 + -1.5 is 0.0, yet its scale is 3.0.
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        double gain = 1.0;
        // The gains are read after the kernel has run, which works because the kernels don't
        // change them.
        if (f.plain == &PolyMixerRoutine) gain = m.Out(MixerGainSlot(k), v);
        if (f.plain == &PolyStereoMixerRoutine)
            gain = m.Out(
                StereoMixerSlot(k, j == 0 ? StereoMixerSlots::kLeftGain : StereoMixerSlots::kRightGain), v);
        sum += std::fabs(gain * m.In(k, v));
    }
    return sum;
}

TEST(MixKernels, AgreeWithThePlainRoutinesWithinTheRoundingOfEachTerm) {
    // The plain routines sum (or multiply) in double and round once; a kernel rounds after each of
    // its n - 1 operations, each by at most half an ulp of the magnitudes involved.
    constexpr double kEps = std::numeric_limits<float>::epsilon();
    for (const Family& f : kFamilies) {
        for (int count = f.first; count <= f.last; ++count) {
            const int inputs = f.inputs(count), arrays = f.arrays(count);
            for (const int voices : {5, 16}) {
                FakeMem k = FakeMem::Poly(voices, inputs, arrays);
                FakeMem p = FakeMem::Poly(voices, inputs, arrays);
                std::mt19937 rng(static_cast<std::uint32_t>(count));
                // Only finite values here: an infinity or NaN would make the difference from the
                // plain routine meaningless.
                std::uniform_real_distribution<float> value(-2.0f, 2.0f);
                for (int v = 0; v < voices; ++v) {
                    for (int i = 0; i < inputs; ++i)
                        k.In(i, v) = p.In(i, v) = value(rng);
                    for (int j = 0; j < arrays; ++j)
                        k.Out(j, v) = p.Out(j, v) = value(rng);
                }
                f.forms(count)->any(&k.mem);
                f.plain(count)(&p.mem);
                // The end of the range of output arrays. The mixer starts at its Out, so for three
                // channels only array 3 is compared; the stereo mixer compares arrays 0 and 1.
                const int outputs = f.plain == &PolyMixerRoutine         ? count + 1
                                    : f.plain == &PolyStereoMixerRoutine ? 2
                                                                         : 1;
                // The tolerance allows one epsilon per term, twice the error of a single rounding,
                // which leaves room for the mixers' products and the plain routine's own rounding.
                // Adding 1.5 and -0.5 allows 2 x 1.19e-7 x 2.0, about 4.8e-7.
                for (int j = f.plain == &PolyMixerRoutine ? count : 0; j < outputs; ++j)
                    for (int v = 0; v < voices; ++v)
                        EXPECT_NEAR(k.Out(j, v), p.Out(j, v), count * kEps * Scale(f, k, count, j, v))
                            << f.name << count << " array " << j << " voice " << v;
            }
        }
    }
}

TEST(MixKernels, OrderOfOperationsDecidesRoundingAndOverflow) {
    struct Case {
        const char* what;
        const KernelForms* forms;
        std::vector<float> inputs;
        float gain; // of every mixer channel; 0: no gains
        float expected;
    };
    // From the back, 2^-24 + 2^-24 = 2^-23, which is just enough to move 1.0 to the next float.
    // From the front, each 2^-24 is half a step above 1.0 and rounds away, leaving 1.0.
    const float ulpAfterOne = 1.0f + std::numeric_limits<float>::epsilon();
    // Floats near 1e8 lie 8 apart, so -1e8 + 1 stays -1e8 and the sum is 0.0; from the front it
    // would be 1.0. Likewise 1e30 x 1e30 overflows before 1e-30 can shrink it, while from the
    // front the product would stay finite near 1e30.
    const Case cases[] = {
        {"Add 1e8, -1e8, 1", AddKernelForms(3), {1e8f, -1e8f, 1.0f}, 0.0f, 0.0f},
        {"Multiply 1e-30, 1e30, 1e30",
         MultiplyKernelForms(3),
         {1e-30f, 1e30f, 1e30f},
         0.0f,
         std::numeric_limits<float>::infinity()},
        {"Mixer 1, 2^-24, 2^-24", MixerKernelForms(3), {1.0f, 0x1p-24f, 0x1p-24f}, 1.0f, ulpAfterOne},
        {"Stereo mixer 1, 2^-24, 2^-24",
         StereoMixerKernelForms(3),
         {1.0f, 0x1p-24f, 0x1p-24f},
         1.0f,
         ulpAfterOne},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.inputs.size());
        // Sized for the stereo mixer, 14 arrays for three channels; the mixer uses only the first
        // four of them.
        const int arrays = c.gain == 0.0f ? 1 : 4 * n + 2;
        for (AudioRoutine routine : {c.forms->calc, c.forms->upTo4, c.forms->upTo8, c.forms->any}) {
            FakeMem m = FakeMem::Poly(8, n, arrays);
            for (int v = 0; v < 8; ++v) {
                for (int k = 0; k < n; ++k)
                    m.In(k, v) = c.inputs[static_cast<std::size_t>(k)];
                for (int j = 0; j < arrays; ++j)
                    m.Out(j, v) = c.gain;
            }
            routine(&m.mem);
            // Recognising the family by pointer needs the selector to answer the same address for
            // the same count.
            const int out = c.forms == MixerKernelForms(3) ? MixerOutSlot(3) : 0;
            // The upTo4 form is held to the first four voices only, although the memory has eight.
            for (int v = 0; v < (routine == c.forms->upTo4 ? 4 : 8); ++v) {
                EXPECT_EQ(Bits(m.Out(out, v)), Bits(c.expected)) << c.what << " voice " << v;
                if (c.forms == StereoMixerKernelForms(3)) {
                    EXPECT_EQ(Bits(m.Out(1, v)), Bits(c.expected)) << c.what << " right, voice " << v;
                }
            }
        }
    }
    // The mixer's output array lies behind the gains: array 3 for three channels.
    FakeMem m = FakeMem::Poly(4, 3, 4);
    for (int k = 0; k < 3; ++k) {
        m.In(k) = 1.0f;
        m.Out(k) = 1.0f;
    }
    // Only voice 0 is set and checked. This memory has exactly the mixer's four arrays, unlike the
    // larger one in the loop.
    m.In(1) = m.In(2) = 0x1p-24f;
    MixerKernelForms(3)->calc(&m.mem);
    EXPECT_EQ(m.Out(3), ulpAfterOne);
}

TEST(MixKernels, UnconnectedInputsReadTheZeroBuffer) {
    // 1024 voices: every lane of the shared zero buffer; a sum keeps its connected terms, a
    // product becomes 0.0.
    FakeMem sum = FakeMem::Poly(1024, 2, 1), product = FakeMem::Poly(1024, 2, 1);
    // Whole numbers up to 1024 are exact in a float, so the sums can be compared for equality, and
    // a distinct value per voice shows up swapped lanes.
    for (int v = 0; v < 1024; ++v)
        sum.In(0, v) = product.In(0, v) = static_cast<float>(v + 1);
    sum.Feed(1, ZeroBuffer);
    product.Feed(1, ZeroBuffer);
    AddKernelForms(2)->any(&sum.mem);
    MultiplyKernelForms(2)->any(&product.mem);
    for (int v = 0; v < 1024; ++v) {
        ASSERT_EQ(sum.Out(0, v), static_cast<float>(v + 1)) << v;
        // Compared by bits because -0.0 would pass an ordinary comparison; a positive value times
        // 0.0 must give positive zero.
        ASSERT_EQ(Bits(product.Out(0, v)), Bits(0.0f)) << v;
    }
}

} // namespace mixkerneltest
