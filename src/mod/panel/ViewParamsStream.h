// Helpers of the display records' streams: floats as their raw 32-bit pattern, colours with red and
// blue exchanged. Readers throw message 20003 when the data ran out (portrecord::CheckRead).
#pragma once

#include "PortRecord.h"

#include <cstdint>

class TInOut;

namespace viewstream {

using portrecord::CheckRead;
using portrecord::ReadInt;

void WriteInt(TInOut& out, int32_t value);
void WriteFloat(TInOut& out, float value);
float ReadFloat(TInOut& in);
// 0xAARRGGBB <-> 0xAABBGGRR.
uint32_t SwapRedBlue(uint32_t colour);
void WriteColour(TInOut& out, uint32_t colour);
uint32_t ReadColour(TInOut& in);
// Throws message 20003.
[[noreturn]] void Refuse();

} // namespace viewstream
