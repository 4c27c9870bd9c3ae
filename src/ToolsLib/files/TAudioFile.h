// TAudioFile: the handle on one WAV or AIFF file. Its audio buffer part holds one block of the
// file's samples in the file's own word format (interleaved; integers, or 32-bit floats for a float
// file); Load and Save convert whole files from and into other buffers block by block.
#pragma once

#include "IAudioFile.h"
#include "TAudioBuf.h"
#include "TFileName.h"
#include "TInOut.h"

#include <cstdint>
#include <string>

class TAudioFile : public TAudioBuf, public virtual IAudioFile {
public:
    // Block buffer: integer, not interleaved, 16 bits, 0 channels, 0 Hz, 0 frames.
    TAudioFile();
    // Closes the file (without reporting), releases the stream buffers and destroys an analysis
    // the file owns.
    ~TAudioFile() override;

    virtual TFile& GetFile() { return file_; }
    // Byte offset of the first sample in the file.
    virtual int32_t GetDataOffset() = 0;
    // Copies the name into the file's own name object.
    virtual void SetFileName(IFileName* name);
    virtual void SetNumFileFrames(int32_t frames) { fileFrames_ = frames; }
    virtual void SetLoopOn(int32_t on) { loopOn_ = on; }
    virtual void SetLoopAlternating(int32_t alternating) { loopAlternating_ = alternating; }
    virtual void SetOption(int32_t option) { option_ = option; }
    virtual void SetLoopStart(int32_t frame) { loopStart_ = frame; }
    virtual void SetLoopEnd(int32_t frame) { loopEnd_ = frame; }
    virtual void SetRootKey(int32_t key) { rootKey_ = key; }
    // Reads the header of a file opened for reading and gives the block buffer that many frames.
    virtual void ReadHeader(int32_t blockFrames) = 0;
    virtual bool AppliesCommonChunkFirst() const = 0;
    virtual bool AppliesChunksInOrder() const = 0;

    // How the samples of the file are stored: their byte order (TInOut's flag) and whether 8-bit
    // samples are unsigned. A file takes them from its kind when its header is read.
    void SetSampleByteOrder(int32_t flag) { sampleByteOrder_ = flag; }
    void SetUnsigned8Bit(bool isUnsigned) { unsigned8Bit_ = isUnsigned; }

    IFileName* GetFileName() override { return name_.Get(); }
    int32_t GetNumFileFrames() const override { return fileFrames_; }
    double GetFileLengthMs() const override;
    int32_t GetLoopOn() const override { return loopOn_; }
    int32_t GetLoopAlternating() const override { return loopAlternating_; }
    int32_t GetOption() const override { return option_; }
    int32_t GetLoopStart() const override { return loopStart_; }
    int32_t GetLoopLength() const override { return loopEnd_ - loopStart_; }
    int32_t GetLoopEnd() const override { return loopEnd_; }
    int32_t GetRootKey() const override { return rootKey_; }
    IAudioAnalysis* GetAnalysis() const override { return analysis_; }
    void SetAnalysis(IAudioAnalysis* analysis) override;
    void AdoptAnalysis(IAudioAnalysis* analysis) override;
    IAudioAnalysis* TakeAnalysis() override;
    int32_t GetFramePosition() override;
    void SeekFrame(int32_t frame, int32_t channel) override;
    int32_t Load(IAudioBuf& destination) override;
    int32_t ReadFrames(int32_t start) override;
    void Save(IAudioBuf& source, int32_t frames = -1) override;
    void WriteFrames(int32_t start, int32_t frames) override;
    int32_t StartStream(int32_t blockFrames, int32_t startFrame) override;
    int32_t CueStream(int32_t frame) override;
    IAudioBuf* StartRecording(int32_t blockFrames) override;
    int32_t EndRecording() override;
    int32_t ReadStreamBlock(IAudioBuf*& out) override;
    void ConvertStreamSamples(IAudioBuf& buffer, int32_t frames, int32_t startFrame) override;
    void ConvertSamples(IAudioBuf& buffer, int32_t frames, int32_t startFrame) override;
    void SetStreamLoop(int32_t on) override { streamLoop_ = on != 0 ? 1 : 0; }
    IAudioBuf* WriteStreamBlock(int32_t frames) override;
    const TStreamCounters* GetStreamCounters() const override { return &counters_; }
    void Close() override;

protected:
    // The path of the open file, for messages.
    std::string FilePath() const { return file_.GetFileName().path(); }

private:
    void DestroyOwnedAnalysis();
    // Load into a buffer of 32-bit integers: the integer words of the file in the top bits of the
    // buffer's words, unchanged (a 32-bit file's words exactly); a mono file fills both channels of
    // a stereo buffer, a stereo file into a mono buffer gives the mean of its channels. A float
    // file, or more than two channels on either side: "The format of <path> is currently not
    // supported."
    int32_t LoadIntegerWords(IAudioBuf& destination);
    // Streaming (TAudioFileStream.cpp).
    // Bytes of one frame of the file; throws when a block of that many frames cannot be made.
    int32_t StreamFrameBytes(int32_t blockFrames);
    IAudioBuf* MakeStreamBuffer(int32_t frames);
    // Gives play buffer `index` its own samples back when it points into the wrap cache.
    void ReturnBorrowedBlock(int32_t index);
    // Points play buffer `index` at the wrap cache from frame `cacheFrame`.
    void BorrowWrapCache(int32_t index, int32_t cacheFrame);
    void ReleasePlayBuffers();
    void SeekStreamFrame(int32_t frame);

    TFile file_;
    EPtr<IFileName> name_;
    IAudioAnalysis* analysis_ = nullptr;
    bool ownsAnalysis_ = false;
    int32_t fileFrames_ = 0;
    int32_t loopOn_ = 0;
    int32_t loopAlternating_ = 0;
    int32_t option_ = 1;
    int32_t loopStart_ = 0;
    int32_t loopEnd_ = 0;
    int32_t rootKey_ = 60;
    int32_t sampleByteOrder_ = 0;
    bool unsigned8Bit_ = false;

    // Stream state.
    EPtr<IAudioBuf> playBuffers_[2];
    EPtr<IAudioBuf> recordBuffers_[2];
    // Two play blocks in memory form: the file's last block, then its first.
    EPtr<IAudioBuf> wrapCache_;
    // The own samples of a play buffer while it points into the wrap cache.
    void* borrowedBlocks_[2] = {nullptr, nullptr};
    TStreamCounters counters_;
    int32_t streamLoop_ = 0;
    int32_t wholeFile_ = 0;
    // 0 normal; 1 a play buffer points into the wrap cache and is not handed out yet; 2 it is.
    int32_t wrapState_ = 0;
    int32_t currentPlay_ = 0;
    int32_t currentRecord_ = 0;
    int32_t playBlockFrames_ = 0;
    int32_t recordBlockFrames_ = 0;
    int32_t streamFrameBytes_ = 0;
    int32_t framesHandedNext_ = 0;
    int32_t streamDataOffset_ = 0;
};

// A new TWAVFile for a name of the WAV kind, a TAIFFFile for the AIFF kind; owned by the caller.
// Other kinds: "$1 is no WAV, AIFF or SD2 file!".
TAudioFile* CreateAudioFileForName(IFileName* name);
