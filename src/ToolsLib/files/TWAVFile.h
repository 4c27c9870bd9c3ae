// TWAVFile: the chunked audio file of the RIFF WAVE format, little-endian. A file written holds
// "fmt " (16 bytes), "smpl" (one loop) and "data", so that its first sample stands at byte 112; an
// analysis chunk follows the samples.
#pragma once

#include "TChunkedAudioFile.h"

class TWAVFile : public TChunkedAudioFile {
public:
    bool AppliesCommonChunkFirst() const override { return true; }
    bool AppliesChunksInOrder() const override { return false; }
    // "RIFF" ("WAVE") with "fmt ", "smpl", "data" and, with an analysis, its chunk.
    void BuildChunkTree() override;
    // The data offset of the "data" chunk; a tree without one is corrupt.
    int32_t GetDataOffset() override;
    // Writes the size of "data" for the file frames and the size of "RIFF".
    int32_t UpdateSizes() override;
};
