// The choosers of a module's audio routine, by module type id, voice count, input count and mode
// bits. The model's routine chooser (ModuleRoutineChooser.h) asks them in this order:
//
//   1. Ladder and Ladder FM: ChooseMonoLadderRoutine for one voice, else
//      ChoosePolyLadderRoutine; nothing else is asked;
//   2. one voice: ChooseMonoSamplingRoutine, then ChooseMonoAudioRoutine;
//   3. several voices: the vector kernels, when the instrument enables them;
//   4. several voices: ChoosePolySamplingRoutine, then ChoosePolyAudioRoutine.
//
// A one-voice module whose type has no monophonic routine gets none: a polyphonic routine reads
// its inputs and outputs as per-voice arrays, which a one-voice memory does not hold. The
// polyphonic choosers themselves answer none for a one-voice memory for the same reason.
//
// Every chooser answers null ("none") when the module has no such routine; that is an ordinary
// answer. None of them changes any state. The routines come from one table (ModuleRoutineTable.h),
// which later module families extend by adding rows.
#pragma once

#include "RoutineTypes.h"

class TSModul;
struct TypeRoutines;

// The module's routine from the polyphonic library (voice memories of two or more voices), or
// null.
AudioRoutine ChoosePolyAudioRoutine(const TSModul& module);
// The module's routine from the monophonic library (one-voice memories), or null.
AudioRoutine ChooseMonoAudioRoutine(const TSModul& module);

// Whether the module gets an audio routine in its current signal kind: always, but for a module of
// variable signal kind that is an event module and whose type's row (or null) does not serve event
// modules.
bool RunsAsAudio(const TSModul& module, const TypeRoutines* row);

// Ladder and Ladder FM by variant bit and mode, from the two types' rows.
AudioRoutine ChoosePolyLadderRoutine(const TSModul& module);
AudioRoutine ChooseMonoLadderRoutine(const TSModul& module);

// Audio Table (type 208), from its row.
AudioRoutine ChoosePolyTableRoutine(const TSModul& module);
AudioRoutine ChooseMonoTableRoutine(const TSModul& module);

// The sample-memory modules' audio routines (the rows marked sampleMemory), asked before the type
// choosers; null for any other type.
AudioRoutine ChoosePolySamplingRoutine(const TSModul& module);
AudioRoutine ChooseMonoSamplingRoutine(const TSModul& module);

// The value copy (output 0 = input 0, bit for bit) that the engine enters behind a Unit Delay's
// routine and that serves Add and Multiply with one input is MonoCopy / PolyCopy, declared in
// NInputAudioRoutines.h.
