// The module type table: the static data of every module type, in one place.
//
// One row per type id, ascending. Each row gives the fields of the type's TModDat record and
// points at the type's port tables (defined above the rows, named after the type id). Types
// 20 and 21 share one record. The last column holds the type's traits, read by the type-id
// tests below: DV derived values, PE panel element, SV stored value block, SK sink, PC panel
// control, PV panel value, TP type parameters, AS activity source, RC remote control, SI snapshot
// isolate, PM per-voice mono outputs, MA MIDI assigned.
//
// Rows and port records are filled as far as the behaviour of each type is known; a field not
// yet known is 0 (or an empty text, or an empty port table), "records present" is 1 everywhere.
// Adding a type's data means editing its row and its port tables here, nowhere else.
//
// Slots that are positions in a state record (a type's per-voice value layout) are written as
// StateSlot(offsetof(State, member)) in the port record, so they are constant like every other
// field and hold their final number before any code runs.

#include "ModuleTypeTable.h"

#include "ControlState.h"
#include "EnvelopeState.h"
#include "FilterState.h"
#include "CloudDelay.h"
#include "GrainCloud.h"
#include "GrainDelay.h"
#include "MixState.h"
#include "MultiTapDelay.h"
#include "OscillatorState.h"
#include "GrainPlayers.h"
#include "MathState.h"
#include "Multiplex16.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "TapeDeck.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace {

// ---------------------------------------------------------------------------------------------
// Building blocks

constexpr unsigned DV = 1; // derived values: recomputed from settings when run-time values are refreshed
constexpr unsigned PE = 2; // panel element: the voice memory is one of the instrument's panel elements
constexpr unsigned SV = 4; // stored value: the module record carries a further block of type data

// Sets of types that the model asks about, each read by one function below.
constexpr unsigned SK = 8;   // sink: its effect lies outside the signal graph (meters, scopes, MIDI outputs)
constexpr unsigned PC = 16;  // panel control: a control whose value takes part in the instrument's snapshots
constexpr unsigned PV = 32;  // panel value: a control whose value the instrument keeps and automates
constexpr unsigned TP = 64;  // type parameters: a new module gets a value source for its settings
constexpr unsigned AS = 128; // activity source: made active again, inputs renewed, when sources are activated
constexpr unsigned RC = 256; // remote control: a control that MIDI learn and remote assignments reach
constexpr unsigned SI = 512; // snapshot isolate: a control whose value may be kept out of snapshots
constexpr unsigned PM = 1024; // per-voice mono: a polyphonic reader takes its mono outputs one per voice
constexpr unsigned MA = 2048; // MIDI assigned: an inserted module takes MIDI input assignments

// Port kinds as stored in the records.
constexpr int kMonoAudio = 0;
constexpr int kPolyAudio = 1;
constexpr int kMonoEvent = 2;
constexpr int kPolyEvent = 3;

// An input record with a name, kind and slot; everything else 0 or empty.
constexpr TInPortData In(const char* name, int kind, int slot) {
    return {name, 0, kind, slot, 0.0f, "", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, ""};
}

// An output record with a name, kind and slot; everything else 0 or empty.
constexpr TOutPortData Out(const char* name, int kind, int slot = 0) {
    return {name, 0, kind, slot, 0, ""};
}

// A port table over an array of records; `count` ports for a new module (all records by default,
// fewer when records after them are block templates).
template <class Record, std::size_t N>
constexpr TPortTable<Record> Ports(const Record (&records)[N], int count = static_cast<int>(N)) {
    return {count, static_cast<int>(N), records};
}
template <class Record, std::size_t N>
constexpr TPortTable<Record> Ports(const std::array<Record, N>& records) {
    return {static_cast<int>(N), static_cast<int>(N), records.data()};
}

constexpr TInPortTable kNoIns{0, 0, nullptr};
constexpr TOutPortTable kNoOuts{0, 0, nullptr};

// The 16 channels of the audio device modules: ports "1" to "16" on slots 0 to 15, mono audio.
constexpr const char* kChannelNames[16] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                           "9", "10", "11", "12", "13", "14", "15", "16"};

template <class Record, class Make> constexpr std::array<Record, 16> ChannelPorts(Make make) {
    std::array<Record, 16> ports{};
    for (int c = 0; c < 16; ++c)
        ports[static_cast<std::size_t>(c)] = make(kChannelNames[c], kMonoAudio, c);
    return ports;
}

// ---------------------------------------------------------------------------------------------
// Port tables, by type id

// 4 Macro, 9 Instrument: no ports of their own; the records are the templates of the ports that
// each In or Out terminal inside adds (polyphonic events in a macro, mono events in an instrument).
constexpr TInPortData kIn4Records[] = {In("In", kPolyEvent, -1)};
constexpr TOutPortData kOut4Records[] = {Out("Out", kPolyEvent, -1)};
constexpr TInPortTable kIn4 = Ports(kIn4Records, 0);
constexpr TOutPortTable kOut4 = Ports(kOut4Records, 0);
constexpr TInPortData kIn9Records[] = {In("In", kMonoEvent, -1)};
constexpr TOutPortData kOut9Records[] = {Out("Out", kMonoEvent, -1)};
constexpr TInPortTable kIn9 = Ports(kIn9Records, 0);
constexpr TOutPortTable kOut9 = Ports(kOut9Records, 0);

// Terminals 5, 6, 11, 12: one port each, whose kind follows what the terminal stands for.
constexpr TOutPortData kOut5Records[] = {Out("", kPolyEvent, -1)};
constexpr TOutPortTable kOut5 = Ports(kOut5Records);
constexpr TInPortData kIn6Records[] = {In("", kPolyEvent, -1)};
constexpr TInPortTable kIn6 = Ports(kIn6Records);
constexpr TInPortData kIn11Records[] = {In("", kPolyEvent, -1)};
constexpr TInPortTable kIn11 = Ports(kIn11Records);
constexpr TOutPortData kOut12Records[] = {Out("", kPolyEvent, -1)};
constexpr TOutPortTable kOut12 = Ports(kOut12Records);

// 13 OSC Send, 14 OSC Receive: one block port, repeated up to 10 times.
constexpr TInPortData kIn13Records[] = {In("In", kMonoEvent, 364)};
constexpr TInPortTable kIn13 = Ports(kIn13Records);
constexpr TOutPortData kOut14Records[] = {Out("Out", kMonoEvent)};
constexpr TOutPortTable kOut14 = Ports(kOut14Records);

// 20 and 21 Fader: one event output, sent on list 0 from output slot 0 when the panel moves it.
// 100 Constant: one output.
constexpr TOutPortData kOut20Records[] = {Out("", kMonoEvent)};
constexpr TOutPortTable kOut20 = Ports(kOut20Records);
constexpr TOutPortData kOut100Records[] = {Out("", kMonoAudio)};
constexpr TOutPortTable kOut100 = Ports(kOut100Records);

// 24 Switch: input block "In".
constexpr TInPortData kIn24Records[] = {In("In", kPolyEvent, -1)};
constexpr TOutPortData kOut24Records[] = {Out("", kPolyEvent)};
constexpr TInPortTable kIn24 = Ports(kIn24Records);
constexpr TOutPortTable kOut24 = Ports(kOut24Records);
// The old 2x2 switch: two switched pairs of inputs. Loaded modules keep their ports until they are
// converted into a macro of two Switches.
constexpr TInPortData kIn523Records[] = {In("In 1", kPolyEvent, -1), In("In 2", kPolyEvent, -1),
                                         In("In 3", kPolyEvent, -1), In("In 4", kPolyEvent, -1)};
constexpr TOutPortData kOut523Records[] = {Out("Out 1", kPolyEvent), Out("Out 2", kPolyEvent)};
constexpr TInPortTable kIn523 = Ports(kIn523Records);
constexpr TOutPortTable kOut523 = Ports(kOut523Records);

// 25 XY: four inputs, three outputs.
constexpr TInPortData kIn25Records[] = {In("", kMonoAudio, 0), In("", kMonoAudio, 0), In("", kMonoAudio, 0),
                                        In("", kMonoAudio, 0)};
constexpr TOutPortData kOut25Records[] = {Out("", kMonoAudio), Out("", kMonoAudio), Out("", kMonoAudio)};
constexpr TInPortTable kIn25 = Ports(kIn25Records);
constexpr TOutPortTable kOut25 = Ports(kOut25Records);

// MIDI modules: each sends its value on list 0 from output slot 0; a few keep internal values in
// further slots (Gate and ST Gate: the open voice in slot 1; Spread: the unison index in slot 1 and
// the spread amount in slot 2).
constexpr TOutPortData kOut50Records[] = {Out("", kPolyEvent)};
constexpr TOutPortData kOut51Records[] = {Out("", kMonoEvent)};
constexpr TOutPortData kOut52Records[] = {Out("", kPolyEvent)};
constexpr TOutPortData kOut53Records[] = {Out("", kMonoEvent)};
constexpr TOutPortData kOut57Records[] = {Out("", kMonoEvent)};
constexpr TOutPortData kOut62Records[] = {Out("G", kMonoEvent, 0), Out("Rst", kMonoEvent, 1)};
constexpr TOutPortData kOut463Records[] = {Out("", kPolyEvent)};
constexpr TOutPortTable kOut50 = Ports(kOut50Records);
constexpr TOutPortTable kOut51 = Ports(kOut51Records);
constexpr TOutPortTable kOut52 = Ports(kOut52Records);
constexpr TOutPortTable kOut53 = Ports(kOut53Records);
constexpr TOutPortTable kOut57 = Ports(kOut57Records);
constexpr TOutPortTable kOut62 = Ports(kOut62Records);
constexpr TOutPortTable kOut463 = Ports(kOut463Records);

// 63 1/96 Clock, 64 Song Position, 240 Sync Clock: clock-driven sources of one value for all voices,
// written in entry 0 and sent on list 0 to every voice of each target ("Clk": the clock value, "Pos":
// the song position in clock ticks).
constexpr TOutPortData kOut63Records[] = {Out("Clk", kMonoEvent, ClockSourceSlots::kOut)};
constexpr TOutPortData kOut64Records[] = {Out("Pos", kMonoEvent, ClockSourceSlots::kOut)};
constexpr TOutPortData kOut240Records[] = {Out("Out", kMonoEvent, ClockSourceSlots::kOut)};
constexpr TOutPortTable kOut63 = Ports(kOut63Records);
constexpr TOutPortTable kOut64 = Ports(kOut64Records);
constexpr TOutPortTable kOut240 = Ports(kOut240Records);

// 80 to 89 MIDI Out: event inputs that send a MIDI message of the instrument. Note Pitch/Gate and
// Poly Aftertouch read the note from "P" (input 0) per voice; Song Position sends the position
// "Pos" (input 0) on a positive "Trig"; Start/Stop keeps its reset mark in value word 0. The other
// modules have one event input each.
constexpr TInPortData kIn80Records[] = {In("P", kPolyAudio, 0), In("G", kPolyEvent, 125)};
constexpr TInPortData kIn81Records[] = {In("", kMonoEvent, 126)};
constexpr TInPortData kIn82Records[] = {In("", kMonoEvent, 123)};
constexpr TInPortData kIn83Records[] = {In("", kMonoEvent, 128)};
constexpr TInPortData kIn84Records[] = {In("P", kPolyAudio, 0), In("AT", kPolyEvent, 346)};
constexpr TInPortData kIn85Records[] = {In("", kMonoEvent, 124)};
constexpr TInPortData kIn86Records[] = {In("", kMonoEvent, 127)};
constexpr TInPortData kIn87Records[] = {In("G", kMonoEvent, 347), In("Rst", kMonoEvent, 348)};
constexpr TInPortData kIn88Records[] = {In("", kMonoEvent, 349)};
constexpr TInPortData kIn89Records[] = {In("Pos", kMonoAudio, 0), In("Trig", kMonoEvent, 350)};
constexpr TInPortTable kIn80 = Ports(kIn80Records);
constexpr TInPortTable kIn81 = Ports(kIn81Records);
constexpr TInPortTable kIn82 = Ports(kIn82Records);
constexpr TInPortTable kIn83 = Ports(kIn83Records);
constexpr TInPortTable kIn84 = Ports(kIn84Records);
constexpr TInPortTable kIn85 = Ports(kIn85Records);
constexpr TInPortTable kIn86 = Ports(kIn86Records);
constexpr TInPortTable kIn87 = Ports(kIn87Records);
constexpr TInPortTable kIn88 = Ports(kIn88Records);
constexpr TInPortTable kIn89 = Ports(kIn89Records);

// 170 Sawtooth: "P" (event id 35), "A" (input 0); "Out" is per-voice array 2 of 4.
constexpr TInPortData kIn170Records[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0)};
constexpr TOutPortData kOut170Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn170 = Ports(kIn170Records);
constexpr TOutPortTable kOut170 = Ports(kOut170Records);

// 204 Noise: "A" (input 0); "Out" is array 0 of 1.
constexpr TInPortData kIn204Records[] = {In("A", kPolyAudio, 0)};
constexpr TOutPortData kOut204Records[] = {Out("Out", kPolyAudio, NoiseSlots::kOut)};
constexpr TInPortTable kIn204 = Ports(kIn204Records);
constexpr TOutPortTable kOut204 = Ports(kOut204Records);

// 300 1-Pole Filter: "P" (event id 39), "In" (input 0); "HP" and "LP" are arrays 1 and 2 of 3.
constexpr TInPortData kIn300Records[] = {In("P", kPolyEvent, 39), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut300Records[] = {Out("HP", kPolyAudio, OnePoleSlot::kHighPass),
                                           Out("LP", kPolyAudio, OnePoleSlot::kLowPass)};
constexpr TInPortTable kIn300 = Ports(kIn300Records);
constexpr TOutPortTable kOut300 = Ports(kOut300Records);

// Oscillators, envelopes and filters: inputs in their order on the module (event inputs with
// their event id, audio inputs with their input index), then the outputs (audio: the index of the
// per-voice value array; events: the connection list).
constexpr TInPortData kIn171Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1)};
constexpr TOutPortData kOut171Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn171 = Ports(kIn171Records);
constexpr TOutPortTable kOut171 = Ports(kOut171Records);
constexpr TInPortData kIn172Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1), In("Snc", kPolyAudio, 2),
                                         In("Ph", kPolyAudio, 3)};
constexpr TOutPortData kOut172Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn172 = Ports(kIn172Records);
constexpr TOutPortTable kOut172 = Ports(kOut172Records);
constexpr TInPortData kIn173Records[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                         In("Slp", kPolyAudio, 1)};
constexpr TOutPortData kOut173Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn173 = Ports(kIn173Records);
constexpr TOutPortTable kOut173 = Ports(kOut173Records);
constexpr TInPortData kIn174Records[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                         In("W", kPolyAudio, 1)};
constexpr TOutPortData kOut174Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn174 = Ports(kIn174Records);
constexpr TOutPortTable kOut174 = Ports(kOut174Records);
constexpr TInPortData kIn175Records[] = {In("P", kPolyEvent, 37), In("A", kPolyAudio, 0)};
constexpr TOutPortData kOut175Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn175 = Ports(kIn175Records);
constexpr TOutPortTable kOut175 = Ports(kOut175Records);
constexpr TInPortData kIn176Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1)};
constexpr TOutPortData kOut176Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn176 = Ports(kIn176Records);
constexpr TOutPortTable kOut176 = Ports(kOut176Records);
constexpr TInPortData kIn177Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1), In("Snc", kPolyAudio, 2),
                                         In("Ph", kPolyAudio, 3)};
constexpr TOutPortData kOut177Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn177 = Ports(kIn177Records);
constexpr TOutPortTable kOut177 = Ports(kOut177Records);
constexpr TInPortData kIn178Records[] = {In("P", kPolyEvent, 36), In("A", kPolyAudio, 0),
                                         In("W", kPolyEvent, 18)};
constexpr TOutPortData kOut178Records[] = {Out("Tri", kPolyAudio, TriParSymmSlots::kTri),
                                           Out("Par", kPolyAudio, TriParSymmSlots::kPar)};
constexpr TInPortTable kIn178 = Ports(kIn178Records);
constexpr TOutPortTable kOut178 = Ports(kOut178Records);
constexpr TInPortData kIn179Records[] = {In("P", kPolyEvent, 37), In("A", kPolyAudio, 0)};
constexpr TOutPortData kOut179Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn179 = Ports(kIn179Records);
constexpr TOutPortTable kOut179 = Ports(kOut179Records);
constexpr TInPortData kIn180Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1)};
constexpr TOutPortData kOut180Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn180 = Ports(kIn180Records);
constexpr TOutPortTable kOut180 = Ports(kOut180Records);
constexpr TInPortData kIn181Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1), In("Snc", kPolyAudio, 2),
                                         In("Ph", kPolyAudio, 3)};
constexpr TOutPortData kOut181Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn181 = Ports(kIn181Records);
constexpr TOutPortTable kOut181 = Ports(kOut181Records);
constexpr TInPortData kIn182Records[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                         In("W", kPolyEvent, 19)};
constexpr TOutPortData kOut182Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn182 = Ports(kIn182Records);
constexpr TOutPortTable kOut182 = Ports(kOut182Records);
constexpr TInPortData kIn183Records[] = {In("P", kPolyEvent, 38), In("A", kPolyAudio, 0)};
constexpr TOutPortData kOut183Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn183 = Ports(kIn183Records);
constexpr TOutPortTable kOut183 = Ports(kOut183Records);
constexpr TInPortData kIn184Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("A", kPolyAudio, 0)};
constexpr TOutPortData kOut184Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn184 = Ports(kIn184Records);
constexpr TOutPortTable kOut184 = Ports(kOut184Records);
constexpr TInPortData kIn185Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("A", kPolyAudio, 0), In("Snc", kPolyAudio, 2),
                                         In("Ph", kPolyAudio, 3)};
constexpr TOutPortData kOut185Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn185 = Ports(kIn185Records);
constexpr TOutPortTable kOut185 = Ports(kOut185Records);
constexpr TInPortData kIn186Records[] = {
    In("P", kPolyEvent, 38), In("F1", kPolyAudio, 1), In("A1", kPolyAudio, 0),
    In("F2", kPolyAudio, 3), In("A2", kPolyAudio, 2), In("F3", kPolyAudio, 5),
    In("A3", kPolyAudio, 4), In("F4", kPolyAudio, 7), In("A4", kPolyAudio, 6)};
constexpr TOutPortData kOut186Records[] = {
    Out("S1", kPolyAudio, MultiSineSlots::kPartial1), Out("S2", kPolyAudio, MultiSineSlots::kPartial1 + 1),
    Out("S3", kPolyAudio, MultiSineSlots::kPartial1 + 2),
    Out("S4", kPolyAudio, MultiSineSlots::kPartial1 + 3), Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn186 = Ports(kIn186Records);
constexpr TOutPortTable kOut186 = Ports(kOut186Records);
constexpr TInPortData kIn187Records[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                         In("W", kPolyAudio, 1)};
constexpr TOutPortData kOut187Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn187 = Ports(kIn187Records);
constexpr TOutPortTable kOut187 = Ports(kOut187Records);
constexpr TInPortData kIn188Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 2),
                                         In("A", kPolyAudio, 0), In("W", kPolyAudio, 1)};
constexpr TOutPortData kOut188Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn188 = Ports(kIn188Records);
constexpr TOutPortTable kOut188 = Ports(kOut188Records);
constexpr TInPortData kIn189Records[] = {In("P", kPolyEvent, 34),  In("F", kPolyAudio, 2),
                                         In("A", kPolyAudio, 0),   In("W", kPolyAudio, 1),
                                         In("Snc", kPolyAudio, 3), In("Ph", kPolyAudio, 4)};
constexpr TOutPortData kOut189Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn189 = Ports(kIn189Records);
constexpr TOutPortTable kOut189 = Ports(kOut189Records);
constexpr TInPortData kIn190Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1), In("W", kPolyAudio, 2),
                                         In("Slp", kPolyAudio, 3)};
constexpr TOutPortData kOut190Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn190 = Ports(kIn190Records);
constexpr TOutPortTable kOut190 = Ports(kOut190Records);
constexpr TInPortData kIn191Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1),  In("W", kPolyAudio, 2),
                                         In("Up", kPolyAudio, 3), In("Dn", kPolyAudio, 4)};
constexpr TOutPortData kOut191Records[] = {Out("Out", kPolyAudio, Pulse2RampSlots::kOut)};
constexpr TInPortTable kIn191 = Ports(kIn191Records);
constexpr TOutPortTable kOut191 = Ports(kOut191Records);
constexpr TInPortData kIn192Records[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                         In("W", kPolyAudio, 1)};
constexpr TOutPortData kOut192Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn192 = Ports(kIn192Records);
constexpr TOutPortTable kOut192 = Ports(kOut192Records);
constexpr TInPortData kIn193Records[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0)};
constexpr TOutPortData kOut193Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn193 = Ports(kIn193Records);
constexpr TOutPortTable kOut193 = Ports(kOut193Records);
constexpr TInPortData kIn194Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1)};
constexpr TOutPortData kOut194Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn194 = Ports(kIn194Records);
constexpr TOutPortTable kOut194 = Ports(kOut194Records);
constexpr TInPortData kIn195Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                         In("A", kPolyAudio, 1), In("Snc", kPolyAudio, 2),
                                         In("Ph", kPolyAudio, 3)};
constexpr TOutPortData kOut195Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn195 = Ports(kIn195Records);
constexpr TOutPortTable kOut195 = Ports(kOut195Records);
constexpr TInPortData kIn196Records[] = {In("P", kPolyEvent, 34), In("A", kPolyAudio, 0),
                                         In("S1", kPolyAudio, 1), In("S2", kPolyAudio, 2),
                                         In("S3", kPolyAudio, 3), In("S4", kPolyAudio, 4)};
constexpr TOutPortData kOut196Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn196 = Ports(kIn196Records);
constexpr TOutPortTable kOut196 = Ports(kOut196Records);
constexpr TInPortData kIn197Records[] = {In("P", kPolyEvent, 34),  In("A", kPolyAudio, 0),
                                         In("S1", kPolyEvent, 20), In("S2", kPolyEvent, 24),
                                         In("S3", kPolyEvent, 25), In("S4", kPolyEvent, 26)};
constexpr TOutPortData kOut197Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn197 = Ports(kIn197Records);
constexpr TOutPortTable kOut197 = Ports(kOut197Records);
constexpr TInPortData kIn198Records[] = {
    In("P", kPolyEvent, 34), In("A", kPolyAudio, 0),  In("S1", kPolyAudio, 1), In("S2", kPolyAudio, 2),
    In("S3", kPolyAudio, 3), In("S4", kPolyAudio, 4), In("S5", kPolyAudio, 5)};
constexpr TOutPortData kOut198Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn198 = Ports(kIn198Records);
constexpr TOutPortTable kOut198 = Ports(kOut198Records);
constexpr TInPortData kIn199Records[] = {
    In("P", kPolyEvent, 34),  In("A", kPolyAudio, 0),   In("S1", kPolyEvent, 21), In("S2", kPolyEvent, 24),
    In("S3", kPolyEvent, 25), In("S4", kPolyEvent, 27), In("S5", kPolyEvent, 28)};
constexpr TOutPortData kOut199Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn199 = Ports(kIn199Records);
constexpr TOutPortTable kOut199 = Ports(kOut199Records);
constexpr TInPortData kIn200Records[] = {
    In("P", kPolyEvent, 34), In("A", kPolyAudio, 0),  In("S1", kPolyAudio, 1), In("S2", kPolyAudio, 2),
    In("S3", kPolyAudio, 3), In("S4", kPolyAudio, 4), In("S5", kPolyAudio, 5), In("S6", kPolyAudio, 6)};
constexpr TOutPortData kOut200Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn200 = Ports(kIn200Records);
constexpr TOutPortTable kOut200 = Ports(kOut200Records);
constexpr TInPortData kIn201Records[] = {
    In("P", kPolyEvent, 34),  In("A", kPolyAudio, 0),   In("S1", kPolyEvent, 22), In("S2", kPolyEvent, 24),
    In("S3", kPolyEvent, 25), In("S4", kPolyEvent, 27), In("S5", kPolyEvent, 29), In("S6", kPolyEvent, 30)};
constexpr TOutPortData kOut201Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn201 = Ports(kIn201Records);
constexpr TOutPortTable kOut201 = Ports(kOut201Records);
constexpr TInPortData kIn202Records[] = {
    In("P", kPolyEvent, 34), In("A", kPolyAudio, 0),  In("S1", kPolyAudio, 1), In("S2", kPolyAudio, 2),
    In("S3", kPolyAudio, 3), In("S4", kPolyAudio, 4), In("S5", kPolyAudio, 5), In("S6", kPolyAudio, 6),
    In("S7", kPolyAudio, 7), In("S8", kPolyAudio, 8)};
constexpr TOutPortData kOut202Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn202 = Ports(kIn202Records);
constexpr TOutPortTable kOut202 = Ports(kOut202Records);
constexpr TInPortData kIn203Records[] = {
    In("P", kPolyEvent, 34),  In("A", kPolyAudio, 0),   In("S1", kPolyEvent, 23), In("S2", kPolyEvent, 24),
    In("S3", kPolyEvent, 25), In("S4", kPolyEvent, 27), In("S5", kPolyEvent, 29), In("S6", kPolyEvent, 31),
    In("S7", kPolyEvent, 32), In("S8", kPolyEvent, 33)};
constexpr TOutPortData kOut203Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kIn203 = Ports(kIn203Records);
constexpr TOutPortTable kOut203 = Ports(kOut203Records);
constexpr TInPortData kIn205Records[] = {In("P", kPolyEvent, 34), In("A", kPolyAudio, 0)};
constexpr TOutPortData kOut205Records[] = {Out("Out", kPolyAudio, RandomSlots::kOut)};
constexpr TInPortTable kIn205 = Ports(kIn205Records);
constexpr TOutPortTable kOut205 = Ports(kOut205Records);
constexpr TInPortData kIn206Records[] = {In("P", kPolyEvent, 219), In("Rnd", kPolyEvent, 220)};
constexpr TOutPortData kOut206Records[] = {Out("Out", kPolyEvent, 0),
                                           Out("Clk", kPolyAudio, GeigerSlots::kClk)};
constexpr TInPortTable kIn206 = Ports(kIn206Records);
constexpr TOutPortTable kOut206 = Ports(kOut206Records);
// 207 Ramp Osc: F (cycles per second), A, Snc, Ph on input entries 0 to 3; entry 0 the output,
// entries 1 and 2 the stored sync value and the phase.
constexpr TInPortData kIn207Records[] = {In("F", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                         In("Snc", kPolyAudio, 2), In("Ph", kPolyAudio, 3)};
constexpr TOutPortData kOut207Records[] = {Out("Out", kPolyAudio, RampSlots::kOut)};
constexpr TInPortTable kIn207 = Ports(kIn207Records);
constexpr TOutPortTable kOut207 = Ports(kOut207Records);
constexpr TInPortData kIn220Records[] = {In("P", kPolyEvent, kPitchId),
                                         In("Trig", kPolyEvent, kSamplerTrigId), In("A", kPolyAudio, kInA)};
constexpr TOutPortData kOut220Records[] = {Out("Out", kPolyAudio, SamplerState::mOutL)};
constexpr TInPortTable kIn220 = Ports(kIn220Records);
constexpr TOutPortTable kOut220 = Ports(kOut220Records);
constexpr TInPortData kIn221Records[] = {In("P", kPolyEvent, kPitchId), In("F", kPolyAudio, kInF),
                                         In("St", kPolyAudio, kInSt),
                                         In("Trig", kPolyEvent, kSamplerFmTrigId), In("A", kPolyAudio, kInA)};
constexpr TOutPortData kOut221Records[] = {Out("Out", kPolyAudio, SamplerState::mOutL),
                                           Out("Len", kPolyEvent, 0)};
constexpr TInPortTable kIn221 = Ports(kIn221Records);
constexpr TOutPortTable kOut221 = Ports(kOut221Records);
constexpr TInPortData kIn222Records[] = {In("G", kPolyEvent, kSamplerLoopGateId),
                                         In("P", kPolyEvent, kPitchId),
                                         In("Sel", kPolyAudio, kInSel),
                                         In("F", kPolyAudio, kInF),
                                         In("St", kPolyAudio, kInSt),
                                         In("LS", kPolyAudio, kInLS),
                                         In("LL", kPolyAudio, kInLL),
                                         In("A", kPolyAudio, kInA)};
constexpr TOutPortData kOut222Records[] = {Out("L", kPolyAudio, SamplerState::mOutL),
                                           Out("R", kPolyAudio, SamplerState::mOutR),
                                           Out("Len", kPolyEvent, 0)};
constexpr TInPortTable kIn222 = Ports(kIn222Records);
constexpr TOutPortTable kOut222 = Ports(kOut222Records);
constexpr TInPortData kIn227Records[] = {In("Pos", kPolyAudio, kInPos), In("A", kPolyAudio, kInA)};
constexpr TOutPortData kOut227Records[] = {Out("L", kPolyAudio, SamplerState::mOutL),
                                           Out("R", kPolyAudio, SamplerState::mOutR),
                                           Out("Len", kPolyEvent, 0)};
constexpr TInPortTable kIn227 = Ports(kIn227Records);
constexpr TOutPortTable kOut227 = Ports(kOut227Records);
constexpr int kSamplerSlots = SamplerState::kSlots;
constexpr int kScopeSlots = SampleReadState::kSlots;
constexpr int kMultiplexSlots = Multiplex16State::kSlots;
// The grain players and the Beat Loop: the sample players' inputs with pitch, speed, grain size,
// offset, smoothness, pan (and the Grain Pitchformer's formant shift).
constexpr TInPortData kIn223Records[] = {In("G", kPolyEvent, kGrainResynthGateId),
                                         In("P", kPolyAudio, kInP),
                                         In("Sel", kPolyAudio, kInSel),
                                         In("St", kPolyAudio, kInSt),
                                         In("LS", kPolyAudio, kInLS),
                                         In("LL", kPolyAudio, kInLL),
                                         In("Sp", kPolyAudio, kInSp),
                                         In("Gr", kPolyAudio, kInGr),
                                         In("SO", kPolyAudio, kInSO),
                                         In("Sm", kPolyAudio, kInSm),
                                         In("Pan", kPolyAudio, kInPan),
                                         In("A", kPolyAudio, kInA)};
constexpr TInPortData kIn224Records[] = {In("G", kPolyEvent, kPitchformerGateId),
                                         In("P", kPolyAudio, kInP),
                                         In("FS", kPolyAudio, kInFS),
                                         In("Sel", kPolyAudio, kInSel),
                                         In("St", kPolyAudio, kInSt),
                                         In("LS", kPolyAudio, kInLS),
                                         In("LL", kPolyAudio, kInLL),
                                         In("Sp", kPolyAudio, kInSp),
                                         In("SO", kPolyAudio, kInSO),
                                         In("Sm", kPolyAudio, kInSm),
                                         In("Pan", kPolyAudio, kInPan),
                                         In("A", kPolyAudio, kInA)};
constexpr TOutPortData kOutGrainRecords[] = {Out("L", kPolyAudio, GrainResynthState::mOutL),
                                             Out("R", kPolyAudio, GrainResynthState::mOutR),
                                             Out("Len", kPolyEvent, 0), Out("Pos", kPolyEvent, 1)};
constexpr TInPortData kIn226Records[] = {In("Clk", kPolyEvent, kBeatClockId),
                                         In("Rst", kPolyEvent, kBeatResetId),
                                         In("P", kPolyAudio, kInP),
                                         In("Sel", kPolyAudio, kInSel),
                                         In("St", kPolyAudio, kInSt),
                                         In("LS", kPolyAudio, kInLS),
                                         In("LL", kPolyAudio, kInLL),
                                         In("SO", kPolyAudio, kInSO),
                                         In("Sm", kPolyAudio, kInSm),
                                         In("Pan", kPolyAudio, kInPan),
                                         In("A", kPolyAudio, kInA)};
constexpr TOutPortData kOut226Records[] = {Out("L", kPolyAudio, GrainResynthState::mOutL),
                                           Out("R", kPolyAudio, GrainResynthState::mOutR),
                                           Out("Len", kPolyEvent, 0),
                                           Out("L16", kPolyEvent, 1),
                                           Out("P16", kPolyEvent, 2),
                                           Out("Ct16", kPolyEvent, 3)};
constexpr TInPortTable kIn223 = Ports(kIn223Records);
constexpr TInPortTable kIn224 = Ports(kIn224Records);
constexpr TOutPortTable kOutGrain = Ports(kOutGrainRecords);
constexpr TInPortTable kIn226 = Ports(kIn226Records);
constexpr TOutPortTable kOut226 = Ports(kOut226Records);
constexpr int kGrainSlots = GrainResynthState::kGrainSlots;

// 225 Grain Cloud and 344 Cloud Delay: audio inputs by index, then the gate (and freeze) events;
// L and R are slots of the voice record, the three event outputs lists 0 to 2.
constexpr TInPortData kIn225Records[] = {
    In("P", kPolyAudio, kCloudP),          In("D/F", kPolyAudio, kCloudDF),
    In("PJ", kPolyAudio, kCloudPJ),        In("PS", kPolyAudio, kCloudPS),
    In("Sel", kPolyAudio, kCloudSel),      In("Pos", kPolyAudio, kCloudPos),
    In("PsJ", kPolyAudio, kCloudPsJ),      In("Dist", kPolyAudio, kCloudDist),
    In("DisJ", kPolyAudio, kCloudDisJ),    In("Len", kPolyAudio, kCloudLen),
    In("LnJ", kPolyAudio, kCloudLnJ),      In("Att", kPolyAudio, kCloudAtt),
    In("Dec", kPolyAudio, kCloudDec),      In("Pan", kPolyAudio, kCloudPan),
    In("PnJ", kPolyAudio, kCloudPnJ),      In("A", kPolyAudio, kCloudA),
    In("G", kPolyEvent, kGrainCloudGateId)};
constexpr TOutPortData kOut225Records[] = {
    Out("L", kPolyAudio, GrainCloudState::mOutL), Out("R", kPolyAudio, GrainCloudState::mOutR),
    Out("Len", kPolyEvent, 0), Out("GTr", kPolyEvent, 1), Out("GLn", kPolyEvent, 2)};
constexpr TInPortTable kIn225 = Ports(kIn225Records);
constexpr TOutPortTable kOut225 = Ports(kOut225Records);
constexpr TInPortData kIn344Records[] = {
    In("P", kPolyAudio, kDelayP),           In("D/F", kPolyAudio, kDelayDF),
    In("PJ", kPolyAudio, kDelayPJ),         In("PS", kPolyAudio, kDelayPS),
    In("Dly", kPolyAudio, kDelayDly),       In("DlJ", kPolyAudio, kDelayDlJ),
    In("Len", kPolyAudio, kDelayLen),       In("LnJ", kPolyAudio, kDelayLnJ),
    In("Att", kPolyAudio, kDelayAtt),       In("Dec", kPolyAudio, kDelayDec),
    In("Dist", kPolyAudio, kDelayDist),     In("DisJ", kPolyAudio, kDelayDisJ),
    In("Pan", kPolyAudio, kDelayPan),       In("PnJ", kPolyAudio, kDelayPnJ),
    In("A", kPolyAudio, kDelayA),           In("In", kPolyAudio, kDelayIn),
    In("G", kPolyEvent, kCloudDelayGateId), In("Frz", kPolyEvent, kCloudDelayFreezeId)};
constexpr TOutPortData kOut344Records[] = {
    Out("L", kPolyAudio, GrainDelayState::mOutL), Out("R", kPolyAudio, GrainDelayState::mOutR),
    Out("Dly", kPolyEvent, 0), Out("GTr", kPolyEvent, 1), Out("GLn", kPolyEvent, 2)};
constexpr TInPortTable kIn344 = Ports(kIn344Records);
constexpr TOutPortTable kOut344 = Ports(kOut344Records);

// 440 Tapedeck 1-Ch, 441 Tapedeck 2-Ch: the audio input(s), then the six deck events; the audio
// outputs are slots of the deck's state record, the five event outputs lists 0 to 4.
constexpr TInPortData kIn440Records[] = {In("In", kMonoAudio, 0),
                                         In("Rec", kMonoEvent, TapeDeckState::kRecId),
                                         In("Play", kMonoEvent, TapeDeckState::kPlayId),
                                         In("Lp", kMonoEvent, TapeDeckState::kLoopId),
                                         In("Pse", kMonoEvent, TapeDeckState::kPauseId),
                                         In("Pos", kMonoEvent, TapeDeckState::kPosId),
                                         In("Spd", kMonoEvent, TapeDeckState::kSpdId)};
constexpr TInPortData kIn441Records[] = {In("In L", kMonoAudio, 0),
                                         In("In R", kMonoAudio, 1),
                                         In("Rec", kMonoEvent, TapeDeckState::kRecId),
                                         In("Play", kMonoEvent, TapeDeckState::kPlayId),
                                         In("Lp", kMonoEvent, TapeDeckState::kLoopId),
                                         In("Pse", kMonoEvent, TapeDeckState::kPauseId),
                                         In("Pos", kMonoEvent, TapeDeckState::kPosId),
                                         In("Spd", kMonoEvent, TapeDeckState::kSpdId)};
constexpr TOutPortData kOut440Records[] = {
    Out("Out", kMonoAudio, TapeDeckState::mOutL),     Out("Pos", kMonoAudio, TapeDeckState::mPosMs),
    Out("Rec", kMonoEvent, TapeDeckState::kRecList),  Out("Play", kMonoEvent, TapeDeckState::kPlayList),
    Out("Wrp", kMonoEvent, TapeDeckState::kWrapList), Out("Pse", kMonoEvent, TapeDeckState::kPauseList),
    Out("Len", kMonoEvent, TapeDeckState::kLenList)};
constexpr TOutPortData kOut441Records[] = {
    Out("L", kMonoAudio, TapeDeckState::mOutL),        Out("R", kMonoAudio, TapeDeckState::mOutR),
    Out("Pos", kMonoAudio, TapeDeckState::mPosMs),     Out("Rec", kMonoEvent, TapeDeckState::kRecList),
    Out("Play", kMonoEvent, TapeDeckState::kPlayList), Out("Wrp", kMonoEvent, TapeDeckState::kWrapList),
    Out("Pse", kMonoEvent, TapeDeckState::kPauseList), Out("Len", kMonoEvent, TapeDeckState::kLenList)};
constexpr TInPortTable kIn440 = Ports(kIn440Records);
constexpr TOutPortTable kOut440 = Ports(kOut440Records);
constexpr TInPortTable kIn441 = Ports(kIn441Records);
constexpr TOutPortTable kOut441 = Ports(kOut441Records);
constexpr int kDeckSlots = TapeDeckState::kSlots;

// 241 Clock Osc: "F" (event id 41) and "Snc" (event id 42) set its increment and restart it; "W"
// and "A" are inputs 0 and 1; "Out" sends on list 0 (entries 0 last value, 1 phase, 2 increment).
constexpr TInPortData kIn241Records[] = {In("F", kPolyEvent, 41), In("A", kPolyAudio, 1),
                                         In("W", kPolyAudio, 0), In("Snc", kPolyEvent, 42)};
constexpr TOutPortData kOut241Records[] = {Out("Out", kPolyEvent, ClockOscSlots::kOut)};
constexpr TInPortTable kIn241 = Ports(kIn241Records);
constexpr TOutPortTable kOut241 = Ports(kOut241Records);

// 242 to 245 Sequencer with 6, 8, 12, 16 steps: inputs 0 "Clk", 1 "Rst", 2 "GA", then the step
// levels "S1" ... "SN" on inputs 3 to N + 2; the step level, the gate and the step number send on
// lists 0 to 2 (entries 3 to 5 hold the clock and reset flags and the next step's input).
constexpr const char* kStepNames[16] = {"S1", "S2",  "S3",  "S4",  "S5",  "S6",  "S7",  "S8",
                                        "S9", "S10", "S11", "S12", "S13", "S14", "S15", "S16"};
template <int N> constexpr std::array<TInPortData, N + 3> SequencerInputs() {
    std::array<TInPortData, N + 3> ports{};
    ports[0] = In("Clk", kPolyAudio, 0);
    ports[1] = In("Rst", kPolyAudio, 1);
    ports[2] = In("GA", kPolyAudio, 2);
    for (int k = 0; k < N; ++k)
        ports[static_cast<std::size_t>(k + 3)] = In(kStepNames[k], kPolyAudio, k + 3);
    return ports;
}
constexpr auto kIn242Records = SequencerInputs<6>();
constexpr auto kIn243Records = SequencerInputs<8>();
constexpr auto kIn244Records = SequencerInputs<12>();
constexpr auto kIn245Records = SequencerInputs<16>();
constexpr TOutPortData kOutSequencerRecords[] = {Out("Out", kPolyEvent, SequencerSlots::kLevel),
                                                 Out("G", kPolyEvent, SequencerSlots::kGate),
                                                 Out("Stp", kPolyEvent, SequencerSlots::kStep)};
constexpr TInPortTable kIn242 = Ports(kIn242Records);
constexpr TInPortTable kIn243 = Ports(kIn243Records);
constexpr TInPortTable kIn244 = Ports(kIn244Records);
constexpr TInPortTable kIn245 = Ports(kIn245Records);
constexpr TOutPortTable kOutSequencer = Ports(kOutSequencerRecords);

// 260 LFO: "F", "A", "W", "Snc", "Ph" are inputs 0 to 4; the sine, triangle and pulse send on
// lists 0 to 2 (entries 3 to 5 hold the phase, the pulse state and the sync state).
constexpr TInPortData kIn260Records[] = {In("F", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                         In("W", kPolyAudio, 2), In("Snc", kPolyAudio, 3),
                                         In("Ph", kPolyAudio, 4)};
constexpr TOutPortData kOut260Records[] = {Out("Sin", kPolyEvent, LfoSlots::kSine),
                                           Out("Tri", kPolyEvent, LfoSlots::kTriangle),
                                           Out("Pls", kPolyEvent, LfoSlots::kPulse)};
constexpr TInPortTable kIn260 = Ports(kIn260Records);
constexpr TOutPortTable kOut260 = Ports(kOut260Records);

// 261 Slow Random: "F" and "A" are inputs 0 and 1; "Out" sends on list 0 (entry 2 the smoothing
// state).
constexpr TInPortData kIn261Records[] = {In("F", kPolyAudio, 0), In("A", kPolyAudio, 1)};
constexpr TOutPortData kOut261Records[] = {Out("Out", kPolyEvent, SlowRandomSlots::kOut)};
constexpr TInPortTable kIn261 = Ports(kIn261Records);
constexpr TOutPortTable kOut261 = Ports(kOut261Records);
constexpr TInPortData kIn262Records[] = {In("Trig", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                         In("H", kPolyEvent, 66)};
constexpr TOutPortData kOut262Records[] = {Out("Out", kPolyEvent, kEnvelopeEventList)};
constexpr TInPortTable kIn262 = Ports(kIn262Records);
constexpr TOutPortTable kOut262 = Ports(kOut262Records);
constexpr TInPortData kIn263Records[] = {In("Trig", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                         In("H", kPolyEvent, 66), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOut263Records[] = {Out("Out", kPolyAudio, HoldReleaseEnvSlot::kOut)};
constexpr TInPortTable kIn263 = Ports(kIn263Records);
constexpr TOutPortTable kOut263 = Ports(kOut263Records);
constexpr TInPortData kIn264Records[] = {In("Trig", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                         In("D", kPolyEvent, 68)};
constexpr TOutPortData kOut264Records[] = {Out("Out", kPolyAudio, DecayEnvSlot::kOut)};
constexpr TInPortTable kIn264 = Ports(kIn264Records);
constexpr TOutPortTable kOut264 = Ports(kOut264Records);
constexpr TInPortData kIn265Records[] = {In("G", kPolyEvent, 226), In("D", kPolyEvent, 228),
                                         In("R", kPolyEvent, 229)};
constexpr TOutPortData kOut265Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn265 = Ports(kIn265Records);
constexpr TOutPortTable kOut265 = Ports(kOut265Records);
constexpr TInPortData kIn266Records[] = {In("G", kPolyEvent, 226), In("D", kPolyEvent, 228),
                                         In("S", kPolyEvent, 230), In("R", kPolyEvent, 229)};
constexpr TOutPortData kOut266Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn266 = Ports(kIn266Records);
constexpr TOutPortTable kOut266 = Ports(kOut266Records);
constexpr TInPortData kIn267Records[] = {In("G", kPolyEvent, 64), In("D1", kPolyEvent, 69),
                                         In("B", kPolyEvent, 72), In("D2", kPolyEvent, 68),
                                         In("R", kPolyEvent, 70)};
constexpr TOutPortData kOut267Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn267 = Ports(kIn267Records);
constexpr TOutPortTable kOut267 = Ports(kOut267Records);
constexpr TInPortData kIn268Records[] = {In("G", kPolyEvent, 64), In("D1", kPolyEvent, 69),
                                         In("B", kPolyEvent, 72), In("D2", kPolyEvent, 68),
                                         In("S", kPolyEvent, 71), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOut268Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn268 = Ports(kIn268Records);
constexpr TOutPortTable kOut268 = Ports(kOut268Records);
constexpr TInPortData kIn269Records[] = {In("Trig", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                         In("A", kPolyEvent, 67), In("D", kPolyEvent, 68)};
constexpr TOutPortData kOut269Records[] = {Out("Out", kPolyAudio, AttackDecayEnvSlot::kOut)};
constexpr TInPortTable kIn269 = Ports(kIn269Records);
constexpr TOutPortTable kOut269 = Ports(kOut269Records);
constexpr TInPortData kIn270Records[] = {In("G", kPolyEvent, 226), In("A", kPolyEvent, 227),
                                         In("R", kPolyEvent, 229)};
constexpr TOutPortData kOut270Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn270 = Ports(kIn270Records);
constexpr TOutPortTable kOut270 = Ports(kOut270Records);
constexpr TInPortData kIn271Records[] = {In("G", kPolyEvent, 226), In("A", kPolyEvent, 227),
                                         In("D", kPolyEvent, 228), In("R", kPolyEvent, 229)};
constexpr TOutPortData kOut271Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn271 = Ports(kIn271Records);
constexpr TOutPortTable kOut271 = Ports(kOut271Records);
constexpr TInPortData kIn272Records[] = {In("G", kPolyEvent, 226), In("A", kPolyEvent, 227),
                                         In("D", kPolyEvent, 228), In("S", kPolyEvent, 230),
                                         In("R", kPolyEvent, 229)};
constexpr TOutPortData kOut272Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn272 = Ports(kIn272Records);
constexpr TOutPortTable kOut272 = Ports(kOut272Records);
constexpr TInPortData kIn273Records[] = {In("G", kPolyEvent, 64),  In("A", kPolyEvent, 67),
                                         In("D1", kPolyEvent, 69), In("B", kPolyEvent, 72),
                                         In("D2", kPolyEvent, 68), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOut273Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn273 = Ports(kIn273Records);
constexpr TOutPortTable kOut273 = Ports(kOut273Records);
constexpr TInPortData kIn274Records[] = {
    In("G", kPolyEvent, 64),  In("A", kPolyEvent, 67), In("D1", kPolyEvent, 69), In("B", kPolyEvent, 72),
    In("D2", kPolyEvent, 68), In("S", kPolyEvent, 71), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOut274Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn274 = Ports(kIn274Records);
constexpr TOutPortTable kOut274 = Ports(kOut274Records);
constexpr TInPortData kIn275Records[] = {In("G", kPolyEvent, 63), In("A", kPolyEvent, 67),
                                         In("H", kPolyEvent, 66), In("D", kPolyEvent, 68),
                                         In("S", kPolyEvent, 71), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOut275Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn275 = Ports(kIn275Records);
constexpr TOutPortTable kOut275 = Ports(kOut275Records);
constexpr TInPortData kIn276Records[] = {
    In("G", kPolyEvent, 64), In("A", kPolyEvent, 67),  In("H", kPolyEvent, 66), In("D1", kPolyEvent, 69),
    In("B", kPolyEvent, 72), In("D2", kPolyEvent, 68), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOut276Records[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kIn276 = Ports(kIn276Records);
constexpr TOutPortTable kOut276 = Ports(kOut276Records);
constexpr TInPortData kIn277Records[] = {
    In("G", kPolyEvent, 65),  In("T1", kPolyEvent, 73), In("L1", kPolyEvent, 79), In("T2", kPolyEvent, 74),
    In("L2", kPolyEvent, 80), In("T3", kPolyEvent, 75), In("LS", kPolyEvent, 81), In("TR", kPolyEvent, 78)};
constexpr TOutPortData kOut277Records[] = {Out("Out", kPolyAudio, RampEnvSlot::kOut),
                                           Out("St", kPolyEvent, kEnvelopeEventList)};
constexpr TInPortTable kIn277 = Ports(kIn277Records);
constexpr TOutPortTable kOut277 = Ports(kOut277Records);
constexpr TInPortData kIn278Records[] = {
    In("G", kPolyEvent, 65),  In("T1", kPolyEvent, 73), In("L1", kPolyEvent, 79), In("T2", kPolyEvent, 74),
    In("L2", kPolyEvent, 80), In("T3", kPolyEvent, 75), In("L3", kPolyEvent, 81), In("T4", kPolyEvent, 76),
    In("LS", kPolyEvent, 82), In("TR", kPolyEvent, 78)};
constexpr TOutPortData kOut278Records[] = {Out("Out", kPolyAudio, RampEnvSlot::kOut),
                                           Out("St", kPolyEvent, kEnvelopeEventList)};
constexpr TInPortTable kIn278 = Ports(kIn278Records);
constexpr TOutPortTable kOut278 = Ports(kOut278Records);
constexpr TInPortData kIn279Records[] = {
    In("G", kPolyEvent, 65),  In("T1", kPolyEvent, 73), In("L1", kPolyEvent, 79), In("T2", kPolyEvent, 74),
    In("L2", kPolyEvent, 80), In("T3", kPolyEvent, 75), In("L3", kPolyEvent, 81), In("T4", kPolyEvent, 76),
    In("L4", kPolyEvent, 82), In("T5", kPolyEvent, 77), In("LS", kPolyEvent, 83), In("TR", kPolyEvent, 78)};
constexpr TOutPortData kOut279Records[] = {Out("Out", kPolyAudio, RampEnvSlot::kOut),
                                           Out("St", kPolyEvent, kEnvelopeEventList)};
constexpr TInPortTable kIn279 = Ports(kIn279Records);
constexpr TOutPortTable kOut279 = Ports(kOut279Records);
constexpr TInPortData kIn301Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut301Records[] = {Out("HP", kPolyAudio, OnePoleSlot::kHighPass),
                                           Out("LP", kPolyAudio, OnePoleSlot::kLowPass)};
constexpr TInPortTable kIn301 = Ports(kIn301Records);
constexpr TOutPortTable kOut301 = Ports(kOut301Records);
constexpr TInPortData kIn302Records[] = {In("P", kPolyEvent, 374), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut302Records[] = {Out("Out", kPolyAudio, AllpassSlot::kOut)};
constexpr TInPortTable kIn302 = Ports(kIn302Records);
constexpr TOutPortTable kOut302 = Ports(kOut302Records);
constexpr TInPortData kIn303Records[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut303Records[] = {Out("HP", kPolyAudio, MultiSlot::kHighPass),
                                           Out("BP", kPolyAudio, MultiSlot::kBandPass),
                                           Out("LP", kPolyAudio, MultiSlot::kLowPass)};
constexpr TInPortTable kIn303 = Ports(kIn303Records);
constexpr TOutPortTable kOut303 = Ports(kOut303Records);
constexpr TInPortData kIn304Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("Res", kPolyEvent, 53), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut304Records[] = {Out("HP", kPolyAudio, MultiSlot::kHighPass),
                                           Out("BP", kPolyAudio, MultiSlot::kBandPass),
                                           Out("LP", kPolyAudio, MultiSlot::kLowPass)};
constexpr TInPortTable kIn304 = Ports(kIn304Records);
constexpr TOutPortTable kOut304 = Ports(kOut304Records);
constexpr TInPortData kIn305Records[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut305Records[] = {
    Out("HP", kPolyAudio, MultiSlot::kHighPass), Out("BP", kPolyAudio, MultiSlot::kBandPass),
    Out("LP", kPolyAudio, MultiSlot::kLowPass), Out("N", kPolyAudio, MultiSlot::kNotch)};
constexpr TInPortTable kIn305 = Ports(kIn305Records);
constexpr TOutPortTable kOut305 = Ports(kOut305Records);
constexpr TInPortData kIn306Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("Res", kPolyEvent, 53), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut306Records[] = {
    Out("HP", kPolyAudio, MultiSlot::kHighPass), Out("BP", kPolyAudio, MultiSlot::kBandPass),
    Out("LP", kPolyAudio, MultiSlot::kLowPass), Out("N", kPolyAudio, MultiSlot::kNotchFM)};
constexpr TInPortTable kIn306 = Ports(kIn306Records);
constexpr TOutPortTable kOut306 = Ports(kOut306Records);
constexpr TInPortData kIn307Records[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut307Records[] = {
    Out("HP2", kPolyAudio, MultiSlot::kHighPass),        Out("BP2", kPolyAudio, MultiSlot::kBandPass),
    Out("LP2", kPolyAudio, MultiSlot::kLowPass),         Out("BP4", kPolyAudio, MultiSlot::kSecondStage),
    Out("BL4", kPolyAudio, MultiSlot::kSecondStage + 1), Out("LP4", kPolyAudio, MultiSlot::kSecondStage + 2)};
constexpr TInPortTable kIn307 = Ports(kIn307Records);
constexpr TOutPortTable kOut307 = Ports(kOut307Records);
constexpr TInPortData kIn308Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("Res", kPolyEvent, 53), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut308Records[] = {Out("HP2", kPolyAudio, MultiSlot::kHighPass),
                                           Out("BP2", kPolyAudio, MultiSlot::kBandPass),
                                           Out("LP2", kPolyAudio, MultiSlot::kLowPass),
                                           Out("BP4", kPolyAudio, MultiSlot::kSecondStageFM),
                                           Out("BL4", kPolyAudio, MultiSlot::kSecondStageFM + 1),
                                           Out("LP4", kPolyAudio, MultiSlot::kSecondStageFM + 2)};
constexpr TInPortTable kIn308 = Ports(kIn308Records);
constexpr TOutPortTable kOut308 = Ports(kOut308Records);
constexpr TInPortData kIn309Records[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut309Records[] = {
    Out("HP2", kPolyAudio, MultiSlot::kHighPass),        Out("BP2", kPolyAudio, MultiSlot::kBandPass),
    Out("LP2", kPolyAudio, MultiSlot::kLowPass),         Out("HP4", kPolyAudio, MultiSlot::kSecondStage),
    Out("BH4", kPolyAudio, MultiSlot::kSecondStage + 1), Out("BP4", kPolyAudio, MultiSlot::kSecondStage + 2)};
constexpr TInPortTable kIn309 = Ports(kIn309Records);
constexpr TOutPortTable kOut309 = Ports(kOut309Records);
constexpr TInPortData kIn310Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("Res", kPolyEvent, 53), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut310Records[] = {Out("HP2", kPolyAudio, MultiSlot::kHighPass),
                                           Out("BP2", kPolyAudio, MultiSlot::kBandPass),
                                           Out("LP2", kPolyAudio, MultiSlot::kLowPass),
                                           Out("HP4", kPolyAudio, MultiSlot::kSecondStageFM),
                                           Out("BH4", kPolyAudio, MultiSlot::kSecondStageFM + 1),
                                           Out("BP4", kPolyAudio, MultiSlot::kSecondStageFM + 2)};
constexpr TInPortTable kIn310 = Ports(kIn310Records);
constexpr TOutPortTable kOut310 = Ports(kOut310Records);
constexpr TInPortData kIn311Records[] = {In("P", kPolyEvent, 233), In("F", kPolyAudio, 1),
                                         In("Res", kPolyEvent, 234), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut311Records[] = {Out("Out", kPolyAudio, Lyndrel7Slot::kOut)};
constexpr TInPortTable kIn311 = Ports(kIn311Records);
constexpr TOutPortTable kOut311 = Ports(kOut311Records);
constexpr TInPortData kIn312Records[] = {In("P", kPolyEvent, 222), In("Res", kPolyEvent, 223),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut312Records[] = {
    Out("LP1", kPolyAudio, LadderSlot::kStage1Out), Out("LP2", kPolyAudio, LadderSlot::kStage2Out),
    Out("LP3", kPolyAudio, LadderSlot::kStage3Out), Out("LP4", kPolyAudio, LadderSlot::kOut)};
constexpr TInPortTable kIn312 = Ports(kIn312Records);
constexpr TOutPortTable kOut312 = Ports(kOut312Records);
constexpr TInPortData kIn313Records[] = {In("P", kPolyEvent, 232), In("F", kPolyAudio, 1),
                                         In("Res", kPolyEvent, 223), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut313Records[] = {
    Out("LP1", kPolyAudio, LadderSlot::kStage1Out), Out("LP2", kPolyAudio, LadderSlot::kStage2Out),
    Out("LP3", kPolyAudio, LadderSlot::kStage3Out), Out("LP4", kPolyAudio, LadderSlot::kOut)};
constexpr TInPortTable kIn313 = Ports(kIn313Records);
constexpr TOutPortTable kOut313 = Ports(kOut313Records);
constexpr TInPortData kIn314Records[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                         In("B", kPolyEvent, 54), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut314Records[] = {Out("Out", kPolyAudio, PeakSlot::kOut)};
constexpr TInPortTable kIn314 = Ports(kIn314Records);
constexpr TOutPortTable kOut314 = Ports(kOut314Records);
constexpr TInPortData kIn315Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("Res", kPolyEvent, 53), In("B", kPolyEvent, 54),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut315Records[] = {Out("Out", kPolyAudio, PeakSlot::kOutFM)};
constexpr TInPortTable kIn315 = Ports(kIn315Records);
constexpr TOutPortTable kOut315 = Ports(kOut315Records);
constexpr TInPortData kIn316Records[] = {In("P", kPolyEvent, 40), In("B", kPolyEvent, 55),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut316Records[] = {Out("Out", kPolyAudio, HighShelfSlot::kOut)};
constexpr TInPortTable kIn316 = Ports(kIn316Records);
constexpr TOutPortTable kOut316 = Ports(kOut316Records);
constexpr TInPortData kIn317Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("B", kPolyEvent, 55), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut317Records[] = {Out("Out", kPolyAudio, HighShelfSlot::kOut)};
constexpr TInPortTable kIn317 = Ports(kIn317Records);
constexpr TOutPortTable kOut317 = Ports(kOut317Records);
constexpr TInPortData kIn318Records[] = {In("P", kPolyEvent, 40), In("B", kPolyEvent, 56),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut318Records[] = {Out("Out", kPolyAudio, LowShelfSlot::kOut)};
constexpr TInPortTable kIn318 = Ports(kIn318Records);
constexpr TOutPortTable kOut318 = Ports(kOut318Records);
constexpr TInPortData kIn319Records[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                         In("B", kPolyEvent, 56), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut319Records[] = {Out("Out", kPolyAudio, LowShelfSlot::kOut)};
constexpr TInPortTable kIn319 = Ports(kIn319Records);
constexpr TOutPortTable kOut319 = Ports(kOut319Records);
constexpr TInPortData kIn320Records[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut320Records[] = {Out("Out", kPolyAudio, DifferentiatorSlot::kOut)};
constexpr TInPortTable kIn320 = Ports(kIn320Records);
constexpr TOutPortTable kOut320 = Ports(kOut320Records);
constexpr TInPortData kIn321Records[] = {In("Set", kPolyEvent, 59), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut321Records[] = {Out("Out", kPolyAudio, IntegratorSlot::kOut)};
constexpr TInPortTable kIn321 = Ports(kIn321Records);
constexpr TOutPortTable kOut321 = Ports(kOut321Records);

// 110 Adder, 111 Multiply, 417 Merge: one input per block, events numbered from the template's id.
// Like the other variable arithmetic modules, their records are polyphonic event ports: an event
// module counts its connection list from them.
constexpr TInPortData kIn110Records[] = {In("", kPolyEvent, 10000)};
constexpr TOutPortData kOut110Records[] = {Out("", kPolyEvent)};
constexpr TInPortTable kIn110 = Ports(kIn110Records);
constexpr TOutPortTable kOut110 = Ports(kOut110Records);
constexpr TInPortData kIn111Records[] = {In("", kPolyEvent, 10064)};
constexpr TOutPortData kOut111Records[] = {Out("", kPolyEvent)};
constexpr TInPortTable kIn111 = Ports(kIn111Records);
constexpr TOutPortTable kOut111 = Ports(kOut111Records);
constexpr TInPortData kIn417Records[] = {In("", kPolyEvent, 10192)};
constexpr TOutPortData kOut417Records[] = {Out("", kPolyEvent)};
constexpr TInPortTable kIn417 = Ports(kIn417Records);
constexpr TOutPortTable kOut417 = Ports(kOut417Records);

// Functions of one input (polyphonic event records; the module switches them to audio).
constexpr TInPortData kIn112Records[] = {In("", kPolyEvent, 9)};
constexpr TOutPortData kOut112Records[] = {Out("", kPolyEvent)};
constexpr TInPortData kIn113Records[] = {In("", kPolyEvent, 14)};
constexpr TOutPortData kOut113Records[] = {Out("", kPolyEvent)};
constexpr TInPortData kIn117Records[] = {In("P", kPolyEvent, 101)};
constexpr TOutPortData kOut117Records[] = {Out("F", kPolyEvent)};
constexpr TInPortData kIn118Records[] = {In("Lvl", kPolyEvent, 100)};
constexpr TOutPortData kOut118Records[] = {Out("A", kPolyEvent)};
constexpr TInPortData kIn119Records[] = {In("A", kPolyEvent, 102)};
constexpr TOutPortData kOut119Records[] = {Out("Lvl", kPolyEvent)};
constexpr TInPortData kIn120Records[] = {In("F", kPolyEvent, 103)};
constexpr TOutPortData kOut120Records[] = {Out("P", kPolyEvent)};
constexpr TInPortData kIn122Records[] = {In("In", kPolyEvent, 353)};
constexpr TOutPortData kOut122Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn123Records[] = {In("In", kPolyEvent, 354)};
constexpr TOutPortData kOut123Records[] = {Out("Sign", kPolyEvent, 0), Out("Out", kPolyEvent, 1)};
constexpr TInPortData kIn127Records[] = {In("In", kPolyEvent, 209)};
constexpr TOutPortData kOut127Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn128Records[] = {In("In", kPolyEvent, 357)};
constexpr TOutPortData kOut128Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn129Records[] = {In("In", kPolyEvent, 358)};
constexpr TOutPortData kOut129Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn130Records[] = {In("In", kPolyEvent, 208)};
constexpr TOutPortData kOut130Records[] = {Out("Sin", kPolyEvent, 0), Out("Cos", kPolyEvent, 1)};
constexpr TInPortData kIn131Records[] = {In("In", kPolyEvent, 359)};
constexpr TOutPortData kOut131Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn132Records[] = {In("In", kPolyEvent, 360)};
constexpr TOutPortData kOut132Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn133Records[] = {In("In", kPolyEvent, 361)};
constexpr TOutPortData kOut133Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortTable kIn112 = Ports(kIn112Records);
constexpr TOutPortTable kOut112 = Ports(kOut112Records);
constexpr TInPortTable kIn113 = Ports(kIn113Records);
constexpr TOutPortTable kOut113 = Ports(kOut113Records);
constexpr TInPortTable kIn117 = Ports(kIn117Records);
constexpr TOutPortTable kOut117 = Ports(kOut117Records);
constexpr TInPortTable kIn118 = Ports(kIn118Records);
constexpr TOutPortTable kOut118 = Ports(kOut118Records);
constexpr TInPortTable kIn119 = Ports(kIn119Records);
constexpr TOutPortTable kOut119 = Ports(kOut119Records);
constexpr TInPortTable kIn120 = Ports(kIn120Records);
constexpr TOutPortTable kOut120 = Ports(kOut120Records);
constexpr TInPortTable kIn122 = Ports(kIn122Records);
constexpr TOutPortTable kOut122 = Ports(kOut122Records);
constexpr TInPortTable kIn123 = Ports(kIn123Records);
constexpr TOutPortTable kOut123 = Ports(kOut123Records);
constexpr TInPortTable kIn127 = Ports(kIn127Records);
constexpr TOutPortTable kOut127 = Ports(kOut127Records);
constexpr TInPortTable kIn128 = Ports(kIn128Records);
constexpr TOutPortTable kOut128 = Ports(kOut128Records);
constexpr TInPortTable kIn129 = Ports(kIn129Records);
constexpr TOutPortTable kOut129 = Ports(kOut129Records);
constexpr TInPortTable kIn130 = Ports(kIn130Records);
constexpr TOutPortTable kOut130 = Ports(kOut130Records);
constexpr TInPortTable kIn131 = Ports(kIn131Records);
constexpr TOutPortTable kOut131 = Ports(kOut131Records);
constexpr TInPortTable kIn132 = Ports(kIn132Records);
constexpr TOutPortTable kOut132 = Ports(kOut132Records);
constexpr TInPortTable kIn133 = Ports(kIn133Records);
constexpr TOutPortTable kOut133 = Ports(kOut133Records);

// Functions of two or three inputs (polyphonic event records).
constexpr TInPortData kIn114Records[] = {In("", kPolyEvent, 15), In("", kPolyEvent, 16)};
constexpr TOutPortData kOut114Records[] = {Out("", kPolyEvent)};
constexpr TInPortData kIn115Records[] = {In("", kPolyEvent, 329), In("", kPolyEvent, 330)};
constexpr TOutPortData kOut115Records[] = {Out("", kPolyEvent)};
constexpr TInPortData kIn116Records[] = {In("", kPolyEvent, 331), In("", kPolyEvent, 332),
                                         In("", kPolyEvent, 333)};
constexpr TOutPortData kOut116Records[] = {Out("", kPolyEvent)};
constexpr TInPortData kIn121Records[] = {In("A", kPolyEvent, 210), In("B", kPolyEvent, 211)};
constexpr TOutPortData kOut121Records[] = {Out("Div", kPolyEvent, 0), Out("Mod", kPolyEvent, 1)};
constexpr TInPortData kIn124Records[] = {In("A", kPolyEvent, 351), In("B", kPolyEvent, 352)};
constexpr TOutPortData kOut124Records[] = {Out(">", kPolyEvent, 0), Out("<=", kPolyEvent, 1)};
constexpr TInPortData kIn125Records[] = {In("A", kPolyEvent, 212), In("B", kPolyEvent, 213)};
constexpr TOutPortData kOut125Records[] = {Out(">", kPolyEvent, 0), Out("<", kPolyEvent, 1),
                                           Out("=", kPolyEvent, 2), Out("!=", kPolyEvent, 3)};
constexpr TInPortData kIn126Records[] = {In("X", kPolyEvent, 355), In("Y", kPolyEvent, 356)};
constexpr TOutPortData kOut126Records[] = {Out("X^Y", kPolyEvent)};
constexpr TInPortTable kIn114 = Ports(kIn114Records);
constexpr TOutPortTable kOut114 = Ports(kOut114Records);
constexpr TInPortTable kIn115 = Ports(kIn115Records);
constexpr TOutPortTable kOut115 = Ports(kOut115Records);
constexpr TInPortTable kIn116 = Ports(kIn116Records);
constexpr TOutPortTable kOut116 = Ports(kOut116Records);
constexpr TInPortTable kIn121 = Ports(kIn121Records);
constexpr TOutPortTable kOut121 = Ports(kOut121Records);
constexpr TInPortTable kIn124 = Ports(kIn124Records);
constexpr TOutPortTable kOut124 = Ports(kOut124Records);
constexpr TInPortTable kIn125 = Ports(kIn125Records);
constexpr TOutPortTable kOut125 = Ports(kOut125Records);
constexpr TInPortTable kIn126 = Ports(kIn126Records);
constexpr TOutPortTable kOut126 = Ports(kOut126Records);

// 134 Quantize.
constexpr TInPortData kIn134Records[] = {In("St", kPolyAudio, 1), In("Ofs", kPolyAudio, 0),
                                         In("In", kPolyEvent, 93)};
constexpr TOutPortData kOut134Records[] = {Out("Out", kPolyEvent, 0), Out("Err", kPolyEvent, 1)};
constexpr TInPortTable kIn134 = Ports(kIn134Records);
constexpr TOutPortTable kOut134 = Ports(kOut134Records);

// Shapers, clippers and signal modifiers (360 to 376): polyphonic audio ports; each record's slot
// is the input's place in the voice memory's input table, which can differ from the port order
// (the Clipper lists its limits first).
constexpr TInPortData kIn360Records[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut360Records[] = {Out("Out", kPolyAudio, MathSlot::kOut)};
constexpr TInPortData kIn361Records[] = {In("In", kPolyAudio, 0), In("LA", kPolyEvent, 335),
                                         In("KH", kPolyEvent, 336), In("KHA", kPolyEvent, 337),
                                         In("Offs", kPolyEvent, 338)};
constexpr TInPortData kIn362Records[] = {In("Max", kPolyAudio, 1), In("Min", kPolyAudio, 2),
                                         In("In", kPolyAudio, 0)};
constexpr TInPortData kIn363Records[] = {In("M", kPolyAudio, 1), In("In", kPolyAudio, 0)};
constexpr TInPortData kIn364Records[] = {In("In", kPolyAudio, 0), In("Max", kPolyAudio, 1)};
constexpr TInPortData kIn365Records[] = {In("In", kPolyAudio, 0), In("Max", kPolyAudio, 1),
                                         In("Min", kPolyAudio, 2)};
constexpr TInPortData kIn366Records[] = {In("M", kPolyAudio, 0), In("In", kPolyAudio, 1),
                                         In("X", kPolyAudio, 2)};
constexpr TInPortData kIn367Records[] = {In("In", kPolyAudio, 0), In("Bp", kPolyAudio, 1),
                                         In("Sl", kPolyAudio, 2)};
constexpr TInPortData kIn368Records[] = {In("In", kPolyAudio, 0), In("Bp1", kPolyAudio, 1),
                                         In("Sl1", kPolyAudio, 2), In("Bp2", kPolyAudio, 3),
                                         In("Sl2", kPolyAudio, 4)};
constexpr TInPortData kIn369Records[] = {
    In("In", kPolyAudio, 0),  In("Bp1", kPolyAudio, 1), In("Sl1", kPolyAudio, 2), In("Bp2", kPolyAudio, 3),
    In("SL2", kPolyAudio, 4), In("Sl+", kPolyAudio, 5), In("Sl-", kPolyAudio, 6)};
constexpr TInPortData kIn370Records[] = {In("In", kPolyAudio, 0), In("Lin", kPolyAudio, 1),
                                         In("Par", kPolyAudio, 2)};
constexpr TInPortData kIn371Records[] = {In("In", kPolyAudio, 0), In("Lin", kPolyAudio, 1),
                                         In("Par", kPolyAudio, 2), In("Cub", kPolyAudio, 3)};
constexpr TInPortData kIn372Records[] = {In("In", kPolyAudio, 0), In("Up", kPolyAudio, 1),
                                         In("Dn", kPolyAudio, 2)};
constexpr TInPortData kIn373Records[] = {In("In", kPolyAudio, 0), In("Rel", kPolyEvent, 68)};
constexpr TInPortData kIn374Records[] = {In("Trig", kPolyAudio, 0), In("In", kPolyAudio, 1)};
constexpr TOutPortData kOut374Records[] = {Out("Out", kPolyAudio, SampleHoldSlot::kOut)};
constexpr TInPortData kIn376Records[] = {In("In", kPolyAudio, 0), In("C+", kPolyAudio, 1),
                                         In("C-", kPolyAudio, 2), In("A", kPolyAudio, 3)};
constexpr TOutPortData kOut376Records[] = {Out("Out", kPolyAudio, AudioDividerSlot::kOut)};
constexpr TOutPortTable kOut360 = Ports(kOut360Records);
constexpr TOutPortTable kOut374 = Ports(kOut374Records);
constexpr TOutPortTable kOut376 = Ports(kOut376Records);
constexpr TInPortTable kIn360 = Ports(kIn360Records);
constexpr TInPortTable kIn361 = Ports(kIn361Records);
constexpr TInPortTable kIn362 = Ports(kIn362Records);
constexpr TInPortTable kIn363 = Ports(kIn363Records);
constexpr TInPortTable kIn364 = Ports(kIn364Records);
constexpr TInPortTable kIn365 = Ports(kIn365Records);
constexpr TInPortTable kIn366 = Ports(kIn366Records);
constexpr TInPortTable kIn367 = Ports(kIn367Records);
constexpr TInPortTable kIn368 = Ports(kIn368Records);
constexpr TInPortTable kIn369 = Ports(kIn369Records);
constexpr TInPortTable kIn370 = Ports(kIn370Records);
constexpr TInPortTable kIn371 = Ports(kIn371Records);
constexpr TInPortTable kIn372 = Ports(kIn372Records);
constexpr TInPortTable kIn373 = Ports(kIn373Records);
constexpr TInPortTable kIn374 = Ports(kIn374Records);
constexpr TInPortTable kIn376 = Ports(kIn376Records);

// Logic gates (408 to 411) and Order (412): polyphonic event ports; each output sends on its own
// list.
constexpr TInPortData kIn408Records[] = {In("A", kPolyEvent, 110), In("B", kPolyEvent, 111)};
constexpr TInPortData kIn409Records[] = {In("A", kPolyEvent, 112), In("B", kPolyEvent, 113)};
constexpr TInPortData kIn410Records[] = {In("A", kPolyEvent, 114), In("B", kPolyEvent, 115)};
constexpr TInPortData kIn411Records[] = {In("In", kPolyEvent, 116)};
constexpr TOutPortData kOut408Records[] = {Out("Out", kPolyEvent, 0), Out("Not", kPolyEvent, 1)};
constexpr TInPortData kIn412Records[] = {In("In", kPolyEvent, 206)};
constexpr TOutPortData kOut412Records[] = {Out("1", kPolyEvent, 0), Out("2", kPolyEvent, 1),
                                           Out("3", kPolyEvent, 2)};
constexpr TInPortTable kIn408 = Ports(kIn408Records);
constexpr TInPortTable kIn409 = Ports(kIn409Records);
constexpr TInPortTable kIn410 = Ports(kIn410Records);
constexpr TInPortTable kIn411 = Ports(kIn411Records);
constexpr TOutPortTable kOut408 = Ports(kOut408Records);
constexpr TInPortTable kIn412 = Ports(kIn412Records);
constexpr TOutPortTable kOut412 = Ports(kOut412Records);

// Selectors, distributors, mixers, pans and crossfades: fixed ports, then one copy of each block.
constexpr TInPortData kIn154Records[] = {In("Pos", kPolyAudio, 9017), In("In", kPolyAudio, 9018)};
constexpr TOutPortData kOut154Records[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kIn155Records[] = {In("Pos", kPolyAudio, 9053), In("In", kPolyAudio, 9054)};
constexpr TOutPortData kOut155Records[] = {Out("Out", kPolyAudio)};
// The mixers' level and pan inputs are polyphonic event inputs, their signal inputs and outputs
// polyphonic audio; "R" is the stereo mixer's output value 1.
constexpr TInPortData kIn156Records[] = {In("Lvl", kPolyEvent, 10256), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut156Records[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kIn157Records[] = {In("Lvl", kPolyEvent, 10288), In("Pan", kPolyEvent, 10309),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut157Records[] = {Out("L", kPolyAudio, StereoMixerSlots::kLeft),
                                           Out("R", kPolyAudio, StereoMixerSlots::kRight)};
constexpr TInPortData kIn158Records[] = {In("X", kPolyAudio, 9000), In("In0", kPolyAudio, 9001),
                                         In("In1", kPolyAudio, 9002)};
constexpr TOutPortData kOut158Records[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kIn159Records[] = {In("Pan", kPolyAudio, 9058), In("In", kPolyAudio, 9059)};
constexpr TOutPortData kOut159Records[] = {Out("L", kPolyAudio), Out("R", kPolyAudio)};
constexpr TInPortTable kIn154 = Ports(kIn154Records);
constexpr TOutPortTable kOut154 = Ports(kOut154Records);
constexpr TInPortTable kIn155 = Ports(kIn155Records);
constexpr TOutPortTable kOut155 = Ports(kOut155Records);
constexpr TInPortTable kIn156 = Ports(kIn156Records);
constexpr TOutPortTable kOut156 = Ports(kOut156Records);
constexpr TInPortTable kIn157 = Ports(kIn157Records);
constexpr TOutPortTable kOut157 = Ports(kOut157Records);
constexpr TInPortTable kIn158 = Ports(kIn158Records);
constexpr TOutPortTable kOut158 = Ports(kOut158Records);
constexpr TInPortTable kIn159 = Ports(kIn159Records);
constexpr TOutPortTable kOut159 = Ports(kOut159Records);

// Routers and the relay: only Pos and Ctl follow the module's signal kind, except on the relay;
// the routers' signal ports always carry events.
constexpr TInPortData kIn160Records[] = {In("Pos", kPolyAudio, 9034), In("In", kPolyEvent, 9035)};
constexpr TOutPortData kOut160Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn161Records[] = {In("Pos", kPolyAudio, 9051), In("In", kPolyEvent, 9052)};
constexpr TOutPortData kOut161Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn162Records[] = {In("Ctl", kPolyAudio, 9055), In("In", kPolyAudio, 9056)};
constexpr TOutPortData kOut162Records[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kIn163Records[] = {In("Ctl", kPolyAudio, 341), In("In", kPolyEvent, 342)};
constexpr TOutPortData kOut163Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortTable kIn160 = Ports(kIn160Records);
constexpr TOutPortTable kOut160 = Ports(kOut160Records);
constexpr TInPortTable kIn161 = Ports(kIn161Records);
constexpr TOutPortTable kOut161 = Ports(kOut161Records);
constexpr TInPortTable kIn162 = Ports(kIn162Records);
constexpr TOutPortTable kOut162 = Ports(kOut162Records);
constexpr TInPortTable kIn163 = Ports(kIn163Records);
constexpr TOutPortTable kOut163 = Ports(kOut163Records);

// 26 Scope (always one voice): In on input 0; the trigger and the display window as events, with
// the ranges of the controls made for them.
constexpr TInPortData InRange(const char* name, int kind, int slot, float low, float high, float value) {
    return {name, 0, kind, slot, 0.0f, "", low, high, 0.0f, value, 0, 0, ""};
}
constexpr TInPortData kIn26Records[] = {In("In", kMonoAudio, 0),
                                        In("Trig", kMonoEvent, kScopeTrigId),
                                        InRange("TP", kMonoEvent, kScopeTimePosId, 0.0f, 10.0f, 0.0f),
                                        InRange("TS", kMonoEvent, kScopeTimeScaleId, 1.0f, 10.0f, 1.0f),
                                        InRange("YP", kMonoEvent, kScopeYPosId, -5.0f, 5.0f, 0.0f),
                                        InRange("YS", kMonoEvent, kScopeYScaleId, 1.0f, 10.0f, 1.0f)};
constexpr TInPortTable kIn26 = Ports(kIn26Records);

// 246 Multiplex 16: Pos, Len on input 0, the step inputs "0" to "15" on inputs 1 to 16; Stp, Bar
// and Out on event outputs 0 to 2.
constexpr std::array<TInPortData, 2 + kMultiplexSteps> MultiplexInputs() {
    constexpr const char* kStepNames[kMultiplexSteps] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                                         "8", "9", "10", "11", "12", "13", "14", "15"};
    std::array<TInPortData, 2 + kMultiplexSteps> records{};
    records[0] = In("Pos", kPolyEvent, kMultiplexPosId);
    records[1] = In("Len", kPolyAudio, kMultiplexLenInput);
    for (int k = 0; k < kMultiplexSteps; ++k)
        records[static_cast<std::size_t>(2 + k)] =
            In(kStepNames[k], kPolyAudio, kMultiplexFirstStepInput + k);
    return records;
}
constexpr std::array<TInPortData, 2 + kMultiplexSteps> kIn246Records = MultiplexInputs();
constexpr TOutPortData kOut246Records[] = {Out("Stp", kPolyEvent, 0), Out("Bar", kPolyEvent, 1),
                                           Out("Out", kPolyEvent, 2)};
constexpr TInPortTable kIn246 = Ports(kIn246Records);
constexpr TOutPortTable kOut246 = Ports(kOut246Records);

// 340 Single Delay, 342 Diffuser Delay: one delay line per voice, so every port carries one value
// per voice. Dly, and the Single Delay's In and Out, turn between audio and events with their
// connection or the module; the Diffuser's Dffs is always an event input, its In and Out audio.
constexpr TInPortData kIn340Records[] = {In("Dly", kPolyAudio, 60), In("In", kPolyAudio, 61)};
constexpr TOutPortData kOut340Records[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kIn342Records[] = {In("Dly", kPolyAudio, 60), In("Dffs", kPolyEvent, 62),
                                         In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut342Records[] = {Out("Out", kPolyAudio)};
// 341 Multi-Tap Delay: In and the tap times Dly1 to Dly8 on input entries 0 to 8, the taps' outputs
// in slots 0 to 7.
constexpr TInPortData kIn341Records[] = {
    In("In", kPolyAudio, 0),   In("Dly1", kPolyAudio, 1), In("Dly2", kPolyAudio, 2),
    In("Dly3", kPolyAudio, 3), In("Dly4", kPolyAudio, 4), In("Dly5", kPolyAudio, 5),
    In("Dly6", kPolyAudio, 6), In("Dly7", kPolyAudio, 7), In("Dly8", kPolyAudio, 8)};
constexpr TOutPortData kOut341Records[] = {Out("Out1", kPolyAudio, 0), Out("Out2", kPolyAudio, 1),
                                           Out("Out3", kPolyAudio, 2), Out("Out4", kPolyAudio, 3),
                                           Out("Out5", kPolyAudio, 4), Out("Out6", kPolyAudio, 5),
                                           Out("Out7", kPolyAudio, 6), Out("Out8", kPolyAudio, 7)};
// 343 Grain Delay: the ports in panel order, In on input entry 0.
constexpr TInPortData kIn343Records[] = {
    In("P", kPolyAudio, GrainDelay::kP),     In("Dly", kPolyAudio, GrainDelay::kDly),
    In("Gr", kPolyAudio, GrainDelay::kGr),   In("Sm", kPolyAudio, GrainDelay::kSm),
    In("Pan", kPolyAudio, GrainDelay::kPan), In("A", kPolyAudio, GrainDelay::kA),
    In("In", kPolyAudio, GrainDelay::kIn)};
constexpr TOutPortData kOut343Records[] = {Out("L", kPolyAudio, GrainDelayLineState::mOutL),
                                           Out("R", kPolyAudio, GrainDelayLineState::mOutR),
                                           Out("Dly", kPolyEvent, 0)};
constexpr int kMultiTapSlots = MultiTapDelay::kSlots;
constexpr int kGrainDelaySlots = GrainDelayLineState::kSlots;
constexpr TInPortTable kIn341 = Ports(kIn341Records);
constexpr TOutPortTable kOut341 = Ports(kOut341Records);
constexpr TInPortTable kIn343 = Ports(kIn343Records);
constexpr TOutPortTable kOut343 = Ports(kOut343Records);
constexpr TInPortTable kIn340 = Ports(kIn340Records);
constexpr TOutPortTable kOut340 = Ports(kOut340Records);
constexpr TInPortTable kIn342 = Ports(kIn342Records);
constexpr TOutPortTable kOut342 = Ports(kOut342Records);

// 345 Unit Delay.
constexpr TInPortData kIn345Records[] = {
    {"", 0, kPolyAudio, 0, 0.0f, "In", -1.0f, 1.0f, 0.0f, 0.0f, 10, 0,
     "Input for the signal to be delayed by one sample period."},
};
constexpr TOutPortData kOut345Records[] = {
    {"", 0, kPolyAudio, UnitDelaySlot::kOut, 0, "Output for the delayed signal."},
};
constexpr TInPortTable kIn345 = Ports(kIn345Records);
constexpr TOutPortTable kOut345 = Ports(kOut345Records);

// 413 Iteration.
constexpr TInPortData kIn413Records[] = {In("In", kMonoAudio, 362), In("Inc", kMonoAudio, 0),
                                         In("N", kMonoAudio, 0), In("Brk", kMonoAudio, 0)};
constexpr TOutPortData kOut413Records[] = {Out("Out", kMonoAudio)};
constexpr TInPortTable kIn413 = Ports(kIn413Records);
constexpr TOutPortTable kOut413 = Ports(kOut413Records);

// 415 Value: an event on "In" sends the current "Val" (input slot 0) on "Out", which keeps it in
// slot 0. 418 Step Filter: "In" passes what leaves the band of "Tol" around the last value passed
// (slot 0; the tolerance in slot 1).
constexpr TInPortData kIn415Records[] = {In("In", kPolyEvent, 117), In("Val", kPolyAudio, 0)};
constexpr TOutPortData kOut415Records[] = {Out("Out", kPolyEvent, 0)};
constexpr TInPortData kIn418Records[] = {In("In", kPolyEvent, 344), In("Tol", kPolyEvent, 345)};
constexpr TOutPortData kOut418Records[] = {Out("Out", kPolyEvent, 0)};
constexpr TInPortTable kIn415 = Ports(kIn415Records);
constexpr TOutPortTable kOut415 = Ports(kOut415Records);
constexpr TInPortTable kIn418 = Ports(kIn418Records);
constexpr TOutPortTable kOut418 = Ports(kOut418Records);

// 450 To Voice, 451 From Voice: "V" is the voice number.
constexpr TInPortData kIn450Records[] = {In("V", kMonoAudio, 0), In("In", kMonoEvent, 207)};
constexpr TOutPortData kOut450Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kIn451Records[] = {In("V", kMonoAudio, 0), In("In", kPolyEvent, 225)};
constexpr TOutPortData kOut451Records[] = {Out("Out", kMonoEvent)};
constexpr TInPortTable kIn450 = Ports(kIn450Records);
constexpr TOutPortTable kOut450 = Ports(kOut450Records);
constexpr TInPortTable kIn451 = Ports(kIn451Records);
constexpr TOutPortTable kOut451 = Ports(kOut451Records);

// 454 Master Tune/Level: event inputs that set the tune ("Tun") and the master level ("Lvl") of
// the ensemble.
constexpr TInPortData kIn454Records[] = {In("Tun", kMonoEvent, 118), In("Lvl", kMonoEvent, 334)};
constexpr TInPortTable kIn454 = Ports(kIn454Records);

// 446 A to E: the audio input "In" (input 0) sent as an event on list 0 every control period.
constexpr TInPortData kIn446Records[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut446Records[] = {Out("E", kPolyEvent, AToESlots::kOut)};
constexpr TInPortTable kIn446 = Ports(kIn446Records);
constexpr TOutPortTable kOut446 = Ports(kOut446Records);

// 453 Event Smoother: the target "In" (input 0); "Out" sends on list 0 (entries 1 step, 2 target).
constexpr TInPortData kIn453Records[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut453Records[] = {Out("Out", kPolyEvent, EventSmootherSlots::kOut)};
constexpr TInPortTable kIn453 = Ports(kIn453Records);
constexpr TOutPortTable kOut453 = Ports(kOut453Records);

// 455 Tempo Info: the tempo in beats per second, one value for all voices, on list 0.
constexpr TOutPortData kOut455Records[] = {Out("BPS", kMonoEvent, ClockSourceSlots::kOut)};
constexpr TOutPortTable kOut455 = Ports(kOut455Records);

// 458 System Info: the sample rate, the control rate, the display clock and the CPU load, each on
// the list of its entry; one value for all voices.
constexpr TOutPortData kOut458Records[] = {Out("SR", kMonoEvent, SystemInfoSlots::kSampleRate),
                                           Out("CR", kMonoEvent, SystemInfoSlots::kControlRate),
                                           Out("DClk", kMonoEvent, SystemInfoSlots::kDisplayClock),
                                           Out("CPU", kMonoEvent, SystemInfoSlots::kCpuLoad)};
constexpr TOutPortTable kOut458 = Ports(kOut458Records);

// 457 Tuning, 459 Note Range, 460 Midi Channel: event inputs that set the instrument's setting and
// outputs that send it, each on the list of its entry, one value for all voices.
constexpr TInPortData kIn457Records[] = {In("Tun", kMonoEvent, 159), In("Spr", kMonoEvent, 160),
                                         In("Shft", kMonoEvent, 161)};
constexpr TOutPortData kOut457Records[] = {Out("Tun", kMonoEvent, 0), Out("Spr", kMonoEvent, 1),
                                           Out("Shft", kMonoEvent, 2)};
constexpr TInPortData kIn459Records[] = {In("Upr", kMonoEvent, 162), In("Lwr", kMonoEvent, 163)};
constexpr TOutPortData kOut459Records[] = {Out("Upr", kMonoEvent, 0), Out("Lwr", kMonoEvent, 1)};
constexpr TInPortData kIn460Records[] = {In("ICh", kMonoEvent, 245), In("OCh", kMonoEvent, 246)};
constexpr TOutPortData kOut460Records[] = {Out("ICh", kMonoEvent, 0), Out("OCh", kMonoEvent, 1)};
constexpr TInPortTable kIn457 = Ports(kIn457Records);
constexpr TOutPortTable kOut457 = Ports(kOut457Records);
constexpr TInPortTable kIn459 = Ports(kIn459Records);
constexpr TOutPortTable kOut459 = Ports(kOut459Records);
constexpr TInPortTable kIn460 = Ports(kIn460Records);
constexpr TOutPortTable kOut460 = Ports(kOut460Records);

// 461 Snapshot: the value inputs "Snp" (snapshot number) and "Bnk" (bank number) on input slots 0
// and 1, then the event inputs of the snapshot operations. Output w sends value word w on list w:
// Snp, Bnk, then what each operation sent last.
constexpr TInPortData kIn461Records[] = {
    In("Snp", kMonoAudio, 0),   In("Bnk", kMonoAudio, 1),   In("Recl", kMonoEvent, 241),
    In("St", kMonoEvent, 242),  In("A", kMonoEvent, 250),   In("B", kMonoEvent, 251),
    In("Mph", kMonoEvent, 252), In("Sw", kMonoEvent, 258),  In("MT", kMonoEvent, 253),
    In("Rnd", kMonoEvent, 255), In("Amt", kMonoEvent, 256), In("Mrg", kMonoEvent, 257)};
constexpr TOutPortData kOut461Records[] = {
    Out("Snp", kMonoEvent, 0), Out("Bnk", kMonoEvent, 1),  Out("Recl", kMonoEvent, 2),
    Out("St", kMonoEvent, 3),  Out("A", kMonoEvent, 4),    Out("B", kMonoEvent, 5),
    Out("Mph", kMonoEvent, 6), Out("Sw", kMonoEvent, 7),   Out("MT", kMonoEvent, 8),
    Out("Rnd", kMonoEvent, 9), Out("Amt", kMonoEvent, 10), Out("Mrg", kMonoEvent, 11)};
constexpr TInPortTable kIn461 = Ports(kIn461Records);
constexpr TOutPortTable kOut461 = Ports(kOut461Records);

// 462 Set Random: one event input that seeds the instrument's random state; no outputs.
constexpr TInPortData kIn462Records[] = {In("In", kMonoEvent, 221)};
constexpr TInPortTable kIn462 = Ports(kIn462Records);

// 464 Snap Value.
constexpr TInPortData kIn464Records[] = {In("", kMonoEvent, 363)};
constexpr TOutPortData kOut464Records[] = {Out("", kMonoEvent)};
constexpr TInPortTable kIn464 = Ports(kIn464Records);
constexpr TOutPortTable kOut464 = Ports(kOut464Records);

// 500 Audio In, 501 Audio Out: one port per device channel.
constexpr auto kOut500Records =
    ChannelPorts<TOutPortData>([](const char* name, int kind, int slot) { return Out(name, kind, slot); });
constexpr auto kIn501Records =
    ChannelPorts<TInPortData>([](const char* name, int kind, int slot) { return In(name, kind, slot); });
constexpr TOutPortTable kOut500 = Ports(kOut500Records);
constexpr TInPortTable kIn501 = Ports(kIn501Records);

// 502 GIOPTest: fixed "+", "-", "*" and the input block "0" to "3"; fixed "Out1", "Out2" and the
// output block "0" to "2". The records carry no descriptions.
constexpr TInPortData kIn502Records[] = {
    In("+", kMonoAudio, 0), In("-", kMonoAudio, 0), In("*", kMonoAudio, 0), In("0", kMonoAudio, 0),
    In("1", kMonoAudio, 0), In("2", kMonoAudio, 0), In("3", kMonoAudio, 0)};
constexpr TOutPortData kOut502Records[] = {Out("Out1", kMonoAudio), Out("Out2", kMonoAudio),
                                           Out("0", kMonoAudio), Out("1", kMonoAudio), Out("2", kMonoAudio)};
constexpr TInPortTable kIn502 = Ports(kIn502Records);
constexpr TOutPortTable kOut502 = Ports(kOut502Records);

// 442 Audio Voice Combiner: a polyphonic input, a monophonic output.
constexpr TInPortData kIn442Records[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOut442Records[] = {Out("Out", kMonoAudio)};
constexpr TInPortTable kIn442 = Ports(kIn442Records);
constexpr TOutPortTable kOut442 = Ports(kOut442Records);

// 520 Voice Spreader.
constexpr TInPortData kIn520Records[] = {In("", kMonoEvent, 231)};
constexpr TOutPortData kOut520Records[] = {Out("", kPolyEvent)};
constexpr TInPortTable kIn520 = Ports(kIn520Records);
constexpr TOutPortTable kOut520 = Ports(kOut520Records);

// ---------------------------------------------------------------------------------------------
// The rows

struct TypeRow {
    int id;
    int sharesRecordOf; // another type whose record this type uses; 0: its own record
    unsigned traits;
    TModDat dat;
};

// One row: the record fields in the order of TModDat (the unread word is 0, records present 1).
constexpr TypeRow R(int id, const char* name, int nameEditable, int ctrlKind, int eventOutLists,
                    int audioInputs, int outputValues, int monoType, int voiceModeSwitchable,
                    int infoEditable, const TInPortTable* ins, const TOutPortTable* outs, unsigned traits,
                    const char* info = "") {
    return {id,
            0,
            traits,
            {name, nameEditable, 0, ins, outs, ctrlKind, eventOutLists, audioInputs, outputValues, monoType,
             voiceModeSwitchable, 1, infoEditable, info}};
}

// A type that uses the record of another type.
constexpr TypeRow Shared(int id, int recordOf, unsigned traits) {
    return {id, recordOf, traits, {}};
}

// clang-format off
constexpr TypeRow kRows[] = {
    //  id name                 name   ctrl  event   audio   output mono  voice   info   inputs    outputs    traits
    //                          edit   kind  lists   ins     values type  switch  edit
    R(  4, "Macro",             1,     9,    0,      0,      0,     0,    1,      1,     &kIn4,    &kOut4,    0),
    R(  5, "In",                1,     0,    0,      0,      0,     0,    1,      1,     &kNoIns,  &kOut5,    0),
    R(  6, "Out",               1,     0,    0,      0,      0,     0,    1,      1,     &kIn6,    &kNoOuts,  0),
    R(  9, "Instrument",        1,    10,    0,      0,      0,     0,    0,      1,     &kIn9,    &kOut9,    TP),
    R( 11, "Send",              1,     0,    0,      0,      0,     0,    0,      0,     &kIn11,   &kNoOuts,  TP),
    R( 12, "Receive",           1,    21,    0,      0,      0,     0,    1,      1,     &kNoIns,  &kOut12,   PE | PC | PV | TP | AS | RC | SI | MA),
    R( 13, "OSC Send",          1,     0,    0,      0,      0,     0,    0,      0,     &kIn13,   &kNoOuts,  SK | TP),
    R( 14, "OSC Receive",       1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kOut14,   TP),
    R( 20, "Fader",             1,     1,    1,      0,      1,     1,    0,      1,     &kNoIns,  &kOut20,   DV | PE | SV | PC | PV | TP | AS | RC | SI | MA),
    Shared(21, 20, PV), // same record as 20
    R( 22, "Button",            1,     2,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | PC | PV | TP | AS | RC | SI | MA),
    R( 23, "List",              1,    20,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | PC | PV | TP | AS | RC | SI | MA),
    R( 24, "Switch",            1,     3,    0,      0,      0,     0,    0,      0,     &kIn24,   &kOut24,   PE | SV | PC | PV | TP | AS | RC | SI | MA),
    R( 25, "XY",                1,     8,    4,      4,      4,     0,    1,      1,     &kIn25,   &kOut25,   DV | PE | SV | SK | PC | PV | TP | AS | RC | SI | PM | MA),
    R( 26, "Scope",             1,     7,    0,      1,  kScopeSlots, 1,    0,      0,     &kIn26,   &kNoOuts,  SK | TP),
    R( 27, "Lmp",               1,     4,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  SK | TP),
    R( 28, "Lvl",               1,     4,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  SK | TP),
    R( 29, "RGB Lamp",          1,     5,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  SK | TP),
    R( 30, "Mtr",               1,     6,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  SK | TP),
    R( 31, "Lvl",               1,     6,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  SK | TP),
    R( 32, "Picture",           1,    13,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R( 33, "Multi Picture",     1,    13,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | SK | TP | AS | PM | MA),
    R( 34, "Comment",           1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R( 35, "Text",              1,    11,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R( 36, "Multi Text",        1,    12,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  SK | TP),
    R( 50, "NotePitch",         1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOut50,    DV | PE | SV | TP),
    R( 51, "PitchBend",         1,     0,    1,      0,      1,     1,    0,      0,     &kNoIns,  &kOut51,    DV | PE | SV | TP),
    R( 52, "Gate",              1,     0,    1,      0,      2,     0,    1,      0,     &kNoIns,  &kOut52,    DV | PE | SV | TP),
    R( 53, "ST Gate",           1,     0,    1,      0,      2,     1,    0,      0,     &kNoIns,  &kOut53,    DV | PE | SV | TP),
    R( 54, "Sel. Gate",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 55, "On. Vel",           1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 56, "Off Vel.",          1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 57, "Controller",        1,     0,    1,      0,      1,     1,    0,      0,     &kNoIns,  &kOut57,    DV | PE | SV | PC | TP | SI),
    R( 58, "Chan. AT",          1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 59, "Poly AT",           1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | TP),
    R( 60, "SelPolyAT",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | PC | TP | SI),
    R( 61, "Prog. Ch.",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  PE | SV | TP),
    R( 62, "Start/Stop",        1,     0,    2,      0,      2,     1,    0,      0,     &kNoIns,  &kOut62,    DV | PE | SV | TP),
    R( 63, "1/96 Clock",        1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOut63,   DV | SV | TP),
    R( 64, "Song Position",     1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOut64,   DV | SV),
    R( 80, "Note",              1,     0,    0,      1,      0,     0,    0,      0,     &kIn80,   &kNoOuts,  SK | TP),
    R( 81, "Pitchbend",         1,     0,    0,      0,      0,     0,    0,      0,     &kIn81,   &kNoOuts,  SK | TP),
    R( 82, "Controller",        1,     0,    0,      0,      0,     0,    0,      0,     &kIn82,   &kNoOuts,  SK | TP),
    R( 83, "Chan. AT",          1,     0,    0,      0,      0,     0,    0,      0,     &kIn83,   &kNoOuts,  SK | TP),
    R( 84, "Poly AT",           1,     0,    0,      1,      0,     0,    0,      0,     &kIn84,   &kNoOuts,  TP),
    R( 85, "SelPolyAT",         1,     0,    0,      0,      0,     0,    0,      0,     &kIn85,   &kNoOuts,  SK | TP),
    R( 86, "Prog. Ch.",         1,     0,    0,      0,      0,     0,    0,      0,     &kIn86,   &kNoOuts,  SK | TP),
    R( 87, "Start/Stop",        1,     0,    0,      0,      1,     0,    0,      0,     &kIn87,   &kNoOuts,  TP),
    R( 88, "Clock",             1,     0,    0,      0,      0,     0,    0,      0,     &kIn88,   &kNoOuts,  TP),
    R( 89, "Song Position",     1,     0,    0,      1,      0,     0,    0,      0,     &kIn89,   &kNoOuts,  TP),
    R(100, "1",                 1,     0,    1,      0,      1,     1,    0,      0,     &kNoIns,  &kOut100,  DV | SV | TP),
    R(110, "+",                 0,     0,    0,      0,      0,     0,    0,      0,     &kIn110,  &kOut110,  0),
    R(111, "X",                 0,     0,    0,      0,      0,     0,    0,      0,     &kIn111,  &kOut111,  0),
    R(112, "-1",                0,     0,    1,      0,      1,     0,    0,      0,     &kIn112,  &kOut112,  0),
    R(113, "1/x",               0,     0,    1,      0,      1,     0,    0,      0,     &kIn113,  &kOut113,  0),
    R(114, "/",                 0,     0,    1,      0,      3,     0,    0,      0,     &kIn114,  &kOut114,  0),
    R(115, "-",                 0,     0,    1,      0,      3,     0,    0,      0,     &kIn115,  &kOut115,  0),
    R(116, "X+",                0,     0,    1,      0,      4,     0,    0,      0,     &kIn116,  &kOut116,  0),
    R(117, "Exp",               0,     0,    1,      0,      1,     0,    0,      0,     &kIn117,  &kOut117,  0),
    R(118, "Exp",               0,     0,    1,      0,      1,     0,    0,      0,     &kIn118,  &kOut118,  0),
    R(119, "Log",               0,     0,    1,      0,      1,     0,    0,      0,     &kIn119,  &kOut119,  0),
    R(120, "Log",               0,     0,    1,      0,      1,     0,    0,      0,     &kIn120,  &kOut120,  0),
    R(121, "Modulo",            0,     0,    2,      0,      4,     0,    0,      0,     &kIn121,  &kOut121,  0),
    R(122, "Rectify",           1,     0,    1,      0,      1,     0,    0,      0,     &kIn122,  &kOut122,  0),
    R(123, "Rectify/Sign",      1,     0,    2,      0,      2,     0,    0,      0,     &kIn123,  &kOut123,  0),
    R(124, "Compare",           1,     0,    2,      0,      4,     0,    0,      0,     &kIn124,  &kOut124,  0),
    R(125, "Compare/Equal",     1,     0,    4,      0,      6,     0,    0,      0,     &kIn125,  &kOut125,  0),
    R(126, "Power",             1,     0,    1,      0,      3,     0,    0,      0,     &kIn126,  &kOut126,  0),
    R(127, "Square Root",       1,     0,    1,      0,      1,     0,    0,      0,     &kIn127,  &kOut127,  0),
    R(128, "1 / Sq. Root",      1,     0,    1,      0,      1,     0,    0,      0,     &kIn128,  &kOut128,  0),
    R(129, "Sine",              1,     0,    1,      0,      1,     0,    0,      0,     &kIn129,  &kOut129,  0),
    R(130, "Sine/Cosine",       1,     0,    2,      0,      2,     0,    0,      0,     &kIn130,  &kOut130,  0),
    R(131, "ArcSin",            1,     0,    1,      0,      1,     0,    0,      0,     &kIn131,  &kOut131,  0),
    R(132, "ArcCos",            1,     0,    1,      0,      1,     0,    0,      0,     &kIn132,  &kOut132,  0),
    R(133, "ArcTan",            1,     0,    1,      0,      1,     0,    0,      0,     &kIn133,  &kOut133,  0),
    R(134, "Quantize",          1,     0,    2,      2,      2,     0,    0,      0,     &kIn134,  &kOut134,  0),
    R(154, "Selector",          1,     0,    0,      0,      0,     0,    0,      0,     &kIn154,  &kOut154,  0),
    R(155, "Distributor",       1,     0,    0,      0,      0,     0,    0,      0,     &kIn155,  &kOut155,  0),
    R(156, "Mixer",             1,     0,    0,      0,      0,     0,    0,      0,     &kIn156,  &kOut156,  0),
    R(157, "Stereo Mixer",      1,     0,    0,      0,      0,     0,    0,      0,     &kIn157,  &kOut157,  0),
    R(158, "Crossfade",         1,     0,    0,      0,      0,     0,    0,      0,     &kIn158,  &kOut158,  0),
    R(159, "Stereo Pan",        1,     0,    0,      0,      0,     0,    0,      0,     &kIn159,  &kOut159,  0),
    R(160, "Router M->1",       1,     0,    0,      0,      0,     0,    0,      0,     &kIn160,  &kOut160,  0),
    R(161, "Router 1->M",       1,     0,    0,      0,      0,     0,    0,      0,     &kIn161,  &kOut161,  0),
    R(162, "Relay",             1,     0,    0,      0,      0,     0,    0,      0,     &kIn162,  &kOut162,  0),
    R(163, "Router",            1,     0,    0,      0,      0,     0,    0,      0,     &kIn163,  &kOut163,  0),
    R(170, "Sawtooth",          1,     0,    0,      1,      4,     0,    1,      0,     &kIn170,  &kOut170,   0),
    R(171, "Saw FM",            1,     0,    0,      2,      4,     0,    1,      0,     &kIn171,  &kOut171,  0),
    R(172, "Saw Sync",          1,     0,    0,      4,      5,     0,    1,      0,     &kIn172,  &kOut172,  0),
    R(173, "Saw Pulse",         1,     0,    0,      2,      5,     0,    1,      0,     &kIn173,  &kOut173,  0),
    R(174, "Bi-Saw",            1,     0,    0,      2,      4,     0,    1,      0,     &kIn174,  &kOut174,  0),
    R(175, "Triangle",          1,     0,    0,      1,      4,     0,    1,      0,     &kIn175,  &kOut175,  0),
    R(176, "Tri FM",            1,     0,    0,      2,      4,     0,    1,      0,     &kIn176,  &kOut176,  0),
    R(177, "Tri Sync",          1,     0,    0,      4,      4,     0,    1,      0,     &kIn177,  &kOut177,  0),
    R(178, "Tri/Par Symm",      1,     0,    0,      1,      8,     0,    1,      0,     &kIn178,  &kOut178,  0),
    R(179, "Parabol",           1,     0,    0,      1,      4,     0,    1,      0,     &kIn179,  &kOut179,  0),
    R(180, "Par FM",            1,     0,    0,      2,      4,     0,    1,      0,     &kIn180,  &kOut180,  0),
    R(181, "Par Sync",          1,     0,    0,      4,      4,     0,    1,      0,     &kIn181,  &kOut181,  0),
    R(182, "Par PWM",           1,     0,    0,      1,      8,     0,    1,      0,     &kIn182,  &kOut182,  0),
    R(183, "Sine",              1,     0,    0,      1,      3,     0,    1,      0,     &kIn183,  &kOut183,  0),
    R(184, "Sine FM",           1,     0,    0,      2,      3,     0,    1,      0,     &kIn184,  &kOut184,  0),
    R(185, "Sine Sync",         1,     0,    0,      4,      4,     0,    1,      0,     &kIn185,  &kOut185,  0),
    R(186, "Multi-Sine",        1,     0,    0,      8,      7,     0,    1,      0,     &kIn186,  &kOut186,  0),
    R(187, "Pulse",             1,     0,    0,      2,      5,     0,    1,      0,     &kIn187,  &kOut187,  0),
    R(188, "Pulse FM",          1,     0,    0,      3,      5,     0,    1,      0,     &kIn188,  &kOut188,  0),
    R(189, "Pulse Sync",        1,     0,    0,      5,      6,     0,    1,      0,     &kIn189,  &kOut189,  0),
    R(190, "Pulse 1-Ramp",      1,     0,    0,      4,      3,     0,    1,      0,     &kIn190,  &kOut190,  0),
    R(191, "Pulse 2-Ramp",      1,     0,    0,      5,      5,     0,    1,      0,     &kIn191,  &kOut191,  0),
    R(192, "Bi-Pulse",          1,     0,    0,      2,      4,     0,    1,      0,     &kIn192,  &kOut192,  0),
    R(193, "Impulse",           1,     0,    0,      1,      3,     0,    1,      0,     &kIn193,  &kOut193,  0),
    R(194, "Impulse FM",        1,     0,    0,      2,      3,     0,    1,      0,     &kIn194,  &kOut194,  0),
    R(195, "Impulse Sync",      1,     0,    0,      4,      4,     0,    1,      0,     &kIn195,  &kOut195,  0),
    R(196, "4-Step",            1,     0,    0,      5,      3,     0,    1,      0,     &kIn196,  &kOut196,  0),
    R(197, "4-Ramp",            1,     0,    0,      1,     16,     0,    1,      0,     &kIn197,  &kOut197,  0),
    R(198, "5-Step",            1,     0,    0,      6,      3,     0,    1,      0,     &kIn198,  &kOut198,  0),
    R(199, "5-Ramp",            1,     0,    0,      1,     17,     0,    1,      0,     &kIn199,  &kOut199,  0),
    R(200, "6-Step",            1,     0,    0,      7,      3,     0,    1,      0,     &kIn200,  &kOut200,  0),
    R(201, "6-Ramp",            1,     0,    0,      1,     18,     0,    1,      0,     &kIn201,  &kOut201,  0),
    R(202, "8-Step",            1,     0,    0,      9,      3,     0,    1,      0,     &kIn202,  &kOut202,  0),
    R(203, "8-Ramp",            1,     0,    0,      1,     20,     0,    1,      0,     &kIn203,  &kOut203,  0),
    R(204, "Noise",             1,     0,    0,      1,      1,     0,    1,      0,     &kIn204,  &kOut204,   0),
    R(205, "Random",            1,     0,    0,      1,      4,     0,    1,      0,     &kIn205,  &kOut205,  0),
    R(206, "Geiger",            1,     0,    1,      0,      5,     0,    1,      0,     &kIn206,  &kOut206,  0),
    R(207, "Ramp Osc",          1,     0,    0,      4,      3,     0,    1,      0,     &kIn207,  &kOut207,  0),
    R(208, "Audio Table",       1,    16,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  TP | PM),
    R(220, "Sampler",           1,    18,    0,      1,  kSamplerSlots, 0, 0,      0,     &kIn220,  &kOut220,  TP),
    R(221, "Sampler FM",        1,    18,    1,      3,  kSamplerSlots, 0, 0,      0,     &kIn221,  &kOut221,  DV | TP),
    R(222, "Sampler Loop",      1,    18,    1,      6,  kSamplerSlots, 0, 0,      0,     &kIn222,  &kOut222,  DV | TP),
    R(223, "Resynth",           1,    18,    2,     12,  kGrainSlots, 0,  0,      0,     &kIn223,  &kOutGrain, TP),
    R(224, "Pitch Former",      1,    18,    2,     13,  kGrainSlots, 0,  0,      0,     &kIn224,  &kOutGrain, TP),
    R(225, "Grain Cloud",       1,    18,    3,     16,  GrainCloudState::kSlots, 0, 0, 0,    &kIn225,  &kOut225,  TP),
    R(226, "Beat Loop",         1,    18,    4,     12,  kGrainSlots, 0,  0,      0,     &kIn226,  &kOut226,  TP),
    R(227, "Lookup",            1,    18,    1,      2,  kSamplerSlots, 0, 0,      0,     &kIn227,  &kOut227,  DV | TP),
    R(240, "Sync Clock",        1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOut240,  DV | SV | TP),
    R(241, "Clock Osc",         1,     0,    1,      2,      3,     0,    0,      0,     &kIn241,  &kOut241,  0),
    R(242, "Sequencer",         1,     0,    3,      9,      6,     0,    0,      0,     &kIn242,  &kOutSequencer, 0),
    R(243, "Sequencer",         1,     0,    3,     11,      6,     0,    0,      0,     &kIn243,  &kOutSequencer, 0),
    R(244, "Sequencer",         1,     0,    3,     15,      6,     0,    0,      0,     &kIn244,  &kOutSequencer, 0),
    R(245, "Sequencer",         1,     0,    3,     19,      6,     0,    0,      0,     &kIn245,  &kOutSequencer, 0),
    R(246, "Multiplex 16",      1,     0,    3,     17, kMultiplexSlots, 0,  0,      0,     &kIn246,  &kOut246,  0),
    R(260, "LFO",               1,     0,    3,      5,      6,     0,    0,      0,     &kIn260,  &kOut260,  0),
    R(261, "Slow Random",       1,     0,    1,      2,      3,     0,    0,      0,     &kIn261,  &kOut261,  0),
    R(262, "H - Env",           1,     7,    1,      2,      6,     0,    1,      0,     &kIn262,  &kOut262,  0),
    R(263, "HR - Env",          1,     7,    0,      2,      7,     0,    1,      0,     &kIn263,  &kOut263,  0),
    R(264, "D - Env",           1,     7,    0,      2,      4,     0,    1,      0,     &kIn264,  &kOut264,  0),
    R(265, "DR - Env",          1,     7,    0,      0,     14,     0,    1,      0,     &kIn265,  &kOut265,  0),
    R(266, "DSR - Env",         1,     7,    0,      0,     14,     0,    1,      0,     &kIn266,  &kOut266,  0),
    R(267, "DBDR - Env",        1,     7,    0,      0,     14,     0,    1,      0,     &kIn267,  &kOut267,  0),
    R(268, "DBDSR - Env",       1,     7,    0,      0,     14,     0,    1,      0,     &kIn268,  &kOut268,  0),
    R(269, "AD - Env",          1,     7,    0,      2,      8,     0,    1,      0,     &kIn269,  &kOut269,  0),
    R(270, "AR - Env",          1,     7,    0,      0,     14,     0,    1,      0,     &kIn270,  &kOut270,  0),
    R(271, "ADR - Env",         1,     7,    0,      0,     14,     0,    1,      0,     &kIn271,  &kOut271,  0),
    R(272, "ADSR - Env",        1,     7,    0,      0,     14,     0,    1,      0,     &kIn272,  &kOut272,  0),
    R(273, "ADBDR - Env",       1,     7,    0,      0,     14,     0,    1,      0,     &kIn273,  &kOut273,  0),
    R(274, "ADBDSR-Env",        1,     7,    0,      0,     14,     0,    1,      0,     &kIn274,  &kOut274,  0),
    R(275, "AHDSR - Env",       1,     7,    0,      0,     12,     0,    1,      0,     &kIn275,  &kOut275,  0),
    R(276, "AHDBDR - Env",      1,     7,    0,      0,     16,     0,    1,      0,     &kIn276,  &kOut276,  0),
    R(277, "4-Ramp - Env",      1,     7,    1,      0,     12,     0,    1,      0,     &kIn277,  &kOut277,  0),
    R(278, "5-Ramp - Env",      1,     7,    1,      0,     14,     0,    1,      0,     &kIn278,  &kOut278,  0),
    R(279, "6-Ramp - Env",      1,     7,    1,      0,     16,     0,    1,      0,     &kIn279,  &kOut279,  0),
    R(300, "1-Pole Filter",     1,     7,    0,      1,      3,     0,    1,      0,     &kIn300,  &kOut300,   0),
    R(301, "1-Pole Filter",     1,     7,    0,      2,      3,     0,    1,      0,     &kIn301,  &kOut301,  0),
    R(302, "1-Pole Allpass",    1,     7,    0,      1,      3,     0,    1,      0,     &kIn302,  &kOut302,  0),
    R(303, "2-Pole Filter",     1,     7,    0,      1,      9,     0,    1,      0,     &kIn303,  &kOut303,  0),
    R(304, "2-Pole Filter",     1,     7,    0,      2,      6,     0,    1,      0,     &kIn304,  &kOut304,  0),
    R(305, "2-Pole Notch",      1,     7,    0,      1,     10,     0,    1,      0,     &kIn305,  &kOut305,  0),
    R(306, "2-Pole Notch",      1,     7,    0,      2,      7,     0,    1,      0,     &kIn306,  &kOut306,  0),
    R(307, "4-Pole Filter",     1,     7,    0,      1,     12,     0,    1,      0,     &kIn307,  &kOut307,  0),
    R(308, "4-Pole Filter",     1,     7,    0,      2,      9,     0,    1,      0,     &kIn308,  &kOut308,  0),
    R(309, "4-Pole HP",         1,     7,    0,      1,     12,     0,    1,      0,     &kIn309,  &kOut309,  0),
    R(310, "4-Pole HP",         1,     7,    0,      2,      9,     0,    1,      0,     &kIn310,  &kOut310,  0),
    R(311, "Lyndrel-7 Filter",  1,     7,    0,      2,     11,     0,    1,      0,     &kIn311,  &kOut311,  0),
    R(312, "Ladder Filter",     1,     7,    0,      1,     13,     0,    1,      0,     &kIn312,  &kOut312,  0),
    R(313, "Ladder Filter",     1,     7,    0,      2,     13,     0,    1,      0,     &kIn313,  &kOut313,  0),
    R(314, "Peak EQ",           1,     7,    0,      1,     10,     0,    1,      0,     &kIn314,  &kOut314,  0),
    R(315, "Peak EQ",           1,     7,    0,      2,      7,     0,    1,      0,     &kIn315,  &kOut315,  0),
    R(316, "Hi Shelf EQ",       1,     7,    0,      1,      7,     0,    1,      0,     &kIn316,  &kOut316,  0),
    R(317, "Hi Shelf EQ",       1,     7,    0,      2,      7,     0,    1,      0,     &kIn317,  &kOut317,  0),
    R(318, "Lo Shelf EQ",       1,     7,    0,      1,      7,     0,    1,      0,     &kIn318,  &kOut318,  0),
    R(319, "Lo Shelf EQ",       1,     7,    0,      2,      7,     0,    1,      0,     &kIn319,  &kOut319,  0),
    R(320, "Differentiator",    1,     0,    0,      1,      2,     0,    1,      0,     &kIn320,  &kOut320,  0),
    R(321, "Integrator",        1,     0,    0,      1,      1,     0,    1,      0,     &kIn321,  &kOut321,  0),
    R(340, "Single Delay",      1,     0,    0,      0,      0,     0,    0,      0,     &kIn340,  &kOut340,  TP),
    R(341, "Multi-Tap Delay",   1,     0,    0,      9, kMultiTapSlots, 0, 0,      0,     &kIn341,  &kOut341,  TP),
    R(342, "Diffuser Delay",    1,     0,    0,      0,      0,     0,    0,      0,     &kIn342,  &kOut342,  TP),
    R(343, "Grain Delay",       1,     0,    1,      7, kGrainDelaySlots, 0, 0,    0,     &kIn343,  &kOut343,  TP),
    R(344, "Cloud Delay",       1,    19,    3,     16,  GrainDelayState::kSlots, 0, 0, 0,    &kIn344,  &kOut344,  TP),
    R(345, "T",                 0,     0,    0,      1,      2,     0,    1,      0,     &kIn345,  &kOut345,  0),
    R(360, "Saturator",         1,     0,    0,      1,      1,     0,    1,      0,     &kIn360,  &kOut360,  0),
    R(361, "Saturator 2",       1,     0,    0,      1,      16,    0,    1,      0,     &kIn361,  &kOut360,  0),
    R(362, "Clipper",           1,     0,    0,      3,      1,     0,    1,      0,     &kIn362,  &kOut360,  0),
    R(363, "Mod. Clipper",      1,     0,    0,      2,      1,     0,    1,      0,     &kIn363,  &kOut360,  0),
    R(364, "Mirror 1",          1,     0,    0,      2,      1,     0,    1,      0,     &kIn364,  &kOut360,  0),
    R(365, "Mirror 2",          1,     0,    0,      3,      1,     0,    1,      0,     &kIn365,  &kOut360,  0),
    R(366, "Chopper",           1,     0,    0,      3,      1,     0,    1,      0,     &kIn366,  &kOut360,  0),
    R(367, "Shaper 1 BP",       1,     7,    0,      3,      1,     0,    1,      0,     &kIn367,  &kOut360,  0),
    R(368, "Shaper 2 BP",       1,     7,    0,      5,      1,     0,    1,      0,     &kIn368,  &kOut360,  0),
    R(369, "Shaper 3 BP",       1,     7,    0,      7,      1,     0,    1,      0,     &kIn369,  &kOut360,  0),
    R(370, "Parabol Shp",       1,     7,    0,      3,      1,     0,    1,      0,     &kIn370,  &kOut360,  0),
    R(371, "Cubic Shp",         1,     7,    0,      4,      1,     0,    1,      0,     &kIn371,  &kOut360,  0),
    R(372, "Slew Limiter",      1,     0,    0,      3,      1,     0,    1,      0,     &kIn372,  &kOut360,  0),
    R(373, "Peak Detect.",      1,     0,    0,      1,      2,     0,    1,      0,     &kIn373,  &kOut360,  0),
    R(374, "Sample & H.",       1,     0,    0,      2,      2,     0,    1,      0,     &kIn374,  &kOut374,  0),
    R(375, "Quantize",          1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(376, "Freq. Divider",     1,     0,    0,      4,      5,     0,    1,      0,     &kIn376,  &kOut376,  0),
    R(400, "Accumulator",       1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(401, "Counter",           1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(402, "Randomize",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(404, "Freq. Divider",     1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(405, "Ctrl. Shp 1",       1,     7,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(406, "Ctrl. Shp 2",       1,     7,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(407, "Ctr. Shp 3",        1,     7,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(408, "And",               1,     0,    2,      0,      4,     0,    0,      0,     &kIn408,  &kOut408,  0),
    R(409, "Or",                1,     0,    2,      0,      4,     0,    0,      0,     &kIn409,  &kOut408,  0),
    R(410, "Exor",              1,     0,    2,      0,      4,     0,    0,      0,     &kIn410,  &kOut408,  0),
    R(411, "Not",               1,     0,    2,      0,      2,     0,    0,      0,     &kIn411,  &kOut408,  0),
    R(412, "Order",             1,     0,    3,      0,      3,     0,    0,      0,     &kIn412,  &kOut412,  0),
    R(413, "Iteration",         1,     0,    0,      0,      0,     0,    0,      0,     &kIn413,  &kOut413,  TP),
    R(414, "Separator",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(415, "Value",             1,     0,    1,      1,      1,     0,    0,      0,     &kIn415,  &kOut415,  0),
    R(417, ">>",                0,     0,    0,      0,      0,     0,    0,      0,     &kIn417,  &kOut417,  0),
    R(418, "StpFlt",            0,     0,    1,      0,      2,     0,    0,      0,     &kIn418,  &kOut418,  0),
    R(419, "Timer",             1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(420, "Hold",              1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(421, "Event Table",       1,    15,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  TP | PM),
    R(440, "Tapedeck 1-Ch",     1,    17,    5,      1, kDeckSlots, 1,    0,      0,     &kIn440,  &kOut440,  DV | SK | TP),
    R(441, "Tapedeck 2-Ch",     1,    17,    5,      2, kDeckSlots, 1,    0,      0,     &kIn441,  &kOut441,  DV | SK | TP),
    R(442, "}",                 0,     0,    0,      1,      1,     0,    0,      0,     &kIn442,  &kOut442,  PM),
    R(443, "}",                 0,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  PM),
    R(444, "Select Max",        1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  PM),
    R(445, "Select Min",        1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  PM),
    R(446, "A/E",               0,     0,    1,      1,      1,     0,    0,      0,     &kIn446,  &kOut446,  0),
    R(447, "A to E Trig",       1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(448, "A to E Perm",       1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(449, "A to Gate",         1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(450, "To Voice",          1,     0,    0,      0,      0,     0,    0,      0,     &kIn450,  &kOut450,  PM),
    R(451, "From Voice",        1,     0,    0,      0,      0,     0,    0,      0,     &kIn451,  &kOut451,  PM),
    R(452, "S",                 0,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  TP),
    R(453, "S",                 0,     0,    1,      1,      3,     0,    0,      0,     &kIn453,  &kOut453,  TP),
    R(454, "Master",            1,     0,    0,      0,      0,     0,    0,      0,     &kIn454,  &kNoOuts,  PE),
    R(455, "Tempo Info",        1,     0,    1,      0,      1,     0,    0,      0,     &kNoIns,  &kOut455,  DV | SV | TP),
    R(456, "Voice Info",        1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  DV | PE | SV | SK | PM),
    R(457, "Tuning",            1,     0,    3,      0,      3,     1,    0,      0,     &kIn457,  &kOut457,  DV | PE | SV | SK),
    R(458, "System Info",       1,     0,    4,      0,      4,     0,    0,      0,     &kNoIns,  &kOut458,  DV | SV),
    R(459, "Note Range",        1,     0,    2,      0,      2,     1,    0,      0,     &kIn459,  &kOut459,  DV | PE | SV | SK),
    R(460, "Midi Channel",      1,     0,    2,      0,      2,     1,    0,      0,     &kIn460,  &kOut460,  DV | PE | SV | SK),
    R(461, "Snapshot",          1,    14,   12,      2,     12,     1,    0,      0,     &kIn461,  &kOut461,  DV | PE | SK | PC | TP),
    R(462, "Set Random",        1,     0,    0,      0,      0,     1,    0,      0,     &kIn462,  &kNoOuts,  SK),
    R(463, "Spread",            0,     0,    1,      0,      3,     0,    0,      0,     &kNoIns,  &kOut463,   DV | PE | SV | TP),
    R(464, "Snap Value",        1,     0,    0,      0,      0,     0,    0,      0,     &kIn464,  &kOut464,  DV | PE | PC | TP),
    R(500, "Audio In",          0,     0,    0,      0,     48,     1,    0,      0,     &kNoIns,  &kOut500,  AS),
    R(501, "Audio Out",         0,     0,    0,     16,     49,     1,    0,      0,     &kIn501,  &kNoOuts,  0),
    R(502, "GIOPTest",          0,     0,    0,      0,      0,     0,    0,      0,     &kIn502,  &kOut502,  0),
    R(520, "{",                 0,     0,    1,      0,      1,     0,    0,      0,     &kIn520,  &kOut520,  0),
    R(522, "Deco",              1,     0,    0,      0,      0,     0,    0,      0,     &kNoIns,  &kNoOuts,  0),
    R(523, "Sw. 2x2",           1,     3,    0,      0,      0,     0,    0,      0,     &kIn523,  &kOut523,  PE | SV | PC | PV | TP),
};
// clang-format on

constexpr std::size_t kNumRows = std::size(kRows);
static_assert(kNumRows == 256, "256 module types have a record");

// Row of each type id, -1 for none.
constexpr auto kRowOf = [] {
    std::array<std::int16_t, kMaxModuleTypeId + 1> rowOf{};
    for (auto& r : rowOf)
        r = -1;
    for (std::size_t i = 0; i < kNumRows; ++i)
        rowOf[static_cast<std::size_t>(kRows[i].id)] = static_cast<std::int16_t>(i);
    return rowOf;
}();

template <class Record> constexpr bool ValidPorts(const TPortTable<Record>* t) {
    return t != nullptr && t->count >= 0 && t->count <= t->numRecords &&
           (t->numRecords == 0 || t->records != nullptr);
}

// Rows ascend, ids lie in range, shared records point at a row with a record of its own, and
// every port table is sound.
constexpr bool TableIsSound() {
    for (std::size_t i = 0; i < kNumRows; ++i) {
        const TypeRow& r = kRows[i];
        if (r.id < kMinModuleTypeId || r.id > kMaxModuleTypeId) return false;
        if (i > 0 && kRows[i - 1].id >= r.id) return false;
        if (r.sharesRecordOf != 0) {
            if (r.sharesRecordOf < kMinModuleTypeId || r.sharesRecordOf > kMaxModuleTypeId) return false;
            const int owner = kRowOf[static_cast<std::size_t>(r.sharesRecordOf)];
            if (owner < 0 || kRows[static_cast<std::size_t>(owner)].sharesRecordOf != 0) return false;
            continue;
        }
        if (r.dat.name == nullptr || r.dat.info == nullptr || r.dat.recordsPresent != 1) return false;
        if (!ValidPorts(r.dat.inPorts) || !ValidPorts(r.dat.outPorts)) return false;
        if (r.dat.ctrlKind < 0 || r.dat.ctrlKind > 21) return false;
    }
    return true;
}
static_assert(TableIsSound());

const TypeRow* RowOf(int typeId) {
    if (typeId < kMinModuleTypeId || typeId > kMaxModuleTypeId) return nullptr;
    const int row = kRowOf[static_cast<std::size_t>(typeId)];
    return row < 0 ? nullptr : &kRows[static_cast<std::size_t>(row)];
}

bool HasTrait(int typeId, unsigned trait) {
    const TypeRow* r = RowOf(typeId);
    return r != nullptr && (r->traits & trait) != 0;
}

} // namespace

const TModDat* GetModDat(int typeId) {
    const TypeRow* r = RowOf(typeId);
    if (r == nullptr) return nullptr;
    if (r->sharesRecordOf != 0) r = RowOf(r->sharesRecordOf);
    return &r->dat;
}

bool IsDerivedValueType(int typeId) {
    return HasTrait(typeId, DV);
}

bool IsPanelElementType(int typeId) {
    return HasTrait(typeId, PE);
}

bool IsStoredValueType(int typeId) {
    return HasTrait(typeId, SV);
}

bool IsSinkType(int typeId) {
    return HasTrait(typeId, SK);
}

bool IsPanelControlType(int typeId) {
    return HasTrait(typeId, PC);
}

bool IsPanelValueType(int typeId) {
    return HasTrait(typeId, PV);
}

bool HasTypeParameters(int typeId) {
    return HasTrait(typeId, TP);
}

bool IsActivitySourceType(int typeId) {
    return HasTrait(typeId, AS);
}

bool IsRemoteControlType(int typeId) {
    return HasTrait(typeId, RC);
}

bool IsSnapIsolateType(int typeId) {
    return HasTrait(typeId, SI);
}

bool HasPerVoiceMonoOutputs(int typeId) {
    return HasTrait(typeId, PM);
}

bool IsMidiAssignedType(int typeId) {
    return HasTrait(typeId, MA);
}
