// The hand-over of MIDI that MIDI Out modules send inside the structure: a message reaches the
// module of an internally connected receiver, whose instrument handles it as received MIDI.
#pragma once

#include <cstdint>

class TSrcVar;

// The receiver's module handles the message: as an event of a listening module (`listening`: the
// value limited to 0 .. 1, TSModul::ApplySnapshotEvent) or as MIDI input (TSModul::HandleMidiMessage).
// Nothing for a receiver without a module. Audio thread; no allocation.
void PassMidiOutMessage(TSrcVar& receiver, std::int32_t kind, std::int32_t data, float value, bool listening);
