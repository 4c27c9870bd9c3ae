// The grain pool of a grain-cloud voice: a fixed number of grain records in one chain through
// their next/previous links. The chain begins with the active grains, from the head, ordered by
// event time (earliest first); the first free record follows them, and the records from there to
// the end of the chain are free. There is always at least one active grain (normally the pending
// start). Independently the active grains form an age list, oldest to newest, in the order in
// which their starts were scheduled. A retired record goes to the front of the free part, so the
// records in use stay the lowest ones: the high-water mark, one above the highest record ever taken,
// bounds every active grain's index.
//
// Written once over a voice accessor V (v[slot] is the voice's cell of a slot) and a layout L that
// names the header slots and the grain fields. Links are grain indices (int32), kNone at the ends.
#pragma once

#include "VoiceAccess.h"

#include <cstdint>

namespace grainpool {

inline constexpr std::int32_t kNone = -1;

// The common part of a grain record, at these offsets from the grain's first slot.
enum GrainField : int {
    mEventTime = 0,     // int32: clock of the grain's next event
    gNextEvent = 1,     // int32: 0 end, 1 start, 2 end of attack, 3 end of sustain
    mStage = 2,         // int32: 0 silent, 1 attack, 2 sustain, 3 decay, 4 release (stolen)
    gNext = 3,          // int32: time list
    gPrev = 4,          //
    mNewer = 5,         // int32: age list
    mOlder = 6,         //
    mAttackStep = 7,    // envelope phase step in the attack: 4096 / (1 + attack length)
    mDecayStep = 8,     // in decay and release
    mEnvPhase = 9,      // envelope table phase
    mAttackLen = 10,    // lengths in output samples
    mSustainLen = 11,   //
    mDecayLen = 12,     //
    mSlide = 13,        // change of the read speed per output sample
    mEnvGainL = 14,     // gains of the current sample: gain times envelope
    mEnvGainR = 15,     //
    mReleaseLevel = 16, // envelope level from which a stolen grain fades out
    gGainL = 17,        // amplitude times pan law
    gGainR = 18,        //
    gDirection = 19,    // int32: +1 forward, -1 backward
    kCommonFields = 20,
};

template <class L> struct Pool {
    static constexpr int Slot(std::int32_t grain, int field) {
        return L::kGrains + grain * L::kStride + field;
    }

    template <class V> static std::int32_t Get(const V& v, std::int32_t grain, int field) {
        return IntOf(v[Slot(grain, field)]);
    }
    template <class V> static void Set(const V& v, std::int32_t grain, int field, std::int32_t value) {
        SetInt(v[Slot(grain, field)], value);
    }
    template <class V> static std::int32_t Head(const V& v) { return IntOf(v[L::kHead]); }
    template <class V> static std::int32_t FirstFree(const V& v) { return IntOf(v[L::kFirstFree]); }

    // Links every record into one chain in index order; record 0 is the only active grain.
    template <class V> static void Reset(const V& v) {
        for (std::int32_t k = 0; k < L::kCount; ++k) {
            Set(v, k, gNext, k + 1 < L::kCount ? k + 1 : kNone);
            Set(v, k, gPrev, k > 0 ? k - 1 : kNone);
            Set(v, k, mNewer, kNone);
            Set(v, k, mOlder, kNone);
        }
        SetInt(v[L::kHead], 0);
        SetInt(v[L::kFirstFree], 1);
        SetInt(v[L::kActive], 1);
        SetInt(v[L::kOldest], 0);
        SetInt(v[L::kNewest], 0);
        SetInt(v[L::kHighWater], 1);
    }

    // Takes g out of the time list.
    template <class V> static void Unlink(const V& v, std::int32_t g) {
        const std::int32_t prev = Get(v, g, gPrev), next = Get(v, g, gNext);
        if (prev != kNone)
            Set(v, prev, gNext, next);
        else
            SetInt(v[L::kHead], next);
        if (next != kNone) Set(v, next, gPrev, prev);
        Set(v, g, gPrev, kNone);
        Set(v, g, gNext, kNone);
    }

    // Links g between p's previous record and p (p is in the chain; g is not).
    template <class V> static void InsertBefore(const V& v, std::int32_t g, std::int32_t p) {
        const std::int32_t prev = p != kNone ? Get(v, p, gPrev) : kNone;
        Set(v, g, gNext, p);
        Set(v, g, gPrev, prev);
        if (p != kNone) Set(v, p, gPrev, g);
        if (prev != kNone)
            Set(v, prev, gNext, g);
        else
            SetInt(v[L::kHead], g);
    }

    // The head goes behind every active grain with an earlier time and before the first with an
    // equal or later one.
    template <class V> static void SortHead(const V& v) {
        const std::int32_t h = Head(v);
        const std::int32_t n = Get(v, h, gNext);
        const std::int32_t free = FirstFree(v);
        const std::int32_t t = Get(v, h, mEventTime);
        if (n == free || n == kNone || t <= Get(v, n, mEventTime)) return;
        std::int32_t p = n;
        while (p != free && p != kNone && t > Get(v, p, mEventTime))
            p = Get(v, p, gNext);
        Unlink(v, h);
        if (p == kNone) {
            // Only when the chain ends with active grains (no free record): append.
            std::int32_t last = Head(v);
            while (Get(v, last, gNext) != kNone)
                last = Get(v, last, gNext);
            Set(v, last, gNext, h);
            Set(v, h, gPrev, last);
            return;
        }
        InsertBefore(v, h, p);
    }

    template <class V> static void MoveToHeadAndSort(const V& v, std::int32_t g) {
        if (g != Head(v)) {
            Unlink(v, g);
            InsertBefore(v, g, Head(v));
        }
        SortHead(v);
    }

    template <class V> static void RemoveFromAgeList(const V& v, std::int32_t g) {
        const std::int32_t older = Get(v, g, mOlder), newer = Get(v, g, mNewer);
        if (older != kNone)
            Set(v, older, mNewer, newer);
        else
            SetInt(v[L::kOldest], newer);
        if (newer != kNone)
            Set(v, newer, mOlder, older);
        else
            SetInt(v[L::kNewest], older);
        Set(v, g, mOlder, kNone);
        Set(v, g, mNewer, kNone);
    }

    template <class V> static void AppendToAgeList(const V& v, std::int32_t g) {
        const std::int32_t newest = IntOf(v[L::kNewest]);
        Set(v, g, mOlder, newest);
        Set(v, g, mNewer, kNone);
        if (newest != kNone)
            Set(v, newest, mNewer, g);
        else
            SetInt(v[L::kOldest], g);
        SetInt(v[L::kNewest], g);
    }

    // The head becomes the first free record (never the last active grain).
    template <class V> static void RetireHead(const V& v) {
        if (IntOf(v[L::kActive]) <= 1) return;
        SetInt(v[L::kActive], IntOf(v[L::kActive]) - 1);
        const std::int32_t h = Head(v);
        Unlink(v, h);
        const std::int32_t free = FirstFree(v);
        if (free != kNone) {
            InsertBefore(v, h, free);
        } else {
            std::int32_t last = Head(v);
            while (Get(v, last, gNext) != kNone)
                last = Get(v, last, gNext);
            Set(v, last, gNext, h);
            Set(v, h, gPrev, last);
        }
        SetInt(v[L::kFirstFree], h);
        RemoveFromAgeList(v, h);
    }

    // A free record becomes the new head and the newest of the age list; kNone when none is left.
    template <class V> static std::int32_t TakeFree(const V& v) {
        const std::int32_t g = FirstFree(v);
        if (g == kNone) return kNone;
        SetInt(v[L::kFirstFree], Get(v, g, gNext));
        SetInt(v[L::kActive], IntOf(v[L::kActive]) + 1);
        Unlink(v, g);
        InsertBefore(v, g, Head(v));
        AppendToAgeList(v, g);
        if (g >= IntOf(v[L::kHighWater])) SetInt(v[L::kHighWater], g + 1);
        return g;
    }
};

} // namespace grainpool
