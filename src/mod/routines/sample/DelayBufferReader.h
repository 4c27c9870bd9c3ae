// How the modules with a delay buffer (the delays and the Scope) reach their voice's ring in the
// module's delay buffer (IDelayBuffer), and how a state record keeps that ring: four cells at a base
// slot of the record, in the record's one-cell-per-field layout (structure of arrays for several
// voices).
//
//   base + 0/1  mBufStart: the ring's frame 0 (a 64-bit reference in two cells)
//   base + 2    mBufEnd: the ring's end, as a frame index (int32: its frames)
//   base + 3    mFramesPerMs: the module's rate factor
// A reader bound with a writer adds
//   base + 4    mCursor: the read cursor (int32 frame), frame 0 when bound
//   base + 8    mWriteRef: the record slot that holds the owner's write position (int32)
// The module's buffer itself is not kept: the module reaches it whenever it binds.
#pragma once

#include "IDelayBuffer.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cstdint>

class TSModul;

// Zero frames that a voice without a ring refers to, so that its ring is empty but its reference is
// never null. The ring start lies kGuardFrames into it, so that an interpolating read on either side
// stays inside. Nothing writes it.
extern const float DelayScratch[2 * IDelayBuffer::kGuardFrames + 2];

// The ring of one voice: frame 0 and the number of frames. Without a ring for the voice (no buffer,
// or the buffer has none for it) `mBufStart` is inside DelayScratch and `mFrames` 0.
struct DelayBufferReader {
    float* mBufStart = nullptr;
    std::int32_t mFrames = 0;

    // The ring of `voice` of a module's delay buffer (none without a buffer).
    static DelayBufferReader Bind(IDelayBuffer* buffer, int voice);
    bool HasRing() const { return mFrames > 0; }

    // The reader's fields as a state record keeps them, from the record's base slot.
    struct Field {
        enum : int { mBufStart = 0, mBufEnd = 2, mFramesPerMs = 3, mCursor = 4, mWriteRef = 8 };
    };
    static constexpr int kSlots = 4;
    static constexpr int kWriterSlots = 9;

    template <class V> static float* Ring(const V& v, int base) {
        return RefOf<float>(v, base + Field::mBufStart);
    }
    template <class V> static std::int32_t Frames(const V& v, int base) {
        return IntOf(v[base + Field::mBufEnd]);
    }
    template <class V> static float FramesPerMs(const V& v, int base) {
        return v[base + Field::mFramesPerMs];
    }

    template <class V>
    static void Bind(const V& v, int base, const DelayBufferReader& ring, float framesPerMs) {
        SetRef(v, base + Field::mBufStart, ring.mBufStart);
        SetInt(v[base + Field::mBufEnd], ring.mFrames > 0 ? ring.mFrames : 0);
        v[base + Field::mFramesPerMs] = framesPerMs;
    }
    template <class V>
    static void BindWithWriter(const V& v, int base, const DelayBufferReader& ring, float framesPerMs,
                               int writeSlot) {
        Bind(v, base, ring, framesPerMs);
        SetInt(v[base + Field::mCursor], 0);
        SetInt(v[base + Field::mWriteRef], writeSlot);
    }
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
