// The voice records a sample-memory module binds in its memory: how many, and one voice of them.
#pragma once

#include "TModuleMem.h"
#include "VoiceAccess.h"

// One record for a memory of one-voice outputs; otherwise every voice of the whole groups (the
// padding voices of the last group too), or the single voice of a one-voice layout.
inline int BoundStates(const TModuleMem& mem) {
    if (mem.mpOut != nullptr) return 1;
    return mem.mNumVoices > 1 ? mem.VoiceStride() : mem.mNumVoices;
}

// One voice of a record while the module binds it. The padding voices of the last group are bound
// too; they send nothing.
struct BindCells {
    TModuleMem& mem;
    int voice;
    float& operator[](int slot) const {
        return mem.mpOut != nullptr ? mem.mpOut[slot] : mem.mppOut[slot][voice];
    }
    void Send(int slot, int list, float value) const {
        if (mem.mpOut != nullptr || voice < mem.mNumVoices)
            EventVoice(&mem, voice, slot + 1).Send(slot, list, value);
        else
            (*this)[slot] = value;
    }
};
