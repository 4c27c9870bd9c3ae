// The number of voice records a sample-memory module binds in its memory.
#pragma once

#include "TModuleMem.h"

// One record for a memory of one-voice outputs; otherwise every voice of the whole groups (the
// padding voices of the last group too), or the single voice of a one-voice layout.
inline int BoundStates(const TModuleMem& mem) {
    if (mem.mpOut != nullptr) return 1;
    return mem.mNumVoices > 1 ? mem.mNumGroups * kVoiceGroupSize : mem.mNumVoices;
}
