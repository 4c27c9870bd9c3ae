#include "OscillatorEvents.h"

#include "OscillatorState.h"
#include "TSModul.h"
#include "TableLookup.h"
#include "VoiceAccess.h"

#include <cmath>
#include <iterator>

namespace {

constexpr std::int32_t kCurveChanged = 2; // update code of the panel views: the curve changed

void RefreshPanel(TModuleMem& mem) {
    if (mem.mpModule != nullptr) mem.mpModule->RequestPanelRefresh(kCurveChanged);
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

// Saturator 2: the input offset, then per side (positive, negative) the knee start, the limit, the
// curve factor and the output offset.
struct Saturator2Slots {
    enum : int {
        kInputOffset = 1,
        kPositiveKnee = 2,
        kPositiveLimit = 3,
        kPositiveCurve = 4,
        kPositiveOutputOffset = 5,
        kNegativeKnee = 6,
        kNegativeLimit = 7,
        kNegativeCurve = 8,
        kNegativeOutputOffset = 9,
        kCurveSlots = 10 // slots 0 .. 9: the output and the curve
    };
};
static_assert(Saturator2Slots::kInputOffset == 1 && Saturator2Slots::kPositiveKnee == 2 &&
              Saturator2Slots::kPositiveLimit == 3 && Saturator2Slots::kPositiveCurve == 4 &&
              Saturator2Slots::kPositiveOutputOffset == 5 && Saturator2Slots::kNegativeKnee == 6 &&
              Saturator2Slots::kNegativeLimit == 7 && Saturator2Slots::kNegativeCurve == 8 &&
              Saturator2Slots::kNegativeOutputOffset == 9);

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

void PitchToHertzEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    EventVoice v(mem, voice, PhaseSlots::kRate + 1);
    if (!v.Valid()) return;
    v[PhaseSlots::kRate] = PitchToFreq(pitch);
    RefreshPanel(*mem);
}

void PitchToIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 1.0f, PhaseSlots::kRate + 1);
}

void PitchToSymmetryIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    if (StoreIncrement(mem, voice, pitch, 1.0f, TriParSymmSlots::kCount)) {
        const EventVoice v(mem, voice, TriParSymmSlots::kCount);
        SymmetryStep(v, v[TriParSymmSlots::kSymmetry]);
    }
}

void PitchToTriangleIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 1.99f, PhaseSlots::kRate + 1);
}

void PitchToSineIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 128.0f, PhaseSlots::kRate + 1);
}

void SymmetryEvent(TModuleMem* mem, std::int32_t voice, float w) {
    const EventVoice v(mem, voice, TriParSymmSlots::kCount);
    if (!v.Valid()) return;
    v[TriParSymmSlots::kSymmetry] = w;
    SymmetryStep(v, w);
}

void ParabolaWidthEvent(TModuleMem* mem, std::int32_t voice, float x) {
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

void GeigerRegularityEvent(TModuleMem* mem, std::int32_t voice, float rnd) {
    StoreValueWordEvent<GeigerSlots::kRegularity>(mem, voice, rnd);
}

void IntegratorSetEvent(TModuleMem* mem, std::int32_t voice, float value) {
    StoreValueWordEvent<kIntegratorSumSlot>(mem, voice, value);
}

void MonoSaturator2OffsetEvent(TModuleMem* mem, std::int32_t voice, float offset) {
    using S = Saturator2Slots;
    const EventVoice v(mem, voice, S::kCurveSlots);
    if (!v.Valid()) return;
    v[S::kInputOffset] = offset;
    // The curve's value at the negated offset: each side bends from its knee up to its limit with
    // its curve factor.
    const float x = -offset;
    float knee;
    float y;
    float m;
    if (x >= 0.0f) {
        knee = v[S::kPositiveKnee];
        y = x - knee;
        if (v[S::kPositiveLimit] < y) y = v[S::kPositiveLimit];
        m = (std::fabs(y) + y) * v[S::kPositiveCurve];
    } else {
        knee = v[S::kNegativeKnee];
        y = x - knee;
        if (v[S::kNegativeLimit] > y) y = v[S::kNegativeLimit];
        m = (y - std::fabs(y)) * v[S::kNegativeCurve];
    }
    const float g = 1.0f + m * m * (m - 8.0f) * 0.0078125f;
    const float s = y * g + knee;
    v[S::kPositiveOutputOffset] = v[S::kPositiveKnee] - s;
    v[S::kNegativeOutputOffset] = v[S::kNegativeKnee] - s;
}

const EventRoutineRow kOscillatorEventRoutines[] = {
    {18, &SymmetryEvent},
    {19, &ParabolaWidthEvent},
    {20, &RampStepLevelEvent<1, 4>},
    {21, &RampStepLevelEvent<1, 5>},
    {22, &RampStepLevelEvent<1, 6>},
    {23, &RampStepLevelEvent<1, 8>},
    // Steps that are neither first nor last touch the same slots for every N.
    {24, &RampStepLevelEvent<2, 8>},
    {25, &RampStepLevelEvent<3, 8>},
    {26, &RampStepLevelEvent<4, 4>},
    {27, &RampStepLevelEvent<4, 8>},
    {28, &RampStepLevelEvent<5, 5>},
    {29, &RampStepLevelEvent<5, 8>},
    {30, &RampStepLevelEvent<6, 6>},
    {31, &RampStepLevelEvent<6, 8>},
    {32, &RampStepLevelEvent<7, 8>},
    {33, &RampStepLevelEvent<8, 8>},
    {34, &PitchToHertzEvent},
    {35, &PitchToIncrementEvent},
    {36, &PitchToSymmetryIncrementEvent},
    {37, &PitchToTriangleIncrementEvent},
    {38, &PitchToSineIncrementEvent},
    {59, &IntegratorSetEvent},
    {219, &GeigerRateEvent},
    {220, &GeigerRegularityEvent},
    {338, &MonoSaturator2OffsetEvent},
    {365, &StoreValueWordEvent<1>},
    {366, &StoreValueWordEvent<2>},
    {367, &StoreValueWordEvent<3>},
    {368, &GeigerRegularityEvent},
    {369, &StoreValueWordEvent<5>},
    {370, &StoreValueWordEvent<6>},
    {371, &StoreValueWordEvent<7>},
    {372, &StoreValueWordEvent<8>},
    {373, &StoreValueWordEvent<9>},
};
const int kOscillatorEventRoutineCount = static_cast<int>(std::size(kOscillatorEventRoutines));

EventRoutine OscillatorEventRoutine(std::int32_t id) {
    for (const EventRoutineRow& row : kOscillatorEventRoutines)
        if (row.id == id) return row.routine;
    return nullptr;
}
