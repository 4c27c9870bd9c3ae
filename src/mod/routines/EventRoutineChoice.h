// The choice of the event routine that serves an event input: the module's definition first, then
// the routine tables of the sampling, monophonic and polyphonic event routine libraries.
//
// The monophonic and polyphonic lookups are the event dispatchers (EventDispatcher.h), which answer
// the empty routine for every id they do not serve; the sample-memory lookups read the rows of the
// routine table marked kSamplingListed (ModuleRoutineTable.h) and answer none for other ids. Tests may
// install other lookups (SetEventRoutineTables).
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

class TSModul;

// The sample-memory lookups: the event routine of a sample-memory input by event id, or null.
EventRoutine ChooseMonoSamplingEventRoutine(std::int32_t eventId);
EventRoutine ChoosePolySamplingEventRoutine(std::int32_t eventId);

// The empty routines: an event input, or an audio step, that does nothing.
void DoNothing(TModuleMem* target, std::int32_t voice, float value);
void DoNothingAudio(TModuleMem* mem);

// One lookup of a routine library: the routine for an event id, or null.
using EventRoutineLookup = EventRoutine (*)(std::int32_t eventId);

struct EventRoutineTables {
    EventRoutineLookup monoSampling; // ChooseMonoSamplingEventRoutine
    EventRoutineLookup polySampling; // ChoosePolySamplingEventRoutine
    EventRoutineLookup mono;         // ChooseMonoEventRoutine
    EventRoutineLookup poly;         // ChoosePolyEventRoutine
};

// Installs the lookups (a null member installs the default of that library); answers the tables
// that were installed before.
EventRoutineTables SetEventRoutineTables(const EventRoutineTables& tables);
// The defaults: the sample-memory lookups and the event dispatchers.
EventRoutineTables DefaultEventRoutineTables();
// Stand-ins for tests: sampling and monophonic answer none, polyphonic answers DoNothing for every
// event id of 0 and above.
EventRoutineTables StandInEventRoutineTables();

// The routine for an event input of the module with the memory's voice count and the input's
// event id; null: the input takes no events. The module's definition first, then the sampling
// lookup, then with one voice the monophonic table alone, with several the polyphonic one. A
// one-voice module never gets a polyphonic routine.
EventRoutine GetEventFkt(const TSModul& module, int voices, std::int32_t eventId);

// Whether the routine of a table module (Audio Table 208, Event Table 421) must be the empty one:
// the parameters' run-time suspend word is set; otherwise, with a table, the table's not-ready
// flag; without a table, true.
bool IsTableSuspended(std::int32_t suspendWord, bool hasTable, bool tableNotReady);
