// The graph routines: the curves that the panels' graph views draw for envelopes, filters and
// equalisers and the Cloud Delay's ring, one value per pixel column. They run on the UI thread,
// read the voice memory only (no lock, no allocation) and are never put into a processing chain.
//
// Point i of `count` stands at x = i / count; values[i] is its height above the bottom edge in
// pixels (0 the bottom, height - 1 the top), unclipped, or kNoPoint for a column without a curve.
// A polyphonic routine shows the voice its instrument played last, a monophonic one its only
// voice. A count of 0 or less writes nothing.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

struct TModuleMem;

// A column without a curve: the largest finite float.
inline constexpr float kNoPoint = 3.4028235e38f;

// Writes nothing: the view's values stay as they were (the shapers).
void EmptyGraphRoutine(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height);

// The curve of a module type in both libraries. A plain filter type and its FM type share the
// plain type's routine, which tells them apart by the memory's type.
template <int Type> void PolyCurve(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height);
template <int Type> void MonoCurve(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height);

// A family's type row with its graph columns filled.
template <int Type> constexpr TypeRoutines WithCurve(TypeRoutines row) {
    row.polyGraph = &PolyCurve<Type>;
    row.monoGraph = &MonoCurve<Type>;
    return row;
}
constexpr TypeRoutines WithEmptyCurve(TypeRoutines row) {
    row.polyGraph = &EmptyGraphRoutine;
    row.monoGraph = &EmptyGraphRoutine;
    return row;
}

// The rows of the types whose only routines are graph routines (the control shapers). The Scope's
// and the Cloud Delay's curves stand in their sample-memory rows (routines/sample/SampleRows.cpp).
std::span<const TypeRoutines> GraphTypeRows();
