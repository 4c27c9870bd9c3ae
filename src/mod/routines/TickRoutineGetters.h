// The getters of a module's routines outside the audio-rate chain, read from the one routine table
// (ModuleRoutineTable.h): the tick routine (once per control period), the clock routine (once per
// tick of the ensemble clock), the tempo routine (an event routine called with voice 0 and the
// tempo in beats per second) and the graph routine of a panel graph view. Each exists in a
// polyphonic library (voice memories of two or more voices) and a monophonic one (one voice).
//
// The Choose* forms are what the audio engine and the graph views ask: one voice the monophonic
// getter only, several voices the polyphonic one. A one-voice module never gets a polyphonic
// routine: those read per-voice arrays that a one-voice memory does not have. Every getter
// answers null for a module without voice memory or output storage and for a type without such
// a routine.
#pragma once

#include "RoutineTypes.h"

class TSModul;

TickRoutine GetPolyTickRoutine(const TSModul& module);
TickRoutine GetMonoTickRoutine(const TSModul& module);
ClockRoutine GetPolyClockRoutine(const TSModul& module);
ClockRoutine GetMonoClockRoutine(const TSModul& module);
EventRoutine GetPolyTempoRoutine(const TSModul& module);
EventRoutine GetMonoTempoRoutine(const TSModul& module);
GraphRoutine GetPolyGraphRoutine(const TSModul& module);
GraphRoutine GetMonoGraphRoutine(const TSModul& module);

TickRoutine ChooseTickRoutine(const TSModul& module);
ClockRoutine ChooseClockRoutine(const TSModul& module);
EventRoutine ChooseTempoRoutine(const TSModul& module);
// Null also for a muted module (flag byte 0 bit 0) and an inactive one (bit 3).
GraphRoutine ChooseGraphRoutine(const TSModul& module);
