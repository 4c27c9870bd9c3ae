// A MIDI input port of our own beside the machine's WinMM ports, for machines without MIDI ports
// (Wine without an ALSA sequencer): with the environment variable TESSORN_MIDI_LOOPBACK naming a
// mailslot, the layer lists one more input port, "MIDI Loopback", after the machine's. Opened, it
// creates the mailslot \\.\mailslot\<name>; every 4-byte message another program writes there is
// a packed short message (status in the low byte) that the port hands on while it is started,
// stamped like a driver's, so that it takes the way of a note from a MIDI keyboard.
#pragma once

#include "WinMidiSystem.h"

#include <string>

namespace QX::KSA {

inline constexpr const char* kMidiLoopbackVariable = "TESSORN_MIDI_LOOPBACK";
inline constexpr const char* kMidiLoopbackName = "MIDI Loopback";

// The machine's layer, with the loopback input when the environment asks for it.
WinMidiSystem& platformMidiSystem();

} // namespace QX::KSA
