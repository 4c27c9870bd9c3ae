// gui_bench's access to the oscillators that feed the lamps and meters it times.
#pragma once

#include "TModuleMem.h"
#include "TSModul.h"

namespace displaybench {

// The output value of the slot for voice 0, once the processing update has laid the module out;
// null before.
inline float* OutputOf(TSModul& module, int slot) {
    return module.mpMem != nullptr ? module.mpMem->OutputValue(slot, 0) : nullptr;
}

} // namespace displaybench
