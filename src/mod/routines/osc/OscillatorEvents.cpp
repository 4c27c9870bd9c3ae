#include "OscillatorEvents.h"

#include "OscillatorState.h"
#include "Saturator2Routines.h"
#include "TableLookup.h"
#include "VoiceAccess.h"

#include <cmath>

namespace {

constexpr std::int32_t kCurveChanged = 2; // update code of the panel views: the curve changed

void RefreshPanel(TModuleMem& mem) {
    mem.RequestPanelRefresh(kCurveChanged);
}

// The rate slot = the phase increment of the pitch, limited from above only.
bool StoreIncrement(TModuleMem* mem, std::int32_t voice, float pitch, float limit, int slots) {
    EventVoice v(mem, voice, slots);
    if (!v.Valid()) return false;
    const float inc = PitchToFreq(pitch) * mem->mRateFactor;
    v[PhaseSlots::kRate] = inc > limit ? limit : inc;
    return true;
}

// The symmetry terms of Tri/Par Symm from W and the increment: W kept within p - 1 .. 1 - p (NaN
// gives p - 1), breakpoint b = W / 2 - 1/2 and the two slopes.
void SymmetryStep(const EventVoice& v, float w) {
    using S = TriParSymmSlots;
    const float p = v[S::kRate];
    float e = w;
    if (w > 1.0f - p)
        e = 1.0f - p;
    else if (!(w >= p - 1.0f))
        e = p - 1.0f;
    const float g = e * 0.5f - 0.5f;
    v[S::kBreakpoint] = g;
    v[S::kBreakpointSlope] = 1.0f / g;
    v[S::kOuterSlope] = 1.0f / (g + 1.0f);
}

// The Integrator's running sum.
constexpr int kIntegratorSumSlot = 0;

} // namespace

// The step level k (1 .. N) of an N-Ramp oscillator: level Lk and the slopes into and out of it
// (the last slope closes the pattern back to S1).
template <int K, int N> void RampStepLevelEvent(TModuleMem* mem, std::int32_t voice, float x) {
    static_assert(K >= 1 && K <= N && N <= NRampSlots::kMaxSteps);
    constexpr int previous = K == 1 ? N : K - 1;
    constexpr int next = K == N ? 1 : K + 1;
    // The highest slot touched is a slope; the ids shared by several N touch the same slots.
    const EventVoice v(mem, voice, RampSlopeSlot(previous > K ? previous : K) + 1);
    if (!v.Valid()) return;
    v[RampSlopeSlot(previous)] = x - v[RampLevelSlot(previous)];
    v[RampSlopeSlot(K)] = v[RampLevelSlot(next)] - x;
    v[RampLevelSlot(K)] = x;
}

template void RampStepLevelEvent<1, 4>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<1, 5>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<1, 6>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<1, 8>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<2, 8>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<3, 8>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<4, 4>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<4, 8>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<5, 5>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<5, 8>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<6, 6>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<6, 8>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<7, 8>(TModuleMem*, std::int32_t, float);
template void RampStepLevelEvent<8, 8>(TModuleMem*, std::int32_t, float);

void PitchToFrequencyEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    EventVoice v(mem, voice, PhaseSlots::kRate + 1);
    if (!v.Valid()) return;
    v[PhaseSlots::kRate] = PitchToFreq(pitch);
    RefreshPanel(*mem);
}

void PitchToIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 1.0f, PhaseSlots::kRate + 1);
}

void PitchToSymmIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    if (StoreIncrement(mem, voice, pitch, 1.0f, TriParSymmSlots::kCount)) {
        const EventVoice v(mem, voice, TriParSymmSlots::kCount);
        SymmetryStep(v, v[TriParSymmSlots::kSymmetry]);
    }
}

void PitchToTriIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 1.99f, PhaseSlots::kRate + 1);
}

void PitchToSineIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 128.0f, PhaseSlots::kRate + 1);
}

void SetTriParSymmetryEvent(TModuleMem* mem, std::int32_t voice, float w) {
    const EventVoice v(mem, voice, TriParSymmSlots::kCount);
    if (!v.Valid()) return;
    v[TriParSymmSlots::kSymmetry] = w;
    SymmetryStep(v, w);
}

void SetParPWMWidthEvent(TModuleMem* mem, std::int32_t voice, float x) {
    using S = ParPwmSlots;
    const EventVoice v(mem, voice, S::kCount);
    if (!v.Valid()) return;
    // NaN gives the upper limit.
    const float w = x >= -0.999f ? (x <= 0.999f ? x : 0.999f) : (x < -0.999f ? -0.999f : 0.999f);
    v[S::kWidth] = w;
    v[S::kUpperScale] = 3.0f / (w - 1.0f);
    v[S::kLowerScale] = 3.0f / (1.0f + w);
    v[S::kUpperOffset] = w * (w + 2.0f) * 0.3333333432674408f;
    v[S::kLowerOffset] = w * (w - 2.0f) * 0.3333333432674408f;
}

void GeigerRateEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    const EventVoice v(mem, voice, GeigerSlots::kCount);
    if (!v.Valid()) return;
    const float p = PitchToFreqNeverZero(pitch) * mem->mRateFactor;
    if (p >= 1.0f)
        v[GeigerSlots::kIntervalScale] = 0.0f;
    else
        v[GeigerSlots::kIntervalScale] = static_cast<float>(1.0 / std::log(1.0 - static_cast<double>(p)));
}

template <int W> void StoreValueWordEvent(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, W + 1);
    if (v.Valid()) v[W] = value;
}

template void StoreValueWordEvent<1>(TModuleMem*, std::int32_t, float);
template void StoreValueWordEvent<2>(TModuleMem*, std::int32_t, float);
template void StoreValueWordEvent<3>(TModuleMem*, std::int32_t, float);
template void StoreValueWordEvent<5>(TModuleMem*, std::int32_t, float);
template void StoreValueWordEvent<6>(TModuleMem*, std::int32_t, float);
template void StoreValueWordEvent<7>(TModuleMem*, std::int32_t, float);
template void StoreValueWordEvent<8>(TModuleMem*, std::int32_t, float);
template void StoreValueWordEvent<9>(TModuleMem*, std::int32_t, float);

void GeigerRandomnessEvent(TModuleMem* mem, std::int32_t voice, float rnd) {
    StoreValueWordEvent<GeigerSlots::kRegularity>(mem, voice, rnd);
}

void IntegratorSetEvent(TModuleMem* mem, std::int32_t voice, float value) {
    StoreValueWordEvent<kIntegratorSumSlot>(mem, voice, value);
}

void MonoSaturator2OffsetEvent(TModuleMem* mem, std::int32_t voice, float offset) {
    Saturator2OffsetEvent(mem, voice, offset);
}

namespace {

constexpr EventRoutines kOscillatorEventRows[] = {
    {18, kBothListed, &SetTriParSymmetryEvent, &SetTriParSymmetryEvent},     // "Tri/Par Symm" "W"
    {19, kBothListed, &SetParPWMWidthEvent, &SetParPWMWidthEvent},           // "Par PWM" "W"
    {20, kBothListed, &RampStepLevelEvent<1, 4>, &RampStepLevelEvent<1, 4>}, // "4-Ramp" (Multistep) "S1"
    {21, kBothListed, &RampStepLevelEvent<1, 5>, &RampStepLevelEvent<1, 5>}, // "5-Ramp" (Multistep) "S1"
    {22, kBothListed, &RampStepLevelEvent<1, 6>, &RampStepLevelEvent<1, 6>}, // "6-Ramp" (Multistep) "S1"
    {23, kBothListed, &RampStepLevelEvent<1, 8>, &RampStepLevelEvent<1, 8>}, // "8-Ramp" "S1"
    // Steps that are neither first nor last touch the same slots for every N.
    {24, kBothListed, &RampStepLevelEvent<2, 8>,
     &RampStepLevelEvent<2, 8>}, // "4-Ramp" (Multistep), "5-Ramp" (Multistep), "6-Ramp" (Multistep), "8-Ramp"
                                 // "S2"
    {25, kBothListed, &RampStepLevelEvent<3, 8>,
     &RampStepLevelEvent<3, 8>}, // "4-Ramp" (Multistep), "5-Ramp" (Multistep), "6-Ramp" (Multistep), "8-Ramp"
                                 // "S3"
    {26, kBothListed, &RampStepLevelEvent<4, 4>, &RampStepLevelEvent<4, 4>}, // "4-Ramp" (Multistep) "S4"
    {27, kBothListed, &RampStepLevelEvent<4, 8>,
     &RampStepLevelEvent<4, 8>}, // "5-Ramp" (Multistep), "6-Ramp" (Multistep), "8-Ramp" "S4"
    {28, kBothListed, &RampStepLevelEvent<5, 5>, &RampStepLevelEvent<5, 5>}, // "5-Ramp" (Multistep) "S5"
    {29, kBothListed, &RampStepLevelEvent<5, 8>,
     &RampStepLevelEvent<5, 8>}, // "6-Ramp" (Multistep), "8-Ramp" "S5"
    {30, kBothListed, &RampStepLevelEvent<6, 6>, &RampStepLevelEvent<6, 6>}, // "6-Ramp" (Multistep) "S6"
    {31, kBothListed, &RampStepLevelEvent<6, 8>, &RampStepLevelEvent<6, 8>}, // "8-Ramp" "S6"
    {32, kBothListed, &RampStepLevelEvent<7, 8>, &RampStepLevelEvent<7, 8>}, // "8-Ramp" "S7"
    {33, kBothListed, &RampStepLevelEvent<8, 8>, &RampStepLevelEvent<8, 8>}, // "8-Ramp" "S8"
    // "Saw FM", "Saw Sync", "Tri FM", "Tri Sync", "Par FM", "Par Sync", "Sine FM", "Sine Sync", "Pulse FM",
    // "Pulse
    //   Sync", "Pulse 1-ramp", "Pulse 2-ramp", "Impulse FM", "Impulse Sync", "4-Step", "4-Ramp" (Multistep),
    //   "5-Step", "5-Ramp" (Multistep), "6-Step" (Multistep), "6-Ramp" (Multistep), "8-Step" (Multistep),
    //   "8-Ramp", "Random", "HP/LP 1-Pole FM", "Multi 2-Pole FM", "Multi/Notch 2-Pole FM", "Multi/LP 4-Pole
    //   FM", "Multi/HP 4-Pole FM", "Peak EQ FM", "High Shelf EQ FM", "Low Shelf EQ FM" "P"
    {34, kBothListed, &PitchToFrequencyEvent, &PitchToFrequencyEvent},
    {35, kBothListed, &PitchToIncrementEvent,
     &PitchToIncrementEvent}, // "Sawtooth", "Saw Pulse", "Bi-Saw", "Par PWM", "Pulse", "Bi-Pulse", "Impulse"
                              // "P"
    {36, kBothListed, &PitchToSymmIncrementEvent, &PitchToSymmIncrementEvent}, // "Tri/Par Symm" "P"
    {37, kBothListed, &PitchToTriIncrementEvent, &PitchToTriIncrementEvent},   // "Triangle", "Parabol" "P"
    {38, kBothListed, &PitchToSineIncrementEvent,
     &PitchToSineIncrementEvent},                                // "Sine" (Multistep), "Multi-Sine" "P"
    {59, kBothListed, &IntegratorSetEvent, &IntegratorSetEvent}, // "Integrator" "Set"
    {219, kBothListed, &GeigerRateEvent, &GeigerRateEvent},      // "Geiger" "P"
    {220, kBothListed, &GeigerRandomnessEvent, &GeigerRandomnessEvent},     // "Geiger" "Rnd"
    {338, kBothListed, &Saturator2OffsetEvent, &MonoSaturator2OffsetEvent}, // "Saturator 2" "Offs"
    {365, kMonoListed, nullptr, &StoreValueWordEvent<1>}, // "OSC Send" input 2: value word 1
    {366, kMonoListed, nullptr, &StoreValueWordEvent<2>}, // "OSC Send" input 3: value word 2
    {367, kMonoListed, nullptr, &StoreValueWordEvent<3>}, // "OSC Send" input 4: value word 3
    {368, kMonoListed, nullptr, &GeigerRandomnessEvent},  // "OSC Send" input 5: value word 4
    {369, kMonoListed, nullptr, &StoreValueWordEvent<5>}, // "OSC Send" input 6: value word 5
    {370, kMonoListed, nullptr, &StoreValueWordEvent<6>}, // "OSC Send" input 7: value word 6
    {371, kMonoListed, nullptr, &StoreValueWordEvent<7>}, // "OSC Send" input 8: value word 7
    {372, kMonoListed, nullptr, &StoreValueWordEvent<8>}, // "OSC Send" input 9: value word 8
    {373, kMonoListed, nullptr, &StoreValueWordEvent<9>}, // "OSC Send" input 10: value word 9
};

} // namespace

std::span<const EventRoutines> OscillatorEventRows() {
    return kOscillatorEventRows;
}
