// TChunkedAudioFile: the audio file whose header is a chunk tree. Reading a header reads the whole
// tree and lets every chunk hand its content to the file object (format, frames, loop, root key,
// analysis); writing builds a tree from the file object's data and writes it in front of the
// space of the samples. The kinds (WAV, AIFF) supply the tree, the position of the samples and the
// update of the size fields.
#pragma once

#include "TAudioFile.h"
#include "TFileChunk.h"

#include <memory>

class TChunkedAudioFile : public TAudioFile {
public:
    // Destroys the tree before the rest of the object.
    ~TChunkedAudioFile() override;

    // Reads and applies the tree, then checks channels ("More than 2 channels are not
    // supported."), frames and channels ("The Audio-File doesn't contain any data.") and bits
    // ("The Audio-File has more than 32 Bit resolution.") and gives the block buffer blockFrames
    // frames. A file that is no chunk tree is corrupt. The samples take the byte order of the
    // tree, and 8-bit samples are unsigned in little-endian trees.
    void ReadHeader(int32_t blockFrames) override;
    // Replaces the tree by one made from the file object's data.
    virtual void BuildChunkTree() = 0;
    // Moves the file to the chunk's own data.
    virtual void SeekToChunkData(TFileChunk* chunk);
    // Keeps the first analysis; with a tree, an analysis chunk for it is appended to the root.
    void SetAnalysis(IAudioAnalysis* analysis) override;
    // Builds the tree when there is none and writes it from the start of the file.
    void WriteHeader() override;

    TFileChunk* GetChunkTree() const { return tree_.get(); }

protected:
    // Replaces the tree.
    void SetChunkTree(TFileChunk* root) { tree_.reset(root); }
    // The root's child of the tag; "The file $1 seems to be corrupt !" when there is none.
    TFileChunk* RequireChild(const char* tag);

private:
    std::unique_ptr<TFileChunk> tree_;
};
