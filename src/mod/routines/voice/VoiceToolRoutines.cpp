#include "VoiceToolRoutines.h"

#include "ModuleTypeId.h"
#include "NInputAudioRoutines.h"
#include "TModuleMem.h"
#include "VoiceTransferRoutines.h"

void PolyAudioVoiceCombiner(TModuleMem* mem) {
    const float* in = mem->mppIn[0];
    float sum = 0.0f;
    for (int v = 0; v < mem->mNumVoices; ++v)
        sum += in[v];
    mem->mppOut[0][0] = sum;
}

namespace {

constexpr TypeRoutines kVoiceToolTypeRows[] = {
    // Audio Voice Combiner: the sum of the voices; with one voice the value copy.
    {.typeId = MT_AudioVoiceCombiner,
     .poly = {.routine = &PolyAudioVoiceCombiner},
     .mono = {.routine = &MonoCopy}},
    // To Voice, From Voice.
    {.typeId = MT_ToVoice, .poly = {.routine = &PolyToVoice}, .mono = {.routine = &MonoVoiceTransfer}},
    {.typeId = MT_FromVoice, .poly = {.routine = &PolyFromVoice}, .mono = {.routine = &MonoVoiceTransfer}},
    // Voice Spreader: with one voice the Audio Voice Combiner's routine.
    {.typeId = MT_VoiceSpreader, .poly = {}, .mono = {.routine = &MonoCopy}},
};

} // namespace

std::span<const TypeRoutines> VoiceToolTypeRows() {
    return kVoiceToolTypeRows;
}
