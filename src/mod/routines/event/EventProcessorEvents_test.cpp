/*
 * Sends events by numeric id through the polyphonic and monophonic dispatchers and checks which
 * outputs send, with what values and in what order, and what stays in the slots. Most table cases
 * are lists of steps that RunCase plays on a fresh Rig, first on voice 2 of 4 and then on a
 * one-voice memory, so both forms are held to the same expectations. A rig wires its outputs to
 * recording targets, and these share the one list behind Calls(), which therefore has to be
 * emptied between checks. What a step cannot express, such as integer counts, the random register,
 * the bulk flag and untouched voices, is tested on the memory directly.
 */
#include "EventDispatcher.h"
#include "EventProcessorEvents.h"
#include "MergeEvents.h"
#include "ModuleDefinition.h"
#include "ModuleRoutineTable.h"
#include "ModuleTypeId.h"
#include "MonoModifierRoutines.h"
#include "Oscillators.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace event_processor_tests {

using routinetest::Bits;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A send: (event output, value).
using Send = std::pair<int, float>;

// A module's voice memory in one form (voice 2 of 4, or one voice), each event output wired to a
// recording target of its own, events delivered through the dispatcher of the form.
class Rig {
public:
    // `outputs` event outputs; `slots` value slots, at least one per output.
    Rig(bool poly, int inputs, int outputs, int slots = 0)
        : poly_(poly), voice_(poly ? 2 : 0),
          mem_(poly ? FakeMem::Poly(4, inputs, std::max(slots, outputs), outputs)
                    : FakeMem::Mono(inputs, std::max(slots, outputs), outputs)),
          module_(MakeModule(mem_.mem)) {
        for (int list = 0; list < outputs; ++list) {
            // The targets live on the heap because AddTarget receives the address of their memory
            // and TakeSends compares against it later. The vector may reallocate while it grows,
            // but the objects it points to stay where they are.
            targets_.push_back(std::make_unique<Target>(poly));
            mem_.mem.AddTarget(list, &RecordCall, &targets_.back()->mem.mem);
        }
    }
    // Members are destroyed in reverse order of declaration, so module_ goes before mem_, and in a
    // Target the module goes before its memory. Clearing mpModule first keeps the memories from
    // holding a pointer to a destroyed module.
    ~Rig() {
        mem_.mem.mpModule = nullptr;
        for (auto& target : targets_)
            target->mem.mem.mpModule = nullptr;
    }
    // The routine is looked up by id for each event in the table of the rig's form, so a case
    // tests the id mapping together with the routine.
    void Event(int id, float value) {
        const EventRoutine routine = poly_ ? ChoosePolyEventRoutine(id) : ChooseMonoEventRoutine(id);
        routine(&mem_.mem, voice_, value);
    }
    // The sends since the last call, in order; a send must reach its target at the event's voice.
    std::vector<Send> TakeSends() {
        std::vector<Send> sends;
        for (const auto& call : Calls()) {
            // A recorded call carries the target but not the output it came from, so the output
            // number is recovered from the target's address. Calls to targets outside this rig
            // match nothing and are left out.
            for (std::size_t list = 0; list < targets_.size(); ++list) {
                if (call.target != &targets_[list]->mem.mem) continue;
                EXPECT_EQ(call.voice, voice_);
                sends.emplace_back(static_cast<int>(list), call.value);
            }
        }
        // The list is shared, so this also discards calls recorded for another rig that is still
        // alive. With two rigs in one test, check the sends of one before taking those of the
        // other.
        Calls().clear();
        return sends;
    }
    // In and Slot refer to the voice the events are sent on; other voices are reached through
    // Mem().
    float& In(int k) { return mem_.In(k, voice_); }
    float& Slot(int j) { return mem_.Out(j, voice_); }
    FakeMem& Mem() { return mem_; }
    bool Poly() const { return poly_; }

private:
    struct Target {
        // The target gets the same voice count as the rig. The monophonic form passes a value on
        // to every voice of its target, so a one-voice target keeps one send equal to one recorded
        // call.
        explicit Target(bool poly)
            : mem(poly ? FakeMem::Poly(4, 0, 1) : FakeMem::Mono(0, 1)), module(MakeModule(mem.mem)) {}
        FakeMem mem;
        std::unique_ptr<TSModul> module;
    };
    bool poly_;
    int voice_;
    FakeMem mem_;
    std::unique_ptr<TSModul> module_;
    std::vector<std::unique_ptr<Target>> targets_;
};

// One event and its expected outcome. Inputs given in set keep their values for the later steps of
// the case, and slot0 is also checked after an event that sends nothing, where it shows whether
// the event was really dropped.
struct Step {
    int id;
    float value;
    std::vector<Send> sends;
    float slot0;                                 // slot 0 after the event
    std::vector<std::pair<int, float>> set = {}; // control inputs set before the event
};

struct Case {
    const char* name;
    int inputs;
    int outputs;
    std::vector<Step> steps;
    int slots = 0; // value slots beyond the outputs' own
};

// Equal bits let a NaN match itself, and the plain comparison covers equal infinities, whose
// difference would be NaN. The tolerance is relative to b, the expected value: 3.0 allows about
// 0.000003, while an expected 0.0 allows nothing but a zero. 0.0 and -0.0 count as the same here,
// so tests that care about the sign compare Bits instead.
bool SameFloat(float a, float b) {
    return Bits(a) == Bits(b) || (a == b) || std::fabs(a - b) <= 1e-6f * std::fabs(b);
}

void RunCase(const Case& c) {
    for (bool poly : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (poly ? " (voice 2 of 4)" : " (one voice)"));
        Calls().clear();
        // The rig lasts for the whole case, so slots and counts carry over from step to step. It
        // takes the larger of slots and outputs as its slot count: slots 2 with one output makes
        // two slots, the second one without a target.
        Rig rig(poly, c.inputs, c.outputs, c.slots);
        int n = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(n++));
            for (const auto& [input, value] : step.set)
                rig.In(input) = value;
            rig.Event(step.id, step.value);
            const std::vector<Send> sends = rig.TakeSends();
            // Stops before the loop below could index past the shorter list. It leaves RunCase
            // altogether, so a wrong count in the polyphonic pass also skips the one-voice pass.
            ASSERT_EQ(sends.size(), step.sends.size());
            for (std::size_t i = 0; i < sends.size(); ++i) {
                EXPECT_EQ(sends[i].first, step.sends[i].first) << i;
                EXPECT_TRUE(SameFloat(sends[i].second, step.sends[i].second))
                    << i << ": " << sends[i].second << " vs " << step.sends[i].second;
            }
            EXPECT_TRUE(SameFloat(rig.Slot(0), step.slot0)) << rig.Slot(0) << " vs " << step.slot0;
        }
    }
}

class EventProcessors : public routinetest::SharedTablesFixture {
protected:
    // The recorded calls outlive a test, so leftovers of an earlier one are dropped here.
    void SetUp() override { Calls().clear(); }
};

TEST_F(EventProcessors, ShapersSeparatorGatesAndRouters) {
    // Three shaper levels sit at 0, 0.5 and 1: with levels 0 1 0, x = 1.5 continues the last slope
    // of -2 and gives 0 - 2 x 0.5 = -1. Five levels sit 0.25 apart, so 0.875 is halfway between 3
    // and 8, giving 5.5. Comparisons are strict: a Separator value equal to its threshold goes to
    // output 0, and a control of exactly 0.0 counts as closed for 87 and open for 88. The value
    // router writes the slot of the chosen output, so sending 99.0 to output 15 leaves slot 0 at
    // -2.0.
    const Case cases[] = {
        {"Ctrl. Shaper 1 BP, levels 0 1 0",
         3,
         1,
         {{84, 0.25f, {{0, 0.5f}}, 0.5f, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}}},
          {84, 0.5f, {{0, 1.0f}}, 1.0f},
          {84, 1.5f, {{0, -1.0f}}, -1.0f},
          {84, -0.5f, {{0, -1.0f}}, -1.0f}}},
        {"Ctrl. Shaper 2 BP, levels 0 1 3 3",
         4,
         1,
         {{85, 0.0f, {{0, 0.0f}}, 0.0f, {{0, 0.0f}, {1, 1.0f}, {2, 3.0f}, {3, 3.0f}}},
          {85, 0.5f, {{0, 2.0000005f}}, 2.0000005f},
          {85, 1.0f, {{0, 3.0f}}, 3.0f}}},
        {"Ctrl. Shaper 3 BP, levels 0 1 2 3 8",
         5,
         1,
         {{86, 0.125f, {{0, 0.5f}}, 0.5f, {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {4, 8.0f}}},
          {86, 0.625f, {{0, 2.5f}}, 2.5f},
          {86, 0.875f, {{0, 5.5f}}, 5.5f}}},
        {"Separator, threshold 0 then 1",
         1,
         2,
         {{89, 0.0f, {{0, 0.0f}}, 0.0f, {{0, 0.0f}}},
          {89, 0.001f, {{1, 0.001f}}, 0.0f},
          {89, 1.0f, {{0, 1.0f}}, 1.0f, {{0, 1.0f}}}}},
        {"Gates",
         1,
         1,
         {{87, 5.0f, {}, 0.0f, {{0, 0.0f}}},
          {88, 5.0f, {{0, 5.0f}}, 5.0f},
          {87, 6.0f, {{0, 6.0f}}, 6.0f, {{0, 0.001f}}},
          {88, 7.0f, {}, 6.0f}}},
        {"Value router",
         1,
         16,
         {{224, 3.7f, {{3, 3.7f}}, 0.0f, {{0, 3.7f}}},
          {224, -2.0f, {{0, -2.0f}}, -2.0f, {{0, -2.0f}}},
          {224, 99.0f, {{15, 99.0f}}, -2.0f, {{0, 99.0f}}},
          {224, 1.0f, {{0, 1.0f}}, 1.0f, {{0, kNaN}}}}},
        {"Order", 0, 3, {{206, 0.5f, {{0, 0.5f}, {1, 0.5f}, {2, 0.5f}}, 0.5f}}},
    };
    for (const Case& c : cases)
        RunCase(c);
}

TEST_F(EventProcessors, CountersAccumulatorValueStepFilterHold) {
    // The filter compares with the last value that passed, not the last one received: after 1.0
    // with tolerance 0.25, 1.125 and 1.25 are dropped and 1.5 passes. The band is then 1.25 to
    // 1.75 with its bounds inside, so 1.25 is dropped and 1.2 passes. Its second output exists
    // here to provide slot 1, which holds the tolerance. NaN neither counts nor passes the filter,
    // since its comparisons fail, but it does trigger Value, which ignores what it receives.
    const Case cases[] = {
        {"Counter Up 1 0 -1 1",
         0,
         1,
         {{107, 1.0f, {{0, 1.0f}}, 1.0f},
          {107, 0.0f, {}, 1.0f},
          {107, -1.0f, {}, 1.0f},
          {107, 1.0f, {{0, 2.0f}}, 2.0f}}},
        {"Counter Set 5, Dn 1",
         0,
         1,
         {{109, 5.0f, {{0, 5.0f}}, 5.0f}, {108, 1.0f, {{0, 4.0f}}, 4.0f}, {108, kNaN, {}, 4.0f}}},
        {"Accumulator after Set 0",
         0,
         1,
         {{106, 0.0f, {{0, 0.0f}}, 0.0f},
          {105, 0.25f, {{0, 0.25f}}, 0.25f},
          {105, 0.25f, {{0, 0.5f}}, 0.5f},
          {105, 0.25f, {{0, 0.75f}}, 0.75f},
          {105, 0.25f, {{0, 1.0f}}, 1.0f},
          {106, 3.0f, {{0, 3.0f}}, 3.0f},
          {105, 1.0f, {{0, 4.0f}}, 4.0f}}},
        {"Value 0.7",
         1,
         1,
         {{117, 0.0f, {{0, 0.7f}}, 0.7f, {{0, 0.7f}}},
          {117, -5.0f, {{0, 0.7f}}, 0.7f},
          {117, kNaN, {{0, 0.7f}}, 0.7f}}},
        {"Step Filter, tolerance 0.25",
         0,
         2,
         {{345, 0.25f, {}, 0.0f},
          {344, 1.0f, {{0, 1.0f}}, 1.0f},
          {344, 1.125f, {}, 1.0f},
          {344, 1.25f, {}, 1.0f},
          {344, 1.5f, {{0, 1.5f}}, 1.5f},
          {345, -0.25f, {}, 1.5f},
          {344, 1.25f, {}, 1.5f},
          {344, 1.2f, {{0, 1.2f}}, 1.2f}}},
        {"Step Filter, tolerance 0",
         0,
         2,
         {{344, 1.0f, {{0, 1.0f}}, 1.0f},
          {344, 1.0f, {}, 1.0f},
          {344, kNaN, {}, 1.0f},
          {344, 2.0f, {{0, 2.0f}}, 2.0f}}},
        {"Hold", 1, 2, {{145, 0.0f, {}, 0.0f}, {145, -1.0f, {}, 0.0f}, {145, 0.7f, {{0, 0.7f}}, 0.7f}}},
        {"Randomizer with Rng 0 passes the value", 1, 1, {{90, 0.3f, {{0, 0.3f}}, 0.3f, {{0, 0.0f}}}}},
    };
    for (const Case& c : cases)
        RunCase(c);
}

TEST_F(EventProcessors, HoldRestartsItsCountAndRandomizerAdvances) {
    for (bool poly : {true, false}) {
        Rig rig(poly, 1, 2);
        // Slot 1 keeps an integer in the word of a float, hence SetInt and IntOf. The value 77 is
        // a marker: a non-positive event must leave it alone, a positive one must set it to 0.
        SetInt(rig.Slot(1), 77);
        rig.Event(145, 0.0f);
        EXPECT_EQ(IntOf(rig.Slot(1)), 77);
        rig.Event(145, 1.0f);
        EXPECT_EQ(IntOf(rig.Slot(1)), 0);
        // The register steps once per event, also with no range; the offset lies in -Rng .. Rng.
        Rig random(poly, 1, 1);
        random.Mem().mem.mRandomState = kRandomStart;
        const std::uint32_t before = random.Mem().mem.mRandomState;
        random.Event(90, 0.5f);
        EXPECT_NE(random.Mem().mem.mRandomState, before);
        // Comparing with one NoiseRegisterStep of the earlier state proves that the register moved
        // exactly one step, not merely that it changed.
        EXPECT_EQ(random.Mem().mem.mRandomState, NoiseRegisterStep(before));
        random.In(0) = 2.0f;
        // The largest r, 65535, gives 65535 x 0.000030518 - 1, just below 1, and r = 0 gives -1.
        // With Rng 2.0 around 10.0 the result therefore stays within 8 and 12.
        for (int i = 0; i < 50; ++i) {
            random.Event(90, 10.0f);
            EXPECT_GE(random.Slot(0), 8.0f);
            EXPECT_LE(random.Slot(0), 12.0f);
        }
        random.TakeSends();
        rig.TakeSends();
    }
}

TEST_F(EventProcessors, FrequencyDivider) {
    // With N 2 and W 0.5 the first event is only counted, the second passes, and the third sends
    // 0.0 because N x W = 1 event has gone by; the fourth passes again. Events of 0.0 or below are
    // not counted. In the last case the first reset sends nothing because the output is already
    // 0.0, yet it still lets the next trigger through although N is 3.
    const Case cases[] = {
        {"N 2, W 0.5: events 1 to 4",
         2,
         1,
         {{91, 1.0f, {}, 0.0f, {{0, 2.0f}, {1, 0.5f}}},
          {91, 1.0f, {{0, 1.0f}}, 1.0f},
          {91, 1.0f, {{0, 0.0f}}, 0.0f},
          {91, 0.8f, {{0, 0.8f}}, 0.8f},
          {91, 0.0f, {}, 0.8f},
          {91, -1.0f, {}, 0.8f}},
         2},
        {"N 1: every positive event",
         2,
         1,
         {{91, 1.0f, {{0, 1.0f}}, 1.0f, {{0, 1.0f}, {1, 0.5f}}}, {91, 2.0f, {{0, 2.0f}}, 2.0f}},
         2},
        {"Rst makes the next trigger pass",
         2,
         1,
         {{91, 1.0f, {}, 0.0f, {{0, 3.0f}, {1, 0.5f}}},
          {92, 1.0f, {}, 0.0f},
          {91, 1.0f, {{0, 1.0f}}, 1.0f},
          {92, 0.0f, {}, 1.0f},
          {92, 1.0f, {{0, 0.0f}}, 0.0f}},
         2},
    };
    for (const Case& c : cases)
        RunCase(c);
    // While the ensemble's bulk update runs, "Rst" is ignored.
    for (bool poly : {true, false}) {
        Rig rig(poly, 2, 1, 2);
        std::atomic<std::int32_t> bulk{1};
        rig.Mem().mem.mpBulkUpdate = &bulk;
        rig.In(0) = 3.0f;
        rig.Event(91, 1.0f);
        rig.Event(92, 1.0f);
        rig.Event(91, 1.0f);
        // With N 3 the two triggers are only counts one and two, so silence is right. Had the
        // reset between them taken effect, the second trigger would have passed.
        EXPECT_TRUE(rig.TakeSends().empty());
        bulk = 0;
        // The same reset and trigger now do send, which shows that the bulk flag alone held the
        // reset back.
        rig.Event(92, 1.0f);
        rig.Event(91, 1.0f);
        EXPECT_EQ(rig.TakeSends(), (std::vector<Send>{{0, 1.0f}}));
    }
}

TEST_F(EventProcessors, IterationSeries) {
    // N 3.7 truncates to 3 further events, so 1.0 with Inc 2 gives 1, 3, 5, 7 and slot 0 ends at
    // the last one. The event itself passes before N and "Brk" matter, so a zero, negative
    // infinite or NaN count and a positive "Brk" each still give one send.
    const Case cases[] = {
        {"In 1, Inc 2, N 3.7",
         3,
         1,
         {{362,
           1.0f,
           {{0, 1.0f}, {0, 3.0f}, {0, 5.0f}, {0, 7.0f}},
           7.0f,
           {{0, 2.0f}, {1, 3.7f}, {2, 0.0f}}}}},
        {"N 0 and N -inf: the one event",
         3,
         1,
         {{362, 1.0f, {{0, 1.0f}}, 1.0f, {{0, 2.0f}, {1, 0.0f}}},
          {362, 2.0f, {{0, 2.0f}}, 2.0f, {{1, -kInf}}}}},
        {"Brk positive: the one event",
         3,
         1,
         {{362, 1.0f, {{0, 1.0f}}, 1.0f, {{0, 2.0f}, {1, 3.0f}, {2, 0.5f}}}}},
        {"N NaN: the one event", 3, 1, {{362, 4.0f, {{0, 4.0f}}, 4.0f, {{0, 2.0f}, {1, kNaN}}}}},
    };
    for (const Case& c : cases)
        RunCase(c);
    // A count that float could never decrease, or infinity, ends at the bound of one frame.
    for (float n : {1.0e30f, kInf, 16777216.0f * 4.0f}) {
        for (bool poly : {true, false}) {
            Rig rig(poly, 3, 1);
            rig.In(0) = 1.0f;
            rig.In(1) = n;
            rig.Event(362, 0.0f);
            const auto sends = rig.TakeSends();
            // The extra one is the event itself, which does not count towards the bound. As the
            // series starts at 0.0 with Inc 1.0, the last value equals the number of further
            // events.
            ASSERT_EQ(sends.size(), static_cast<std::size_t>(kMaxIterationEventsPerFrame) + 1) << n;
            EXPECT_EQ(sends.back().second, static_cast<float>(kMaxIterationEventsPerFrame));
        }
    }
}

TEST_F(EventProcessors, TheDispatchersHandOutDistinctFormsForEveryId) {
    for (int id :
         {84, 85, 86, 87, 88, 89, 90, 91, 92, 105, 106, 107, 108, 109, 117, 145, 206, 224, 344, 345, 362}) {
        const EventRoutine poly = ChoosePolyEventRoutine(id);
        const EventRoutine mono = ChooseMonoEventRoutine(id);
        EXPECT_NE(poly, mono) << id;
        EXPECT_NE(poly, ChoosePolyEventRoutine(0)) << id; // not the empty routine
        EXPECT_NE(mono, ChooseMonoEventRoutine(0)) << id;
    }
    // A form never runs on the other form's memory, nor on a voice the memory lacks.
    auto mono = FakeMem::Mono(0, 1);
    auto poly = FakeMem::Poly(4, 0, 1);
    // "Set" stores whatever it receives in slot 0, so a call that got past the form or voice check
    // would leave 3.0 behind. The four calls cover both wrong memories and the voices just outside
    // 0 to 3.
    ChoosePolyEventRoutine(106)(&mono.mem, 0, 3.0f);
    ChooseMonoEventRoutine(106)(&poly.mem, 0, 3.0f);
    ChoosePolyEventRoutine(106)(&poly.mem, 4, 3.0f);
    ChoosePolyEventRoutine(106)(&poly.mem, -1, 3.0f);
    EXPECT_EQ(mono.Out(0), 0.0f);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(poly.Out(0, v), 0.0f);
}

TEST_F(EventProcessors, ArithmeticQuantizeAndTimer) {
    // Either operand triggers a new result from the stored values. Subtract gives 0 - 2 = -2, then
    // 5 - 2 = 3, then 5 - 1 = 4; Mult/Add gives 2 x 0 + 0, then 2 x 3 = 6, then 6 + 1 = 7. The
    // additional slots hold the operands. These cases run on one voice and compare the sends
    // exactly, without the tolerance of RunCase.
    const Case mono[] = {
        {"Subtract",
         0,
         1,
         {{330, 2.0f, {{0, -2.0f}}, -2.0f}, {329, 5.0f, {{0, 3.0f}}, 3.0f}, {330, 1.0f, {{0, 4.0f}}, 4.0f}},
         3},
        {"Mult/Add",
         0,
         1,
         {{331, 2.0f, {{0, 0.0f}}, 0.0f}, {332, 3.0f, {{0, 6.0f}}, 6.0f}, {333, 1.0f, {{0, 7.0f}}, 7.0f}},
         4},
    };
    for (const Case& c : mono) {
        Calls().clear();
        Rig rig(false, c.inputs, c.outputs, c.slots);
        for (const Step& step : c.steps) {
            rig.Event(step.id, step.value);
            EXPECT_EQ(rig.TakeSends(), step.sends) << c.name << " " << step.value;
        }
    }
    struct Quant {
        float x;
        float out;
        float err;
    };
    // With a step of 0.25, 0.3 is 1.2 steps and rounds to 1, giving 0.25. Halves round away from
    // zero: -1.5 steps become -2 and 0.5 becomes 1. The error is output minus input, so -0.5 +
    // 0.375 = -0.125.
    const Quant quants[] = {{0.3f, 0.25f, 0.25f - 0.3f}, {-0.375f, -0.5f, -0.125f}, {0.125f, 0.25f, 0.125f}};
    for (const Quant& q : quants) {
        Rig rig(true, 2, 2);
        rig.In(1) = 0.25f;
        rig.Event(93, q.x);
        EXPECT_EQ(rig.TakeSends(), (std::vector<Send>{{0, q.out}, {1, q.err}})) << q.x;
    }
    // A quotient beyond the integer range saturates instead of wrapping; a step of 0 passes x.
    Rig huge(true, 2, 2);
    huge.In(1) = 1.0f;
    huge.Event(93, 3.0e38f);
    // The largest 32-bit integer, 2147483647, has no exact float and rounds up to 2147483648.0.
    // The lower limit is a power of two and is exact.
    EXPECT_EQ(huge.Slot(0), 2147483648.0f);
    huge.Event(93, -3.0e38f);
    EXPECT_EQ(huge.Slot(0), -2147483648.0f);
    huge.In(1) = 0.0f;
    huge.Event(93, 0.3f);
    // No sends of this rig were taken before, so the list holds those of all three events. The
    // last entry is the error output of the final one.
    EXPECT_EQ(huge.TakeSends().back(), Send(1, 0.0f));
    EXPECT_EQ(huge.Slot(0), 0.3f);
    // Timer at 44100 Hz: 22050 samples give T = 500 ms, then F = 2 Hz; the count restarts, and a
    // count of 0 sends T = 0 only.
    for (bool poly : {true, false}) {
        Rig timer(poly, 0, 2, 3);
        // mRateFactor is the number of milliseconds per sample, so 22050 samples give 22050 x 1000
        // / 44100 = 500.
        timer.Mem().mem.mRateFactor = 1000.0f / 44100.0f;
        // No audio routine runs in this test, so the sample count is written by hand.
        SetInt(timer.Slot(2), 22050);
        timer.Event(94, 0.0f);
        // A trigger of 0.0 sends nothing and leaves the count, as the 500 ms measured by the next
        // event shows.
        EXPECT_TRUE(timer.TakeSends().empty());
        timer.Event(94, 1.0f);
        const auto sends = timer.TakeSends();
        ASSERT_EQ(sends.size(), 2u);
        EXPECT_EQ(sends[0].first, 0);
        EXPECT_NEAR(sends[0].second, 500.0f, 1e-3f);
        EXPECT_EQ(sends[1].first, 1);
        EXPECT_NEAR(sends[1].second, 2.0f, 1e-5f);
        EXPECT_EQ(IntOf(timer.Slot(2)), 0);
        timer.Event(94, 1.0f);
        EXPECT_EQ(timer.TakeSends(), (std::vector<Send>{{0, 0.0f}}));
    }
}

TEST_F(EventProcessors, RouterOneTwoThroughItsDefinition) {
    for (int voices : {4, 1}) {
        // Two inputs make the router without a lower input, three the one with it; ids 341, 342
        // and 343 stand for control, upper and lower.
        for (int inputs : {2, 3}) {
            routinetest::Subject router(MT_Router, voices, inputs, 0, TSModul::kSignalEvent);
            const ModuleDefinition* def = router.module->GetDefinition();
            ASSERT_NE(def, nullptr);
            // These routines come from the module's own definition, not from the dispatchers,
            // because which ports exist depends on the number of inputs.
            const EventRoutine ctl = PickTypeEvent(*router.module, voices, 341);
            const EventRoutine upper = PickTypeEvent(*router.module, voices, 342);
            const EventRoutine lower = PickTypeEvent(*router.module, voices, 343);
            EXPECT_EQ(PickTypeEvent(*router.module, voices, 344), nullptr);
            ASSERT_NE(ctl, nullptr);
            ASSERT_NE(upper, nullptr);
            EXPECT_EQ(lower == nullptr, inputs == 2);
            const int v = voices == 1 ? 0 : 2;
            FakeMem& m = router.mem;
            upper(&m.mem, v, 1.0f); // Ctl 0: the upper input is dropped
            EXPECT_EQ(m.Out(0, v), 0.0f);
            if (lower != nullptr) {
                lower(&m.mem, v, 2.0f);
                // The control slot still holds its initial 0.0, which is not above 0.0, so the
                // lower input is the open one.
                EXPECT_EQ(m.Out(0, v), 2.0f);
            }
            ctl(&m.mem, v, 0.001f);
            upper(&m.mem, v, 3.0f);
            EXPECT_EQ(m.Out(0, v), 3.0f);
            if (lower != nullptr) {
                lower(&m.mem, v, 4.0f);
                // Once the control is above 0.0 the lower input is dropped, and slot 0 keeps the
                // 3.0 from the upper one.
                EXPECT_EQ(m.Out(0, v), 3.0f);
            }
        }
    }
}

// --- Merge and the change-filtered merge.

TEST_F(EventProcessors, MergePassesEveryEvent) {
    for (bool poly : {true, false}) {
        SCOPED_TRACE(poly ? "voice 2 of 4" : "one voice");
        // Slot 0 holds the merged value and slot k + 1 the last value of input k. Five slots
        // therefore serve inputs 0 to 3, and input 4 would need a slot 5.
        Rig rig(poly, 0, 5);
        rig.Event(kMergeInEventId + 0, 3.0f);
        rig.Event(kMergeInEventId + 3, 5.0f);
        rig.Event(kMergeInEventId + 3, 5.0f);
        rig.Event(kMergeInEventId + 0, -0.0f);
        rig.Event(kMergeInEventId + 1, kNaN);
        const auto sends = rig.TakeSends();
        ASSERT_EQ(sends.size(), 5u);
        EXPECT_EQ(sends[0], Send(0, 3.0f));
        EXPECT_EQ(sends[1], Send(0, 5.0f));
        EXPECT_EQ(sends[2], Send(0, 5.0f));
        // 0.0 and -0.0 compare equal, so the sign is checked through the bits; a NaN equals
        // nothing, itself included, and needs isnan.
        EXPECT_EQ(Bits(sends[3].second), Bits(-0.0f));
        EXPECT_TRUE(std::isnan(sends[4].second));
        EXPECT_TRUE(std::isnan(rig.Slot(0)));
        EXPECT_EQ(Bits(rig.Slot(1)), Bits(-0.0f));
        EXPECT_TRUE(std::isnan(rig.Slot(2)));
        EXPECT_EQ(rig.Slot(3), 0.0f);
        EXPECT_EQ(rig.Slot(4), 5.0f);
        // A member whose slot the memory lacks does nothing.
        rig.Event(kMergeInEventId + 4, 1.0f);
        EXPECT_TRUE(rig.TakeSends().empty());
    }
    // Other voices keep their words.
    Rig rig(true, 0, 2);
    rig.Event(kMergeInEventId, 3.0f);
    rig.TakeSends();
    for (int v : {0, 1, 3}) {
        EXPECT_EQ(rig.Mem().Out(0, v), 0.0f);
        EXPECT_EQ(rig.Mem().Out(1, v), 0.0f);
    }
}

TEST_F(EventProcessors, ChangeFilteredMergeDropsEqualValuesAndNaN) {
    struct Event {
        int input;
        float value;
        bool passes;
    };
    // Values are compared with slot 0, the merged value, not with the input's own last value: 3.0
    // on input 0 is dropped after input 1 sent 3.0, although input 0 last held 2.0. The starting
    // value is 0.0, so both zeros are dropped at first. Later -0.0 passes because it differs from
    // 3.0, and the 0.0 after it equals it and is dropped.
    const Event events[] = {
        {0, 0.0f, false}, {0, -0.0f, false}, {0, 2.0f, true},  {1, 2.0f, false}, {1, kNaN, false},
        {1, 3.0f, true},  {0, 3.0f, false},  {2, -0.0f, true}, {2, 0.0f, false},
    };
    for (bool poly : {true, false}) {
        SCOPED_TRACE(poly ? "voice 2 of 4" : "one voice");
        Rig rig(poly, 0, 4);
        for (const Event& e : events) {
            rig.Event(kChangeMergeInEventId + e.input, e.value);
            const auto sends = rig.TakeSends();
            ASSERT_EQ(sends.size(), e.passes ? 1u : 0u) << e.input << " " << e.value;
            if (e.passes) {
                EXPECT_EQ(Bits(sends[0].second), Bits(e.value));
            }
        }
        // The dropped 0.0 did not overwrite the sign of the -0.0 that passed before it.
        EXPECT_EQ(Bits(rig.Slot(0)), Bits(-0.0f));
        EXPECT_EQ(rig.Slot(1), 2.0f); // input 0 kept 2.0 when its 3.0 was dropped
        EXPECT_EQ(rig.Slot(2), 3.0f);
        EXPECT_EQ(Bits(rig.Slot(3)), Bits(-0.0f));
    }
}

TEST_F(EventProcessors, MergeFamiliesHaveADistinctMemberPerIndex) {
    std::set<EventRoutine> members;
    for (int k = 0; k < kMergeInputs; ++k) {
        EXPECT_EQ(ChoosePolyEventRoutine(kMergeInEventId + k), MergeInEvent(k));
        EXPECT_EQ(ChooseMonoEventRoutine(kMergeInEventId + k), MonoMergeInput(k));
        EXPECT_EQ(ChoosePolyEventRoutine(kChangeMergeInEventId + k), MergeInChangedEvent(k));
        EXPECT_EQ(ChooseMonoEventRoutine(kChangeMergeInEventId + k), MonoChangeMergeInput(k));
        members.insert({MergeInEvent(k), MonoMergeInput(k), MergeInChangedEvent(k), MonoChangeMergeInput(k)});
    }
    // A set discards duplicates, so the full count shows that no routine is shared between
    // indices, forms or the two families.
    EXPECT_EQ(members.size(), 4u * kMergeInputs);
    // An index outside 0 to kMergeInputs - 1 gives a null pointer, not the empty routine.
    EXPECT_EQ(MergeInEvent(kMergeInputs), nullptr);
    EXPECT_EQ(MonoChangeMergeInput(-1), nullptr);
}

} // namespace event_processor_tests
