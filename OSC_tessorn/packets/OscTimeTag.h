// The time tag of an OSC bundle, counted on the network clock; and big-endian words in packets.
#pragma once

#include <cstdint>

// Seconds in the high 32 bits, the fraction of a second in the low 32 bits. 1: immediately.
using OscTimeTag = std::uint64_t;

inline constexpr OscTimeTag kOscImmediately = 1;
inline constexpr OscTimeTag kOscLatestTimeTag = 0xFFFFFFFFFFFFFFFEull;

// The clamp applied to every tag written or read: 0 and 1 give 1, the two largest values give
// the second largest.
inline OscTimeTag ClampTimeTag(OscTimeTag tag) {
    if (tag <= kOscImmediately) return kOscImmediately;
    if (tag >= kOscLatestTimeTag) return kOscLatestTimeTag;
    return tag;
}

inline std::uint32_t ReadBigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void WriteBigEndian32(unsigned char* p, std::uint32_t value) {
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}
