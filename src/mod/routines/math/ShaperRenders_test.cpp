// Renders of the shapers for the independent numpy checks that run after mod_tests
// (testdata/check_shaper_renders.py): the Frequency Divider on a sine, whose spectrum must peak at
// half the sine's frequency, and the Saturator 2's curve over -4 .. 4 for several settings of its
// control inputs, against a model of the curve and its parameters. Both voice forms are rendered.
#include "MathKernels.h"
#include "ModuleTypeId.h"
#include "RenderOutput_test.h"
#include "RoutineTestSupport_test.h"
#include "Saturator2Routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace shaperrenders {
namespace {

using routinetest::FakeMem;

class ShaperRenders : public routinetest::SharedTablesFixture {};

constexpr int kVoices = 3;
constexpr int kVoice = 1; // the voice the polyphonic form renders

// The Frequency Divider with C+ = C- = 2 and A = 1 on a sine of `period` samples.
TEST_F(ShaperRenders, FrequencyDividerOnASine) {
    constexpr int kPeriod = 64;
    constexpr int kFrames = 128 * kPeriod;
    for (const bool poly : {false, true}) {
        FakeMem m = poly ? FakeMem::Poly(kVoices, 4, 5) : FakeMem::Mono(4, 5);
        const int v = poly ? kVoice : 0;
        m.In(1, v) = 2.0f;
        m.In(2, v) = 2.0f;
        m.In(3, v) = 1.0f;
        const AudioRoutine routine = poly ? routinetest::PolyRoutineOf(MT_AudioFreqDivider)
                                          : routinetest::MonoRoutineOf(MT_AudioFreqDivider);
        ASSERT_NE(routine, nullptr);
        std::vector<float> out;
        for (int n = 0; n < kFrames; ++n) {
            m.In(0, v) = static_cast<float>(std::sin(2.0 * std::numbers::pi * (n + 0.5) / kPeriod));
            routine(&m.mem);
            out.push_back(m.Out(1, v));
        }
        // Not silent once running: the output swings between -A and +A.
        float low = 0.0f, high = 0.0f;
        for (float x : out) {
            low = std::min(low, x);
            high = std::max(high, x);
        }
        EXPECT_EQ(low, -1.0f) << poly;
        EXPECT_EQ(high, 1.0f) << poly;
        EXPECT_TRUE(rendertest::WriteRender(poly ? "freq_divider_poly" : "freq_divider_mono", out,
                                            {{"period", kPeriod}, {"count", 2}}));
    }
}

// The Saturator 2's curve after Reset, then "LA", "KH", "KHA" and "Offs" in that order.
TEST_F(ShaperRenders, Saturator2CurveOverMinus4To4) {
    const struct Setting {
        const char* name;
        float la, kh, kha, offs;
    } settings[] = {
        {"plain", 0.0f, 0.0f, 0.0f, 0.0f},
        {"asymmetric", 0.5f, 0.6f, -0.3f, 0.25f},
        {"hard", -0.7f, 0.9f, 1.0f, -0.5f},
        {"clamped", 1.5f, -2.0f, 0.4f, 1.0f}, // LA and KH beyond their limits
    };
    const TypeRoutines* row = FindTypeRoutines(MT_Saturator2);
    ASSERT_NE(row, nullptr);
    for (const Setting& s : settings)
        for (const bool poly : {false, true}) {
            FakeMem m =
                poly ? FakeMem::Poly(kVoices, 1, kSaturator2Slots) : FakeMem::Mono(1, kSaturator2Slots);
            const int v = poly ? kVoice : 0;
            const AudioRoutine audio = poly ? row->poly.routine : row->mono.routine;
            ASSERT_NE(audio, nullptr);
            Saturator2ResetVoice(&m.mem, v);
            Saturator2LevelEvent(&m.mem, v, s.la);
            Saturator2KneeEvent(&m.mem, v, s.kh);
            Saturator2KneeAsymEvent(&m.mem, v, s.kha);
            Saturator2OffsetEvent(&m.mem, v, s.offs);
            std::vector<float> out;
            for (int i = -400; i <= 400; ++i) {
                m.In(0, v) = static_cast<float>(i) * 0.01f;
                audio(&m.mem);
                out.push_back(m.Out(0, v));
            }
            // An input of 0 gives 0: the compensation cancels the offset's curve value.
            EXPECT_NEAR(out[400], 0.0f, 1e-6f) << s.name;
            const std::string name = std::string("saturator2_") + s.name + (poly ? "_poly" : "_mono");
            EXPECT_TRUE(rendertest::WriteRender(
                name, out, {{"la", s.la}, {"kh", s.kh}, {"kha", s.kha}, {"offs", s.offs}, {"first", -400}}));
        }
}

} // namespace
} // namespace shaperrenders
