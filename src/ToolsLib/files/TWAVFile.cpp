/*
 * Builds the chunks of a WAVE file and corrects its two size fields from the frame count.
 * BuildChunkTree sets the root first and then adds the chunks in file order. GetDataOffset and
 * UpdateSizes look up "data" in that tree, so it has to exist before they are called.
 */
#include "TWAVFile.h"

#include "AudioFileMessages.h"
#include "FileChunkFactory.h"
#include "WAVChunks.h"

#include <climits>

namespace {

// Bytes of the samples of the file frames; a count that no size field holds cannot be written.
uint32_t DataBytes(TAudioFile& file) {
    const int64_t bytes = int64_t{file.GetNumFileFrames()} * file.GetNumChannels() * file.GetBytesPerSample();
    if (bytes < 0 || bytes > INT32_MAX) ThrowCorruptFile(file.GetFile());
    return static_cast<uint32_t>(bytes);
}

} // namespace

void TWAVFile::BuildChunkTree() {
    SetChunkTree(nullptr);
    auto* root = new TRIFFChunk();
    SetChunkTree(root);
    root->AddChild(new TWAVFormatChunk(*this));
    root->AddChild(
        new TWAVSampleChunk(GetRootKey(), GetLoopStart(), GetLoopEnd(), GetLoopOn(), GetLoopAlternating()));
    root->AddChild(new TWAVDataChunk(DataBytes(*this)));
    if (GetAnalysis() != nullptr) {
        TFileChunk* analysis = CreateAnalysisChunk(GetAnalysis());
        if (analysis != nullptr) root->AddChild(analysis);
    }
}

int32_t TWAVFile::GetDataOffset() {
    const int64_t offset = RequireChild("data")->GetDataOffset();
    return offset > INT32_MAX ? INT32_MAX : static_cast<int32_t>(offset);
}

int32_t TWAVFile::UpdateSizes() {
    TFileChunk* data = RequireChild("data");
    data->SetOwnSize(DataBytes(*this));
    TFile& file = GetFile();
    // A chunk's size is the four bytes before its data, hence the step back of 4; 88200 stereo
    // 16-bit frames put 352800 there.
    SeekToChunkData(data);
    file.setPosition(-4, QX::GP::kSeekCurrent);
    file << static_cast<int>(data->GetOwnSize());
    file.setPosition(4, QX::GP::kSeekStart);
    file << static_cast<int>(static_cast<uint32_t>(GetChunkTree()->GetTotalSize()));
    return 0;
}
