// The chunks of a WAV file below "RIFF": "fmt " (sample format), "data" (the samples, left in the
// file) and "smpl" (root key and loops). Numbers are little-endian through the stream.
#pragma once

#include "TFileChunk.h"

#include <cstdint>
#include <vector>

// Format tags of the "fmt " chunk.
enum WaveFormatTag : uint16_t {
    kWaveFormatPcm = 1,
    kWaveFormatFloat = 3,
    kWaveFormatExtensible = 0xFFFE,
};

class TWAVFormatChunk : public TFileChunk {
public:
    // Empty, for reading.
    TWAVFormatChunk() = default;
    // Format tag 1 and the format of the file's block buffer; own size 16.
    explicit TWAVFormatChunk(TAudioFile& file);

    // The 16 bytes of the format; of an extensible format (own size 40 or more) also the code of
    // its subformat. Further bytes are left to the chunk's end.
    void ReadData(TInOut& file) override;
    void WriteData(TInOut& file) override;
    // The block buffer's format: integer for PCM (tag 1 or PCM subformat), 32-bit float for tag 3
    // (or the float subformat). Every other format is "The format of $1 is currently not
    // supported."; a sample rate of 0 or less (or beyond the int32 range) makes the file corrupt.
    void ApplyTo(TAudioFile& file) override;
    TStr GetTag() const override { return "fmt "; }

    uint16_t formatTag = kWaveFormatPcm;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    // The first two bytes of an extensible format's subformat (its format tag); 0 for others.
    uint16_t subFormat = 0;
};

class TWAVDataChunk : public TLargeFileChunk {
public:
    TWAVDataChunk() = default;
    explicit TWAVDataChunk(uint32_t size) { ownSize_ = size; }
    // The file frames: own size / (channels * bytes per sample) of the format applied before;
    // nothing without a format.
    void ApplyTo(TAudioFile& file) override;
    TStr GetTag() const override { return "data"; }
};

class TWAVSampleChunk : public TFileChunk {
public:
    // One loop of the "smpl" chunk; end is the last frame of the loop.
    struct Loop {
        uint32_t cuePointId = 0;
        uint32_t type = 0; // 0 forward, 1 alternating, 2 backward, 255 switched off
        uint32_t start = 0;
        uint32_t end = 0;
        uint32_t fraction = 0;
        uint32_t playCount = 0;
    };
    static constexpr uint32_t kLoopOff = 255;
    static constexpr uint32_t kLoopAlternating = 1;

    TWAVSampleChunk() = default;
    // Unity note = root key and one loop (type 255 when off); own size 60.
    TWAVSampleChunk(int32_t rootKey, int32_t loopStart, int32_t loopEnd, int32_t loopOn, int32_t alternating);

    // The header and as many loops as the chunk's size holds.
    void ReadData(TInOut& file) override;
    void WriteData(TInOut& file) override;
    // Root key; loop from the first loop (on unless type 255, alternating for type 1).
    void ApplyTo(TAudioFile& file) override;
    TStr GetTag() const override { return "smpl"; }

    uint32_t manufacturer = 0;
    uint32_t product = 0;
    uint32_t samplePeriod = 0;
    uint32_t unityNote = 60;
    uint32_t pitchFraction = 0;
    uint32_t smpteFormat = 0;
    uint32_t smpteOffset = 0;
    uint32_t samplerDataSize = 0;
    std::vector<Loop> loops;
};
