// The routines of the Single Delay and the Diffuser Delay, picked by the module's signal kind,
// quality and the kind of "Dly", and the rows that serve the two types with them (DelayTypeRows,
// gathered by ModuleRoutineTable.cpp). Both types have a variable signal kind and run their delay
// line in either kind: their rows serve an event module too.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TSModul;

// The delay line's per-frame routine (for a memory of `voices` voices) and the routines of "Dly"
// and "In".
AudioRoutine PickSingleDelayAudio(const TSModul& module, int voices);
EventRoutine PickSingleDelayEvent(const TSModul& module, int voices, std::int32_t eventId);
// The all-pass's per-frame routine and the routines of "Dly" and "Dffs".
AudioRoutine PickDiffuserDelayAudio(const TSModul& module, int voices);
EventRoutine PickDiffuserDelayEvent(const TSModul& module, int voices, std::int32_t eventId);

std::span<const TypeRoutines> DelayTypeRows();
