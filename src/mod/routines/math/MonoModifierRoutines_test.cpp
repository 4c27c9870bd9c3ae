#include "MonoModifierRoutines.h"

#include "NInputAudioRoutines.h"
#include "RoutineTestSupport_test.h"
#include "TSrcVar.h"
#include "VoiceAccess.h"
#include "VoiceFormEquivalence_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

// One frame of a stateless shaper with the inputs given; entry 0.
float Shape(AudioRoutine routine, std::initializer_list<float> inputs) {
    auto m = FakeMem::Mono(static_cast<int>(inputs.size()), 1);
    int k = 0;
    for (float x : inputs)
        m.In(k++) = x;
    routine(&m.mem);
    return m.Out(0);
}

TEST(MonoModifierRoutines, StatelessShapers) {
    struct Case {
        AudioRoutine routine;
        std::initializer_list<float> inputs;
        float expected;
    };
    const Case cases[] = {
        {&MonoSaturator, {1.0f}, 0.875f},
        {&MonoSaturator, {4.0f}, 2.0f},
        {&MonoSaturator, {-2.0f}, -1.5f},
        {&MonoSaturator, {10.0f}, 2.0f},
        {&MonoSaturator, {-10.0f}, -2.0f},
        {&MonoModClipper, {0.3f, -0.5f}, -0.3f},
        {&MonoModClipper, {0.8f, -0.5f}, -0.5f},
        {&MonoModClipper, {-0.8f, -0.5f}, 0.5f},
        {&MonoModClipper, {0.8f, 0.5f}, 0.5f},
        {&MonoModClipper, {-0.8f, 0.5f}, -0.5f},
        {&MonoModClipper, {0.2f, 0.5f}, 0.2f},
        // Lower limit above the upper one: the upper test comes first.
        {&MonoClipper, {5.0f, 1.0f, 2.0f}, 1.0f},
        {&MonoClipper, {0.0f, 1.0f, 2.0f}, 2.0f},
        {&MonoClipper, {0.5f, 1.0f, -1.0f}, 0.5f},
        {&MonoMirror1, {1.5f, 1.0f}, 0.5f},
        {&MonoMirror1, {0.5f, 1.0f}, 0.5f},
        {&MonoMirror2, {1.5f, 1.0f, -1.0f}, 0.5f},
        {&MonoMirror2, {-1.5f, 1.0f, -1.0f}, -0.5f},
        {&MonoChopper, {1.0f, 3.0f, 0.5f}, 1.5f},
        {&MonoChopper, {0.0f, 3.0f, 0.5f}, 3.0f},
        {&MonoShaper1BP, {2.0f, 1.0f, 0.0f}, 1.0f},  // Sl 0 clips at Bp
        {&MonoShaper1BP, {2.0f, 1.0f, -1.0f}, 0.0f}, // Sl -1 mirrors above Bp
        {&MonoShaper1BP, {0.5f, 1.0f, -1.0f}, 0.5f},
        {&MonoShaper2BP, {3.0f, 1.0f, 0.5f, -1.0f, 0.5f}, 2.0f},
        {&MonoShaper2BP, {-3.0f, 1.0f, 0.5f, -1.0f, 0.5f}, -2.0f},
        {&MonoShaper3BP, {3.0f, 1.0f, 0.5f, -1.0f, 0.5f, 2.0f, 4.0f}, 4.0f},
        {&MonoShaper3BP, {-3.0f, 1.0f, 0.5f, -1.0f, 0.5f, 2.0f, 4.0f}, -8.0f},
        {&MonoShaperParabolic, {2.0f, 1.0f, 0.5f}, 4.0f},
        {&MonoShaperCubic, {2.0f, 1.0f, 0.5f, 0.25f}, 6.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shape(c.routine, c.inputs), c.expected) << *c.inputs.begin();
}

TEST(MonoModifierRoutines, SlewLimiterAndPeakDetector) {
    auto slew = FakeMem::Mono(3, 1);
    slew.mem.mRateFactor = 0.5f;
    slew.In(0) = 10.0f;
    slew.In(1) = 2.0f; // up 1.0 per frame
    slew.In(2) = 4.0f; // down 2.0 per frame
    MonoSlewLimiter(&slew.mem);
    EXPECT_EQ(slew.Out(0), 1.0f);
    MonoSlewLimiter(&slew.mem);
    EXPECT_EQ(slew.Out(0), 2.0f);
    slew.In(0) = -10.0f;
    MonoSlewLimiter(&slew.mem);
    EXPECT_EQ(slew.Out(0), 0.0f);
    slew.In(0) = -0.5f; // within reach: jumps to the input
    MonoSlewLimiter(&slew.mem);
    EXPECT_EQ(slew.Out(0), -0.5f);
    slew.In(1) = 0.0f; // Up 0: a rising input leaves the output where it is
    slew.In(0) = 5.0f;
    MonoSlewLimiter(&slew.mem);
    EXPECT_EQ(slew.Out(0), -0.5f);

    auto peak = FakeMem::Mono(1, 2);
    peak.Out(1) = 0.5f;
    peak.In(0) = -0.8f;
    MonoPeakDetector(&peak.mem);
    EXPECT_EQ(peak.Out(0), 0.8f);
    peak.In(0) = 0.0f;
    MonoPeakDetector(&peak.mem);
    EXPECT_FLOAT_EQ(peak.Out(0), 0.4f);
}

TEST(MonoModifierRoutines, SampleHoldTakesOnlyRisingTriggers) {
    auto sh = FakeMem::Mono(2, 2);
    const float trig[] = {1.0f, 1.0f, 0.0f, 2.0f};
    const float in[] = {5.0f, 6.0f, 7.0f, 8.0f};
    const float held[] = {5.0f, 5.0f, 5.0f, 8.0f};
    for (int i = 0; i < 4; ++i) {
        sh.In(0) = trig[i];
        sh.In(1) = in[i];
        MonoSampleHold(&sh.mem);
        EXPECT_EQ(sh.Out(1), held[i]) << i;
    }
}

TEST(MonoModifierRoutines, FrequencyDividerHalvesTheFrequency) {
    auto div = FakeMem::Mono(4, 5);
    div.In(1) = 2.0f;
    div.In(2) = 2.0f;
    div.In(3) = 1.0f;
    // A square wave of period 4 frames (a crossing every 2 frames); once settled the output
    // changes on every second crossing: a square wave of period 8.
    std::vector<float> out;
    for (int frame = 0; frame < 96; ++frame) {
        div.In(0) = (frame / 2) % 2 == 0 ? 1.0f : -1.0f;
        MonoFrequencyDivider(&div.mem);
        out.push_back(div.Out(1));
    }
    std::vector<int> changes;
    for (int frame = 1; frame < 96; ++frame)
        if (out[static_cast<std::size_t>(frame)] != out[static_cast<std::size_t>(frame - 1)])
            changes.push_back(frame);
    ASSERT_GE(changes.size(), 6u);
    for (std::size_t i = 2; i < changes.size(); ++i)
        EXPECT_EQ(changes[i] - changes[i - 1], 4) << i;
}

// The chain runs the Unit Delay's output step, then its store step (the value copy).
TEST(MonoModifierRoutines, UnitDelayOutputsThePreviousFrame) {
    auto delay = FakeMem::Mono(1, 2);
    const float input[] = {0.0f, 1.0f, 1.0f};
    const float expected[] = {0.0f + kDenormalGuard, 0.0f + kDenormalGuard, 1.0f + kDenormalGuard};
    for (int frame = 0; frame < 3; ++frame) {
        delay.In(0) = input[frame];
        MonoUnitDelay(&delay.mem);
        MonoCopy(&delay.mem);
        EXPECT_EQ(delay.Out(1), expected[frame]) << frame;
    }
}

TEST(MonoModifierRoutines, LevelFollowerAndTimer) {
    auto level = FakeMem::Mono(1, 2);
    level.mem.mRateFactor = 0.9f;
    level.In(0) = 0.5f;
    for (int i = 0; i < 5; ++i)
        MonoLevelFollower(&level.mem);
    EXPECT_EQ(level.Out(0), 0.25f);
    EXPECT_FLOAT_EQ(level.Out(1), 0.25f * 0.9f + 1e-12f);
    level.In(0) = 0.0f;
    MonoLevelFollower(&level.mem);
    EXPECT_FLOAT_EQ(level.Out(1), (0.25f * 0.9f + 1e-12f) * 0.9f + 1e-12f);
    EXPECT_EQ(level.Out(0), 0.25f);

    auto timer = FakeMem::Mono(0, 3);
    for (int i = 0; i < 3; ++i)
        MonoTimerCount(&timer.mem);
    std::int32_t count;
    std::memcpy(&count, &timer.Out(2), sizeof count);
    EXPECT_EQ(count, 3);
}

class EventProducers : public ::testing::Test {
protected:
    void SetUp() override { Calls().clear(); }
};

TEST_F(EventProducers, AudioToEventAndGateSendOnEdges) {
    auto conv = FakeMem::Mono(2, 2, 1);
    auto target = FakeMem::Poly(2, 0, 1);
    auto convModule = MakeModule(conv.mem, 447);
    auto targetModule = MakeModule(target.mem);
    conv.mem.AddTarget(0, &RecordCall, &target.mem);
    conv.In(1) = 0.7f;
    for (float trig : {1.0f, 1.0f, 0.0f, 0.5f})
        conv.In(0) = trig, MonoAudioToEventTrig(&conv.mem);
    EXPECT_EQ(
        Calls(),
        (std::vector<Call>{
            {&target.mem, 0, 0.7f}, {&target.mem, 1, 0.7f}, {&target.mem, 0, 0.7f}, {&target.mem, 1, 0.7f}}));

    Calls().clear();
    auto gate = FakeMem::Mono(2, 2, 1);
    auto gateModule = MakeModule(gate.mem, 449);
    gate.mem.AddTarget(0, &RecordCall, &target.mem);
    gate.In(1) = -0.3f;
    for (float trig : {1.0f, 1.0f, 0.0f, 0.0f})
        gate.In(0) = trig, MonoAudioToGate(&gate.mem);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&target.mem, 0, -0.3f},
                                          {&target.mem, 1, -0.3f},
                                          {&target.mem, 0, 0.0f},
                                          {&target.mem, 1, 0.0f}}));
}

TEST_F(EventProducers, SmootherLandsOnTheTarget) {
    auto smooth = FakeMem::Mono(0, 3);
    smooth.Out(1) = 0.4f; // step
    smooth.Out(2) = 1.0f; // target
    for (int i = 0; i < 3; ++i)
        MonoAudioSmoother(&smooth.mem);
    EXPECT_EQ(smooth.Out(0), 1.0f);
    EXPECT_EQ(smooth.Out(1), 0.0f);
    MonoAudioSmoother(&smooth.mem);
    EXPECT_EQ(smooth.Out(0), 1.0f);
}

TEST_F(EventProducers, IterationCountsBeforeEachEvent) {
    auto it = FakeMem::Mono(3, 6, 1);
    auto target = FakeMem::Mono(0, 1);
    auto itModule = MakeModule(it.mem, 413);
    auto targetModule = MakeModule(target.mem);
    it.mem.AddTarget(0, &RecordCall, &target.mem);
    it.Out(0) = 10.0f; // start value
    it.Out(2) = 3.5f;  // rate: 3.5 events per frame with a rate factor of 1
    it.Out(3) = 1.0f;  // running
    it.Out(4) = 2.5f;  // remaining count: 2.5 and 1.5 emit, 0.5 ends
    it.Out(5) = 1.0f;  // increment
    MonoIteration(&it.mem);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&target.mem, 0, 11.0f}, {&target.mem, 0, 12.0f}}));
    EXPECT_EQ(it.Out(3), 0.0f);

    // An infinite rate or a count too large to decrease in float ends the frame all the same.
    Calls().clear();
    it.Out(1) = 0.0f;
    it.Out(2) = std::numeric_limits<float>::infinity();
    it.Out(3) = 1.0f;
    it.Out(4) = 1e30f;
    MonoIteration(&it.mem);
    EXPECT_EQ(Calls().size(), static_cast<std::size_t>(kMaxIterationEventsPerFrame));
    // Break stops at the next due event.
    Calls().clear();
    it.In(2) = 1.0f;
    MonoIteration(&it.mem);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(it.Out(3), 0.0f);
}

} // namespace

namespace {

// The Audio Smoother's input in both forms: the step per frame from the transition time, the jump
// where the time gives no finite step, and the audio routine reaching the target after T ms.
TEST(AudioSmootherInput, StepFromTheTransitionTimeInBothForms) {
    struct Case {
        const char* name;
        float time;  // ms
        float start; // the current output
        float target;
        float step;   // expected entry 1
        float output; // expected entry 0 right after the event
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"10 ms at 44.1 kHz", 10.0f, 0.0f, 1.0f, 1.0f / 441.0f, 0.0f},
        {"downwards", 10.0f, 1.0f, 0.0f, -1.0f / 441.0f, 1.0f},
        {"time 0 jumps", 0.0f, 0.25f, 1.0f, 0.0f, 1.0f},
        {"negative time jumps", -5.0f, 0.25f, 1.0f, 0.0f, 1.0f},
        {"NaN time jumps", nan, 0.25f, 1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int voices : {1, 3}) {
            auto m = voices == 1 ? FakeMem::Mono(0, 3) : FakeMem::Poly(voices, 0, 3);
            auto module = MakeModule(m.mem, 452);
            TSrcVar source(module.get());
            module->mpSrcVar = &source;
            source.SetRangeMax(c.time); // reaches the record
            m.mem.mRateFactor = 44100.0f * 0.001f;
            const int v = voices - 1; // the polyphonic form works on the voice of the event only
            m.Out(0, v) = c.start;
            if (voices == 1)
                MonoSmootherEvent(&m.mem, 5, c.target);
            else
                SmootherTargetEvent(&m.mem, v, c.target);
            EXPECT_FLOAT_EQ(m.Out(1, v), c.step) << voices;
            EXPECT_EQ(m.Out(0, v), c.output) << voices;
            EXPECT_EQ(m.Out(2, v), c.target) << voices;
            if (voices > 1) {
                EXPECT_EQ(m.Out(2, 0), 0.0f);
                EXPECT_EQ(m.Out(1, 0), 0.0f);
            }
            module->mpSrcVar = nullptr;
        }
    }
}

TEST(AudioSmootherInput, WithoutModuleOnlyTheTargetIsStoredAndTheRampEndsOnIt) {
    auto m = FakeMem::Mono(0, 3);
    m.Out(1) = 0.5f;
    MonoSmootherEvent(&m.mem, 0, 2.0f);
    EXPECT_EQ(m.Out(2), 2.0f);
    EXPECT_EQ(m.Out(1), 0.5f);
    // The audio routine adds the step and ends exactly on the target.
    for (int i = 0; i < 10; ++i)
        MonoAudioSmoother(&m.mem);
    EXPECT_EQ(m.Out(0), 2.0f);
    EXPECT_EQ(m.Out(1), 0.0f);
}

} // namespace

namespace {

// The Timer, the audio-to-event converters, the Audio Smoother and the limited-speed Iteration in
// their two voice forms: the polyphonic routine gives every voice what the monophonic one gives a
// one-voice module with that voice's state and inputs.
TEST(EventGeneratorForms, EachPolyphonicFormEqualsItsMonophonicFormVoiceForVoice) {
    // Flags of the converters (entry 1): clear or set.
    const auto flagState = [](float* slots, int, std::mt19937& random) {
        slots[0] = 0.0f;
        SetInt(slots[1], static_cast<std::int32_t>(random() & 1u));
    };
    // The smoother on its way up or down to a target.
    const auto smootherState = [](float* slots, int, std::mt19937& random) {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        slots[0] = unit(random);
        slots[1] = 0.02f * unit(random);
        slots[2] = unit(random);
    };
    // A running iteration with a rate of up to three events per frame and a few events left.
    const auto iterationState = [](float* slots, int, std::mt19937& random) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        slots[kIterationValue] = unit(random);
        slots[kIterationTiming] = unit(random);
        slots[kIterationRate] = 3.0f * unit(random);
        slots[kIterationRunning] = 1.0f;
        slots[kIterationRemaining] = std::floor(40.0f * unit(random));
        slots[kIterationIncrement] = unit(random) - 0.5f;
    };
    const auto timerState = [](float* slots, int, std::mt19937& random) {
        SetInt(slots[2], static_cast<std::int32_t>(random() % 1000u));
    };
    voiceforms::FormCase cases[] = {
        {419, &MonoTimerCount, &PolyTimerCount, 0, 3, 1.0f, timerState},
        {447, &MonoAudioToEventTrig, &PolyAudioToEventTrig, 2, 2, 1.0f, flagState},
        {448, &MonoAudioToEventPerm, &PolyAudioToEventPerm, 2, 2, 0.3f},
        {449, &MonoAudioToGate, &PolyAudioToGate, 2, 2, 1.0f, flagState},
        {452, &MonoAudioSmoother, &PolyAudioSmoother, 0, 3, 1.0f, smootherState},
        // Brk (input 2) is positive now and then.
        {413, &MonoIteration, &PolyIteration, 3, 6, 1.0f, iterationState, -1.0f, 0.05f},
    };
    for (const auto& c : cases)
        for (int voices : {2, 5, 16})
            voiceforms::ExpectSameVoiceForVoice(c, voices, 300, 23u);
}

// The polyphonic forms send under the voice whose state changed, and only that voice's.
TEST(EventGeneratorForms, ThePolyphonicFormsSendUnderTheVoice) {
    struct Case {
        int type;
        AudioRoutine routine;
        float value; // sent by voice 2 when its input 0 rises
    };
    for (const Case c : {Case{447, &PolyAudioToEventTrig, 0.7f}, Case{449, &PolyAudioToGate, 0.7f}}) {
        SCOPED_TRACE(c.type);
        Calls().clear();
        auto m = FakeMem::Poly(4, 2, 2, 1);
        auto target = FakeMem::Poly(4, 0, 1);
        auto module = MakeModule(m.mem, c.type);
        auto targetModule = MakeModule(target.mem);
        m.mem.AddTarget(0, &RecordCall, &target.mem);
        for (int v = 0; v < 4; ++v)
            m.In(1, v) = 0.1f * static_cast<float>(v + 5);
        m.In(0, 2) = 1.0f;
        c.routine(&m.mem);
        c.routine(&m.mem); // held high: nothing more
        EXPECT_EQ(Calls(), (std::vector<Call>{{&target.mem, 2, c.value}}));
        EXPECT_EQ(m.Out(0, 2), c.value);
        EXPECT_EQ(m.Out(0, 1), 0.0f);
    }
}

// A positive Brk stops the iteration of its own voice at once, even with events remaining; the
// other voices go on.
TEST(EventGeneratorForms, IterationStopsAVoiceWhoseBreakIsPositive) {
    Calls().clear();
    auto it = FakeMem::Poly(2, 3, 6, 1);
    auto target = FakeMem::Poly(2, 0, 1);
    auto itModule = MakeModule(it.mem, 413);
    auto targetModule = MakeModule(target.mem);
    it.mem.AddTarget(0, &RecordCall, &target.mem);
    for (int v = 0; v < 2; ++v) {
        it.Out(kIterationRate, v) = 0.5f; // an event every second frame
        it.Out(kIterationRunning, v) = 1.0f;
        it.Out(kIterationRemaining, v) = 100.0f;
        it.Out(kIterationIncrement, v) = 1.0f;
    }
    it.In(2, 1) = 1.0f; // Brk of voice 1
    for (int frame = 0; frame < 6; ++frame)
        PolyIteration(&it.mem);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&target.mem, 0, 1.0f}, {&target.mem, 0, 2.0f}}));
    EXPECT_EQ(it.Out(kIterationRunning, 0), 1.0f);
    EXPECT_EQ(it.Out(kIterationRunning, 1), 0.0f);
    EXPECT_EQ(it.Out(kIterationRemaining, 1), 100.0f);
}

} // namespace
