/*
 * Moves the format, the sample count and the loop settings between WAV chunks and an audio file
 * object. ReadData and WriteData go field by field through the stream, whose byte order applies,
 * so the order of the calls is the file layout. ApplyTo then passes the fields on; "data" needs
 * the format that "fmt " has set, because it derives the frame count from it. Loop ends are
 * inclusive in the chunk and exclusive in the audio file.
 */
#include "WAVChunks.h"

#include "AudioFileMessages.h"
#include "TAudioFile.h"
#include "TInOut.h"

#include <algorithm>
#include <climits>

namespace {

// The stream is read as a signed int and the cast keeps the bits: 0xFFFFFFFF arrives as -1 and
// comes out unchanged.
uint32_t ReadU32(TInOut& file) {
    int value = 0;
    file >> value;
    return static_cast<uint32_t>(value);
}

uint16_t ReadU16(TInOut& file) {
    short value = 0;
    file >> value;
    return static_cast<uint16_t>(value);
}

void WriteU32(TInOut& file, uint32_t value) {
    file << static_cast<int>(value);
}

void WriteU16(TInOut& file, uint16_t value) {
    file << static_cast<short>(value);
}

// A frame number from the file, kept in the int32 range.
int32_t FrameOf(int64_t frame) {
    // Chunk fields are unsigned 32-bit, so a frame such as 3000000000 becomes 2147483647 and not a
    // negative number.
    return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, INT32_MAX));
}

} // namespace

TWAVFormatChunk::TWAVFormatChunk(TAudioFile& file)
    : channels(static_cast<uint16_t>(file.GetNumChannels())),
      sampleRate(static_cast<uint32_t>(file.GetSampleRate())),
      bytesPerSecond(static_cast<uint32_t>(int64_t{file.GetSampleRate()} * file.GetNumChannels() *
                                           file.GetBytesPerSample())),
      blockAlign(static_cast<uint16_t>(file.GetNumChannels() * file.GetBytesPerSample())),
      bitsPerSample(static_cast<uint16_t>(file.GetBitsPerSample())) {
    formatTag = file.IsFloat() ? kWaveFormatFloat : kWaveFormatPcm;
    // Has to equal the bytes WriteData puts out (2 + 2 + 4 + 4 + 2 + 2), as WriteChunk compares
    // the two.
    ownSize_ = 16;
}

void TWAVFormatChunk::ReadData(TInOut& file) {
    formatTag = ReadU16(file);
    channels = ReadU16(file);
    sampleRate = ReadU32(file);
    bytesPerSecond = ReadU32(file);
    blockAlign = ReadU16(file);
    bitsPerSample = ReadU16(file);
    // An extensible chunk shorter than 40 bytes keeps subFormat at 0, which ApplyTo then refuses
    // as unsupported.
    if (formatTag == kWaveFormatExtensible && ownSize_ >= 40) {
        ReadU16(file); // extension size
        ReadU16(file); // valid bits
        ReadU32(file); // channel mask
        subFormat = ReadU16(file);
    }
}

void TWAVFormatChunk::WriteData(TInOut& file) {
    WriteU16(file, formatTag);
    WriteU16(file, channels);
    WriteU32(file, sampleRate);
    WriteU32(file, bytesPerSecond);
    WriteU16(file, blockAlign);
    WriteU16(file, bitsPerSample);
}

void TWAVFormatChunk::ApplyTo(TAudioFile& file) {
    const uint16_t code = formatTag == kWaveFormatExtensible ? subFormat : formatTag;
    const bool isFloat = code == kWaveFormatFloat;
    if ((code != kWaveFormatPcm && !isFloat) || (isFloat && bitsPerSample != 32))
        ThrowAudioFileMessage(kMsgFormatNotSupported, StreamPath(file.GetFile()));
    // The rate is passed on as int32, where anything above INT32_MAX would turn negative.
    if (sampleRate == 0 || sampleRate > INT32_MAX) ThrowCorruptFile(file.GetFile());
    file.SetFormat(isFloat, 1, bitsPerSample, channels, static_cast<int32_t>(sampleRate), 0, 0);
}

void TWAVDataChunk::ApplyTo(TAudioFile& file) {
    // With 2 channels of 2 bytes a frame takes 4 bytes, so 400 bytes of data are 100 frames; a
    // partial frame at the end is dropped by the division.
    const int64_t frameBytes = int64_t{file.GetNumChannels()} * file.GetBytesPerSample();
    if (frameBytes <= 0) return;
    file.SetNumFileFrames(FrameOf(ownSize_ / frameBytes));
}

TWAVSampleChunk::TWAVSampleChunk(int32_t rootKey, int32_t loopStart, int32_t loopEnd, int32_t loopOn,
                                 int32_t alternating)
    : unityNote(static_cast<uint32_t>(rootKey)) {
    Loop loop;
    loop.type = loopOn == 0 ? kLoopOff : (alternating != 0 ? kLoopAlternating : 0);
    loop.start = static_cast<uint32_t>(loopStart);
    // loopEnd is the frame after the loop: 100 to 200 is stored as 100 and 199. An end before the
    // start is replaced by the start.
    loop.end = static_cast<uint32_t>(loopEnd < loopStart ? loopStart : loopEnd - 1);
    loops.push_back(loop);
    // Nine header fields of 4 bytes and one loop of six.
    ownSize_ = 36 + 24;
}

void TWAVSampleChunk::ReadData(TInOut& file) {
    manufacturer = ReadU32(file);
    product = ReadU32(file);
    samplePeriod = ReadU32(file);
    unityNote = ReadU32(file);
    pitchFraction = ReadU32(file);
    smpteFormat = ReadU32(file);
    smpteOffset = ReadU32(file);
    const uint32_t count = ReadU32(file);
    // The eight fields above take 32 bytes whatever the size; in a shorter chunk they pass its end
    // and ReadChunk throws.
    samplerDataSize = ownSize_ > 32 ? ReadU32(file) : 0;
    // Only the loops that the chunk's size holds are read.
    const uint32_t fit = ownSize_ >= 36 ? (ownSize_ - 36) / 24 : 0;
    // The smaller number wins, so a false count neither allocates nor reads more than the chunk
    // can hold.
    loops.assign(std::min(count, fit), Loop());
    for (Loop& loop : loops) {
        loop.cuePointId = ReadU32(file);
        loop.type = ReadU32(file);
        loop.start = ReadU32(file);
        loop.end = ReadU32(file);
        loop.fraction = ReadU32(file);
        loop.playCount = ReadU32(file);
    }
}

void TWAVSampleChunk::WriteData(TInOut& file) {
    // Same order as in ReadData. The loop count comes from the vector, and the last field is
    // written as 0 since no sampler data follow the loops.
    for (uint32_t value : {manufacturer, product, samplePeriod, unityNote, pitchFraction, smpteFormat,
                           smpteOffset, static_cast<uint32_t>(loops.size()), uint32_t{0}})
        WriteU32(file, value);
    for (const Loop& loop : loops)
        for (uint32_t value :
             {loop.cuePointId, loop.type, loop.start, loop.end, loop.fraction, loop.playCount})
            WriteU32(file, value);
}

void TWAVSampleChunk::ApplyTo(TAudioFile& file) {
    file.SetRootKey(static_cast<int32_t>(unityNote));
    if (loops.empty()) {
        file.SetLoopOn(0);
        return;
    }
    // Only the first loop is used; further ones are read but not applied.
    const Loop& loop = loops.front();
    file.SetLoopOn(loop.type != kLoopOff);
    file.SetLoopAlternating(loop.type == kLoopAlternating);
    file.SetLoopStart(FrameOf(loop.start));
    // Turns the last frame into the frame after it, 199 into 200. The sum is made in 64 bits so
    // that 0xFFFFFFFF does not wrap to 0 but is clamped to INT32_MAX.
    file.SetLoopEnd(FrameOf(int64_t{loop.end} + 1));
}
