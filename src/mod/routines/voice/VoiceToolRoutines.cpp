#include "VoiceToolRoutines.h"

#include "TModuleMem.h"

void PolyAudioVoiceCombiner(TModuleMem* mem) {
    const float* in = mem->mppInputs[0];
    float sum = 0.0f;
    for (int v = 0; v < mem->mNumVoices; ++v)
        sum += in[v];
    mem->mppOutputs[0][0] = sum;
}
