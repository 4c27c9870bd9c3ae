// The triangle, parabola, Saw Pulse, Bi-Saw and envelope kernels: every form bit-identical to the
// others and to a one-lane model in the kernels' order of operations (also when the form changes
// between frames, and with NaN in the spare lanes), agreement with the plain polyphonic routines,
// and the values their edges give.
#include "EnvelopeEvents.h"
#include "EnvelopeKernels.h"
#include "EnvelopeState.h"
#include "KernelSelection.h"
#include "OscillatorEvents.h"
#include "OscillatorKernels.h"
#include "OscillatorState.h"
#include "RenderOutput_test.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <limits>
#include <random>
#include <vector>

namespace kernelfamilytest {

using routinetest::Bits;
using routinetest::FakeMem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kRateFactor = 4.0f / 44100.0f;

// What a value of an input or array holds in the tests.
enum class Kind {
    Signal, // -1 .. 1, now and then NaN, an infinity or a signed zero
    Phase,  // -1 .. 1
    Inc,    // a phase increment, now and then 0.0, -0.0, exactly 1.0, 1.99, 2.5 or 3.0
    Hz,     // a frequency, now and then 0.0, far above the sample rate or negative
    Factor, // a decay factor 0.9 .. 1.0, now and then 0.0 or 1.0
    Level,  // 0 .. 1.2
    Ramp,   // 0 .. 1.2, now and then NaN, an infinity or a signed zero
    Flag,   // the integer 0 or 1
    Count,  // the integer 0 .. 4
    Zero,
};

float Draw(Kind kind, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), part(0.0f, 1.0f);
    const std::uint32_t r = rng();
    const bool special = r % 9 == 0;
    auto pick = [&](std::initializer_list<float> values) {
        return *(values.begin() + (r / 9) % values.size());
    };
    auto word = [](std::int32_t n) {
        float f;
        std::memcpy(&f, &n, sizeof f);
        return f;
    };
    switch (kind) {
    case Kind::Signal:
        return special ? pick({kNaN, kInf, -kInf, -0.0f, 0.0f}) : unit(rng);
    case Kind::Phase:
        return unit(rng);
    case Kind::Inc:
        return special ? pick({0.0f, -0.0f, 1.0f, 1.99f, 2.5f, 3.0f}) : 0.2f * part(rng);
    case Kind::Hz:
        return special ? pick({0.0f, 30000.0f, -500.0f, kNaN}) : 20.0f + 3000.0f * part(rng);
    case Kind::Factor:
        return special ? pick({0.0f, 1.0f}) : 0.9f + 0.1f * part(rng);
    case Kind::Level:
        return 1.2f * part(rng);
    case Kind::Ramp:
        return special ? pick({kNaN, kInf, -0.0f, 0.0f}) : 1.2f * part(rng);
    case Kind::Flag:
        return word(static_cast<std::int32_t>(r % 2));
    case Kind::Count:
        return word(static_cast<std::int32_t>(r % 5));
    case Kind::Zero:
        return 0.0f;
    }
    return 0.0f;
}

// One voice of a kernel: its arrays and inputs.
using Model = std::function<void(std::vector<float>& s, const std::vector<float>& in)>;

struct Family {
    const char* name;
    int type;
    const KernelForms* forms;
    std::vector<Kind> inputs;
    std::vector<Kind> arrays;
    Model model; // empty for H, whose visit order depends on the other lanes
};

float Flip(float d) {
    return d > 0.0f ? -1.0f : 1.0f;
}
float Min(float a, float b) { // as the processor's minimum: b when either is NaN
    return a < b ? a : b;
}
float Max(float a, float b) {
    return a > b ? a : b;
}
std::int32_t Word(float f) {
    return IntOf(f);
}
float FromWord(std::int32_t n) {
    float f;
    SetInt(f, n);
    return f;
}

// The phases of the alternating ramps (arrays 1 and 3).
float SimpleRamp(std::vector<float>& s) {
    float p = s[1] + s[0];
    if (p >= 1.0f) {
        p = p + -2.0f;
        s[3] = Flip(s[3]);
    }
    return s[1] = p;
}
float FmRamp(std::vector<float>& s, float p) {
    if (std::fabs(p) > 1.0f) {
        float b = std::fabs(p) + -2.0f;
        if (b > 0.0f) b = 0.0f;
        p = p > 0.0f ? b : -b;
        s[3] = Flip(s[3]);
    }
    return s[1] = p;
}

// The rising edge of the trigger envelopes: answers whether the lane starts; sets the word.
bool Edge(float trig, float& flag) {
    const bool high = trig > 0.0f;
    const bool start = high && Word(flag) == 0;
    flag = FromWord(high ? 1 : 0);
    return start;
}

// The sync of Tri Sync and Par Sync; answers whether the lane restarts at `q`.
bool BiasedSync(std::vector<float>& s, const std::vector<float>& in, float inc, float& q) {
    const float sp = in[2] - 1.17549435e-38f;
    const float previous = s[3];
    const bool candidate = !std::signbit(sp) && !std::signbit(previous);
    if (candidate && Bits(sp) == 0) return false;
    s[3] = -sp;
    if (!candidate) return false;
    const float frac = sp / (previous + sp);
    q = 2.0f * in[3] + frac * inc;
    return true;
}

std::vector<Family> Families() {
    using K = Kind;
    const float r = kRateFactor;
    return {
        {"Saw Pulse",
         173,
         SawPulseKernelForms(),
         {K::Signal, K::Signal},
         {K::Inc, K::Zero, K::Zero, K::Zero, K::Zero},
         [](auto& s, const auto& in) {
             float p = s[1] + s[0];
             float flag = s[3];
             if (p >= 2.0f) {
                 p = p + -2.0f;
                 flag = 0.0f;
             }
             s[1] = p;
             const bool ramp = flag == 0.0f;
             const float h = (1.0f + in[1]) * p + -2.0f;
             const bool ends = ramp && h > 0.0f;
             if (ends) {
                 s[4] = 0.5f * p;
                 flag = 1.0f;
             }
             s[3] = flag;
             s[2] = (ramp && !ends ? s[4] + h : s[4]) * in[0];
         }},
        {"Bi-Saw",
         174,
         BiSawKernelForms(),
         {K::Signal, K::Signal},
         {K::Inc, K::Phase, K::Zero, K::Zero},
         [](auto& s, const auto& in) {
             float p = s[1] + s[0];
             if (p >= 1.0f) p = p + -2.0f;
             s[1] = p;
             const float y = p * (in[1] + 1.0f);
             s[2] = y > -1.0f && y < 1.0f ? y * in[0] : 0.0f;
         }},
        {"Triangle",
         175,
         TriangleKernelForms(),
         {K::Signal},
         {K::Inc, K::Phase, K::Zero, K::Zero},
         [](auto& s, const auto& in) {
             const float p = SimpleRamp(s);
             s[2] = (p * s[3]) * in[0];
         }},
        {"Parabol",
         179,
         ParabolKernelForms(),
         {K::Signal},
         {K::Inc, K::Phase, K::Zero, K::Zero},
         [](auto& s, const auto& in) {
             const float p = SimpleRamp(s);
             s[2] = (in[0] * s[3]) * (p * p + -1.0f);
         }},
        {"Tri FM",
         176,
         TriFMKernelForms(),
         {K::Signal, K::Signal},
         {K::Hz, K::Phase, K::Zero, K::Zero},
         [r](auto& s, const auto& in) {
             const float p = FmRamp(s, (in[0] + s[0]) * r + s[1]);
             s[2] = (p * s[3]) * in[1];
         }},
        {"Par FM",
         180,
         ParFMKernelForms(),
         {K::Signal, K::Signal},
         {K::Hz, K::Phase, K::Zero, K::Zero},
         [r](auto& s, const auto& in) {
             const float p = FmRamp(s, (in[0] + s[0]) * r + s[1]);
             s[2] = (in[1] * s[3]) * (p * p + -1.0f);
         }},
        {"Tri Sync",
         177,
         TriSyncKernelForms(),
         {K::Signal, K::Signal, K::Signal, K::Signal},
         {K::Hz, K::Phase, K::Zero, K::Signal},
         [r](auto& s, const auto& in) {
             const float inc = (in[0] + s[0]) * r;
             const bool rising = inc > 0.0f;
             const float step = Min(std::fabs(inc), 2.0f);
             float p = s[1] + (rising ? step : -step);
             if (std::fabs(p) > 2.0f) p = p + (rising ? -4.0f : 4.0f);
             float q;
             if (BiasedSync(s, in, inc, q)) p = q > 3.0f ? 2.0f : Max(q, -1.0f) + -1.0f;
             s[1] = p;
             s[2] = (-std::fabs(p) + 1.0f) * in[1];
         }},
        {"Par Sync",
         181,
         ParSyncKernelForms(),
         {K::Signal, K::Signal, K::Signal, K::Signal},
         {K::Hz, K::Phase, K::Zero, K::Signal},
         [r](auto& s, const auto& in) {
             const float inc = (in[0] + s[0]) * r;
             float p = s[1] + inc;
             if (std::fabs(p) > 2.0f) {
                 float b = std::fabs(p) + -4.0f;
                 if (b > 2.0f) b = 2.0f;
                 p = p > 0.0f ? b : -b;
             }
             float q;
             if (BiasedSync(s, in, inc, q)) p = q > 2.0f ? 2.0f : Max(q, -2.0f);
             s[1] = p;
             s[2] = (in[1] * p) * (-std::fabs(p) + 2.0f);
         }},
        {"Tri/Par Symm",
         178,
         TriParSymmKernelForms(),
         {K::Signal},
         {K::Inc, K::Phase, K::Zero, K::Zero, K::Phase, K::Signal, K::Signal, K::Zero},
         [](auto& s, const auto& in) {
             float p = s[1] + s[0];
             if (p > 1.0f) p = p + -2.0f;
             s[1] = p;
             const bool positive = p > 0.0f;
             const float tri = std::fabs(p) < -s[4] ? p * s[5] : (p - (positive ? 1.0f : -1.0f)) * s[6];
             const float t = positive ? tri : -tri;
             s[2] = in[0] * tri;
             s[3] = (in[0] * tri) * (t + 2.0f);
         }},
        {"Par PWM",
         182,
         ParPWMKernelForms(),
         {K::Signal},
         {K::Inc, K::Phase, K::Zero, K::Phase, K::Signal, K::Signal, K::Signal, K::Signal},
         [](auto& s, const auto& in) {
             float p = s[1] + s[0];
             if (p >= 1.0f) p = p + -2.0f;
             s[1] = p;
             const float c = s[3];
             const bool up = c < p;
             const float arc = p * ((p - c) + (up ? -1.0f : 1.0f)) + (up ? s[6] : s[7]);
             s[2] = (arc * in[0]) * (up ? s[4] : s[5]);
         }},
        {"H",
         262,
         HKernelForms(),
         {K::Signal, K::Signal},
         {K::Level, K::Count, K::Zero, K::Flag, K::Count, K::Zero},
         {}},
        {"HR",
         263,
         HRKernelForms(),
         {K::Signal, K::Signal},
         {K::Level, K::Count, K::Factor, K::Level, K::Count, K::Zero, K::Flag},
         [](auto& s, const auto& in) {
             const std::int32_t count = Word(s[1]);
             const bool holding = count > 0;
             if (holding) s[1] = FromWord(count - 1);
             float level = holding ? s[3] : s[3] * s[2];
             if (Edge(in[0], s[6])) {
                 level = 1.0f;
                 s[1] = s[4];
             }
             s[3] = level;
             s[0] = level * in[1];
         }},
        {"D",
         264,
         DKernelForms(),
         {K::Signal, K::Signal},
         {K::Level, K::Factor, K::Flag, K::Level},
         [](auto& s, const auto& in) {
             float level = s[3] * s[1];
             if (Edge(in[0], s[2])) level = 1.0f;
             s[3] = level;
             s[0] = level * in[1];
         }},
        {"AD",
         269,
         ADKernelForms(),
         {K::Signal, K::Signal},
         {K::Level, K::Factor, K::Flag, K::Level, K::Flag, K::Level, K::Zero, K::Zero},
         [](auto& s, const auto& in) {
             if (Edge(in[0], s[2])) s[4] = FromWord(1);
             float level = Word(s[4]) != 0 ? s[5] + s[3] : s[5] * s[1];
             if (level > 1.0f) {
                 level = 1.0f;
                 s[4] = FromWord(0);
             }
             s[5] = level;
             s[0] = level * in[1];
         }},
    };
}

// The gate envelopes: arrays 0 and 6 .. 13 as the gate routine sets them up; the ramp (10) and the
// falling part (11) now and then NaN, infinite or a signed zero, which pins which of the two the
// attack ramps' Out takes.
std::vector<Kind> GateArrays() {
    using K = Kind;
    return {K::Level, K::Zero, K::Zero, K::Zero, K::Zero, K::Zero,   K::Level,
            K::Level, K::Zero, K::Zero, K::Ramp, K::Ramp, K::Factor, K::Level};
}

std::vector<Family> GateFamilies() {
    auto attackRamp = [](bool sustain) {
        return [sustain](auto& s, const auto&) {
            const float ramp = s[10];
            const bool rising = ramp <= s[6];
            const float climbed = ramp + (rising ? s[7] : 0.0f);
            s[10] = climbed;
            const float falling = (rising ? 1.0f : s[12]) * s[11];
            s[11] = falling;
            const float upper = sustain ? falling + s[13] : falling;
            s[0] = climbed < upper ? climbed : upper;
        };
    };
    return {
        {"DR", 265, DRKernelForms(), {}, GateArrays(), [](auto& s, const auto&) { s[0] = s[0] * s[12]; }},
        {"DSR",
         266,
         DSRKernelForms(),
         {},
         GateArrays(),
         [](auto& s, const auto&) {
             s[11] = s[11] * s[12];
             s[0] = s[11] + s[13];
         }},
        {"ADR", 271, ADRKernelForms(), {}, GateArrays(), attackRamp(false)},
        {"ADSR", 272, ADSRKernelForms(), {}, GateArrays(), attackRamp(true)},
    };
}

const int kVoiceCounts[] = {2, 3, 4, 5, 8, 9, 16, 64, 1024};
constexpr int kFrames = 40;

// Runs `family` in one form (or the calc form taking turns with `form`) for `voices` voices; the
// spare lanes of every input and array hold `spare`. Answers every array of every real voice after
// each frame, and checks them against the model.
std::vector<float> Run(const Family& family, int voices, AudioRoutine form, bool alternate, float spare) {
    alignas(16) static float rate[4] = {kRateFactor, kRateFactor, kRateFactor, kRateFactor};
    const int lanes = (voices + 3) / 4 * 4;
    const int inputs = static_cast<int>(family.inputs.size());
    const int arrays = static_cast<int>(family.arrays.size());
    FakeMem m = FakeMem::Poly(voices, inputs, arrays);
    m.mem.mpScratch = rate;
    m.mem.mRateFactor = kRateFactor;
    std::mt19937 rng(static_cast<std::uint32_t>(voices * 7919 + family.type));
    std::vector<std::vector<float>> model(static_cast<std::size_t>(voices), std::vector<float>(arrays));
    for (int v = 0; v < lanes; ++v)
        for (int j = 0; j < arrays; ++j) {
            const float x = Draw(family.arrays[static_cast<std::size_t>(j)], rng);
            m.Out(j, v) = v < voices ? x : spare;
            if (v < voices) model[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)] = x;
        }
    std::vector<float> trace;
    std::vector<float> in(static_cast<std::size_t>(inputs));
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int v = 0; v < lanes; ++v)
            for (int k = 0; k < inputs; ++k) {
                const float x = Draw(family.inputs[static_cast<std::size_t>(k)], rng);
                m.In(k, v) = v < voices ? x : spare;
            }
        const AudioRoutine routine = alternate && frame % 3 == 0 ? family.forms->calc : form;
        routine(&m.mem);
        for (int v = 0; v < voices; ++v) {
            auto& s = model[static_cast<std::size_t>(v)];
            for (int k = 0; k < inputs; ++k)
                in[static_cast<std::size_t>(k)] = m.In(k, v);
            if (family.model) family.model(s, in);
            for (int j = 0; j < arrays; ++j) {
                const float got = m.Out(j, v);
                trace.push_back(got);
                if (family.model) {
                    const float want = s[static_cast<std::size_t>(j)];
                    EXPECT_TRUE(Bits(got) == Bits(want) || (std::isnan(got) && std::isnan(want)))
                        << family.name << ", " << voices << " voices, frame " << frame << ", voice " << v
                        << ", array " << j << ": " << got << " against the model's " << want;
                    if (::testing::Test::HasFailure()) return trace;
                }
            }
        }
    }
    return trace;
}

bool SameTrace(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Bits(a[i]) != Bits(b[i]) && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
    return true;
}

// Every form, alone and taking turns with the calc form, equals the calc form run with zeros in
// the spare lanes (the others run with NaN there) and the one-lane model.
void ExpectFormsAgree(const Family& family) {
    for (const int voices : kVoiceCounts) {
        SCOPED_TRACE(::testing::Message() << family.name << ", " << voices << " voices");
        const std::vector<float> reference = Run(family, voices, family.forms->calc, false, 0.0f);
        ASSERT_FALSE(::testing::Test::HasFailure());
        std::vector<AudioRoutine> forms{family.forms->calc, family.forms->any};
        if (voices <= 4) forms.push_back(family.forms->upTo4);
        if (voices >= 5 && voices <= 8) forms.push_back(family.forms->upTo8);
        for (const AudioRoutine form : forms)
            for (const bool alternate : {false, true}) {
                const std::vector<float> trace = Run(family, voices, form, alternate, kNaN);
                ASSERT_FALSE(::testing::Test::HasFailure());
                ASSERT_TRUE(SameTrace(trace, reference)) << "alternate " << alternate;
            }
    }
}

TEST(KernelFamilies, OscillatorAndTriggerEnvelopeFormsEqualTheOneLaneModel) {
    for (const Family& family : Families())
        ExpectFormsAgree(family);
}

TEST(KernelFamilies, GateEnvelopeFormsEqualTheOneLaneModel) {
    for (const Family& family : GateFamilies())
        ExpectFormsAgree(family);
}

TEST(KernelFamilies, EachTypeHasItsKernel) {
    const std::pair<int, const KernelForms*> types[] = {{173, SawPulseKernelForms()},
                                                        {174, BiSawKernelForms()},
                                                        {175, TriangleKernelForms()},
                                                        {176, TriFMKernelForms()},
                                                        {177, TriSyncKernelForms()},
                                                        {178, TriParSymmKernelForms()},
                                                        {179, ParabolKernelForms()},
                                                        {180, ParFMKernelForms()},
                                                        {181, ParSyncKernelForms()},
                                                        {182, ParPWMKernelForms()},
                                                        {183, SineKernelForms()},
                                                        {193, nullptr},
                                                        {262, HKernelForms()},
                                                        {263, HRKernelForms()},
                                                        {264, DKernelForms()},
                                                        {265, DRKernelForms()},
                                                        {266, DSRKernelForms()},
                                                        {267, nullptr},
                                                        {269, ADKernelForms()},
                                                        {270, ADRKernelForms()},
                                                        {271, ADRKernelForms()},
                                                        {272, ADSRKernelForms()},
                                                        {273, nullptr}};
    for (const auto& [type, forms] : types) {
        routinetest::Subject s(type, 4, 2);
        EXPECT_EQ(kernels::SelectPolyphonCalcKernel(*s.module), forms ? forms->calc : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon2thru4Kernel(*s.module), forms ? forms->upTo4 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon5thru8Kernel(*s.module), forms ? forms->upTo8 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphonKernel(*s.module), forms ? forms->any : nullptr) << type;
    }
}

// --- Agreement with the plain polyphonic routines, fed the same values. The plain routines add
// 1e-12 before each decay step and round some products in another order; the kernels' edge
// tests differ only at exact boundary values, which these inputs do not hit.

// The values of a kind without the special ones.
float DrawPlain(Kind kind, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), part(0.0f, 1.0f);
    switch (kind) {
    case Kind::Signal:
    case Kind::Phase:
        return unit(rng);
    case Kind::Inc:
        return 0.003f + 0.1f * part(rng);
    case Kind::Hz:
        return 20.0f + 3000.0f * part(rng);
    case Kind::Factor:
        return 0.9f + 0.1f * part(rng);
    case Kind::Level:
        return part(rng);
    default:
        return Draw(kind, rng);
    }
}

TEST(KernelFamilies, OscillatorAndTriggerEnvelopeKernelsAgreeWithThePlainRoutines) {
    alignas(16) static float rate[4] = {kRateFactor, kRateFactor, kRateFactor, kRateFactor};
    for (const Family& family : Families()) {
        if (!family.model) continue; // H: its own tests below
        const AudioRoutine plain = routinetest::PolyRoutineOf(family.type);
        ASSERT_NE(plain, nullptr) << family.name;
        for (const int voices : {5, 16}) {
            const int inputs = static_cast<int>(family.inputs.size());
            const int arrays = static_cast<int>(family.arrays.size());
            FakeMem k = FakeMem::Poly(voices, inputs, arrays), p = FakeMem::Poly(voices, inputs, arrays);
            for (FakeMem* m : {&k, &p}) {
                m->mem.mpScratch = rate;
                m->mem.mRateFactor = kRateFactor;
            }
            std::mt19937 rng(static_cast<std::uint32_t>(family.type));
            for (int v = 0; v < voices; ++v)
                for (int j = 0; j < arrays; ++j)
                    k.Out(j, v) = p.Out(j, v) = DrawPlain(family.arrays[static_cast<std::size_t>(j)], rng);
            if (family.type == 182) // Par PWM: the width terms as the W event routine keeps them
                for (int v = 0; v < voices; ++v) {
                    SetParPWMWidthEvent(&k.mem, v, 0.8f * k.Out(ParPwmSlots::kWidth, v));
                    SetParPWMWidthEvent(&p.mem, v, 0.8f * p.Out(ParPwmSlots::kWidth, v));
                }
            if (family.type == 178) // Tri/Par Symm: likewise the symmetry terms
                for (int v = 0; v < voices; ++v) {
                    SetTriParSymmetryEvent(&k.mem, v, 0.5f);
                    SetTriParSymmetryEvent(&p.mem, v, 0.5f);
                }
            for (int frame = 0; frame < 400; ++frame) {
                for (int v = 0; v < voices; ++v)
                    for (int i = 0; i < inputs; ++i)
                        k.In(i, v) = p.In(i, v) = DrawPlain(family.inputs[static_cast<std::size_t>(i)], rng);
                family.forms->any(&k.mem);
                plain(&p.mem);
                for (int v = 0; v < voices; ++v)
                    for (int j = 0; j < arrays; ++j) {
                        const float a = k.Out(j, v), b = p.Out(j, v);
                        ASSERT_NEAR(a, b, 2e-5f * (1.0f + std::fabs(b)))
                            << family.name << ", frame " << frame << ", voice " << v << ", array " << j;
                    }
            }
        }
    }
}

class GateKernels : public routinetest::SharedTablesFixture {};

// A gate envelope of five voices run by its kernel and one run by the plain routine, both with
// their modules (the gate routine needs one), fed the same events.
struct GatePair {
    explicit GatePair(int type)
        : k(FakeMem::Poly(5, 0, GateEnvSlot::kCount)), p(FakeMem::Poly(5, 0, GateEnvSlot::kCount)),
          km(routinetest::MakeModule(k.mem, type)), pm(routinetest::MakeModule(p.mem, type)),
          kernel(kernels::SelectPolyphon5thru8Kernel(*km)), plain(routinetest::PolyRoutineOf(type)) {
        for (FakeMem* m : {&k, &p})
            m->mem.mRateFactor = 1.0f / 44100.0f;
    }
    void Event(void (*routine)(TModuleMem*, std::int32_t, float), int voice, float value) {
        routine(&k.mem, voice, value);
        routine(&p.mem, voice, value);
    }
    void Run() {
        kernel(&k.mem);
        plain(&p.mem);
    }
    FakeMem k, p;
    std::unique_ptr<TSModul> km, pm;
    AudioRoutine kernel, plain;
};

// Gate on, off, and on again below the present level (the attack step is then 0.0): every kernel
// follows the plain routine, which decays from that level (AR holds it).
TEST_F(GateKernels, FollowThePlainRoutineThroughGateChanges) {
    for (const int type : {265, 266, 270, 271, 272}) {
        GatePair g(type);
        ASSERT_NE(g.kernel, nullptr) << type;
        for (int v = 0; v < 5; ++v) {
            g.Event(&AttackTimeEvent, v, 10.0f * static_cast<float>(v)); // 1 ms .. 3 ms
            g.Event(&GateDecayTimeEvent, v, 0.0f);
            g.Event(&GateReleaseTimeEvent, v, 20.0f);
            g.Event(&GateSustainEvent, v, 0.5f);
        }
        float peak = 0.0f;
        for (int frame = 0; frame < 1500; ++frame) {
            for (int v = 0; v < 5; ++v) {
                if (frame == 0) g.Event(&EventEnvNewGate, v, 1.0f);
                if (frame == 600) g.Event(&EventEnvNewGate, v, 0.0f);
                if (frame == 620) g.Event(&EventEnvNewGate, v, 0.05f); // below the present level
                if (frame == 1000 + 50 * v) g.Event(&EventEnvNewGate, v, 0.0f);
            }
            g.Run();
            for (int v = 0; v < 5; ++v)
                ASSERT_NEAR(g.k.Out(0, v), g.p.Out(0, v), 1e-5f)
                    << type << ", frame " << frame << ", voice " << v;
            peak = std::max(peak, g.k.Out(0, 0));
            if (frame == 599 && (type == 266 || type == 272)) {
                EXPECT_NEAR(g.k.Out(0, 0), 0.5f, 1e-4f) << type << ": the sustain level";
            }
        }
        if (type >= 270) {
            EXPECT_EQ(peak, 1.0f) << type << ": the attack ends at the peak";
        }
    }
}

// DSR from rest: the gate sets Out to the gate value; the first frame is 0.5 + 0.5 x the decay
// factor with a sustain of 0.5, never above 1.0.
TEST_F(GateKernels, DsrDecaysToItsSustainLevel) {
    GatePair g(266);
    GateDecayTimeEvent(&g.k.mem, 0, 20.0f);
    GateSustainEvent(&g.k.mem, 0, 0.5f);
    EventEnvNewGate(&g.k.mem, 0, 1.0f);
    EXPECT_EQ(g.k.Out(0, 0), 1.0f);
    g.kernel(&g.k.mem);
    EXPECT_FLOAT_EQ(g.k.Out(0, 0), 0.5f + 0.5f * g.k.Out(StageEnvSlot::kDecay, 0));
}

// --- H: the events it sends, one start per frame, and the spare lanes.

struct HoldPair {
    explicit HoldPair(int voices)
        : h(FakeMem::Poly(voices, 2, HoldEnvSlot::kCount, 1)), target(FakeMem::Poly(8, 1, 1)),
          hm(routinetest::MakeModule(h.mem, 262)), tm(routinetest::MakeModule(target.mem, 110)) {
        h.mem.AddTarget(kEnvelopeEventList, &routinetest::RecordCall, &target.mem);
        routinetest::Calls().clear();
    }
    void Hold(int v, std::int32_t n) { SetInt(h.Out(HoldEnvSlot::kHoldLength, v), n); }
    FakeMem h, target;
    std::unique_ptr<TSModul> hm, tm;
};

TEST(HKernel, StartsOneVoicePerFrameLowestFirstEachSendingItsA) {
    HoldPair p(4);
    for (int v = 0; v < 4; ++v) {
        p.Hold(v, 3);
        p.h.In(1, v) = 0.25f * static_cast<float>(v + 1);
    }
    p.h.In(0, 1) = p.h.In(0, 2) = 1.0f;
    HKernelForms()->upTo4(&p.h.mem);
    using routinetest::Call;
    EXPECT_EQ(routinetest::Calls(), (std::vector<Call>{{&p.target.mem, 1, 0.5f}}));
    HKernelForms()->upTo4(&p.h.mem);
    EXPECT_EQ(routinetest::Calls(), (std::vector<Call>{{&p.target.mem, 1, 0.5f}, {&p.target.mem, 2, 0.75f}}));
    EXPECT_EQ(p.h.Out(HoldEnvSlot::kOut, 1), 0.5f);
    EXPECT_EQ(p.h.Out(HoldEnvSlot::kOut, 2), 0.75f);
    // Hold 3: A on the start frame and the two after it; 0.0 (sent) on the third frame after.
    routinetest::Calls().clear();
    for (int frame = 0; frame < 4; ++frame)
        HKernelForms()->upTo4(&p.h.mem);
    EXPECT_EQ(routinetest::Calls(), (std::vector<Call>{{&p.target.mem, 1, 0.0f}, {&p.target.mem, 2, 0.0f}}));
    EXPECT_EQ(p.h.Out(HoldEnvSlot::kOut, 1), 0.0f);
}

TEST(HKernel, SpareLanesNeverTriggerAndAMutedTargetGetsNothing) {
    // Three voices: voice 0 holds; the spare lane's trigger rising does not cost it a countdown step.
    for (const bool spareRises : {false, true}) {
        HoldPair p(3);
        p.Hold(0, 2);
        p.h.In(1, 0) = 1.0f;
        p.h.In(0, 0) = 1.0f;
        HKernelForms()->upTo4(&p.h.mem);
        p.h.In(0, 3) = spareRises ? 1.0f : 0.0f;
        HKernelForms()->upTo4(&p.h.mem);
        HKernelForms()->upTo4(&p.h.mem);
        EXPECT_EQ(p.h.Out(HoldEnvSlot::kOut, 0), 0.0f) << spareRises;
        EXPECT_EQ(IntOf(p.h.Out(HoldEnvSlot::kTriggerHigh, 3)), 0) << spareRises;
        EXPECT_EQ(routinetest::Calls().size(), 2u) << spareRises;
    }
    // The events pass the forwarding's guards: a muted target is not called.
    HoldPair p(4);
    p.tm->mFlags0 = 1;
    p.h.In(0, 0) = 1.0f;
    p.h.In(1, 0) = 0.5f;
    HKernelForms()->upTo4(&p.h.mem);
    EXPECT_EQ(p.h.Out(HoldEnvSlot::kOut, 0), 0.5f);
    EXPECT_TRUE(routinetest::Calls().empty());
}

// --- Values at the edges of the oscillators.

TEST(KernelFamilies, OscillatorEdgeValues) {
    alignas(16) float rate[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // F and array 0 are increments here
    struct Case {
        const char* name;
        const KernelForms* forms;
        int inputs, arrays;
        float increment, phase, previousSync, snc, ph;
        float wantPhase, wantOut;
    };
    const Case cases[] = {
        // A phase sum of exactly 1.0 wraps to -1.0; the direction flips from 1.0 to -1.0.
        {"Triangle", TriangleKernelForms(), 1, 4, 0.25f, 0.75f, 0, 0, 0, -1.0f, 1.0f},
        // |p| = 1.0 does not wrap; 2.5 restarts at 0.0, -1.5 continues from 0.5.
        {"Tri FM 1.0", TriFMKernelForms(), 2, 4, 0.5f, 0.5f, 0, 0, 0, 1.0f, 1.0f},
        {"Tri FM 2.5", TriFMKernelForms(), 2, 4, 2.0f, 0.5f, 0, 0, 0, 0.0f, 0.0f},
        {"Tri FM -1.5", TriFMKernelForms(), 2, 4, -1.0f, -0.5f, 0, 0, 0, 0.5f, -0.5f},
        // An increment of 3.0 advances by 2.0 only.
        {"Tri Sync step", TriSyncKernelForms(), 4, 4, 3.0f, 0.0f, -1.0f, -1.0f, 0, 2.0f, -1.0f},
        // A sync with Ph = 0.0 and no increment restarts at -1.0 (Tri) and 0.0 (Par): output 0.0.
        {"Tri Sync restart", TriSyncKernelForms(), 4, 4, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -1.0f, 0.0f},
        {"Par Sync restart", ParSyncKernelForms(), 4, 4, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f},
        // Snc from below the offset to exactly 0.0 does not sync.
        {"Tri Sync at 0.0", TriSyncKernelForms(), 4, 4, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f},
        // Phase sums of 7.0 and -7.0 stop at 2.0 and -2.0.
        {"Par Sync 7", ParSyncKernelForms(), 4, 4, 6.0f, 1.0f, -1.0f, -1.0f, 0, 2.0f, 0.0f},
        {"Par Sync -7", ParSyncKernelForms(), 4, 4, -6.0f, -1.0f, -1.0f, -1.0f, 0, -2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        FakeMem m = FakeMem::Poly(4, c.inputs, c.arrays);
        m.mem.mpScratch = rate;
        for (int v = 0; v < 4; ++v) {
            m.Out(PhaseSlots::kRate, v) = c.inputs == 1 ? c.increment : 0.0f;
            if (c.inputs > 1) m.In(0, v) = c.increment;
            m.Out(PhaseSlots::kPhase, v) = c.phase;
            m.Out(3, v) = c.inputs == 4 ? c.previousSync : 1.0f; // the direction of the ramps
            m.In(c.inputs == 1 ? 0 : 1, v) = 1.0f;
            if (c.inputs == 4) {
                m.In(2, v) = c.snc;
                m.In(3, v) = c.ph;
            }
        }
        c.forms->upTo4(&m.mem);
        EXPECT_EQ(m.Out(PhaseSlots::kPhase, 0), c.wantPhase) << c.name;
        EXPECT_EQ(m.Out(PeriodicSlots::kOut, 0), c.wantOut) << c.name;
    }
}

// Par PWM: a W of 2.0 is stored as 0.999; W = 0.0 gives 3 p (1 - p) A above 0.0, peak 0.75 A.
TEST(KernelFamilies, ParPwmWidth) {
    FakeMem m = FakeMem::Poly(4, 1, ParPwmSlots::kCount);
    SetParPWMWidthEvent(&m.mem, 0, 2.0f);
    EXPECT_EQ(m.Out(ParPwmSlots::kWidth, 0), 0.999f);
    SetParPWMWidthEvent(&m.mem, 1, 0.0f);
    m.Out(PhaseSlots::kPhase, 1) = 0.25f;
    m.Out(PhaseSlots::kRate, 1) = 0.25f;
    m.In(0, 1) = 2.0f;
    ParPWMKernelForms()->upTo4(&m.mem);
    EXPECT_FLOAT_EQ(m.Out(PeriodicSlots::kOut, 1), 0.75f * 2.0f);
}

} // namespace kernelfamilytest
