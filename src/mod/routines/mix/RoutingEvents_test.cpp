#include "RoutingEvents.h"

#include "EditTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "ModeCommands.h"
#include "ModuleRoutineTable.h"
#include "RoutineTestSupport_test.h"
#include "TOutPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace routingevents {

using routinetest::Bits;
using routinetest::Calls;
using routinetest::FakeMem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kVoices = 4;
constexpr int kVoice = 2; // the voice the polyphonic form is called with

// Mode bytes: bits 0-1 the curve, bit 2 Wrap.
constexpr int kLinear = 0;
constexpr int kSine = 1;
constexpr int kNone = 3;
constexpr int kWrap = 4;

// The curve and Wrap of a mode byte through the properties page's commands, as a user sets them,
// for the types that have the setting.
void Configure(edittest::EditStructure& s, TSModul* module, int modeByte) {
    const int type = module->mType;
    if (HasCrossfadeCurve(type)) s.undo().Execute(std::make_unique<SetXFadeCurveCmd>(module, modeByte & 3));
    if (HasWrapMode(type))
        s.undo().Execute(std::make_unique<SetWrapModeCmd>(module, (modeByte & kWrap) != 0));
}

// A routing module made by the creation command, grown to the port counts, as an event module with
// the mode byte; its routines come from the program's event routine choice.
class Rig {
public:
    Rig(int type, int inputs, int outputs, int modeByte) {
        module = edittest::CreateGrown(s, type, inputs, outputs);
        Configure(s, module, modeByte);
        // An output that follows the module, wired to an event input, makes it an event module in
        // the processing update; the routers' Pos is an event input while nothing audio feeds it.
        if (!IsPositionRouterType(type)) {
            s.Wire(module, 0, s.Create(MT_Sawtooth), 0);
            s.Process();
        }
        TModuleMem sizes{};
        sizes.mpModule = module;
        module->GetDefinition()->SetMemorySizes(sizes);
        slots = sizes.mNumOut;
    }
    // The routine of input port `input` for a memory of `voices` voices.
    EventRoutine Routine(int input, int voices) const {
        return GetEventFkt(*module, voices, module->GetDefinition()->GetInPortEventId(input));
    }
    int Outputs() const { return module->mNumOutPorts; }

    edittest::EditStructure s;
    TSModul* module = nullptr;
    int slots = 0;
};

struct Event {
    int input;
    float value;
};

struct Send {
    int output;
    float value;
    bool operator==(const Send& o) const { return output == o.output && Bits(value) == Bits(o.value); }
};

std::ostream& operator<<(std::ostream& os, const Send& s) {
    return os << "(" << s.output << ", " << s.value << ")";
}

// What a script of events left behind in one voice form: the slots of the voice, and the sends in
// order, each once (the monophonic form's calls of every target voice are checked and folded).
struct Outcome {
    std::vector<float> slots;
    std::vector<Send> sends;
    bool otherVoicesUntouched = true;
};

// One voice form of a rig: the module's voice memory with one recording target per event output.
class Form {
public:
    Form(const Rig& rig, bool poly)
        : poly_(poly), rig_(rig), mem_(poly ? FakeMem::Poly(kVoices, 0, rig.slots, rig.Outputs())
                                            : FakeMem::Mono(0, rig.slots, rig.Outputs())) {
        owner_ = routinetest::MakeModule(mem_.mem);
        for (int j = 0; j < rig.Outputs(); ++j) {
            targets_.push_back(std::unique_ptr<FakeMem>(new FakeMem(FakeMem::Poly(kVoices, 0, 1))));
            targetModules_.push_back(routinetest::MakeModule(targets_.back()->mem));
            mem_.mem.AddTarget(j, &routinetest::RecordCall, &targets_.back()->mem);
        }
    }
    int OutputOf(const TModuleMem* target) const {
        for (std::size_t j = 0; j < targets_.size(); ++j)
            if (&targets_[j]->mem == target) return static_cast<int>(j);
        return -1;
    }
    Outcome Run(const std::vector<Event>& script) {
        Outcome o;
        Calls().clear();
        for (const Event& e : script) {
            const EventRoutine routine = rig_.Routine(e.input, poly_ ? kVoices : 1);
            EXPECT_NE(routine, nullptr) << "input " << e.input;
            EXPECT_NE(routine, &DoNothing) << "input " << e.input;
            if (routine == nullptr || routine == &DoNothing) return o;
            routine(&mem_.mem, kVoice, e.value);
        }
        const auto& calls = Calls();
        for (std::size_t i = 0; i < calls.size();) {
            const int output = OutputOf(calls[i].target);
            EXPECT_GE(output, 0);
            if (poly_) {
                EXPECT_EQ(calls[i].voice, kVoice);
                o.sends.push_back({output, calls[i].value});
                ++i;
                continue;
            }
            // Every voice of the target, in voice order, with the same value.
            for (int v = 0; v < kVoices; ++v) {
                EXPECT_LT(i + static_cast<std::size_t>(v), calls.size());
                if (i + static_cast<std::size_t>(v) >= calls.size()) return o;
                const auto& c = calls[i + static_cast<std::size_t>(v)];
                EXPECT_EQ(c.target, calls[i].target);
                EXPECT_EQ(c.voice, v);
                EXPECT_EQ(Bits(c.value), Bits(calls[i].value));
            }
            o.sends.push_back({output, calls[i].value});
            i += kVoices;
        }
        for (int s = 0; s < rig_.slots; ++s) {
            o.slots.push_back(mem_.Out(s, poly_ ? kVoice : 0));
            if (poly_)
                for (int v = 0; v < kVoices; ++v)
                    if (v != kVoice && Bits(mem_.Out(s, v)) != 0) o.otherVoicesUntouched = false;
        }
        return o;
    }
    FakeMem& Mem() { return mem_; }

private:
    bool poly_;
    const Rig& rig_;
    FakeMem mem_;
    std::unique_ptr<TSModul> owner_;
    std::vector<std::unique_ptr<FakeMem>> targets_;
    std::vector<std::unique_ptr<TSModul>> targetModules_;
};

// Runs the script through both voice forms of a fresh memory and expects the same slots and sends;
// answers the polyphonic outcome.
Outcome RunBoth(const Rig& rig, const std::vector<Event>& script, const std::string& what) {
    Form poly(rig, true);
    Form mono(rig, false);
    const Outcome p = poly.Run(script);
    const Outcome m = mono.Run(script);
    EXPECT_TRUE(p.otherVoicesUntouched) << what;
    EXPECT_EQ(p.sends, m.sends) << what;
    EXPECT_EQ(p.slots.size(), m.slots.size()) << what;
    for (std::size_t s = 0; s < p.slots.size() && s < m.slots.size(); ++s)
        EXPECT_EQ(Bits(p.slots[s]), Bits(m.slots[s])) << what << ", slot " << s;
    return p;
}

std::vector<Send> Tail(const std::vector<Send>& sends, std::size_t from) {
    return from <= sends.size()
               ? std::vector<Send>(sends.begin() + static_cast<std::ptrdiff_t>(from), sends.end())
               : std::vector<Send>{};
}

std::vector<int> OutputsOf(const std::vector<Send>& sends) {
    std::vector<int> outputs;
    for (const Send& s : sends)
        outputs.push_back(s.output);
    return outputs;
}

class RoutingEvents : public ::testing::Test {
protected:
    void SetUp() override { Calls().clear(); }
};

// Every family: one script of events, the same slots and sends in the polyphonic (voice 2 of 4)
// and the monophonic form.
TEST_F(RoutingEvents, ScriptsGiveTheSameInBothVoiceForms) {
    const struct Case {
        const char* what;
        int type, inputs, outputs, mode;
        std::vector<Event> script;
    } cases[] = {
        {"crossfade linear",
         MT_Crossfade,
         7,
         3,
         kLinear,
         {{1, 2}, {2, 6}, {0, 0.25f}, {4, -1}, {6, 3}, {0, 1.5f}}},
        {"crossfade sine", MT_Crossfade, 5, 2, kSine, {{1, 1}, {3, 5}, {0, 0.3f}, {4, 2}, {0, kNaN}, {2, 7}}},
        {"stereo pan linear", MT_StereoPan, 4, 6, kLinear, {{1, 1}, {3, 2}, {0, 0.5f}, {2, -3}, {0, 2}}},
        {"stereo pan sine", MT_StereoPan, 3, 4, kSine, {{1, 1}, {2, 4}, {0, -0.25f}, {0, 3}, {2, 1}}},
        {"selector",
         MT_Selector,
         5,
         1,
         kNone,
         {{1, 1}, {2, 2}, {3, 3}, {0, 2.5f}, {3, 9}, {4, 4}, {0, -1}, {0, -1}}},
        {"selector wrap", MT_Selector, 4, 1, kNone | kWrap, {{3, 3}, {0, -0.5f}, {1, 1}, {0, 4.2f}, {2, 8}}},
        {"scanner linear",
         MT_Selector,
         5,
         1,
         kLinear,
         {{1, 5}, {2, 2}, {0, 0.75f}, {2, 4}, {3, 1}, {0, 9}, {4, 8}}},
        {"scanner sine wrap",
         MT_Selector,
         4,
         1,
         kSine | kWrap,
         {{1, 1}, {3, 3}, {0, 2.5f}, {1, 2}, {0, -0.25f}}},
        {"distributor switch",
         MT_Distributor,
         2,
         4,
         kNone,
         {{1, 0.7f}, {0, 1}, {0, 2}, {1, 0.5f}, {0, 2}, {0, 99}}},
        {"distributor pair",
         MT_Distributor,
         2,
         5,
         kLinear,
         {{1, 2}, {0, 1.25f}, {0, 2.5f}, {1, 4}, {0, 3.75f}}},
        {"distributor sine wrap",
         MT_Distributor,
         2,
         3,
         kSine | kWrap,
         {{1, 1}, {0, 2.5f}, {0, -0.5f}, {1, 3}}},
        {"distributor one output", MT_Distributor, 2, 1, kSine, {{1, 3}, {0, 5}, {1, -2}}},
        {"router M->1",
         MT_RouterMTo1,
         4,
         1,
         kWrap,
         {{1, 1}, {2, 2}, {0, 1.5f}, {2, 3}, {1, 4}, {0, -1}, {3, 5}}},
        {"router 1->M", MT_Router1ToM, 2, 4, 0, {{1, 1}, {0, 2}, {1, 2}, {0, 30}, {1, 3}}},
        {"relay two inputs", MT_Relay, 3, 1, 1, {{1, 1}, {2, 2}, {0, 1}, {2, 3}, {0, 0}, {1, 5}}},
        {"relay one input", MT_Relay, 2, 1, 1, {{1, 4}, {0, 0.5f}, {1, 6}, {0, -1}}},
    };
    for (const Case& c : cases) {
        Rig rig(c.type, c.inputs, c.outputs, c.mode);
        const Outcome o = RunBoth(rig, c.script, c.what);
        EXPECT_FALSE(o.sends.empty()) << c.what;
    }
}

// The channels and pairs an event recomputes and sends, in order.
TEST_F(RoutingEvents, CrossfadeAndPanSendTheChannelsUpToTheEvent) {
    const struct Case {
        const char* what;
        int type, inputs, outputs, mode;
        Event event;
        std::vector<int> outputsSent;
    } cases[] = {
        {"crossfade X", MT_Crossfade, 7, 3, kLinear, {0, 0.5f}, {0, 1, 2}},
        {"crossfade input 3", MT_Crossfade, 7, 3, kSine, {4, 1}, {0, 1}},
        {"crossfade input 0", MT_Crossfade, 7, 3, kLinear, {1, 1}, {0}},
        {"crossfade 8, In1 of channel 3", MT_Crossfade, 17, 8, kLinear, {6, 1}, {0, 1, 2}},
        {"pan, In of pair 2", MT_StereoPan, 4, 6, kSine, {2, 1}, {0, 1, 2, 3}},
        {"pan 8 pairs, Pan",
         MT_StereoPan,
         9,
         16,
         kLinear,
         {0, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"pan 1 pair, In", MT_StereoPan, 2, 2, kLinear, {1, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        Rig rig(c.type, c.inputs, c.outputs, c.mode);
        EXPECT_EQ(OutputsOf(RunBoth(rig, {c.event}, c.what).sends), c.outputsSent) << c.what;
    }
}

// The laws of the crossfade and the pan: the last value sent after a script.
TEST_F(RoutingEvents, CrossfadeAndPanValues) {
    const float kTiny = std::ldexp(1.0f, -24);
    const struct Case {
        const char* what;
        int type, inputs, outputs, mode;
        std::vector<Event> script;
        Send last;
    } cases[] = {
        {"linear 0.25", MT_Crossfade, 3, 1, kLinear, {{1, 2}, {2, 6}, {0, 0.25f}}, {0, 3.0f}},
        {"linear 2", MT_Crossfade, 3, 1, kLinear, {{1, 2}, {2, 6}, {0, 2}}, {0, 10.0f}},
        {"linear -1", MT_Crossfade, 3, 1, kLinear, {{1, 2}, {2, 6}, {0, -1}}, {0, -2.0f}},
        {"sine 0", MT_Crossfade, 3, 1, kSine, {{1, 1}, {2, 1}, {0, 0}}, {0, 1.0f - kTiny}},
        {"sine NaN", MT_Crossfade, 3, 1, kSine, {{1, 1}, {2, 1}, {0, kNaN}}, {0, 1.0f - kTiny}},
        {"sine 3", MT_Crossfade, 3, 1, kSine, {{1, 1}, {2, 4}, {0, 3}}, {0, 4.0f - kTiny}},
        {"sine 0.5, channel 2", MT_Crossfade, 5, 2, kSine, {{3, 1}, {4, 1}, {0, 0.5f}}, {1, 1.3995187f}},
        {"pan linear 2, R", MT_StereoPan, 2, 2, kLinear, {{1, 1}, {0, 2}}, {1, 3.0f}},
        {"pan linear -1, R", MT_StereoPan, 2, 2, kLinear, {{1, 5}, {0, -1}}, {1, 0.0f}},
        {"pan sine -1, R", MT_StereoPan, 2, 2, kSine, {{0, -1}, {1, 1}}, {1, 1.2516975e-6f}},
        {"pan sine NaN, R", MT_StereoPan, 2, 2, kSine, {{1, 1}, {0, kNaN}}, {1, 1.2516975e-6f}},
        {"pan sine 0, R of pair 2", MT_StereoPan, 3, 4, kSine, {{2, 1}, {0, 0}}, {3, 1.0000002f}},
    };
    for (const Case& c : cases) {
        Rig rig(c.type, c.inputs, c.outputs, c.mode);
        const Outcome o = RunBoth(rig, c.script, c.what);
        ASSERT_FALSE(o.sends.empty()) << c.what;
        EXPECT_EQ(o.sends.back().output, c.last.output) << c.what;
        EXPECT_NEAR(o.sends.back().value, c.last.value, std::fabs(c.last.value) * 2e-7f) << c.what;
    }
    // Exactly In0 - 2^-24 In1 at X = 0.
    Rig rig(MT_Crossfade, 3, 1, kSine);
    EXPECT_EQ(RunBoth(rig, {{1, 1}, {2, 1}, {0, 0}}, "sine 0").sends.back().value, 1.0f - kTiny);
}

// Selector and Scanner: what a position selects, and what it sends.
TEST_F(RoutingEvents, SelectorAndScannerPositions) {
    const float kTiny = std::ldexp(1.0f, -24);
    // Inputs 0 .. 3 hold 10, 20, 30, 40 (the event at input 0 sends, as input 0 is selected or in
    // the zero pair); the last event is the position.
    const std::vector<Event> fill = {{1, 10}, {2, 20}, {3, 30}, {4, 40}};
    const struct Case {
        int mode;
        float pos;
        int lower, upper;
        float lowerGain, upperGain;
    } cases[] = {
        {kNone, 2.7f, 2, -1, 0, 0},
        {kNone, -3, 0, -1, 0, 0},
        {kNone, 1000, 3, -1, 0, 0},
        {kNone, kNaN, 0, -1, 0, 0},
        {kNone | kWrap, -0.5f, 3, -1, 0, 0},
        {kNone | kWrap, 4, 0, -1, 0, 0},
        {kLinear, 1.25f, 1, 2, 0.75f, 0.25f},
        {kLinear, 3, 2, 3, 0, 1},
        {kLinear, 50, 2, 3, 0, 1},
        {kLinear, -2, 0, 1, 1, 0},
        {kLinear, kNaN, 0, 1, 1, 0},
        {kLinear | kWrap, 3.5f, 3, 0, 0.5f, 0.5f},
        {kLinear | kWrap, -0.25f, 3, 0, 0.25f, 0.75f},
        {kSine, 1.5f, 1, 2, 0.69975936f, 0.69975936f},
        {kSine, 0.25f, 0, 1, 0.92179978f, 0.37155914f},
        {kSine, 0, 0, 1, 1, -kTiny},
    };
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode) + " pos " + std::to_string(c.pos);
        Rig rig(MT_Selector, 5, 1, c.mode);
        std::vector<Event> script = fill;
        script.push_back({0, c.pos});
        const Outcome o = RunBoth(rig, script, what);
        ASSERT_EQ(o.sends.size(), 2u) << what;
        const float in[] = {10, 20, 30, 40};
        if (c.upper < 0) {
            EXPECT_EQ(Bits(o.slots[1]), static_cast<uint32_t>(c.lower)) << what;
            EXPECT_EQ(o.sends[1].value, in[c.lower]) << what;
        } else {
            EXPECT_EQ(Bits(o.slots[1]), static_cast<uint32_t>(c.lower)) << what;
            EXPECT_EQ(Bits(o.slots[2]), static_cast<uint32_t>(c.upper)) << what;
            EXPECT_FLOAT_EQ(o.slots[3], c.lowerGain) << what;
            EXPECT_FLOAT_EQ(o.slots[4], c.upperGain) << what;
            const double mix =
                static_cast<double>(in[c.lower]) * o.slots[3] + static_cast<double>(in[c.upper]) * o.slots[4];
            EXPECT_EQ(o.sends[1].value, static_cast<float>(mix)) << what;
        }
    }
}

// When the selector and the scanner send: a kept selection sends again; an unselected input only
// stores; before any position a scanner sends 0.0 for input 0 and nothing for the others.
TEST_F(RoutingEvents, SelectorAndScannerSends) {
    const struct Case {
        const char* what;
        int inputs, mode;
        std::vector<Event> script;
        std::vector<Send> sends;
    } cases[] = {
        {"kept selection", 5, kNone, {{2, 7}, {0, 1.2f}, {0, 1.9f}}, {{0, 7}, {0, 7}}},
        {"unselected input waits", 5, kNone, {{3, 5}, {0, 2}}, {{0, 5}}},
        {"scanner before a position", 4, kSine, {{1, 5}, {2, 6}, {3, 7}}, {{0, 0}}},
        {"input with gain 0 sends", 4, kLinear, {{1, 5}, {0, 0}, {2, 9}}, {{0, 0}, {0, 5}, {0, 5}}},
        {"outside the pair", 4, kLinear, {{0, 0.5f}, {3, 9}}, {{0, 0}}},
        {"one input", 2, kLinear, {{1, 3}, {0, 7}, {0, -7}}, {{0, 0}, {0, 3}, {0, 3}}},
    };
    for (const Case& c : cases) {
        Rig rig(MT_Selector, c.inputs, 1, c.mode);
        EXPECT_EQ(RunBoth(rig, c.script, c.what).sends, c.sends) << c.what;
    }
}

// The Distributor: which outputs are zeroed, in which order, then the new values.
TEST_F(RoutingEvents, DistributorZeroesWhatLeaves) {
    const struct Case {
        const char* what;
        int outputs, mode;
        std::vector<Event> prefix; // its sends are not checked
        std::vector<Event> script;
        std::vector<Send> sends;
    } cases[] = {
        {"(1, 2) to (2, 3)", 5, kLinear, {{1, 4}, {0, 1.5f}}, {{0, 2.25f}}, {{1, 0}, {2, 3}, {3, 1}}},
        {"(1, 2) to (3, 4)", 5, kLinear, {{1, 4}, {0, 1.5f}}, {{0, 3.5f}}, {{1, 0}, {2, 0}, {3, 2}, {4, 2}}},
        {"wrap (0, 1) to (1, 0)", 2, kLinear | kWrap, {{1, 4}, {0, 0.5f}}, {{0, 1.25f}}, {{1, 3}, {0, 1}}},
        {"before a position", 3, kLinear, {}, {{1, 2}}, {{0, 0}, {0, 0}}},
        {"switch resends",
         4,
         kNone,
         {{1, 0.7f}, {0, 1}},
         {{0, 2}, {0, 2.5f}},
         {{1, 0}, {2, 0.7f}, {2, 0.7f}}},
        {"switch In", 4, kNone, {{0, 3}}, {{1, 2}}, {{3, 2}}},
        {"one output", 1, kSine, {{1, 3}}, {{0, 100}, {1, 5}}, {{0, 3}, {0, 5}}},
    };
    for (const Case& c : cases) {
        Rig rig(MT_Distributor, 2, c.outputs, c.mode);
        std::vector<Event> script = c.prefix;
        script.insert(script.end(), c.script.begin(), c.script.end());
        Form first(rig, true);
        const std::size_t before = first.Run(c.prefix).sends.size();
        EXPECT_EQ(Tail(RunBoth(rig, script, c.what).sends, before), c.sends) << c.what;
    }
}

// Routers and relay: where a data event goes; a position event sends nothing.
TEST_F(RoutingEvents, RoutersAndRelay) {
    const struct Case {
        const char* what;
        int type, inputs, outputs, mode;
        std::vector<Event> script;
        std::vector<Send> sends;
    } cases[] = {
        {"M->1 unselected, then selected", MT_RouterMTo1, 4, 1, 0, {{2, 5}, {0, 1}, {2, 6}}, {{0, 6}}},
        {"M->1 before a position", MT_RouterMTo1, 4, 1, 0, {{1, 5}, {3, 4}}, {{0, 5}}},
        {"M->1 wrap -0.5", MT_RouterMTo1, 4, 1, kWrap, {{0, -0.5f}, {3, 2}, {1, 1}}, {{0, 2}}},
        {"M->1 one input", MT_RouterMTo1, 2, 1, kWrap, {{0, 7}, {1, 2}}, {{0, 2}}},
        {"1->M wrap -1", MT_Router1ToM, 2, 4, kWrap, {{0, -1}, {1, 5}}, {{3, 5}}},
        {"1->M wrap 4", MT_Router1ToM, 2, 4, kWrap, {{0, 4}, {1, 5}}, {{0, 5}}},
        {"1->M clip 1.5, then 9",
         MT_Router1ToM,
         2,
         4,
         0,
         {{0, 1.5f}, {1, 5}, {0, 9}, {1, 6}},
         {{1, 5}, {3, 6}}},
        {"1->M before a position", MT_Router1ToM, 2, 4, 0, {{1, 5}}, {{0, 5}}},
        {"1->M positions only", MT_Router1ToM, 2, 4, 0, {{0, 2}, {0, 3}, {0, -9}}, {}},
        {"relay one input, Ctl 0", MT_Relay, 2, 1, 1, {{1, 4}, {0, 0}}, {{0, 0}, {0, 0}}},
        {"relay In 1 unchanged", MT_Relay, 2, 1, 1, {{0, 0.001f}, {1, 4}, {1, 4}}, {{0, 0}, {0, 4}, {0, 4}}},
        {"relay two inputs",
         MT_Relay,
         3,
         1,
         1,
         {{2, 3}, {1, 4}, {0, 1}, {0, kNaN}},
         {{0, 3}, {0, 3}, {0, 4}, {0, 3}}},
    };
    for (const Case& c : cases) {
        Rig rig(c.type, c.inputs, c.outputs, c.mode);
        EXPECT_EQ(RunBoth(rig, c.script, c.what).sends, c.sends) << c.what;
    }
}

// The definitions hand out one member per family key, each with an address of its own, and none
// for a port outside the module's layout.
TEST_F(RoutingEvents, BindingHandsOutDistinctMembers) {
    struct Family {
        int type;
        int countFrom, countTo; // the growing count
        int modes[6];
        int modeCount;
    };
    // type, input ports and output ports of a module of `count` groups.
    const auto ports = [](int type, int count) -> std::pair<int, int> {
        switch (type) {
        case MT_Crossfade:
            return {2 * count + 1, count};
        case MT_StereoPan:
            return {count + 1, 2 * count};
        case MT_Selector:
        case MT_RouterMTo1:
            return {count + 1, 1};
        case MT_Relay:
            return {count + 1, 1};
        default:
            return {2, count};
        }
    };
    const Family families[] = {
        {MT_Crossfade, 1, 8, {kLinear, kSine}, 2},
        {MT_StereoPan, 1, 8, {kLinear, kSine}, 2},
        {MT_Selector, 1, 16, {kNone, kNone | kWrap, kLinear, kLinear | kWrap, kSine, kSine | kWrap}, 6},
        {MT_Distributor, 1, 16, {kNone, kNone | kWrap, kLinear, kLinear | kWrap, kSine, kSine | kWrap}, 6},
        {MT_RouterMTo1, 1, 16, {0, kWrap}, 2},
        {MT_Router1ToM, 1, 16, {0, kWrap}, 2},
        {MT_Relay, 1, 2, {1}, 1},
    };
    // Members by (type, position input or not, voices).
    std::map<std::tuple<int, bool, int>, std::set<EventRoutine>> members;
    for (const Family& f : families) {
        for (int count = f.countFrom; count <= f.countTo; ++count) {
            const auto [inputs, outputs] = ports(f.type, count);
            for (int m = 0; m < f.modeCount; ++m) {
                Rig rig(f.type, inputs, outputs, f.modes[m]);
                for (int voices : {1, kVoices})
                    for (int i = 0; i < inputs; ++i) {
                        const EventRoutine r = rig.Routine(i, voices);
                        ASSERT_NE(r, &DoNothing) << f.type << " count " << count << " input " << i;
                        members[{f.type, i == 0, voices}].insert(r);
                    }
            }
        }
    }
    const struct Expected {
        int type;
        bool position;
        std::size_t count; // per voice form
    } expected[] = {
        {MT_Crossfade, true, 16},   {MT_Crossfade, false, 32},  {MT_StereoPan, true, 16},
        {MT_StereoPan, false, 16},  {MT_Selector, true, 92},    {MT_Selector, false, 32},
        {MT_Distributor, true, 92}, {MT_Distributor, false, 3}, {MT_RouterMTo1, true, 31},
        {MT_RouterMTo1, false, 16}, {MT_Router1ToM, true, 31},  {MT_Router1ToM, false, 1},
        {MT_Relay, true, 2},        {MT_Relay, false, 3},
    };
    std::set<EventRoutine> all;
    std::size_t total = 0;
    for (const Expected& e : expected)
        for (int voices : {1, kVoices}) {
            const auto& set = members[{e.type, e.position, voices}];
            EXPECT_EQ(set.size(), e.count)
                << e.type << (e.position ? " position" : " inputs") << ", " << voices;
            // The router M->1's inputs are the selector's selecting members.
            if (e.type == MT_RouterMTo1 && !e.position) {
                for (EventRoutine r : set)
                    EXPECT_EQ((members[{MT_Selector, false, voices}].count(r)), 1u);
                continue;
            }
            all.insert(set.begin(), set.end());
            total += set.size();
        }
    EXPECT_EQ(all.size(), total); // no member serves two families or both voice forms
}

// A port outside the module's layout gets no member of these families, and the program's choice
// then answers the empty routine: a Router 1->M without outputs passes nothing on.
TEST_F(RoutingEvents, NoMemberOutsideTheLayout) {
    const struct Case {
        const char* what;
        int type, inputs, outputs, mode;
        int32_t eventId;
    } cases[] = {
        {"crossfade of 2, channel 3's input", MT_Crossfade, 5, 2, kLinear, kXFadeEventId + 5},
        {"pan of 2, pair 3's In", MT_StereoPan, 3, 4, kSine, kStereoPanEventId + 3},
        {"selector of 2, input 2", MT_Selector, 3, 1, kNone, kSelectorEventId + 3},
        {"selector, curve 2", MT_Selector, 3, 1, 2, kSelectorEventId},
        {"distributor, curve 2", MT_Distributor, 2, 3, 2, kDistributorEventId + 1},
        {"router M->1 of 2, input 2", MT_RouterMTo1, 3, 1, 0, kRouterManyOneEventId + 3},
        {"relay of one input, lower", MT_Relay, 2, 1, 1, kRelay21EventId + 2},
    };
    for (const Case& c : cases) {
        Rig rig(c.type, c.inputs, c.outputs, c.mode);
        for (int voices : {1, kVoices}) {
            EXPECT_EQ(PickTypeEvent(*rig.module, voices, c.eventId), nullptr) << c.what;
            EXPECT_EQ(GetEventFkt(*rig.module, voices, c.eventId), &DoNothing) << c.what;
        }
    }
    Rig router(MT_Router1ToM, 2, 1, 0);
    TOutPort* removed[1] = {};
    ASSERT_EQ(router.module->RemoveOutPorts(removed, 1, 0), 1);
    std::unique_ptr<TOutPort> owned(removed[0]);
    ASSERT_EQ(router.module->mNumOutPorts, 0);
    for (int voices : {1, kVoices})
        EXPECT_EQ(GetEventFkt(*router.module, voices, kRouterOneManyEventId + 1), &DoNothing);
}

// Positions that are NaN, infinite, huge or at the integer limit select within 0 .. N - 1 and send
// only on existing outputs, at the smallest and largest counts (the sanitizers watch the slots).
TEST_F(RoutingEvents, BadPositionsStayInside) {
    const float positions[] = {kNaN,   kInf,           -kInf,         3e38f,
                               -3e38f, -2147483648.0f, 2147483648.0f, -2147483520.0f};
    const struct Case {
        int type;
        int count;
        int modes[6];
        int modeCount;
    } cases[] = {
        {MT_Selector, 1, {kNone, kLinear | kWrap}, 2},
        {MT_Selector, 3, {kNone, kNone | kWrap, kLinear, kLinear | kWrap, kSine, kSine | kWrap}, 6},
        {MT_Selector, 16, {kNone, kNone | kWrap, kLinear, kLinear | kWrap, kSine, kSine | kWrap}, 6},
        {MT_Distributor, 1, {kNone | kWrap, kSine | kWrap}, 2},
        {MT_Distributor, 3, {kNone, kNone | kWrap, kLinear, kLinear | kWrap, kSine, kSine | kWrap}, 6},
        {MT_Distributor, 16, {kNone, kNone | kWrap, kLinear, kLinear | kWrap, kSine, kSine | kWrap}, 6},
        {MT_RouterMTo1, 3, {0, kWrap}, 2},
        {MT_RouterMTo1, 16, {0, kWrap}, 2},
        {MT_Router1ToM, 3, {0, kWrap}, 2},
        {MT_Router1ToM, 16, {0, kWrap}, 2},
    };
    for (const Case& c : cases) {
        const bool manyOne = IsManyToOneType(c.type);
        const int inputs = manyOne ? c.count + 1 : 2;
        const int outputs = manyOne ? 1 : c.count;
        for (int m = 0; m < c.modeCount; ++m) {
            Rig rig(c.type, inputs, outputs, c.modes[m]);
            // A position, then an event at every data input, for each bad position.
            std::vector<Event> script;
            for (float p : positions) {
                script.push_back({0, p});
                for (int i = 1; i < inputs; ++i)
                    script.push_back({i, static_cast<float>(i)});
            }
            const std::string what = std::to_string(c.type) + " count " + std::to_string(c.count) + " mode " +
                                     std::to_string(c.modes[m]);
            const Outcome o = RunBoth(rig, script, what);
            for (const Send& s : o.sends)
                EXPECT_LT(s.output, outputs) << what;
            // The index words: Selector, router M->1 1 (and 2 with a curve); Distributor 1 (and 2);
            // router 1->M 0.
            const bool curve = (c.modes[m] & 3) != kNone && HasCrossfadeCurve(c.type) && HasWrapMode(c.type);
            const int first = c.type == MT_Router1ToM ? 0 : 1;
            for (int w = first; w <= first + (curve ? 1 : 0); ++w) {
                const int32_t index = static_cast<int32_t>(Bits(o.slots[static_cast<std::size_t>(w)]));
                EXPECT_GE(index, 0) << what << " word " << w;
                EXPECT_LT(index, c.count) << what << " word " << w;
            }
        }
    }
}

} // namespace routingevents
