/*
 * Finds a module's kernel through its type's row and hands out one form of it; the four selectors
 * share that lookup and differ only in the member they read.
 */
#include "KernelSelection.h"

#include "TSModul.h"

namespace kernels {

const KernelForms* KernelFormsOf(const TSModul& module) {
    const int type = module.mType;
    if (type < kFirstKernelType || type > kLastKernelType) return nullptr;
    const TypeRoutines* row = FindTypeRoutines(type);
    if (row == nullptr) return nullptr;
    // A pick, where the row has one, decides alone: its null is final and forms is not tried.
    return row->kernel.pick != nullptr ? row->kernel.pick(module) : row->kernel.forms;
}

AudioRoutine SelectPolyphonCalcKernel(const TSModul& module) {
    return SelectKernelForm<&KernelFormsOf, &KernelForms::calc>(module);
}

AudioRoutine SelectPolyphon2thru4Kernel(const TSModul& module) {
    return SelectKernelForm<&KernelFormsOf, &KernelForms::upTo4>(module);
}

AudioRoutine SelectPolyphon5thru8Kernel(const TSModul& module) {
    return SelectKernelForm<&KernelFormsOf, &KernelForms::upTo8>(module);
}

// SelectKernelForm checks the memory layout first, so KernelFormsOf never runs for a module with
// one-voice groups.
AudioRoutine SelectPolyphonKernel(const TSModul& module) {
    return SelectKernelForm<&KernelFormsOf, &KernelForms::any>(module);
}

} // namespace kernels
