// How the state records of the modules with a delay buffer (the delays and the Scope) reach their
// voice's ring: a reader of four cells at a base slot of the record, in the record's one-cell-per-
// field layout (structure of arrays for several voices).
//
//   base + 0/1  the ring's frame 0 (a 64-bit reference in two cells)
//   base + 2    the ring's frames (int32): the ring's end, as a frame index
//   base + 3    frames per millisecond (the module's rate factor)
// A reader bound with a writer adds
//   base + 4    the read cursor (int32 frame), frame 0 when bound
//   base + 8    the record slot that holds the owner's write position (int32)
//
// Without a ring for the voice (no buffer, or no ring for that voice) the reader addresses
// SilentBuffer with 0 frames: the ring is empty, and nothing may be written to it.
#pragma once

#include "IDelayBuffer.h"
#include "VoiceAccess.h"

#include <cstdint>

class TSModul;

// Zero frames that a reader without ring addresses; the ring start lies kGuardFrames into it, so
// that an interpolating read on either side stays inside.
extern const float SilentBuffer[2 * IDelayBuffer::kGuardFrames + 2];

// A voice's ring as the module's delay buffer has it.
struct DelayRing {
    float* start;
    std::int32_t frames;
};

// The ring of a voice of the module's delay buffer, or the empty ring at SilentBuffer.
DelayRing VoiceRing(const TSModul& module, int voice);

struct DelayBufferReader {
    enum Cell : int { kRing = 0, kFrames = 2, kFramesPerMs = 3, kCursor = 4, kWriteSlot = 8 };
    static constexpr int kSlots = 4;
    static constexpr int kWriterSlots = 9;

    template <class V> static float* Ring(const V& v, int base) { return RefOf<float>(v, base + kRing); }
    template <class V> static std::int32_t Frames(const V& v, int base) { return IntOf(v[base + kFrames]); }
    template <class V> static float FramesPerMs(const V& v, int base) { return v[base + kFramesPerMs]; }

    template <class V> static void Bind(const V& v, int base, const DelayRing& ring, float framesPerMs) {
        SetRef(v, base + kRing, ring.start);
        SetInt(v[base + kFrames], ring.frames > 0 ? ring.frames : 0);
        v[base + kFramesPerMs] = framesPerMs;
    }
    template <class V>
    static void BindWithWriter(const V& v, int base, const DelayRing& ring, float framesPerMs,
                               int writeSlot) {
        Bind(v, base, ring, framesPerMs);
        SetInt(v[base + kCursor], 0);
        SetInt(v[base + kWriteSlot], writeSlot);
    }
};
