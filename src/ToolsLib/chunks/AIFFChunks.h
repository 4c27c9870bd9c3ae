// The chunks of an AIFF or AIFF-C file: "FORM" (the big-endian container), "COMM" (sample format,
// and in an AIFF-C file its compression type), "MARK" (markers), "INST" (root key and the sustain
// loop by marker ids) and "SSND" (the samples, left in the file). Numbers are big-endian through
// the stream.
#pragma once

#include "TFileChunk.h"

#include <cstdint>
#include <string>
#include <vector>

class TAIFFFormChunk : public TFileChunk {
public:
    // Form type "AIFF"; own size 4.
    TAIFFFormChunk();
    void ReadData(TInOut& file) override;
    void WriteData(TInOut& file) override;
    // Loop start and end from the markers that the sustain loop of "INST" names (-1 for a missing
    // marker); without both "MARK" and "INST" the loop is switched off.
    void ApplyTo(TAudioFile& file) override;
    bool IsContainer() const override { return true; }
    bool IsBigEndian() const override { return true; }
    TStr GetTag() const override { return "FORM"; }

    const char* GetFormType() const { return formType_; }
    bool IsAIFFC() const;

private:
    char formType_[5] = "AIFF";
};

class TAIFFCommonChunk : public TFileChunk {
public:
    // Empty, for reading.
    TAIFFCommonChunk() = default;
    // The format of the file's block buffer and its file frames; own size 18.
    explicit TAIFFCommonChunk(TAudioFile& file);

    // The 18 bytes of the format; in an AIFF-C form (own size 22 or more) also the compression
    // type. Further bytes are left to the chunk's end.
    void ReadData(TInOut& file) override;
    void WriteData(TInOut& file) override;
    // The block buffer's format. The compression type decides the samples: "NONE" big-endian
    // integers, "sowt" little-endian integers, "fl32"/"FL32" 32-bit floats; every other type is
    // "The format of $1 is currently not supported.". A sample rate below 1 Hz (or beyond the int32
    // range) makes the file corrupt.
    void ApplyTo(TAudioFile& file) override;
    TStr GetTag() const override { return "COMM"; }
    static constexpr uint32_t FixedOwnSize() { return 18; }
    // Fields from the block buffer and the file frames.
    void SetFrom(TAudioFile& file);

    uint16_t channels = 0;
    uint32_t frames = 0;
    uint16_t bits = 0;
    uint8_t rate[10] = {};
    char compression[5] = "NONE";
};

class TAIFFMarkerChunk : public TFileChunk {
public:
    struct Marker {
        int16_t id = 0;
        uint32_t position = 0;
        std::string name;
    };

    // Empty, for reading.
    TAIFFMarkerChunk() = default;
    // Markers 1, 2, ... at the positions, with empty names.
    TAIFFMarkerChunk(int32_t count, const int32_t* positions);

    // The markers that the chunk holds whole, at most the announced count.
    void ReadData(TInOut& file) override;
    void WriteData(TInOut& file) override;
    TStr GetTag() const override { return "MARK"; }
    // 2 plus, for every marker, 7 + its name's length + 1 when that length is even.
    void UpdateOwnSize();
    // The position of the first marker with the id (kept in the int32 range), or -1.
    int32_t FindPosition(int32_t id) const;

    std::vector<Marker> markers;
};

class TAIFFInstrumentChunk : public TFileChunk {
public:
    // Empty, for reading.
    TAIFFInstrumentChunk() { ownSize_ = 20; }
    // Base note = root key, sustain loop from markers 1 to 2 (mode 0 off, 1 forward, 2 forward and
    // backward), release loop mode 1 from 1 to 2; own size 20.
    TAIFFInstrumentChunk(int32_t rootKey, int32_t loopOn, int32_t alternating);

    void ReadData(TInOut& file) override;
    void WriteData(TInOut& file) override;
    // Root key, loop on (the sustain mode) and alternating (mode 2).
    void ApplyTo(TAudioFile& file) override;
    TStr GetTag() const override { return "INST"; }

    int8_t baseNote = 60;
    int8_t detune = 0;
    int8_t lowNote = 0;
    int8_t highNote = 127;
    int8_t lowVelocity = 0;
    int8_t highVelocity = 127;
    int16_t gain = 0;
    int16_t sustainMode = 0;
    int16_t sustainBegin = 1;
    int16_t sustainEnd = 2;
    int16_t releaseMode = 1;
    int16_t releaseBegin = 1;
    int16_t releaseEnd = 2;
};

class TAIFFDataChunk : public TFileChunk {
public:
    // Empty, for reading.
    TAIFFDataChunk() = default;
    // Offset 0, block size 0, own size = sample bytes + 8.
    explicit TAIFFDataChunk(uint32_t sampleBytes) { ownSize_ = sampleBytes + 8; }

    // Offset and block size, then the stream steps over the samples.
    void ReadData(TInOut& file) override;
    void WriteData(TInOut& file) override;
    // The file frames: the bytes after the offset / (channels * bytes per sample), 0 when the
    // offset leaves none, nothing without a format; a loop end of 0 becomes the file frames.
    void ApplyTo(TAudioFile& file) override;
    TStr GetTag() const override { return "SSND"; }
    uint32_t GetOffset() const { return offset_; }
    uint32_t GetBlockSize() const { return blockSize_; }

private:
    uint32_t offset_ = 0;
    uint32_t blockSize_ = 0;
};
