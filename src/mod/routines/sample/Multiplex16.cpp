#include "Multiplex16.h"

#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cstdint>

namespace {

using M = Multiplex16State;

// The voice's value of audio input k; null when the memory has no such input.
const float* InputOf(const TModuleMem& mem, int k, std::int32_t voice) {
    if (mem.mppInputs == nullptr || k >= mem.mNumInputs || mem.mppInputs[k] == nullptr) return nullptr;
    return mem.mpOut != nullptr ? mem.mppInputs[k] : mem.mppInputs[k] + voice;
}

// Steps of the sequence: Len truncated, 16 when unconnected, 1 below 2.
std::int64_t StepCount(const TModuleMem& mem, std::int32_t voice) {
    const float* len = InputOf(mem, kMultiplexLenInput, voice);
    if (len == nullptr || IsUnconnected(*len)) return kMultiplexSteps;
    const float n = *len;
    if (n >= static_cast<float>(kMultiplexSteps)) return kMultiplexSteps;
    return n >= 2.0f ? static_cast<std::int64_t>(n) : 1;
}

} // namespace

void OnMultiplexPosition(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v(mem, voice, M::kSlots);
    if (!v.Valid()) return;
    const std::int64_t n = StepCount(*mem, voice);
    // Positions beyond the integer range count as its end; NaN and negative positions as 0.
    const std::int64_t d = value >= 2147483647.0f ? INT32_MAX
                           : value >= 0.0f        ? static_cast<std::int64_t>(value)
                                                  : 0;
    const auto step = static_cast<int>(d % n);
    v.Send(M::mStep, 0, static_cast<float>(step));
    v.Send(M::mBar, 1, static_cast<float>(d / n));
    const float* input = InputOf(*mem, kMultiplexFirstStepInput + step, voice);
    v.Send(M::mOut, 2, input != nullptr ? *input : 0.0f);
}
