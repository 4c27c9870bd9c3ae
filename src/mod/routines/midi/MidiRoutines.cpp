/*
 * Turns incoming MIDI notes, pressures, controllers, bends and programs into module output values
 * and sends them to the connected modules. A value is first filtered where the routine has a
 * condition, such as an assigned number or soft takeover, then mapped into the range held in the
 * record's mMidi copy, then stored and sent. The gate routines also keep the voice that holds the
 * gate in an output slot, so a note-off depends on the note-ons before it. Controller and program
 * changes write the value they accept back to mMidi and to the document.
 */
#include "MidiRoutines.h"

#include "FloatToInt.h"
#include "MidiState.h"
#include "TModuleMem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kOneOver127 = 0.007874015718698502f;

// The record's copy of its module's MIDI settings; null without a record or a value source.
const TMidiCopy* MidiOf(const TModuleMem* mem) {
    // Null also covers a null record, so callers that test this result may use mem afterwards.
    return mem != nullptr && mem->mMidi.hasSource ? &mem->mMidi : nullptr;
}

// Hand the values a routine took on in the record's copy to the document, which the panels and
// the MIDI input read: the value source's value, the module's last received MIDI value.
void HandValueToDocument(const TModuleMem* mem) {
    if (mem->mOwner.valueCell != nullptr) *mem->mOwner.valueCell = mem->mMidi.value;
}

void HandLastValueToDocument(TModuleMem* mem) {
    mem->HandLastMidiValueToOwner();
}

// The unison offset of unison voice u: +spread, -spread, +2 spread, -2 spread, ... for u = 1, 2, ...
float UnisonOffset(float spread, std::int32_t u) {
    // With spread 0.1, voices 0 to 4 get 0, 0.1, -0.1, 0.2 and -0.2.
    return (u % 2) != 0 ? spread * static_cast<float>((u + 1) / 2) : -spread * static_cast<float>(u / 2);
}

// Stores the value (at the voice for a polyphonic module) and sends it: to every voice of every
// target from a one-voice module, at the voice from a polyphonic one.
void StoreAndSendAtVoice(TModuleMem* mem, std::int32_t voice, float value) {
    mem->SendFromVoice(0, 0, voice, value);
}

} // namespace

std::int32_t SevenBitOf(float x) {
    // Adding 0.5 before truncating rounds to the nearest step: 0.5 gives 63.5 + 0.5 = 64. The
    // clamp catches input outside 0..1.
    return std::clamp(TruncToInt(x * 127.0f + 0.5f), 0, 127);
}

float MapMidiRange(const TModuleMem* mem, std::int32_t k) {
    const TMidiCopy* midi = MidiOf(mem);
    if (midi == nullptr) return 0.0f;
    const std::int32_t lower = midi->lower;
    const std::int32_t upper = midi->upper;
    // These two exits also protect the division: when upper is at or below lower, every k ends in
    // one of them, and the mapping becomes a switch from minimum to maximum above lower.
    if (k <= lower) return midi->rangeMin;
    if (k >= upper) return midi->rangeMax;
    // Differences in 64 bits: the limits come from files and may lie anywhere.
    return midi->rangeMin + (midi->rangeMax - midi->rangeMin) * static_cast<float>(std::int64_t{k} - lower) /
                                static_cast<float>(std::int64_t{upper} - lower);
}

// With limits 0 and 64 and a range of 0..10, x = 0.25 is divided by 64/127 and gives about 4.96.
float MapMidiRangeNormalized(const TModuleMem* mem, float x) {
    const TMidiCopy* midi = MidiOf(mem);
    if (midi == nullptr) return 0.0f;
    const float lower = static_cast<float>(midi->lower) * kOneOver127;
    const float upper = static_cast<float>(midi->upper) * kOneOver127;
    if (x <= lower) return midi->rangeMin;
    if (x >= upper) return midi->rangeMax;
    return midi->rangeMin + (midi->rangeMax - midi->rangeMin) * (x - lower) / (upper - lower);
}

float MapMidiRangeStepped(const TModuleMem* mem, float x) {
    const TMidiCopy* midi = MidiOf(mem);
    if (midi == nullptr) return 0.0f;
    const std::int32_t lower = midi->lower;
    const std::int32_t upper = midi->upper;
    const std::int32_t k = SevenBitOf(x);
    if (k <= lower) return midi->rangeMin;
    if (k >= upper) return midi->rangeMax;
    const double range = static_cast<double>(midi->rangeMax) - midi->rangeMin;
    const double span = static_cast<double>(upper) - lower;
    // Without a step size of its own, the source gets one step per MIDI value between the limits.
    const double step = midi->step > 0.0 ? midi->step : range / span;
    // A range without width and without a step size gives step 0, which would divide zero by zero
    // below.
    if (step == 0.0) return midi->rangeMin;
    // Truncation drops the partial step, so results move towards the minimum. Limits 0 and 127,
    // range 0..1 and step 0.25 take k = 64 to 64 / 31.75 = 2.02, hence 2 steps and 0.5.
    const double steps = std::trunc((static_cast<double>(k) - lower) * range / (step * span));
    return static_cast<float>(midi->rangeMin + step * steps);
}

void NotePitchRoutine(TModuleMem* mem, std::int32_t note, float, std::int32_t voice, std::int32_t unison) {
    if (mem == nullptr) return;
    // The tune of the instrument and of every instrument around it, and its unison spread.
    StoreAndSendAtVoice(
        mem, voice, MapMidiRange(mem, note) + mem->mEffectiveTune + UnisonOffset(mem->mUnisonSpread, unison));
}

void OnVelocityRoutine(TModuleMem* mem, std::int32_t, float velocity, std::int32_t voice, std::int32_t) {
    if (mem != nullptr) StoreAndSendAtVoice(mem, voice, MapMidiRangeNormalized(mem, velocity));
}

// Release velocities arrive negative, so the sign is turned before mapping: -0.5 is mapped as 0.5.
void OffVelocityRoutine(TModuleMem* mem, std::int32_t, float velocity, std::int32_t voice, std::int32_t) {
    if (mem != nullptr) StoreAndSendAtVoice(mem, voice, MapMidiRangeNormalized(mem, -velocity));
}

void GateRoutine(TModuleMem* mem, std::int32_t, float velocity, std::int32_t voice, std::int32_t) {
    if (mem == nullptr) return;
    if (mem->mNumVoices > 1) {
        StoreAndSendAtVoice(mem, voice, velocity > 0.0f ? MapMidiRangeNormalized(mem, velocity) : 0.0f);
        return;
    }
    // One voice: slot 1 remembers (as an integer) the voice whose note opened the gate; only that
    // voice's note-off closes it.
    float* opener = mem->OutputValue(MidiGateSlot::kOpener);
    if (velocity > 0.0f) {
        mem->SetOutputAndSend(MidiGateSlot::kOut, MapMidiRangeNormalized(mem, velocity), 0);
        // The integer's bytes are copied into the float slot, so it must be read back the same way
        // and not as a number. A later note replaces the opener, and the earlier voice's note-off
        // is then ignored.
        if (opener != nullptr) std::memcpy(opener, &voice, sizeof voice);
        return;
    }
    std::int32_t open = -1;
    if (opener != nullptr) std::memcpy(&open, opener, sizeof open);
    if (voice == open) mem->SetOutputAndSend(MidiGateSlot::kOut, 0.0f, 0);
}

// Only the first of overlapping notes sends a gate; later ones just take over the slot. Voice 0 on
// sends, voice 1 on stores 1, voice 0 off does nothing, voice 1 off sends 0.0. Here the slot holds
// the voice as a float, with -1.0 for closed, so it must be -1.0 before the first note.
void SingleTriggerGateRoutine(TModuleMem* mem, std::int32_t, float velocity, std::int32_t voice,
                              std::int32_t) {
    if (mem == nullptr) return;
    float* open = mem->OutputValue(MidiGateSlot::kOpener);
    if (open == nullptr) return;
    if (velocity > 0.0f) {
        if (*open == -1.0f)
            mem->SetOutputAndSend(MidiGateSlot::kOut, MapMidiRangeNormalized(mem, velocity), 0);
        *open = static_cast<float>(voice);
    } else if (static_cast<float>(voice) == *open) {
        mem->SetOutputAndSend(MidiGateSlot::kOut, 0.0f, 0);
        *open = -1.0f;
    }
}

// Any voice playing the assigned note counts. A note-off sends exactly 0.0, not the range minimum.
void SelectiveGateRoutine(TModuleMem* mem, std::int32_t note, float velocity, std::int32_t, std::int32_t) {
    const TMidiCopy* midi = MidiOf(mem);
    if (midi == nullptr || note != midi->noteNr) return;
    mem->SetOutputAndSend(0, velocity > 0.0f ? MapMidiRangeNormalized(mem, velocity) : 0.0f, 0);
}

void PolyPressureRoutine(TModuleMem* mem, std::int32_t, float value, std::int32_t voice) {
    if (mem == nullptr) return;
    const float mapped = MapMidiRangeNormalized(mem, value);
    if (mem->mNumVoices <= 1) {
        // A one-voice module takes the pressure of whichever voice it comes from; a polyphonic one
        // drops a negative voice.
        mem->SetOutputAndSend(0, mapped, 0);
    } else if (voice >= 0) {
        StoreAndSendAtVoice(mem, voice, mapped);
    }
}

bool SoftTakeoverCrosses(float last, float current, float value) {
    // With last 0.2 and current 0.5, 0.4 is refused and 0.6 taken. Landing exactly on current is
    // no crossing; when last equals current, any different value is taken.
    return (last <= current && value > current) || (last >= current && value < current);
}

void ControllerRoutine(TModuleMem* mem, std::int32_t number, float value) {
    if (MidiOf(mem) == nullptr) return;
    TMidiCopy& midi = mem->mMidi;
    if (number != midi.noteNr) return;
    const float current = midi.value;
    const bool accepted =
        midi.softTakeover ? SoftTakeoverCrosses(midi.lastValue, current, value) : value != current;
    if (accepted) {
        mem->SetOutputAndSend(0, MapMidiRangeStepped(mem, value), 0);
        // The value is kept in 7-bit form, so 0.5 becomes 64/127; MT_SnapValue keeps it as
        // received.
        midi.value = mem->mType == MT_SnapValue ? value : static_cast<float>(SevenBitOf(value)) / 127.0f;
        HandValueToDocument(mem);
    }
    // Refused values are remembered too, since the next crossing is judged from the last received
    // position. This must follow the test above, which needs the previous one.
    midi.lastValue = value;
    HandLastValueToDocument(mem);
}

void PitchBendRoutine(TModuleMem* mem, std::int32_t low, float high) {
    const TMidiCopy* midi = MidiOf(mem);
    if (midi == nullptr) return;
    // A high part of 64/127 with low 0 gives 0, and high 0 gives -1. The largest input, 1.0 with
    // low 127, gives about 0.99988, which the small extra factor on rangeMax brings up to the full
    // maximum.
    const float e =
        (high + (-0.5039370059967041f)) * 1.984375f + static_cast<float>(low) * 0.00012206999963382259f;
    float bend;
    if (e > 0.0f)
        bend = static_cast<float>(e * (midi->rangeMax + midi->rangeMax * 0.00012208521548040532));
    else
        bend = e * -midi->rangeMin;
    mem->SetOutputAndSend(0, bend, 0);
}

void ProgramChangeRoutine(TModuleMem* mem, std::int32_t program) {
    // A repeated program is not sent again. The stored value is the program number itself, not a
    // 0..1 value.
    if (MidiOf(mem) == nullptr || static_cast<float>(program) == mem->mMidi.value) return;
    mem->SetOutputAndSend(0, MapMidiRange(mem, program), 0);
    mem->mMidi.value = static_cast<float>(program);
    HandValueToDocument(mem);
}

void ChannelPressureRoutine(TModuleMem* mem, std::int32_t value) {
    // Equal pressures in a row are each sent, as nothing is remembered here.
    if (mem != nullptr) mem->SetOutputAndSend(0, MapMidiRange(mem, value), 0);
}

void SpreadRoutine(TModuleMem* mem, std::int32_t voice, std::int32_t unison) {
    if (mem == nullptr) return;
    const bool poly = mem->mNumVoices > 1;
    // A one-voice module stores at voice 0, yet the targets below are still called with the voice
    // that was passed in.
    const int at = poly ? voice : 0;
    if (float* index = mem->OutputValue(MidiSpreadSlot::kUnisonIndex, at))
        *index = static_cast<float>(unison);
    const float* amount = mem->OutputValue(MidiSpreadSlot::kAmount, 0);
    const float value = UnisonOffset(amount != nullptr ? *amount : 0.0f, unison);
    if (float* out = mem->OutputValue(MidiSpreadSlot::kOut, at)) *out = value;
    // Sent at that voice only, to every target (also an inactive one).
    if (mem->mNumLists < 1) return;
    for (int j = 0; j < mem->mpListLengths[0]; ++j) {
        TModuleMem* target = mem->mpppTargets[0][j];
        if (target != nullptr && voice >= 0 && voice < target->mNumVoices)
            mem->mppRoutines[0][j](target, voice, value);
    }
}

// Both values are first brought to 7 bits. With current 0.5 (64), a value of 66/127 gives 67/127,
// and 68/127 takes the default branch: 64 + 136 - 128 = 72.
float ApplyRelativeController(float value, float current) {
    const std::int32_t r = SevenBitOf(value);
    const std::int32_t a = SevenBitOf(current);
    std::int32_t k = a;
    switch (r) {
    case 65:
        k = a + 1;
        break;
    case 63:
        k = a - 1;
        break;
    case 66:
        k = a + 3;
        break;
    case 62:
        k = a - 3;
        break;
    case 67:
        k = a + 5;
        break;
    case 61:
        k = a - 5;
        break;
    case 64:
        k = a;
        break; // no movement
    default:
        k = a + 2 * r - 128;
        break;
    }
    // Movement stops at the ends instead of wrapping round.
    k = std::clamp(k, 0, 127);
    return std::clamp(static_cast<float>(k) / 127.0f, 0.0f, 1.0f);
}

void ResetClockModule(TModuleMem* mem, std::int32_t state) {
    if (mem == nullptr) return;
    const TMidiCopy* midi = MidiOf(mem);
    const float gate = midi != nullptr ? midi->rangeMin : 1.0f;
    switch (state) {
    case 2:
        mem->SetOutputAndSend(0, gate, 0);
        break;
    case 1:
        mem->SetOutputAndSend(0, gate, 0);
        // A start differs from a continue only by this 1.0 on the second output, sent after the
        // gate.
        mem->SetOutputAndSend(1, 1.0f, 1);
        break;
    case 0:
        mem->SetOutputAndSend(0, 0.0f, 0);
        mem->SetOutput(1, 0.0f);
        break;
    default:
        break;
    }
}
