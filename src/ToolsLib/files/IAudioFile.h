// IAudioFile: the interface through which the rest of the program uses WAV and AIFF files. A file
// object is at the same time the audio buffer (IAudioBuf) of one block of the file's samples in the
// file's own word format, and a progress worker that loading and saving report through.
#pragma once

#include "IAudioBuf.h"

#include <atomic>
#include <cstdint>

class IAudioAnalysis;
class IFileName;

// The progress of a file's playback and recording streams, in this order. The file object owns
// them and updates them as it streams; another thread may read them at any time.
struct TStreamCounters {
    // Playback block reads that delivered data.
    std::atomic<int32_t> reads{0};
    // Recording block writes that succeeded.
    std::atomic<int32_t> writes{0};
    // The file frame of the next playback read.
    std::atomic<int32_t> readPosition{0};
    // Frames written by the recording stream.
    std::atomic<int32_t> framesRecorded{0};
};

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

    // Streaming. Playback reads the file one block ahead into two alternating play buffers and
    // can loop from the end of the file to its start; recording fills two alternating record
    // buffers and writes each one whole. The transfers move raw file bytes; ConvertStreamSamples
    // and ConvertSamples turn them into memory form and back. The file's block buffer must be
    // interleaved, and the file opened for reading with a block buffer of at least two play
    // blocks. A block length below 1, or one whose buffers one allocation cannot hold, throws
    // std::logic_error. The file object has no lock: one thread streams it.

    // Starts playback in blocks of blockFrames from startFrame (from frame 0 when it is not
    // inside the file). A file of fewer than two blocks is read whole into the block buffer
    // (memory form) and answers 1; otherwise the file's last and first blocks go into the wrap
    // cache and it answers 0.
    virtual int32_t StartStream(int32_t blockFrames, int32_t startFrame) = 0;
    // Jumps to a frame; a frame that is not inside the file, or 0, restarts from the start out of
    // the wrap cache. Answers 1 when the whole file is in the block buffer.
    virtual int32_t CueStream(int32_t frame) = 0;
    // Starts recording from the first sample frame in blocks of blockFrames; answers the first
    // record buffer to fill.
    virtual IAudioBuf* StartRecording(int32_t blockFrames) = 0;
    // Releases the record buffers, makes the frames recorded the file's frames and corrects the
    // size fields; answers the frames recorded (0 without a recording).
    virtual int32_t EndRecording() = 0;
    // Reads the next block into one play buffer and hands out the other one, read by the call
    // before (its source position is the file frame of its first frame); answers its valid
    // frames. With the loop on every block is whole: the block that meets the end continues
    // with the file's first frames. With the loop off the last, partial block is handed out with
    // its frame count, then every further call answers 0. With the whole file in the block
    // buffer it hands out play buffer 0 and answers 0. Before StartStream: null and 0.
    virtual int32_t ReadStreamBlock(IAudioBuf*& out) = 0;
    // ConvertSamples on a buffer handed out by ReadStreamBlock, unless its samples are in memory
    // form already (the whole file in the block buffer, a block out of the wrap cache).
    virtual void ConvertStreamSamples(IAudioBuf& buffer, int32_t frames, int32_t startFrame) = 0;
    // Turns the samples of frames from startFrame between file and memory form in place (the
    // same step both ways): 8-bit samples of WAV files change sign, samples of 2 to 4 bytes stored
    // big-endian have their bytes reversed. Frames outside the buffer are left alone.
    virtual void ConvertSamples(IAudioBuf& buffer, int32_t frames, int32_t startFrame) = 0;
    virtual void SetStreamLoop(int32_t on) = 0;
    // Writes frames of the record buffer being filled (below 1, or more than a block: the whole
    // block) and answers the next record buffer to fill. A failed write is not counted (the
    // close of the file reports it). Before StartRecording: null.
    virtual IAudioBuf* WriteStreamBlock(int32_t frames) = 0;
    // The frame at which the file is positioned (interleaved data).
    virtual int32_t GetFramePosition() = 0;
    // Positions the file at a sample; frame and channel are clamped to the file.
    virtual void SeekFrame(int32_t frame, int32_t channel) = 0;
    // The whole file into a buffer of at least the file frames (any format the word converter
    // handles, and 32-bit integer buffers, which take an integer file's words unchanged); answers
    // the frames loaded.
    virtual int32_t Load(IAudioBuf& destination) = 0;
    // One block from the start frame (-1: the position) into the block buffer; answers the frames
    // read.
    virtual int32_t ReadFrames(int32_t start) = 0;
    // frames of the source (-1: all) into a file whose header is written.
    virtual void Save(IAudioBuf& source, int32_t frames = -1) = 0;
    // n frames of the block buffer (-1: all) at start (-1: the position).
    virtual void WriteFrames(int32_t start, int32_t frames) = 0;
    virtual const TStreamCounters* GetStreamCounters() const = 0;
    // Closes the file (a failed close of a written file throws); the data stay usable.
    virtual void Close() = 0;

protected:
    ~IAudioFile() override = default;
};
