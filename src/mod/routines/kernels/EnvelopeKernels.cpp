#include "EnvelopeKernels.h"

#include "EnvelopeState.h"
#include "EventForwarding.h"
#include "KernelFrame.h"
#include "LaneOps.h"

#include <cstring>

namespace {

using lanes::AsFloats;
using lanes::Select;
using lanes::Splat;
using lanes::Words;

// The float of array `slot` at lane k of the group.
float& At(const Lanes& l, int slot, int k) {
    return l.mem.mppOut[slot][l.offset + static_cast<std::size_t>(k)];
}

// Sends the value held in array `slot` at lane k through the event output, to the same voice of
// every target (with the forwarding's loop, depth and mute guards).
void SendLane(const Lanes& l, int slot, int k) {
    ForwardEvent(&l.mem, kEnvelopeEventList, l.FirstVoice() + k, &At(l, slot, k));
}

// The integer 1 in each lane.
__m128 IntOnes() {
    return AsFloats(_mm_set1_epi32(1));
}

// The rising edges of Trig (input 0) among the lanes of `eligible`: `start` the lanes that rise
// now, `flags` the new trigger words (1 where Trig is above 0.0, 0 elsewhere).
struct Edges {
    __m128 start;
    __m128 flags;
};
Edges RisingEdgesOf(const Lanes& l, int flagSlot, __m128 high) {
    const __m128 wasLow = AsFloats(_mm_cmpeq_epi32(Words(l.Get(flagSlot)), _mm_setzero_si128()));
    return {_mm_and_ps(high, wasLow), AsFloats(_mm_srli_epi32(Words(high), 31))};
}
__m128 TriggerHigh(const Lanes& l) {
    return _mm_cmpgt_ps(l.In(0), _mm_setzero_ps());
}
Edges RisingEdges(const Lanes& l, int flagSlot, __m128 eligible) {
    return RisingEdgesOf(l, flagSlot, _mm_and_ps(eligible, TriggerHigh(l)));
}
// Every lane may start.
Edges RisingEdges(const Lanes& l, int flagSlot) {
    return RisingEdgesOf(l, flagSlot, TriggerHigh(l));
}

// A countdown word: running lanes (above 0) count down by one.
struct Count {
    __m128 running; // the lanes that were above 0
    __m128 next;    // the words counted down
};
Count CountedDown(__m128i count) {
    const __m128i running = _mm_cmpgt_epi32(count, _mm_setzero_si128());
    return {AsFloats(running), AsFloats(_mm_add_epi32(count, running))};
}
Count CountedDown(const Lanes& l, int slot) {
    return CountedDown(Words(l.Get(slot)));
}
// Counts the words of `slot` down; answers the running lanes.
__m128 CountDown(const Lanes& l, int slot) {
    const Count c = CountedDown(l, slot);
    l.Set(slot, c.next);
    return c.running;
}

// --- Trigger envelopes

// H (262). A start sets the countdown to the hold length, Out to A and sends it, and ends the frame
// for the lanes after it and the later groups: of voices that rise together, one starts per frame,
// the lowest first. Lanes beyond the voice count never start. Otherwise every running countdown
// counts down, and one that runs out sets Out to 0.0 and sends it.
struct HKernel {
    // The frame of a group that neither starts nor ends a hold: the trigger words and the countdown.
    static bool Quiet(const Lanes& l) {
        using namespace HoldEnvSlot;
        const __m128 real = l.RealVoices();
        const Edges e = RisingEdges(l, kTriggerHigh, real);
        const __m128i before = Words(l.Get(kCountdown));
        const __m128 ends = _mm_and_ps(real, AsFloats(_mm_cmpeq_epi32(before, _mm_set1_epi32(1))));
        if (_mm_movemask_ps(_mm_or_ps(e.start, ends)) != 0) return false;
        l.Set(kTriggerHigh, e.flags);
        l.Set(kCountdown, CountedDown(before).next);
        return true;
    }
    static bool Step(const Lanes& l) {
        using namespace HoldEnvSlot;
        const Edges e = RisingEdges(l, kTriggerHigh, l.RealVoices());
        const int starts = _mm_movemask_ps(e.start);
        if (starts != 0) {
            const int k = __builtin_ctz(static_cast<unsigned>(starts));
            // The lanes up to the starting one take their new trigger words; the later ones keep theirs.
            const __m128 visited =
                _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(k + 1)));
            l.Set(kTriggerHigh, Select(visited, l.Get(kTriggerHigh), e.flags));
            std::memcpy(&At(l, kCountdown, k), &At(l, kHoldLength, k), sizeof(float));
            At(l, kOut, k) = l.mem.mppInputs[1][l.offset + static_cast<std::size_t>(k)];
            SendLane(l, kOut, k);
            return false;
        }
        l.Set(kTriggerHigh, e.flags);
        const __m128i before = Words(l.Get(kCountdown));
        CountDown(l, kCountdown);
        const __m128 ends = _mm_and_ps(l.RealVoices(), AsFloats(_mm_cmpeq_epi32(before, _mm_set1_epi32(1))));
        const int endMask = _mm_movemask_ps(ends);
        if (endMask != 0) {
            for (int k = 0; k < 4; ++k) {
                if ((endMask & (1 << k)) == 0) continue;
                At(l, kOut, k) = 0.0f;
                SendLane(l, kOut, k);
            }
        }
        return true;
    }
};

// HR (263). A running countdown holds the level, a finished one lets it fall by the release
// factor; a start sets the level to 1.0 and the countdown to the hold length. Out = level A.
struct HRKernel {
    static void Step(const Lanes& l) {
        using namespace HoldReleaseEnvSlot;
        const Count count = CountedDown(l, kCountdown);
        const __m128 level = l.Get(kLevel);
        __m128 next = Select(count.running, _mm_mul_ps(level, l.Get(kRelease)), level);
        const Edges e = RisingEdges(l, kTriggerHigh);
        l.Set(kTriggerHigh, e.flags);
        next = Select(e.start, next, Splat<1.0f>());
        l.Set(kCountdown, Select(e.start, count.next, l.Get(kHoldLength)));
        l.Set(kLevel, next);
        l.Set(kOut, _mm_mul_ps(next, l.In(1)));
    }
};

// D (264). The level falls by the decay factor; a start sets it to 1.0. Out = level A.
struct DKernel {
    static void Step(const Lanes& l) {
        using namespace DecayEnvSlot;
        __m128 level = _mm_mul_ps(l.Get(kLevel), l.Get(kDecay));
        const Edges e = RisingEdges(l, kTriggerHigh);
        l.Set(kTriggerHigh, e.flags);
        level = Select(e.start, level, Splat<1.0f>());
        l.Set(kLevel, level);
        l.Set(kOut, _mm_mul_ps(level, l.In(1)));
    }
};

// AD (269). A start sets the attack running from the present level; the attack adds its step and
// ends at 1.0, after which the level falls by the decay factor. Out = level A.
struct ADKernel {
    static void Step(const Lanes& l) {
        using namespace AttackDecayEnvSlot;
        const Edges e = RisingEdges(l, kTriggerHigh);
        l.Set(kTriggerHigh, e.flags);
        const __m128 running = Select(e.start, l.Get(kAttackRunning), IntOnes());
        const __m128 decaying = AsFloats(_mm_cmpeq_epi32(Words(running), _mm_setzero_si128()));
        const __m128 level = l.Get(kLevel);
        __m128 next =
            Select(decaying, _mm_add_ps(level, l.Get(kAttackStep)), _mm_mul_ps(level, l.Get(kDecay)));
        const __m128 top = _mm_cmpgt_ps(next, Splat<1.0f>());
        next = _mm_min_ps(Splat<1.0f>(), next); // 1.0 where above it, a NaN kept
        l.Set(kAttackRunning, _mm_andnot_ps(top, running));
        l.Set(kLevel, next);
        l.Set(kOut, _mm_mul_ps(next, l.In(1)));
    }
};

// --- Gate envelopes

// DR (265): Out falls by the running factor.
struct DRKernel {
    static void Step(const Lanes& l) {
        l.Set(StageEnvSlot::kOut, _mm_mul_ps(l.Get(StageEnvSlot::kOut), l.Get(GateEnvSlot::kSegmentFactor)));
    }
};

// DSR (266): the falling part falls by the running factor; Out = falling part + sustain offset.
struct DSRKernel {
    static void Step(const Lanes& l) {
        using namespace GateEnvSlot;
        const __m128 falling = _mm_mul_ps(l.Get(kSegmentLevel), l.Get(kSegmentFactor));
        l.Set(kSegmentLevel, falling);
        l.Set(StageEnvSlot::kOut, _mm_add_ps(falling, l.Get(kSegmentTarget)));
    }
};

// AR and ADR (270, 271), ADSR (272, `Sustain`): while the ramp has not passed the peak it climbs
// by the attack step and the falling part holds; after that the falling part falls by the running
// factor. Out is the smaller of the ramp and the falling part (ADSR: plus the sustain offset).
template <bool Sustain> struct AttackRampKernel {
    static void Step(const Lanes& l) {
        using namespace GateEnvSlot;
        const __m128 ramp = l.Get(kSegmentOrigin);
        const __m128 rising = _mm_cmple_ps(ramp, l.Get(StageEnvSlot::kPeak));
        const __m128 climbed = _mm_add_ps(ramp, _mm_and_ps(rising, l.Get(StageEnvSlot::kAttackIncrement)));
        l.Set(kSegmentOrigin, climbed);
        const __m128 factor = Select(rising, l.Get(kSegmentFactor), Splat<1.0f>());
        const __m128 falling = _mm_mul_ps(factor, l.Get(kSegmentLevel));
        l.Set(kSegmentLevel, falling);
        const __m128 upper = Sustain ? _mm_add_ps(falling, l.Get(kSegmentTarget)) : falling;
        // The ramp where it is below the falling part, else the falling part (a NaN in either too).
        l.Set(StageEnvSlot::kOut, _mm_min_ps(climbed, upper));
    }
};
using ADRKernel = AttackRampKernel<false>;
using ADSRKernel = AttackRampKernel<true>;

} // namespace

const KernelForms* HKernelForms() {
    return &kKernelForms<HKernel>;
}
const KernelForms* HRKernelForms() {
    return &kKernelForms<HRKernel>;
}
const KernelForms* DKernelForms() {
    return &kKernelForms<DKernel>;
}
const KernelForms* ADKernelForms() {
    return &kKernelForms<ADKernel>;
}
const KernelForms* DRKernelForms() {
    return &kKernelForms<DRKernel>;
}
const KernelForms* DSRKernelForms() {
    return &kKernelForms<DSRKernel>;
}
const KernelForms* ADRKernelForms() {
    return &kKernelForms<ADRKernel>;
}
const KernelForms* ADSRKernelForms() {
    return &kKernelForms<ADSRKernel>;
}

const KernelForms* PickHKernel(const TSModul&) {
    return HKernelForms();
}
const KernelForms* PickHRKernel(const TSModul&) {
    return HRKernelForms();
}
const KernelForms* PickDKernel(const TSModul&) {
    return DKernelForms();
}
const KernelForms* PickADKernel(const TSModul&) {
    return ADKernelForms();
}
const KernelForms* PickDRKernel(const TSModul&) {
    return DRKernelForms();
}
const KernelForms* PickDSRKernel(const TSModul&) {
    return DSRKernelForms();
}
const KernelForms* PickADRKernel(const TSModul&) {
    return ADRKernelForms();
}
const KernelForms* PickADSRKernel(const TSModul&) {
    return ADSRKernelForms();
}
