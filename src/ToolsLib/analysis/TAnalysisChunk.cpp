#include "TAnalysisChunk.h"

#include "TAudioFile.h"
#include "TInOut.h"

#include <stdexcept>

namespace {

// Whether the chunk's body, at the stream's position, begins with the header of a mark table whose
// entries lie within the chunk. The position is left where it was.
bool BodyHoldsMarkTable(TInOut& file, uint32_t ownSize) {
    if (ownSize < static_cast<uint32_t>(TAudioBuf::kStreamHeaderBytes)) return false;
    QX::GP::IStorage* storage = file.GetStorage();
    const int start = storage->getPosition();
    int header[6] = {};
    for (int& word : header)
        file >> word;
    storage->setPosition(start, QX::GP::kSeekStart);
    const int entries = header[0], channels = header[1], interleaved = header[3], bits = header[4];
    return !file.IsFailed() && entries >= 0 && channels == 1 && interleaved == 0 && bits == 32 &&
           TAudioBuf::kStreamHeaderBytes + 4 * int64_t{entries} <= int64_t{ownSize};
}

} // namespace

TAnalysisChunk::TAnalysisChunk(IAudioAnalysis* analysis) : analysis_(analysis) {
    if (analysis != nullptr) ownSize_ = static_cast<uint32_t>(analysis->GetStreamSize());
}

void TAnalysisChunk::Drop() {
    read_.Reset();
    analysis_ = nullptr;
}

void TAnalysisChunk::ReadData(TInOut& file) {
    if (!BodyHoldsMarkTable(file, ownSize_)) {
        Drop();
        return;
    }
    if (analysis_ == nullptr) {
        read_.Reset(CreateAudioAnalysis());
        analysis_ = read_.Get();
    }
    try {
        analysis_->ReadFromStream(file, 0);
    } catch (const std::logic_error&) {
        Drop();
    }
}

void TAnalysisChunk::WriteData(TInOut& file) {
    if (analysis_ != nullptr) analysis_->WriteToStream(file);
}

void TAnalysisChunk::ApplyTo(TAudioFile& file) {
    if (analysis_ == nullptr) return;
    if (!read_) {
        file.SetAnalysis(analysis_);
        return;
    }
    if (!AnalysisFitsSound(*read_, file.GetNumFileFrames(), file.GetSampleRate())) {
        Drop();
        return;
    }
    // The file may destroy it at once (when it has an analysis already) or later: the chunk keeps
    // no pointer to it.
    analysis_ = nullptr;
    file.AdoptAnalysis(read_.Release());
}
