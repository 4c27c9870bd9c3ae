// The event routines of the Merge module's inputs and of the change-filtered merge inputs, one
// routine per input index (an event routine carries no port index), each in a polyphonic form
// (per-voice arrays, passed on for the voice of the call) and a monophonic form (one value per
// slot, passed on to every voice of each target):
//
//   Merge input k (ids 10192 + k, k = 0 to 63): slot k + 1 = the value, slot 0 = the value, and
//   the value passed on along event output 0, every event.
//   Change-filtered input k (ids 10128 + k): the same, but a value equal to slot 0 (+0.0 equals
//   -0.0) or a NaN on either side is dropped: nothing stored, nothing passed on.
//
// A member whose slot lies outside the memory's outputs, or a polyphonic member called with a voice
// outside the memory's voices, does nothing.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <span>

inline constexpr int kChangeMergeInEventId = 10128;
inline constexpr int kMergeInEventId = 10192;
inline constexpr int kMergeInputs = 64;

// The per-index families of this folder, ascending.
std::span<const EventFamilyRoutines> EventProcessorFamilies();

// Member k of each family, or null outside the family.
EventRoutine MergeInEvent(int k);
EventRoutine MergeInChangedEvent(int k);
EventRoutine MonoMergeInput(int k);
EventRoutine MonoChangeMergeInput(int k);
