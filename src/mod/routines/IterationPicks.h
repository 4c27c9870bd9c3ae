// The routines of the Iteration: with "Limited Speed" the module has its audio routine, and its
// inputs the routines that set the series up for it; without, the event dispatchers serve it alone.
// IterationTypeRows is gathered by ModuleRoutineTable.cpp.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

class TSModul;

AudioRoutine PickIterationAudio(const TSModul& module, int voices);
EventRoutine PickIterationEvent(const TSModul& module, int voices, std::int32_t eventId);

std::span<const TypeRoutines> IterationTypeRows();
