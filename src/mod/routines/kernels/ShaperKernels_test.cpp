// The signal-modifier kernels: every form bit-identical to the others at every voice count, spare
// lanes that never reach a real voice, agreement with the plain polyphonic routines, and the
// values at the edges (the Saturator's signed zero, crossed clipper limits, one reflection, the
// slew rates, the unit delay behind the engine's copy entry, sample and hold, the divider).
#include "EnvelopeEvents.h"
#include "KernelSelection.h"
#include "ModuleTypeId.h"
#include "NInputAudioRoutines.h"
#include "RoutineTestSupport_test.h"
#include "ShaperKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace shaperkerneltest {

using routinetest::Bits;
using routinetest::FakeMem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kRate = 0.01f;

struct ShaperType {
    const char* name;
    int type;
    int inputs;
    int arrays;
};

constexpr ShaperType kTypes[] = {
    {"Unit Delay", MT_UnitDelay, 1, 2},     {"Saturator", MT_Saturator, 1, 1},
    {"Clipper", MT_Clipper, 3, 1},          {"Mod. Clipper", MT_ModClipper, 2, 1},
    {"Mirror 1", MT_Mirror1, 2, 1},         {"Mirror 2", MT_Mirror2, 3, 1},
    {"Chopper", MT_Chopper, 3, 1},          {"Shaper 1 BP", MT_Shaper1BP, 3, 1},
    {"Shaper 2 BP", MT_Shaper2BP, 5, 1},    {"Shaper 3 BP", MT_Shaper3BP, 7, 1},
    {"Parabolic", MT_ParabolShp, 3, 1},     {"Cubic", MT_CubicShp, 4, 1},
    {"Slew Limiter", MT_SlewLimiter, 3, 1}, {"Peak Detector", MT_PeakDetect, 1, 2},
    {"Sample + Hold", MT_SampleHold, 2, 2}, {"Freq. Divider", MT_AudioFreqDivider, 4, 5},
};

// A voice memory of the type: the rate factor kRate in the record and the rate vector, the peak
// detector's release set by its event routine.
struct TypeMem {
    TypeMem(const ShaperType& t, int voices) : m(FakeMem::Poly(voices, t.inputs, t.arrays)) {
        m.mem.mRateFactor = kRate;
        for (float& r : rate)
            r = kRate;
        m.mem.mpScratch = rate;
        if (t.type == MT_PeakDetect)
            for (int v = 0; v < voices; ++v)
                DecayTimeEvent(&m.mem, v, 40.0f);
    }
    // One frame as the engine runs it: the routine, then for a Unit Delay the copy entry behind it.
    void Run(const ShaperType& t, AudioRoutine routine) {
        routine(&m.mem);
        if (t.type == MT_UnitDelay) PolyCopy(&m.mem);
    }
    FakeMem m;
    alignas(16) float rate[4];
};

// Input 0 from -3 .. 3, the others from -2 .. 2; with `special`, one in twenty a NaN, an infinity
// or a signed zero.
float Draw(bool special, int input, std::mt19937& rng) {
    const std::uint32_t r = rng();
    if (special && r % 20 == 0) {
        const float odd[] = {kNaN, kInf, -kInf, 0.0f, -0.0f};
        return odd[(r / 20) % 5];
    }
    const float range = input == 0 ? 3.0f : 2.0f;
    return std::uniform_real_distribution<float>(-range, range)(rng);
}

bool Same(float a, float b) {
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

class ShaperKernels : public routinetest::SharedTablesFixture {};

std::vector<float> RunFrames(const ShaperType& t, int voices, AudioRoutine form, bool alternate,
                             float spare) {
    TypeMem tm(t, voices);
    FakeMem& m = tm.m;
    const int lanes = m.mem.mNumGroups * 4;
    std::mt19937 rng(static_cast<std::uint32_t>(t.type * 100 + voices));
    std::vector<float> trace;
    for (int frame = 0; frame < 300; ++frame) {
        for (int v = 0; v < lanes; ++v)
            for (int k = 0; k < t.inputs; ++k) {
                const float x = Draw(true, k, rng);
                m.In(k, v) = v < voices ? x : spare;
            }
        tm.Run(t, alternate && frame % 3 == 0 ? ShaperKernelForms(t.type)->calc : form);
        for (int v = 0; v < voices; ++v)
            for (int j = 0; j < t.arrays; ++j)
                trace.push_back(m.Out(j, v));
    }
    return trace;
}

TEST_F(ShaperKernels, EveryFormGivesTheCalcFormsValuesAndSpareLanesNeverReachAVoice) {
    for (const ShaperType& t : kTypes) {
        const KernelForms* forms = ShaperKernelForms(t.type);
        ASSERT_NE(forms, nullptr) << t.name;
        for (const int voices : {2, 3, 4, 5, 6, 8, 9, 16, 64}) {
            SCOPED_TRACE(::testing::Message() << t.name << ", " << voices << " voices");
            const std::vector<float> reference = RunFrames(t, voices, forms->calc, false, 0.0f);
            std::vector<AudioRoutine> others{forms->calc, forms->any};
            if (voices <= 4) others.push_back(forms->upTo4);
            if (voices >= 5 && voices <= 8) others.push_back(forms->upTo8);
            for (const AudioRoutine form : others)
                for (const bool alternate : {false, true}) {
                    const std::vector<float> trace = RunFrames(t, voices, form, alternate, kNaN);
                    ASSERT_TRUE(trace.size() == reference.size() &&
                                std::equal(trace.begin(), trace.end(), reference.begin(), Same))
                        << "alternate " << alternate;
                }
        }
    }
}

// The plain routines compute in double and add 1e-12 against denormals in the delay and the peak
// detector; the states may drift apart by float rounding. Their Shaper 2 BP leaves a value that
// the upper breakpoint bent below the lower one as it is, where the kernel bends it again: those
// lanes are left out. NaN and infinities are left out.
TEST_F(ShaperKernels, AgreeWithThePlainRoutines) {
    for (const ShaperType& t : kTypes) {
        const AudioRoutine plain = routinetest::PolyRoutineOf(t.type);
        ASSERT_NE(plain, nullptr) << t.name;
        for (const int voices : {3, 5, 16}) {
            TypeMem k(t, voices), p(t, voices);
            std::mt19937 rng(static_cast<std::uint32_t>(t.type + voices));
            int compared = 0;
            double largest = 0.0;
            for (int frame = 0; frame < 2000; ++frame) {
                for (int v = 0; v < voices; ++v)
                    for (int i = 0; i < t.inputs; ++i)
                        k.m.In(i, v) = p.m.In(i, v) = Draw(false, i, rng);
                k.Run(t, ShaperKernelForms(t.type)->any);
                p.Run(t, plain);
                for (int v = 0; v < voices; ++v) {
                    for (int j = 0; j < t.arrays; ++j) {
                        const float a = k.m.Out(j, v), b = p.m.Out(j, v);
                        largest = std::max(largest, static_cast<double>(std::fabs(b)));
                        ASSERT_NEAR(a, b, 1e-5f * (1.0f + std::fabs(b)))
                            << t.name << ", " << voices << " voices, frame " << frame << ", voice " << v
                            << ", array " << j;
                        ++compared;
                    }
                }
            }
            EXPECT_GT(compared, 1000 * voices) << t.name;
            EXPECT_GT(largest, 0.1) << t.name << ": the outputs moved";
        }
    }
}

// --- Exact values: four voices, `frames` frames of the same inputs through the 2-4 form (and the
// copy entry behind a Unit Delay), then one array of each lane.
struct EdgeCase {
    const char* name;
    int type;
    std::vector<std::vector<float>> in; // input, lane
    int frames;
    int array;
    float want[4];
};

TEST_F(ShaperKernels, EdgeValues) {
    const EdgeCase cases[] = {
        {"saturator", MT_Saturator, {{4.0f, 8.0f, -1.0f, 0.0f}}, 1, 0, {2.0f, 2.0f, -0.875f, 0.0f}},
        {"saturator, negative side",
         MT_Saturator,
         {{-4.0f, -kInf, 1.0f, -0.0f}},
         1,
         0,
         {-2.0f, -2.0f, 0.875f, -0.0f}},
        // Min 1 above Max -1: above Max gives Max, below Min (and not above Max) gives Min.
        {"clipper, crossed limits",
         MT_Clipper,
         {{0.5f, -2.0f, kNaN, 3.0f}, {-1, -1, -1, 2}, {1, 1, 1, -2}},
         1,
         0,
         {-1.0f, 1.0f, kNaN, 2.0f}},
        // Zeros of either sign pass as they are; a NaN limit clips nothing.
        {"clipper, zeros and NaN limits",
         MT_Clipper,
         {{-0.0f, 0.0f, 0.5f, 0.5f}, {1, 1, kNaN, 1}, {0.0f, -0.0f, 0, kNaN}},
         1,
         0,
         {-0.0f, 0.0f, 0.5f, 0.5f}},
        // In, M: M <= 0 inverts and clips to |M|; M 0 gives zeros of either sign.
        {"mod. clipper",
         MT_ModClipper,
         {{0.25f, -2.0f, 2.0f, -2.0f}, {-0.5f, -0.5f, 0.5f, 0.5f}},
         1,
         0,
         {-0.25f, 0.5f, 0.5f, -0.5f}},
        {"mod. clipper at M 0",
         MT_ModClipper,
         {{0.25f, -2.0f, 0.0f, 7.0f}, {0, 0, 0, -0.0f}},
         1,
         0,
         {0.0f, -0.0f, -0.0f, -0.0f}},
        {"mirror 1 reflects once",
         MT_Mirror1,
         {{2.0f, 0.25f, kNaN, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
         1,
         0,
         {-1.0f, 0.25f, kNaN, 0.5f}},
        {"mirror 2 reflects once",
         MT_Mirror2,
         {{3.5f, -3.5f, 0.5f, -1.5f}, {1, 1, 1, 1}, {-1, -1, -1, -1}},
         1,
         0,
         {-1.5f, 1.5f, 0.5f, -0.5f}},
        {"chopper",
         MT_Chopper,
         {{1, 0, -1, kNaN}, {2, 2, 2, 2}, {0.5f, 0.5f, 0.5f, 0.5f}},
         1,
         0,
         {1, 2, 2, 2}},
        {"shaper 1 BP", MT_Shaper1BP, {{2, 2, 2, 0}, {1, 1, 1, 1}, {1, 0, -1, 5}}, 1, 0, {2, 1, 0, 0}},
        // Sl1 -2 bends 2.0 down to -1.0, below Bp2 -0.5: one bend only, the lower breakpoint leaves it.
        {"shaper 2 BP bends once",
         MT_Shaper2BP,
         {{2, 2, -1, 0},
          {1, 1, 1, 1},
          {-2, 0.5f, 1, 1},
          {-0.5f, -0.5f, -0.5f, -0.5f},
          {0.5f, 0.5f, 0.5f, 0.5f}},
         1,
         0,
         {-1.0f, 1.5f, -0.75f, 0}},
        {"shaper 3 BP",
         MT_Shaper3BP,
         {{2, -1, 0, 0.5f},
          {1, 1, 1, 1},
          {0.5f, 1, 1, 1},
          {-0.5f, -0.5f, -0.5f, -0.5f},
          {0.5f, 0.5f, 0.5f, 0.5f},
          {2, 2, 2, 2},
          {3, 3, 3, 3}},
         1,
         0,
         {3.0f, -2.25f, 0.0f, 1.0f}},
        {"parabolic",
         MT_ParabolShp,
         {{2, -1, 0.5f, 0}, {1, 1, 1, 1}, {0.5f, 0.5f, 2, 3}},
         1,
         0,
         {4, -0.5f, 1, 0}},
        {"cubic",
         MT_CubicShp,
         {{2, -1, 0.5f, 0}, {1, 1, 1, 1}, {0, 0, 2, 3}, {1, 1, 4, 1}},
         1,
         0,
         {10, -2, 1.5f, 0}},
        // Up 100 at the rate 0.01: at most 1.0 per frame; Up 0 holds; a fall within Dn follows.
        {"slew limiter rises",
         MT_SlewLimiter,
         {{5, 5, 0.5f, -0.25f}, {100, 0, 100, 100}, {100, 100, 100, 100}},
         3,
         0,
         {3, 0, 0.5f, -0.25f}},
        {"slew limiter falls",
         MT_SlewLimiter,
         {{-5, -5, -5, 1}, {100, 100, 100, 100}, {50, 0, -3, 50}},
         2,
         0,
         {-1, 0, 0, 1}},
        {"peak detector attack", MT_PeakDetect, {{-0.5f, 0.25f, -0.0f, 2}}, 1, 0, {0.5f, 0.25f, 0.0f, 2}},
        {"sample and hold", MT_SampleHold, {{1, 0, -1, 1}, {7, 7, 7, 7}}, 3, 1, {7, 0, 0, 7}},
        {"unit delay, first frame", MT_UnitDelay, {{1, -1, 2, kNaN}}, 1, 1, {0, 0, 0, 0}},
        {"unit delay, second frame", MT_UnitDelay, {{1, -1, 2, kNaN}}, 2, 1, {1, -1, 2, kNaN}},
        // The first rise counts the negative half from 0.0 to 1.0 and leaves the output at 0.0.
        {"divider from rest",
         MT_AudioFreqDivider,
         {{1, -1, 1, 0}, {2, 2, 2, 2}, {2, 2, 2, 2}, {3, 3, 3, 3}},
         1,
         4,
         {1, 0, 1, 0}},
    };
    for (const EdgeCase& c : cases) {
        const ShaperType& t = *std::find_if(std::begin(kTypes), std::end(kTypes),
                                            [&](const ShaperType& s) { return s.type == c.type; });
        ASSERT_EQ(static_cast<int>(c.in.size()), t.inputs) << c.name;
        TypeMem tm(t, 4);
        for (int k = 0; k < t.inputs; ++k)
            for (int v = 0; v < 4; ++v)
                tm.m.In(k, v) = c.in[static_cast<std::size_t>(k)][static_cast<std::size_t>(v)];
        for (int f = 0; f < c.frames; ++f)
            tm.Run(t, ShaperKernelForms(c.type)->upTo4);
        for (int v = 0; v < 4; ++v)
            EXPECT_TRUE(Same(tm.m.Out(c.array, v), c.want[v]))
                << c.name << ", lane " << v << ": " << tm.m.Out(c.array, v) << ", want " << c.want[v];
    }
}

// --- The edges where a kernel and its plain routine once went apart: the 2-4 form and the plain
// polyphonic routine on four voices with the same inputs give the same output, bit for bit (any
// NaN for a NaN): signed zeros through the Saturator, crossed breakpoints and negative slopes
// through Shaper 2 BP.
struct PlainEdgeCase {
    const char* name;
    int type;
    std::vector<std::vector<float>> in; // input, lane
};

TEST_F(ShaperKernels, EdgeInputsGiveThePlainRoutinesResults) {
    const PlainEdgeCase cases[] = {
        {"saturator zeros", MT_Saturator, {{0.0f, -0.0f, 1.0e-30f, -1.0e-30f}}},
        {"saturator ends", MT_Saturator, {{4.0f, -4.0f, kInf, -kInf}}},
        {"saturator NaN and the curve", MT_Saturator, {{kNaN, 2.0f, -2.0f, 0.5f}}},
        // Bp2 above Bp1: an input above Bp1 (and below Bp2) bends at Bp1 only.
        {"shaper 2 BP crossed",
         MT_Shaper2BP,
         {{0.5f, 2.0f, -1.0f, 0.0f}, {0, 0, 0, 0}, {0.5f, 2.0f, 1.0f, 3.0f}, {1, 1, 1, 1}, {3, 3, 3, 3}}},
        {"shaper 2 BP falling upper slope",
         MT_Shaper2BP,
         {{2.0f, 3.0f, -2.0f, 1.0f},
          {1, 1, 1, 1},
          {-2, -4, 0.5f, -2},
          {-0.5f, -0.5f, -0.5f, 0.0f},
          {2, 2, 2, 2}}},
        {"shaper 2 BP NaN breakpoints",
         MT_Shaper2BP,
         {{2.0f, -2.0f, kNaN, 0.0f}, {kNaN, 1, 1, 1}, {2, 2, 2, 2}, {-1, kNaN, -1, -1}, {2, 2, 2, 2}}},
    };
    for (const PlainEdgeCase& c : cases) {
        const ShaperType& t = *std::find_if(std::begin(kTypes), std::end(kTypes),
                                            [&](const ShaperType& s) { return s.type == c.type; });
        ASSERT_EQ(static_cast<int>(c.in.size()), t.inputs) << c.name;
        TypeMem k(t, 4), p(t, 4);
        for (int i = 0; i < t.inputs; ++i)
            for (int v = 0; v < 4; ++v)
                k.m.In(i, v) = p.m.In(i, v) = c.in[static_cast<std::size_t>(i)][static_cast<std::size_t>(v)];
        k.Run(t, ShaperKernelForms(c.type)->upTo4);
        p.Run(t, routinetest::PolyRoutineOf(c.type));
        for (int v = 0; v < 4; ++v)
            EXPECT_TRUE(Same(k.m.Out(0, v), p.m.Out(0, v)))
                << c.name << ", lane " << v << ": kernel " << k.m.Out(0, v) << ", plain " << p.m.Out(0, v);
    }
}

// Sample and hold: a Trig that stays above 0.0 samples once; one that rises from exactly 0.0
// samples. Lane 0 stays high, lane 1 goes 0 -> 1, lane 2 goes NaN -> 1, lane 3 stays at 0.
TEST_F(ShaperKernels, SampleAndHoldSamplesOnceARise) {
    TypeMem tm(kTypes[14], 4);
    FakeMem& m = tm.m;
    const float trig[2][4] = {{1, 0, kNaN, 0}, {1, 1, 1, 0}};
    for (int f = 0; f < 2; ++f) {
        for (int v = 0; v < 4; ++v) {
            m.In(0, v) = trig[f][v];
            m.In(1, v) = static_cast<float>(10 * f + v + 1);
        }
        ShaperKernelForms(MT_SampleHold)->upTo4(&m.mem);
    }
    const float want[4] = {1, 12, 0, 0};
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(m.Out(1, v), want[v]) << v;
}

// With C+ = C- = 2 and a sine input, the output turns at every second zero crossing after its
// first turn: one output period per two input periods.
TEST_F(ShaperKernels, FrequencyDividerHalvesASine) {
    const ShaperType& t = kTypes[15];
    TypeMem tm(t, 5);
    std::vector<float> out;
    for (int frame = 0; frame < 4000; ++frame) {
        for (int v = 0; v < 5; ++v) {
            tm.m.In(0, v) = std::sin(2.0f * 3.14159265f * (static_cast<float>(frame) + 0.5f) / 100.0f);
            tm.m.In(1, v) = tm.m.In(2, v) = 2.0f;
            tm.m.In(3, v) = 1.0f;
        }
        ShaperKernelForms(t.type)->upTo8(&tm.m.mem);
        out.push_back(tm.m.Out(1, 4));
    }
    std::vector<int> turns;
    for (std::size_t i = 1; i < out.size(); ++i)
        if (out[i] != out[i - 1] && out[i - 1] != 0.0f) turns.push_back(static_cast<int>(i));
    ASSERT_GE(turns.size(), 10u);
    for (std::size_t i = 1; i < turns.size(); ++i)
        EXPECT_EQ(turns[i] - turns[i - 1], 100) << i; // two crossings, one input period apart
}

TEST_F(ShaperKernels, EachTypeHasItsOwnKernel) {
    std::vector<const KernelForms*> seen;
    for (int type = MT_UnitDelay; type <= MT_AudioFreqDivider; ++type) {
        routinetest::Subject s(type, 4, 2);
        const bool has = std::any_of(std::begin(kTypes), std::end(kTypes),
                                     [&](const ShaperType& k) { return k.type == type; });
        const KernelForms* forms = ShaperKernelForms(type);
        ASSERT_EQ(forms != nullptr, has) << type;
        EXPECT_EQ(kernels::SelectPolyphonCalcKernel(*s.module), has ? forms->calc : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon2thru4Kernel(*s.module), has ? forms->upTo4 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon5thru8Kernel(*s.module), has ? forms->upTo8 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphonKernel(*s.module), has ? forms->any : nullptr) << type;
        if (has) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), forms), 0) << type << " shares a kernel";
            seen.push_back(forms);
        }
    }
}

} // namespace shaperkerneltest
