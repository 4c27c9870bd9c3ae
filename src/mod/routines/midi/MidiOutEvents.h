// The event routines of the MIDI Out modules: each event becomes one MIDI message of the module's
// instrument, which goes three ways: to the instrument's MIDI output port and send channel (while
// the instrument's MIDI output is active), to the OSC targets of the instrument module's value
// source (kind, data, value), and to every instrument internally connected to the instrument's
// MIDI output (the followers of that value source), which handles it as received MIDI at once.
// Nothing is forwarded on event outputs: the modules have none.
//
//   Note Pitch/Gate "G" (125): note on for the note of "P" (input 0) over Min .. Max, velocity from
//     the gate limited to 0 .. 1 (0 or below: velocity 0, the note off). Kind 1.
//   Poly Aftertouch "AT" (346): the same as polyphonic aftertouch. Kind 2.
//   Controller (123): the value normalized over Min .. Max as control change of the source's number
//     (not while "Disable Midi Out" is set), kind 3; then the panel controls connected to the
//     Controller take it. Runs also while the ensemble restores values.
//   Sel. Poly AT (124): polyphonic aftertouch of the source's note number. Kind 2.
//   Pitchbend (126): 14 bits over Min .. Max, kind 6. Program Change (127), Ch. Aftertouch (128):
//     0 .. 127 over Min .. Max, kinds 4 and 5 (value 0.0).
//   1/96 Clock (349): a positive event sends the timing clock (248); kind 8, no OSC report.
//   Song Position "Trig" (350): a positive event sends the position "Pos" (input 0) in 1/96 notes.
//     Kind 12.
//   Start/Stop "G" (347): 0 or below stop (252, kind 10); above 0 start (250, kind 9) after a
//     positive "Rst" (348, word 0 the reset mark), else continue (251, kind 11). No OSC report.
// Every routine but the Controller's does nothing while the ensemble restores values (its
// bulk-update counter is raised); a range of zero width silences the modules that map a range.
//
// Internal delivery can run in a circle (A's output feeds B, whose MIDI Out modules feed A): nested
// deliveries on one thread stop at kMaxEventDepth, and the cut is reported once like an event loop.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

struct TModuleMem;

// The event rows of the MIDI Out inputs, ascending.
std::span<const EventRoutines> MidiOutEventRows();

// Polyphonic forms: input "P" read at the voice of the event.
void MidiOutNoteEvent(TModuleMem* mem, std::int32_t voice, float value);
void MidiOutPolyPressureEvent(TModuleMem* mem, std::int32_t voice, float value);

// Monophonic forms.
void MonoMidiNoteEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiPolyPressureEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiControllerEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiSelPolyPressureEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiPitchBendEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiProgramEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiChannelPressureEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiClockEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiSongPositionEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiStartStopEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoMidiStartStopResetEvent(TModuleMem* mem, std::int32_t voice, float value);
