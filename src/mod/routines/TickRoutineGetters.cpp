/*
 * Picks a routine for a module by finding its type's row in the routine table and reading one
 * column of it. The Poly and Mono getters all go through RowFor, which answers null unless the
 * voice memory matches the form asked for, so callers need not test the layout. The Choose
 * functions select one getter by voice count and do not try the other when it answers null.
 */
#include "TickRoutineGetters.h"

#include "ModuleRoutineTable.h"
#include "TModuleMem.h"
#include "TSModul.h"

namespace {

// The row of the module when its voice memory has the layout of the library.
const TypeRoutines* RowFor(const TSModul& module, bool poly) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr) return nullptr;
    // Count and output pointer must agree, because a polyphonic routine indexes mppOut and a
    // monophonic one mpOut. Four voices with a null mppOut give no row, and neither does asking
    // for the monophonic row of that memory.
    const bool layout =
        poly ? mem->mNumVoices > 1 && mem->mppOut != nullptr : mem->mNumVoices <= 1 && mem->mpOut != nullptr;
    return layout ? FindTypeRoutines(module.mType) : nullptr;
}

// A module without voice memory does not count as one voice, so the Choose functions send it to
// the polyphonic getter, where RowFor answers null.
bool IsOneVoice(const TSModul& module) {
    return module.mpMem != nullptr && module.mpMem->mNumVoices <= 1;
}

} // namespace

TickRoutine GetPolyTickRoutine(const TSModul& module) {
    const TypeRoutines* row = RowFor(module, true);
    return row != nullptr ? row->polyTick : nullptr;
}

TickRoutine GetMonoTickRoutine(const TSModul& module) {
    const TypeRoutines* row = RowFor(module, false);
    return row != nullptr ? row->monoTick : nullptr;
}

ClockRoutine GetPolyClockRoutine(const TSModul& module) {
    const TypeRoutines* row = RowFor(module, true);
    return row != nullptr ? row->polyClock : nullptr;
}

ClockRoutine GetMonoClockRoutine(const TSModul& module) {
    const TypeRoutines* row = RowFor(module, false);
    return row != nullptr ? row->monoClock : nullptr;
}

EventRoutine GetPolyTempoRoutine(const TSModul& module) {
    const TypeRoutines* row = RowFor(module, true);
    return row != nullptr ? row->polyTempo : nullptr;
}

EventRoutine GetMonoTempoRoutine(const TSModul& module) {
    const TypeRoutines* row = RowFor(module, false);
    return row != nullptr ? row->monoTempo : nullptr;
}

GraphRoutine GetPolyGraphRoutine(const TSModul& module) {
    const TypeRoutines* row = RowFor(module, true);
    return row != nullptr ? row->polyGraph : nullptr;
}

GraphRoutine GetMonoGraphRoutine(const TSModul& module) {
    const TypeRoutines* row = RowFor(module, false);
    return row != nullptr ? row->monoGraph : nullptr;
}

TickRoutine ChooseTickRoutine(const TSModul& module) {
    return IsOneVoice(module) ? GetMonoTickRoutine(module) : GetPolyTickRoutine(module);
}

ClockRoutine ChooseClockRoutine(const TSModul& module) {
    return IsOneVoice(module) ? GetMonoClockRoutine(module) : GetPolyClockRoutine(module);
}

EventRoutine ChooseTempoRoutine(const TSModul& module) {
    return IsOneVoice(module) ? GetMonoTempoRoutine(module) : GetPolyTempoRoutine(module);
}

GraphRoutine ChooseGraphRoutine(const TSModul& module) {
    if (module.IsMuted() || module.IsInactive()) return nullptr;
    return IsOneVoice(module) ? GetMonoGraphRoutine(module) : GetPolyGraphRoutine(module);
}
