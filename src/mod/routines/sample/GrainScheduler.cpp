/*
 * Counts a memory's states only after checking its outputs.
 */
#include "GrainScheduler.h"

#include "BoundStates.h"

namespace grainscheduler {

int BindableStates(const TModuleMem* mem, int slots) {
    // Either output pointer suffices; exactly `slots` outputs pass.
    if (mem == nullptr || mem->mNumOut < slots || (mem->mpOut == nullptr && mem->mppOut == nullptr)) return 0;
    return BoundStates(*mem);
}

} // namespace grainscheduler
