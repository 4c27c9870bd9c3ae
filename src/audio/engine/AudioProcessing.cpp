#include "AudioProcessing.h"

#include <xmmintrin.h>

namespace {

constexpr unsigned kFlushToZeroBit = 0x8000u;

// The scan four samples at a time, one running minimum and maximum per lane. minps and maxps
// answer their second operand when the first is NaN and take a sample only when it lies strictly
// outside, as the scan in order does; since low <= 0 <= high, no zero of either sign ever replaces
// them, so the lanes' results combine to the same values in any order.
template <bool Scale, class Buffer>
void WidenRangeBy(Buffer buffer, int frames, float gain, float& low, float& high) {
    const __m128 factor = _mm_set1_ps(gain);
    __m128 lows = _mm_set1_ps(low);
    __m128 highs = _mm_set1_ps(high);
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        __m128 x = _mm_loadu_ps(buffer + i);
        if constexpr (Scale) {
            x = _mm_mul_ps(x, factor);
            _mm_storeu_ps(buffer + i, x);
        }
        lows = _mm_min_ps(x, lows);
        highs = _mm_max_ps(x, highs);
    }
    alignas(16) float laneLows[4];
    alignas(16) float laneHighs[4];
    _mm_store_ps(laneLows, lows);
    _mm_store_ps(laneHighs, highs);
    for (int k = 0; k < 4; ++k) {
        if (laneLows[k] < low) low = laneLows[k];
        if (laneHighs[k] > high) high = laneHighs[k];
    }
    for (; i < frames; ++i) {
        float x = buffer[i];
        if constexpr (Scale) {
            x *= gain;
            buffer[i] = x;
        }
        if (x < low)
            low = x;
        else if (x > high)
            high = x;
    }
}

} // namespace

void WidenRange(const float* buffer, int frames, float& low, float& high) {
    WidenRangeBy<false>(buffer, frames, 1.0f, low, high);
}

void ScaleBuffersAndFindPeaks(float* const* buffers, int frames, float& minEven, float& maxEven,
                              float& minOdd, float& maxOdd, float gain) {
    float mins[2] = {0.0f, 0.0f};
    float maxs[2] = {0.0f, 0.0f};
    for (int k = 0; k < 16; ++k) {
        float* buffer = buffers != nullptr ? buffers[k] : nullptr;
        if (buffer == nullptr) continue;
        WidenRangeBy<true>(buffer, frames, gain, mins[k & 1], maxs[k & 1]);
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
