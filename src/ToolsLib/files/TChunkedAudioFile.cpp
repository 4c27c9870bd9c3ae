/*
 * Connects an audio file object with the chunk tree of its header, in both directions. Reading
 * replaces the tree and lets it fill the object, whose values are then checked. Writing reuses a
 * tree that is present, and the root's byte order decides the sample settings either way.
 */
#include "TChunkedAudioFile.h"

#include "AudioFileMessages.h"
#include "TMessageText.h"
#include "FileChunkFactory.h"

#include <climits>

TChunkedAudioFile::~TChunkedAudioFile() {
    tree_.reset();
}

void TChunkedAudioFile::ReadHeader(int32_t blockFrames) {
    TFile& file = GetFile();
    file.setPosition(0, QX::GP::kSeekStart);
    tree_.reset();
    tree_.reset(ReadRootChunk(file));
    if (!tree_->IsContainer()) ThrowCorruptFile(file);
    const bool bigEndian = tree_->IsBigEndian();
    SetSampleByteOrder(bigEndian ? TInOut::kBigEndian : 0);
    SetUnsigned8Bit(!bigEndian);
    tree_->ApplyChunkTree(*this);
    // These limits can be tested only after the tree has been applied; allocation comes last, so a
    // rejected file never reaches it.
    if (GetNumChannels() > 2) ThrowLogicError("More than 2 channels are not supported.");
    if (GetNumFileFrames() <= 0 || GetNumChannels() == 0)
        ThrowLogicError("The Audio-File doesn't contain any data.");
    if (GetBitsPerSample() > 32) ThrowLogicError("The Audio-File has more than 32 Bit resolution.");
    Allocate(blockFrames);
}

void TChunkedAudioFile::SeekToChunkData(TFileChunk* chunk) {
    const int64_t offset = chunk->GetDataOffset();
    // setPosition gets an int, so an offset of 2147483648 is refused here instead of being mangled
    // by the cast.
    if (offset > INT_MAX) ThrowCorruptFile(GetFile());
    GetFile().setPosition(static_cast<int>(offset), QX::GP::kSeekStart);
}

TFileChunk* TChunkedAudioFile::RequireChild(const char* tag) {
    TFileChunk* chunk = tree_ != nullptr ? tree_->FindChild(tag) : nullptr;
    if (chunk == nullptr) ThrowCorruptFile(GetFile());
    return chunk;
}

void TChunkedAudioFile::SetAnalysis(IAudioAnalysis* analysis) {
    if (GetAnalysis() != nullptr || analysis == nullptr) return;
    TAudioFile::SetAnalysis(analysis);
    if (tree_ != nullptr) {
        TFileChunk* chunk = CreateAnalysisChunk(analysis);
        if (chunk != nullptr) tree_->AddChild(chunk);
    }
}

void TChunkedAudioFile::WriteHeader() {
    // A tree left by ReadHeader or SetChunkTree is written without another BuildChunkTree call.
    if (tree_ == nullptr) BuildChunkTree();
    TFile& file = GetFile();
    const bool bigEndian = tree_->IsBigEndian();
    file.SetByteOrder(bigEndian ? TInOut::kBigEndian : 0);
    SetSampleByteOrder(bigEndian ? TInOut::kBigEndian : 0);
    SetUnsigned8Bit(!bigEndian);
    file.setPosition(0, QX::GP::kSeekStart);
    tree_->WriteChunk(file);
}
