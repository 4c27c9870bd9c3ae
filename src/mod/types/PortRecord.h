// The frame of the port records in the module-tree files: "[", the class tag's length and the tag,
// the record version, the fields, and "]". The frame's integers are little-endian whatever the
// stream's byte order; a damaged frame or a record cut short is refused with message 20003.
#pragma once

#include <cstdint>

class TInOut;

namespace portrecord {

// Message of a damaged module-tree file ("Not a valid $1 file !").
inline constexpr unsigned kMsgNotValidFile = 20003;

void WriteHead(TInOut& out, const char* tag, int32_t version);
// Throws message 20003 unless the next bytes are the head of a record of that tag and version.
void ReadHead(TInOut& in, const char* tag, int32_t version);
void WriteEnd(TInOut& out);
void ReadEnd(TInOut& in);
// Throws message 20003 when a read came short.
void CheckRead(const TInOut& in);
int32_t ReadInt(TInOut& in);
// A 32-bit float stored as its bit pattern (ReadInt's checks apply).
float ReadFloat(TInOut& in);
void WriteFloat(TInOut& out, float value);
// Throws message 20003.
[[noreturn]] void Refuse();

} // namespace portrecord
