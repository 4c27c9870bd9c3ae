// AkaiLibrary: the one library object behind the "AL" functions: the CD reader, the block reader,
// the cached partitions of the medium read last, and the current program and sample.
#pragma once

#include "AkaiCdReader.h"
#include "AkaiDiskLayout.h"
#include "AkaiRecords.h"

#include <cstdint>
#include <memory>
#include <string>

class AkaiLibrary {
public:
    AkaiLibrary() : blockReader_(reader_) {}
    // `sampleMemory`: the most bytes a sample's data may take (more is out of memory).
    AkaiLibrary(std::unique_ptr<AkaiScsiTransport> transport, size_t sampleMemory)
        : reader_(std::move(transport)), blockReader_(reader_), sampleMemory_(sampleMemory) {}

    AkaiCdReader& Reader() { return reader_; }
    AkaiBlockReader& BlockReader() { return blockReader_; }
    ChainedList<AkaiPartitionRecord>& Partitions() { return partitions_; }
    AkaiProgramRecord& Program() { return program_; }
    AkaiSampleRecord& Sample() { return sample_; }

    bool EnsurePartitions();
    bool ReadPartitionTable();
    bool LoadProgram(AkaiVolumeRecord& volume, uint16_t partitionStart, const char* name);
    // 0 success, 1 not readable, 2 out of memory, 3 not found.
    int LoadSample(AkaiVolumeRecord& volume, uint16_t partitionStart, const char* name, bool withData);

private:
    // The current sample's played words from the medium's byte `offset` into its data: 0, 1 (not
    // readable) or 2 (out of memory, or more than the sample memory).
    int ReadSampleWords(uint64_t offset);

    AkaiCdReader reader_;
    AkaiBlockReader blockReader_;
    ChainedList<AkaiPartitionRecord> partitions_;
    AkaiProgramRecord program_;
    AkaiSampleRecord sample_;
    // The words allocated for the sample's data, and a buffer of an earlier sample kept for reuse.
    uint32_t dataWords_ = 0;
    std::unique_ptr<int16_t[]> spareData_;
    uint32_t spareWords_ = 0;
    size_t sampleMemory_ = SIZE_MAX;
};

// The library object of the "AL" functions made over this transport (tests; images), when there is
// none; counted like ALCreateLibrary. `sampleMemory` bounds the bytes of one sample's data.
int ALCreateLibraryOn(std::unique_ptr<AkaiScsiTransport> transport, size_t sampleMemory = SIZE_MAX);
