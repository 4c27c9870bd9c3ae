/*
 * Finds programs and samples by name on the selected medium and loads them into the library's one
 * current program and one current sample. The partition table is read once and cached with its
 * volumes until the drive reports a change or the list is emptied. Loading looks up the file in a
 * volume's list, reads its blocks through the block reader and has the record parse them. Sample
 * words take a separate path: after the header is parsed they are read directly into a buffer,
 * which may be reused from an earlier sample.
 */
#include "AkaiLibrary.h"

#include <bit>
#include <cstring>

namespace {

// The first file of the two kinds with exactly that name.
const AkaiFileRecord* FindFile(const ChainedList<AkaiFileRecord>& files, const char* name,
                               bool (*kind)(AkaiFileKind)) {
    const AkaiFileRecord* found = nullptr;
    files.ForEach([&](const AkaiFileRecord& file) {
        if (kind(file.kind) && std::strcmp(file.name, name) == 0) {
            found = &file;
        }
        return found == nullptr;
    });
    return found;
}

} // namespace

// Has to run before partition or volume records are used, since a changed drive drops them and
// references to them end there. An empty list counts as not read, so a medium without partitions
// has its table read again on each call.
bool AkaiLibrary::EnsurePartitions() {
    if (reader_.DriveChanged()) {
        partitions_.Clear();
        reader_.CloseDevice();
    }
    if (!partitions_.IsEmpty()) {
        return true;
    }
    return ReadPartitionTable();
}

// Fails only when the table's block cannot be read; a table without usable partitions still gives
// true and an empty list.
bool AkaiLibrary::ReadPartitionTable() {
    partitions_.Clear();
    if (!blockReader_.ReadBlock(kAkaiPartitionTableBlock)) {
        return false;
    }
    uint8_t table[128];
    std::memcpy(table, blockReader_.Block() + kAkaiPartitionTableOffset, sizeof table);
    // The table has room for 63 sizes; a larger count would read past it.
    const int count = table[0] < kAkaiMaxPartitions ? table[0] : kAkaiMaxPartitions;
    uint16_t start = 0;
    for (int i = 0; i < count; ++i) {
        auto partition = std::make_unique<AkaiPartitionRecord>();
        partition->firstBlock = start;
        // Sizes are little-endian words from byte 2 on, counted in blocks. Partitions follow each
        // other, so sizes 100 and 50 give first blocks 0 and 100.
        partition->size = uint16_t(table[2 + 2 * i] | (table[3 + 2 * i] << 8));
        start = uint16_t(start + partition->size);
        // A partition whose first block cannot be read is left out, but start has already moved
        // on, so those behind it keep their right position.
        if (blockReader_.ReadBlock(partition->firstBlock)) {
            partitions_.Append(std::move(partition));
        }
    }
    partitions_.ForEach([&](AkaiPartitionRecord& partition) {
        partition.ReadVolumes(blockReader_);
        return true;
    });
    return true;
}

bool AkaiLibrary::LoadProgram(AkaiVolumeRecord& volume, uint16_t partitionStart, const char* name) {
    const ChainedList<AkaiFileRecord>& files = volume.GetFiles();
    if (files.IsEmpty()) {
        return false;
    }
    const AkaiFileRecord* file = FindFile(files, name, IsAkaiProgramKind);
    if (file == nullptr) {
        return false;
    }
    // The two program kinds differ in header size, which Parse needs to find what follows the
    // header.
    const uint32_t h = file->kind == kAkaiExtendedProgram ? kAkaiExtendedProgramHeader : kAkaiProgramHeader;
    const uint32_t blocks = AkaiBlocksOf(file->size);
    if (blocks == 0 || !blockReader_.ReadBlocksSkippingFiles(volume, partitionStart + file->firstBlock,
                                                             blocks, partitionStart)) {
        return false;
    }
    // The keygroups of the program loaded before are dropped, so they do not mix with the new
    // ones.
    program_.keygroups.Clear();
    const uint8_t* data = blockReader_.Data();
    if (data[42] == 0) {
        return false;
    }
    const bool parsed = program_.Parse(data, blockReader_.DataBytes(), h) == 1;
    blockReader_.ReleaseData();
    return parsed;
}

// Without withData only the header is read and parsed, and the current sample has no words
// afterwards.
int AkaiLibrary::LoadSample(AkaiVolumeRecord& volume, uint16_t partitionStart, const char* name,
                            bool withData) {
    const ChainedList<AkaiFileRecord>& files = volume.GetFiles();
    if (files.IsEmpty()) {
        return 1;
    }
    const AkaiFileRecord* file = FindFile(files, name, IsAkaiSampleKind);
    if (file == nullptr) {
        return 3;
    }
    const uint32_t h = file->kind == kAkaiExtendedSample ? kAkaiExtendedSampleHeader : kAkaiSampleHeader;
    // The header first; the played words then go from the medium straight into the sample's data.
    const uint32_t first = partitionStart + file->firstBlock;
    if (!blockReader_.ReadBlocks(first, AkaiBlocksOf(h))) {
        return 1;
    }
    // The data of the sample loaded before, when the library still holds it, is kept for the next
    // one: large buffers come back from the system page by page at every first touch.
    if (sample_.data != nullptr) {
        // dataWords_ is the buffer's real capacity, which may be larger than the length of the
        // sample it held. Data that a caller has taken over is null here and never becomes the
        // spare.
        spareData_ = std::move(sample_.data);
        spareWords_ = dataWords_;
    }
    const uint8_t* data = blockReader_.Data();
    if (data[26] == 0 && data[27] == 0 && data[28] == 0 && data[29] == 0) {
        return 1;
    }
    int result = sample_.Parse(data, file->size, h, false, sampleMemory_);
    blockReader_.ReleaseData();
    if (result != 0 || !withData) {
        return result;
    }
    // Byte position of the first played word: the file's first block in bytes, the header, then
    // two bytes for each word before start. The casts make the sum 64 bits wide, so
    // ReadSampleWords can see when it goes beyond 32 bits.
    return ReadSampleWords(uint64_t(first) * kAkaiBlockBytes + h + 2 * uint64_t(sample_.start));
}

int AkaiLibrary::ReadSampleWords(uint64_t offset) {
    const uint64_t bytes = 2 * uint64_t(sample_.length);
    if (bytes > sampleMemory_) {
        return 2;
    }
    // The reader addresses the medium's bytes in 32 bits.
    if (offset + bytes > UINT32_MAX) {
        return 1;
    }
    std::unique_ptr<int16_t[]> words;
    uint32_t capacity = sample_.length;
    if (spareData_ != nullptr && spareWords_ >= sample_.length) {
        words = std::move(spareData_);
        // The full size is remembered: a 1000-word buffer reused for 600 words can still serve 900
        // words later.
        capacity = spareWords_;
    } else {
        // A spare that is too small is freed first, so that two large buffers are not held at
        // once.
        spareData_.reset();
        words.reset(new (std::nothrow) int16_t[sample_.length]);
        if (words == nullptr) {
            return 2;
        }
    }
    if (!reader_.ReadBytes(reinterpret_cast<uint8_t*>(words.get()), uint32_t(bytes), uint32_t(offset))) {
        return 1;
    }
    // The medium's words are little-endian.
    if constexpr (std::endian::native == std::endian::big) {
        for (uint32_t k = 0; k < sample_.length; ++k) {
            words[k] = int16_t(uint16_t(uint16_t(words[k]) << 8 | uint16_t(words[k]) >> 8));
        }
    }
    // Set only after a complete read, so a failed one leaves the sample without data instead of
    // half-filled.
    sample_.data = std::move(words);
    dataWords_ = capacity;
    return 0;
}
