/*
 * Turns MIDI sent inside a structure into input calls on the receiving module's instrument. Both
 * ways out of PassMidiOutMessage meet in HandleMidiMessage, which masks the data to 7 bits and
 * goes on through RouteMidiToInstrument to FeedInstrument, where the kind selects the call. An
 * instrument whose MIDI input is off drops the message. RouteMidiToInstrument can also be called
 * directly, and then the index is not masked.
 */
#include "MidiOutHandOver.h"

#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <algorithm>

namespace {

// The MIDI input handling of an instrument for one message made inside the structure.
void FeedInstrument(TInstr* instrument, std::int32_t kind, std::int32_t index, float value) {
    // The lowest velocity that counts as a note on (1/127 in single precision, rounded down).
    constexpr float kNoteOnThreshold = 0.007873999886214733f;
    const float v = std::clamp(value, 0.0f, 1.0f);
    switch (kind) {
    case 0:
        instrument->NoteOff(index, -v);
        break;
    case 1:
        // A value of 0.007874 still plays a note, while 0.00787 releases the key.
        if (v >= kNoteOnThreshold) {
            instrument->NoteOn(index, v);
        } else {
            instrument->NoteOff(index, -v);
        }
        break;
    case 2:
        // Pressure takes the shifted key, unlike the notes above: with a shift of 2, key 58
        // arrives as 60.
        if (instrument->HasPolyPressureReceivers())
            instrument->PolyPressure(instrument->ShiftedKey(index), v);
        break;
    case 3:
        instrument->ControllerIn(index, v);
        break;
    case 4:
        instrument->ProgramChangeIn(index);
        break;
    case 5:
        // Program and channel pressure travel in the index; the value is ignored.
        instrument->ChannelPressureIn(index);
        break;
    case 6:
        instrument->PitchBendIn(0, v);
        break;
    default:
        break;
    }
}

} // namespace

void PassMidiOutMessage(TSrcVar& receiver, std::int32_t kind, std::int32_t data, float value,
                        bool listening) {
    TSModul* module = receiver.mpModule;
    if (module == nullptr) return;
    if (listening)
        module->ApplySnapshotEvent(kind, data, value);
    else
        module->HandleMidiMessage(kind, data, value);
}

void TSModul::RouteMidiToInstrument(std::int32_t kind, std::int32_t index, float value) {
    TInstr* instrument = mpInstr;
    if (instrument == nullptr || instrument->mMidiInActive == 0) return;
    FeedInstrument(instrument, kind, index, value);
    if (kind == 4 && instrument->mRecallByMidi != 0) instrument->RecallSnapshot(index);
}

void TSModul::HandleMidiMessage(std::int32_t kind, std::int32_t data, float value) {
    TInstr* instrument = mpInstr;
    if (instrument == nullptr || instrument->mMidiInActive == 0) return;
    // Notes, programs and pressures travel as MIDI data bytes; the realtime kinds only show activity.
    if (kind >= 0 && kind <= 6) RouteMidiToInstrument(kind, data & 0x7F, value);
    // Reached by kinds outside 0 to 6 as well, which feed nothing to the instrument.
    instrument->MarkMidiActivity();
}

void TSModul::ApplySnapshotEvent(std::int32_t kind, std::int32_t data, float value) {
    // Written so that a NaN, which fails the first comparison, becomes 0.
    HandleMidiMessage(kind, data, value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f);
}
