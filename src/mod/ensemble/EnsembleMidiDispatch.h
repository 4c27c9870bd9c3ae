// The ensemble's handling of MIDI messages as the audio engine calls it: a program-wide handler
// that an ensemble with a controller installs, and the engine asks for every message it does not
// handle itself.
#pragma once

#include <cstdint>

class TEnsemble;

// The ensemble's handling of one MIDI message (kind = status bits 4-6, channel = status bits 0-3),
// on the audio thread. Must not allocate, lock or wait.
using MidiDispatch = void (*)(TEnsemble* ensemble, std::int32_t port, std::int32_t kind, std::int32_t channel,
                              std::int32_t data1, std::int32_t data2);
// Installs the handler (null: none); answers the one installed before.
MidiDispatch SetMidiDispatch(MidiDispatch dispatch);
MidiDispatch GetMidiDispatch();
