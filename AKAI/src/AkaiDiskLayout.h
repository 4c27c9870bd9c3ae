// The Akai disk layout as the library reads it: blocks of 8192 bytes; the partition table in block
// 2; each partition's first block listing its volumes; each volume's first block its directory;
// names in the sampler's character set; file-type letters. AkaiBlockReader reads whole blocks
// through the CD reader; the records keep what was read.
#pragma once

#include "ChainedList.h"

#include <cstdint>
#include <memory>

class AkaiCdReader;
class AkaiVolumeRecord;

constexpr uint32_t kAkaiBlockBytes = 8192;
// Blocks per read of a multi-block read.
constexpr uint32_t kAkaiBlocksPerRead = 6;
// The partition table: block 2, bytes 1280 to 1407; at most 63 sizes.
constexpr uint32_t kAkaiPartitionTableBlock = 2;
constexpr uint32_t kAkaiPartitionTableOffset = 1280;
constexpr int kAkaiMaxPartitions = 63;
// A partition's volume list: 128 entries of 16 bytes from byte 202 of its first block.
constexpr int kAkaiVolumeEntries = 128;
constexpr uint32_t kAkaiVolumeListOffset = 202;
// A volume's directory: entries of 24 bytes from byte 0 of its first block.
constexpr int kAkaiDirectoryEntries = int(kAkaiBlockBytes / 24);
constexpr int kAkaiNameLength = 12;

enum AkaiFileKind : int32_t {
    kAkaiProgram = 0,
    kAkaiExtendedProgram = 1,
    kAkaiSample = 2,
    kAkaiExtendedSample = 3,
    kAkaiKindUnset = 4,
};

inline bool IsAkaiProgramKind(AkaiFileKind kind) {
    return kind == kAkaiProgram || kind == kAkaiExtendedProgram;
}
inline bool IsAkaiSampleKind(AkaiFileKind kind) {
    return kind == kAkaiSample || kind == kAkaiExtendedSample;
}

// Blocks that hold `bytes` bytes.
inline uint32_t AkaiBlocksOf(uint32_t bytes) {
    return bytes / kAkaiBlockBytes + (bytes % kAkaiBlockBytes != 0);
}

// Converts `length` Akai characters in place into text (0-9, space, A-Z, "#", "+", "-", ".");
// with `cut`, a zero follows the last character that is not a space. False when a character is
// invalid (it stays as it was; the others are still converted). `name` has room for length + 1.
bool AkaiNameToText(char* name, int length, bool cut);
// Accepts one of the letters "aobcydpsqtx", or one with bit 7 set (extended: the byte becomes the
// letter).
bool AkaiFileTypeIndex(uint8_t& type, bool& extended);

class AkaiBlockReader {
public:
    explicit AkaiBlockReader(AkaiCdReader& reader) : reader_(reader) {}

    // Zeroes the shared block buffer, then reads block `block` into it.
    bool ReadBlock(uint32_t block);
    const uint8_t* Block() const { return block_.get(); }
    // A buffer of n blocks replaces the data buffer; n consecutive blocks are read into it (a failed
    // read releases it).
    bool ReadBlocks(uint32_t first, uint32_t n);
    // As ReadBlocks, block by block from `first` (absolute), jumping behind the blocks of other
    // files of the volume that begin in the middle.
    bool ReadBlocksSkippingFiles(AkaiVolumeRecord& files, uint32_t first, uint32_t n,
                                 uint32_t partitionStart);
    const uint8_t* Data() const { return data_.get(); }
    uint32_t DataBytes() const { return dataBytes_; }
    void ReleaseData() {
        data_.reset();
        dataBytes_ = 0;
    }

private:
    bool NewData(uint32_t n);

    AkaiCdReader& reader_;
    std::unique_ptr<uint8_t[]> block_{new uint8_t[kAkaiBlockBytes]()};
    std::unique_ptr<uint8_t[]> data_;
    uint32_t dataBytes_ = 0;
};

struct AkaiFileRecord {
    char name[kAkaiNameLength + 1] = {};
    AkaiFileKind kind = kAkaiKindUnset;
    uint32_t size = 0;       // bytes
    uint16_t firstBlock = 0; // within the partition
};

class AkaiVolumeRecord {
public:
    char name[kAkaiNameLength + 1] = {};
    uint16_t firstBlock = 0;     // within the partition
    uint32_t partitionStart = 0; // first block of the partition
    AkaiBlockReader* blockReader = nullptr;

    bool ReadDirectory();
    // The files; the directory is read first when the list is empty.
    const ChainedList<AkaiFileRecord>& GetFiles();
    // The index of the first file that holds the block (within the partition), else -1.
    int FindFileContaining(uint16_t block) const;
    // The block when no file holds it, else the first following block that none holds; -1 when
    // every block of the partition is held.
    int NextFreeBlock(uint16_t block) const;
    bool IsFileStart(uint16_t block) const;

private:
    ChainedList<AkaiFileRecord> files_;
};

class AkaiPartitionRecord {
public:
    uint16_t firstBlock = 0;
    uint16_t size = 0;
    ChainedList<AkaiVolumeRecord> volumes;

    bool ReadVolumes(AkaiBlockReader& blockReader);
};
