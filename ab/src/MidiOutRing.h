// MidiOutRing: the ring of short MIDI messages from one producer thread (the audio thread) to one
// consumer thread (the user-interface thread, which sends them to the driver); a full ring drops
// the message.
#pragma once

#include "SpscRing.h"

#include <cstdint>

namespace QX::AB {

struct MidiOutMessage {
    std::int32_t length = 0;
    std::int32_t port = 0;
    std::uint8_t bytes[4] = {};
};

using MidiOutRing = SpscRing<MidiOutMessage, 1024>;

} // namespace QX::AB
