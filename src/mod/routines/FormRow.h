// The row of a module type whose audio routines are the monophonic and polyphonic forms of one
// per-voice step (VoiceAccess.h), for the family folders' type rows.
#pragma once

#include "ModuleRoutineTable.h"
#include "VoiceAccess.h"

// The kernel column of a step's row: none, unless the family specialises it for the step, before
// its rows, with the pick of the step's vector kernel (routines/kernels), e.g.
//     template <> inline constexpr KernelPick kKernelOf<Sawtooth> = &PickSawtoothKernel;
template <class Kernel> inline constexpr KernelPick kKernelOf = nullptr;

template <class Kernel> constexpr TypeRoutines FormRow(int typeId) {
    TypeRoutines row;
    row.typeId = typeId;
    row.kernel.pick = kKernelOf<Kernel>;
    row.poly.routine = &PolyForm<Kernel>;
    row.mono.routine = &MonoForm<Kernel>;
    return row;
}
