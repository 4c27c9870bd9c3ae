#include "DelayBufferReader.h"

#include "IAudioBuf.h"
#include "TSModul.h"

const float SilentBuffer[2 * IDelayBuffer::kGuardFrames + 2] = {};

DelayRing VoiceRing(const TSModul& module, int voice) {
    const DelayRing silent{const_cast<float*>(SilentBuffer + IDelayBuffer::kGuardFrames), 0};
    IDelayBuffer* buffer = module.mpBuffer;
    if (buffer == nullptr || voice < 0 || voice >= buffer->GetNumVoices()) return silent;
    IAudioBuf* ring = buffer->GetVoiceBuffer(voice);
    if (ring == nullptr || ring->GetNumFrames() <= 0) return silent;
    return {static_cast<float*>(ring->GetSampleAddress(0, 0)), ring->GetNumFrames()};
}
