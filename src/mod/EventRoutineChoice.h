// The choice of the event routine that serves an event input: the module's definition first, then
// the routine tables of the sampling, monophonic and polyphonic event routine libraries.
//
// The libraries install their table lookups here when they start (SetEventRoutineTables); until
// then the stand-in tables answer the empty routine for every event id of 0 and above, so that a
// connected event input is served (by doing nothing) rather than dropped.
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

class TSModul;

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

// Installs the lookups (a null member keeps the stand-in of that library); answers the tables that
// were installed before.
EventRoutineTables SetEventRoutineTables(const EventRoutineTables& tables);
// The stand-ins: sampling and monophonic answer none, polyphonic answers DoNothing for every
// event id of 0 and above.
EventRoutineTables StandInEventRoutineTables();

// The routine for an event input of the module with the memory's voice count and the input's
// event id; null: the input takes no events. With one voice the monophonic tables are asked before
// the polyphonic one; with several the polyphonic tables alone.
EventRoutine GetEventFkt(const TSModul& module, int voices, std::int32_t eventId);

// Whether the routine of a table module (Audio Table 208, Event Table 421) must be the empty one:
// the parameters' run-time suspend word is set; otherwise, with a table, the table's not-ready
// flag; without a table, true.
bool IsTableSuspended(std::int32_t suspendWord, bool hasTable, bool tableNotReady);
