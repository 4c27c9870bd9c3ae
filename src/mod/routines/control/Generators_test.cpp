// The audio-rate event generators: the step sequencers and the Clock Oscillator with its F and Snc
// inputs; and the step pattern of the 4-Step oscillator at a step boundary.
#include "EventDispatcher.h"
#include "Generators.h"
#include "RoutineTestSupport_test.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace generatortest {

using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::MonoRoutineOf;
using routinetest::PolyRoutineOf;
using routinetest::RecordCall;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A 6-step sequencer whose three outputs are recorded.
class SequencerTest : public ::testing::Test {
protected:
    SequencerTest() : m(FakeMem::Mono(9, 6, 3)), target(FakeMem::Mono(0, 1)) {
        module = MakeModule(m.mem, 242);
        targetModule = MakeModule(target.mem);
        for (int list = 0; list < 3; ++list)
            m.mem.AddTarget(list, &RecordCall, &target.mem);
        for (int k = 0; k < 6; ++k)
            m.In(3 + k) = 0.1f * static_cast<float>(k + 1);
        m.In(2) = 0.7f; // GA
        Calls().clear();
    }
    void Frame(float clk, float rst = 0.0f) {
        m.In(0) = clk;
        m.In(1) = rst;
        MonoRoutineOf(242)(&m.mem);
    }
    // The step levels sent on rising clocks.
    std::vector<float> Levels() const {
        std::vector<float> levels;
        for (std::size_t i = 0; i + 2 < Calls().size(); ++i)
            if (Calls()[i].value != 0.0f && Calls()[i + 1].value == 0.7f) levels.push_back(Calls()[i].value);
        return levels;
    }
    FakeMem m;
    FakeMem target;
    std::unique_ptr<TSModul> module;
    std::unique_ptr<TSModul> targetModule;
};

TEST_F(SequencerTest, WrapsFromTheLastStepToTheFirstAndSendsLevelGateAndNumber) {
    Frame(0.0f); // a low clock before any rise sends nothing
    EXPECT_TRUE(Calls().empty());
    Frame(1.0f);
    EXPECT_EQ(Calls(),
              (std::vector<Call>{{&target.mem, 0, 0.1f}, {&target.mem, 0, 0.7f}, {&target.mem, 0, 1.0f}}));
    Frame(1.0f); // staying high plays nothing
    EXPECT_EQ(Calls().size(), 3u);
    Frame(0.0f); // the fall sends the gate 0.0 once
    Frame(kNaN); // a NaN clock counts as low
    EXPECT_EQ(Calls().back(), (Call{&target.mem, 0, 0.0f}));
    EXPECT_EQ(Calls().size(), 4u);
    for (int i = 0; i < 6; ++i) {
        Frame(1.0f);
        Frame(0.0f);
    }
    EXPECT_EQ(Levels(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.1f}));
}

TEST_F(SequencerTest, ResetAndClockRisingTogetherPlayTheFirstStep) {
    Frame(1.0f);
    Frame(0.0f);
    Frame(1.0f);
    Frame(0.0f);
    Frame(1.0f, 1.0f);
    EXPECT_EQ(Levels(), (std::vector<float>{0.1f, 0.2f, 0.1f}));
    // A reset that stays high does not reset again.
    Frame(0.0f, 1.0f);
    Frame(1.0f, 1.0f);
    EXPECT_EQ(Levels().back(), 0.2f);
}

// A reset pulse while the clock holds still (high or low) plays nothing then, and the next rising
// clock plays the first step.
TEST_F(SequencerTest, AResetWhileTheClockHoldsStillTakesEffectAtTheNextRise) {
    struct Hold {
        const char* what;
        float clock;
    };
    for (const Hold& hold : {Hold{"clock high", 1.0f}, Hold{"clock low", 0.0f}}) {
        SCOPED_TRACE(hold.what);
        for (int i = 0; i < 3; ++i) { // to step 4
            Frame(1.0f);
            Frame(0.0f);
        }
        Frame(hold.clock);
        Calls().clear();
        Frame(hold.clock, 1.0f);
        Frame(hold.clock, 1.0f);
        Frame(hold.clock, 0.0f);
        EXPECT_TRUE(Calls().empty());
        Frame(0.0f);
        Frame(1.0f);
        Frame(0.0f);
        Frame(1.0f);
        EXPECT_EQ(Levels(), (std::vector<float>{0.1f, 0.2f}));
        Frame(0.0f);
        Calls().clear();
    }
}

TEST_F(SequencerTest, AnIndexOutsideTheStepsPlaysTheFirstStep) {
    for (std::int32_t index : {-5, 0, 2, 9, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        Calls().clear();
        SetInt(m.Out(5), index);
        Frame(1.0f);
        Frame(0.0f);
        EXPECT_EQ(Levels(), (std::vector<float>{0.1f}));
    }
}

TEST(ClockOscillator, SendsAAtEachPeriodAndZeroOncePastW) {
    struct Case {
        float w;
        bool sendsZero;
    };
    // W >= 1 (and NaN) never sends 0.0, in either voice form: the last voice of a polyphonic module
    // runs, the others stay at rest.
    for (const Case c : {Case{0.0f, true}, Case{1.0f, false}, Case{5.0f, false}, Case{kNaN, false}})
        for (const int voices : {1, 3}) {
            SCOPED_TRACE(c.w);
            SCOPED_TRACE(voices);
            const int v = voices - 1;
            FakeMem m = voices == 1 ? FakeMem::Mono(2, 3, 1) : FakeMem::Poly(voices, 2, 3, 1);
            FakeMem target = voices == 1 ? FakeMem::Mono(0, 1) : FakeMem::Poly(voices, 0, 1);
            auto module = MakeModule(m.mem, 241);
            auto targetModule = MakeModule(target.mem);
            m.mem.AddTarget(0, &RecordCall, &target.mem);
            m.mem.mRateFactor = 2.0f / 100.0f;
            m.In(0, v) = c.w;
            m.In(1, v) = 0.8f;
            // 0.2 per frame: a period of 10 frames
            if (voices == 1)
                MonoClockOscFreqEvent(&m.mem, 0, 10.0f);
            else
                ClockFreqEvent(&m.mem, v, 10.0f);
            Calls().clear();
            for (int i = 0; i < 35; ++i) // A at about frames 6, 16, 26; 0.0 five frames later
                (voices == 1 ? MonoRoutineOf(241) : PolyRoutineOf(241))(&m.mem);
            int as = 0, zeros = 0;
            for (const Call& call : Calls()) {
                (call.value == 0.8f ? as : zeros) += 1;
                if (voices > 1) {
                    EXPECT_EQ(call.voice, v);
                }
            }
            EXPECT_EQ(as, 3);
            EXPECT_EQ(zeros, c.sendsZero ? 3 : 0);
        }
}

TEST(ClockOscillatorEvents, FrequencyGivesTheLimitedIncrement) {
    struct Case {
        float hz, increment;
    };
    const Case cases[] = {{2.0f, 4.0f / 44100.0f}, {-2.0f, 4.0f / 44100.0f}, {30000.0f, 1.0f}, {kNaN, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        FakeMem mono = FakeMem::Mono(2, 3);
        FakeMem poly = FakeMem::Poly(4, 2, 3);
        mono.mem.mRateFactor = poly.mem.mRateFactor = 2.0f / 44100.0f;
        ChooseMonoEventRoutine(41)(&mono.mem, 0, c.hz);
        ChoosePolyEventRoutine(41)(&poly.mem, 2, c.hz);
        EXPECT_FLOAT_EQ(mono.Out(2), c.increment);
        EXPECT_FLOAT_EQ(poly.Out(2, 2), c.increment);
        EXPECT_EQ(poly.Out(2, 1), 0.0f);
    }
}

TEST(ClockOscillatorEvents, ARisingSyncSendsAAndRestartsThePeriod) {
    FakeMem m = FakeMem::Poly(4, 2, 3, 1);
    FakeMem target = FakeMem::Poly(4, 0, 1);
    auto module = MakeModule(m.mem, 241);
    auto targetModule = MakeModule(target.mem);
    m.mem.AddTarget(0, &RecordCall, &target.mem);
    m.In(1, 3) = 0.8f;
    m.Out(1, 3) = 0.5f;
    Calls().clear();
    ChoosePolyEventRoutine(42)(&m.mem, 3, 0.0f);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m.Out(1, 3), 0.5f);
    ChoosePolyEventRoutine(42)(&m.mem, 3, 0.5f);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&target.mem, 3, 0.8f}}));
    EXPECT_EQ(m.Out(0, 3), 0.8f);
    EXPECT_EQ(m.Out(1, 3), -1.0f);
    ChoosePolyEventRoutine(42)(&m.mem, 9, 0.5f); // no such voice
    EXPECT_EQ(Calls().size(), 1u);
}

TEST(StepOscillator, APhaseLandingOnAStepBoundaryPlaysThatStep) {
    struct Case {
        float phase, rate;
        float out;
    };
    // Levels S1..S4 = 1, 2, 3, 4; A = 1.
    const Case cases[] = {
        {1.5f, 0.5f, 2.0f},  // exactly 2.0: S2
        {1.5f, 0.75f, 3.0f}, // above 2.0: S3
        {3.5f, 1.0f, 1.0f},  // wraps: S1
        {kNaN, 1.0f, 1.0f},  // NaN: S1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase + c.rate);
        FakeMem m = FakeMem::Mono(5, 3);
        m.In(0) = 1.0f;
        for (int k = 1; k <= 4; ++k)
            m.In(k) = static_cast<float>(k);
        m.Out(0) = c.rate;
        m.Out(1) = c.phase;
        MonoRoutineOf(196)(&m.mem);
        EXPECT_EQ(m.Out(2), c.out);
    }
}

TEST(Generators, EachPolyphonicFormEqualsItsMonophonicFormVoiceForVoice) {
    const auto clockState = [](float* slots, int, std::mt19937& random) {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        slots[0] = 0.0f;
        slots[1] = unit(random);
        slots[2] = 0.05f;
    };
    const voiceforms::FormCase cases[] = {
        {241, MonoRoutineOf(241), PolyRoutineOf(241), 2, 3, 1.0f, clockState},
        {242, MonoRoutineOf(242), PolyRoutineOf(242), 9, 6, 1.0f},
        {245, MonoRoutineOf(245), PolyRoutineOf(245), 19, 6, 1.0f},
    };
    for (const auto& c : cases)
        for (int voices : {2, 5})
            voiceforms::ExpectSameVoiceForVoice(c, voices, 200, 11u);
}

} // namespace generatortest
