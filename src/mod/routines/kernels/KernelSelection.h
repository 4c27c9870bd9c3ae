// The selectors of the vector kernels: a polyphonic module's kernel in each of its four forms,
// from the kernel column of its type's row in the module routine table (ModuleRoutineTable.h).
// Every selector holds the same decision; null means no kernel, and the engine then runs the
// module's plain audio routine. Only type ids 110 to 520 have kernels.
//
// The model's routine chooser (ModuleRoutineChooser.h) answers the engine with these; the engine
// passes the forms the processing chain calls through its kernel patcher.
#pragma once

#include "ModuleRoutineTable.h"

class TSModul;

namespace kernels {

inline constexpr int kFirstKernelType = 110;
inline constexpr int kLastKernelType = 520;

// The forms of the module's kernel, or null.
const KernelForms* KernelFormsOf(const TSModul& module);

// A kernel steps over groups of four voices: false for a module whose memory is laid out in groups
// of one voice (an engine without the kernels), which then gets none.
bool HasKernelLayout(const TSModul& module);

// One form of the kernel that `Of` finds for the module; null when it finds none. Every family of
// selectors (polyphonic, sampling) is this with its own lookup.
template <const KernelForms* (*Of)(const TSModul&), VectorKernel KernelForms::*Form>
AudioRoutine SelectKernelForm(const TSModul& module) {
    if (!HasKernelLayout(module)) return nullptr;
    const KernelForms* forms = Of(module);
    return forms != nullptr ? forms->*Form : nullptr;
}

AudioRoutine SelectPolyphonCalcKernel(const TSModul& module);
AudioRoutine SelectPolyphon2thru4Kernel(const TSModul& module);
AudioRoutine SelectPolyphon5thru8Kernel(const TSModul& module);
AudioRoutine SelectPolyphonKernel(const TSModul& module);

} // namespace kernels
