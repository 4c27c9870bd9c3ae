// The oscillator kernels: every form bit-identical to the others and to a one-lane model in the
// kernels' order of operations, also when the form changes between frames; the wrap values; and
// agreement with the plain polyphonic routine within the reciprocal estimate's error.
#include "KernelSelection.h"
#include "OscillatorEvents.h"
#include "OscillatorKernels.h"
#include "OscillatorState.h"
#include "RenderOutput_test.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace osckerneltest {

using routinetest::Bits;
using routinetest::FakeMem;
using S = EmphasisSlots;

float Rcp(float x) {
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}

// One voice of the sawtooth kernel, in its order of operations.
struct SawModel {
    float phase = 0.0f;
    float previous = 0.0f;
    float Step(float inc, float a) {
        float p = phase + inc;
        if (p >= 1.0f)
            p = p - 2.0f;
        else if (p <= -1.0f)
            p = p + 2.0f;
        phase = p;
        const float t = (1.0f - std::fabs(p)) * Rcp(inc);
        float y = p;
        if (t < 1.0f) {
            const float c = (t - 1.0f) * (t - 1.0f);
            y = std::signbit(p) ? p + c : p - c;
        }
        const float shaped = 1.2062726f * y;
        const float out = (shaped + -0.171f * previous) * a;
        previous = shaped;
        return out;
    }
};

bool SameBits(float a, float b) {
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

// Increments and amplitudes per voice, with the values that matter: 0.0 (the phase stands), a
// negative zero, an increment of 1.0 and more, NaN and infinite amplitudes; lanes beyond the voice
// count hold NaN in the input.
struct SawInputs {
    std::vector<float> inc, a;
    SawInputs(int lanes, int voices, std::uint32_t seed) : inc(lanes), a(lanes) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> rate(0.0f, 0.3f), amp(-2.0f, 2.0f);
        const float incs[] = {0.0f, -0.0f, 1.0f, 1.5f, 0.5f};
        const float amps[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              -0.0f};
        for (int v = 0; v < lanes; ++v) {
            const std::uint32_t r = rng();
            inc[static_cast<std::size_t>(v)] = r % 8 == 0 ? incs[(r / 8) % 5] : rate(rng);
            a[static_cast<std::size_t>(v)] = v >= voices   ? std::numeric_limits<float>::quiet_NaN()
                                             : r % 11 == 0 ? amps[(r / 11) % 3]
                                                           : amp(rng);
        }
    }
};

const int kVoiceCounts[] = {2, 3, 4, 5, 8, 9, 16, 64, 1024};
constexpr int kFrames = 40;

TEST(OscillatorKernels, SawtoothFormsEqualTheOneLaneModelAcrossFormChanges) {
    const KernelForms* forms = SawtoothKernelForms();
    for (const int voices : kVoiceCounts) {
        const int lanes = (voices + 3) / 4 * 4;
        const SawInputs in(lanes, voices, static_cast<std::uint32_t>(voices));
        std::vector<AudioRoutine> chain{forms->any};
        if (voices <= 4) chain.push_back(forms->upTo4);
        if (voices >= 5 && voices <= 8) chain.push_back(forms->upTo8);
        // Each run: the calc form alone, a chain form alone, and the two taking turns (the CPU-load
        // measurement switched on and off mid-note).
        for (int run = 0; run < 3; ++run) {
            for (AudioRoutine other : chain) {
                FakeMem m = FakeMem::Poly(voices, 1, 4);
                std::vector<SawModel> model(static_cast<std::size_t>(voices));
                for (int v = 0; v < lanes; ++v) {
                    m.In(0, v) = in.a[static_cast<std::size_t>(v)];
                    m.Out(S::kRate, v) = in.inc[static_cast<std::size_t>(v)];
                }
                for (int frame = 0; frame < kFrames; ++frame) {
                    const AudioRoutine routine = run == 0   ? forms->calc
                                                 : run == 1 ? other
                                                            : (frame % 3 == 0 ? forms->calc : other);
                    routine(&m.mem);
                    for (int v = 0; v < voices; ++v) {
                        const std::size_t i = static_cast<std::size_t>(v);
                        const float expected = model[i].Step(in.inc[i], in.a[i]);
                        ASSERT_TRUE(SameBits(m.Out(S::kOut, v), expected))
                            << voices << " voices, run " << run << ", frame " << frame << ", voice " << v
                            << ": " << m.Out(S::kOut, v) << " against " << expected;
                        ASSERT_EQ(Bits(m.Out(S::kPhase, v)), Bits(model[i].phase));
                    }
                }
            }
        }
    }
}

TEST(OscillatorKernels, SawtoothWrapValues) {
    FakeMem m = FakeMem::Poly(4, 1, 4);
    const float phases[] = {0.75f, -0.75f, 0.5f, 0.25f};
    const float incs[] = {0.25f, -0.25f, 0.0f, 0.5f};
    for (int v = 0; v < 4; ++v) {
        m.In(0, v) = 1.0f;
        m.Out(S::kPhase, v) = phases[v];
        m.Out(S::kRate, v) = incs[v];
    }
    SawtoothKernelForms()->upTo4(&m.mem);
    // A sum of exactly 1.0 wraps to -1.0 and is shaped to 0.0; exactly -1.0 wraps to 1.0 (shaped to
    // 0.0 from above as well).
    EXPECT_EQ(m.Out(S::kPhase, 0), -1.0f);
    EXPECT_EQ(m.Out(S::kEmphasis, 0), 0.0f);
    EXPECT_EQ(m.Out(S::kOut, 0), 0.0f);
    EXPECT_EQ(m.Out(S::kPhase, 1), 1.0f);
    EXPECT_EQ(m.Out(S::kEmphasis, 1), 0.0f);
    // Increment 0.0: the phase stands and is not smoothed.
    EXPECT_EQ(m.Out(S::kPhase, 2), 0.5f);
    EXPECT_EQ(m.Out(S::kEmphasis, 2), 1.2062726f * 0.5f);
    // p = 0.75 after one step of 0.5: t = 0.5, shaped to 0.75 - 0.25.
    EXPECT_NEAR(m.Out(S::kEmphasis, 3), 1.2062726f * 0.5f, 1e-3f);
}

// The phase wrap on the values where a masked or blended form could go wrong: a negative zero that
// stays, sums that wrap to a zero of either sign, the bounds themselves, a sum beyond both bounds
// (wrapped once only), infinities and NaN.
TEST(OscillatorKernels, SawtoothPhaseWrapOnEdgeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float phase, inc, wrapped;
    };
    const Case cases[] = {
        {-0.0f, -0.0f, -0.0f}, {0.0f, -0.0f, 0.0f},    {0.5f, 1.5f, 0.0f},   {-0.5f, -1.5f, 0.0f},
        {0.75f, 0.25f, -1.0f}, {-0.75f, -0.25f, 1.0f}, {0.5f, 0.25f, 0.75f}, {-0.5f, -0.25f, -0.75f},
        {2.0f, 1.5f, 1.5f},    {-2.0f, -1.5f, -1.5f},  {0.25f, inf, inf},    {0.25f, -inf, -inf},
        {nan, 0.25f, nan},     {-0.0f, 0.0f, 0.0f},
    };
    const int voices = static_cast<int>(std::size(cases));
    for (const bool chainForm : {false, true}) {
        FakeMem m = FakeMem::Poly(voices, 1, 4);
        for (int v = 0; v < voices; ++v) {
            m.In(0, v) = 1.0f;
            m.Out(S::kPhase, v) = cases[v].phase;
            m.Out(S::kRate, v) = cases[v].inc;
        }
        (chainForm ? SawtoothKernelForms()->any : SawtoothKernelForms()->calc)(&m.mem);
        for (int v = 0; v < voices; ++v)
            EXPECT_TRUE(SameBits(m.Out(S::kPhase, v), cases[v].wrapped))
                << cases[v].phase << " + " << cases[v].inc << " gave " << m.Out(S::kPhase, v);
    }
}

TEST(OscillatorKernels, SawtoothAgreesWithThePlainRoutine) {
    // The plain routine divides exactly; the kernel's estimate errs by at most 1.5 x 2^-12 in t, which
    // moves the shaped value by at most 2 x that near the wrap.
    const AudioRoutine plain = routinetest::PolyRoutineOf(170);
    ASSERT_NE(plain, nullptr);
    for (const int voices : {5, 16}) {
        FakeMem k = FakeMem::Poly(voices, 1, 4), p = FakeMem::Poly(voices, 1, 4);
        for (int v = 0; v < voices; ++v) {
            k.In(0, v) = p.In(0, v) = 0.8f;
            k.Out(S::kRate, v) = p.Out(S::kRate, v) = 0.003f + 0.01f * static_cast<float>(v);
        }
        for (int frame = 0; frame < 2000; ++frame) {
            SawtoothKernelForms()->any(&k.mem);
            plain(&p.mem);
            for (int v = 0; v < voices; ++v) {
                ASSERT_EQ(k.Out(S::kPhase, v), p.Out(S::kPhase, v));
                ASSERT_NEAR(k.Out(S::kOut, v), p.Out(S::kOut, v), 2e-3f)
                    << "frame " << frame << " voice " << v;
            }
        }
    }
}

TEST(OscillatorKernels, EachTypeHasItsKernel) {
    const std::pair<int, const KernelForms*> types[] = {
        {170, SawtoothKernelForms()}, {171, SawFMKernelForms()}, {172, SawSyncKernelForms()},
        {173, SawPulseKernelForms()}, {183, SineKernelForms()},  {193, nullptr}};
    for (const auto& [type, forms] : types) {
        routinetest::Subject s(type, 4, 1);
        EXPECT_EQ(kernels::SelectPolyphonCalcKernel(*s.module), forms ? forms->calc : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon2thru4Kernel(*s.module), forms ? forms->upTo4 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphon5thru8Kernel(*s.module), forms ? forms->upTo8 : nullptr) << type;
        EXPECT_EQ(kernels::SelectPolyphonKernel(*s.module), forms ? forms->any : nullptr) << type;
    }
}

// --- Saw FM and Saw Sync

// One voice of the FM and sync kernels, in their order of operations (min and max as the
// processor's: the second operand when either is NaN).
struct FmModel {
    float phase = 0.0f, previous = 0.0f, previousSync = 0.0f;
    bool sync = false;
    float Step(float frequency, float f, float a, float snc, float ph, float rate) {
        const float inc = (f + frequency) * rate;
        const bool valid = std::fabs(inc) < 1.0f;
        float p = valid ? phase + inc : 0.0f;
        if (p >= 1.0f)
            p = p - 2.0f;
        else if (p <= -1.0f)
            p = p + 2.0f;
        phase = p;
        const float t = (1.0f - std::fabs(p)) * Rcp(std::fabs(inc));
        float y = p;
        if (t < 1.0f) {
            const float c = (t - 1.0f) * (t - 1.0f);
            y = std::signbit(p) ? p + c : p - c;
        }
        if (sync) {
            if (previousSync <= 0.0f && snc > 0.0f) {
                const float frac = snc * Rcp(snc - previousSync);
                float q = inc * (frac - 0.5f) + ph;
                q = q < 1.0f ? q : 1.0f;
                q = q > -1.0f ? q : -1.0f;
                phase = q;
                y = y + frac * (q - y);
            }
            previousSync = snc;
        }
        if (!valid) y = 0.0f;
        const float shaped = 1.2062726f * y;
        const float out = (shaped + -0.171f * previous) * a;
        previous = shaped;
        return out;
    }
};

TEST(OscillatorKernels, SawFMAndSyncFormsEqualTheOneLaneModel) {
    constexpr float kRate = 2.0f / 44100.0f;
    alignas(16) float rate[4] = {kRate, kRate, kRate, kRate};
    for (const bool sync : {false, true}) {
        const KernelForms* forms = sync ? SawSyncKernelForms() : SawFMKernelForms();
        const int inputs = sync ? 4 : 2, arrays = sync ? 5 : 4;
        const int prevSlot = sync ? PlainSyncSlots::kPreviousSync : -1;
        for (const int voices : kVoiceCounts) {
            const int lanes = (voices + 3) / 4 * 4;
            std::vector<AudioRoutine> chain{forms->calc, forms->any};
            if (voices <= 4) chain.push_back(forms->upTo4);
            if (voices >= 5 && voices <= 8) chain.push_back(forms->upTo8);
            for (std::size_t form = 0; form <= chain.size(); ++form) {
                SCOPED_TRACE(testing::Message()
                             << (sync ? "Saw Sync " : "Saw FM ") << voices << " voices, form " << form);
                FakeMem m = FakeMem::Poly(voices, inputs, arrays);
                m.mem.mpScratch = rate;
                std::vector<FmModel> model(static_cast<std::size_t>(voices));
                std::mt19937 rng(static_cast<std::uint32_t>(voices));
                std::uniform_real_distribution<float> hz(50.0f, 5000.0f), signal(-1.0f, 1.0f);
                for (int v = 0; v < lanes; ++v)
                    m.Out(PhaseSlots::kRate, v) = v % 7 == 6 ? 30000.0f : hz(rng); // 30 kHz: not valid
                for (FmModel& voice : model)
                    voice.sync = sync;
                for (int frame = 0; frame < kFrames; ++frame) {
                    for (int v = 0; v < lanes; ++v) {
                        const bool spare = v >= voices;
                        const float nan = std::numeric_limits<float>::quiet_NaN();
                        m.In(0, v) = spare ? nan : (frame % 13 == 5 ? 25000.0f : 100.0f * signal(rng));
                        m.In(1, v) = spare ? nan : signal(rng);
                        if (sync) {
                            const float snc = frame % 5 == 0 ? 0.0f : signal(rng);
                            m.In(2, v) = spare ? nan : snc;
                            m.In(3, v) = spare ? nan : (frame % 11 == 0 ? nan : signal(rng));
                        }
                    }
                    // The last pass takes turns between the calc form and a chain form.
                    const AudioRoutine routine =
                        form < chain.size() ? chain[form] : (frame % 2 == 0 ? chain.front() : chain.back());
                    routine(&m.mem);
                    for (int v = 0; v < voices; ++v) {
                        FmModel& voice = model[static_cast<std::size_t>(v)];
                        const float expected =
                            voice.Step(m.Out(PhaseSlots::kRate, v), m.In(0, v), m.In(1, v),
                                       sync ? m.In(2, v) : 0.0f, sync ? m.In(3, v) : 0.0f, kRate);
                        ASSERT_TRUE(SameBits(m.Out(PeriodicSlots::kOut, v), expected))
                            << "frame " << frame << " voice " << v << ": " << m.Out(PeriodicSlots::kOut, v)
                            << " against " << expected;
                        ASSERT_TRUE(SameBits(m.Out(PhaseSlots::kPhase, v), voice.phase)) << "frame " << frame;
                        if (sync) {
                            ASSERT_EQ(Bits(m.Out(prevSlot, v)), Bits(voice.previousSync));
                        }
                    }
                }
            }
        }
    }
}

TEST(OscillatorKernels, SawSyncEdges) {
    // Snc from 0.0 to above 0.0 syncs; from below 0.0 to exactly 0.0 does not; a positive Snc that
    // stays positive syncs once. Ph 1.0 with frac 1.0 clamps the phase to 1.0.
    struct Case {
        float previous, snc;
        bool syncs;
    };
    const Case cases[] = {{0.0f, 0.5f, true}, {-0.5f, 0.0f, false}, {0.5f, 0.5f, false}, {-0.5f, 0.5f, true}};
    alignas(16) float rate[4] = {0.01f, 0.01f, 0.01f, 0.01f};
    FakeMem m = FakeMem::Poly(4, 4, 5);
    m.mem.mpScratch = rate;
    for (int v = 0; v < 4; ++v) {
        const Case& c = cases[v];
        m.Out(PhaseSlots::kRate, v) = 10.0f; // increment 0.1
        m.Out(PhaseSlots::kPhase, v) = -0.5f;
        m.Out(PlainSyncSlots::kPreviousSync, v) = c.previous;
        m.In(1, v) = 1.0f;
        m.In(2, v) = c.snc;
        m.In(3, v) = 1.0f;
    }
    SawSyncKernelForms()->upTo4(&m.mem);
    for (int v = 0; v < 4; ++v) {
        const float phase = m.Out(PhaseSlots::kPhase, v);
        if (cases[v].syncs)
            EXPECT_NEAR(phase, 1.0f, 1e-3f) << v; // Ph 1.0, moved by the crossing, clamped
        else
            EXPECT_FLOAT_EQ(phase, -0.4f) << v;
        EXPECT_EQ(m.Out(PlainSyncSlots::kPreviousSync, v), cases[v].snc);
    }
    EXPECT_EQ(m.Out(PhaseSlots::kPhase, 0), 1.0f) << "frac 1.0: clamped to exactly 1.0";
}

class OscillatorKernelRender : public routinetest::SharedTablesFixture {};

// A render for the independent check after the test program (fundamental and recurrence): five
// voices at pitch 69 through the pitch event routine, 44.1 kHz, A = 1, the any-count form; every
// voice gives the same samples.
TEST_F(OscillatorKernelRender, SawtoothAtPitch69) {
    constexpr float kSampleRate = 44100.0f;
    constexpr int kFrames = 1 << 16;
    FakeMem m = FakeMem::Poly(5, 1, 4);
    m.mem.mRateFactor = 2.0f / kSampleRate;
    for (int v = 0; v < 5; ++v) {
        m.In(0, v) = 1.0f;
        PitchToIncrementEvent(&m.mem, v, 69.0f);
    }
    std::vector<float> out(kFrames);
    for (float& s : out) {
        SawtoothKernelForms()->any(&m.mem);
        s = m.Out(S::kOut, 0);
        for (int v = 1; v < 5; ++v)
            ASSERT_EQ(Bits(m.Out(S::kOut, v)), Bits(s));
    }
    EXPECT_TRUE(rendertest::WriteRender("sawkernel69", out,
                                        {{"type", 170},
                                         {"rate", m.mem.mRateFactor},
                                         {"increment", m.Out(S::kRate, 0)},
                                         {"samplerate", kSampleRate}}));
}

} // namespace osckerneltest
