// The length of a short MIDI message by its status byte.
#pragma once

#include <cstdint>

namespace QX::KSA {

// 1 to 3 bytes for a status that starts a short message; 0 for a data byte, for the bounds of a
// system-exclusive message (0xF0, 0xF7) and for the undefined system-common statuses.
constexpr int shortMessageLength(std::uint8_t status) {
    if (status < 0x80) return 0;
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF0:
    case 0xF4:
    case 0xF5:
    case 0xF7:
        return 0;
    default:
        return 1; // tune request and the real-time messages
    }
}

// The length of a packed short message (status in the low byte) whose data bytes are all below
// 0x80; 0 when it is not a short message.
constexpr int checkedShortLength(std::uint32_t packed) {
    const int n = shortMessageLength(static_cast<std::uint8_t>(packed));
    for (int i = 1; i < n; ++i)
        if ((packed >> (8 * i)) & 0x80) return 0;
    return n;
}

} // namespace QX::KSA
