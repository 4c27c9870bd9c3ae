// The Ramp oscillator (type 207): a ramp rising from 0 to A that wraps at once, with linear
// frequency and hard sync. Inputs: 0 F (cycles per second), 1 A, 2 Snc, 3 Ph. Entries: 0 output,
// 1 stored sync value (the negated sync value of the previous frame), 2 phase in [0, 1) (modes 0
// and 1). The mode bits of the module pick the routine:
//   0 "Standard": a rising Snc sets the phase to Ph + increment;
//   1 "Anti-Aliased Sync": the restart also moves on by the part of the frame after the crossing;
//   2 and 3 "Hi-Res": the phase is a 48-bit fraction of a 64-bit accumulator per voice, kept in the
//     module's ramp block (TSModul::mpRampTable, 1024 accumulators) and advanced by
//     F x TSModul::mRampRate (2^48 / sample rate); without the block the output is 0.0.
// The increment F x rate factor is limited to -0.5 .. 0.5 (NaN: -0.5); a phase that is not a
// number after the step restarts at 0.0. In Hi-Res mode F and Ph reach the accumulator through a
// conversion that saturates at the 64-bit range (NaN: 0).
// Each routine has a polyphonic form (every voice) and a monophonic form (once) that compute the
// same.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TSModul;

// Type 207.
std::span<const TypeRoutines> RampTypeRows();

// The routines of one mode (0 to 3; other values: mode & 3).
AudioRoutine MonoRampRoutine(int mode);
AudioRoutine PolyRampRoutine(int mode);
// The routine of the module's mode; null when its record lacks the inputs 0 to 3 or a slot of the
// layout (ControlPicks.cpp).
AudioRoutine PickMonoRamp(const TSModul& module);
AudioRoutine PickPolyRamp(const TSModul& module);

// Accumulators in the ramp block: one per voice.
inline constexpr int kRampAccumulators = 1024;
// One cycle of a Hi-Res accumulator: 2^48.
inline constexpr double kRampCycle = 281474976710656.0;

// x truncated toward zero to a signed 64-bit integer, saturating at the range's ends; NaN gives 0.
std::int64_t SaturatingInt64(double x);
