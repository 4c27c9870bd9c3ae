/*
 * Turns raw blocks of an Akai medium into lists of volumes and files, and fetches a file's blocks.
 * ReadVolumes gives each volume the partition's start and the block reader, which ReadDirectory
 * needs later to find its block. Single-block reads share one buffer, so records copy what they
 * need before the next read; multi-block reads fill a separate one. Records count blocks from the
 * partition's start in 16 bits, while the reader takes absolute numbers.
 */
#include "AkaiDiskLayout.h"

#include "AkaiBytes.h"
#include "AkaiCdReader.h"

#include <cstring>
#include <new>

namespace {

constexpr char kTypeLetters[] = "aobcydpsqtx";
// A volume's blocks are numbered in 16 bits: a walk over more finds none free.
constexpr int kBlocksPerPartition = 65536;

} // namespace

// Works in place, so a second call on the same name would take text for codes: a space, 32, would
// become "V".
bool AkaiNameToText(char* name, int length, bool cut) {
    bool valid = true;
    int lastNonSpace = -1;
    for (int i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(name[i]);
        char text;
        if (c <= 9) {
            text = char('0' + c);
        } else if (c == 10) {
            text = ' ';
        } else if (c <= 36) {
            text = char('A' + c - 11);
        } else if (c == 37) {
            text = '#';
        } else if (c == 38) {
            text = '+';
        } else if (c == 39) {
            text = '-';
        } else if (c == 40) {
            text = '.';
        } else {
            valid = false;
            lastNonSpace = i;
            continue;
        }
        name[i] = text;
        if (text != ' ') {
            lastNonSpace = i;
        }
    }
    if (cut) {
        // A name of spaces leaves lastNonSpace at -1 and becomes empty; a name filling all 12
        // places puts the zero at index 12. An invalid byte counts as a non-space and is kept.
        name[lastNonSpace + 1] = 0;
    }
    return valid;
}

bool AkaiFileTypeIndex(uint8_t& type, bool& extended) {
    extended = false;
    // strchr also finds the closing zero of the letters, so a zero byte is ruled out first.
    if (type != 0 && std::strchr(kTypeLetters, type) != nullptr) {
        return true;
    }
    // 0xF0 gives 0x70, "p"; 0x80 gives 0 and is refused. Below 128 the subtraction wraps, hence
    // the range test beside it.
    const uint8_t plain = uint8_t(type - 128);
    if (type >= 128 && plain != 0 && std::strchr(kTypeLetters, plain) != nullptr) {
        type = plain;
        extended = true;
        return true;
    }
    return false;
}

bool AkaiBlockReader::ReadBlock(uint32_t block) {
    std::memset(block_.get(), 0, kAkaiBlockBytes);
    // Byte offsets have 32 bits, so 524287 is the last block whose offset fits.
    if (block > UINT32_MAX / kAkaiBlockBytes) {
        return false;
    }
    return reader_.ReadBytes(block_.get(), kAkaiBlockBytes, block * kAkaiBlockBytes);
}

// Releases the old buffer first, so a failure leaves no data and a DataBytes() of 0.
bool AkaiBlockReader::NewData(uint32_t n) {
    ReleaseData();
    if (n > UINT32_MAX / kAkaiBlockBytes) {
        return false;
    }
    // Not zeroed: a read fills it whole or the buffer is released.
    data_.reset(new (std::nothrow) uint8_t[size_t(n) * kAkaiBlockBytes]);
    if (data_ == nullptr) {
        return false;
    }
    dataBytes_ = n * kAkaiBlockBytes;
    return true;
}

bool AkaiBlockReader::ReadBlocks(uint32_t first, uint32_t n) {
    if (!NewData(n)) {
        return false;
    }
    uint32_t block = first;
    uint32_t left = n;
    uint8_t* dest = data_.get();
    while (left > 0) {
        const uint32_t count = left < kAkaiBlocksPerRead ? left : kAkaiBlocksPerRead;
        // The sum is taken in 64 bits so it cannot wrap; once it passes, the 32-bit products below
        // cannot overflow.
        if (uint64_t(block) + count > uint64_t(UINT32_MAX) / kAkaiBlockBytes ||
            !reader_.ReadBytes(dest, count * kAkaiBlockBytes, block * kAkaiBlockBytes)) {
            ReleaseData();
            return false;
        }
        dest += size_t(count) * kAkaiBlockBytes;
        block += count;
        left -= count;
    }
    return true;
}

// The file list must be loaded before the call: the lookups do not read the directory, and an
// empty list gives plain consecutive blocks.
bool AkaiBlockReader::ReadBlocksSkippingFiles(AkaiVolumeRecord& files, uint32_t first, uint32_t n,
                                              uint32_t partitionStart) {
    if (!NewData(n)) {
        return false;
    }
    uint32_t block = first;
    for (uint32_t k = 0; k < n; ++k) {
        if (!ReadBlock(block)) {
            ReleaseData();
            return false;
        }
        std::memcpy(data_.get() + size_t(k) * kAkaiBlockBytes, block_.get(), kAkaiBlockBytes);
        ++block;
        // After the last block no jump is sought, since finding no free block there would fail a
        // complete read.
        if (k + 1 < n && files.IsFileStart(uint16_t(block - partitionStart))) {
            const int free = files.NextFreeBlock(uint16_t(block - partitionStart));
            if (free < 0) {
                ReleaseData();
                return false;
            }
            block = partitionStart + uint32_t(free);
        }
    }
    return true;
}

bool AkaiVolumeRecord::ReadDirectory() {
    files_.Clear();
    if (blockReader == nullptr || !blockReader->ReadBlock(partitionStart + firstBlock)) {
        return false;
    }
    const uint8_t* block = blockReader->Block();
    for (int i = 0; i < kAkaiDirectoryEntries; ++i) {
        const uint8_t* entry = block + 24 * i;
        if (AkaiLittle16(entry + 22) == 0) {
            break;
        }
        uint8_t type = entry[16];
        bool extended = false;
        if (!AkaiFileTypeIndex(type, extended)) {
            break;
        }
        // Other valid letters are passed over, so a file's index in the list can be lower than its
        // entry's place in the directory.
        if (type != 'p' && type != 's') {
            continue;
        }
        auto file = std::make_unique<AkaiFileRecord>();
        std::memcpy(file->name, entry, kAkaiNameLength);
        if (!AkaiNameToText(file->name, kAkaiNameLength, true)) {
            break;
        }
        // With 24 bits, a file has at most 16777215 bytes, or 2048 blocks.
        file->size = uint32_t(entry[17] | (entry[18] << 8) | (entry[19] << 16));
        file->firstBlock = AkaiLittle16(entry + 20);
        if (type == 'p') {
            file->kind = extended ? kAkaiExtendedProgram : kAkaiProgram;
        } else {
            file->kind = extended ? kAkaiExtendedSample : kAkaiSample;
        }
        files_.Append(std::move(file));
    }
    return true;
}

const ChainedList<AkaiFileRecord>& AkaiVolumeRecord::GetFiles() {
    if (files_.IsEmpty()) {
        ReadDirectory();
    }
    return files_;
}

int AkaiVolumeRecord::FindFileContaining(uint16_t block) const {
    int index = 0;
    int found = -1;
    files_.ForEach([&](const AkaiFileRecord& file) {
        // The end is computed in 32 bits, so a file running past block 65535 does not wrap to low
        // numbers. A file of size 0 holds no block.
        if (file.firstBlock <= block && block < uint32_t(file.firstBlock) + AkaiBlocksOf(file.size)) {
            found = index;
            return false;
        }
        ++index;
        return true;
    });
    return found;
}

// The 16-bit number wraps from 65535 to 0, so 65536 steps try each block once from any start.
int AkaiVolumeRecord::NextFreeBlock(uint16_t block) const {
    for (int i = 0; i < kBlocksPerPartition; ++i) {
        if (FindFileContaining(block) < 0) {
            return block;
        }
        ++block;
    }
    return -1;
}

bool AkaiVolumeRecord::IsFileStart(uint16_t block) const {
    bool start = false;
    files_.ForEach([&](const AkaiFileRecord& file) {
        start = file.firstBlock == block;
        return !start;
    });
    return start;
}

// An invalid name discards the volumes already listed, whereas ReadDirectory keeps the files
// before one.
bool AkaiPartitionRecord::ReadVolumes(AkaiBlockReader& blockReader) {
    volumes.Clear();
    if (!blockReader.ReadBlock(firstBlock)) {
        return false;
    }
    const uint8_t* block = blockReader.Block();
    for (int i = 0; i < kAkaiVolumeEntries; ++i) {
        const uint8_t* entry = block + kAkaiVolumeListOffset + 16 * i;
        if (AkaiLittle16(entry + 12) == 0) {
            break;
        }
        auto volume = std::make_unique<AkaiVolumeRecord>();
        std::memcpy(volume->name, entry, kAkaiNameLength);
        if (!AkaiNameToText(volume->name, kAkaiNameLength, true)) {
            volumes.Clear();
            return false;
        }
        volume->firstBlock = AkaiLittle16(entry + 14);
        volumes.Append(std::move(volume));
    }
    volumes.ForEach([&](AkaiVolumeRecord& volume) {
        volume.partitionStart = firstBlock;
        // A plain pointer is kept, so the block reader must outlive the volumes.
        volume.blockReader = &blockReader;
        return true;
    });
    return true;
}
