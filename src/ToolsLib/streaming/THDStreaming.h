// THDStreaming: plays one audio file from disk, or records one audio file to disk, while the audio
// runs. The tape decks of the module model and the engine's player and recorder decks each make
// their own (MakeStreaming) and destroy it through IBase; the streaming thread behind it is
// THDStreamingImpl's.
//
// Three threads meet here. The UI thread (or the audio thread, for the queued form) posts jobs:
// begin playback, rewind, begin and end recording, close. A streaming thread of the engine runs
// them, reads the file ahead into a ring of blocks and writes recorded blocks behind. The audio
// thread only copies: NextPlaybackSample hands out single samples from a block of kBlockFrames
// file frames with linear interpolation at any rate ratio, and WriteFrames/WriteBuffer copy frames
// into the record ring. The audio thread never opens, reads, writes or closes a file, never
// allocates and never waits.
//
// The job state (GetMode), the busy report and the file's frame count are atomics; jobs are
// taken over by the streaming thread only while no block transfer or write is in progress.
#pragma once

#include "IAudioFile.h"
#include "IBase.h"

#include "Files/FileName_GP.h"

#include <atomic>
#include <cstdint>

class TFloatBuf;

class THDStreaming : public virtual IBase {
public:
    // The job states.
    enum StreamMode : int32_t { kModeIdle = 0, kModePlayback = 1, kModeRecording = 2 };
    // File frames of one block handed out to the audio thread.
    static constexpr int32_t kBlockFrames = 192;
    // Recorded samples are limited to +-32767/32768 so that they fit 16-bit files.
    static constexpr float kRecordLimit = 0.999969482421875f;

    THDStreaming() = default;
    THDStreaming(const THDStreaming&) = delete;
    THDStreaming& operator=(const THDStreaming&) = delete;

    // Jobs. With `immediate` the call returns once the job has run (and shows an opening failure
    // itself, on the calling thread); otherwise the job is queued and runs soon on the streaming
    // thread. A job posted while the queue is full is lost.

    // Opens the file for playback from the start frame, read as `channels` channels (1 or 2; a
    // mono file read as two gives both the same samples). Ignored while a playback job is open.
    void BeginPlayback(const QX::GP::FileName& name, int32_t channels, bool loop, bool immediate) {
        PostPlaybackJob(name, channels, loop, immediate);
    }
    // Rewinds an open playback to the start frame; nothing unless the mode is playback.
    void Stop(bool immediate) { StopPlayback(immediate); }
    virtual void StopPlayback(bool immediate) = 0;
    // Playback goes on from the start frame with the loop switch given (a queued rewind).
    void ResumePlayback(bool loop) {
        SetLoop(loop);
        Stop(false);
    }
    // Creates (or replaces) a 16-bit-capable file and opens it for recording. Ignored while a
    // playback or recording job is open.
    void BeginRecording(const QX::GP::FileName& name, int32_t bits, int32_t channels, int32_t rate,
                        bool immediate) {
        PostRecordingJob(name, bits, channels, rate, immediate);
    }
    // Writes every frame recorded so far, a partial last block included, corrects the file's sizes
    // and closes it.
    void EndRecording(bool immediate) { PostEndRecording(immediate); }
    // Ends what runs (a recording is completed first) and releases the file.
    void Close(bool immediate) { PostClose(immediate); }

    // The first file frame of playback and of every rewind (takes effect at the next one).
    virtual void SetStartFrame(int32_t frame) = 0;
    // Playback loops at the end of the file; may change at any time.
    virtual void SetLoop(bool loop) = 0;
    // A byte kept for the stream's users; no stream operation reads it.
    void SetOptionFlag(uint8_t flag) { mOptionFlag.store(flag, std::memory_order_relaxed); }
    uint8_t GetOptionFlag() const { return mOptionFlag.load(std::memory_order_relaxed); }

    // The open file's frame count (0 when none is open or while recording), its sample rate
    // (44100.0 when none is open) and its length in milliseconds.
    virtual int32_t GetNumFrames() const = 0;
    virtual double GetSampleRate() const = 0;
    virtual double GetLengthMs() const = 0;
    // Whether a file is open.
    virtual bool HasFile() const = 0;
    // The write state of the recording's file: framesRecorded counts the frames that reached the
    // file so far, writes the blocks written. Null while no file is open; the record itself lives
    // as long as the stream.
    virtual const TStreamCounters* GetWriteState() const = 0;
    // Blocks the audio thread found the ring short of (read-ahead too slow), and recorded frames
    // lost because the record ring was full (write-behind too slow).
    virtual int32_t GetUnderruns() const = 0;
    virtual int32_t GetOverruns() const = 0;

    int32_t GetMode() const { return mMode.load(std::memory_order_acquire); }
    // From the posting of a job until the streaming thread has run every queued job.
    bool IsBusy() const { return mBusy.load(std::memory_order_acquire) != 0; }
    // The file frame that block frame 0 of the last block holds.
    int32_t GetPosition() const { return mBlockStart.load(std::memory_order_relaxed); }

    // Audio thread. The sample of `channel` at file frame `position` (frames at the file's rate);
    // false (and 0.0) when no playback job is open, when the position lies at or beyond the end
    // without loop, and when no block could be had (the playback is then rewound). When the
    // stream wraps at its loop, `position` is moved back by the file's frame count.
    bool NextPlaybackSample(float& sample, double& position, int32_t channel);

    // The same operations under the names the tape decks use.
    void QueuePlayback(const QX::GP::FileName& name, int32_t channels, bool loop, bool immediate) {
        BeginPlayback(name, channels, loop, immediate);
    }
    void QueueRecording(const QX::GP::FileName& name, int32_t bits, int32_t channels, int32_t rate,
                        bool immediate) {
        BeginRecording(name, bits, channels, rate, immediate);
    }
    void StopRecording(bool immediate) { EndRecording(immediate); }
    void StopJobs(bool immediate) { Close(immediate); }
    void SetPlayPosition(int32_t frame) { SetStartFrame(frame); }
    int32_t GetFileFrames() const { return GetNumFrames(); }
    double GetFileSampleRate() const { return GetSampleRate(); }
    void WriteBlock(int32_t count, const TFloatBuf& buffer, int32_t first) {
        WriteBuffer(count, buffer, first);
    }

    // Audio thread. Limits left/right[first .. first + count - 1] in place to +-kRecordLimit and,
    // while recording, copies them into the record ring (right is not read for one channel).
    void WriteFrames(int32_t count, float* left, float* right, int32_t first);
    // Audio thread. Copies frames [first, first + count) of the buffer's first two channels (the
    // first one twice for a one-channel buffer) as they are: the 16-bit writer saturates them.
    // Nothing unless the mode is recording.
    void WriteBuffer(int32_t count, const TFloatBuf& buffer, int32_t first);

protected:
    ~THDStreaming() override = default;

    // The engine's job posting (the facade's job operations above).
    virtual void PostPlaybackJob(const QX::GP::FileName& name, int32_t channels, bool loop,
                                 bool immediate) = 0;
    virtual void PostRecordingJob(const QX::GP::FileName& name, int32_t bits, int32_t channels, int32_t rate,
                                  bool immediate) = 0;
    virtual void PostEndRecording(bool immediate) = 0;
    virtual void PostClose(bool immediate) = 0;
    // Audio thread: copies frames into the record ring while recording.
    virtual void AppendRecordFrames(int32_t count, const float* left, const float* right) = 0;

    // Audio thread: fills frames [0, history + kBlockFrames) of both channels of the block (the
    // history frame is the last frame of the block before) and gives the file frame of block
    // frame 0; false, with silence, when no data could be had.
    virtual bool TransferBlock(float* left, float* right, bool keepHistory, int32_t& blockStart) = 0;
    // Audio thread: has the streaming thread rewind the playback to the start frame.
    virtual void RequestRewind() = 0;
    // The engine's side: a new playback or rewind means the next request transfers a block.
    void ResetBlock() { mNeedBlock.store(1, std::memory_order_release); }

    std::atomic<int32_t> mMode{kModeIdle};
    std::atomic<int32_t> mBusy{0};
    std::atomic<int32_t> mFileFrames{0};
    std::atomic<int32_t> mLoop{0};
    std::atomic<uint8_t> mOptionFlag{0};

private:
    // Block frame 0 is the last frame of the previous block (or the first file frame of the
    // first block), so interpolation between blocks needs no second look.
    float mBlock[2][kBlockFrames + 1]{};
    std::atomic<int32_t> mBlockStart{0};
    std::atomic<int32_t> mNeedBlock{1};
    bool mHistoryValid = false;
};

// A new disk stream with its streaming thread, owned by the caller (IBase::Destroy); null when the
// stream's memory or its thread cannot be had.
THDStreaming* MakeStreaming();
