// The routines that turn incoming MIDI data into output values of the MIDI modules, the range
// mappings they share, the relative-controller rule, and the clock reset of the Start/Stop module.
// The instrument keeps (voice memory, routine) pairs per MIDI message kind and calls these; each
// routine stores the new value in output slot 0 of its module's memory and sends it on list 0:
// a one-voice module to every voice of every target, a polyphonic one at the given voice.
//
// Velocities and controller values arrive as floats of 0..1 (release velocities negative), note
// numbers, programs and pressures as integers.
#pragma once

#include <cstdint>

struct TModuleMem;

// Range mappings of the module's value source (0.0 without a value source).
// k <= lower gives the minimum, k >= upper the maximum, linear between.
float MapMidiRange(const TModuleMem* mem, std::int32_t k);
// The same for x of 0..1, the limits taken as lower/127 and upper/127.
float MapMidiRangeNormalized(const TModuleMem* mem, float x);
// The same in whole steps of the value source's step size, for x of 0..1 in its 7-bit form.
float MapMidiRangeStepped(const TModuleMem* mem, float x);
// The 7-bit form of a 0..1 value: 0 to 127.
std::int32_t SevenBitOf(float x);

void NotePitchRoutine(TModuleMem* mem, std::int32_t note, float velocity, std::int32_t voice,
                      std::int32_t unison);
void OnVelocityRoutine(TModuleMem* mem, std::int32_t note, float velocity, std::int32_t voice,
                       std::int32_t unison);
void OffVelocityRoutine(TModuleMem* mem, std::int32_t note, float velocity, std::int32_t voice,
                        std::int32_t unison);
void GateRoutine(TModuleMem* mem, std::int32_t note, float velocity, std::int32_t voice, std::int32_t unison);
void SingleTriggerGateRoutine(TModuleMem* mem, std::int32_t note, float velocity, std::int32_t voice,
                              std::int32_t unison);
void SelectiveGateRoutine(TModuleMem* mem, std::int32_t note, float velocity, std::int32_t voice,
                          std::int32_t unison);
void PolyPressureRoutine(TModuleMem* mem, std::int32_t note, float value, std::int32_t voice);
// Controller and SelPolyAT: only the assigned number; soft takeover or a changed value.
void ControllerRoutine(TModuleMem* mem, std::int32_t number, float value);
// low: the low part's 7 bits as an integer, high: the high part as a 0..1 float.
void PitchBendRoutine(TModuleMem* mem, std::int32_t low, float high);
void ProgramChangeRoutine(TModuleMem* mem, std::int32_t program);
void ChannelPressureRoutine(TModuleMem* mem, std::int32_t value);
void SpreadRoutine(TModuleMem* mem, std::int32_t voice, std::int32_t unison);

// Soft takeover: a value is taken only when it crosses the current value coming from the last
// received one.
bool SoftTakeoverCrosses(float last, float current, float value);
// A relative controller value moves the current position (both 0..1): 65/63 by one step, 66/62 by
// three, 67/61 by five, others by 2r - 128; 64 leaves it where it is. The result is 0..1.
float ApplyRelativeController(float value, float current);

// Start/Stop: state 2 continue, 1 start, 0 stop.
void ResetClockModule(TModuleMem* mem, std::int32_t state);
