// IAudioFile: the interface through which the rest of the program uses WAV and AIFF files. A file
// object is at the same time the audio buffer (IAudioBuf) of one block of the file's samples in the
// file's own word format, and a progress worker that loading and saving report through.
#pragma once

#include "IAudioBuf.h"

#include <cstdint>

class IAudioAnalysis;
class IFileName;

class IAudioFile : public virtual IProgressWorker, public virtual IAudioBuf {
public:
    // The file's name object, still owned by the file.
    virtual IFileName* GetFileName() = 0;
    virtual int32_t GetNumFileFrames() const = 0;
    // File frames * 1000 / the block buffer's sample rate.
    virtual double GetFileLengthMs() const = 0;
    virtual int32_t GetLoopOn() const = 0;
    virtual int32_t GetLoopAlternating() const = 0;
    // A sample setting the owner of the sample data keeps with the file; no chunk holds it.
    virtual int32_t GetOption() const = 0;
    virtual int32_t GetLoopStart() const = 0;
    // Loop end - loop start.
    virtual int32_t GetLoopLength() const = 0;
    // The frame after the last frame of the loop.
    virtual int32_t GetLoopEnd() const = 0;
    virtual int32_t GetRootKey() const = 0;
    virtual IAudioAnalysis* GetAnalysis() const = 0;
    // Keeps an analysis that stays the caller's; an analysis kept before stays instead.
    virtual void SetAnalysis(IAudioAnalysis* analysis) = 0;
    // Keeps an analysis and owns it (destroying it with the file object); when the file has one
    // already, the given one is destroyed at once.
    virtual void AdoptAnalysis(IAudioAnalysis* analysis) = 0;
    // Hands the analysis over: the caller owns it from then on (when the file owned it) and the file
    // has none. Null when there is none.
    virtual IAudioAnalysis* TakeAnalysis() = 0;
    // Writes the header of a file opened for writing, in front of the space of the samples.
    virtual void WriteHeader() = 0;
    // Corrects the size fields after the samples are written; answers 0.
    virtual int32_t UpdateSizes() = 0;
    // The frame at which the file is positioned (interleaved data).
    virtual int32_t GetFramePosition() = 0;
    // Positions the file at a sample; frame and channel are clamped to the file.
    virtual void SeekFrame(int32_t frame, int32_t channel) = 0;
    // The whole file into a buffer of at least the file frames (any format the word converter
    // handles); answers the frames loaded.
    virtual int32_t Load(IAudioBuf& destination) = 0;
    // One block from the start frame (-1: the position) into the block buffer; answers the frames
    // read.
    virtual int32_t ReadFrames(int32_t start) = 0;
    // frames of the source (-1: all) into a file whose header is written.
    virtual void Save(IAudioBuf& source, int32_t frames = -1) = 0;
    // n frames of the block buffer (-1: all) at start (-1: the position).
    virtual void WriteFrames(int32_t start, int32_t frames) = 0;
    // Closes the file (a failed close of a written file throws); the data stay usable.
    virtual void Close() = 0;

protected:
    ~IAudioFile() override = default;
};
