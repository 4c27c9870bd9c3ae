#include "Generators.h"

#include "ControlState.h"
#include "FormRow.h"
#include "ModuleTypeId.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cmath>

namespace {

template <int N> struct Sequencer {
    // The inputs of the first and the last step level.
    static constexpr int kFirst = 3;
    static constexpr int kLast = N + 2;
    using S = SequencerSlots;
    using ClockHigh = IntWord<S::kClockHigh>;
    using ResetHigh = IntWord<S::kResetHigh>;
    using Next = IntWord<S::kNextInput>;
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float rst = v.In(1);
        // Most frames change nothing: each input stays on the side its edge word records. That
        // test is made without branches on a voice's own data, so that voices in different states
        // cost no mispredicted jumps.
        const bool resetSteady = (rst > 0.0f) == (ResetHigh::Get(v) != 0);
        const bool clockSteady = (v.In(0) > 0.0f) == (ClockHigh::Get(v) != 0);
        if (resetSteady & clockSteady) return;
        if (rst > 0.0f) {
            if (ResetHigh::Get(v) == 0) {
                ResetHigh::Set(v, 1);
                Next::Set(v, kFirst);
            }
        } else {
            ResetHigh::Set(v, 0);
        }
        if (!(v.In(0) > 0.0f)) {
            if (ClockHigh::Get(v) != 0) {
                ClockHigh::Set(v, 0);
                v.Send(S::kGate, S::kGate, 0.0f);
            }
            return;
        }
        if (ClockHigh::Get(v) != 0) return;
        ClockHigh::Set(v, 1);
        std::int32_t index = Next::Get(v);
        if (index > kLast || index < kFirst) index = kFirst;
        v.Send(S::kLevel, S::kLevel, v.In(index));
        v.Send(S::kGate, S::kGate, v.In(2));
        v.Send(S::kStep, S::kStep, static_cast<float>(index - 2));
        Next::Set(v, index + 1);
    }
};

struct ClockOsc {
    using S = ClockOscSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float p = v[S::kPhase] + v[S::kIncrement];
        v[S::kPhase] = p;
        // One jump, taken only on a wrap or at the end of a pulse; the tests themselves are
        // combined without branches on a voice's own data.
        const bool wrap = p > 1.0f;
        const bool pulseOn = v[S::kOut] != 0.0f;
        const bool pastWidth = p > v.In(0);
        const bool pulseEnds = pulseOn & pastWidth;
        if (!(wrap | pulseEnds)) return;
        if (wrap) {
            v[S::kPhase] = p - 2.0f;
            v.Send(S::kOut, S::kOut, v.In(1));
        } else {
            v.Send(S::kOut, S::kOut, 0.0f);
        }
    }
};

// Input k of the event's voice: the value itself with one voice.
const float* InputOf(const TModuleMem* mem, int k, std::int32_t voice) {
    if (k >= mem->mNumInputs || mem->mppInputs == nullptr || mem->mppInputs[k] == nullptr) return nullptr;
    return mem->mpOut != nullptr ? mem->mppInputs[k] : mem->mppInputs[k] + voice;
}

void StoreClockIncrement(TModuleMem* mem, std::int32_t voice, float value) {
    float* slot = EventSlot(mem, ClockOscSlots::kIncrement, voice);
    if (slot != nullptr) *slot = LimitAbove(std::fabs(value * mem->mRateFactor), 1.0f);
}

void RestartClock(TModuleMem* mem, std::int32_t voice, float value) {
    if (!(value > 0.0f)) return;
    const EventVoice v(mem, voice, ClockOscSlots::kCount);
    if (!v.Valid()) return;
    const float* a = InputOf(mem, 1, voice);
    v.Send(ClockOscSlots::kOut, ClockOscSlots::kOut, a != nullptr ? *a : 0.0f);
    v[ClockOscSlots::kPhase] = -1.0f;
}

} // namespace

void ClockFreqEvent(TModuleMem* mem, std::int32_t voice, float value) {
    StoreClockIncrement(mem, voice, value);
}
void ClockSyncEvent(TModuleMem* mem, std::int32_t voice, float value) {
    RestartClock(mem, voice, value);
}
void MonoClockOscFreqEvent(TModuleMem* mem, std::int32_t voice, float value) {
    StoreClockIncrement(mem, voice, value);
}
void MonoClockOscSyncEvent(TModuleMem* mem, std::int32_t voice, float value) {
    RestartClock(mem, voice, value);
}

namespace {

constexpr TypeRoutines kGeneratorTypeRows[] = {
    FormRow<ClockOsc>(MT_ClockOsc),        FormRow<Sequencer<6>>(MT_Sequencer),
    FormRow<Sequencer<8>>(MT_Sequencer2),  FormRow<Sequencer<12>>(MT_Sequencer3),
    FormRow<Sequencer<16>>(MT_Sequencer4),
};

constexpr EventRoutines kGeneratorEventRows[] = {
    {41, kBothListed, &ClockFreqEvent, &MonoClockOscFreqEvent}, // "Clock Oscillator" "F"
    {42, kBothListed, &ClockSyncEvent, &MonoClockOscSyncEvent}, // "Clock Oscillator" "Snc"
};

} // namespace

std::span<const TypeRoutines> GeneratorTypeRows() {
    return kGeneratorTypeRows;
}

std::span<const EventRoutines> GeneratorEventRows() {
    return kGeneratorEventRows;
}
