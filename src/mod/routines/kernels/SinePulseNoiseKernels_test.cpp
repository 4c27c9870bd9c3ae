// The sine, pulse, noise and random kernels: every form bit-identical to the calc form (with NaN in
// the spare lanes, and when the form changes between frames), agreement with the plain polyphonic
// routines, the values their edges give, table reads that stay inside the sine tables whatever the
// phase, and the noise register's start.
#include "KernelSelection.h"
#include "OscillatorEvents.h"
#include "OscillatorKernels.h"
#include "OscillatorState.h"
#include "ProcessingTestSupport_test.h"
#include "RateCoefficient.h"
#include "RenderOutput_test.h"
#include "RoutineTestSupport_test.h"
#include "SharedTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace wavekerneltest {

using routinetest::Bits;
using routinetest::FakeMem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kSineRate = 256.0f / 44100.0f;
constexpr float kPulseRate = 2.0f / 44100.0f;

// What a value of an input or array holds in the tests.
enum class Kind {
    Signal,    // -1 .. 1, now and then NaN, an infinity or a signed zero
    Amp,       // -2 .. 2
    Width,     // -1.2 .. 1.2, now and then 1.5, -3.0, NaN
    Hz,        // 20 .. 3000 Hz, now and then 0, far above the sample rate, negative, NaN, infinite
    SineInc,   // 0 .. 20 table units, now and then 0.0 or the limit 128.0
    SinePhase, // 0 .. 256
    PulseInc,  // 0 .. 0.2, now and then 0.0 or the limit 1.0
    Phase,     // -1 .. 1
    Factor,    // a partial's factor 0.5 .. 4, now and then 0, 1.5, -1, 200 or NaN
    Slope,     // 1 .. 20, now and then 0
    Zero,
};

float Draw(Kind kind, std::mt19937& rng, bool specials) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), part(0.0f, 1.0f);
    const std::uint32_t r = rng();
    const bool special = specials && r % 9 == 0;
    auto pick = [&](std::initializer_list<float> values) {
        return *(values.begin() + (r / 9) % values.size());
    };
    switch (kind) {
    case Kind::Signal:
        return special ? pick({kNaN, kInf, -kInf, -0.0f, 0.0f}) : unit(rng);
    case Kind::Amp:
        return 2.0f * unit(rng);
    case Kind::Width:
        return special ? pick({1.5f, -3.0f, kNaN, 1.0f, -1.0f}) : 1.2f * unit(rng);
    case Kind::Hz:
        return special ? pick({0.0f, 30000.0f, -500.0f, kNaN, kInf, -kInf}) : 20.0f + 3000.0f * part(rng);
    case Kind::SineInc:
        return special ? pick({0.0f, 128.0f}) : 20.0f * part(rng);
    case Kind::SinePhase:
        return 256.0f * part(rng);
    case Kind::PulseInc:
        return special ? pick({0.0f, 1.0f}) : 0.003f + 0.2f * part(rng);
    case Kind::Phase:
        return unit(rng);
    case Kind::Factor:
        return special ? pick({0.0f, 1.5f, -1.0f, 200.0f, kNaN}) : 0.5f + 3.5f * part(rng);
    case Kind::Slope:
        return special ? 0.0f : 1.0f + 19.0f * part(rng);
    case Kind::Zero:
        return 0.0f;
    }
    return 0.0f;
}

struct Subject {
    const char* name;
    int type;
    const KernelForms* forms;
    float rate; // the rate factor of the type
    std::vector<Kind> inputs;
    std::vector<Kind> arrays;
    float tolerance; // against the plain routine, relative to max(1, |plain|); 0: bit for bit
};

std::vector<Subject> Subjects() {
    using K = Kind;
    const std::vector<Kind> amp{K::Amp};
    return {
        {"Sine", 183, SineKernelForms(), kSineRate, {K::Signal}, {K::SineInc, K::SinePhase, K::Zero}, 1e-3f},
        {"Sine FM",
         184,
         SineFMKernelForms(),
         kSineRate,
         {K::Signal, K::Hz},
         {K::Hz, K::SinePhase, K::Zero},
         1e-3f},
        {"Sine Sync",
         185,
         SineSyncKernelForms(),
         kSineRate,
         {K::Signal, K::Hz, K::Signal, K::Signal},
         {K::Hz, K::SinePhase, K::Zero, K::Zero},
         1e-3f},
        {"Multi-Sine",
         186,
         MultiSineKernelForms(),
         kSineRate,
         {K::Signal, K::Factor, K::Signal, K::Factor, K::Signal, K::Factor, K::Signal, K::Factor},
         {K::SineInc, K::SinePhase, K::Zero, K::Zero, K::Zero, K::Zero, K::Zero},
         2e-3f},
        {"Pulse",
         187,
         PulseKernelForms(),
         kPulseRate,
         {K::Signal, K::Width},
         {K::PulseInc, K::Phase, K::Zero, K::Zero, K::Zero},
         3e-3f},
        {"Pulse FM",
         188,
         PulseFMKernelForms(),
         kPulseRate,
         {K::Signal, K::Width, K::Hz},
         {K::Hz, K::Phase, K::Zero, K::Zero, K::Zero},
         3e-3f},
        {"Pulse Sync",
         189,
         PulseSyncKernelForms(),
         kPulseRate,
         {K::Signal, K::Width, K::Hz, K::Signal, K::Signal},
         {K::Hz, K::Phase, K::Zero, K::Zero, K::Zero, K::Zero},
         3e-3f},
        {"Pulse 1-ramp",
         190,
         Pulse1RampKernelForms(),
         kPulseRate,
         {K::Hz, K::Signal, K::Width, K::Slope},
         {K::Hz, K::Phase, K::Zero},
         0.0f},
        {"Pulse 2-ramp",
         191,
         Pulse2RampKernelForms(),
         kPulseRate,
         {K::Hz, K::Signal, K::Width, K::Slope, K::Slope},
         {K::Hz, K::Phase, K::Zero, K::Zero, K::Zero},
         0.0f},
        {"Bi-Pulse",
         192,
         BiPulseKernelForms(),
         kPulseRate,
         {K::Signal, K::Width},
         {K::PulseInc, K::Phase, K::Zero},
         0.0f},
        {"Noise", 204, NoiseKernelForms(), 1.0f, {K::Signal}, {K::Zero}, 0.0f},
        {"Random",
         205,
         RandomKernelForms(),
         kPulseRate,
         {K::Signal},
         {K::Hz, K::Phase, K::Zero, K::Zero},
         0.0f},
    };
}

const int kVoiceCounts[] = {2, 3, 4, 5, 8, 9, 64};
constexpr int kFrames = 60;

// Runs `subject` in one form (or the calc form taking turns with `form`) for `voices` voices from
// the register's start; the spare lanes of every input and array hold `spare`. Answers every array
// of every real voice and the register after each frame.
std::vector<float> RunFrames(const Subject& subject, int voices, AudioRoutine form, bool alternate,
                             float spare) {
    alignas(16) float rate[4] = {subject.rate, subject.rate, subject.rate, subject.rate};
    const int lanes = (voices + 3) / 4 * 4;
    const int inputs = static_cast<int>(subject.inputs.size());
    const int arrays = static_cast<int>(subject.arrays.size());
    FakeMem m = FakeMem::Poly(voices, inputs, arrays);
    m.mem.mpScratch = rate;
    m.mem.mRateFactor = subject.rate;
    m.mem.mRandomState = kRandomStart;
    std::mt19937 rng(static_cast<std::uint32_t>(voices * 7919 + subject.type));
    for (int v = 0; v < lanes; ++v)
        for (int j = 0; j < arrays; ++j) {
            const float x = Draw(subject.arrays[static_cast<std::size_t>(j)], rng, true);
            m.Out(j, v) = v < voices ? x : spare;
        }
    std::vector<float> trace;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int v = 0; v < lanes; ++v)
            for (int k = 0; k < inputs; ++k) {
                const float x = Draw(subject.inputs[static_cast<std::size_t>(k)], rng, true);
                m.In(k, v) = v < voices ? x : spare;
            }
        const AudioRoutine routine = alternate && frame % 3 == 0 ? subject.forms->calc : form;
        routine(&m.mem);
        for (int v = 0; v < voices; ++v)
            for (int j = 0; j < arrays; ++j)
                trace.push_back(m.Out(j, v));
        trace.push_back(static_cast<float>(m.mem.mRandomState));
    }
    return trace;
}

bool SameTrace(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Bits(a[i]) != Bits(b[i]) && !(std::isnan(a[i]) && std::isnan(b[i]))) return false;
    return true;
}

class WaveKernels : public routinetest::SharedTablesFixture {};

// Every form, alone and taking turns with the calc form, with NaN in the spare lanes, equals the calc
// form run with zeros there. The inputs hold NaN, infinities and out-of-range values now and then;
// under the sanitizers every table read is checked against the tables' own allocations.
TEST_F(WaveKernels, EveryFormEqualsTheCalcForm) {
    for (const Subject& subject : Subjects())
        for (const int voices : kVoiceCounts) {
            SCOPED_TRACE(::testing::Message() << subject.name << ", " << voices << " voices");
            const std::vector<float> reference = RunFrames(subject, voices, subject.forms->calc, false, 0.0f);
            std::vector<AudioRoutine> forms{subject.forms->calc, subject.forms->any};
            if (voices <= 4) forms.push_back(subject.forms->upTo4);
            if (voices >= 5 && voices <= 8) forms.push_back(subject.forms->upTo8);
            for (const AudioRoutine form : forms)
                for (const bool alternate : {false, true})
                    ASSERT_TRUE(SameTrace(RunFrames(subject, voices, form, alternate, kNaN), reference))
                        << "alternate " << alternate;
        }
}

TEST_F(WaveKernels, EachTypeHasItsKernel) {
    const std::pair<int, const KernelForms*> types[] = {{183, SineKernelForms()},
                                                        {184, SineFMKernelForms()},
                                                        {185, SineSyncKernelForms()},
                                                        {186, MultiSineKernelForms()},
                                                        {187, PulseKernelForms()},
                                                        {188, PulseFMKernelForms()},
                                                        {189, PulseSyncKernelForms()},
                                                        {190, Pulse1RampKernelForms()},
                                                        {191, Pulse2RampKernelForms()},
                                                        {192, BiPulseKernelForms()},
                                                        {193, nullptr},
                                                        {203, nullptr},
                                                        {204, NoiseKernelForms()},
                                                        {205, RandomKernelForms()},
                                                        {206, nullptr}};
    for (const auto& [type, forms] : types) {
        routinetest::Subject s(type, 4, 1);
        EXPECT_EQ(kernels::SelectPolyphonCalcKernel(*s.module), forms ? forms->calc : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon2thru4Kernel(*s.module), forms ? forms->upTo4 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon5thru8Kernel(*s.module), forms ? forms->upTo8 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphonKernel(*s.module), forms ? forms->any : nullptr) << type;
    }
}

// Fed the same values as the plain routine (no NaN, no frequency beyond half the sample rate), every
// kernel agrees: the sine kernels interpolate from the entry below the phase where the plain
// routines take the nearest one with its own slope (a difference of the second order, up to about
// 3e-4 per partial); the corrected pulses
// divide by the reciprocal estimate (relative error 1.5 x 2^-12 in the step distances). The ramp
// pulses, Bi-Pulse and Random agree bit for bit, and Noise does where every lane is a voice (its
// kernel steps the register for the spare lanes too).
TEST_F(WaveKernels, AgreeWithThePlainRoutines) {
    for (const Subject& subject : Subjects()) {
        const AudioRoutine plain = routinetest::PolyRoutineOf(subject.type);
        ASSERT_NE(plain, nullptr) << subject.name;
        for (const int voices : {4, 5, 16, 64}) {
            if (subject.type == 204 && voices % 4 != 0) continue;
            SCOPED_TRACE(::testing::Message() << subject.name << ", " << voices << " voices");
            alignas(16) float rate[4] = {subject.rate, subject.rate, subject.rate, subject.rate};
            const int inputs = static_cast<int>(subject.inputs.size());
            const int arrays = static_cast<int>(subject.arrays.size());
            FakeMem k = FakeMem::Poly(voices, inputs, arrays), p = FakeMem::Poly(voices, inputs, arrays);
            for (FakeMem* m : {&k, &p}) {
                m->mem.mpScratch = rate;
                m->mem.mRateFactor = subject.rate;
                m->mem.mRandomState = kRandomStart;
            }
            std::mt19937 rng(static_cast<std::uint32_t>(subject.type));
            for (int v = 0; v < voices; ++v)
                for (int j = 0; j < arrays; ++j)
                    k.Out(j, v) = p.Out(j, v) = Draw(subject.arrays[static_cast<std::size_t>(j)], rng, false);
            for (int frame = 0; frame < 600; ++frame) {
                for (int v = 0; v < voices; ++v)
                    for (int i = 0; i < inputs; ++i) // Snc changes sign now and then: the sync kernels sync
                        k.In(i, v) = p.In(i, v) =
                            Draw(subject.inputs[static_cast<std::size_t>(i)], rng, false);
                subject.forms->any(&k.mem);
                plain(&p.mem);
                for (int v = 0; v < voices; ++v)
                    for (int j = 0; j < arrays; ++j) {
                        const float a = k.Out(j, v), b = p.Out(j, v);
                        if (subject.tolerance == 0.0f) {
                            ASSERT_EQ(Bits(a), Bits(b)) << "frame " << frame << " voice " << v << " array "
                                                        << j << ": " << a << " against " << b;
                        } else {
                            ASSERT_NEAR(a, b, subject.tolerance * std::fmax(1.0f, std::fabs(b)))
                                << "frame " << frame << " voice " << v << " array " << j;
                        }
                    }
                ASSERT_EQ(k.mem.mRandomState, p.mem.mRandomState) << "frame " << frame;
            }
        }
    }
}

// --- Sine kernels

// One frame of a sine kernel in its 2-4 form over four voices set up by `setup`.
template <class Setup> FakeMem& RunOnce(FakeMem& m, const KernelForms* forms, Setup setup) {
    for (int v = 0; v < 4; ++v)
        setup(m, v);
    forms->upTo4(&m.mem);
    return m;
}

TEST_F(WaveKernels, ASinePhaseOfExactly256ReadsTheLastEntryExceptInMultiSine) {
    // 128 + 128 = 256.0 is not wrapped; the table's entry 256 is 1.7484555e-7, not 0.0. Multi-Sine's
    // partial index is masked to 0, whose entry is 0.0. Amplitude 2.0 in every case.
    alignas(16) float rate[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float last = SineTable[256];
    EXPECT_EQ(last, 1.7484555e-7f);
    struct Case {
        const KernelForms* forms;
        int inputs, arrays;
        float expected;
    };
    const Case cases[] = {{SineKernelForms(), 1, 3, 2.0f * last},
                          {SineFMKernelForms(), 2, 3, 2.0f * last},
                          {SineSyncKernelForms(), 4, 4, 2.0f * last},
                          {MultiSineKernelForms(), 8, 7, 0.0f}};
    for (const Case& c : cases) {
        FakeMem m = FakeMem::Poly(4, c.inputs, c.arrays);
        m.mem.mpScratch = rate;
        RunOnce(m, c.forms, [&](FakeMem& f, int v) {
            f.Out(PhaseSlots::kRate, v) = 128.0f;
            f.Out(PhaseSlots::kPhase, v) = 128.0f;
            f.In(0, v) = 2.0f;
            if (c.inputs == 8) f.In(1, v) = 1.0f;  // F1
            if (c.inputs == 4) f.In(2, v) = -1.0f; // no sync
        });
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(m.Out(PhaseSlots::kPhase, v), 256.0f);
            EXPECT_EQ(Bits(m.Out(PeriodicSlots::kOut, v)), Bits(c.expected)) << c.inputs << " inputs";
        }
    }
}

TEST_F(WaveKernels, SineFMStepsAtMostHalfAPeriod) {
    // Slot 0 + F, times the rate vector 1.0, is the increment: beyond +-128 the phase moves by
    // exactly 128 either way; 0.0 stands (a step of -0.0, no wrap); a small downward step from 0.0
    // wraps to 256 + inc. A NaN increment gives a NaN phase that restarts at 0.0, read as entry 0.
    alignas(16) float rate[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    struct Case {
        float hz, f, phase, expected;
    };
    const Case cases[] = {{300.0f, 0.0f, 100.0f, 228.0f},  {-300.0f, 0.0f, 200.0f, 72.0f},
                          {0.0f, kInf, 10.0f, 138.0f},     {0.0f, -kInf, 10.0f, 138.0f},
                          {200.0f, -200.0f, 40.0f, 40.0f}, {0.0f, -0.5f, 0.0f, 255.5f},
                          {300.0f, 0.0f, 200.0f, 72.0f},   {0.0f, kNaN, 40.0f, 0.0f}};
    for (const Case& c : cases) {
        FakeMem m = FakeMem::Poly(4, 2, 3);
        m.mem.mpScratch = rate;
        RunOnce(m, SineFMKernelForms(), [&](FakeMem& f, int v) {
            f.Out(PhaseSlots::kRate, v) = c.hz;
            f.Out(PhaseSlots::kPhase, v) = c.phase;
            f.In(0, v) = 1.0f;
            f.In(1, v) = c.f;
        });
        for (int v = 0; v < 4; ++v)
            ASSERT_EQ(m.Out(PhaseSlots::kPhase, v), c.expected)
                << c.hz << " Hz + " << c.f << " from " << c.phase;
        EXPECT_FALSE(std::isnan(m.Out(PeriodicSlots::kOut, 0)));
    }
}

TEST_F(WaveKernels, SineSyncRestartsThePhase) {
    // Increment 10 (rate 1.0); Snc from the previous frame (held negated in slot 3 with the offset of
    // 2^-126) to the present one. The restart is 128 x (s / (s - s_prev) x inc / 128 + Ph), kept in
    // 0 .. 256: Ph <= 0 counts from the other end of the period, NaN Ph gives 0.
    alignas(16) float rate[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    constexpr float kOffset = 1.17549435e-38f;
    struct Case {
        float previousSnc, snc, ph, expected;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.0f, 10.0f},    // from exactly 0.0: fires, the whole increment after the crossing
        {-0.5f, 0.5f, 0.0f, 5.0f},    // half the frame after the crossing
        {-0.5f, 0.5f, 1.0f, 133.0f},  // half a period on
        {-0.5f, 0.5f, -1.0f, 133.0f}, // -1 is the same point of the period
        {-0.5f, 0.5f, 3.0f, 256.0f},  // beyond 2 half periods: 256
        {-0.5f, 0.5f, -3.0f, 0.0f},   // below -2: 0
        {-0.5f, 0.5f, kNaN, 0.0f},    // NaN: 0
        {-0.5f, 0.0f, 0.0f, 60.0f},   // up to exactly 0.0: no sync (the phase 50 + 10 runs on)
        {0.5f, 0.5f, 0.0f, 60.0f},    // staying above: no sync
    };
    for (const Case& c : cases) {
        FakeMem m = FakeMem::Poly(4, 4, 4);
        m.mem.mpScratch = rate;
        RunOnce(m, SineSyncKernelForms(), [&](FakeMem& f, int v) {
            f.Out(PhaseSlots::kRate, v) = 10.0f;
            f.Out(PhaseSlots::kPhase, v) = 50.0f;
            f.Out(BiasedSyncSlots::kSyncMemory, v) = -(c.previousSnc - kOffset);
            f.In(0, v) = 1.0f;
            f.In(2, v) = c.snc;
            f.In(3, v) = c.ph;
        });
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(m.Out(PhaseSlots::kPhase, v), c.expected, 1e-4f) << c.previousSnc << " to " << c.snc;
            EXPECT_EQ(m.Out(BiasedSyncSlots::kSyncMemory, v), -(c.snc - kOffset));
        }
    }
}

TEST_F(WaveKernels, SineTableReadsStayInsideTheTablesWhateverThePhase) {
    // Phases and increments far outside 0 .. 256, NaN and infinities: the reads are checked by the
    // sanitizers against the table's own allocation (257 pairs). From a phase inside 0 .. 256
    // or NaN, Sine FM and Sine Sync end every frame with a phase inside 0 .. 256.
    alignas(16) float rate[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float phases[] = {kNaN, kInf, -kInf, -1e30f, 1e30f, -0.5f, 256.5f, 70000.0f, -70000.0f, 255.99998f};
    const float factors[] = {kNaN, kInf, -kInf, 1e6f, -1e6f, 130.0f, -1.0f, 0.0f};
    const KernelForms* forms[] = {SineKernelForms(), SineFMKernelForms(), SineSyncKernelForms(),
                                  MultiSineKernelForms()};
    for (const KernelForms* form : forms)
        for (const float phase : phases)
            for (const float factor : factors) {
                FakeMem m = FakeMem::Poly(4, 8, 7);
                m.mem.mpScratch = rate;
                for (int v = 0; v < 4; ++v) {
                    m.Out(PhaseSlots::kPhase, v) = phase;
                    m.Out(PhaseSlots::kRate, v) = v == 0 ? 0.0f : factor;
                    for (int i = 0; i < 8; ++i)
                        m.In(i, v) = factor;
                    m.In(2, v) = v % 2 == 0 ? 1.0f : factor; // Snc rises in some lanes
                }
                for (int frame = 0; frame < 3; ++frame)
                    form->calc(&m.mem);
                const bool inRange = std::isnan(phase) || (phase >= 0.0f && phase <= 256.0f);
                if (inRange && (form == SineFMKernelForms() || form == SineSyncKernelForms()))
                    for (int v = 0; v < 4; ++v) {
                        const float p = m.Out(PhaseSlots::kPhase, v);
                        EXPECT_TRUE(p >= 0.0f && p <= 256.0f) << phase << ", " << factor << ": " << p;
                    }
            }
}

TEST_F(WaveKernels, MultiSinePartialsFollowTheFundamental) {
    // F1 = 1 gives the Sine kernel's value at the same phase; F2 = 0 is silent; F3 = 2 runs two
    // periods per period (masked index); F4 = -1 runs backwards: the negated F1 partial.
    alignas(16) float rate[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FakeMem multi = FakeMem::Poly(4, 8, 7), sine = FakeMem::Poly(4, 1, 3), twice = FakeMem::Poly(4, 1, 3);
    multi.mem.mpScratch = sine.mem.mpScratch = twice.mem.mpScratch = rate;
    const float factors[] = {1.0f, 0.0f, 2.0f, -1.0f};
    for (int v = 0; v < 4; ++v) {
        const float inc = 3.7f + static_cast<float>(v);
        multi.Out(PhaseSlots::kRate, v) = sine.Out(PhaseSlots::kRate, v) = inc;
        twice.Out(PhaseSlots::kRate, v) = 2.0f * inc;
        for (int k = 0; k < 4; ++k) {
            multi.In(2 * k, v) = 1.0f;
            multi.In(2 * k + 1, v) = factors[k];
        }
        sine.In(0, v) = twice.In(0, v) = 1.0f;
    }
    for (int frame = 0; frame < 200; ++frame) {
        MultiSineKernelForms()->upTo4(&multi.mem);
        SineKernelForms()->upTo4(&sine.mem);
        SineKernelForms()->upTo4(&twice.mem);
        for (int v = 0; v < 4; ++v) {
            const float s1 = multi.Out(MultiSineSlots::kPartial1, v);
            ASSERT_EQ(Bits(s1), Bits(sine.Out(PeriodicSlots::kOut, v))) << frame;
            ASSERT_EQ(multi.Out(MultiSineSlots::kPartial1 + 1, v), 0.0f);
            ASSERT_NEAR(multi.Out(MultiSineSlots::kPartial1 + 2, v), twice.Out(PeriodicSlots::kOut, v),
                        1e-4f);
            ASSERT_NEAR(multi.Out(MultiSineSlots::kPartial1 + 3, v), -s1, 1e-3f); // read from the other side
            const float sum = ((s1 + multi.Out(4, v)) + multi.Out(5, v)) + multi.Out(6, v);
            ASSERT_EQ(Bits(multi.Out(PeriodicSlots::kOut, v)), Bits(sum));
        }
    }
}

// --- Pulse kernels

TEST_F(WaveKernels, PulseWidthBeyondOneActsAsOne) {
    // W = 1.5 runs exactly as W = 1.0, W = -3.0 exactly as -1.0, in Pulse, Pulse FM and Pulse Sync.
    alignas(16) float rate[4] = {kPulseRate, kPulseRate, kPulseRate, kPulseRate};
    struct Case {
        const KernelForms* forms;
        int inputs, arrays;
        float slot0;
    };
    const Case cases[] = {{PulseKernelForms(), 2, 4, 0.02f},
                          {PulseFMKernelForms(), 3, 4, 441.0f},
                          {PulseSyncKernelForms(), 5, 5, 441.0f}};
    for (const Case& c : cases)
        for (const auto& [w, same] :
             {std::pair{1.5f, 1.0f}, std::pair{-3.0f, -1.0f}, std::pair{7.0f, 1.0f}}) {
            FakeMem a = FakeMem::Poly(4, c.inputs, c.arrays), b = FakeMem::Poly(4, c.inputs, c.arrays);
            a.mem.mpScratch = b.mem.mpScratch = rate;
            for (int v = 0; v < 4; ++v) {
                a.Out(PhaseSlots::kRate, v) = b.Out(PhaseSlots::kRate, v) =
                    c.slot0 * static_cast<float>(v + 1);
                a.In(0, v) = b.In(0, v) = 1.0f;
                a.In(1, v) = w;
                b.In(1, v) = same;
            }
            for (int frame = 0; frame < 300; ++frame) {
                if (c.inputs == 5)
                    for (int v = 0; v < 4; ++v)
                        a.In(3, v) = b.In(3, v) = frame % 37 == 0 ? 1.0f : -1.0f; // Snc
                c.forms->upTo4(&a.mem);
                c.forms->upTo4(&b.mem);
                for (int v = 0; v < 4; ++v)
                    ASSERT_EQ(Bits(a.Out(PeriodicSlots::kOut, v)), Bits(b.Out(PeriodicSlots::kOut, v)))
                        << w << ", frame " << frame;
            }
            // The naive level is 0 at every phase and the corrections of the two coinciding steps
            // cancel up to rounding.
            EXPECT_NEAR(a.Out(PeriodicSlots::kOut, 1), 0.0f, 1e-3f) << w;
        }
}

TEST_F(WaveKernels, PulseEdgeValues) {
    // Increment 0.0 (no pitch yet), W 0: level +1, no correction; the output stage gives 1.2062726 A
    // at the first frame and A from the second. A phase sum of exactly 1.0 wraps to -1.0, where the
    // fall's correction is -1 (the middle of the step): y = w.
    FakeMem m = FakeMem::Poly(4, 2, 4);
    m.In(0, 0) = 1.0f;
    m.In(0, 1) = m.In(0, 2) = 2.0f;
    m.Out(PhaseSlots::kPhase, 1) = 0.75f;
    m.Out(PhaseSlots::kRate, 1) = 0.25f;
    m.In(1, 1) = 0.25f; // the width point one and a half increments away
    PulseKernelForms()->upTo4(&m.mem);
    EXPECT_EQ(m.Out(PeriodicSlots::kOut, 0), 1.2062726f);
    EXPECT_EQ(m.Out(PhaseSlots::kPhase, 1), -1.0f);
    EXPECT_EQ(m.Out(EmphasisSlots::kEmphasis, 1), 1.2062726f * 0.25f);
    EXPECT_EQ(m.Out(PeriodicSlots::kOut, 2), 2.0f * 1.2062726f);
    PulseKernelForms()->upTo4(&m.mem);
    EXPECT_NEAR(m.Out(PeriodicSlots::kOut, 0), 1.0f, 1e-6f);
}

TEST_F(WaveKernels, PulseFMFallsSilentAtHalfTheSampleRate) {
    // |inc| >= 1.0 (or NaN): phase 0.0, Out = -0.171 x previous v x A for one frame, then 0.0; with
    // the increment back below 1.0 the oscillator runs on from phase 0.0.
    alignas(16) float rate[4] = {kPulseRate, kPulseRate, kPulseRate, kPulseRate};
    const float highs[] = {22050.0f, -22050.0f, 40000.0f, kNaN};
    FakeMem m = FakeMem::Poly(4, 3, 4);
    m.mem.mpScratch = rate;
    for (int v = 0; v < 4; ++v) {
        m.Out(PhaseSlots::kRate, v) = 300.0f;
        m.In(0, v) = 1.0f;
    }
    for (int frame = 0; frame < 10; ++frame)
        PulseFMKernelForms()->upTo4(&m.mem);
    float previous[4];
    for (int v = 0; v < 4; ++v) {
        previous[v] = m.Out(EmphasisSlots::kEmphasis, v);
        m.In(2, v) = highs[v] - 300.0f;
    }
    PulseFMKernelForms()->upTo4(&m.mem);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(m.Out(PhaseSlots::kPhase, v), 0.0f) << v;
        EXPECT_EQ(m.Out(PeriodicSlots::kOut, v), -0.171f * previous[v]) << v;
    }
    PulseFMKernelForms()->upTo4(&m.mem);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(m.Out(PeriodicSlots::kOut, v), 0.0f) << v;
    for (int v = 0; v < 4; ++v)
        m.In(2, v) = 0.0f;
    PulseFMKernelForms()->upTo4(&m.mem);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(m.Out(PhaseSlots::kPhase, v), 300.0f * kPulseRate) << v;
}

TEST_F(WaveKernels, PulseSyncEdges) {
    // Snc from 0.0 to above syncs; from below to exactly 0.0 does not; staying above does not. Ph 1.0
    // with the whole frame after the crossing clamps to 1.0; NaN Ph gives 1.0; with increment 0.0 the
    // phase becomes Ph exactly.
    alignas(16) float rate[4] = {0.01f, 0.01f, 0.01f, 0.01f};
    struct Case {
        float hz, previous, snc, ph, expected;
    };
    const Case cases[] = {{10.0f, 0.0f, 0.5f, 1.0f, 1.0f},  {10.0f, -0.5f, 0.0f, 1.0f, -0.4f},
                          {10.0f, 0.5f, 0.5f, 1.0f, -0.4f}, {10.0f, 0.0f, 0.5f, kNaN, 1.0f},
                          {0.0f, -0.5f, 0.5f, 0.3f, 0.3f},  {0.0f, -0.5f, 0.5f, -7.0f, -1.0f}};
    for (const Case& c : cases) {
        FakeMem m = FakeMem::Poly(4, 5, 5);
        m.mem.mpScratch = rate;
        RunOnce(m, PulseSyncKernelForms(), [&](FakeMem& f, int v) {
            f.Out(PhaseSlots::kRate, v) = c.hz;
            f.Out(PhaseSlots::kPhase, v) = -0.5f;
            f.Out(PlainSyncSlots::kPreviousSync, v) = c.previous;
            f.In(0, v) = 1.0f;
            f.In(3, v) = c.snc;
            f.In(4, v) = c.ph;
        });
        for (int v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(m.Out(PhaseSlots::kPhase, v), c.expected) << c.previous << " to " << c.snc;
            EXPECT_EQ(m.Out(PlainSyncSlots::kPreviousSync, v), c.snc);
        }
    }
}

TEST_F(WaveKernels, RampPulses) {
    // Pulse 1-ramp with Slp 1.0 and W 0.0 is a sawtooth: Out = p x A at every frame. Pulse 2-ramp
    // rises by inc x Up up to the width point, falls by inc x Dn after it, stops at the rails, and its
    // direction slot stays 0.0. An increment beyond 2.0 holds the phase at 1.0.
    alignas(16) float rate[4] = {kPulseRate, kPulseRate, kPulseRate, kPulseRate};
    FakeMem one = FakeMem::Poly(4, 4, 3), two = FakeMem::Poly(4, 5, 5);
    one.mem.mpScratch = two.mem.mpScratch = rate;
    float lowest = 1.0f, highest = -1.0f;
    for (int v = 0; v < 4; ++v) {
        one.Out(PhaseSlots::kRate, v) = two.Out(PhaseSlots::kRate, v) =
            1000.0f + 500.0f * static_cast<float>(v);
        one.In(1, v) = two.In(1, v) = 0.5f; // A
        one.In(3, v) = 1.0f;                // Slp
        two.In(3, v) = 4.0f;                // Up
        two.In(4, v) = 3.0f;                // Dn
    }
    two.In(0, 3) = 100000.0f; // F: an increment beyond 2.0
    for (int frame = 0; frame < 500; ++frame) {
        std::vector<float> level(4);
        for (int v = 0; v < 4; ++v)
            level[static_cast<std::size_t>(v)] = two.Out(Pulse2RampSlots::kLevel, v);
        Pulse1RampKernelForms()->upTo4(&one.mem);
        Pulse2RampKernelForms()->upTo4(&two.mem);
        for (int v = 0; v < 4; ++v) {
            const float p = one.Out(PhaseSlots::kPhase, v);
            ASSERT_EQ(one.Out(PeriodicSlots::kOut, v), p * 0.5f) << frame;
            lowest = std::fmin(lowest, p);
            highest = std::fmax(highest, p);
            ASSERT_EQ(two.Out(Pulse2RampSlots::kDirection, v), 0.0f);
            if (v == 3) {
                ASSERT_EQ(two.Out(PhaseSlots::kPhase, v), 1.0f);
                continue;
            }
            const float inc = (0.0f + two.Out(PhaseSlots::kRate, v)) * kPulseRate;
            const float q = two.Out(PhaseSlots::kPhase, v);
            const float before = level[static_cast<std::size_t>(v)];
            const float expected =
                q > 0.0f ? std::fmax(inc * -3.0f + before, -1.0f) : std::fmin(inc * 4.0f + before, 1.0f);
            ASSERT_EQ(two.Out(Pulse2RampSlots::kLevel, v), expected) << frame;
            ASSERT_EQ(two.Out(Pulse2RampSlots::kOut, v), expected * 0.5f);
        }
    }
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
}

TEST_F(WaveKernels, Pulse1RampLimitsOnEdgeValues) {
    // The phase stands (F and the frequency -0.0): phases beyond the rails wrap by 2.0 and are held
    // within -1.0 .. 1.0; y = (p + W) Slp is limited to the rails, a NaN and a negative zero
    // passing as they are. A = 1.0.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float phase, w, slope, phaseAfter, out;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 4.0f, 0.5f, 1.0f},     {-0.5f, 0.0f, 4.0f, -0.5f, -1.0f},
        {0.25f, 0.25f, 1.0f, 0.25f, 0.5f},  {0.5f, nan, 1.0f, 0.5f, nan},
        {-0.0f, -0.0f, 1.0f, -0.0f, -0.0f}, {0.5f, 0.0f, inf, 0.5f, 1.0f},
        {0.5f, 0.0f, -inf, 0.5f, -1.0f},    {3.0f, 0.0f, 0.5f, 1.0f, 0.5f},
        {-3.5f, 0.0f, 1.0f, -1.0f, -1.0f},  {1.5f, 0.0f, 1.0f, -0.5f, -0.5f},
        {nan, 0.0f, 1.0f, nan, nan},
    };
    const auto same = [](float a, float b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); };
    alignas(16) float rate[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const Case& c : cases) {
        FakeMem m = FakeMem::Poly(4, 4, 3);
        m.mem.mpScratch = rate;
        RunOnce(m, Pulse1RampKernelForms(), [&](FakeMem& f, int v) {
            f.Out(PhaseSlots::kRate, v) = -0.0f;
            f.Out(PhaseSlots::kPhase, v) = c.phase;
            f.In(0, v) = -0.0f;
            f.In(1, v) = 1.0f;
            f.In(2, v) = c.w;
            f.In(3, v) = c.slope;
        });
        EXPECT_TRUE(same(m.Out(PhaseSlots::kPhase, 0), c.phaseAfter))
            << c.phase << ": " << m.Out(PhaseSlots::kPhase, 0);
        EXPECT_TRUE(same(m.Out(PeriodicSlots::kOut, 0), c.out))
            << c.phase << ", W " << c.w << ", Slp " << c.slope << ": " << m.Out(PeriodicSlots::kOut, 0);
    }
}

TEST_F(WaveKernels, BiPulseLevels) {
    // Phase sums of exactly 0.0, 1.0 (wrapped to -1.0) and 0.5, at widths 0, 1 and -1, A = 2.
    struct Case {
        float phase, inc, w, expected;
    };
    const Case cases[] = {
        {-0.25f, 0.25f, 0.0f, 2.0f}, {0.5f, 0.5f, 0.0f, -2.0f},   {0.25f, 0.25f, 0.0f, 2.0f},
        {-0.25f, 0.25f, 1.0f, 2.0f}, {0.25f, 0.25f, 1.0f, 0.0f},  {0.5f, 0.5f, 1.0f, 0.0f},
        {-0.75f, 0.0f, 0.5f, 0.0f},  {-0.25f, 0.0f, 0.5f, -2.0f}, {0.5f, 0.5f, -1.0f, -2.0f}};
    for (const Case& c : cases) {
        FakeMem m = FakeMem::Poly(4, 2, 3);
        RunOnce(m, BiPulseKernelForms(), [&](FakeMem& f, int v) {
            f.Out(PhaseSlots::kPhase, v) = c.phase;
            f.Out(PhaseSlots::kRate, v) = c.inc;
            f.In(0, v) = 2.0f;
            f.In(1, v) = c.w;
        });
        EXPECT_EQ(m.Out(PeriodicSlots::kOut, 0), c.expected) << c.phase << " + " << c.inc << ", W " << c.w;
    }
}

// --- Noise and Random, on the register the voice memory starts with

TEST_F(WaveKernels, NoiseAndRandomDrawFromTheRegistersStart) {
    proctest::Structure s(8);
    TSModul* noise = s.Add(MT_Noise);
    TSModul* random = s.Add(MT_Random);
    ASSERT_EQ(noise->mpMem->mNumVoices, 8);
    FakeMem n = FakeMem::Poly(8, 1, 1);
    n.mem.mRandomState = noise->mpMem->mRandomState;
    for (int v = 0; v < 8; ++v)
        n.In(0, v) = 1.0f;
    NoiseKernelForms()->upTo8(&n.mem);
    const int bits[] = {0, 1, 0, 0, 0, 0, 0, 1};
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(n.Out(NoiseSlots::kOut, v), bits[v] == 1 ? 0.5f : -0.5f) << v;

    // Random: voice 1 wraps on every frame (increment 2.0); the others never.
    alignas(16) float rate[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FakeMem r = FakeMem::Poly(4, 1, 4);
    r.mem.mpScratch = rate;
    r.mem.mRandomState = random->mpMem->mRandomState;
    r.Out(PhaseSlots::kRate, 1) = 2.0f;
    for (int v = 0; v < 4; ++v)
        r.In(0, v) = 2.0f;
    for (const int draw : {33027, 49281, 24640, 12320}) {
        RandomKernelForms()->upTo4(&r.mem);
        const float held = static_cast<float>(draw) * 3.0518e-05f + -1.0f;
        EXPECT_EQ(r.Out(RandomSlots::kHeld, 1), held) << draw;
        EXPECT_EQ(r.Out(RandomSlots::kOut, 1), 2.0f * held);
        EXPECT_EQ(r.Out(RandomSlots::kOut, 0), 0.0f);
    }
    EXPECT_NEAR(r.Out(RandomSlots::kHeld, 1), -0.6240183f, 1e-6f);
}

TEST_F(WaveKernels, ANewLayoutRestartsTheNoiseRegister) {
    // Whether the voice count changes with the audio stopped or while it runs (the new memory handed
    // over between blocks), the register starts again from its seed.
    for (const bool running : {false, true}) {
        proctest::Structure s(4);
        TSModul* noise = s.Add(MT_Noise);
        TSModul* out = s.Add(MT_AudioOut);
        proctest::Structure::Connect(noise, 0, out, 0);
        noise->SetAlwaysActive(1);
        s.Update();
        ASSERT_NE(noise->mpMem->mppOut, nullptr);
        NoiseKernelForms()->upTo4(noise->mpMem);
        ASSERT_NE(noise->mpMem->mRandomState, kRandomStart);
        s.processing.running = running;
        s.top->mpInstr->mVoices = 8;
        s.top->RecreateVoiceMemoryInTree(8, s.top->mpInstr);
        s.Update();
        EXPECT_EQ(noise->mpMem->mNumVoices, 8) << running;
        EXPECT_EQ(noise->mpMem->mRandomState, kRandomStart) << running;
    }
}

// --- Renders for the independent check after the test program (fundamental at pitch 69, and the
// recurrence of the sine): five voices through the pitch event routines with the types' own rate
// factors, 44.1 kHz, A = 1, the any-count form; every voice gives the same samples.

void RenderAtPitch69(const char* name, int type, const KernelForms* forms, int inputs, int arrays,
                     EventRoutine pitch, int out) {
    constexpr int kFrames = 1 << 16;
    FakeMem m = FakeMem::Poly(5, inputs, arrays);
    m.mem.mRateFactor = ComputeRateCoefficient(type, RateContext{}, 1.0f, 0.0f);
    alignas(16) float rate[4] = {m.mem.mRateFactor, m.mem.mRateFactor, m.mem.mRateFactor, m.mem.mRateFactor};
    m.mem.mpScratch = rate;
    for (int v = 0; v < 5; ++v) {
        m.In(0, v) = 1.0f;
        pitch(&m.mem, v, 69.0f);
    }
    std::vector<float> samples(kFrames);
    for (float& s : samples) {
        forms->any(&m.mem);
        s = m.Out(out, 0);
        for (int v = 1; v < 5; ++v)
            ASSERT_EQ(Bits(m.Out(out, v)), Bits(s));
    }
    EXPECT_TRUE(rendertest::WriteRender(name, samples,
                                        {{"type", type},
                                         {"rate", m.mem.mRateFactor},
                                         {"increment", m.Out(PhaseSlots::kRate, 0)},
                                         {"samplerate", 44100}}));
}

TEST_F(WaveKernels, RendersAtPitch69) {
    RenderAtPitch69("sinekernel69", 183, SineKernelForms(), 1, 3, &PitchToSineIncrementEvent,
                    PeriodicSlots::kOut);
    RenderAtPitch69("pulsekernel69", 187, PulseKernelForms(), 2, 4, &PitchToIncrementEvent,
                    PeriodicSlots::kOut);
    RenderAtPitch69("trianglekernel69", 175, TriangleKernelForms(), 1, 4, &PitchToTriIncrementEvent,
                    PeriodicSlots::kOut);
}

} // namespace wavekerneltest
