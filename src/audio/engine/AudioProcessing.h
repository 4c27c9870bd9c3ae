// Buffer routines of the block processing: the master gain with the level measurement of the
// device outputs, the clipping of sample buffers, and the processor's flush-to-zero mode.
#pragma once

#include <cstdint>

// The largest sample value of 16-bit output: 32767/32768.
inline constexpr float kClipLimit = 0.999969482421875f;

// For each of the 16 buffers that is not null: every sample multiplied by gain and stored back;
// the minimum and maximum of the even-numbered and of the odd-numbered buffers are measured on
// the scaled samples, starting from 0 (so every minimum is at most 0 and every maximum at least 0).
void ScaleBuffersAndFindPeaks(float* const* buffers, int frames, float& minEven, float& maxEven,
                              float& minOdd, float& maxOdd, float gain);

// Widens low and high (low at most 0, high at least 0) to the samples of buffer: a sample below
// low becomes low, one above high becomes high, NaN changes neither (the peaks above are measured
// so too).
void WidenRange(const float* buffer, int frames, float& low, float& high);

// Limits every sample of the first count buffers to +-kClipLimit (null buffers are skipped).
void ClipBuffers(float* const* buffers, int count, int frames);

// Sets the flush-to-zero bit of the calling thread's SSE control register: results too small for a
// normal float become 0.
void SetFlushToZero();
// Whether the calling thread's SSE control register has flush-to-zero set.
bool IsFlushToZero();
