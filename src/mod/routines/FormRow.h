// The row of a module type whose audio routines are the monophonic and polyphonic forms of one
// per-voice step (VoiceAccess.h), for the family folders' type rows.
#pragma once

#include "ModuleRoutineTable.h"
#include "VoiceAccess.h"

template <class Kernel> constexpr TypeRoutines FormRow(int typeId) {
    TypeRoutines row;
    row.typeId = typeId;
    row.poly.routine = &PolyForm<Kernel>;
    row.mono.routine = &MonoForm<Kernel>;
    return row;
}
