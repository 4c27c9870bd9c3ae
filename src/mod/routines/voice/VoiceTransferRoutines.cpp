#include "VoiceTransferRoutines.h"

#include "EventProcessorState.h"
#include "FloatToInt.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"
#include "VoiceState.h"

#include <cstdint>

namespace {

constexpr float kZero = 0.0f;

// The 0-based voice that V names among `voices`, or -1 when it names none. The conversion gives
// INT32_MIN for NaN, infinities and values beyond the 32-bit range, which names no voice.
int ChosenVoice(float v, int voices) {
    const std::int64_t n = static_cast<std::int64_t>(TruncToInt(v)) - 1;
    return n >= 0 && n < voices ? static_cast<int>(n) : -1;
}

// The control input into the slot of the last Ctl, voice for voice.
struct RouterControl {
    template <class V> static void Step(const V& v, TModuleMem&) {
        CopyFloatBits(&v[EventRouterSlot::kControl], &v.In(0));
    }
};

} // namespace

void PolyToVoice(TModuleMem* mem) {
    const int voices = mem->mNumVoices;
    const int chosen = ChosenVoice(mem->mppInputs[0][0], voices);
    const float* signal = &mem->mppInputs[1][0];
    float* out = mem->mppOut[VoiceTransferSlot::kOut];
    for (int i = 0; i < voices; ++i)
        CopyFloatBits(&out[i], i == chosen ? signal : &kZero);
}

void MonoVoiceTransfer(TModuleMem* mem) {
    const bool first = ChosenVoice(*mem->mppInputs[0], 1) == 0;
    CopyFloatBits(&mem->mpOut[VoiceTransferSlot::kOut], first ? mem->mppInputs[1] : &kZero);
}

void PolyFromVoice(TModuleMem* mem) {
    const int chosen = ChosenVoice(mem->mppInputs[0][0], mem->mNumVoices);
    CopyFloatBits(&mem->mppOut[VoiceTransferSlot::kOut][0],
                  chosen >= 0 ? &mem->mppInputs[1][chosen] : &kZero);
}

void PolyRouterControl(TModuleMem* mem) {
    PolyForm<RouterControl>(mem);
}

void MonoRouterControl(TModuleMem* mem) {
    MonoForm<RouterControl>(mem);
}
