// TAnalysisChunk: the chunk "Anal" of WAV and AIFF files, whose body is the stream form of a sound
// analysis (IAudioBuf::WriteToStream) in the tree's byte order: entry count, channels (1), block
// length, interleaved (0), bits (32), float flag, then the entries.
#pragma once

#include "IAudioAnalysis.h"
#include "TFileChunk.h"

class TAnalysisChunk : public TFileChunk {
public:
    // The chunk of the factory: no analysis, own size 0 until it is read.
    TAnalysisChunk() = default;
    // The chunk for an analysis that stays its owner's; own size from its stream form.
    explicit TAnalysisChunk(IAudioAnalysis* analysis);
    // Destroys only an analysis that the chunk read and has not handed over.
    ~TAnalysisChunk() override = default;

    // Reads the body into an analysis of its own (made when the chunk has none). A body that is
    // not the stream form of a mark table within the chunk leaves the chunk without analysis: the
    // sound is then analysed again instead.
    void ReadData(TInOut& file) override;
    // The analysis's stream form; nothing without an analysis.
    void WriteData(TInOut& file) override;
    // An analysis read from the file goes to the audio file, which owns it from then on, when it
    // fits the sound that the chunks before it described (frames and rate); otherwise it is
    // destroyed. An analysis of its owner's is handed over as it is (IAudioFile::SetAnalysis).
    void ApplyTo(TAudioFile& file) override;
    TStr GetTag() const override { return "Anal"; }

    IAudioAnalysis* GetAnalysis() const { return analysis_; }

private:
    void Drop();

    IAudioAnalysis* analysis_ = nullptr;
    // The analysis that ReadData made, until it is handed over.
    EPtr<IAudioAnalysis> read_;
};
