// The per-voice value slots of the MIDI modules. Each sends its value from slot 0. Gate and ST Gate
// keep in slot 1 the voice whose note opened them (Gate with one voice: the voice number's bits as
// an integer; ST Gate: the number as a float, -1 while no gate is open). Spread keeps per voice its
// unison index in slot 1, and in slot 2 of voice 0 the spread amount that its Unison Spread input
// sets (VoiceTransferEvents.cpp). Slot s is value s of a one-voice memory, or voice v of array s of
// a memory of several voices.
#pragma once

struct MidiGateSlot {
    enum : int { kOut = 0, kOpener, kCount };
};

struct MidiSpreadSlot {
    enum : int { kOut = 0, kUnisonIndex, kAmount, kCount };
};

static_assert(MidiGateSlot::kOut == 0 && MidiGateSlot::kOpener == 1 && MidiGateSlot::kCount == 2);
static_assert(MidiSpreadSlot::kOut == 0 && MidiSpreadSlot::kUnisonIndex == 1 &&
              MidiSpreadSlot::kAmount == 2 && MidiSpreadSlot::kCount == 3);
