// The two event dispatchers: a fixed mapping from an event routine id (EventFktId, the id that an
// event input port carries) to the routine that serves the input, for modules with several voices
// (ChoosePolyEventRoutine) and with one voice (ChooseMonoEventRoutine). Both read the one routine
// table (ModuleRoutineTable.h) and never answer null: an id that the dispatcher does not list (0,
// -1, negative ids, ids served by module definitions or sample-memory lookups, ids listed only by
// the other dispatcher) and a listed id whose routine is not built give DoNothing.
//
// GetEventFkt (EventRoutineChoice.h) asks them after the module's definition and the sample-memory
// lookups: one voice the monophonic dispatcher only, so that a one-voice module never receives a
// polyphonic routine (those read per-voice arrays that a one-voice memory does not have).
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

EventRoutine ChoosePolyEventRoutine(std::int32_t eventId);
EventRoutine ChooseMonoEventRoutine(std::int32_t eventId);

// Whether the dispatcher lists the id (its answer is then the listed routine, or DoNothing while
// that routine is not built).
bool IsListedByPolyDispatcher(std::int32_t eventId);
bool IsListedByMonoDispatcher(std::int32_t eventId);
