// The type rows of the sample-memory modules (SampleTypeRows, gathered by ModuleRoutineTable.cpp):
// each type's audio routine is picked by the module (quality, sample map, wired inputs) through
// its family's pick, in the voice form of the row's column; the Scope and the Cloud Delay draw
// their curves (GraphCurves.h). The rows are marked as sample-memory
// rows: the sampling choosers (AudioRoutineChooser.h) serve them before the type choosers.
#pragma once

#include "ModuleRoutineTable.h"

#include <span>

std::span<const TypeRoutines> SampleTypeRows();
// The event rows of the sample-memory inputs (samplers, grain players, Grain Cloud, Cloud Delay,
// Scope, Multiplex position), served ahead of the dispatchers (kSamplingListed) with one routine
// for both voice forms; the tape deck's rows are TapeDeck::TapeDeckEventRows().
std::span<const EventRoutines> SampleEventRows();
