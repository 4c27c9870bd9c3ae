// Byte order of stored values. A flag of exactly 1 means that values are stored with their bytes
// reversed (big-endian data on this little-endian machine); any other flag means they are stored as
// in memory and the routines leave them alone. All routines work in place.
#pragma once

#include <cstdint>

void SwapBytes2(int16_t* value, int flag);
void SwapBytes4(int32_t* value, int flag);
void SwapBytes8(double* value, int flag);
// Reverses the 4 bytes whatever the byte order.
void SwapBytes4Always(uint32_t* value);

// The array routines do nothing for a count of 0 or less.
void SwapArray2(uint16_t* values, int count, int flag);
void SwapArray4(int32_t* values, int count, int flag);
void SwapArray8(double* values, int count, int flag);
// Exchanges the first and the third byte of each 3-byte value (24-bit samples).
void SwapArray3(uint8_t* values, int count, int flag);

// Copies count values of Size (2, 4 or 8) bytes from src to dst with the bytes of each reversed,
// whatever the byte order; src and dst are the same block or blocks that do not overlap. This
// carries every big-endian sample load and save.
template <int Size> void SwapCopy(void* dst, const void* src, int count);
extern template void SwapCopy<2>(void*, const void*, int);
extern template void SwapCopy<4>(void*, const void*, int);
extern template void SwapCopy<8>(void*, const void*, int);
