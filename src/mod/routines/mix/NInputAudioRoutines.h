// The audio routines of the modules whose input count grows: Add (type 110), Multiply (111),
// Amp/Mixer (156) and Stereo Amp/Mixer (157), one routine per input or channel count, in a
// monophonic form (one-voice memories: mpOut holds the values) and a polyphonic form (voices
// 0 to mNumVoices - 1: mppOut holds one per-voice array per output).
//
// Each family is generated from one template per kind of step, so that the count is a constant of
// the routine (no loop over a run-time count, no branch on it) and every member has an address of
// its own: the processing chain compares routine addresses to decide whether a module's chain
// entry changed.
//
// Arithmetic: sums and products are formed in double precision and rounded to a 32-bit float once,
// when stored; products strictly from input 0 upward. No clamping, no test for NaN or infinities.
//
// Layouts (input k is mppInputs[k]; one voice: a pointer to the source's float; several voices: to
// its per-voice array):
//   Add, Multiply        output 0 = in 0 (+ or x) ... in n-1
//   Amp/Mixer, C         gain c = output c; output C = sum of gain c x in c
//   Stereo Amp/Mixer, C  output 0 (L) = sum of in c x output 2+4c; output 1 (R) = sum of in c x
//                        output 3+4c; outputs 4+4c (pan) and 5+4c (level gain) are the event
//                        routines' own.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <span>

inline constexpr int kMaxNInputs = 64;
inline constexpr int kMaxMixerChannels = 32;
inline constexpr int kMaxStereoMixerChannels = 21;

// The rows of Add, Multiply, Amp/Mixer and Stereo Amp/Mixer (types 110, 111, 156, 157), ascending.
std::span<const TypeRoutines> MixTypeRows();

// Output 0 = input 0, copied bit for bit (negative zero and every NaN pass unchanged). Serves Add
// and Multiply with one input and the store step of the Unit Delay.
void MonoCopy(TModuleMem* mem);
void PolyCopy(TModuleMem* mem);

// The member for a count, or null when the family has none: Add and Multiply for 1 to 64 inputs
// (1 is the shared copy routine), the mixers for 1 to 32 and 1 to 21 channels.
AudioRoutine MonoAddRoutine(int inputs);
AudioRoutine MonoMultiplyRoutine(int inputs);
AudioRoutine PolyAddRoutine(int inputs);
AudioRoutine PolyMultiplyRoutine(int inputs);
AudioRoutine MonoMixerRoutine(int channels);
AudioRoutine PolyMixerRoutine(int channels);
AudioRoutine MonoStereoMixerRoutine(int channels);
AudioRoutine PolyStereoMixerRoutine(int channels);

// The rows' picks: the member above for the module's input port count (two inputs per Amp/Mixer
// channel, three per Stereo Amp/Mixer channel; a count that is no multiple has none).
AudioRoutine PickPolyAdd(const TSModul& m);
AudioRoutine PickMonoAdd(const TSModul& m);
AudioRoutine PickPolyMultiply(const TSModul& m);
AudioRoutine PickMonoMultiply(const TSModul& m);
AudioRoutine PickPolyMixer(const TSModul& m);
AudioRoutine PickMonoMixer(const TSModul& m);
AudioRoutine PickPolyStereoMixer(const TSModul& m);
AudioRoutine PickMonoStereoMixer(const TSModul& m);
