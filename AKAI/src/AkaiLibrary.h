// AkaiLibrary: the one library object behind the "AL" functions: the CD reader, the block reader,
// the cached partitions of the medium read last, and the current program and sample.
#pragma once

#include "AkaiCdReader.h"
#include "AkaiDiskLayout.h"
#include "AkaiRecords.h"

#include <memory>
#include <string>

class AkaiLibrary {
public:
    AkaiLibrary() : blockReader_(reader_) {}
    explicit AkaiLibrary(std::unique_ptr<AkaiScsiTransport> transport)
        : reader_(std::move(transport)), blockReader_(reader_) {}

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
    AkaiCdReader reader_;
    AkaiBlockReader blockReader_;
    ChainedList<AkaiPartitionRecord> partitions_;
    AkaiProgramRecord program_;
    AkaiSampleRecord sample_;
};

// The library object of the "AL" functions made over this transport (tests; images), when there is
// none; counted like ALCreateLibrary.
int ALCreateLibraryOn(std::unique_ptr<AkaiScsiTransport> transport);
