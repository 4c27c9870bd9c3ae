#include "RampRoutines.h"

#include "ControlState.h"
#include "ModuleTypeId.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Added to the sync input so that an input of exactly 0.0 counts as negative: the negative of the
// smallest normal float.
constexpr float kSyncOffset = -1.1754944e-38f;
// Half a cycle of a Hi-Res accumulator: the largest increment per frame either way.
constexpr std::int64_t kHalfCycle = std::int64_t{1} << 47;

// F x rate factor, limited to half a cycle either way; NaN goes back half a cycle.
template <class V> double Increment(const V& v, const TModuleMem& mem) {
    const double inc = static_cast<double>(v.In(0)) * static_cast<double>(mem.mRateFactor);
    return inc >= -0.5 ? (inc <= 0.5 ? inc : 0.5) : -0.5;
}

// The sync value of this frame and whether the sync fires: it fires when neither this value nor the
// stored one (the negated previous value) is negative, that is when Snc rose above 0.0.
struct Sync {
    float s;
    bool fires;
};
template <class V> Sync SyncOf(const V& v) {
    const float s = v.In(2) + kSyncOffset;
    return {s, !std::signbit(s) && !std::signbit(v[RampSlots::kSyncMemory])};
}

// Brings the phase into [0, 1), stores it and outputs A x phase. A phase that is not a number
// (an infinite or NaN Ph) restarts at 0.0.
template <class V> void WrapAndOutput(const V& v, double phase) {
    if (!(phase >= 0.0))
        phase = phase + 1.0 - std::trunc(phase);
    else if (phase >= 1.0)
        phase -= std::trunc(phase);
    if (std::isnan(phase)) phase = 0.0;
    v[RampSlots::kPhase] = static_cast<float>(phase);
    v[RampSlots::kOut] = static_cast<float>(static_cast<double>(v.In(1)) * phase);
}

struct RampStandard {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const double inc = Increment(v, mem);
        const Sync sync = SyncOf(v);
        const double from =
            sync.fires ? static_cast<double>(v.In(3)) : static_cast<double>(v[RampSlots::kPhase]);
        v[RampSlots::kSyncMemory] = -sync.s;
        WrapAndOutput(v, from + inc);
    }
};

struct RampAntiAliasedSync {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const double inc = Increment(v, mem);
        const Sync sync = SyncOf(v);
        double phase = static_cast<double>(v[RampSlots::kPhase]) + inc;
        if (!sync.fires) {
            v[RampSlots::kSyncMemory] = -sync.s;
        } else if (std::bit_cast<std::uint32_t>(sync.s) != 0) {
            // The part of the frame after the crossing: s / (s + p), p the stored (negated previous)
            // value; an infinite or NaN sync value counts the whole frame.
            const double s = sync.s;
            double f = s / (s + static_cast<double>(v[RampSlots::kSyncMemory]));
            if (!(f >= 0.0 && f <= 1.0)) f = 1.0;
            phase = static_cast<double>(v.In(3)) + inc + inc * f;
            v[RampSlots::kSyncMemory] = -sync.s;
        }
        // A sync value of exactly +0.0 keeps the stored value and the running phase.
        WrapAndOutput(v, phase);
    }
};

struct RampHiRes {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const Sync sync = SyncOf(v);
        v[RampSlots::kSyncMemory] = -sync.s;
        const int voice = v.Voice();
        if (mem.mpModule == nullptr || mem.mOwner.rampTable == nullptr || voice >= kRampAccumulators) {
            v[RampSlots::kOut] = 0.0f;
            return;
        }
        std::uint8_t* slot = mem.mOwner.rampTable + static_cast<std::size_t>(voice) * sizeof(std::uint64_t);
        std::int64_t k =
            SaturatingInt64(static_cast<double>(mem.mOwner.rampRate) * static_cast<double>(v.In(0)));
        k = k < -kHalfCycle ? -kHalfCycle : (k > kHalfCycle ? kHalfCycle : k);
        // Unsigned arithmetic: the accumulator wraps around, only its low 48 bits are the phase.
        std::uint64_t acc;
        std::memcpy(&acc, slot, sizeof acc);
        if (sync.fires)
            acc = static_cast<std::uint64_t>(k) +
                  static_cast<std::uint64_t>(SaturatingInt64(static_cast<double>(v.In(3)) * kRampCycle));
        else
            acc += static_cast<std::uint64_t>(k);
        std::memcpy(slot, &acc, sizeof acc);
        const auto phase = static_cast<std::uint32_t>(acc >> 16);
        v[RampSlots::kOut] =
            static_cast<float>(static_cast<double>(phase) * 0x1p-32 * static_cast<double>(v.In(1)));
    }
};

template <class Kernel> AudioRoutine FormOf(bool poly) {
    return poly ? &PolyForm<Kernel> : &MonoForm<Kernel>;
}

// The routine of a mode; modes 2 and 3 run the same.
AudioRoutine RampRoutine(int mode, bool poly) {
    switch (mode & 3) {
    case 0:
        return FormOf<RampStandard>(poly);
    case 1:
        return FormOf<RampAntiAliasedSync>(poly);
    default:
        return FormOf<RampHiRes>(poly);
    }
}

constexpr TypeRoutines RampRow() {
    TypeRoutines row;
    row.typeId = MT_RampOsc;
    row.poly.pick = &PickPolyRamp;
    row.mono.pick = &PickMonoRamp;
    return row;
}

constexpr TypeRoutines kRampRows[] = {RampRow()};

} // namespace

std::span<const TypeRoutines> RampTypeRows() {
    return kRampRows;
}

AudioRoutine MonoRampRoutine(int mode) {
    return RampRoutine(mode, false);
}

AudioRoutine PolyRampRoutine(int mode) {
    return RampRoutine(mode, true);
}

std::int64_t SaturatingInt64(double x) {
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (std::isnan(x)) return 0;
    if (x >= kLimit) return INT64_MAX;
    if (x < -kLimit) return INT64_MIN;
    return static_cast<std::int64_t>(x);
}
