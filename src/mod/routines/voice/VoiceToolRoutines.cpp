#include "VoiceToolRoutines.h"

#include "FormRow.h"
#include "ModuleTypeId.h"
#include "NInputAudioRoutines.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"
#include "VoiceState.h"
#include "VoiceToolKernels.h"
#include "VoiceTransferRoutines.h"

void PolyAudioVoiceCombiner(TModuleMem* mem) {
    const float* in = mem->mppInputs[0];
    float sum = 0.0f;
    for (int v = 0; v < mem->mNumVoices; ++v)
        sum += in[v];
    mem->mppOut[VoiceTransferSlot::kOut][0] = sum;
}

namespace {

// The Voice Spreader's step: the first entry of its input, bit for bit, into the voice.
struct SpreadFirstEntry {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        CopyFloatBits(&v[VoiceTransferSlot::kOut], &mem.mppInputs[0][0]);
    }
};

} // namespace

void PolyVoiceSpreader(TModuleMem* mem) {
    PolyForm<SpreadFirstEntry>(mem);
}

namespace {

constexpr TypeRoutines kVoiceToolTypeRows[] = {
    // Audio Voice Combiner: the sum of the voices; with one voice the value copy.
    {.typeId = MT_AudioVoiceCombiner,
     .poly = {.routine = &PolyAudioVoiceCombiner},
     .mono = {.routine = &MonoCopy},
     .kernel = {.pick = &PickVoiceCombinerKernel}},
    // To Voice, From Voice.
    {.typeId = MT_ToVoice, .poly = {.routine = &PolyToVoice}, .mono = {.routine = &MonoVoiceTransfer}},
    {.typeId = MT_FromVoice, .poly = {.routine = &PolyFromVoice}, .mono = {.routine = &MonoVoiceTransfer}},
    // Voice Spreader: the input's first entry into every voice; with one voice the Audio Voice
    // Combiner's routine (the same value).
    {.typeId = MT_VoiceSpreader,
     .poly = {.routine = &PolyVoiceSpreader},
     .mono = {.routine = &MonoCopy},
     .kernel = {.pick = &PickVoiceSpreaderKernel}},
};

} // namespace

std::span<const TypeRoutines> VoiceToolTypeRows() {
    return kVoiceToolTypeRows;
}
