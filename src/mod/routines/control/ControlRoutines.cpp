/*
 * Computes the outputs of control-rate and clock-driven modules and offers the routines as table
 * rows keyed by module type. Each per-voice kernel has one Step, which CheckedMono or CheckedPoly
 * runs through MonoForm or PolyForm once the memory is found large enough. What a kernel remembers
 * between ticks lives in the voice's slots beside the values it sends, apart from the random
 * register. The clock, tempo and system information routines have no voice loop: they take a value
 * from the engine, the value source or the call and pass it to StoreAndSendAll.
 */
#include "ControlRoutines.h"

#include "AudioProcessingLink.h"
#include "ControlState.h"
#include "FloatToInt.h"
#include "ModuleTypeId.h"
#include "MultiTapDelay.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace {

// Runs a kernel only on a memory with the inputs and slots it reads.
template <class Kernel> bool Fits(const TModuleMem* mem) {
    // Step indexes inputs and slots without bounds checks, so a kernel's kInputs and kSlots must
    // cover the highest index it uses.
    return mem != nullptr && mem->mNumInputs >= Kernel::kInputs && mem->mNumOut >= Kernel::kSlots;
}
template <class Kernel> void CheckedMono(TModuleMem* mem) {
    if (Fits<Kernel>(mem) && mem->mpOut != nullptr) MonoForm<Kernel>(mem);
}
template <class Kernel> void CheckedPoly(TModuleMem* mem) {
    if (Fits<Kernel>(mem) && mem->mppOut != nullptr) PolyForm<Kernel>(mem);
}

// num / den; 0 where den is 0 (a degenerate point of a shape takes its limit value).
double Ratio(double num, double den) {
    // The LFO gets here with 0 / 0 when k is -1 and the phase is exactly 1; without the test it
    // would send NaN to its targets.
    return den != 0.0 ? num / den : 0.0;
}

// The value of the module's value source; `fallback` without one.
float SourceValue(const TModuleMem& mem, float fallback) {
    // The owner's fields are read only after mpModule is found non-null; InTapMode and
    // SyncClockTick keep the same order.
    return mem.mpModule != nullptr && mem.mOwner.valueCell != nullptr ? *mem.mOwner.valueCell : fallback;
}

bool BulkUpdateRaised(const TModuleMem& mem) {
    // Acquire order lets the reads that follow see what was written before a release store of the
    // flag.
    return mem.mpBulkUpdate != nullptr && mem.mpBulkUpdate->load(std::memory_order_acquire) != 0;
}

IAudioProcessing* EngineOf(const TModuleMem* mem) {
    return mem != nullptr ? GetAudioProcessing(mem->OwnerEnsemble()) : nullptr;
}

// The phase runs from -1 to 1 and is positive-going output below 0, negative above it. Sine,
// triangle and pulse all derive from this one phase and are sent on every tick, changed or not.
struct Lfo {
    static constexpr int kInputs = 5;
    static constexpr int kSlots = LfoSlots::kCount;
    using S = LfoSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        double inc = std::fabs(static_cast<double>(v.In(0)) * mem.mRateFactor);
        // Written as a negated comparison so that NaN also becomes 1, half a cycle per tick, which
        // keeps a single subtraction of 2 enough to wrap: 0.9 + 0.25 = 1.15 becomes -0.85.
        if (!(inc <= 1.0)) inc = 1.0;
        double phase = static_cast<double>(v[S::kPhase]) + inc;
        if (phase > 1.0) phase -= 2.0;
        const float snc = v.In(3);
        // Only a rise of the sync input restarts the phase; kSyncHigh blocks further restarts
        // until the input is 0 or less. The start phase is shifted by half a cycle into the
        // internal range: 0.5 gives -0.5, -0.5 gives 0.5, and values outside -2 .. 2 give -1.
        if (snc > 0.0f && v[S::kSyncHigh] == 0.0f) {
            const double ph = v.In(4);
            phase = ph > 0.0 && ph < 2.0 ? ph - 1.0 : ph > -2.0 && ph <= 0.0 ? ph + 1.0 : -1.0;
            v[S::kSyncHigh] = 1.0f;
        } else if (snc <= 0.0f) {
            v[S::kSyncHigh] = 0.0f;
        }
        v[S::kPhase] = static_cast<float>(phase);
        double w = v.In(2);
        // Keeping the width one increment away from both ends leaves each pulse level at least one
        // tick's span of the cycle. NaN takes the lower bound.
        w = w >= inc - 1.0 ? (w <= 1.0 - inc ? w : 1.0 - inc) : inc - 1.0;
        const float a = v.In(1);
        // The amplitude is taken over only at an edge, so a change of input 1 reaches the pulse at
        // its next flip, while sine and triangle follow at once.
        if (v[S::kPulseHigh] == 1.0f && w <= phase) {
            v[S::kPulse] = -a;
            v[S::kPulseHigh] = 0.0f;
        } else if (v[S::kPulseHigh] == 0.0f && w > phase) {
            v[S::kPulse] = a;
            v[S::kPulseHigh] = 1.0f;
        }
        // The turning points lie at k and -k. With w = 0, k is -0.5: phase -0.25 gives g = 0.5,
        // phase -0.5 the peak 1, and phase 0.5 the trough -1.
        const double k = w * 0.5 - 0.5;
        double g;
        if (phase < 0.0)
            g = phase >= k ? Ratio(phase, k) : Ratio(phase + 1.0, 1.0 + k);
        else
            g = phase < -k ? Ratio(phase, k) : Ratio(phase - 1.0, 1.0 + k);
        // A parabola through the same zeros and peaks stands in for the sine: g = 0.5 gives 0.5 *
        // 1.5 = 0.75 and g = -0.5 gives -0.75, times the amplitude.
        const double sine = a * g * (phase < 0.0 ? 2.0 - g : 2.0 + g);
        v.Send(S::kSine, S::kSine, static_cast<float>(sine));
        v.Send(S::kTriangle, S::kTriangle, static_cast<float>(a * g));
        v.Send(S::kPulse, S::kPulse, v[S::kPulse]);
    }
};

// The instrument's shift register (the memory's own without an instrument).
std::uint32_t& RandomStateOf(TModuleMem& mem) {
    return mem.mpInstr != nullptr ? mem.mpInstr->mRandomState : mem.mRandomState;
}

// Random values smoothed by a one-pole filter whose coefficient g is the rate input scaled to the
// tick.
struct SlowRandom {
    static constexpr int kInputs = 2;
    static constexpr int kSlots = SlowRandomSlots::kCount;
    using S = SlowRandomSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        // Taken by reference because every voice steps the same register, so voices draw different
        // values in voice order. The step happens even when the rate is 0.
        std::uint32_t& s = RandomStateOf(mem);
        const std::uint32_t b = (s >> 6) ^ (s >> 13) ^ s;
        s = (s >> 1) | ((b & 1u) << 31);
        // The low 16 bits map to -1 .. just under 1: 0 gives -1 and 65535 about 0.999997.
        const float r = static_cast<float>(b & 0xFFFFu) * 3.0518e-05f - 1.0f;
        const float g = std::fabs(v.In(0) * mem.mRateFactor);
        const float a = v.In(1);
        float out = 0.0f;
        // Above 1 the filter would overshoot its target, so the raw value is sent and the smoothed
        // state stays as it was.
        if (g > 1.0f) {
            out = a * r;
        } else if (g > 0.0f) {
            v[S::kSmoothed] = v[S::kSmoothed] + g * (r - v[S::kSmoothed]);
            // Slower smoothing shrinks the swing, and this gain makes up for it: about 1 at g = 1
            // and 6.53 at g = 0.01.
            out = (0.07f / (g + 0.0025f) + 0.93f) * v[S::kSmoothed] * a;
        }
        v.Send(S::kOut, S::kOut, out);
    }
};

// Returns a positive value slot to 0 after the hold time. Sending the 0 also clears kValue, which
// makes later ticks return early until a new positive value is stored.
struct Hold {
    static constexpr int kInputs = 1;
    static constexpr int kSlots = HoldSlots::kCount;
    using S = HoldSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        if (!(v[S::kValue] > 0.0f)) return;
        v[S::kElapsed] = v[S::kElapsed] + mem.mRateFactor;
        const float time = v.In(0);
        // With a rate factor of 0.0025 and a time of 9, the limit is 0.009 and the fourth tick
        // ends the hold at 0.01. A NaN time would never compare as exceeded, so it ends the hold
        // at once.
        if (v[S::kElapsed] > time * 0.001f || std::isnan(time)) {
            v[S::kElapsed] = 0.0f;
            v.Send(S::kValue, S::kValue, 0.0f);
        }
    }
};

struct AToE {
    static constexpr int kInputs = 1;
    static constexpr int kSlots = AToESlots::kCount;
    using S = AToESlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        float value;
        CopyFloatBits(&value, &v.In(0));
        v.Send(S::kOut, S::kOut, value);
    }
};

// Ramps linearly to a new input value. The time is read only when the input changes or a bulk
// update is raised, so altering it leaves a running ramp alone.
struct EventSmoother {
    static constexpr int kInputs = 1;
    static constexpr int kSlots = EventSmootherSlots::kCount;
    using S = EventSmootherSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float in = v.In(0);
        const bool bulk = BulkUpdateRaised(mem);
        if (in != v[S::kTarget] || bulk) {
            v[S::kTarget] = in;
            const float time = SourceValue(mem, 0.0f);
            // A time of 0 or less (or not a number) jumps: no division by it.
            if (!(time > 0.0f) || bulk) {
                v[S::kOut] = in;
                v[S::kStep] = 0.0f;
                v.Send(S::kOut, S::kOut, in);
            } else {
                // The ramp starts from the current output, so a new target in mid-ramp causes no
                // jump. From 0 to 1 with rate factor 0.0025 and time 10 the step is 0.25.
                v[S::kStep] = (in - v[S::kOut]) * mem.mRateFactor / (0.001f * time);
            }
        }
        const float step = v[S::kStep];
        if (step != 0.0f) {
            v[S::kOut] = v[S::kOut] + step;
            // A positive product means the output has passed the target in the step's direction:
            // 0.8 + 0.4 = 1.2 is set back to 1. Landing exactly on it leaves the step on, and the
            // next tick sends the target once more and stops.
            if ((v[S::kOut] - v[S::kTarget]) * step > 0.0f) {
                v[S::kOut] = v[S::kTarget];
                v[S::kStep] = 0.0f;
            }
            v.Send(S::kOut, S::kOut, v[S::kOut]);
        }
    }
};

// The tap times as whole-sample offsets within the voice's longest delay, for the Multi-Tap
// Delay's mode 0 (its state record: MultiTapDelay.h).
struct MultiTap {
    static constexpr int kInputs = MultiTapDelay::kInputs;
    static constexpr int kSlots = MultiTapDelay::kSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float maxDelay = v[MultiTapDelay::kMaxDelay];
        for (int j = 0; j < MultiTapDelay::kTaps; ++j) {
            float d = v.In(1 + j) * mem.mRateFactor;
            // NaN fails the first comparison and becomes 0.
            d = d >= 0.0f ? (d <= maxDelay ? d : maxDelay) : 0.0f;
            const std::int32_t offset = TruncToInt(d);
            // A negative longest delay would come through the limit above, hence the second floor
            // at 0. The slot holds integer bits, so it must be read with IntOf, not as a float.
            SetInt(v[MultiTapDelay::kOffset + j], offset > 0 ? offset : 0);
        }
    }
};

bool InTapMode(const TModuleMem* mem) {
    return mem != nullptr && mem->mpModule != nullptr && mem->mOwner.mode == 0;
}

// Stores a value in the first voice's entry 0 and sends it to every voice of each target.
void StoreAndSendAll(TModuleMem* mem, int slot, float value) {
    float* out = mem->OutputValue(slot);
    if (out == nullptr) return;
    *out = value;
    // The value is stored first because the forwarding is given the slot's address, not the
    // number.
    ForwardEventAllVoices(mem, slot, out);
}

} // namespace

void PolyLfoTick(TModuleMem* mem) {
    CheckedPoly<Lfo>(mem);
}
void MonoLfoTick(TModuleMem* mem) {
    CheckedMono<Lfo>(mem);
}
void PolySlowRandomTick(TModuleMem* mem) {
    CheckedPoly<SlowRandom>(mem);
}
void MonoSlowRandomTick(TModuleMem* mem) {
    CheckedMono<SlowRandom>(mem);
}
void PolyHoldTick(TModuleMem* mem) {
    CheckedPoly<Hold>(mem);
}
void MonoHoldTick(TModuleMem* mem) {
    CheckedMono<Hold>(mem);
}
void PolyAToETick(TModuleMem* mem) {
    CheckedPoly<AToE>(mem);
}
void MonoAToETick(TModuleMem* mem) {
    CheckedMono<AToE>(mem);
}
void PolyEventSmootherTick(TModuleMem* mem) {
    CheckedPoly<EventSmoother>(mem);
}
void MonoEventSmootherTick(TModuleMem* mem) {
    CheckedMono<EventSmoother>(mem);
}
void PolyMultiTapTick(TModuleMem* mem) {
    if (InTapMode(mem)) CheckedPoly<MultiTap>(mem);
}
void MonoMultiTapTick(TModuleMem* mem) {
    if (InTapMode(mem)) CheckedMono<MultiTap>(mem);
}

void MonoSystemInfoTick(TModuleMem* mem) {
    const IAudioProcessing* engine = EngineOf(mem);
    if (engine == nullptr) return;
    StoreAndSendAll(mem, SystemInfoSlots::kControlRate, static_cast<float>(engine->GetControlRate()));
    StoreAndSendAll(mem, SystemInfoSlots::kCpuLoad, engine->GetCpuLoad());
}

void Clock96Tick(TModuleMem* mem) {
    if (mem != nullptr) StoreAndSendAll(mem, ClockSourceSlots::kOut, SourceValue(*mem, 1.0f));
}

void SongPositionTick(TModuleMem* mem) {
    if (const IAudioProcessing* engine = EngineOf(mem))
        StoreAndSendAll(mem, ClockSourceSlots::kOut, engine->GetSongPosition());
}

void SyncClockTick(TModuleMem* mem) {
    const IAudioProcessing* engine = EngineOf(mem);
    if (engine == nullptr || mem->mpModule == nullptr) return;
    const std::int32_t rate = mem->mOwner.syncRate;
    const std::int32_t length = mem->mOwner.syncLength;
    // A rate below 1 has no period: nothing is sent.
    if (rate < 1) return;
    // With rate 24 and length 6, positions 0, 24 and 48 send the on value and 6, 30 and 54 send 0.
    // A length of 0 sends both at once, on value first; a length of 24 or more never sends the 0.
    const std::int32_t n = TruncToInt(engine->GetSongPosition()) % rate;
    if (n == 0) StoreAndSendAll(mem, ClockSourceSlots::kOut, SourceValue(*mem, 1.0f));
    if (n == length) StoreAndSendAll(mem, ClockSourceSlots::kOut, 0.0f);
}

void TempoInfoEvent(TModuleMem* mem, std::int32_t, float tempo) {
    if (mem != nullptr) StoreAndSendAll(mem, ClockSourceSlots::kOut, tempo);
}

namespace {

// Rows of the tick, clock and tempo columns (member by member: designated initializers that skip
// members make some compilers warn).
constexpr TypeRoutines TickRow(int typeId, TickRoutine poly, TickRoutine mono) {
    TypeRoutines row;
    row.typeId = typeId;
    row.polyTick = poly;
    row.monoTick = mono;
    return row;
}
// One routine serves both forms, since it stores through OutputValue and does not depend on a
// voice accessor.
constexpr TypeRoutines ClockRow(int typeId, ClockRoutine routine) {
    TypeRoutines row;
    row.typeId = typeId;
    row.polyClock = routine;
    row.monoClock = routine;
    return row;
}
constexpr TypeRoutines TempoRow(int typeId, EventRoutine routine) {
    TypeRoutines row;
    row.typeId = typeId;
    row.polyTempo = routine;
    row.monoTempo = routine;
    return row;
}

// Multi-Tap Delay: the tap offsets at the control rate, the tap readers of its mode at audio rate.
constexpr TypeRoutines MultiTapRow() {
    TypeRoutines row = TickRow(MT_MultiTapDelay, &PolyMultiTapTick, &MonoMultiTapTick);
    row.poly.pick = &MultiTapDelay::PickPoly;
    row.mono.pick = &MultiTapDelay::PickMono;
    return row;
}

// A null column, as in the System Info row's polyphonic tick, makes the matching getter answer
// null.
constexpr TypeRoutines kControlTypeRows[] = {
    ClockRow(MT_Clock96, &Clock96Tick),
    ClockRow(MT_SongPosition, &SongPositionTick),
    ClockRow(MT_SyncClock, &SyncClockTick),
    TickRow(MT_LFO, &PolyLfoTick, &MonoLfoTick),
    TickRow(MT_SlowRandom, &PolySlowRandomTick, &MonoSlowRandomTick),
    MultiTapRow(),
    TickRow(MT_Hold, &PolyHoldTick, &MonoHoldTick),
    TickRow(MT_AToE, &PolyAToETick, &MonoAToETick),
    TickRow(MT_EventSmoother, &PolyEventSmootherTick, &MonoEventSmootherTick),
    TempoRow(MT_TempoInfo, &TempoInfoEvent),
    TickRow(MT_SystemInfo, nullptr, &MonoSystemInfoTick),
};

} // namespace

// The rows have static storage, so the span stays valid for the whole run.
std::span<const TypeRoutines> ControlTypeRows() {
    return kControlTypeRows;
}
