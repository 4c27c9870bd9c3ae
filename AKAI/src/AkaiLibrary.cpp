#include "AkaiLibrary.h"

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
        partition->size = uint16_t(table[2 + 2 * i] | (table[3 + 2 * i] << 8));
        start = uint16_t(start + partition->size);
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
    const uint32_t h = file->kind == kAkaiExtendedProgram ? kAkaiExtendedProgramHeader : kAkaiProgramHeader;
    const uint32_t blocks = AkaiBlocksOf(file->size);
    if (blocks == 0 || !blockReader_.ReadBlocksSkippingFiles(volume, partitionStart + file->firstBlock,
                                                             blocks, partitionStart)) {
        return false;
    }
    program_.keygroups.Clear();
    const uint8_t* data = blockReader_.Data();
    if (data[42] == 0) {
        return false;
    }
    const bool parsed = program_.Parse(data, blockReader_.DataBytes(), h) == 1;
    blockReader_.ReleaseData();
    return parsed;
}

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
    const uint32_t bytes = withData ? file->size : h;
    const uint32_t blocks = bytes == 0 ? 1 : AkaiBlocksOf(bytes);
    if (!blockReader_.ReadBlocks(partitionStart + file->firstBlock, blocks)) {
        return 1;
    }
    sample_.data.reset();
    const uint8_t* data = blockReader_.Data();
    if (data[26] == 0 && data[27] == 0 && data[28] == 0 && data[29] == 0) {
        return 1;
    }
    const int result = sample_.Parse(data, file->size, h, withData, sampleMemory_);
    blockReader_.ReleaseData();
    return result;
}
