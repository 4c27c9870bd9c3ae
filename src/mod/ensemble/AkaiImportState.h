// AkaiImportState: what the Akai import keeps in the ensemble between two runs of its dialog: the
// tree of drives, partitions, volumes, programs and samples it browses (none until its first
// refresh) and the indices of the current partition, volume, program and sample.
#pragma once

#include <cstdint>
#include <memory>

class TAkaiDevice;

struct AkaiImportState {
    // Owned; a shared pointer so that the ensemble, which never looks into the tree, releases it
    // with the deleter of the code that made it.
    std::shared_ptr<TAkaiDevice> device;
    int32_t partition = 0;
    int32_t volume = 0;
    int32_t program = 0;
    int32_t sample = 0;
};
