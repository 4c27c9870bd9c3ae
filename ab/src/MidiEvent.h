// The bridge's MIDI event record: MIDI input read frame by frame and MIDI output handed to the
// bridge.
#pragma once

#include <cstdint>

namespace QX::AB {

enum MidiEventKind : std::int32_t { kMidiShort = 1, kMidiSysex = 2 };

struct MidiEvent {
    std::int32_t size = 0;   // sizeof(MidiEvent) in records read from the device ring, else 0
    std::int32_t length = 0; // 4 in records from the ring; the message length of system exclusive
    union {
        std::uint8_t bytes[4]; // short message: status, data 1, data 2, 0
        const std::uint8_t* sysex;
    } data = {};
    std::int32_t port = 0;  // MIDI port number
    std::int32_t time = 0;  // milliseconds (low 32 bits)
    std::int32_t kind = 0;  // MidiEventKind
    std::int32_t frame = 0; // frame within the current block, at the instrument rate
    std::int32_t spare[3] = {0, 0, 0};
};

} // namespace QX::AB
