/*
 * Lays out the chunks of an AIFF file, finds its first sample and corrects its size fields.
 * BuildChunkTree fills the tree from the file's format, loop, root key and analysis; GetDataOffset
 * and UpdateSizes look chunks up in the file's tree, so one has to exist before they are called.
 * SoundBytes gives building and correcting the same size for the sound chunk.
 */
#include "TAIFFFile.h"

#include "AIFFChunks.h"
#include "AudioFileMessages.h"
#include "FileChunkFactory.h"

#include <climits>
#include "TMessageText.h"

namespace {

// Bytes of the samples of the file frames with the 8 bytes of offset and block size; a count that
// no size field holds cannot be written.
uint32_t SoundBytes(TAudioFile& file) {
    const int64_t bytes =
        int64_t{file.GetNumFileFrames()} * file.GetNumChannels() * file.GetBytesPerSample() + 8;
    if (bytes < 8 || bytes > INT32_MAX) ThrowCorruptFile(file.GetFile());
    return static_cast<uint32_t>(bytes);
}

} // namespace

void TAIFFFile::BuildChunkTree() {
    SetChunkTree(nullptr);
    auto* root = new TAIFFFormChunk();
    SetChunkTree(root);
    root->AddChild(new TAIFFCommonChunk(*this));
    const int32_t loop[2] = {GetLoopStart(), GetLoopEnd()};
    root->AddChild(new TAIFFMarkerChunk(2, loop));
    root->AddChild(new TAIFFInstrumentChunk(GetRootKey(), GetLoopOn(), GetLoopAlternating()));
    // SoundBytes counts the 8 bytes of offset and block size, which are taken off again here: 3000
    // stereo 16-bit frames give 12008, and the chunk gets 12000.
    root->AddChild(new TAIFFDataChunk(SoundBytes(*this) - 8));
    if (GetAnalysis() != nullptr) {
        TFileChunk* analysis = CreateAnalysisChunk(GetAnalysis());
        if (analysis != nullptr) root->AddChild(analysis);
    }
}

int32_t TAIFFFile::GetDataOffset() {
    const TFileChunk* root = GetChunkTree();
    const auto* sound =
        dynamic_cast<const TAIFFDataChunk*>(root != nullptr ? root->FindChild("SSND") : nullptr);
    if (sound == nullptr) ThrowLogicError("Corrupt - no SSND Chunk found.");
    // In a written file the chunk's data begin at byte 100 and the offset field is 0, so the first
    // sample is at 100 + 0 + 8 = 108.
    const int64_t offset = sound->GetDataOffset() + sound->GetOffset() + 8;
    return offset > INT32_MAX ? INT32_MAX : static_cast<int32_t>(offset);
}

int32_t TAIFFFile::UpdateSizes() {
    auto* common = dynamic_cast<TAIFFCommonChunk*>(RequireChild("COMM"));
    TFileChunk* sound = RequireChild("SSND");
    if (common == nullptr) ThrowCorruptFile(GetFile());
    // Computed before the first write, so a count too large for the size field throws with the
    // file untouched.
    const uint32_t soundBytes = SoundBytes(*this);
    TFile& file = GetFile();
    common->SetFrom(*this);
    SeekToChunkData(common);
    file << static_cast<short>(common->channels) << static_cast<int>(common->frames);
    sound->SetOwnSize(soundBytes);
    SeekToChunkData(sound);
    // The size field is the 4 bytes in front of the chunk's data.
    file.setPosition(-4, QX::GP::kSeekCurrent);
    file << static_cast<int>(soundBytes);
    file.setPosition(4, QX::GP::kSeekStart);
    file << static_cast<int>(static_cast<uint32_t>(GetChunkTree()->GetTotalSize()));
    return 0;
}
