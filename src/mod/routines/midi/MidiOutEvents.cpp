#include "MidiOutEvents.h"

#include "EventForwarding.h"
#include "SrcVarConnection.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"
#include "TableLookup.h"

#include <atomic>

namespace {

// Message kinds of the OSC report and the internal delivery.
constexpr std::int32_t kKindNoteOn = 1;
constexpr std::int32_t kKindPolyPressure = 2;
constexpr std::int32_t kKindController = 3;
constexpr std::int32_t kKindProgram = 4;
constexpr std::int32_t kKindChannelPressure = 5;
constexpr std::int32_t kKindPitchBend = 6;
constexpr std::int32_t kKindClock = 8;
constexpr std::int32_t kKindStart = 9;
constexpr std::int32_t kKindStop = 10;
constexpr std::int32_t kKindContinue = 11;
constexpr std::int32_t kKindSongPosition = 12;

// MIDI realtime status bytes.
constexpr std::int32_t kTimingClock = 248;
constexpr std::int32_t kStart = 250;
constexpr std::int32_t kContinue = 251;
constexpr std::int32_t kStop = 252;

// Nested internal deliveries on this thread.
thread_local int tDeliveryDepth = 0;

bool Restoring(const TModuleMem& mem) {
    return mem.mpBulkUpdate != nullptr && mem.mpBulkUpdate->load(std::memory_order_acquire) != 0;
}

// x limited to 0 .. 1; NaN gives 0.
float Unit(float x) {
    return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;
}

// trunc(x * scale + 0.5) of x in 0 .. 1, in double precision.
std::int32_t Scaled(float x, double scale) {
    return SaturatingTrunc(static_cast<double>(x) * scale + 0.5);
}

// The module's input range; false when it has no value source or the range has no width.
struct Range {
    float min;
    float max;
};
bool RangeOf(const TModuleMem& mem, Range& range) {
    if (!mem.mMidi.hasSource) return false;
    range = {mem.mMidi.rangeMin, mem.mMidi.rangeMax};
    return range.max - range.min != 0.0f;
}

// The controller number (or the note of Sel. Poly AT) of the module's value source.
std::int32_t ControllerOf(const TModuleMem& mem) {
    return mem.mMidi.noteNr;
}

// (v - Min) / (Max - Min) limited to 0 .. 1.
float Normalize(float v, const Range& range) {
    return Unit((v - range.min) / (range.max - range.min));
}

// trunc((v - Min) x 127 / (Max - Min) + 0.5) limited to 0 .. 127 (NaN: 0).
std::int32_t SevenBitsOfRange(float v, const Range& range) {
    const double m =
        (static_cast<double>(v) - range.min) * 127.0 / (static_cast<double>(range.max) - range.min);
    const std::int32_t k = SaturatingTrunc(m + 0.5);
    return k > 126 ? 127 : (k <= 0 ? 0 : k);
}

// The input "P" (input 0) at the voice: one voice reads the value, several voices their array.
float PitchInput(const TModuleMem& mem, std::int32_t voice) {
    if (mem.mppInputs == nullptr || mem.mNumInputs < 1 || mem.mppInputs[0] == nullptr) return 0.0f;
    return mem.mpOut != nullptr ? *mem.mppInputs[0] : mem.mppInputs[0][voice];
}

// Where the instrument's MIDI goes: its ensemble, output port and send channel; false while the
// instrument's MIDI output is off.
struct MidiPort {
    TEnsemble* ensemble = nullptr;
    std::int32_t port = -2;
    std::int32_t channel = 0;
};
bool MidiOutput(const TModuleMem& mem, MidiPort& out) {
    const TInstr* instrument = mem.mpInstr;
    TEnsemble* ensemble = mem.OwnerEnsemble();
    if (instrument == nullptr || ensemble == nullptr || instrument->mMidiOutActive == 0) return false;
    out = {ensemble, instrument->GetMidiOutPort(), instrument->GetSendChannel()};
    return true;
}

// How a receiving module takes a message: as MIDI input (the one-voice routines) or, from the
// polyphonic note and aftertouch routines, as the event of a listening module.
enum class Delivery { Midi, Listening };

// Every instrument internally connected to the instrument's MIDI output handles the message, in
// list order, through the model's hand-over; the list is read afresh for every receiver.
void DeliverInternally(TModuleMem& mem, const TSrcVar& source, std::int32_t kind, std::int32_t data,
                       float value, Delivery deliver) {
    const SrcVarConnection* receivers = source.mpFollowers.get();
    if (receivers == nullptr || receivers->Count() == 0 || mem.mOwner.passMidiOut == nullptr) return;
    if (tDeliveryDepth >= kMaxEventDepth) {
        mem.ReportEventLoop();
        return;
    }
    ++tDeliveryDepth;
    for (std::int32_t i = 0; i < receivers->Count(); ++i) {
        if (TSrcVar* receiver = receivers->Get(i))
            mem.mOwner.passMidiOut(*receiver, kind, data, value, deliver == Delivery::Listening);
    }
    --tDeliveryDepth;
}

// The OSC report (when osc) and the internal delivery of one message, from the value source of
// the instrument's own module (its OSC targets and internal receivers).
void Report(TModuleMem& mem, std::int32_t kind, std::int32_t data, float value, bool osc,
            Delivery deliver = Delivery::Midi) {
    const TSrcVar* source = mem.mOwner.instrumentSource;
    if (source == nullptr) return;
    if (osc) source->SendOscValues(kind, data, value);
    DeliverInternally(mem, *source, kind, data, value, deliver);
}

// Note on and polyphonic aftertouch of the note that "P" gives at the voice.
void NoteMessage(TModuleMem* mem, std::int32_t voice, float value, std::int32_t kind, Delivery deliver) {
    Range range;
    if (mem == nullptr || mem->mpModule == nullptr || Restoring(*mem) || !RangeOf(*mem, range)) return;
    const std::int32_t note = SevenBitsOfRange(PitchInput(*mem, voice), range);
    const float x = Unit(value);
    MidiPort out;
    if (MidiOutput(*mem, out)) out.ensemble->SendMidi(out.port, kind, out.channel, note, Scaled(x, 127.0));
    Report(*mem, kind, note, x, true, deliver);
}

bool Starts(TModuleMem* mem) {
    return mem != nullptr && mem->mpModule != nullptr && !Restoring(*mem);
}

// A realtime byte and its internal kind (realtime messages have no OSC report).
void RealtimeMessage(TModuleMem* mem, std::int32_t status, std::int32_t kind) {
    MidiPort out;
    if (MidiOutput(*mem, out)) out.ensemble->SendMidiRealtime(out.port, status);
    Report(*mem, kind, 0, 0.0f, false);
}

// The Start/Stop's reset mark: value word 0 of its one-voice memory (null without it).
float* ResetMark(TModuleMem* mem) {
    return mem->mpOut != nullptr && mem->mNumOut >= 1 ? &mem->mpOut[0] : nullptr;
}

} // namespace

void MidiOutNoteEvent(TModuleMem* mem, std::int32_t voice, float value) {
    if (mem == nullptr || mem->mpOut != nullptr || voice < 0 || voice >= mem->mNumVoices) return;
    NoteMessage(mem, voice, value, kKindNoteOn, Delivery::Listening);
}

void MidiOutPolyPressureEvent(TModuleMem* mem, std::int32_t voice, float value) {
    if (mem == nullptr || mem->mpOut != nullptr || voice < 0 || voice >= mem->mNumVoices) return;
    NoteMessage(mem, voice, value, kKindPolyPressure, Delivery::Listening);
}

void MonoMidiNoteEvent(TModuleMem* mem, std::int32_t, float value) {
    NoteMessage(mem, 0, value, kKindNoteOn, Delivery::Midi);
}

void MonoMidiPolyPressureEvent(TModuleMem* mem, std::int32_t, float value) {
    NoteMessage(mem, 0, value, kKindPolyPressure, Delivery::Midi);
}

void MonoMidiControllerEvent(TModuleMem* mem, std::int32_t, float value) {
    Range range;
    if (mem == nullptr || mem->mpModule == nullptr || !RangeOf(*mem, range) || mem->mOwner.source == nullptr)
        return;
    const std::int32_t controller = ControllerOf(*mem);
    const float x = Normalize(value, range);
    MidiPort out;
    if (!mem->mOwner.midiOutDisabled && MidiOutput(*mem, out))
        out.ensemble->SendControlChange(out.port, out.channel, controller, Scaled(x, 127.0));
    Report(*mem, kKindController, controller, x, true);
    // The panel controls connected to the Controller follow it (a route-selecting one through the
    // ensemble's timer).
    mem->mOwner.source->PropagateFromAudioThread(x);
}

void MonoMidiSelPolyPressureEvent(TModuleMem* mem, std::int32_t, float value) {
    Range range;
    if (!Starts(mem) || !RangeOf(*mem, range)) return;
    const std::int32_t note = ControllerOf(*mem);
    const float x = Normalize(value, range);
    MidiPort out;
    if (MidiOutput(*mem, out)) out.ensemble->SendPolyPressure(out.port, out.channel, note, Scaled(x, 127.0));
    Report(*mem, kKindPolyPressure, note, x, true);
}

void MonoMidiPitchBendEvent(TModuleMem* mem, std::int32_t, float value) {
    Range range;
    if (!Starts(mem) || !RangeOf(*mem, range)) return;
    const float x = Normalize(value, range);
    const std::int32_t b = Scaled(x, 16383.0);
    MidiPort out;
    if (MidiOutput(*mem, out)) out.ensemble->SendPitchBend(out.port, out.channel, b & 127, b >> 7);
    Report(*mem, kKindPitchBend, 0, x, true);
}

void MonoMidiProgramEvent(TModuleMem* mem, std::int32_t, float value) {
    Range range;
    if (!Starts(mem) || !RangeOf(*mem, range)) return;
    const std::int32_t program = SevenBitsOfRange(value, range);
    MidiPort out;
    if (MidiOutput(*mem, out)) out.ensemble->SendProgramChange(out.port, out.channel, program);
    Report(*mem, kKindProgram, program, 0.0f, true);
}

void MonoMidiChannelPressureEvent(TModuleMem* mem, std::int32_t, float value) {
    Range range;
    if (!Starts(mem) || !RangeOf(*mem, range)) return;
    const std::int32_t pressure = SevenBitsOfRange(value, range);
    MidiPort out;
    if (MidiOutput(*mem, out)) out.ensemble->SendChannelPressure(out.port, out.channel, pressure);
    Report(*mem, kKindChannelPressure, pressure, 0.0f, true);
}

void MonoMidiClockEvent(TModuleMem* mem, std::int32_t, float value) {
    if (!Starts(mem) || !(value > 0.0f)) return;
    RealtimeMessage(mem, kTimingClock, kKindClock);
}

void MonoMidiSongPositionEvent(TModuleMem* mem, std::int32_t, float value) {
    if (!Starts(mem) || !(value > 0.0f)) return;
    const float position = PitchInput(*mem, 0);
    MidiPort out;
    if (MidiOutput(*mem, out)) out.ensemble->SendSongPosition(out.port, position);
    Report(*mem, kKindSongPosition, 0, position, true);
}

void MonoMidiStartStopEvent(TModuleMem* mem, std::int32_t, float value) {
    if (!Starts(mem)) return;
    float* mark = ResetMark(mem);
    if (!(value > 0.0f)) {
        RealtimeMessage(mem, kStop, kKindStop);
    } else if (mark != nullptr && *mark > 0.0f) {
        *mark = 0.0f;
        RealtimeMessage(mem, kStart, kKindStart);
    } else {
        RealtimeMessage(mem, kContinue, kKindContinue);
    }
}

void MonoMidiStartStopResetEvent(TModuleMem* mem, std::int32_t, float value) {
    if (!Starts(mem) || !(value > 0.0f)) return;
    if (float* mark = ResetMark(mem)) *mark = 1.0f;
}

namespace {

constexpr EventRoutines kRows[] = {
    {123, kMonoListed, nullptr, &MonoMidiControllerEvent},                     // "Controller" input 1
    {124, kMonoListed, nullptr, &MonoMidiSelPolyPressureEvent},                // "Sel. Poly AT" input 1
    {125, kBothListed, &MidiOutNoteEvent, &MonoMidiNoteEvent},                 // "Note Pitch/Gate" "G"
    {126, kMonoListed, nullptr, &MonoMidiPitchBendEvent},                      // "Pitchbend" input 1
    {127, kMonoListed, nullptr, &MonoMidiProgramEvent},                        // "Program Change" input 1
    {128, kMonoListed, nullptr, &MonoMidiChannelPressureEvent},                // "Ch. Aftertouch" input 1
    {346, kBothListed, &MidiOutPolyPressureEvent, &MonoMidiPolyPressureEvent}, // "Poly Aftertouch" "AT"
    {347, kMonoListed, nullptr, &MonoMidiStartStopEvent},                      // "Start/Stop" "G"
    {348, kMonoListed, nullptr, &MonoMidiStartStopResetEvent},                 // "Start/Stop" "Rst"
    {349, kMonoListed, nullptr, &MonoMidiClockEvent},                          // "1/96 Clock" input 1
    {350, kMonoListed, nullptr, &MonoMidiSongPositionEvent},                   // "Song Position" "Trig"
};

} // namespace

std::span<const EventRoutines> MidiOutEventRows() {
    return kRows;
}
