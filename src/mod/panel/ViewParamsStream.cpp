/*
 * Converts floats and colours to and from the 32-bit integers that the display records store in
 * their streams.
 */
#include "ViewParamsStream.h"

#include "TInOut.h"
#include "TMessageText.h"

#include <cstring>

namespace viewstream {

void WriteInt(TInOut& out, int32_t value) {
    out << static_cast<int>(value);
}

void WriteFloat(TInOut& out, float value) {
    int32_t word = 0;
    // Copies the bit pattern, so 1.0f is stored as 0x3f800000, not as 1.
    std::memcpy(&word, &value, sizeof word);
    WriteInt(out, word);
}

float ReadFloat(TInOut& in) {
    const int32_t word = ReadInt(in);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Alpha and green stay in place, and a second swap restores the input: 0xff0a0046 becomes
// 0xff46000a and back.
uint32_t SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

void WriteColour(TInOut& out, uint32_t colour) {
    WriteInt(out, static_cast<int32_t>(SwapRedBlue(colour)));
}

uint32_t ReadColour(TInOut& in) {
    return SwapRedBlue(static_cast<uint32_t>(ReadInt(in)));
}

void Refuse() {
    ThrowMessageId(portrecord::kMsgNotValidFile);
}

} // namespace viewstream
