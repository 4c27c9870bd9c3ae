#include "OscillatorEvents.h"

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

// Slot 0 = the phase increment of the pitch, limited from above only.
bool StoreIncrement(TModuleMem* mem, std::int32_t voice, float pitch, float limit, int slots) {
    EventVoice v(mem, voice, slots);
    if (!v.Valid()) return false;
    const float inc = PitchToFreq(pitch) * mem->mRateFactor;
    v[0] = inc > limit ? limit : inc;
    return true;
}

// The symmetry terms of Tri/Par Symm from W and the increment in slot 0: W kept within
// p - 1 .. 1 - p (NaN gives p - 1), breakpoint b = W / 2 - 1/2 and the two slopes.
void SymmetryStep(const EventVoice& v, float w) {
    const float p = v[0];
    float e = w;
    if (w > 1.0f - p)
        e = 1.0f - p;
    else if (!(w >= p - 1.0f))
        e = p - 1.0f;
    const float g = e * 0.5f - 0.5f;
    v[4] = g;
    v[5] = 1.0f / g;
    v[6] = 1.0f / (g + 1.0f);
}

constexpr int kSymmSlots = 8;
constexpr int kPwmSlots = 8;
constexpr int kGeigerSlots = 5;
constexpr int kSaturator2Slots = 10;

} // namespace

// The step level k (1 .. N) of an N-Ramp oscillator: levels in slots 4 .. 3 + N, the slope into
// the next level in slots 12 .. 11 + N (the last one closes the pattern back to S1).
template <int K, int N> void RampStepLevelEvent(TModuleMem* mem, std::int32_t voice, float x) {
    static_assert(K >= 1 && K <= N && N <= 8);
    constexpr int previous = K == 1 ? N : K - 1;
    constexpr int next = K == N ? 1 : K + 1;
    // The highest slot touched is a slope; the ids shared by several N touch the same slots.
    const EventVoice v(mem, voice, 12 + (previous > K ? previous : K));
    if (!v.Valid()) return;
    v[11 + previous] = x - v[3 + previous];
    v[11 + K] = v[3 + next] - x;
    v[3 + K] = x;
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
    EventVoice v(mem, voice, 1);
    if (!v.Valid()) return;
    v[0] = PitchToFreq(pitch);
    RefreshPanel(*mem);
}

void PitchToIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 1.0f, 1);
}

void PitchToSymmetryIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    if (StoreIncrement(mem, voice, pitch, 1.0f, kSymmSlots)) {
        const EventVoice v(mem, voice, kSymmSlots);
        SymmetryStep(v, v[7]);
    }
}

void PitchToTriangleIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 1.99f, 1);
}

void PitchToSineIncrementEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    StoreIncrement(mem, voice, pitch, 128.0f, 1);
}

void SymmetryEvent(TModuleMem* mem, std::int32_t voice, float w) {
    const EventVoice v(mem, voice, kSymmSlots);
    if (!v.Valid()) return;
    v[7] = w;
    SymmetryStep(v, w);
}

void ParabolaWidthEvent(TModuleMem* mem, std::int32_t voice, float x) {
    const EventVoice v(mem, voice, kPwmSlots);
    if (!v.Valid()) return;
    // NaN gives the upper limit.
    const float w = x >= -0.999f ? (x <= 0.999f ? x : 0.999f) : (x < -0.999f ? -0.999f : 0.999f);
    v[3] = w;
    v[4] = 3.0f / (w - 1.0f);
    v[5] = 3.0f / (1.0f + w);
    v[6] = w * (w + 2.0f) * 0.3333333432674408f;
    v[7] = w * (w - 2.0f) * 0.3333333432674408f;
}

void GeigerRateEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    const EventVoice v(mem, voice, kGeigerSlots);
    if (!v.Valid()) return;
    const float p = PitchToFreqNeverZero(pitch) * mem->mRateFactor;
    if (p >= 1.0f)
        v[3] = 0.0f;
    else
        v[3] = static_cast<float>(1.0 / std::log(1.0 - static_cast<double>(p)));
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
    StoreValueWordEvent<4>(mem, voice, rnd);
}

void IntegratorSetEvent(TModuleMem* mem, std::int32_t voice, float value) {
    StoreValueWordEvent<0>(mem, voice, value);
}

void MonoSaturator2OffsetEvent(TModuleMem* mem, std::int32_t voice, float offset) {
    const EventVoice v(mem, voice, kSaturator2Slots);
    if (!v.Valid()) return;
    v[1] = offset;
    // The curve's value at the negated offset: the positive side bends from knee word 2 over width
    // word 3 with scale word 4, the negative side from word 6 over word 7 with word 8.
    const float x = -offset;
    float knee;
    float y;
    float m;
    if (x >= 0.0f) {
        knee = v[2];
        y = x - knee;
        if (v[3] < y) y = v[3];
        m = (std::fabs(y) + y) * v[4];
    } else {
        knee = v[6];
        y = x - knee;
        if (v[7] > y) y = v[7];
        m = (y - std::fabs(y)) * v[8];
    }
    const float g = 1.0f + m * m * (m - 8.0f) * 0.0078125f;
    const float s = y * g + knee;
    v[5] = v[2] - s;
    v[9] = v[6] - s;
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
