// The voice tool, timer and audio-to-event kernels: every form bit-identical to the calc form at
// every voice count, the same outputs and the same (voice, value) events as the plain polyphonic
// routines, the choice between the whole-group and the partial kernels, spare lanes that never
// reach a real voice or send, and the edge values of the converters and the timer.
#include "EventProcessorEvents.h"
#include "KernelSelection.h"
#include "MonoModifierRoutines.h"
#include "ModuleTypeId.h"
#include "RoutineTestSupport_test.h"
#include "VoiceToolKernels.h"
#include "VoiceToolRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace voicetoolkerneltest {

using routinetest::Bits;
using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Exact in float and double: the plain routines' double phase and the kernels' float phase agree.
constexpr float kRate = 1.0f / 64.0f;

struct ToolType {
    const char* name;
    int type;
    int inputs;
    int arrays;
};

constexpr ToolType kTypes[] = {
    {"Audio Voice Combiner", MT_AudioVoiceCombiner, 1, 1},
    {"Voice Spreader", MT_VoiceSpreader, 1, 1},
    {"Timer", MT_Timer, 0, 3},
    {"A to E (Trig)", MT_AToETrig, 2, 2},
    {"A to E (Perm)", MT_AToEPerm, 2, 2},
    {"A to Gate", MT_AToGate, 2, 2},
};

const KernelForms* FormsOf(const ToolType& t, int voices) {
    if (t.type == MT_AudioVoiceCombiner) return VoiceCombinerKernelForms(voices);
    if (t.type == MT_VoiceSpreader) return VoiceSpreaderKernelForms(voices);
    return EventKernelForms(t.type);
}

// A module of the type with its voice memory, wired to a recording target of 64 voices, the rate
// factor in the record and the rate vector.
struct Rig {
    Rig(const ToolType& t, int voices)
        : m(FakeMem::Poly(voices, t.inputs, t.arrays, 2)), target(FakeMem::Poly(64, 0, 1)),
          module(MakeModule(m.mem, t.type)), targetModule(MakeModule(target.mem)) {
        m.mem.mRateFactor = kRate;
        for (float& r : rate)
            r = kRate;
        m.mem.mpScratch = rate;
        m.mem.AddTarget(0, &RecordCall, &target.mem);
        m.mem.AddTarget(1, &RecordCall, &target.mem);
    }
    FakeMem m;
    FakeMem target;
    std::unique_ptr<TSModul> module, targetModule;
    alignas(16) float rate[4];
};

// Trig and In mostly switch between -1, 0 and 1 so that edges come often; F from -2 to 40 in whole
// steps (a period of at most 64 frames); A any value. With `special`, one draw in twenty is a NaN,
// an infinity or a huge value.
float Draw(const ToolType& t, int input, bool special, std::mt19937& rng) {
    const std::uint32_t r = rng();
    if (special && r % 20 == 0) {
        const float odd[] = {kNaN, kInf, -kInf, 3.0e9f, -3.0e9f, -0.0f};
        return odd[(r / 20) % 6];
    }
    if (input == 1 || t.type == MT_AudioVoiceCombiner || t.type == MT_VoiceSpreader)
        return std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng);
    if (t.type == MT_AToEPerm) return static_cast<float>(static_cast<int>(r % 43) - 2);
    return static_cast<float>(static_cast<int>(r % 5) - 2) * 0.5f;
}

struct Trace {
    std::vector<float> values; // every array of every real voice, frame by frame
    std::vector<Call> events;
};

bool Same(float a, float b) {
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

// `frames` frames of drawn inputs; the lanes beyond the voice count hold `spare` in every input.
// With `alternate`, every third frame runs the calc form instead.
Trace RunFrames(const ToolType& t, int voices, AudioRoutine form, bool alternate, float spare, bool special,
                int frames = 400) {
    Rig rig(t, voices);
    FakeMem& m = rig.m;
    const int lanes = m.mem.mNumGroups * 4;
    std::mt19937 rng(static_cast<std::uint32_t>(t.type * 100 + voices));
    Calls().clear();
    Trace trace;
    for (int frame = 0; frame < frames; ++frame) {
        for (int v = 0; v < lanes; ++v)
            for (int k = 0; k < t.inputs; ++k) {
                const float x = Draw(t, k, special, rng);
                m.In(k, v) = v < voices ? x : spare;
            }
        (alternate && frame % 3 == 0 ? FormsOf(t, voices)->calc : form)(&m.mem);
        // The timer's trigger now and then, as its event input would deliver it.
        if (t.type == MT_Timer && frame % 37 == 0) TimerTriggerEvent(&m.mem, frame % voices, 1.0f);
        const int real = t.type == MT_AudioVoiceCombiner ? 1 : voices;
        for (int v = 0; v < real; ++v)
            for (int j = 0; j < t.arrays; ++j)
                trace.values.push_back(m.Out(j, v));
    }
    trace.events = Calls();
    return trace;
}

class VoiceToolKernels : public routinetest::SharedTablesFixture {};

TEST_F(VoiceToolKernels, EveryFormGivesTheCalcFormsValuesAndEventsAndSpareLanesNeverCount) {
    for (const ToolType& t : kTypes)
        for (const int voices : {2, 3, 4, 5, 6, 8, 9, 64}) {
            SCOPED_TRACE(::testing::Message() << t.name << ", " << voices << " voices");
            const KernelForms* forms = FormsOf(t, voices);
            ASSERT_NE(forms, nullptr);
            const Trace reference = RunFrames(t, voices, forms->calc, false, 0.0f, true);
            std::vector<AudioRoutine> others{forms->any};
            if (voices <= 4) others.push_back(forms->upTo4);
            if (voices >= 5 && voices <= 8) others.push_back(forms->upTo8);
            for (const AudioRoutine form : others)
                for (const float spare : {0.0f, 1000.0f, kNaN})
                    for (const bool alternate : {false, true}) {
                        const Trace trace = RunFrames(t, voices, form, alternate, spare, true);
                        ASSERT_TRUE(trace.values.size() == reference.values.size() &&
                                    std::equal(trace.values.begin(), trace.values.end(),
                                               reference.values.begin(), Same))
                            << "spare " << spare << ", alternate " << alternate;
                        ASSERT_EQ(trace.events.size(), reference.events.size());
                        for (std::size_t i = 0; i < trace.events.size(); ++i) {
                            ASSERT_EQ(trace.events[i].voice, reference.events[i].voice) << "event " << i;
                            ASSERT_TRUE(Same(trace.events[i].value, reference.events[i].value))
                                << "event " << i;
                        }
                    }
            for (const Call& c : reference.events)
                ASSERT_LT(c.voice, voices);
        }
}

// The plain routines sum and count in another order or precision: the combiner's sum agrees
// within float rounding, the rest bit for bit, and the converters send the same sequence. The
// gate state is an integer flag in the plain routine and 1.0 in the kernel: only the gate value is
// compared there.
TEST_F(VoiceToolKernels, AgreeWithThePlainRoutines) {
    for (const ToolType& t : kTypes) {
        const AudioRoutine plain = routinetest::PolyRoutineOf(t.type);
        ASSERT_NE(plain, nullptr) << t.name;
        for (const int voices : {3, 4, 6, 9, 16, 64}) {
            SCOPED_TRACE(::testing::Message() << t.name << ", " << voices << " voices");
            const Trace k = RunFrames(t, voices, FormsOf(t, voices)->any, false, 0.0f, false, 2000);
            const Trace p = RunFrames(t, voices, plain, false, 0.0f, false, 2000);
            ASSERT_EQ(k.values.size(), p.values.size());
            for (std::size_t i = 0; i < k.values.size(); ++i) {
                if (t.type == MT_AToGate && i % 2 == 1) continue;
                if (t.type == MT_AudioVoiceCombiner)
                    ASSERT_NEAR(k.values[i], p.values[i], 2e-6f * static_cast<float>(voices)) << i;
                else
                    ASSERT_EQ(Bits(k.values[i]), Bits(p.values[i])) << i;
            }
            EXPECT_EQ(k.events, p.events);
            if (t.inputs == 2) {
                EXPECT_GT(k.events.size(), static_cast<std::size_t>(voices)) << "the converters sent";
            }
        }
    }
}

// 4 and 8 voices take the whole-group kernels, 2, 3, 5, 6 and 7 the partial ones, in every form
// the selectors hand out.
TEST_F(VoiceToolKernels, TheVoiceCountChoosesTheWholeGroupOrThePartialKernel) {
    for (const int type : {MT_AudioVoiceCombiner, MT_VoiceSpreader}) {
        const KernelForms* whole =
            type == MT_AudioVoiceCombiner ? VoiceCombinerKernelForms(4) : VoiceSpreaderKernelForms(4);
        const KernelForms* partial =
            type == MT_AudioVoiceCombiner ? VoiceCombinerKernelForms(3) : VoiceSpreaderKernelForms(3);
        ASSERT_NE(whole, partial);
        for (const int voices : {2, 3, 4, 5, 6, 7, 8}) {
            SCOPED_TRACE(::testing::Message() << type << ", " << voices << " voices");
            FakeMem m = FakeMem::Poly(voices, 1, 1);
            auto module = MakeModule(m.mem, type);
            const KernelForms* want = voices == 4 || voices == 8 ? whole : partial;
            EXPECT_EQ(kernels::SelectPolyphonCalcKernel(*module), want->calc);
            EXPECT_EQ(kernels::SelectPolyphon2thru4Kernel(*module), want->upTo4);
            EXPECT_EQ(kernels::SelectPolyphon5thru8Kernel(*module), want->upTo8);
            EXPECT_EQ(kernels::SelectPolyphonKernel(*module), want->any);
        }
    }
}

// The combiner's sum in its order, bit for bit: lane by lane over the complete groups (every group
// of a multiple of four voices, else all but the last), then lane 0 + (lane 1 + (lane 2 + lane 3)),
// then the real voices of a partial last group one by one. The inputs span twenty octaves, so that
// another order rounds differently.
float CombinerModel(const float* in, int voices) {
    const int groups = (voices + 3) / 4;
    const int complete = voices % 4 == 0 ? groups : groups - 1;
    float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int g = 0; g < complete; ++g)
        for (int k = 0; k < 4; ++k)
            acc[k] += in[4 * g + k];
    float sum = acc[0] + (acc[1] + (acc[2] + acc[3]));
    for (int v = 4 * complete; v < voices; ++v)
        sum += in[v];
    return sum;
}

TEST_F(VoiceToolKernels, TheCombinerSumsInItsOrderBitForBit) {
    std::mt19937 rng(442);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> octave(-10, 10);
    for (const int voices : {2, 3, 4, 5, 6, 7, 8, 9, 13, 16, 64, 67}) {
        const KernelForms* forms = VoiceCombinerKernelForms(voices);
        const AudioRoutine own = voices <= 4 ? forms->upTo4 : voices <= 8 ? forms->upTo8 : forms->any;
        for (const AudioRoutine form : {own, forms->any, forms->calc}) {
            FakeMem m = FakeMem::Poly(voices, 1, 1);
            for (int frame = 0; frame < 50; ++frame) {
                for (int v = 0; v < m.mem.mNumGroups * 4; ++v)
                    m.In(0, v) = std::ldexp(mantissa(rng), octave(rng));
                form(&m.mem);
                const float want = CombinerModel(&m.In(0, 0), voices);
                ASSERT_EQ(Bits(m.Out(0, 0)), Bits(want)) << voices << " voices, frame " << frame;
            }
        }
    }
}

// Spare lanes: the combiner never adds them, the spreader never writes them; a combiner with one
// partial group (the any-count form of a short record) stays inside vector 0.
TEST_F(VoiceToolKernels, SpareLanesAreNeitherAddedNorWritten) {
    struct Case {
        int voices;
        AudioRoutine KernelForms::*form;
        float want;
    };
    const Case cases[] = {{6, &KernelForms::upTo8, 6.0f}, {6, &KernelForms::any, 6.0f},
                          {6, &KernelForms::calc, 6.0f},  {8, &KernelForms::upTo8, 8.0f},
                          {3, &KernelForms::upTo4, 3.0f}, {3, &KernelForms::any, 3.0f},
                          {3, &KernelForms::calc, 3.0f},  {9, &KernelForms::any, 9.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.voices << " voices");
        FakeMem m = FakeMem::Poly(c.voices, 1, 1);
        const int lanes = m.mem.mNumGroups * 4;
        for (int v = 0; v < lanes; ++v)
            m.In(0, v) = v < c.voices ? 1.0f : 1000.0f;
        (VoiceCombinerKernelForms(c.voices)->*c.form)(&m.mem);
        EXPECT_EQ(m.Out(0, 0), c.want);

        FakeMem s = FakeMem::Poly(c.voices, 1, 1);
        s.In(0, 0) = 0.25f;
        for (int v = 0; v < lanes; ++v)
            s.Out(0, v) = -7.0f;
        (VoiceSpreaderKernelForms(c.voices)->*c.form)(&s.mem);
        for (int v = 0; v < lanes; ++v)
            EXPECT_EQ(s.Out(0, v), v < c.voices ? 0.25f : -7.0f) << "lane " << v;
    }
    // Four voices: every lane takes the input again, also the one an event just set.
    FakeMem s = FakeMem::Poly(4, 1, 1);
    s.In(0, 0) = 0.5f;
    s.Out(0, 2) = 9.0f;
    VoiceSpreaderKernelForms(4)->upTo4(&s.mem);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(s.Out(0, v), 0.5f);
}

// The sends of one frame in order: four rising triggers in one group, voice 0 first; a held
// trigger sends once; 0.0 is not above the threshold; lanes 5 to 7 of a five-voice module never
// send.
TEST_F(VoiceToolKernels, TriggerAndGateSendOnEdgesInVoiceOrder) {
    const ToolType& trig = kTypes[3];
    Rig rig(trig, 5);
    for (int v = 0; v < 8; ++v) {
        rig.m.In(0, v) = 1.0f;
        rig.m.In(1, v) = 0.5f + static_cast<float>(v);
    }
    Calls().clear();
    EventKernelForms(MT_AToETrig)->upTo8(&rig.m.mem);
    const std::vector<Call> first{{&rig.target.mem, 0, 0.5f},
                                  {&rig.target.mem, 1, 1.5f},
                                  {&rig.target.mem, 2, 2.5f},
                                  {&rig.target.mem, 3, 3.5f},
                                  {&rig.target.mem, 4, 4.5f}};
    EXPECT_EQ(Calls(), first);
    EXPECT_EQ(rig.m.Out(0, 6), 6.5f) << "a spare lane samples but does not send";
    Calls().clear();
    EventKernelForms(MT_AToETrig)->upTo8(&rig.m.mem);
    EXPECT_TRUE(Calls().empty()) << "held high";
    rig.m.In(0, 3) = 0.0f;
    EventKernelForms(MT_AToETrig)->upTo8(&rig.m.mem);
    rig.m.In(0, 3) = 1.0f;
    rig.m.In(1, 3) = -2.0f;
    EventKernelForms(MT_AToETrig)->upTo8(&rig.m.mem);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&rig.target.mem, 3, -2.0f}}));

    // A to Gate: on with A (0.0 too), off with 0.0 at or below the threshold, alternating.
    Rig gate(kTypes[5], 4);
    Calls().clear();
    const float in[] = {1.0f, 0.0f, 1.0f, -1.0f, 1.0f, 1.0f};
    const float a[] = {0.75f, 0.3f, 0.0f, 0.3f, 0.2f, 0.2f};
    for (int f = 0; f < 6; ++f) {
        gate.m.In(0, 1) = in[f];
        gate.m.In(1, 1) = a[f];
        EventKernelForms(MT_AToGate)->upTo4(&gate.m.mem);
    }
    EXPECT_EQ(Calls(), (std::vector<Call>{{&gate.target.mem, 1, 0.75f},
                                          {&gate.target.mem, 1, 0.0f},
                                          {&gate.target.mem, 1, 0.0f},
                                          {&gate.target.mem, 1, 0.0f},
                                          {&gate.target.mem, 1, 0.2f}}));
    EXPECT_EQ(gate.m.Out(1, 1), 1.0f);
}

// A to E (Perm) with F = 100 at 44.1 kHz: the first event after half a period, then one every 441
// frames per voice.
TEST_F(VoiceToolKernels, PeriodicSamplingSendsOncePerPeriod) {
    Rig rig(kTypes[4], 3);
    const float rate = 2.0f / 44100.0f;
    for (float& r : rig.rate)
        r = rate;
    for (int v = 0; v < 3; ++v) {
        rig.m.In(0, v) = 100.0f;
        rig.m.In(1, v) = static_cast<float>(v);
    }
    std::vector<int> frames;
    for (int frame = 0; frame < 4410; ++frame) {
        Calls().clear();
        EventKernelForms(MT_AToEPerm)->upTo4(&rig.m.mem);
        if (!Calls().empty()) {
            ASSERT_EQ(Calls().size(), 3u);
            for (int v = 0; v < 3; ++v)
                EXPECT_EQ(Calls()[static_cast<std::size_t>(v)].voice, v);
            frames.push_back(frame);
        }
    }
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0], 220) << "221 frames of 1/441 phase span pass 1.0";
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR(frames[i] - frames[i - 1], 441, 1) << i;
    // F at 0 or below never sends.
    rig.m.In(0, 0) = rig.m.In(0, 1) = rig.m.In(0, 2) = 0.0f;
    Calls().clear();
    for (int frame = 0; frame < 1000; ++frame)
        EventKernelForms(MT_AToEPerm)->upTo4(&rig.m.mem);
    EXPECT_TRUE(Calls().empty());
}

// The timer counts frames in every lane, wrapping as unsigned; its trigger turns 441 frames at
// 44.1 kHz into T = 10 ms and F = 100 Hz, and a count of 0 into T = 0 without F.
TEST_F(VoiceToolKernels, TimerCountsFramesForItsTrigger) {
    Rig rig(kTypes[2], 6);
    rig.m.mem.mRateFactor = 1000.0f / 44100.0f;
    for (int frame = 0; frame < 441; ++frame)
        EventKernelForms(MT_Timer)->upTo8(&rig.m.mem);
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(IntOf(rig.m.Out(2, v)), 441) << v;
    Calls().clear();
    TimerTriggerEvent(&rig.m.mem, 4, 1.0f);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].voice, 4);
    EXPECT_NEAR(Calls()[0].value, 10.0f, 1e-5f);
    EXPECT_NEAR(Calls()[1].value, 100.0f, 1e-3f);
    Calls().clear();
    TimerTriggerEvent(&rig.m.mem, 4, 1.0f);
    EXPECT_EQ(Calls(), (std::vector<Call>{{&rig.target.mem, 4, 0.0f}}));

    SetInt(rig.m.Out(2, 1), -1);
    SetInt(rig.m.Out(2, 2), 2147483647);
    EventKernelForms(MT_Timer)->any(&rig.m.mem);
    EXPECT_EQ(IntOf(rig.m.Out(2, 1)), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(IntOf(rig.m.Out(2, 2))), 2147483648u);
}

// The converters send through the event forwarding: a muted target is not called.
TEST_F(VoiceToolKernels, ConvertersSendThroughTheForwardingGuards) {
    Rig rig(kTypes[3], 4);
    rig.targetModule->mFlags0 = 1; // muted
    rig.m.In(0, 0) = 1.0f;
    Calls().clear();
    EventKernelForms(MT_AToETrig)->upTo4(&rig.m.mem);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(IntOf(rig.m.Out(1, 0)), 1) << "the edge was taken";
}

} // namespace voicetoolkerneltest
