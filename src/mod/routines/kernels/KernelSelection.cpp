#include "KernelSelection.h"

#include "TSModul.h"

namespace kernels {

const KernelForms* KernelFormsOf(const TSModul& module) {
    const int type = module.mType;
    if (type < kFirstKernelType || type > kLastKernelType) return nullptr;
    const TypeRoutines* row = FindTypeRoutines(type);
    if (row == nullptr) return nullptr;
    return row->kernel.pick != nullptr ? row->kernel.pick(module) : row->kernel.forms;
}

AudioRoutine SelectPolyphonCalcKernel(const TSModul& module) {
    const KernelForms* forms = KernelFormsOf(module);
    return forms != nullptr ? forms->calc : nullptr;
}

AudioRoutine SelectPolyphon2thru4Kernel(const TSModul& module) {
    const KernelForms* forms = KernelFormsOf(module);
    return forms != nullptr ? forms->upTo4 : nullptr;
}

AudioRoutine SelectPolyphon5thru8Kernel(const TSModul& module) {
    const KernelForms* forms = KernelFormsOf(module);
    return forms != nullptr ? forms->upTo8 : nullptr;
}

AudioRoutine SelectPolyphonKernel(const TSModul& module) {
    const KernelForms* forms = KernelFormsOf(module);
    return forms != nullptr ? forms->any : nullptr;
}

} // namespace kernels
