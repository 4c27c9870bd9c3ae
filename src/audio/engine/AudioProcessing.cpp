#include "AudioProcessing.h"

#include <xmmintrin.h>

namespace {

constexpr unsigned kFlushToZeroBit = 0x8000u;

} // namespace

void ScaleBuffersAndFindPeaks(float* const* buffers, int frames, float& minEven, float& maxEven,
                              float& minOdd, float& maxOdd, float gain) {
    float mins[2] = {0.0f, 0.0f};
    float maxs[2] = {0.0f, 0.0f};
    for (int k = 0; k < 16; ++k) {
        float* buffer = buffers != nullptr ? buffers[k] : nullptr;
        if (buffer == nullptr) continue;
        float& low = mins[k & 1];
        float& high = maxs[k & 1];
        for (int i = 0; i < frames; ++i) {
            const float x = buffer[i] * gain;
            buffer[i] = x;
            if (x < low)
                low = x;
            else if (x > high)
                high = x;
        }
    }
    minEven = mins[0];
    maxEven = maxs[0];
    minOdd = mins[1];
    maxOdd = maxs[1];
}

void ClipBuffers(float* const* buffers, int count, int frames) {
    if (buffers == nullptr) return;
    for (int k = 0; k < count; ++k) {
        float* buffer = buffers[k];
        if (buffer == nullptr) continue;
        for (int i = 0; i < frames; ++i) {
            if (buffer[i] > kClipLimit)
                buffer[i] = kClipLimit;
            else if (buffer[i] < -kClipLimit)
                buffer[i] = -kClipLimit;
        }
    }
}

void SetFlushToZero() {
    _mm_setcsr(_mm_getcsr() | kFlushToZeroBit);
}

bool IsFlushToZero() {
    return (_mm_getcsr() & kFlushToZeroBit) != 0;
}
