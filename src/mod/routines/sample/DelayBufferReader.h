// How a delay module's voice reaches its ring in the module's delay buffer (IDelayBuffer).
#pragma once

#include "TModuleMem.h"

#include <cstdint>

class TSModul;

// A block of zero frames that a voice without a ring refers to, so that its ring is empty but its
// reference is never null. Nothing writes it.
extern const float SilentBuffer[16];

// The ring of one voice: frame 0 and the number of frames. Without a ring for the voice (no buffer,
// or the buffer has none for it) `mBufStart` is SilentBuffer and `mFrames` 0.
struct DelayBufferReader {
    float* mBufStart = nullptr;
    std::int32_t mFrames = 0;

    // The ring of `voice` of the module's delay buffer.
    static DelayBufferReader Bind(const TSModul& module, int voice);
    bool HasRing() const { return mFrames > 0; }
};

// The cells of one voice of a delay module's memory, as the binding of its states sees them: the
// values themselves in a one-voice memory, the voice's cell of each slot otherwise.
struct VoiceCells {
    TModuleMem& mem;
    int voice;
    float& operator[](int slot) const {
        return mem.mpOut != nullptr ? mem.mpOut[slot] : mem.mppOut[slot][voice];
    }
};
