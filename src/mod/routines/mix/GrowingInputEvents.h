// The event routines of the inputs of the growing modules, one routine per input or channel index
// (an event routine carries no port index), each family in a polyphonic form (per-voice arrays,
// the result passed on for the voice of the call) and a monophonic form (one value per slot, the
// voice argument ignored, the result passed on to every voice of each target):
//
//   Add input k (ids 10000 + k) and Multiply input k (10064 + k), k = 0 to 63: store the value in
//   slot 1 + k, recompute slot 0 as the sum (product, from slot 1 upward) of slots 1 to
//   mNumOut - 1 in double precision, and pass slot 0 on along event output 0, read afresh for
//   every call. Every event is passed on, changed or not.
//   Amp/Mixer level of channel k (10256 + k, k = 0 to 31): slot k = the gain of the level.
//   Stereo Amp/Mixer level of channel k (10288 + k, k = 0 to 20): slot 5+4k = g, the level's gain,
//   slot 2+4k = g (1 - p), slot 3+4k = g (1 + p) with the stored pan p = slot 4+4k.
//   Stereo Amp/Mixer pan of channel k (10309 + k): slot 4+4k = p, gains as above from the stored g.
//   The mixer routines pass nothing on (the mixers have no event output).
//
// A routine whose slot lies outside the memory's outputs (a memory laid out for fewer inputs than
// the index) does nothing; a polyphonic routine called with a voice outside the memory's voices
// does nothing.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <span>

#include <cstdint>

inline constexpr int kAddInEventId = 10000;
inline constexpr int kMultInEventId = 10064;
inline constexpr int kMixerLevelEventId = 10256;
inline constexpr int kStereoMixerLevelEventId = 10288;
inline constexpr int kStereoMixerPanEventId = 10309;

// The per-index families of this folder: Add and Multiply inputs, the mixers' levels and pans,
// ascending.
std::span<const EventFamilyRoutines> MixEventFamilies();

// The gain 10^(level / 20) of a level in dB from the shared pitch-ratio table (one step is a
// sixtieth of an octave of gain), before its rounding to float (DbToGain of TableLookup.h is the
// same value rounded; the stereo mixer's left gain is formed from the unrounded one): c = level x 9.965784 +
// 1200 in double; index = c rounded to a float, then to the nearest integer (ties to even); index 2400 and
// above gives the top entry (1048576.75), below 0 (NaN and infinities included) 0.0; else table[i] + (c - i)
// x slope[i]. 0 dB gives exactly 1.0. The shared tables must exist.
double DbToGainUnrounded(float level);

// Member k of each family, or null outside the family.
EventRoutine PolyAddInEvent(int k);
EventRoutine MonoAddInEvent(int k);
EventRoutine PolyMultInEvent(int k);
EventRoutine MonoMultInEvent(int k);
EventRoutine PolyMixerLevelEvent(int k);
EventRoutine MonoMixerLevelEvent(int k);
EventRoutine PolyStereoMixerLevelEvent(int k);
EventRoutine MonoStereoMixerLevelEvent(int k);
EventRoutine PolyStereoMixerPanEvent(int k);
EventRoutine MonoStereoMixerPanEvent(int k);
