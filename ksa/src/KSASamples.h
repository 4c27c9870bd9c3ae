// The 16-bit sample words of the wave and DirectSound devices.
#pragma once

#include "FloatToInt.h"

#include <cstdint>

namespace QX::KSA {

// trunc(value x 32767), its low 16 bits: no clipping, as the devices have always written it; NaN
// and values out of the int32 range give 0.
inline std::int16_t floatToSample16(float value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(TruncToInt(value * 32767.0f) & 0xFFFF));
}

} // namespace QX::KSA
