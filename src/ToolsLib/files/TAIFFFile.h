// TAIFFFile: the chunked audio file of the AIFF format, big-endian (AIFF-C files are read too). A
// file written holds "COMM", "MARK" (the loop's two markers), "INST" and "SSND", so that its first
// sample stands at byte 108; an analysis chunk follows the samples.
#pragma once

#include "TChunkedAudioFile.h"

class TAIFFFile : public TChunkedAudioFile {
public:
    bool AppliesCommonChunkFirst() const override { return true; }
    bool AppliesChunksInOrder() const override { return false; }
    // "FORM" ("AIFF") with "COMM", "MARK" (1 = loop start, 2 = loop end), "INST", "SSND" and, with
    // an analysis, its chunk.
    void BuildChunkTree() override;
    // The first sample: the data offset of "SSND" plus its offset field plus 8; a tree without
    // "SSND" is "Corrupt - no SSND Chunk found.".
    int32_t GetDataOffset() override;
    // Writes the channels and frames of "COMM", the size of "SSND" and the size of "FORM".
    int32_t UpdateSizes() override;
};
