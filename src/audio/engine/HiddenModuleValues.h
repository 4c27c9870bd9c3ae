// Where the blocks exchange values with the hidden input and output modules: output k of a voice
// memory for voice 0, and what its input k reads for voice 0.
#pragma once

#include "TModuleMem.h"

inline float* OutputSlot(TModuleMem* mem, int k) {
    if (mem == nullptr || k < 0 || k >= mem->mNumOut) return nullptr;
    if (mem->mNumVoices > 1) return mem->mppOut != nullptr ? mem->mppOut[k] : nullptr;
    return mem->mpOut != nullptr ? mem->mpOut + k : nullptr;
}

inline float InputValue(const TModuleMem* mem, int k) {
    if (mem == nullptr || k < 0 || k >= mem->mNumInputs || mem->mppInputs == nullptr ||
        mem->mppInputs[k] == nullptr)
        return 0.0f;
    return mem->mppInputs[k][0];
}
