// The audio routines of the filters and equalisers (module types 300 to 321): one-pole high/low
// and all-pass, the two-pole state-variable multimode and notch filters, their four-pole cascades,
// the Lyndrel-7 four-pole filter with saturating feedback, the ladder filters in three qualities
// with and without distortion, the peak and shelving equalisers, the differentiator and the
// integrator. Each has a monophonic and a polyphonic form around one per-voice step.
//
// The coefficients come from the event routines of the P, Res and B inputs (FilterEvents.h); the
// FM forms add the F input (Hz) to the base frequency at the audio rate and limit the result.
#pragma once

#include "ModuleRoutineTable.h"

#include <cstdint>
#include <span>

// The rows of the filter types 300 to 321, ascending; the Ladder and Ladder FM (312, 313) pick
// their routine by the module's mode byte.
std::span<const TypeRoutines> FilterTypeRows();

// The ladder filters 312 and 313 by the module's mode byte: quality in bits 0-1 ("Standard" 0,
// "High" 1, "Excellent" 2 and 3), the switch "Distortion and Self-Oscillation" in bit 2. Null for
// other types.
AudioRoutine MonoLadderRoutine(int typeId, std::uint32_t mode);
AudioRoutine PolyLadderRoutine(int typeId, std::uint32_t mode);
// The ladder rows' picks: the routine above for the module's type and mode byte.
AudioRoutine PickMonoLadder(const TSModul& module);
AudioRoutine PickPolyLadder(const TSModul& module);
