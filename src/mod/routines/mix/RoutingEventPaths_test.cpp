// The routing modules on events as the program runs them: built by the creation and port-block
// commands, set by the properties commands, wired by the wire commands to event sources and to an
// event input of a consumer, made event modules by the processing update. An event that a source
// passes on reaches the routing module's input routine and, through the module's own event lists,
// the consumers.
#include "EditTestSupport_test.h"
#include "EventForwarding.h"
#include "EventRoutineChoice.h"
#include "ModeCommands.h"
#include "PortBlockCommands.h"
#include "TModuleMem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace routingpaths {

using edittest::RecordedEvent;
using edittest::RecordedEvents;

constexpr int kVoices = 4;
constexpr int kVoice = 2; // the voice the sources send on in the polyphonic structure

// Mode bytes: bits 0-1 the curve, bit 2 Wrap.
constexpr int kLinear = 0;
constexpr int kSine = 1;
constexpr int kNone = 3;
constexpr int kWrap = 4;

// The consumers' event input (the Sawtooth's "P") records what reaches it; every other event input,
// a Voice Spreader's among them, gets the program's routine, and the routing modules' routines come
// from their definitions, which are asked first.
std::int32_t gConsumerId = -1;
EventRoutineTables gDefaults = DefaultEventRoutineTables();
EventRoutine RecordingMono(std::int32_t eventId) {
    return eventId == gConsumerId ? &edittest::RecordEvent : gDefaults.mono(eventId);
}
EventRoutine RecordingPoly(std::int32_t eventId) {
    return eventId == gConsumerId ? &edittest::RecordEvent : gDefaults.poly(eventId);
}

struct Event {
    int input;
    float value;
};

struct Send {
    int output;
    float value;
    bool operator==(const Send& o) const { return output == o.output && value == o.value; }
};

std::ostream& operator<<(std::ostream& os, const Send& s) {
    return os << "(" << s.output << ", " << s.value << ")";
}

// A routing module with one event source on each input and one consumer (a Sawtooth's "P", an event
// input) on each output, in a structure of `voices` voices. The sources are polyphonic (Note Pitch)
// in a polyphonic structure, as a routing module meets them in a voice, and MIDI Controllers in a
// one-voice structure.
class Patch {
public:
    Patch(int type, int inputs, int outputs, int mode, int voices) : s(voices) {
        previous_ = SetEventRoutineTables({nullptr, nullptr, &RecordingMono, &RecordingPoly});
        RecordedEvents().clear();
        module = s.Create(type);
        // One port block (group) per command, as the structure editor adds them.
        const int blockIn = type == MT_Crossfade                              ? 2
                            : type == MT_Distributor || type == MT_Router1ToM ? 0
                                                                              : 1;
        const int blockOut = type == MT_StereoPan                                                      ? 2
                             : type == MT_Distributor || type == MT_Router1ToM || type == MT_Crossfade ? 1
                                                                                                       : 0;
        while (module->mNumInPorts < inputs || module->mNumOutPorts < outputs) {
            const int in = module->mNumInPorts, out = module->mNumOutPorts;
            s.undo().Execute(std::make_unique<PortBlockCreateCommand>(module, in, blockIn, out, blockOut));
            if (module->mNumInPorts == in && module->mNumOutPorts == out) break;
        }
        if (HasCrossfadeCurve(type)) s.undo().Execute(std::make_unique<SetXFadeCurveCmd>(module, mode & 3));
        if (HasWrapMode(type))
            s.undo().Execute(std::make_unique<SetWrapModeCmd>(module, (mode & kWrap) != 0));
        for (int i = 0; i < module->mNumInPorts; ++i) {
            sources.push_back(s.Create(voices > 1 ? MT_NotePitch : MT_Controller));
            s.Wire(sources.back(), 0, module, i);
        }
        for (int j = 0; j < module->mNumOutPorts; ++j) {
            consumers.push_back(s.Create(MT_Sawtooth));
            consumers.back()->SetAlwaysActive(1);
            gConsumerId = consumers.back()->mppInPort[0]->mSlot;
            s.Wire(module, j, consumers.back(), 0);
        }
        s.Process();
    }
    ~Patch() { SetEventRoutineTables(previous_); }

    // The module's memory is active and laid out, as the audio controller has it.
    void Ready(TSModul* m) {
        m->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
        m->mFlags0 &= static_cast<uint8_t>(~(TSModul::kF0Inactive | TSModul::kF0InactiveCandidate));
    }

    int OutputOf(const TModuleMem* target) const {
        for (std::size_t j = 0; j < consumers.size(); ++j)
            if (consumers[j]->mpMem == target) return static_cast<int>(j);
        return -1;
    }

    // The script sent by the sources (polyphonic: voice kVoice; one voice: the monophonic pass);
    // what reached the consumers, each delivery once, after checking its voices.
    std::vector<Send> Run(const std::vector<Event>& script) {
        RecordedEvents().clear();
        const bool poly = s.top->mpInstr->mVoices > 1;
        for (const Event& e : script) {
            TModuleMem* source = sources[static_cast<std::size_t>(e.input)]->mpMem;
            if (poly)
                ForwardEventValue(source, 0, kVoice, e.value);
            else
                ForwardEventAllVoicesValue(source, 0, e.value);
        }
        std::vector<Send> sends;
        const std::vector<RecordedEvent>& calls = RecordedEvents();
        for (std::size_t i = 0; i < calls.size();) {
            const int output = OutputOf(calls[i].target);
            EXPECT_GE(output, 0);
            if (poly) {
                EXPECT_EQ(calls[i].voice, kVoice);
                sends.push_back({output, calls[i].value});
                ++i;
                continue;
            }
            // Every voice of the consumer, in order, with the same value.
            const int voices = calls[i].target->mNumVoices;
            for (int v = 0; v < voices; ++v) {
                const std::size_t k = i + static_cast<std::size_t>(v);
                EXPECT_LT(k, calls.size());
                if (k >= calls.size()) return sends;
                EXPECT_EQ(calls[k].target, calls[i].target);
                EXPECT_EQ(calls[k].voice, v);
                EXPECT_EQ(calls[k].value, calls[i].value);
            }
            sends.push_back({output, calls[i].value});
            i += static_cast<std::size_t>(voices);
        }
        return sends;
    }

    edittest::EditStructure s;
    TSModul* module = nullptr;
    std::vector<TSModul*> sources;
    std::vector<TSModul*> consumers;

private:
    EventRoutineTables previous_{};
};

// Each routing family, wired by the commands: the events of its sources reach its consumers, per
// voice in a polyphonic structure and in the one-voice form in a monophonic one.
TEST(RoutingEventPaths, EventsPassThroughWiredRoutingModules) {
    const struct Case {
        const char* what;
        int type, inputs, outputs, mode;
        std::vector<Event> script;
        std::vector<Send> sends;
    } cases[] = {
        {"crossfade", MT_Crossfade, 3, 1, kLinear, {{1, 2}, {2, 6}, {0, 0.25f}}, {{0, 2}, {0, 2}, {0, 3}}},
        {"stereo pan",
         MT_StereoPan,
         2,
         2,
         kLinear,
         {{1, 1}, {0, 0.5f}},
         {{0, 1}, {1, 1}, {0, 0.5f}, {1, 1.5f}}},
        {"selector", MT_Selector, 3, 1, kNone, {{2, 5}, {0, 1}, {1, 7}, {2, 8}}, {{0, 5}, {0, 8}}},
        {"distributor", MT_Distributor, 2, 2, kNone, {{1, 4}, {0, 1}}, {{0, 4}, {0, 0}, {1, 4}}},
        {"relay", MT_Relay, 2, 1, 1, {{1, 4}, {0, 1}}, {{0, 0}, {0, 4}}},
        {"router 1->M", MT_Router1ToM, 2, 3, kWrap, {{0, -1}, {1, 5}}, {{2, 5}}},
    };
    for (const Case& c : cases)
        for (int voices : {kVoices, 1}) {
            const std::string what = std::string(c.what) + ", " + std::to_string(voices) + " voices";
            Patch p(c.type, c.inputs, c.outputs, c.mode, voices);
            ASSERT_EQ(p.module->mNumInPorts, c.inputs) << what;
            ASSERT_EQ(p.module->mNumOutPorts, c.outputs) << what;
            EXPECT_FALSE(p.module->IsAudio()) << what;
            for (int i = 0; i < p.module->mNumInPorts; ++i)
                EXPECT_EQ(p.module->mppInPort[i]->mFlags & TInPort::kInvalidPoly, 0u)
                    << what << ", input " << i;
            ASSERT_EQ(p.module->mpMem->mNumVoices, voices) << what;
            EXPECT_EQ(p.Run(c.script), c.sends) << what;
        }
}

// On a module's own voice memory, laid out by the program for the event form: every output port's
// slot holds the value last sent on that output (event output j on list j), in both voice forms.
TEST(RoutingEventPaths, OutputSlotsOfTheModuleHoldWhatWasSent) {
    const struct Case {
        const char* what;
        int type, inputs, outputs, mode;
        std::vector<Event> script;
    } cases[] = {
        {"crossfade", MT_Crossfade, 7, 3, kSine, {{1, 1}, {4, 2}, {6, 3}, {0, 0.25f}}},
        {"stereo pan", MT_StereoPan, 4, 6, kLinear, {{1, 1}, {2, 2}, {3, 3}, {0, 0.5f}}},
        {"distributor", MT_Distributor, 2, 4, kNone, {{1, 3}, {0, 2}}},
        {"panner", MT_Distributor, 2, 4, kSine | kWrap, {{1, 3}, {0, 3.25f}}},
        {"router 1->M", MT_Router1ToM, 2, 4, 0, {{0, 2}, {1, 6}, {0, 1}, {1, 7}}},
    };
    for (const Case& c : cases)
        for (int voices : {1, kVoices}) {
            Patch p(c.type, c.inputs, c.outputs, c.mode, voices);
            TModuleMem& mem = *p.module->mpMem;
            ASSERT_EQ(mem.mNumVoices, voices) << c.what;
            ASSERT_EQ(mem.mNumLists, p.module->mNumOutPorts) << c.what;
            const std::vector<Send> sends = p.Run(c.script);
            const int voice = voices == 1 ? 0 : kVoice;
            int checked = 0;
            for (int j = 0; j < p.module->mNumOutPorts; ++j) {
                const Send* last = nullptr;
                for (const Send& send : sends)
                    if (send.output == j) last = &send;
                if (last == nullptr) continue;
                ++checked;
                const float stored = *mem.OutputValue(p.module->mppOutPort[j]->mSlot, voice);
                EXPECT_EQ(stored, last->value) << c.what << ", output " << j << ", " << voices;
            }
            EXPECT_GT(checked, 0) << c.what;
        }
}

} // namespace routingpaths
