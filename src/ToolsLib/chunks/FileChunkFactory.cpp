#include "FileChunkFactory.h"

#include "AIFFChunks.h"
#include "TAnalysisChunk.h"
#include "TFileChunk.h"
#include "TInOut.h"
#include "WAVChunks.h"

#include <cstring>

namespace {

template <class Chunk> TFileChunk* Make() {
    return new Chunk();
}

// Byte order that a root tag sets on the stream.
enum RootOrder { kNotRoot, kLittleEndian, kBigEndian };

struct ChunkClass {
    const char* tag;
    TFileChunk* (*make)();
    // Containers are roots only: below the root their tags are unknown chunks.
    RootOrder root;
};

// Every tag the reader knows, compared exactly. The AIFF chunks and the analysis chunk have their
// rows here too.
const ChunkClass kChunkClasses[] = {
    {"RIFF", Make<TRIFFChunk>, kLittleEndian},  {"fmt ", Make<TWAVFormatChunk>, kNotRoot},
    {"data", Make<TWAVDataChunk>, kNotRoot},    {"smpl", Make<TWAVSampleChunk>, kNotRoot},
    {"FORM", Make<TAIFFFormChunk>, kBigEndian}, {"COMM", Make<TAIFFCommonChunk>, kNotRoot},
    {"MARK", Make<TAIFFMarkerChunk>, kNotRoot}, {"INST", Make<TAIFFInstrumentChunk>, kNotRoot},
    {"SSND", Make<TAIFFDataChunk>, kNotRoot},   {"Anal", Make<TAnalysisChunk>, kNotRoot},
};

} // namespace

TFileChunk* CreateFileChunk(TInOut& file, bool root) {
    char tag[5] = {};
    if (file.Read(tag, 4) != 4) return nullptr;
    // The tag is a text of at most four characters: a zero byte ends it.
    for (const ChunkClass& entry : kChunkClasses) {
        if (std::strcmp(tag, entry.tag) != 0 || (entry.root != kNotRoot) != root) continue;
        if (entry.root != kNotRoot) file.SetByteOrder(entry.root == kBigEndian ? TInOut::kBigEndian : 0);
        return entry.make();
    }
    return new TUnknownFileChunk("unkw");
}

TFileChunk* CreateAnalysisChunk(IAudioAnalysis* analysis) {
    return analysis != nullptr ? new TAnalysisChunk(analysis) : nullptr;
}
