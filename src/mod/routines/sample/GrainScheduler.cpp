#include "GrainScheduler.h"

#include "TSModul.h"

namespace grainscheduler {

int BindableStates(const TSModul& module, int slots) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr || mem->mNumOut < slots || (mem->mpOut == nullptr && mem->mppOut == nullptr)) return 0;
    return mem->mpOut != nullptr ? 1 : module.CountVoiceStates();
}

} // namespace grainscheduler
