// The streaming operations of TAudioFile: block playback with the wrap cache and the loop,
// block recording, and the conversion between file and memory form of the samples.
#include "TAudioFile.h"

#include "AudioFileMessages.h"
#include "ByteOrder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

namespace {

// The largest block of bytes one buffer takes (TAudioBuf's limit, with room to spare).
constexpr int64_t kMaxStreamBlockBytes = INT32_MAX - 64;

} // namespace

// Both stream starts call this before touching their buffers, so a refused format or length leaves
// an existing stream as it was. Stream blocks are read and written as one run of bytes, which is
// why the samples must be interleaved. The product is taken in 64 bits so that the check itself
// cannot overflow.
int32_t TAudioFile::StreamFrameBytes(int32_t blockFrames) {
    if (!IsInterleaved() || GetNumChannels() < 1 || GetBytesPerSample() < 1 || GetBytesPerSample() > 4)
        ThrowAudioFileMessage(kMsgFormatNotSupported, FilePath());
    const int32_t frameBytes = GetNumChannels() * GetBytesPerSample();
    // The wrap cache holds two blocks.
    if (blockFrames < 1 || 2 * int64_t{blockFrames} * frameBytes > kMaxStreamBlockBytes)
        ThrowAudioFileMessage(kMsgStreamBlockLength, FilePath());
    return frameBytes;
}

IAudioBuf* TAudioFile::MakeStreamBuffer(int32_t frames) {
    IAudioBuf* buffer =
        TAudioBuf::Create(IsFloat(), 1, GetBitsPerSample(), GetNumChannels(), GetSampleRate(), frames, 0);
    // A buffer with another frame count than requested is as unusable as none. It has no owner
    // yet, so it is destroyed before the throw.
    if (buffer == nullptr || buffer->GetNumFrames() != frames) {
        if (buffer != nullptr) static_cast<IBase*>(buffer)->Destroy();
        ThrowAudioFileMessage(kMsgStreamBlockLength, FilePath());
    }
    return buffer;
}

// A non-null saved pointer is the mark that the buffer is borrowing, so calling this twice does no
// harm. The callers keep wrapState_ in step.
void TAudioFile::ReturnBorrowedBlock(int32_t index) {
    if (borrowedBlocks_[index] == nullptr) return;
    playBuffers_[index]->GetChannelBlocks()[0] = borrowedBlocks_[index];
    borrowedBlocks_[index] = nullptr;
}

void TAudioFile::BorrowWrapCache(int32_t index, int32_t cacheFrame) {
    void** blocks = playBuffers_[index]->GetChannelBlocks();
    // Saved only on the first borrow: on a second one blocks[0] is already a cache address, and
    // the buffer's own block would be lost.
    if (borrowedBlocks_[index] == nullptr) borrowedBlocks_[index] = blocks[0];
    blocks[0] = wrapCache_->GetSampleAddress(cacheFrame, 0);
}

void TAudioFile::ReleasePlayBuffers() {
    for (int32_t i = 0; i < 2; ++i) {
        // Each buffer must hold its own block again before it is destroyed, or it would go with a
        // pointer into the cache.
        if (playBuffers_[i]) ReturnBorrowedBlock(i);
        playBuffers_[i].Reset();
    }
    wrapCache_.Reset();
    wrapState_ = 0;
}

// Works with the offset and frame size stored when the stream started and, unlike SeekFrame, does
// not clamp the frame.
void TAudioFile::SeekStreamFrame(int32_t frame) {
    const int64_t position = streamDataOffset_ + int64_t{frame} * streamFrameBytes_;
    if (position > INT_MAX) ThrowCorruptFile(file_);
    file_.setPosition(static_cast<int>(position), QX::GP::kSeekStart);
}

// Returns 1 when the file is short enough to be played from the file's own block buffer, and 0
// when blocks are streamed. In the second case the first block to play has already been read on
// return.
int32_t TAudioFile::StartStream(int32_t blockFrames, int32_t startFrame) {
    const int32_t frameBytes = StreamFrameBytes(blockFrames);
    const int32_t frames = fileFrames_;
    ReleasePlayBuffers();
    playBlockFrames_ = blockFrames;
    streamFrameBytes_ = frameBytes;
    streamDataOffset_ = GetDataOffset();
    for (auto& buffer : playBuffers_)
        buffer.Reset(MakeStreamBuffer(blockFrames));
    wrapCache_.Reset(MakeStreamBuffer(2 * blockFrames));
    counters_.readPosition.store(0, std::memory_order_relaxed);
    counters_.reads.store(0, std::memory_order_relaxed);
    currentPlay_ = 0;
    framesHandedNext_ = 0;

    // From two blocks on, the last and the first block do not overlap, which the wrap cache and
    // the loop rely on. With blocks of 512 frames, a file of 1023 is kept whole and one of 1024 is
    // streamed.
    if (frames < 2 * int64_t{blockFrames}) {
        wholeFile_ = 1;
        // The caller reads the whole file out of the block buffer: it must hold all of it.
        if (GetNumFrames() < frames) ThrowAudioFileMessage(kMsgStreamBufferShort, FilePath());
        ReadFrames(0);
        return 1;
    }
    wholeFile_ = 0;
    const int64_t blockBytes = int64_t{blockFrames} * frameBytes;
    auto* cache = static_cast<char*>(wrapCache_->GetSampleAddress(0, 0));
    IAudioBuf* out = nullptr;
    // The last block, then the first one, raw; then the whole cache into memory form.
    SeekStreamFrame(frames - blockFrames);
    // The file position set by the seek decides which bytes arrive. The read position is still 0
    // and serves only to make ReadStreamBlock read a full block, whether or not the loop is on.
    ReadStreamBlock(out);
    std::memcpy(cache, playBuffers_[0]->GetSampleAddress(0, 0), static_cast<size_t>(blockBytes));
    SeekStreamFrame(0);
    counters_.readPosition.store(0, std::memory_order_relaxed);
    counters_.reads.store(0, std::memory_order_relaxed);
    // ReadStreamBlock has switched buffers, so this directs the second read into buffer 0 as well,
    // from which the copy is taken.
    currentPlay_ = 0;
    // This block stays in buffer 0 as the one the next ReadStreamBlock hands out, unless a start
    // frame replaces it below.
    ReadStreamBlock(out);
    std::memcpy(cache + blockBytes, playBuffers_[0]->GetSampleAddress(0, 0), static_cast<size_t>(blockBytes));
    ConvertSamples(*wrapCache_, 2 * blockFrames, 0);
    if (startFrame > 0 && startFrame < frames) {
        SeekStreamFrame(startFrame);
        currentPlay_ = 0;
        counters_.readPosition.store(startFrame, std::memory_order_relaxed);
        ReadStreamBlock(out);
    }
    return 0;
}

// Moves playback to another frame without allocating. It returns 1 when the whole file is in
// memory, where there is nothing to position, and otherwise 0, also when no stream was started.
int32_t TAudioFile::CueStream(int32_t frame) {
    if (!playBuffers_[0]) return 0;
    ReturnBorrowedBlock(0);
    ReturnBorrowedBlock(1);
    wrapState_ = 0;
    counters_.reads.store(0, std::memory_order_relaxed);
    if (wholeFile_ != 0) return 1;
    const int32_t blockFrames = playBlockFrames_;
    if (frame <= 0 || frame >= fileFrames_) {
        // From the start: the first block is in the wrap cache already, the file goes on after it.
        SeekStreamFrame(blockFrames);
        // Buffer 1 shows the first block out of the cache and counts as pending. The next
        // ReadStreamBlock fills buffer 0 with the second block, then switches and hands out buffer
        // 1, so starting over needs no read here.
        wrapState_ = 1;
        counters_.readPosition.store(blockFrames, std::memory_order_relaxed);
        currentPlay_ = 0;
        BorrowWrapCache(1, blockFrames);
        playBuffers_[1]->SetSourcePosition(0);
        framesHandedNext_ = blockFrames;
        return 0;
    }
    SeekStreamFrame(frame);
    currentPlay_ = 0;
    counters_.readPosition.store(frame, std::memory_order_relaxed);
    IAudioBuf* out = nullptr;
    // Reads ahead: the block goes into buffer 0 and is handed out by the next call. What this call
    // returns is of no use and is dropped.
    ReadStreamBlock(out);
    return 0;
}

// Works with two buffers in turn: it fills one and hands out the other, which the previous call
// filled. The result is therefore the frame count noted by that previous call, and a block stays
// valid only until the next one is requested.
int32_t TAudioFile::ReadStreamBlock(IAudioBuf*& out) {
    out = nullptr;
    if (!playBuffers_[0]) return 0;
    if (wholeFile_ != 0) {
        out = playBuffers_[0].Get();
        return 0;
    }
    // The buffer handed out last time is the one to be filled now. It needs its own block back
    // first, or the read would overwrite the cache.
    if (wrapState_ == 2) {
        ReturnBorrowedBlock(currentPlay_);
        wrapState_ = 0;
    }
    const int32_t blockFrames = playBlockFrames_;
    const int32_t position = counters_.readPosition.load(std::memory_order_relaxed);
    // A read position at or past the end (the loop was off) leaves nothing to read.
    const int32_t n =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{fileFrames_} - position, 0, blockFrames));
    const int32_t rest = blockFrames - n;
    IAudioBuf& current = *playBuffers_[currentPlay_];
    // With 1000 frames, blocks of 300 and position 900, n is 100 and rest is 200. The cache holds
    // frames 700 to 999, then 0 to 299, so from its frame 200 it shows 900 to 999 followed by 0 to
    // 199. Reading goes on at frame 200.
    if (rest > 0 && streamLoop_ != 0) {
        // The last n frames of the file followed by its first rest frames, out of the cache.
        BorrowWrapCache(currentPlay_, rest);
        current.SetSourcePosition(n > 0 ? position : 0);
        SeekStreamFrame(rest);
        wrapState_ = 1;
        // The rest is at most one block and the file has at least two, so the next read is a full
        // one and does not borrow again while this block is pending.
        counters_.readPosition.store(rest, std::memory_order_relaxed);
    } else {
        if (n > 0) {
            current.SetSourcePosition(position);
            const int32_t bytes = n * streamFrameBytes_;
            auto* block = static_cast<char*>(current.GetSampleAddress(0, 0));
            const int32_t read = std::max(file_.RawRead(block, bytes), 0);
            if (read > 0) counters_.reads.fetch_add(1, std::memory_order_relaxed);
            // A file cut short after its header, and the frames after the last one of the file,
            // are silence.
            const int32_t blockBytes = blockFrames * streamFrameBytes_;
            if (read < blockBytes) std::memset(block + read, 0, static_cast<size_t>(blockBytes - read));
            // Advances by a full block even after a short one, so the position passes the end and
            // later calls read nothing while the loop is off.
            counters_.readPosition.store(position + blockFrames, std::memory_order_relaxed);
        }
        // The buffer handed out now is the one that points into the cache.
        if (wrapState_ == 1) wrapState_ = 2;
    }
    currentPlay_ ^= 1;
    out = playBuffers_[currentPlay_].Get();
    // Taken before the field is overwritten with the count for the block just filled. Without the
    // loop that count is 0 past the end, which tells the caller to stop.
    const int32_t result = framesHandedNext_;
    framesHandedNext_ = streamLoop_ != 0 ? blockFrames : n;
    return std::max(result, 0);
}

void TAudioFile::ConvertStreamSamples(IAudioBuf& buffer, int32_t frames, int32_t startFrame) {
    // Both cases are already in memory form: a whole file came through ReadFrames, and in state 2
    // the block handed out lies in the cache, which StartStream converted. Converting again would
    // undo it. Call this for the current block before requesting the next.
    if (wholeFile_ != 0 || wrapState_ == 2) return;
    ConvertSamples(buffer, frames, startFrame);
}

void TAudioFile::ConvertSamples(IAudioBuf& buffer, int32_t frames, int32_t startFrame) {
    const int32_t available = buffer.GetNumFrames();
    if (startFrame < 0 || startFrame >= available || frames < 1) return;
    frames = std::min(frames, available - startFrame);
    const int32_t bytes = buffer.GetBytesPerSample();
    const bool interleaved = buffer.IsInterleaved() != 0;
    const int32_t blocks = interleaved ? 1 : buffer.GetNumChannels();
    // Interleaved samples form one run, so 100 stereo frames are 200 samples in a single pass.
    // Otherwise each channel is a pass of 100.
    const int32_t count = frames * (interleaved ? buffer.GetNumChannels() : 1);
    const bool swap = sampleByteOrder_ == TInOut::kBigEndian;
    for (int32_t channel = 0; channel < blocks; ++channel) {
        void* samples = buffer.GetSampleAddress(startFrame, channel);
        // Adding 128 modulo 256 is its own inverse, so the same step serves playback and
        // recording: 128 becomes 0, and 0 becomes 128.
        if (bytes == 1 && unsigned8Bit_) {
            auto* p = static_cast<uint8_t*>(samples);
            for (int32_t i = 0; i < count; ++i)
                p[i] = static_cast<uint8_t>(p[i] + 128);
        } else if (bytes == 2 && swap) {
            SwapArray2(static_cast<uint16_t*>(samples), count, TInOut::kBigEndian);
        } else if (bytes == 3 && swap) {
            SwapArray3(static_cast<uint8_t*>(samples), count, TInOut::kBigEndian);
        } else if (bytes == 4 && swap) {
            SwapArray4(static_cast<int32_t*>(samples), count, TInOut::kBigEndian);
        }
    }
}

// Places the file at its first sample frame and returns the buffer the caller fills first. The
// counters start again from 0.
IAudioBuf* TAudioFile::StartRecording(int32_t blockFrames) {
    const int32_t frameBytes = StreamFrameBytes(blockFrames);
    for (auto& buffer : recordBuffers_)
        buffer.Reset();
    for (auto& buffer : recordBuffers_)
        buffer.Reset(MakeStreamBuffer(blockFrames));
    streamFrameBytes_ = frameBytes;
    SeekFrame(0, 0);
    currentRecord_ = 0;
    counters_.framesRecorded.store(0, std::memory_order_relaxed);
    counters_.writes.store(0, std::memory_order_relaxed);
    recordBlockFrames_ = blockFrames;
    return recordBuffers_[0].Get();
}

// Writes the buffer handed out last and returns the other one to fill next. The bytes go out as
// they are, so the caller must have put them into file form. A count outside 1 to the block length
// means a full block.
IAudioBuf* TAudioFile::WriteStreamBlock(int32_t frames) {
    if (!recordBuffers_[0]) return nullptr;
    if (frames < 1 || frames > recordBlockFrames_) frames = recordBlockFrames_;
    IAudioBuf& buffer = *recordBuffers_[currentRecord_];
    try {
        file_.Write(buffer.GetSampleAddress(0, 0), frames * streamFrameBytes_);
        // Counted only after the write has returned, so a block that failed is not part of the
        // recorded length.
        counters_.framesRecorded.fetch_add(frames, std::memory_order_relaxed);
        counters_.writes.fetch_add(1, std::memory_order_relaxed);
    } catch (const std::exception&) {
        // The file keeps the failure: its close throws.
    }
    currentRecord_ ^= 1;
    return recordBuffers_[currentRecord_].Get();
}

int32_t TAudioFile::EndRecording() {
    // Without a running recording the file's frame count stays as it is, so a second call changes
    // nothing.
    if (!recordBuffers_[0]) return 0;
    for (auto& buffer : recordBuffers_)
        buffer.Reset();
    const int32_t frames = counters_.framesRecorded.load(std::memory_order_relaxed);
    // The new length has to be in place before UpdateSizes is called.
    SetNumFileFrames(frames);
    UpdateSizes();
    return frames;
}
