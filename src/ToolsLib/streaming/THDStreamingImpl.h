// THDStreamingImpl: the engine behind THDStreaming. Each object owns a streaming thread that runs
// the posted jobs, keeps a ring of play slots filled ahead of the audio thread and writes the
// record ring's full slots to the file behind it. The file is read and written through its own
// stream operations (IAudioFile: StartStream, CueStream, ReadStreamBlock; StartRecording,
// WriteStreamBlock, EndRecording).
//
// The play ring and the record ring each have one producer and one consumer (play: streaming
// thread -> audio thread; record: audio thread -> streaming thread) and no lock. The job queue
// takes jobs from any thread (the UI thread, or the audio thread for the queued form) without a
// lock and without allocating: a file name travels as characters in the job's cell.
//
// A job that resets the rings runs only while the audio thread is outside the stream: the audio
// thread announces each transfer or write (mInAudio) and then checks the busy count; the
// streaming thread, with the busy count raised, waits until no announcement stands.
#pragma once

#include "IAudioFile.h"
#include "THDStreaming.h"

#include "Threading/Thread_GP.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class THDStreamingImpl final : public TBase, public THDStreaming, private QX::GP::Thread {
public:
    // Frames of one play slot and one record slot, and the slots of each ring.
    static constexpr int32_t kPlaySlotFrames = 2048;
    static constexpr int32_t kPlaySlots = 16;
    static constexpr int32_t kRecordSlotFrames = 4096;
    static constexpr int32_t kRecordSlots = 16;
    // Jobs that can wait in the queue; one more is lost.
    static constexpr int32_t kJobs = 20;
    // A job carries a path shorter than this.
    static constexpr int32_t kMaxPath = 1024;

    // Starts the streaming thread; throws std::bad_alloc when the rings cannot be had and
    // std::logic_error when the thread cannot be started.
    THDStreamingImpl();
    // Completes a running recording, ends the thread and releases the file.
    ~THDStreamingImpl() override;

    void StopPlayback(bool immediate) override;
    void SetStartFrame(int32_t frame) override;
    void SetLoop(bool loop) override;
    int32_t GetNumFrames() const override;
    double GetSampleRate() const override;
    double GetLengthMs() const override;
    bool HasFile() const override { return mHasFile.load(std::memory_order_acquire) != 0; }
    const TStreamCounters* GetWriteState() const override { return HasFile() ? &mWriteState : nullptr; }
    int32_t GetUnderruns() const override { return mUnderruns.load(std::memory_order_relaxed); }
    int32_t GetOverruns() const override { return mOverruns.load(std::memory_order_relaxed); }

    // Tests: while held, the streaming thread reads nothing ahead (jobs still run), as a slow
    // disk; and it runs no queued job (so the stream stays busy).
    void HoldReadAhead(bool hold) { mHoldReadAhead.store(hold ? 1 : 0, std::memory_order_release); }
    void HoldJobs(bool hold) { mHoldJobs.store(hold ? 1 : 0, std::memory_order_release); }

protected:
    void PostPlaybackJob(const QX::GP::FileName& name, int32_t channels, bool loop, bool immediate) override;
    void PostRecordingJob(const QX::GP::FileName& name, int32_t bits, int32_t channels, int32_t rate,
                          bool immediate) override;
    void PostEndRecording(bool immediate) override;
    void PostClose(bool immediate) override;
    void AppendRecordFrames(int32_t count, const float* left, const float* right) override;
    bool TransferBlock(float* left, float* right, bool keepHistory, int32_t& blockStart) override;
    void RequestRewind() override;

private:
    enum JobKind : int32_t {
        kJobNone = 0,
        kJobPlay = 1,
        kJobRewind = 2,
        kJobRecord = 3,
        kJobEndRecord = 4,
        kJobClose = 5
    };
    struct StreamJob {
        std::atomic<uint32_t> sequence{0};
        int32_t kind = kJobNone;
        int32_t p0 = 0, p1 = 0, p2 = 0, p3 = 0;
        // Set when the job ran, with the failure text (empty on success), for an immediate job.
        std::atomic<int32_t>* done = nullptr;
        std::string* failure = nullptr;
        char path[kMaxPath] = {};
    };
    struct PlaySlot {
        int32_t start = 0;
        int32_t frames = 0;
        float data[2][kPlaySlotFrames];
    };
    struct RecordSlot {
        int32_t frames = 0;
        float data[2][kRecordSlotFrames];
    };

    int run() override;
    // Posts a job; immediate posts wait until it ran and show its failure.
    void Post(int32_t kind, const QX::GP::FileName* name, int32_t p0, int32_t p1, int32_t p2, int32_t p3,
              bool immediate);
    bool TakeJob(StreamJob& out);
    // Streaming thread: takes the next queued job (unless jobs are held) and runs it; false when
    // none was queued.
    bool ProcessNextJob();
    // Streaming thread: waits until the audio thread is outside the stream (busy is raised).
    void WaitForAudio() const;
    // Streaming thread: the jobs. Each answers the failure text, empty on success.
    std::string BeginHDPlaybackJob(const std::string& path, int32_t channels, bool loop);
    void RewindJob();
    std::string BeginHDRecordingJob(const std::string& path, int32_t bits, int32_t channels, int32_t rate);
    void EndRecordingJob();
    void CloseJob();
    void ReleaseFile();
    void ResetRings();
    // Streaming thread: the rings start empty at the frame the file's stream was set to.
    void RestartReading(int32_t start);
    // Streaming thread: reads ahead into free play slots; answers whether it read anything.
    bool FillPlaySlots();
    // Streaming thread: writes the record ring's published slots through the file's record
    // buffers; a failed write ends the recording with a message.
    void DrainRecordSlots();
    void RunJob(StreamJob& job);

    std::unique_ptr<PlaySlot[]> mPlay;
    std::unique_ptr<RecordSlot[]> mRecord;
    std::array<StreamJob, kJobs> mJobs;
    std::atomic<uint32_t> mJobWrite{0};
    std::atomic<uint32_t> mJobRead{0};

    // Play ring: slots [mPlayRead, mPlayWrite) hold data.
    std::atomic<uint32_t> mPlayWrite{0};
    std::atomic<uint32_t> mPlayRead{0};
    std::atomic<int32_t> mEnded{0};
    // Audio thread's place in the play ring, the file frame it took last (-2: none), and the
    // frames it handed out as silence while the ring was short: they are skipped when the data
    // comes, so the stream stays in step with the position.
    int32_t mSlotOffset = 0;
    int32_t mLastTag = -2;
    int32_t mSkipFrames = 0;

    // Record ring: slots [mRecordRead, mRecordWrite) are full; mRecordFill frames wait in the
    // slot at mRecordWrite.
    std::atomic<uint32_t> mRecordWrite{0};
    std::atomic<uint32_t> mRecordRead{0};
    int32_t mRecordFill = 0;

    std::atomic<int32_t> mInAudio{0};
    std::atomic<int32_t> mRewindRequest{0};
    std::atomic<int32_t> mQuit{0};
    std::atomic<int32_t> mHoldReadAhead{0};
    std::atomic<int32_t> mHoldJobs{0};
    // The file frame the last rewind started at.
    std::atomic<int32_t> mRewindFrame{0};
    std::atomic<int32_t> mStartFrame{0};
    std::atomic<int32_t> mHasFile{0};
    std::atomic<int32_t> mUnderruns{0};
    std::atomic<int32_t> mOverruns{0};
    std::atomic<double> mSampleRate{44100.0};

    // The recording's progress, copied from the file's stream counters after every write.
    TStreamCounters mWriteState;

    // Streaming thread only.
    EPtr<IAudioFile> mFile;
    // Playback: the file's samples are in its block buffer whole (read from mReadPos on), or the
    // file's stream hands them out block by block until it reached the end (mReadEnded).
    bool mWholeInMemory = false;
    bool mReadEnded = false;
    int32_t mReadPos = 0;
    int32_t mFileChannels = 0;
    // Recording: the file's record buffer being filled.
    IAudioBuf* mWriteBuffer = nullptr;
};
