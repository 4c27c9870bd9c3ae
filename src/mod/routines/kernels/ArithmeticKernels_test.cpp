// The arithmetic kernels: every form bit-identical to the others at every voice count, spare
// lanes that never reach a real voice, agreement with the plain polyphonic routines, exact values
// at the edges (signed zeros, zero divisors, the ends of the pitch-ratio table, the two roundings
// of Quantize) and NaN, infinite and huge inputs that never read outside the tables.
#include "ArithmeticKernels.h"
#include "FloatToInt.h"
#include "KernelSelection.h"
#include "ModuleTypeId.h"
#include "RoutineTestSupport_test.h"
#include "SharedTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace arithmetickerneltest {

using routinetest::Bits;
using routinetest::FakeMem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct ArithmeticType {
    const char* name;
    int type;
    int inputs;
    int arrays;
    float low, high; // the range of input 0
    float tolerance; // against the plain routine, relative above 1.0
};

constexpr ArithmeticType kTypes[] = {
    {"Invert", MT_Invert, 1, 1, -4, 4, 2e-6f},
    {"Reciprocal", MT_Reciprocal, 1, 1, -4, 4, 2e-6f},
    {"Divide", MT_Divide, 2, 1, -4, 4, 2e-6f},
    {"Subtract", MT_Subtract, 2, 1, -4, 4, 2e-6f},
    {"Mult/Add", MT_MultAdd, 3, 1, -4, 4, 2e-6f},
    {"Expon. (F)", MT_ExpF, 1, 1, -276, 203, 1e-4f},
    {"Expon. (A)", MT_ExpA, 1, 1, -120, 120, 1e-4f},
    {"Rectify", MT_Rectify, 1, 1, -4, 4, 2e-6f},
    {"Rectify/Sign", MT_RectifySign, 1, 2, -4, 4, 2e-6f},
    {"Compare", MT_Compare, 2, 2, -4, 4, 2e-6f},
    {"Compare/Equal", MT_CompareEqual, 2, 4, -4, 4, 2e-6f},
    {"Quantize", MT_Quantize, 3, 2, -4, 4, 2e-6f},
};

// An input value: input 0 from the type's range, the others from -2 .. 2; one in eight a zero of
// either sign (divisors, steps, equal operands) and, with `special`, one in twenty a NaN, an
// infinity or a value beyond the 32-bit range.
float Draw(const ArithmeticType& t, int input, bool special, std::mt19937& rng) {
    const std::uint32_t r = rng();
    if (special && r % 20 == 0) {
        const float odd[] = {kNaN, kInf, -kInf, 3.0e9f, -3.0e9f, 1.0e30f};
        return odd[(r / 20) % 6];
    }
    if (r % 8 == 1) return (r / 8) % 2 ? 0.0f : -0.0f;
    const float low = input == 0 ? t.low : -2.0f, high = input == 0 ? t.high : 2.0f;
    return std::uniform_real_distribution<float>(low, high)(rng);
}

bool Same(float a, float b) {
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

class ArithmeticKernels : public routinetest::SharedTablesFixture {};

// 200 frames of the type; the trace holds every array of every real voice after every frame. The
// spare lanes read `spare` on every input; with `alternate`, every third frame runs the calc form.
std::vector<float> RunFrames(const ArithmeticType& t, int voices, AudioRoutine form, bool alternate,
                             float spare) {
    FakeMem m = FakeMem::Poly(voices, t.inputs, t.arrays);
    const int lanes = m.mem.mNumGroups * 4;
    std::mt19937 rng(static_cast<std::uint32_t>(t.type * 100 + voices));
    std::vector<float> trace;
    for (int frame = 0; frame < 200; ++frame) {
        for (int v = 0; v < lanes; ++v)
            for (int k = 0; k < t.inputs; ++k) {
                const float x = Draw(t, k, true, rng);
                m.In(k, v) = v < voices ? x : spare;
            }
        (alternate && frame % 3 == 0 ? ArithmeticKernelForms(t.type)->calc : form)(&m.mem);
        for (int v = 0; v < voices; ++v)
            for (int j = 0; j < t.arrays; ++j)
                trace.push_back(m.Out(j, v));
    }
    return trace;
}

bool SameTrace(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Same);
}

// The spare lanes of the reference read 1.0 (an ordinary step for Quantize), the others NaN: the
// real voices come out the same either way.
TEST_F(ArithmeticKernels, EveryFormGivesTheCalcFormsValuesAndSpareLanesNeverReachAVoice) {
    for (const ArithmeticType& t : kTypes) {
        const KernelForms* forms = ArithmeticKernelForms(t.type);
        ASSERT_NE(forms, nullptr) << t.name;
        for (const int voices : {2, 3, 4, 5, 6, 8, 9, 16, 64}) {
            SCOPED_TRACE(::testing::Message() << t.name << ", " << voices << " voices");
            const std::vector<float> reference = RunFrames(t, voices, forms->calc, false, 1.0f);
            std::vector<AudioRoutine> others{forms->calc, forms->any};
            if (voices <= 4) others.push_back(forms->upTo4);
            if (voices >= 5 && voices <= 8) others.push_back(forms->upTo8);
            for (const AudioRoutine form : others)
                for (const bool alternate : {false, true})
                    ASSERT_TRUE(SameTrace(RunFrames(t, voices, form, alternate, kNaN), reference))
                        << "alternate " << alternate;
        }
    }
}

// The plain routines compute in double and round once; the kernels round every operation, and
// the exponentiators interpolate between the entries around the position where the plain ones go
// on from the nearest entry with its slope (1e-4 apart), and they differ in the last half step
// below the top, which the draws leave out. Quantize follows the plain rule everywhere, the halves
// included. NaN and infinities are left out here (Rectify/Sign gives a NaN the sign +1.0); the
// edges of both kinds have their own table below.
TEST_F(ArithmeticKernels, AgreeWithThePlainRoutines) {
    for (const ArithmeticType& t : kTypes) {
        const AudioRoutine plain = routinetest::PolyRoutineOf(t.type);
        ASSERT_NE(plain, nullptr) << t.name;
        for (const int voices : {3, 5, 16}) {
            FakeMem k = FakeMem::Poly(voices, t.inputs, t.arrays),
                    p = FakeMem::Poly(voices, t.inputs, t.arrays);
            std::mt19937 rng(static_cast<std::uint32_t>(t.type + voices));
            int compared = 0;
            for (int frame = 0; frame < 2000; ++frame) {
                for (int v = 0; v < voices; ++v)
                    for (int i = 0; i < t.inputs; ++i)
                        k.In(i, v) = p.In(i, v) = Draw(t, i, false, rng);
                ArithmeticKernelForms(t.type)->any(&k.mem);
                plain(&p.mem);
                for (int v = 0; v < voices; ++v) {
                    for (int j = 0; j < t.arrays; ++j) {
                        const float a = k.Out(j, v), b = p.Out(j, v);
                        ASSERT_NEAR(a, b, t.tolerance * (1.0f + std::fabs(b)))
                            << t.name << ", " << voices << " voices, frame " << frame << ", voice " << v
                            << ", array " << j;
                        ++compared;
                    }
                }
            }
            EXPECT_GT(compared, 2000 * voices / 2) << t.name;
        }
    }
}

// --- Exact values. Each case runs the 2-4 form on four voices with the inputs of its lanes and
// checks the bits of one array in each lane (any NaN where the case wants one).
struct EdgeCase {
    const char* name;
    int type;
    float in[3][4]; // input, lane
    int array;
    float want[4];
};

TEST_F(ArithmeticKernels, EdgeValues) {
    const float top = PitchRatioTable[kPitchRatioTableSize - 1];
    const float p69 = PitchRatioTable[1726] + 0.8815918f * PitchSlopeTable[1726];
    // -276 x 5.0 + 1381.8816 in single precision, less its index 1.
    const float p276 = PitchRatioTable[1] + (1381.8816f - 1380.0f - 1.0f) * PitchSlopeTable[1];
    const float half = 0.49999997f;
    const EdgeCase cases[] = {
        {"invert", MT_Invert, {{0.0f, -0.0f, 2.0f, -kInf}}, 0, {-0.0f, 0.0f, -2.0f, kInf}},
        {"reciprocal", MT_Reciprocal, {{-0.0f, 0.0f, 4.0f, kNaN}}, 0, {0.0f, 0.0f, 0.25f, kNaN}},
        {"reciprocal of infinities",
         MT_Reciprocal,
         {{kInf, -kInf, -4.0f, 1e-40f}},
         0,
         {0.0f, -0.0f, -0.25f, kInf}},
        {"divide, one zero lane",
         MT_Divide,
         {{5.0f, 5.0f, 1.0f, kNaN}, {0.0f, 2.0f, -0.0f, 0.0f}},
         0,
         {0, 2.5f, 0, 0}},
        {"divide by a denormal",
         MT_Divide,
         {{1.0f, -1.0f, 0.0f, kInf}, {1e-40f, 1e-40f, 1.0f, 2.0f}},
         0,
         {kInf, -kInf, 0.0f, kInf}},
        {"subtract",
         MT_Subtract,
         {{1.0f, 0.0f, kInf, 3.0f}, {0.25f, 0.0f, kInf, -1.0f}},
         0,
         {0.75f, 0.0f, kNaN, 4.0f}},
        // The product is rounded before the sum: a fused operation would give 2^-24.
        {"mult/add rounds the product",
         MT_MultAdd,
         {{1.000244140625f, 2.0f, 0.0f, 1.0f},
          {1.000244140625f, 3.0f, 5.0f, 1.0f},
          {-1.00048828125f, 1.0f, -0.0f, -1.0f}},
         0,
         {0.0f, 7.0f, 0.0f, 0.0f}},
        {"expon. (A)", MT_ExpA, {{0.0f, 200.0f, -121.0f, 121.0f}}, 0, {1.0f, top, 0.0f, top}},
        // Above the table, however far (+inf and positions beyond the integers too): the last
        // entry; NaN and -inf: 0.0.
        {"expon. (A) beyond the integers", MT_ExpA, {{kNaN, kInf, -kInf, 3.0e9f}}, 0, {0.0f, top, 0.0f, top}},
        {"expon. (F)", MT_ExpF, {{69.0f, -276.0f, -277.0f, -300.0f}}, 0, {p69, p276, 0.0f, 0.0f}},
        {"expon. (F) beyond the integers",
         MT_ExpF,
         {{4.3e8f, kNaN, 1.0e30f, 204.0f}},
         0,
         {top, 0.0f, top, top}},
        {"rectify", MT_Rectify, {{-0.0f, -2.0f, 3.0f, -kInf}}, 0, {0.0f, 2.0f, 3.0f, kInf}},
        {"rectify/sign out", MT_RectifySign, {{-0.0f, -2.0f, kNaN, 0.0f}}, 0, {-0.0f, 2.0f, kNaN, 0.0f}},
        {"rectify/sign sign", MT_RectifySign, {{-0.0f, -2.0f, kNaN, 0.0f}}, 1, {1.0f, -1.0f, 1.0f, 1.0f}},
        {"compare >", MT_Compare, {{1.0f, 2.0f, kNaN, 3.0f}, {1.0f, 1.0f, 0.0f, kNaN}}, 0, {0, 1, 0, 0}},
        {"compare <=", MT_Compare, {{1.0f, 2.0f, kNaN, 3.0f}, {1.0f, 1.0f, 0.0f, kNaN}}, 1, {1, 0, 1, 1}},
        {"compare/equal >",
         MT_CompareEqual,
         {{0.0f, kNaN, 2.0f, 1.0f}, {-0.0f, 1.0f, 1.0f, 2.0f}},
         0,
         {0, 0, 1, 0}},
        {"compare/equal <",
         MT_CompareEqual,
         {{0.0f, kNaN, 2.0f, 1.0f}, {-0.0f, 1.0f, 1.0f, 2.0f}},
         1,
         {0, 0, 0, 1}},
        {"compare/equal =",
         MT_CompareEqual,
         {{0.0f, kNaN, 2.0f, 1.0f}, {-0.0f, 1.0f, 1.0f, 2.0f}},
         2,
         {1, 1, 0, 0}},
        {"compare/equal !=",
         MT_CompareEqual,
         {{0.0f, kNaN, 2.0f, 1.0f}, {-0.0f, 1.0f, 1.0f, 2.0f}},
         3,
         {0, 0, 1, 1}},
        // Quantize, In, St, Ofs. Halves go to the even neighbour, and the value just below a half
        // goes down.
        {"quantize halves",
         MT_Quantize,
         {{0.5f, -0.5f, half, 2.5f}, {1, 1, 1, 1}, {0, 0, 0, 0}},
         0,
         {0, 0, 0, 2}},
        {"quantize halves, error",
         MT_Quantize,
         {{0.5f, -0.5f, half, 2.5f}, {1, 1, 1, 1}, {0, 0, 0, 0}},
         1,
         {-0.5f, 0.5f, -half, -0.5f}},
        // One zero step in the group: that lane passes In, the others round as they do without it.
        {"quantize with a zero step",
         MT_Quantize,
         {{2.5f, 7.25f, half, -0.5f}, {1, 0, 1, 1}, {0, 0, 0, 0}},
         0,
         {2, 7.25f, 0, 0}},
        {"quantize with a zero step, error",
         MT_Quantize,
         {{2.5f, 7.25f, half, 1.5f}, {1, -0.0f, 1, 1}, {0, 0, 0, 0}},
         1,
         {-0.5f, 0.0f, -half, 0.5f}},
        {"quantize on an offset grid",
         MT_Quantize,
         {{1.0f, 0.5f, 0.3f, 0.625f}, {0.5f, 0.5f, -0.25f, 0.25f}, {0.25f, 0.25f, 0, 0}},
         0,
         {1.25f, 0.25f, 0.25f, 0.5f}},
        {"quantize on an offset grid with a zero step",
         MT_Quantize,
         {{1.0f, 0.5f, 0.625f, 3.0f}, {0.5f, 0.5f, 0.25f, 0.0f}, {0.25f, 0.25f, 0, 0}},
         0,
         {1.25f, 0.25f, 0.5f, 3.0f}},
        // A NaN signal stays NaN; a NaN step passes In like a zero step; a count beyond 2^23 is
        // whole already, so 3e9 stays 3e9; an infinite step gives 0 x inf.
        {"quantize beyond the integers",
         MT_Quantize,
         {{kNaN, 1.0f, 3.0e9f, 1.0f}, {1, kNaN, 1, kInf}, {0, 0, 0, 0}},
         0,
         {kNaN, 1.0f, 3.0e9f, kNaN}},
    };
    for (const EdgeCase& c : cases) {
        const ArithmeticType& t = *std::find_if(std::begin(kTypes), std::end(kTypes),
                                                [&](const ArithmeticType& a) { return a.type == c.type; });
        FakeMem m = FakeMem::Poly(4, t.inputs, t.arrays);
        for (int k = 0; k < t.inputs; ++k)
            for (int v = 0; v < 4; ++v)
                m.In(k, v) = c.in[k][v];
        ArithmeticKernelForms(c.type)->upTo4(&m.mem);
        for (int v = 0; v < 4; ++v)
            EXPECT_TRUE(Same(m.Out(c.array, v), c.want[v]))
                << c.name << ", lane " << v << ": " << m.Out(c.array, v) << ", want " << c.want[v];
    }
}

// The exponentiators bit for bit against the table rule computed lane by lane from the two tables:
// y = x a + b in single precision; the last entry from 2400 up (+inf included), else i = y
// truncated; 0.0 below index 0 (NaN, -inf and values below the 32-bit range included), else
// T[i] + (y - i) D[i]. The inputs sweep every index with fractions of either sign around it, the
// ends of the table and the odd values.
float ExponModel(float x, float scale, float offset) {
    const float product = x * scale;
    const float y = product + offset;
    if (y >= static_cast<float>(kPitchRatioTableSize - 1)) return PitchRatioTable[kPitchRatioTableSize - 1];
    const std::int32_t i = TruncToInt(y);
    if (i < 0) return 0.0f;
    return PitchRatioTable[i] + (y - static_cast<float>(i)) * PitchSlopeTable[i];
}

TEST_F(ArithmeticKernels, ExponentiatorsFollowTheTableRuleBitForBit) {
    struct Exponentiator {
        int type;
        float scale, offset;
    };
    for (const Exponentiator& e :
         {Exponentiator{MT_ExpF, 5.0f, 1381.8816f}, Exponentiator{MT_ExpA, 9.965784f, 1200.0f}}) {
        std::vector<float> inputs = {kNaN,    kInf,   -kInf,  3.0e9f, -3.0e9f,
                                     1.0e30f, 4.3e8f, 1.0e4f, -0.0f,  0.0f};
        // Positions from -3 to 2404 in steps of about a third of an index, and the inputs whose
        // positions lie next to the table's ends.
        for (float y = -3.0f; y < 2404.0f; y += 0.3f)
            inputs.push_back((y - e.offset) / e.scale);
        for (const float end : {0.0f, 2399.0f, 2400.0f, 2401.0f}) {
            const float x = (end - e.offset) / e.scale;
            inputs.push_back(x);
            float below = x, above = x;
            for (int step = 0; step < 3; ++step) {
                below = std::nextafter(below, -kInf);
                above = std::nextafter(above, kInf);
                inputs.push_back(below);
                inputs.push_back(above);
            }
        }
        while (inputs.size() % 4 != 0)
            inputs.push_back(0.0f);
        const int voices = static_cast<int>(inputs.size());
        FakeMem m = FakeMem::Poly(voices, 1, 1);
        for (int v = 0; v < voices; ++v)
            m.In(0, v) = inputs[static_cast<std::size_t>(v)];
        ArithmeticKernelForms(e.type)->any(&m.mem);
        int wrong = 0;
        for (int v = 0; v < voices && wrong < 5; ++v) {
            const float x = inputs[static_cast<std::size_t>(v)];
            const float want = ExponModel(x, e.scale, e.offset);
            if (Bits(m.Out(0, v)) != Bits(want)) {
                ++wrong;
                ADD_FAILURE() << e.type << ": input " << x << " gives " << m.Out(0, v) << ", want " << want;
            }
        }
    }
}

// --- The edges where a kernel and its plain routine once went apart: each case runs the 2-4 form
// and the plain polyphonic routine on four voices with the same inputs and wants every array the
// same, bit for bit (any NaN for a NaN). A module's sound must not change when its voice count or
// the optimisation switch picks the other one.
struct PlainEdgeCase {
    const char* name;
    int type;
    float in[3][4]; // input, lane
};

TEST_F(ArithmeticKernels, EdgeInputsGiveThePlainRoutinesResults) {
    const float tiny = 1.0e-40f;
    const PlainEdgeCase cases[] = {
        {"expon. (F) far above the table", MT_ExpF, {{kInf, 4.3e8f, 1.0e30f, 3.0e9f}}},
        {"expon. (F) below the table and NaN", MT_ExpF, {{-kInf, -4.3e8f, kNaN, -300.0f}}},
        {"expon. (F) above the table", MT_ExpF, {{204.0f, 1000.0f, 1.0e6f, 4.29e8f}}},
        {"expon. (A) far above the table", MT_ExpA, {{kInf, 3.0e9f, 1.0e30f, 121.0f}}},
        {"expon. (A) below the table and NaN", MT_ExpA, {{-kInf, -3.0e9f, kNaN, -121.0f}}},
        {"quantize halves", MT_Quantize, {{0.5f, -0.5f, 2.5f, -2.5f}, {1, 1, 1, 1}, {0, 0, 0, 0}}},
        {"quantize halves beside a zero step",
         MT_Quantize,
         {{0.5f, 7.25f, 2.5f, -1.5f}, {1, 0, 1, 1}, {0, 0, 0, 0}}},
        {"quantize halves on an offset grid",
         MT_Quantize,
         {{0.5f, 1.0f, -0.25f, 0.75f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f}}},
        {"quantize just below a half",
         MT_Quantize,
         {{0.49999997f, -0.49999997f, 1.4999999f, 0}, {1, 1, 1, 1}}},
        {"quantize beyond the integers",
         MT_Quantize,
         {{kNaN, 1.0f, 3.0e9f, 1.0f}, {1, kNaN, 1, kInf}, {0, 0, 0, 0}}},
        {"quantize odd counts above 2^23",
         MT_Quantize,
         {{8388609.0f, -8388611.0f, 16777215.0f, 5.0f}, {1, 1, 1, tiny}, {0, 0, 0, 0}}},
    };
    for (const PlainEdgeCase& c : cases) {
        const ArithmeticType& t = *std::find_if(std::begin(kTypes), std::end(kTypes),
                                                [&](const ArithmeticType& a) { return a.type == c.type; });
        FakeMem k = FakeMem::Poly(4, t.inputs, t.arrays), p = FakeMem::Poly(4, t.inputs, t.arrays);
        for (int i = 0; i < t.inputs; ++i)
            for (int v = 0; v < 4; ++v)
                k.In(i, v) = p.In(i, v) = c.in[i][v];
        ArithmeticKernelForms(c.type)->upTo4(&k.mem);
        routinetest::PolyRoutineOf(c.type)(&p.mem);
        for (int j = 0; j < t.arrays; ++j)
            for (int v = 0; v < 4; ++v)
                EXPECT_TRUE(Same(k.Out(j, v), p.Out(j, v)))
                    << c.name << ", array " << j << ", lane " << v << ": kernel " << k.Out(j, v) << ", plain "
                    << p.Out(j, v);
    }
}

// A Quantize memory with fewer than three inputs (the layout while the module takes events) is
// left as it is.
TEST_F(ArithmeticKernels, QuantizeWithoutItsThreeInputsLeavesTheOutputs) {
    FakeMem m = FakeMem::Poly(4, 2, 2);
    for (int v = 0; v < 4; ++v) {
        m.In(0, v) = 2.4f;
        m.In(1, v) = 1.0f;
        m.Out(0, v) = 9.0f;
    }
    ArithmeticKernelForms(MT_Quantize)->any(&m.mem);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(m.Out(0, v), 9.0f) << v;
}

// Every arithmetic type answers its own kernel in every selector, the types between them none.
TEST_F(ArithmeticKernels, EachTypeHasItsOwnKernel) {
    std::vector<const KernelForms*> seen;
    for (int type = MT_Invert; type <= MT_Quantize; ++type) {
        routinetest::Subject s(type, 4, 2);
        const bool has = std::any_of(std::begin(kTypes), std::end(kTypes),
                                     [&](const ArithmeticType& t) { return t.type == type; });
        const KernelForms* forms = ArithmeticKernelForms(type);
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

} // namespace arithmetickerneltest
