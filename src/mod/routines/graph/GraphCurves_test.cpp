// The graph routines: which types get one, the envelope curves against a continuous model of the
// stages, the filter and equaliser curves against scipy.signal.freqz of each type's transfer
// function (testdata/make_filter_curves.py), and bad parameters.
#include "GraphCurves.h"

#include "EnvelopeState.h"
#include "ModuleTypeId.h"
#include "RoutineTestSupport_test.h"
#include "TestFolders_test.h"
#include "TickRoutineGetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace graphcurvetest {

using routinetest::FakeMem;
using routinetest::MakeModule;

constexpr int kSlots = 24;
// The envelopes' rate factor in these tests: a time of t on the axis is t / kRate samples.
constexpr double kRate = 1.0e-5;

// A one-voice (or several-voice) memory of a module of `type`, its parameter slots set by the test.
struct Curve {
    explicit Curve(int type, int voices = 1)
        : mem(voices <= 1 ? FakeMem::Mono(0, kSlots) : FakeMem::Poly(voices, 0, kSlots)),
          module(MakeModule(mem.mem, type)) {
        mem.mem.mRateFactor = static_cast<float>(kRate);
    }
    void Set(int slot, float value, int voice = 0) { mem.Out(slot, voice) = value; }
    void SetInt(int slot, std::int32_t value, int voice = 0) { ::SetInt(mem.Out(slot, voice), value); }
    // The columns the chosen routine draws; fails without a routine.
    std::vector<float> Draw(int count, int height) {
        std::vector<float> values(static_cast<std::size_t>(count), -7.0f);
        GraphRoutine routine = ChooseGraphRoutine(*module);
        EXPECT_NE(routine, nullptr) << module->mType;
        if (routine != nullptr) routine(&mem.mem, values.data(), count, height);
        return values;
    }
    FakeMem mem;
    std::unique_ptr<TSModul> module;
};

class GraphCurves : public routinetest::SharedTablesFixture {};

TEST_F(GraphCurves, TypesWithAndWithoutCurves) {
    for (const int type : {262, 270, 279, 300, 301, 311, 312, 319, 344}) {
        Curve c(type);
        EXPECT_NE(ChooseGraphRoutine(*c.module), nullptr) << type;
        Curve p(type, 4);
        EXPECT_NE(ChooseGraphRoutine(*p.module), nullptr) << type;
    }
    for (const int type : {25, 100, 320, 340, 345, 408}) {
        Curve c(type);
        EXPECT_EQ(ChooseGraphRoutine(*c.module), nullptr) << type;
    }
    // A muted or inactive module gets none.
    Curve muted(MT_ADSREnv);
    muted.module->mFlags0 = TSModul::kF0Muted;
    EXPECT_EQ(ChooseGraphRoutine(*muted.module), nullptr);
    muted.module->mFlags0 = TSModul::kF0Inactive;
    EXPECT_EQ(ChooseGraphRoutine(*muted.module), nullptr);
    // The shapers keep the view's values.
    for (const int type : {367, 368, 369, 370, 371, 405, 406, 407}) {
        Curve c(type);
        EXPECT_EQ(ChooseGraphRoutine(*c.module), &EmptyGraphRoutine) << type;
        for (const float v : c.Draw(16, 50))
            EXPECT_EQ(v, -7.0f) << type;
    }
}

// --- Envelopes. A stage of n samples is Pos(n x kRate) = (ln(n x kRate) + 6.9078) x 0.05429 wide;
// the tests choose widths and set the parameters that give them.

double SamplesFor(double width) {
    return std::exp(width / 0.05429 - 6.9078) / kRate;
}
float RateFor(double width) { // linear stages
    return static_cast<float>(1.0 / SamplesFor(width));
}
float FactorFor(double width) { // exponential stages
    return static_cast<float>(std::exp(-1.0 / SamplesFor(width)));
}

// Columns of a continuous model y(x, last) against the curve, within `tolerance` pixels.
template <class Model>
void ExpectColumns(const std::vector<float>& values, int height, Model model, double tolerance) {
    double last = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(values.size());
        EXPECT_NEAR(values[i], model(x, last) * (height - 1), tolerance) << "column " << i;
    }
}

TEST_F(GraphCurves, EnvelopeStagesAndSteps) {
    // H: a hold of 0 samples tops only the first column; 100 time units reach x = 0.62504.
    Curve h(MT_HEnv);
    h.SetInt(HoldEnvSlot::kHoldLength, 0);
    std::vector<float> curve = h.Draw(100, 101);
    EXPECT_EQ(curve[0], 100.0f);
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(curve[static_cast<std::size_t>(i)], 0.0f) << i;
    h.SetInt(HoldEnvSlot::kHoldLength, static_cast<std::int32_t>(100.0 / kRate));
    curve = h.Draw(100, 101);
    EXPECT_EQ(curve[62], 100.0f);
    EXPECT_EQ(curve[63], 0.0f);

    // D: a multiplier of 0.9 or less is a step, one of 1.0 never falls.
    for (const float m : {0.9f, 0.5f, 0.0f, -3.0f}) {
        Curve d(MT_DEnv);
        d.Set(DecayEnvSlot::kDecay, m);
        curve = d.Draw(50, 101);
        EXPECT_EQ(curve[0], 100.0f) << m;
        for (int i = 1; i < 50; ++i)
            EXPECT_EQ(curve[static_cast<std::size_t>(i)], 0.0f) << m << " " << i;
    }
    Curve flat(MT_DEnv);
    flat.Set(DecayEnvSlot::kDecay, 1.0f);
    for (const float y : flat.Draw(50, 101))
        EXPECT_GT(y, 99.9f);

    // AD with an attack increment of 0: a line that stays practically at 0.
    Curve ad(MT_ADEnv);
    ad.Set(AttackDecayEnvSlot::kAttackStep, 0.0f);
    ad.Set(AttackDecayEnvSlot::kDecay, 0.5f);
    for (const float y : ad.Draw(50, 101))
        EXPECT_LT(y, 0.011f);

    // AR with an attack wider than the view: the release start lies beyond the right edge.
    Curve ar(MT_AREnv);
    ar.Set(StageEnvSlot::kAttackStep, RateFor(1.2));
    ar.Set(StageEnvSlot::kRelease, FactorFor(0.3));
    ExpectColumns(
        ar.Draw(100, 101), 101, [](double x, double&) { return x / 1.2; }, 0.05);
}

// A release wider than 0.25 starts at the middle; the decay approaches the sustain level.
TEST_F(GraphCurves, EnvelopeReleaseStart) {
    Curve adsr(MT_ADSREnv);
    adsr.Set(StageEnvSlot::kAttackStep, RateFor(0.1));
    adsr.Set(StageEnvSlot::kDecay, FactorFor(0.1));
    adsr.Set(StageEnvSlot::kSustain, 0.5f);
    adsr.Set(StageEnvSlot::kRelease, FactorFor(0.3));
    const auto model = [](double x, double& last) {
        if (x >= 0.5) return last * std::exp(-(x - 0.5) / 0.3);
        last = x < 0.1 ? x / 0.1 : 0.5 + 0.5 * std::exp(-(x - 0.1) / 0.1);
        return last;
    };
    ExpectColumns(adsr.Draw(100, 201), 201, model, 0.1);

    // DBDSR raises its release start to one decay width after the break, ADBDSR only to the end of
    // the break: the same parameters release at 0.545 and at 0.5.
    for (const int type : {MT_DBDSREnv, MT_ADBDSREnv}) {
        Curve c(type);
        c.Set(StageEnvSlot::kAttackStep, 1.0e9f); // an attack of no width
        c.Set(BreakEnvSlot::kDecay1Step, RateFor(0.4));
        c.Set(BreakEnvSlot::kBreakpoint, 0.6f);
        c.Set(StageEnvSlot::kDecay, FactorFor(0.385));
        c.Set(StageEnvSlot::kSustain, 0.2f);
        c.Set(StageEnvSlot::kRelease, FactorFor(0.3));
        const double breakEnd = 0.4 * 0.4;
        const double r = type == MT_DBDSREnv ? breakEnd + 0.385 : 0.5;
        const auto m = [&](double x, double& last) {
            if (x >= r) return last * std::exp(-(x - r) / 0.3);
            if (type == MT_ADBDSREnv && x == 0.0) return last = 0.0; // its attack of no width
            last = x < breakEnd ? 1.0 - x / 0.4 : 0.2 + 0.4 * std::exp(-(x - breakEnd) / 0.385);
            return last;
        };
        SCOPED_TRACE(type);
        ExpectColumns(c.Draw(100, 201), 201, m, 0.1);
    }
}

// Ramps follow each other; a release wider than the space left starts at the end of the last
// ramp and does not reach 0.
TEST_F(GraphCurves, RampEnvelope) {
    Curve c(MT_Ramp4Env);
    const float levels[] = {1.0f, 0.5f, 0.8f};
    for (int j = 1; j <= 3; ++j) {
        c.Set(RampEnvSlot::Time(j), RateFor(0.2));
        c.Set(RampEnvSlot::Level(j), levels[j - 1]);
    }
    c.Set(RampEnvSlot::kReleaseStep, RateFor(0.6));
    const auto model = [](double x, double&) {
        if (x < 0.2) return x / 0.2;
        if (x < 0.4) return 1.0 - 0.5 * (x - 0.2) / 0.2;
        if (x < 0.6) return 0.5 + 0.3 * (x - 0.4) / 0.2;
        return 0.8 * (1.0 - (x - 0.6) / 0.6);
    };
    const std::vector<float> v = c.Draw(100, 101);
    ExpectColumns(v, 101, model, 0.05);
    EXPECT_GT(v.back(), 25.0f);
}

// The polyphonic form draws the voice its instrument played last (voice 0 without instrument)
// with the same curve as the monophonic form.
TEST_F(GraphCurves, PolyFormDrawsTheMonoCurve) {
    Curve mono(MT_AHDBDREnv);
    Curve poly(MT_AHDBDREnv, 3);
    const auto set = [](Curve& c, int voice, float scale) {
        c.Set(StageEnvSlot::kAttackStep, RateFor(0.1 * scale), voice);
        c.SetInt(HoldBreakEnvSlot::kHoldLength, 300, voice);
        c.Set(BreakEnvSlot::kDecay1Step, RateFor(0.2), voice);
        c.Set(BreakEnvSlot::kBreakpoint, 0.7f, voice);
        c.Set(StageEnvSlot::kDecay, FactorFor(0.2), voice);
        c.Set(StageEnvSlot::kRelease, FactorFor(0.2 * scale), voice);
    };
    set(mono, 0, 1.0f);
    set(poly, 0, 1.0f);
    set(poly, 1, 2.0f);
    EXPECT_EQ(poly.Draw(64, 80), mono.Draw(64, 80));
}

// count 0 writes nothing; height 1 puts every point at 0.
TEST_F(GraphCurves, CountAndHeightEdges) {
    for (const int type : {MT_ADSREnv, MT_Ramp6Env, MT_TwoPoleFilter, MT_PeakEQ}) {
        Curve c(type);
        c.Set(0, 0.3f);
        c.Set(StageEnvSlot::kAttackStep, 0.01f);
        c.Set(4, 0.5f);
        float guard = -7.0f;
        ChooseGraphRoutine (*c.module)(&c.mem.mem, &guard, 0, 100);
        ChooseGraphRoutine (*c.module)(&c.mem.mem, &guard, -3, 100);
        EXPECT_EQ(guard, -7.0f) << type;
        for (const float y : c.Draw(40, 1))
            EXPECT_TRUE(y == 0.0f || y == kNoPoint) << type << " " << y;
    }
}

// --- Filters against scipy.signal.freqz.

TEST_F(GraphCurves, FilterCurvesMatchTheTransferFunctions) {
    const std::string folder = testfolders::FromEnv("TESSORN_FILTER_CURVES");
    if (folder.empty()) GTEST_SKIP() << "TESSORN_FILTER_CURVES is not set: run the tests through ctest";
    std::ifstream in(folder + "/filter_curves.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int type = 0, count = 0, height = 0;
        double rf = 0.0;
        words >> type >> rf >> count >> height;
        std::vector<std::pair<int, float>> entries;
        std::string word;
        while (words >> word && word != ";") {
            const std::size_t eq = word.find('=');
            entries.emplace_back(std::stoi(word.substr(0, eq)),
                                 static_cast<float>(std::stod(word.substr(eq + 1))));
        }
        std::vector<std::string> expected;
        while (words >> word)
            expected.push_back(word);
        ASSERT_EQ(static_cast<int>(expected.size()), count) << line.substr(0, 40);
        for (const int voices : {1, 5}) {
            Curve c(type, voices);
            c.mem.mem.mRateFactor = static_cast<float>(rf);
            for (const auto& [slot, value] : entries)
                c.Set(slot, value);
            const std::vector<float> v = c.Draw(count, height);
            for (int i = 0; i < count; ++i) {
                const float got = v[static_cast<std::size_t>(i)];
                const std::string& want = expected[static_cast<std::size_t>(i)];
                if (want == "none") {
                    EXPECT_EQ(got, kNoPoint) << line.substr(0, 40) << " column " << i;
                } else if (want != "skip") {
                    EXPECT_NEAR(got, std::stod(want), 1e-3) << line.substr(0, 40) << " column " << i;
                }
            }
        }
        ++cases;
    }
    EXPECT_GE(cases, 20);
}

// The Lyndrel-7 and the ladder take their axis from the sample rate and stop at its half; Ladder
// and Ladder FM draw alike.
TEST_F(GraphCurves, SampleRateCurves) {
    Curve lyndrel(MT_Lyndrel7Filter);
    lyndrel.mem.mem.mRateFactor = 6.283f / 44100.0f;
    lyndrel.Set(2, 1000.0f);
    lyndrel.Set(3, 2.0f);
    lyndrel.Set(4, 0.5f);
    lyndrel.Set(8, 2.0f);
    lyndrel.Set(9, 0.7f);
    // Outside an ensemble the rate is 44100 Hz: w reaches 62.8 x 2000 / 44100 = 2.85 < 3.14.
    for (const float y : lyndrel.Draw(200, 101))
        EXPECT_TRUE(std::isfinite(y) && y != kNoPoint);

    std::vector<float> ladder[2];
    for (const int type : {MT_LadderFilter, MT_LadderFilterFM}) {
        Curve c(type);
        c.mem.mem.mRateFactor = type == MT_LadderFilter ? 0.001f : 0.5f;
        c.Set(8, 0.3f);
        c.Set(9, 2.0f);
        ladder[type - MT_LadderFilter] = c.Draw(200, 101);
    }
    EXPECT_EQ(ladder[0], ladder[1]);
    // A cutoff coefficient of 0 puts every column beyond the axis.
    Curve shut(MT_LadderFilter);
    for (const float y : shut.Draw(50, 101))
        EXPECT_EQ(y, kNoPoint);
}

// NaN, infinities and huge values in every parameter slot: the routines write exactly `count`
// values and read nothing outside the memory (ASan).
TEST_F(GraphCurves, BadParametersStayInside) {
    constexpr float kBad[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              3.0e38f,
                              -3.0e38f,
                              0.0f};
    for (int type = 262; type <= 319; ++type) {
        if (type > 279 && type < 300) continue;
        for (const float bad : kBad) {
            for (const int voices : {1, 4}) {
                Curve c(type, voices);
                c.mem.mem.mRateFactor = bad == 0.0f ? 1.0f : bad;
                for (int s = 0; s < kSlots; ++s)
                    c.Set(s, bad);
                std::vector<float> values(65, -7.0f);
                ChooseGraphRoutine (*c.module)(&c.mem.mem, values.data(), 64, 100);
                EXPECT_EQ(values[64], -7.0f) << type << " " << bad;
            }
        }
    }
}

} // namespace graphcurvetest
