/*
 * Resolves a voice index to its ring, as the address of frame 0 and a frame count. A missing
 * buffer, voice or ring gives the shared zero frames with a count of 0.
 */
#include "DelayBufferReader.h"

#include "IAudioBuf.h"

alignas(16) const float DelayScratch[2 * IDelayBuffer::kGuardFrames + 2] = {};

DelayBufferReader DelayBufferReader::Bind(IDelayBuffer* buffer, int voice) {
    DelayBufferReader reader;
    reader.mBufStart = const_cast<float*>(DelayScratch + IDelayBuffer::kGuardFrames);
    if (buffer == nullptr || voice < 0 || voice >= buffer->GetNumVoices()) return reader;
    IAudioBuf* ring = buffer->GetVoiceBuffer(voice);
    if (ring == nullptr || ring->GetNumFrames() <= 0) return reader;
    reader.mBufStart = static_cast<float*>(ring->GetSampleAddress(0, 0));
    reader.mFrames = ring->GetNumFrames();
    return reader;
}
