// The event routines of the math, logic, compare and Order inputs as the rows hand them out: every
// case runs through the monophonic routine on a one-voice memory and through the polyphonic routine
// on one voice of a memory of several voices, and both must send the same values on the same
// outputs in the same order.
#include "MathEventRoutines.h"
#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace matheventforms {
namespace {

using routinetest::Bits;
using routinetest::Call;
using routinetest::Calls;
using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::RecordCall;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class MathEventForms : public routinetest::SharedTablesFixture {
protected:
    void SetUp() override { Calls().clear(); }
};

constexpr int kWords = 6;
constexpr int kOutputs = 4;
constexpr int kVoices = 4;
constexpr int kVoice = 2; // the voice of the polyphonic case

// A source memory of one form with a target on each of its outputs, so that the recorded calls
// tell on which output a value went out.
struct Rig {
    explicit Rig(bool poly)
        : poly(poly),
          source(poly ? FakeMem::Poly(kVoices, 0, kWords, kOutputs) : FakeMem::Mono(0, kWords, kOutputs)),
          sourceModule(MakeModule(source.mem, 124)) {
        for (int k = 0; k < kOutputs; ++k) {
            targets.push_back(std::unique_ptr<FakeMem>(
                new FakeMem(poly ? FakeMem::Poly(kVoices, 0, 1) : FakeMem::Mono(0, 1))));
            targetModules.push_back(MakeModule(targets.back()->mem));
            source.mem.AddTarget(k, &RecordCall, &targets.back()->mem);
        }
    }
    void Send(std::int32_t id, float value) {
        const EventRoutines* row = FindEventRoutines(id);
        ASSERT_NE(row, nullptr) << id;
        const EventRoutine routine = poly ? row->poly : row->mono;
        ASSERT_NE(routine, nullptr) << id << (poly ? " polyphonic" : " monophonic");
        routine(&source.mem, poly ? kVoice : 0, value);
    }
    int OutputOf(const TModuleMem* target) const {
        for (int k = 0; k < kOutputs; ++k)
            if (&targets[static_cast<std::size_t>(k)]->mem == target) return k;
        return -1;
    }

    bool poly;
    FakeMem source;
    std::unique_ptr<TSModul> sourceModule;
    std::vector<std::unique_ptr<FakeMem>> targets;
    std::vector<std::unique_ptr<TSModul>> targetModules;
};

struct Event {
    std::int32_t id;
    float value;
};
struct Sent {
    int output;
    float value;
};
struct EventCase {
    const char* what;
    std::vector<Event> events;
    std::vector<Sent> sent; // every value sent by the events, in order
    float tolerance = 0.0f; // 0: the bits must match
};

void RunInForm(const EventCase& c, bool poly) {
    Calls().clear();
    Rig rig(poly);
    for (const Event& e : c.events)
        rig.Send(e.id, e.value);
    const char* form = poly ? "several voices" : "one voice";
    ASSERT_EQ(Calls().size(), c.sent.size()) << c.what << " (" << form << ")";
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
        const Call& call = Calls()[i];
        EXPECT_EQ(rig.OutputOf(call.target), c.sent[i].output) << c.what << " (" << form << ") send " << i;
        EXPECT_EQ(call.voice, poly ? kVoice : 0) << c.what;
        if (c.tolerance == 0.0f)
            EXPECT_EQ(Bits(call.value), Bits(c.sent[i].value))
                << c.what << " (" << form << ") send " << i << ": " << call.value;
        else
            EXPECT_NEAR(call.value, c.sent[i].value, c.tolerance) << c.what << " (" << form << ") send " << i;
    }
}

TEST_F(MathEventForms, MathCasesInBothForms) {
    const EventCase cases[] = {
        {"1/x of 0", {{14, 0.0f}}, {{0, 0.0f}}},
        {"1/x of -0", {{14, -0.0f}}, {{0, 0.0f}}},
        {"1/x of NaN", {{14, kNaN}}, {{0, 0.0f}}},
        {"x/y: X = 1, then Y = 4", {{15, 1.0f}, {16, 4.0f}}, {{0, 0.0f}, {0, 0.25f}}},
        {"B = 4, then A = -1: Mod before Div",
         {{211, 4.0f}, {210, -1.0f}},
         {{1, 0.0f}, {0, 0.0f}, {1, 3.0f}, {0, -1.0f}}},
        {"sign of -0", {{354, -0.0f}}, {{1, -0.0f}, {0, 1.0f}}},
        {"sign of -3", {{354, -3.0f}}, {{1, 3.0f}, {0, -1.0f}}},
        {"0 dB", {{100, 0.0f}}, {{0, 1.0f}}},
        {"-20 dB", {{100, -20.0f}}, {{0, 0.1f}}, 2e-4f},
        {"pitch 69", {{101, 69.0f}}, {{0, 440.0f}}, 0.01f},
        {"440 Hz", {{103, 440.0f}}, {{0, 69.0f}}, 1e-4f},
        {"gain 0", {{102, 0.0f}}, {{0, -300.0f}}},
        {"Y = -1, X = 0: 0 ^ -1", {{356, -1.0f}, {355, 0.0f}}, {{0, 0.0f}, {0, 0.0f}}},
        {"X = 0: 0 ^ 0", {{355, 0.0f}}, {{0, 1.0f}}},
        {"X = 2, Y = 10", {{355, 2.0f}, {356, 10.0f}}, {{0, 1.0f}, {0, 1024.0f}}},
        {"sine of 0.25", {{358, 0.25f}}, {{0, 1.0f}}},
        {"sine of -0.25", {{358, -0.25f}}, {{0, -1.0f}}},
        {"sin/cos of 0", {{208, 0.0f}}, {{0, 0.0f}, {1, 1.0f}}},
        {"arcsin of 1.5", {{359, 1.5f}}, {{0, 0.25f}}},
        {"arccos of -2", {{360, -2.0f}}, {{0, 0.5f}}},
        {"sqrt of -4", {{209, -4.0f}}, {{0, 0.0f}}},
        {"subtract: 5, then 3", {{329, 5.0f}, {330, 3.0f}}, {{0, 5.0f}, {0, 2.0f}}},
        {"mult/add: a = 2, b = 3, c = 1",
         {{331, 2.0f}, {332, 3.0f}, {333, 1.0f}},
         {{0, 0.0f}, {0, 6.0f}, {0, 7.0f}}},
        {"order", {{206, 5.0f}}, {{0, 5.0f}, {1, 5.0f}, {2, 5.0f}}},
    };
    for (const EventCase& c : cases)
        for (const bool poly : {false, true})
            RunInForm(c, poly);
}

TEST_F(MathEventForms, LogicAndCompareCasesInBothForms) {
    const EventCase cases[] = {
        {"AND: A = 1, B = 0.5, A = 0",
         {{110, 1.0f}, {111, 0.5f}, {110, 0.0f}},
         {{0, 0.0f}, {1, 1.0f}, {0, 1.0f}, {1, 0.0f}, {0, 0.0f}, {1, 1.0f}}},
        {"AND: every event sends both outputs",
         {{111, 1.0f}, {110, 1.0f}, {110, 1.0f}},
         {{0, 0.0f}, {1, 1.0f}, {0, 1.0f}, {1, 0.0f}, {0, 1.0f}, {1, 0.0f}}},
        {"OR: A = 0, B = 2, A = -0.1",
         {{112, 0.0f}, {113, 2.0f}, {112, -0.1f}},
         {{0, 0.0f}, {1, 1.0f}, {0, 1.0f}, {1, 0.0f}, {0, 1.0f}, {1, 0.0f}}},
        {"EXOR: A = 0.5, B = 2", {{114, 0.5f}, {115, 2.0f}}, {{0, 1.0f}, {1, 0.0f}, {0, 0.0f}, {1, 1.0f}}},
        {"EXOR: B = 1, A = 0", {{115, 1.0f}, {114, 0.0f}}, {{0, 1.0f}, {1, 0.0f}, {0, 1.0f}, {1, 0.0f}}},
        {"NOT of 0", {{116, 0.0f}}, {{0, 1.0f}, {1, 0.0f}}},
        {"NOT of 0.5", {{116, 0.5f}}, {{0, 0.0f}, {1, 1.0f}}},
        {"compare: A = 2, B = 2", {{351, 2.0f}, {352, 2.0f}}, {{0, 1.0f}, {1, 0.0f}, {0, 0.0f}, {1, 1.0f}}},
        {"compare/equal: A = 1, B = 3",
         {{212, 1.0f}, {213, 3.0f}},
         {{0, 1.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}, {0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 1.0f}}},
        {"compare/equal: B = 2, A = 2",
         {{213, 2.0f}, {212, 2.0f}},
         {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 1.0f}, {0, 0.0f}, {1, 0.0f}, {2, 1.0f}, {3, 0.0f}}},
    };
    for (const EventCase& c : cases)
        for (const bool poly : {false, true})
            RunInForm(c, poly);
}

// A NaN takes each form's own test order: the monophonic comparators give >, the polyphonic
// Compare gives <=, the polyphonic Compare/Equal > at A and < at B.
TEST_F(MathEventForms, ComparatorsTakeANaNByTheirFormsOwnTest) {
    RunInForm({"mono compare NaN", {{351, kNaN}}, {{0, 1.0f}, {1, 0.0f}}}, false);
    RunInForm({"poly compare NaN", {{351, kNaN}}, {{0, 0.0f}, {1, 1.0f}}}, true);
    RunInForm({"mono compare/equal NaN at B", {{213, kNaN}}, {{0, 1.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}}},
              false);
    RunInForm({"poly compare/equal NaN at A", {{212, kNaN}}, {{0, 1.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}}},
              true);
    RunInForm({"poly compare/equal NaN at B", {{213, kNaN}}, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 1.0f}}},
              true);
}

// On events a NaN passes through the roots (at audio rate they give 0).
TEST_F(MathEventForms, RootsOfNaNAreNaNOnEvents) {
    for (const bool poly : {false, true})
        for (const std::int32_t id : {209, 357}) {
            Calls().clear();
            Rig rig(poly);
            rig.Send(id, kNaN);
            ASSERT_EQ(Calls().size(), 1u);
            EXPECT_TRUE(std::isnan(Calls()[0].value)) << id << " " << poly;
        }
}

// A routine of one form leaves a memory of the other form alone, and every event id of the family
// takes NaN, infinities and huge values in both forms without leaving its tables.
TEST_F(MathEventForms, OtherFormsAndBadValues) {
    FakeMem poly = FakeMem::Poly(kVoices, 0, kWords);
    FakeMem mono = FakeMem::Mono(0, kWords);
    for (const EventRoutines& row : MathEventRows()) {
        if (row.mono != nullptr) row.mono(&poly.mem, 0, 1.0f);
        if (row.poly != nullptr) {
            row.poly(&mono.mem, 0, 1.0f);
            row.poly(&poly.mem, kVoices, 1.0f); // no such voice
            row.poly(&poly.mem, -1, 1.0f);
        }
    }
    for (int w = 0; w < kWords; ++w) {
        EXPECT_EQ(mono.Out(w), 0.0f) << w;
        for (int v = 0; v < kVoices; ++v)
            EXPECT_EQ(poly.Out(w, v), 0.0f) << w;
    }
    for (const float x : {kNaN, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 3e38f, -3e38f})
        for (const bool isPoly : {false, true}) {
            Rig rig(isPoly);
            for (const EventRoutines& row : MathEventRows())
                if (row.id != 93 && (isPoly ? row.poly : row.mono) != nullptr) rig.Send(row.id, x);
        }
}

} // namespace
} // namespace matheventforms
