// The kind of a port and of a static port record: whether it carries audio or events, and one value
// for all voices or one per voice. Stored as a 32-bit integer in port records and in the files.
#pragma once

#include <cstdint>

enum PortKind : int32_t {
    PK_MonoAudio = 0,
    PK_PolyAudio = 1,
    PK_MonoEvent = 2,
    PK_PolyEvent = 3,
};

// Bit 1: event; bit 0: one value per voice.
inline constexpr int32_t kPortKindEventBit = 2;
inline constexpr int32_t kPortKindPolyBit = 1;

constexpr bool IsEventKind(int32_t kind) {
    return (kind & kPortKindEventBit) != 0;
}
constexpr bool IsAudioKind(int32_t kind) {
    return (kind & kPortKindEventBit) == 0;
}
constexpr bool IsPolyKind(int32_t kind) {
    return (kind & kPortKindPolyBit) != 0;
}
// The kinds that ports take: 0 to 3.
constexpr bool IsValidPortKind(int32_t kind) {
    return kind >= PK_MonoAudio && kind <= PK_PolyEvent;
}
// The same kind with one value for all voices (1 -> 0, 3 -> 2) or one per voice (0 -> 1, 2 -> 3).
constexpr PortKind MonoKindOf(int32_t kind) {
    return static_cast<PortKind>(kind & ~kPortKindPolyBit);
}
constexpr PortKind PolyKindOf(int32_t kind) {
    return static_cast<PortKind>(kind | kPortKindPolyBit);
}
