// The segment reader of the grain players and the Beat Loop: a sample voice that plays a segment of
// its entry from `mSegStart`, with its own gains and read position. The reader's cells lie in the
// record from a first slot on (ReaderCells), numbered as a sample voice's, so that the sample
// voice's steps (entry, pitch, stop) serve it unchanged.
#pragma once

#include "GrainPlayers.h"
#include "SampleReading.h"
#include "SampleVoice.h"

#include <cstdint>

// The cells of the reader that starts at slot `base` of the voice v.
template <class V> struct ReaderCells {
    const V& v;
    int base;
    float& operator[](int slot) const { return v[base + slot]; }
};
template <class V> ReaderCells<V> ReaderAt(const V& v, int base) {
    return ReaderCells<V>{v, base};
}

struct SegmentReader {
    using S = SamplerState;
    using R = SegmentReaderFields;

    // Silent: no data, a segment of one frame, no movement, gains 0.
    template <class V> static void Reset(const V& r) {
        samplervoice::SetRef(r, S::mData, const_cast<float*>(SilentSample));
        samplervoice::SetRef(r, S::mDataR, const_cast<float*>(SilentSample));
        SetInt(r[R::mSegStart], 0);
        SetInt(r[S::mPos], 0);
        r[R::mReadPos] = 0.0f;
        SetInt(r[R::mSegLength], 1);
        r[S::mFrac] = 0.0f;
        r[S::mIncrement] = 0.0f;
        r[R::mGainL] = 0.0f;
        r[R::mGainR] = 0.0f;
    }

    // The entry, with the data references at the segment start; a segment that does not fit the
    // entry's frames becomes the whole sample from frame 0.
    template <class V> static void AssignEntry(const V& r, TAudioFileMapEntry* found) {
        EntryView e = ViewOf(found);
        SampleVoice::AssignEntry(r, e);
        if (e.entry == nullptr) {
            SetInt(r[R::mSegLength], 1);
            SetInt(r[S::mPos], 0);
            return;
        }
        const std::int64_t start = IntOf(r[R::mSegStart]);
        const std::int64_t length = IntOf(r[R::mSegLength]);
        if (start < 0 || length < 1 || start + length > e.frames) {
            SetInt(r[S::mPos], 0);
            SetInt(r[R::mSegStart], 0);
            r[R::mReadPos] = 0.0f;
            SetInt(r[R::mSegLength], e.frames);
        }
        SetChannelPointers(e, e.entry, IntOf(r[R::mSegStart]));
        samplervoice::SetRef(r, S::mData, const_cast<float*>(e.dataL));
        samplervoice::SetRef(r, S::mDataR, const_cast<float*>(e.dataR));
    }

    // Re-binding: the segment restarts at frame 0 with its length, on the entry of its own key and
    // velocity.
    template <class V> static void Bind(const V& r, const TModuleMem& mem) {
        SetInt(r[R::mSegStart], 0);
        AssignEntry(r, samplereading::Find(mem, r[R::mKey], r[R::mVelocity]));
    }

    template <class V, class W> static void CopyFrom(const V& to, const W& from) {
        for (int slot = 0; slot < R::kSlots; ++slot)
            CopyFloatBits(&to[slot], &from[slot]);
    }

    // One step of the grain players: the reader holds its last frame at the segment end.
    template <class V> static void Advance(const V& r) {
        const float p = r[R::mReadPos] + r[S::mIncrement];
        const std::int32_t i = samplervoice::SatTrunc(p);
        float f = p - static_cast<float>(i);
        if (!(f >= 0.0f && f < 1.0f)) f = 0.0f;
        r[S::mFrac] = f;
        r[R::mReadPos] = p;
        if (i >= 0 && i < IntOf(r[R::mSegLength])) {
            SetInt(r[S::mPos], i);
            return;
        }
        r[S::mIncrement] = 0.0f;
        SetInt(r[S::mPos], IntOf(r[R::mSegLength]) - 1);
    }

    // Kernel q on the left (Right false) or right channel at the reader's position.
    template <int Q, bool Right, class V> static float Read(const V& r) {
        const float* d = samplervoice::RefOf<const float>(r, Right ? S::mDataR : S::mData);
        return samplereading::Read<Q>(d, IntOf(r[S::mPos]), IntOf(r[R::mSegLength]), r[S::mFrac]);
    }

    // Output gains from the amplitude and the pan position (entry pan + Pan), equal-power-like.
    template <class V> static void SetGains(const V& r, float amp, float pan) {
        const float x = LimitTo((pan + 1.0f) * 0.5f, 0.0f, 1.0f);
        r[R::mGainL] = amp * (1.0f - x * x);
        r[R::mGainR] = amp * (1.0f - (1.0f - x) * (1.0f - x));
    }
};
