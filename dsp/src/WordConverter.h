// Conversion of blocks of sample frames between the sample words of audio files, device buffers
// and the engine's float buffers.
#pragma once

#include <cstddef>

namespace QX::DSP {

// Converts frames from the source buffers to the destination buffers. A side is one buffer
// (mono, or stereo with left and right interleaved) or two buffers (left, right). Offsets and
// the count are in frames.
using ConversionRoutine = void (*)(const void* const* src, std::ptrdiff_t srcOffset, void* const* dst,
                                   std::ptrdiff_t dstOffset, std::ptrdiff_t frames);

// Holds one conversion routine out of a numbered set of kConversionCount; the caller describes
// its two sides once and then converts every block through the chosen routine. Words are in the
// machine's little-endian order:
//   8-bit  signed byte, x 1/128 to float;
//   16-bit signed, x 1/32768 to float, float x 32767 to 16-bit;
//   24-bit three bytes read into the upper three bytes of a 32-bit integer, x 2^-31 to float,
//          float x 2147483392 to that integer;
//   32-bit integer (device buffers) x 2^-31 to float, float x 2147483392;
//   float  itself.
// Float to integer saturates at the largest value of the word (1.0 gives 32767 and 2^23 - 1; NaN
// gives 0). Allocation-free; the routine is the only state.
class WordConverter {
public:
    static constexpr int kConversionCount = 147;

    // Routine 0, which converts nothing.
    WordConverter();
    // Selects by the eight-argument description (see selectConversion).
    WordConverter(int srcChannels, bool srcInterleaved, bool srcFloat, int srcBits, int dstChannels,
                  bool dstInterleaved, bool dstFloat, int dstBits);

    // Makes the routine of the index current; an index outside 0..146, or one without a routine,
    // leaves the current routine.
    void setConversion(int index);
    // Bits 8, 16, 24 or 32, where 32 means float. A channel count of 1 is mono, any other stereo,
    // interleaved or in two buffers by the flag. A pair the converter does not serve selects 0.
    void selectConversion(int srcChannels, bool srcInterleaved, int srcBits, int dstChannels,
                          bool dstInterleaved, int dstBits);
    // The same for device buffers: a 32-bit side is float only when its float flag is set (the
    // flag of the other word sizes is ignored); this form also serves 32-bit integer to float and
    // back (mono to mono) and float to 24-bit (mono and two buffers).
    void selectConversion(int srcChannels, bool srcInterleaved, bool srcFloat, int srcBits, int dstChannels,
                          bool dstInterleaved, bool dstFloat, int dstBits);

    ConversionRoutine routine() const { return mRoutine; }
    void convert(const void* const* src, std::ptrdiff_t srcOffset, void* const* dst, std::ptrdiff_t dstOffset,
                 std::ptrdiff_t frames) const {
        mRoutine(src, srcOffset, dst, dstOffset, frames);
    }

private:
    ConversionRoutine mRoutine;
};

} // namespace QX::DSP
