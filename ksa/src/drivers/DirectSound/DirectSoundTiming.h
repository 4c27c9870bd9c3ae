// The block and timer arithmetic of the DirectSound device, in whole frames and milliseconds.
#pragma once

#include "FloatToInt.h"

#include <algorithm>
#include <cstdint>

namespace QX::KSA::DirectSoundTiming {

inline constexpr std::int32_t kMaxBlockFrames = 8192;
inline constexpr std::int32_t kBlockStep = 128;

// The latency in frames rounded down to a multiple of 128, plus 128, at most 8192.
inline std::int32_t blockFrames(std::int32_t latencyMs, std::int32_t rate) {
    const std::int32_t frames = std::max(TruncToInt(rate * 0.001 * latencyMs), 0);
    return std::min(frames / kBlockStep * kBlockStep + kBlockStep, kMaxBlockFrames);
}
// The streaming step runs five times per latency period.
inline std::int32_t timerPeriod(std::int32_t latencyMs) {
    return latencyMs / 5 + 1;
}
// The smallest and largest latency: 128 and 4096 frames.
inline std::int32_t smallestLatency(std::int32_t rate) {
    return TruncToInt(1000.0 / rate * 128);
}
inline std::int32_t largestLatency(std::int32_t rate) {
    return TruncToInt(1000.0 / rate * 4096);
}
// A latency's offset in bytes of 16-bit frames of the channels, whole frames only.
inline std::int32_t latencyBytes(std::int32_t latencyMs, std::int32_t rate, std::int32_t channels) {
    const std::int32_t frameBytes = 2 * std::max(channels, 1);
    const std::int32_t bytes = std::max(TruncToInt(latencyMs * rate * 0.001 * channels * 2), 0);
    return bytes / frameBytes * frameBytes;
}
// The distance from one ring position forward to another, in a ring of the size.
inline std::int32_t ringDistance(std::int32_t from, std::int32_t to, std::int32_t size) {
    return size > 0 ? ((to - from) % size + size) % size : 0;
}
// Whether the driver has passed the device's write position: the position lies behind the write
// cursor, in the part of the ring that the driver plays or has already taken (from the play cursor
// up to the write cursor). The driver then plays what the ring held before: an underrun of ours.
inline bool writePositionPassed(std::int32_t play, std::int32_t write, std::int32_t position,
                                std::int32_t size) {
    return ringDistance(play, position, size) < ringDistance(play, write, size);
}
// The two-output rule of driver module names: longer than 4 characters and ending in ".vxd" or
// ".VXD".
inline bool isVxdModule(const char* name) {
    std::size_t n = 0;
    while (name && name[n])
        ++n;
    if (n <= 4) return false;
    const char* e = name + n - 4;
    return e[0] == '.' &&
           ((e[1] == 'v' && e[2] == 'x' && e[3] == 'd') || (e[1] == 'V' && e[2] == 'X' && e[3] == 'D'));
}

} // namespace QX::KSA::DirectSoundTiming
