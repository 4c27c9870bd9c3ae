/*
 * Plays and records audio files on a streaming thread so that the audio thread does no file
 * access. Public calls become jobs in a queue; run() takes them, and between jobs either fills
 * play slots from the file or empties record slots into it. TransferBlock and AppendRecordFrames
 * are the audio thread's ends of the two rings. The mode says which ring is in use, and it is set
 * only after file and rings are ready. Posting raises a busy count that turns the audio thread
 * away until the job has run, which lets jobs reset state that otherwise belongs to that thread.
 */
#include "THDStreamingImpl.h"

#include "AudioFileInterface.h"
#include "FloatToInt.h"
#include "TFileName.h"
#include "TMessageText.h"
#include "TStr.h"

#include "Files/FileManager_GP.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// How long the streaming thread sleeps when it found nothing to do, in milliseconds.
constexpr int kIdleSleepMs = 2;

// The name of a job's path as the program names files: the file type follows the extension.
QX::GP::FileName NameOfPath(const char* path) {
    TFileName name;
    name.SetPath(TStr(path));
    return name.GetFileName();
}

// n frames of one channel of a buffer in memory form, from frame `from` on, as floats: integers of
// B bytes over 2^(8B - 1), so that a recording (below) reads back as it was written.
void ReadChannel(IAudioBuf& buffer, int32_t from, int32_t n, int32_t channel, float* out) {
    // Leaves before the sample address is asked for, so an empty range never forms a pointer into
    // the buffer.
    if (n <= 0) return;
    const auto* p = static_cast<const unsigned char*>(buffer.GetSampleAddress(from, channel));
    const int32_t bytes = buffer.GetBytesPerSample();
    // Distance between two frames of one channel: 16-bit interleaved stereo steps 2 * 2 = 4 bytes,
    // while separate channels step just the 2 bytes of one sample.
    const std::ptrdiff_t step =
        buffer.IsInterleaved() != 0 ? std::ptrdiff_t{buffer.GetNumChannels()} * bytes : bytes;
    const bool isFloat = buffer.IsFloat() != 0;
    for (int32_t i = 0; i < n; ++i, p += step) {
        if (isFloat) {
            // Copied bytewise, as are the integers below, because the sample address need not be
            // aligned for the type. Float samples pass unscaled.
            std::memcpy(&out[i], p, sizeof(float));
            continue;
        }
        switch (bytes) {
        case 1:
            out[i] = static_cast<float>(static_cast<signed char>(p[0])) * 0x1p-7f;
            break;
        case 2: {
            int16_t value;
            std::memcpy(&value, p, sizeof value);
            out[i] = static_cast<float>(value) * 0x1p-15f;
            break;
        }
        case 3: {
            // Three bytes, lowest first, without sign extension yet. The xor and subtraction below
            // extend it: FF FF FF gives 0xFFFFFF, then 0x7FFFFF, then -1; 00 00 80 gives 0x800000,
            // then 0, then -8388608, which scales to -1.0.
            const int32_t value =
                static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                     static_cast<uint32_t>(p[2]) << 16);
            // Sign from bit 23.
            out[i] = static_cast<float>((value ^ 0x800000) - 0x800000) * 0x1p-23f;
            break;
        }
        case 4: {
            int32_t value;
            std::memcpy(&value, p, sizeof value);
            out[i] = static_cast<float>(value) * 0x1p-31f;
            break;
        }
        default:
            // A sample width not handled above reads as silence, so the output is defined for
            // every frame.
            out[i] = 0.0f;
            break;
        }
    }
}

// A recorded sample into a buffer in memory form: times 2^(8B - 1), truncated and saturated, so
// that +32767/32768 is 32767 in a 16-bit file.
void WriteSample(IAudioBuf& buffer, int32_t frame, int32_t channel, float value) {
    auto* p = static_cast<unsigned char*>(buffer.GetSampleAddress(frame, channel));
    // Float buffers are mapped to 0 and so reach the default branch, together with the widths
    // above 16 bits; there the buffer does its own conversion.
    switch (buffer.IsFloat() != 0 ? 0 : buffer.GetBytesPerSample()) {
    case 1: {
        const auto word = static_cast<signed char>(std::clamp(TruncToInt(value * 128.0f), -128, 127));
        std::memcpy(p, &word, sizeof word);
        break;
    }
    case 2: {
        // Full scale shows why the clamp is needed: 1.0 * 32768 is 32768, one more than the type
        // holds, and is stored as 32767. -1.0 fits exactly as -32768.
        const auto word = static_cast<int16_t>(std::clamp(TruncToInt(value * 32768.0f), -32768, 32767));
        std::memcpy(p, &word, sizeof word);
        break;
    }
    default:
        buffer.SetSample(frame, value, channel);
        break;
    }
}

} // namespace

THDStreamingImpl::THDStreamingImpl()
    : mPlay(new PlaySlot[kPlaySlots]), mRecord(new RecordSlot[kRecordSlots]) {
    // Marks cell i as free for queue position i, the state Post looks for. This must be done
    // before the thread starts, since it looks at the queue at once.
    for (uint32_t i = 0; i < static_cast<uint32_t>(kJobs); ++i)
        mJobs[i].sequence.store(i, std::memory_order_relaxed);
    if (!start(kLevelHighest)) throw std::logic_error("The streaming thread could not be started.");
}

THDStreamingImpl::~THDStreamingImpl() {
    // The thread runs every job posted before it is asked to end.
    PostClose(true);
    // Set after the close job was posted: run() looks at this flag after emptying the queue, so
    // jobs found there run first. The join keeps the members alive until the thread has stopped
    // using them.
    mQuit.store(1, std::memory_order_release);
    handle().join();
}

THDStreaming* MakeStreaming() {
    try {
        // The constructor reports both missing memory and a thread that did not start by
        // exception; callers of this function see either as a null pointer.
        return new THDStreamingImpl();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// ---- Posting ---------------------------------------------------------------------------------

void THDStreamingImpl::Post(int32_t kind, const QX::GP::FileName* name, int32_t p0, int32_t p1, int32_t p2,
                            int32_t p3, bool immediate) {
    // Both live on the caller's stack and the job holds pointers to them, so an immediate call
    // must not return before done is set.
    std::atomic<int32_t> done{0};
    std::string failure;
    // Busy from the posting on: no transfer touches the rings until the job ran.
    mBusy.fetch_add(1, std::memory_order_seq_cst);
    // A bounded queue for any number of producers: a cell is free for position pos when its
    // sequence is pos, and holds a job for the consumer when it is pos + 1.
    uint32_t pos = mJobWrite.load(std::memory_order_relaxed);
    StreamJob* cell = nullptr;
    for (;;) {
        cell = &mJobs[pos % kJobs];
        const uint32_t sequence = cell->sequence.load(std::memory_order_acquire);
        // The signed difference keeps the comparison right when the counters wrap. With 20 cells,
        // position 20 returns to cell 0: sequence 20 means the old job was taken (0, free),
        // sequence 1 means it still waits (-19, full). A positive value means another producer got
        // this position first.
        const int32_t diff = static_cast<int32_t>(sequence - pos);
        if (diff == 0) {
            // Claims the position against other producers. On failure the exchange loads the
            // current value into pos, and the loop tries again with it.
            if (mJobWrite.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
        } else if (diff < 0) {
            // The queue is full: the job is lost.
            mBusy.fetch_sub(1, std::memory_order_release);
            return;
        } else {
            pos = mJobWrite.load(std::memory_order_relaxed);
        }
    }
    cell->kind = kind;
    cell->p0 = p0;
    cell->p1 = p1;
    cell->p2 = p2;
    cell->p3 = p3;
    cell->done = immediate ? &done : nullptr;
    cell->failure = immediate ? &failure : nullptr;
    // A job without a name, or with one that does not fit, must not inherit the path of the job
    // that used this cell before.
    cell->path[0] = '\0';
    if (name != nullptr) {
        // A longer path than a job carries names no file: the job finds none.
        const std::string& path = name->path();
        if (path.size() < static_cast<std::size_t>(kMaxPath))
            std::memcpy(cell->path, path.c_str(), path.size() + 1);
    }
    // Publishes the cell: the release pairs with the acquire in TakeJob, so the consumer sees all
    // fields written above. Nothing may be written to the cell after this.
    cell->sequence.store(pos + 1, std::memory_order_release);
    if (!immediate) return;
    while (done.load(std::memory_order_acquire) == 0)
        QX::GP::sleep(0);
    // Shown on the caller's thread. For a queued job there is nobody waiting, and RunJob shows the
    // text from the streaming thread instead.
    if (!failure.empty()) MessageOk(failure);
}

bool THDStreamingImpl::TakeJob(StreamJob& out) {
    // Relaxed is enough because the streaming thread alone takes jobs and moves this counter.
    const uint32_t pos = mJobRead.load(std::memory_order_relaxed);
    StreamJob& cell = mJobs[pos % kJobs];
    if (cell.sequence.load(std::memory_order_acquire) != pos + 1) return false;
    out.kind = cell.kind;
    out.p0 = cell.p0;
    out.p1 = cell.p1;
    out.p2 = cell.p2;
    out.p3 = cell.p3;
    out.done = cell.done;
    out.failure = cell.failure;
    std::memcpy(out.path, cell.path, sizeof out.path);
    mJobRead.store(pos + 1, std::memory_order_relaxed);
    // Frees the cell for the producer one round later: position 3 leaves sequence 23, which is
    // what position 23 expects. The job was copied out first, because a producer may overwrite the
    // cell from here on.
    cell.sequence.store(pos + kJobs, std::memory_order_release);
    return true;
}

void THDStreamingImpl::PostPlaybackJob(const QX::GP::FileName& name, int32_t channels, bool loop,
                                       bool immediate) {
    Post(kJobPlay, &name, channels, 0, 0, loop ? 1 : 0, immediate);
}

void THDStreamingImpl::StopPlayback(bool immediate) {
    Post(kJobRewind, nullptr, 0, 0, 0, 0, immediate);
}

void THDStreamingImpl::PostRecordingJob(const QX::GP::FileName& name, int32_t bits, int32_t channels,
                                        int32_t rate, bool immediate) {
    Post(kJobRecord, &name, bits, channels, rate, 0, immediate);
}

void THDStreamingImpl::PostEndRecording(bool immediate) {
    Post(kJobEndRecord, nullptr, 0, 0, 0, 0, immediate);
}

void THDStreamingImpl::PostClose(bool immediate) {
    Post(kJobClose, nullptr, 0, 0, 0, 0, immediate);
}

void THDStreamingImpl::SetStartFrame(int32_t frame) {
    // Takes effect when playback next begins or rewinds; a stream already running is not moved.
    // Negative frames become 0, and a frame past the end is turned into 0 when it is used.
    mStartFrame.store(std::max(frame, 0), std::memory_order_relaxed);
}

void THDStreamingImpl::SetLoop(bool loop) {
    mLoop.store(loop ? 1 : 0, std::memory_order_release);
}

int32_t THDStreamingImpl::GetNumFrames() const {
    // Frames are reported during playback only; while recording or idle the answer is 0, which
    // makes GetLengthMs 0 as well.
    return GetMode() == kModePlayback ? mFileFrames.load(std::memory_order_acquire) : 0;
}

double THDStreamingImpl::GetSampleRate() const {
    return HasFile() ? mSampleRate.load(std::memory_order_acquire) : 44100.0;
}

double THDStreamingImpl::GetLengthMs() const {
    const int32_t frames = GetNumFrames();
    const double rate = GetSampleRate();
    // For example 88200 frames at 44100 give 2000 ms. The tests keep an absent file or a zero rate
    // from reaching the division.
    return frames > 0 && rate > 0.0 ? frames * 1000.0 / rate : 0.0;
}

// ---- The streaming thread --------------------------------------------------------------------

int THDStreamingImpl::run() {
    for (;;) {
        bool worked = false;
        // Taken by exchange so that one request is run once. The busy count it holds is given back
        // below even when nothing is playing; otherwise the stream would stay closed to the audio
        // thread.
        if (mRewindRequest.exchange(0, std::memory_order_acq_rel) != 0) {
            // The audio thread raised the busy count with its request.
            WaitForAudio();
            if (GetMode() == kModePlayback) RewindJob();
            mBusy.fetch_sub(1, std::memory_order_release);
            worked = true;
        }
        while (ProcessNextJob())
            worked = true;
        if (mQuit.load(std::memory_order_acquire) != 0) break;
        const int32_t mode = GetMode();
        if (mode == kModePlayback) {
            // The call stands first in the expression so that it is made even when a job already
            // counted as work.
            worked = FillPlaySlots() || worked;
        } else if (mode == kModeRecording) {
            // DrainRecordSlots returns nothing, so progress is seen from the read counter having
            // moved.
            const uint32_t before = mRecordRead.load(std::memory_order_relaxed);
            DrainRecordSlots();
            worked = worked || before != mRecordRead.load(std::memory_order_relaxed);
        }
        if (!worked) QX::GP::sleep(kIdleSleepMs);
    }
    return 0;
}

bool THDStreamingImpl::ProcessNextJob() {
    // Held jobs stay in the queue with their busy counts raised, so transfers remain shut out as
    // well.
    if (mHoldJobs.load(std::memory_order_acquire) != 0) return false;
    StreamJob job;
    if (!TakeJob(job)) return false;
    RunJob(job);
    return true;
}

void THDStreamingImpl::RunJob(StreamJob& job) {
    // The poster raised the busy count already, so once the audio thread is out it cannot get back
    // in. The job may then change the rings, the file and the mode freely.
    WaitForAudio();
    std::string failure;
    switch (job.kind) {
    case kJobPlay:
        failure = BeginHDPlaybackJob(job.path, job.p0, job.p3 != 0);
        break;
    case kJobRewind:
        if (GetMode() == kModePlayback) RewindJob();
        break;
    case kJobRecord:
        failure = BeginHDRecordingJob(job.path, job.p0, job.p1, job.p2);
        break;
    case kJobEndRecord:
        EndRecordingJob();
        break;
    case kJobClose:
        CloseJob();
        break;
    default:
        break;
    }
    if (job.done != nullptr) {
        *job.failure = failure;
        job.done->store(1, std::memory_order_release);
    } else if (!failure.empty()) {
        MessageOk(failure);
    }
    // Lowered last, after the job's changes; the release makes them visible to an audio thread
    // that then reads zero.
    mBusy.fetch_sub(1, std::memory_order_release);
}

void THDStreamingImpl::WaitForAudio() const {
    // Sequentially consistent on both sides: one thread raises busy and then reads mInAudio, the
    // other raises mInAudio and then reads busy. At least one of them sees the other; with weaker
    // ordering both could miss and touch the rings together.
    while (mInAudio.load(std::memory_order_seq_cst) != 0)
        QX::GP::sleep(0);
}

// Writes counters of both sides and plain fields of the audio thread, so it may run only while
// that thread is kept out by the busy count.
void THDStreamingImpl::ResetRings() {
    mPlayRead.store(0, std::memory_order_relaxed);
    mPlayWrite.store(0, std::memory_order_relaxed);
    mEnded.store(0, std::memory_order_relaxed);
    mSlotOffset = 0;
    mLastTag = -2;
    mSkipFrames = 0;
    mRecordRead.store(0, std::memory_order_relaxed);
    mRecordWrite.store(0, std::memory_order_relaxed);
    mRecordFill = 0;
    ResetBlock();
}

void THDStreamingImpl::ReleaseFile() {
    // Cleared first, so that HasFile and GetWriteState stop reporting a file before it is taken
    // down.
    mHasFile.store(0, std::memory_order_release);
    mWriteBuffer = nullptr;
    mFile.Reset();
    mFileFrames.store(0, std::memory_order_release);
}

std::string THDStreamingImpl::BeginHDPlaybackJob(const std::string& path, int32_t /*channels*/, bool loop) {
    // A play job during playback is ignored, even for another path; the running file must be
    // closed first.
    if (GetMode() == kModePlayback) return {};
    // A recording still open is completed first: nothing recorded is lost.
    if (GetMode() == kModeRecording) EndRecordingJob();
    ReleaseFile();
    mMode.store(kModeIdle, std::memory_order_release);
    const QX::GP::FileName name = NameOfPath(path.c_str());
    int32_t start = 0;
    try {
        // The file's block buffer takes two stream blocks; a file shorter than that is read whole.
        mFile.Reset(OpenAudioFileForReading(name, 2 * kPlaySlotFrames, 1));
        const int32_t frames = mFile->GetNumFileFrames();
        start = mStartFrame.load(std::memory_order_relaxed);
        if (start >= frames) start = 0;
        // The rings wrap at the loop themselves: the file's stream ends at the end of the file.
        mFile->SetStreamLoop(0);
        // A nonzero answer means the file's block buffer holds all its samples, which decides
        // between the two ways FillPlaySlots reads.
        mWholeInMemory = mFile->StartStream(kPlaySlotFrames, start) != 0;
    } catch (const std::exception& e) {
        ReleaseFile();
        return "The file " + name.path() + " cannot be opened.\n" + e.what();
    }
    mFileChannels = mFile->GetNumChannels();
    mSampleRate.store(mFile->GetSampleRate(), std::memory_order_release);
    mFileFrames.store(mFile->GetNumFileFrames(), std::memory_order_release);
    mLoop.store(loop ? 1 : 0, std::memory_order_release);
    mHasFile.store(1, std::memory_order_release);
    RestartReading(start);
    // Set last: the mode admits TransferBlock, and by now the file data is published and the ring
    // holds its first slots.
    mMode.store(kModePlayback, std::memory_order_release);
    return {};
}

void THDStreamingImpl::RewindJob() {
    const int32_t frames = mFileFrames.load(std::memory_order_relaxed);
    int32_t start = mStartFrame.load(std::memory_order_relaxed);
    if (start >= frames) start = 0;
    // Moves the file's own stream as well; resetting the rings alone would go on reading from the
    // old place.
    if (mFile) mWholeInMemory = mFile->CueStream(start) != 0;
    RestartReading(start);
}

void THDStreamingImpl::RestartReading(int32_t start) {
    ResetRings();
    mReadPos = start;
    mReadEnded = false;
    mRewindFrame.store(start, std::memory_order_relaxed);
    // The ring is full again before the audio thread may take from it.
    if (mFile) FillPlaySlots();
}

bool THDStreamingImpl::FillPlaySlots() {
    // Held read-ahead leaves the ring to run short, which TransferBlock then meets as an underrun.
    if (!mFile || mHoldReadAhead.load(std::memory_order_acquire) != 0) return false;
    const int32_t frames = mFileFrames.load(std::memory_order_relaxed);
    // A mono file has its one channel copied to both sides of the slot, so the audio thread can
    // always copy two.
    const int32_t right = mFileChannels > 1 ? 1 : 0;
    bool read = false;
    for (;;) {
        const uint32_t write = mPlayWrite.load(std::memory_order_relaxed);
        // Both counters run on without being reduced, so their unsigned difference is the number
        // of filled slots, also across a wrap. At 16 the ring is full.
        if (write - mPlayRead.load(std::memory_order_acquire) >= static_cast<uint32_t>(kPlaySlots)) break;
        // In memory the position tells the end; from the stream it is known only once a read has
        // brought nothing.
        const bool atEnd = mWholeInMemory ? mReadPos >= frames : mReadEnded;
        if (atEnd) {
            // The end of the file: from the start again with loop, else the ring ends here. A
            // loop switched on after the end goes on from the start as well.
            if (mLoop.load(std::memory_order_acquire) == 0 || frames <= 0) {
                mEnded.store(1, std::memory_order_release);
                break;
            }
            mReadPos = 0;
            mReadEnded = false;
            if (!mWholeInMemory) mFile->CueStream(0);
            mEnded.store(0, std::memory_order_release);
        }
        // The data: the file's block buffer at the read position, or the next block of its stream.
        IAudioBuf* source = mFile.Get();
        int32_t from = mReadPos;
        // A file of 3000 frames held in memory gives a slot of 2048 frames starting at 0, then one
        // of 952 starting at 2048.
        int32_t n = std::min(kPlaySlotFrames, frames - mReadPos);
        if (!mWholeInMemory) {
            n = mFile->ReadStreamBlock(source);
            if (n <= 0 || source == nullptr) {
                mReadEnded = true;
                continue;
            }
            n = std::min(n, kPlaySlotFrames);
            mFile->ConvertStreamSamples(*source, n, 0);
            from = 0;
            mReadPos = source->GetSourcePosition();
        }
        PlaySlot& slot = mPlay[write % kPlaySlots];
        ReadChannel(*source, from, n, 0, slot.data[0]);
        ReadChannel(*source, from, n, right, slot.data[1]);
        // The file frame of the slot's first sample. TransferBlock reports positions from it and
        // recognises a wrap by it going back.
        slot.start = mReadPos;
        slot.frames = n;
        mReadPos += n;
        // The release publishes the slot's contents; the audio thread may read it from here on, so
        // it is no longer changed.
        mPlayWrite.store(write + 1, std::memory_order_release);
        read = true;
    }
    return read;
}

std::string THDStreamingImpl::BeginHDRecordingJob(const std::string& path, int32_t bits, int32_t channels,
                                                  int32_t rate) {
    // Recording begins only from idle; a job that arrives during playback or another recording
    // does nothing and reports no failure.
    if (GetMode() != kModeIdle) return {};
    ReleaseFile();
    const QX::GP::FileName name = NameOfPath(path.c_str());
    if (QX::GP::FileManager::exists(name) && !QX::GP::FileManager::remove(name))
        return "The file " + name.path() +
               "cannot be used for recording: a File with the same name already exists and cannot be "
               "deleted.\n";
    try {
        // The channel count is limited to 1 or 2 because a record slot has two channels of data.
        mFile.Reset(OpenAudioFileForWriting(name, 0, 1, bits, std::clamp(channels, 1, 2), rate, 0, 0, 0, 0, 1,
                                            0, 0, 60, nullptr, 1));
        mWriteBuffer = mFile->StartRecording(kRecordSlotFrames);
    } catch (const std::exception& e) {
        ReleaseFile();
        return "The file " + name.path() + "cannot be opened for writing.\n" + e.what();
    }
    mFileChannels = mFile->GetNumChannels();
    mSampleRate.store(rate, std::memory_order_release);
    mWriteState.framesRecorded.store(0, std::memory_order_release);
    mWriteState.writes.store(0, std::memory_order_release);
    mHasFile.store(1, std::memory_order_release);
    ResetRings();
    mMode.store(kModeRecording, std::memory_order_release);
    return {};
}

void THDStreamingImpl::DrainRecordSlots() {
    if (!mFile || mWriteBuffer == nullptr) return;
    const TStreamCounters* counters = mFile->GetStreamCounters();
    for (;;) {
        const uint32_t read = mRecordRead.load(std::memory_order_relaxed);
        if (read == mRecordWrite.load(std::memory_order_acquire)) break;
        const RecordSlot& slot = mRecord[read % kRecordSlots];
        // Bounded by the room in the file's buffer as well as by the slot, so the copy cannot run
        // past either.
        const int32_t n = std::min(slot.frames, mWriteBuffer->GetNumFrames());
        for (int32_t c = 0; c < mFileChannels; ++c)
            for (int32_t i = 0; i < n; ++i)
                WriteSample(*mWriteBuffer, i, c, slot.data[c][i]);
        mFile->ConvertSamples(*mWriteBuffer, n, 0);
        // WriteStreamBlock returns the next buffer to fill, not a result. An unchanged write
        // counter, or no next buffer, is taken as a failed write.
        const int32_t writes = counters->writes.load(std::memory_order_relaxed);
        mWriteBuffer = mFile->WriteStreamBlock(n);
        if (counters->writes.load(std::memory_order_relaxed) == writes || mWriteBuffer == nullptr) {
            // A full disk: the recording keeps what reached the file; the close tells why.
            std::string why;
            try {
                mFile->EndRecording();
                mFile->Close();
            } catch (const std::exception& e) {
                why = e.what();
            }
            MessageOk("Couldn't write the recording.\n" + why);
            mMode.store(kModeIdle, std::memory_order_release);
            ReleaseFile();
            return;
        }
        mWriteState.framesRecorded.store(counters->framesRecorded.load(std::memory_order_relaxed),
                                         std::memory_order_release);
        mWriteState.writes.store(counters->writes.load(std::memory_order_relaxed), std::memory_order_release);
        // Hands the slot back only after its frames were written, since the audio thread may
        // refill it at once.
        mRecordRead.store(read + 1, std::memory_order_release);
    }
}

void THDStreamingImpl::EndRecordingJob() {
    if (GetMode() == kModeRecording && mFile) {
        // The frames of a slot not yet full belong to the recording as well.
        if (mRecordFill > 0) {
            // A partly filled slot was found free when its first frames went in, so publishing it
            // cannot overfill the ring. With 100 frames waiting, the slot goes out with a count of
            // 100 instead of 4096. The fill count belongs to the audio thread, which the running
            // job keeps out.
            const uint32_t write = mRecordWrite.load(std::memory_order_relaxed);
            mRecord[write % kRecordSlots].frames = mRecordFill;
            mRecordFill = 0;
            mRecordWrite.store(write + 1, std::memory_order_release);
        }
        DrainRecordSlots();
        // Asked again because a failed write inside DrainRecordSlots has already closed and
        // released the file.
        if (mFile) {
            try {
                mFile->EndRecording();
                mFile->Close();
            } catch (const std::exception& e) {
                MessageOk(std::string("Couldn't write the recording.\n") + e.what());
            }
        }
    }
    ReleaseFile();
    mMode.store(kModeIdle, std::memory_order_release);
}

void THDStreamingImpl::CloseJob() {
    if (GetMode() == kModeRecording) EndRecordingJob();
    mMode.store(kModeIdle, std::memory_order_release);
    ReleaseFile();
    ResetRings();
}

// ---- The audio thread ------------------------------------------------------------------------

void THDStreamingImpl::RequestRewind() {
    // The audio thread asks again at every sample while the stream is busy: one request stands at
    // a time, and it holds the stream busy once, so the count comes back to zero when it ran.
    // Only this thread raises the request and only the streaming thread takes it.
    if (mRewindRequest.load(std::memory_order_acquire) != 0) return;
    mBusy.fetch_add(1, std::memory_order_seq_cst);
    mRewindRequest.store(1, std::memory_order_release);
}

bool THDStreamingImpl::TransferBlock(float* left, float* right, bool keepHistory, int32_t& blockStart) {
    // With history the caller's sample at index 0 is kept and kBlockFrames new ones follow it;
    // without, index 0 is filled too.
    const int32_t first = keepHistory ? 1 : 0;
    const int32_t total = kBlockFrames + 1;
    // Announced before busy is read, in the order WaitForAudio relies on. Each way out must clear
    // it, or the streaming thread would wait forever.
    mInAudio.store(1, std::memory_order_seq_cst);
    if (mBusy.load(std::memory_order_seq_cst) != 0 || GetMode() != kModePlayback) {
        mInAudio.store(0, std::memory_order_release);
        std::fill(left, left + total, 0.0f);
        std::fill(right, right + total, 0.0f);
        return false;
    }
    const bool loop = mLoop.load(std::memory_order_acquire) != 0;
    int32_t at = first;
    int32_t firstTag = -1;
    bool ended = false;
    uint32_t read = mPlayRead.load(std::memory_order_relaxed);
    while (at < total) {
        // Read before the write counter on purpose. If the end is already marked, the last slots
        // are visible too, so an empty ring really is the end; in the other order, slots published
        // in between could be lost.
        const bool noMore = mEnded.load(std::memory_order_acquire) != 0;
        if (read == mPlayWrite.load(std::memory_order_acquire)) {
            ended = noMore;
            if (!noMore) mUnderruns.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        const PlaySlot& slot = mPlay[read % kPlaySlots];
        const int32_t tag = slot.start + mSlotOffset;
        // Frames from before a wrap that a loop switched off no longer wants.
        if (!loop && tag < mLastTag) {
            ended = true;
            break;
        }
        if (mSkipFrames > 0) {
            // If 40 frames went out as silence, the next 40 to arrive are dropped here. A skip
            // longer than the slot uses it up and goes on in the next one.
            const int32_t skip = std::min(mSkipFrames, slot.frames - mSlotOffset);
            mSkipFrames -= skip;
            mSlotOffset += skip;
            mLastTag = tag + skip - 1;
        }
        // Can be 0 when the skip used up the slot; the test further down then moves on to the
        // next.
        const int32_t n = std::min(total - at, slot.frames - mSlotOffset);
        if (n > 0 && firstTag < 0) firstTag = slot.start + mSlotOffset;
        if (n > 0) {
            std::memcpy(left + at, &slot.data[0][mSlotOffset], sizeof(float) * static_cast<std::size_t>(n));
            std::memcpy(right + at, &slot.data[1][mSlotOffset], sizeof(float) * static_cast<std::size_t>(n));
            at += n;
            mLastTag = slot.start + mSlotOffset + n - 1;
            mSlotOffset += n;
        }
        if (mSlotOffset >= slot.frames) {
            mSlotOffset = 0;
            ++read;
            mPlayRead.store(read, std::memory_order_release);
        }
    }
    // The skip count is the rings' state as well: a rewind that follows resets it.
    if (!ended) mSkipFrames += total - at;
    mInAudio.store(0, std::memory_order_release);
    // The announcement is already withdrawn: these lines touch the caller's buffers and no longer
    // the rings.
    std::fill(left + at, left + total, 0.0f);
    std::fill(right + at, right + total, 0.0f);
    if (at == first) {
        // The end of the stream, or a ring the read-ahead has not filled yet: silence that
        // keeps the position moving.
        if (ended) return false;
        blockStart = keepHistory ? blockStart + kBlockFrames : mRewindFrame.load(std::memory_order_relaxed);
        return true;
    }
    // The file frame of index 0. With history the first new sample sits at index 1, so a first tag
    // of 2048 gives 2047.
    blockStart = firstTag - first;
    return true;
}

void THDStreamingImpl::AppendRecordFrames(int32_t count, const float* left, const float* right) {
    // Spares the announcement when nothing is being recorded. The mode is tested again after it,
    // since a job may have changed it in between.
    if (count <= 0 || GetMode() != kModeRecording) return;
    mInAudio.store(1, std::memory_order_seq_cst);
    if (mBusy.load(std::memory_order_seq_cst) != 0 || GetMode() != kModeRecording) {
        mInAudio.store(0, std::memory_order_release);
        return;
    }
    // A mono input is stored on both channels, so a two-channel file still gets data for each.
    if (right == nullptr) right = left;
    int32_t done = 0;
    while (done < count) {
        const uint32_t write = mRecordWrite.load(std::memory_order_relaxed);
        if (write - mRecordRead.load(std::memory_order_acquire) >= static_cast<uint32_t>(kRecordSlots)) {
            // The streaming thread has fallen 16 slots behind: the rest of this input is dropped
            // and counted, as the audio thread must not wait for the disk.
            mOverruns.fetch_add(count - done, std::memory_order_relaxed);
            break;
        }
        RecordSlot& slot = mRecord[write % kRecordSlots];
        // With 4000 frames in the slot and 512 to add, 96 complete it and it is published; the
        // next turn puts the other 416 into a new slot.
        const int32_t n = std::min(count - done, kRecordSlotFrames - mRecordFill);
        std::memcpy(&slot.data[0][mRecordFill], left + done, sizeof(float) * static_cast<std::size_t>(n));
        std::memcpy(&slot.data[1][mRecordFill], right + done, sizeof(float) * static_cast<std::size_t>(n));
        mRecordFill += n;
        done += n;
        if (mRecordFill == kRecordSlotFrames) {
            slot.frames = kRecordSlotFrames;
            mRecordFill = 0;
            mRecordWrite.store(write + 1, std::memory_order_release);
        }
    }
    mInAudio.store(0, std::memory_order_release);
}
