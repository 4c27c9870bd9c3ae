/*
 * Sample blocks come from one heap shared by the living buffers; a count under a mutex decides
 * when that heap is created and deleted. SetFormat and ReadFromStream both store a format and hand
 * over to Prepare, which derives the integer scale, calls Allocate and clears the result. Sample
 * access then goes through GetSampleAddress, which relies on the stored format matching the blocks
 * held, so format fields and blocks have to change together. GetSample and SetSample convert
 * between float and the stored format, and the wrapped read and the guard filling build on them.
 */
#include "TAudioBuf.h"

#include "FloatToInt.h"
#include "THeap.h"
#include "TInOut.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {

// The heap every buffer allocates from lives while any buffer does. Buffers are made and destroyed
// on several threads (the disk streams' worker reads files while the main thread loads others), so
// the count and the heap's coming and going are guarded; between its own count-up and count-down a
// buffer sees a heap that cannot go away.
THeap* sharedHeap = nullptr;
int liveBuffers = 0;
std::mutex heapLifetime;

// The failure of a negative or unaddressable allocation.
class BadAllocation : public std::bad_alloc {
public:
    // A fixed text, because the one std::bad_alloc returns differs between library
    // implementations.
    const char* what() const noexcept override { return "bad allocation"; }
};

// The largest block: the byte counts of the interface are 32-bit, the stream form adds its header.
constexpr int64_t kMaxBlockBytes = INT32_MAX - 64;

const char* const kNoStreamForm = "This audio buffer has no stream form.";
const char* const kCorruptStream = "The audio data in the stream is corrupt.";

// Both stream directions ask this, so the writer cannot produce a layout that the reader refuses.
// The widths match the byte, short and int transfers used there.
bool HasStreamForm(int32_t interleaved, int32_t bytes) {
    return interleaved == 0 && (bytes == 1 || bytes == 2 || bytes == 4);
}

// The integer stored for value / scale: truncated toward zero and saturated at the largest
// magnitude of the width (for 32 bits at the int32 range); NaN stores 0.
int32_t SaturatedSample(float value, float scale, int32_t bytes) {
    // With 16-bit samples the scale is 1/32767, so 0.5 gives 16383.5 and is stored as 16383. With
    // 8-bit samples -1.0 gives -127; -128 is never produced, which keeps the range symmetric.
    const float quotient = value / scale;
    if (std::isnan(quotient)) return 0;
    // The 32-bit limits are compared in double because float cannot represent 2147483647. A value
    // of 1.0 gives 2147483648 here and so stores INT32_MAX. Saturating first also keeps the
    // quotient passed to TruncToInt within the int32 range.
    const double q = quotient;
    if (bytes >= 4) {
        if (q >= 2147483647.0) return INT32_MAX;
        if (q <= -2147483648.0) return INT32_MIN;
        return TruncToInt(q);
    }
    const double limit = bytes == 1 ? 127.0 : 32767.0;
    if (q >= limit) return static_cast<int32_t>(limit);
    if (q <= -limit) return -static_cast<int32_t>(limit);
    return TruncToInt(q);
}

} // namespace

// The lock covers only the reading of the pointer. A caller that goes on using the heap needs a
// living buffer of its own, or the last destructor may delete the heap meanwhile.
THeap* TAudioBuf::SharedHeap() {
    const std::lock_guard<std::mutex> lock(heapLifetime);
    return sharedHeap;
}

int TAudioBuf::LiveBuffers() {
    const std::lock_guard<std::mutex> lock(heapLifetime);
    return liveBuffers;
}

TAudioBuf::TAudioBuf() {
    const std::lock_guard<std::mutex> lock(heapLifetime);
    // The heap is made before the count goes up, so if this allocation throws, the count still
    // matches the number of buffers.
    if (sharedHeap == nullptr) sharedHeap = new THeap(0); // no maximum: it grows as needed
    ++liveBuffers;
}

TAudioBuf::TAudioBuf(int32_t isFloat, int32_t interleaved, int32_t bits, int32_t channels, int32_t rate,
                     int32_t frames, int32_t guardFrames)
    : TAudioBuf() {
    // The delegated constructor has finished by now, so when SetFormat throws, the destructor
    // still runs and takes this buffer off the count. Virtual calls made from here reach this
    // class's own Prepare, not an override in a derived class.
    SetFormat(isFloat, interleaved, bits, channels > 2 ? 2 : channels, rate, frames, guardFrames);
}

TAudioBuf::~TAudioBuf() {
    // The blocks go back before the count drops: while this buffer is still counted the heap
    // exists, which is why ReleaseBlocks can use the pointer without the lock.
    ReleaseBlocks();
    const std::lock_guard<std::mutex> lock(heapLifetime);
    if (--liveBuffers == 0) {
        delete sharedHeap;
        sharedHeap = nullptr;
    }
}

IAudioBuf* TAudioBuf::Create(int32_t isFloat, int32_t interleaved, int32_t bits, int32_t channels,
                             int32_t rate, int32_t frames, int32_t guardFrames) {
    return new (std::nothrow) TAudioBuf(isFloat, interleaved, bits, channels, rate, frames, guardFrames);
}

IAudioBuf* CreateAudioBuf() {
    return new TAudioBuf();
}

IAudioBuf* AsAudioBuf(IBase* object) {
    // IBase is a virtual base, so a static_cast down to IAudioBuf is not possible. A null object
    // gives null.
    return dynamic_cast<IAudioBuf*>(object);
}

void TAudioBuf::ReleaseBlocks() {
    // Both entries are visited whatever the channel count, and set to null so that a later release
    // or allocation does not free the same block twice.
    for (void*& block : data_) {
        sharedHeap->Free(block);
        block = nullptr;
    }
}

int32_t TAudioBuf::BlockBytes(int32_t frames, int32_t channelsInBlock) const {
    // Computed in 64 bits so that an oversized request is seen instead of wrapping round. Example:
    // 100 frames of interleaved 16-bit stereo with 4 guard frames take 2 * 2 * (100 + 8) = 432
    // bytes.
    const int64_t bytes =
        int64_t{GetBytesPerSample()} * channelsInBlock * (int64_t{frames} + 2 * int64_t{guardFrames_});
    if (frames < 0 || bytes < 0 || bytes > kMaxBlockBytes) throw BadAllocation();
    return static_cast<int32_t>(bytes);
}

void TAudioBuf::SetFormat(int32_t isFloat, int32_t interleaved, int32_t bits, int32_t channels, int32_t rate,
                          int32_t frames, int32_t guardFrames) {
    // Both checks come before the release, so a refused format leaves the buffer as it was. A
    // failing allocation comes later: the buffer then has the new format, 0 frames and no blocks.
    if (bits < 0 || channels < 0 || guardFrames < 0) throw std::logic_error("Negative audio buffer format.");
    if (!interleaved && channels > 2) throw std::logic_error("More than 2 channels are not supported.");
    ReleaseBlocks();
    float_ = isFloat;
    interleaved_ = interleaved;
    bits_ = bits;
    channels_ = channels;
    sampleRate_ = rate;
    frames_ = frames;
    guardFrames_ = guardFrames;
    Prepare();
}

void TAudioBuf::Prepare() {
    const int32_t bytes = GetBytesPerSample();
    // The largest positive integer of the width maps to 1.0: for 2 bytes the scale is 1 / (2^15 -
    // 1) = 1/32767. The width is in whole bytes, so 12-bit samples are scaled as 16-bit ones.
    scale_ = float_ || bytes <= 0 ? 1.0f : static_cast<float>(1.0 / (std::ldexp(1.0, 8 * bytes - 1) - 1.0));
    // The frame count becomes that of the blocks only once they are held.
    const int32_t frames = frames_;
    frames_ = 0;
    Allocate(frames);
    Clear();
}

double TAudioBuf::GetLengthMs() const {
    return static_cast<double>(frames_) * 1000.0 / sampleRate_;
}

void TAudioBuf::Allocate(int32_t frames) {
    // Prepare relies on this for an empty buffer: it has already set the frame count to 0, and no
    // blocks are taken.
    if (frames == 0) return;
    if (interleaved_) {
        // The new block is taken before the old one is freed, so a failure changes nothing. For a
        // moment both exist, and the heap has to hold the two together.
        void* block = sharedHeap->Alloc(BlockBytes(frames, channels_));
        sharedHeap->Free(data_[0]);
        data_[0] = block;
    } else {
        const int32_t bytes = BlockBytes(frames, 1);
        void* blocks[2] = {nullptr, nullptr};
        // If the second channel's block cannot be had, the first is given back here, and the
        // buffer's own blocks have not been touched yet.
        try {
            for (int32_t c = 0; c < channels_; ++c)
                blocks[c] = sharedHeap->Alloc(bytes);
        } catch (...) {
            for (void* block : blocks)
                sharedHeap->Free(block);
            throw;
        }
        ReleaseBlocks();
        data_[0] = blocks[0];
        data_[1] = blocks[1];
    }
    // Set last, so the frame count never describes blocks that were not obtained.
    frames_ = frames;
}

void TAudioBuf::SetNumChannels(int32_t channels) {
    if (channels == channels_) return;
    if (channels < 0 || (!interleaved_ && channels > 2))
        throw std::logic_error("More than 2 channels are not supported.");
    if (interleaved_) {
        // The single block holds the frames of all channels side by side, so a new count changes
        // its size and layout. The whole block is replaced and its samples are lost, whereas
        // separate blocks keep those of the channels that stay.
        void* block = sharedHeap->Alloc(BlockBytes(frames_, channels));
        sharedHeap->Free(data_[0]);
        data_[0] = block;
    } else {
        // Channels that come in get a block of their own, channels that go give theirs back.
        const int32_t bytes = BlockBytes(frames_, 1);
        for (int32_t c = 0; c < 2; ++c) {
            if (c < channels && data_[c] == nullptr) {
                data_[c] = sharedHeap->Alloc(bytes);
            } else if (c >= channels) {
                sharedHeap->Free(data_[c]);
                data_[c] = nullptr;
            }
        }
    }
    channels_ = channels;
}

void* TAudioBuf::GetSampleAddress(int32_t frame, int32_t channel) {
    const int64_t bytes = GetBytesPerSample();
    // Counting from the start of the front guard makes negative frames down to -G valid. With
    // 16-bit samples and G = 4, frame 10 of channel 1 lies at byte 2 * (1 + 2 * 14) = 58 in
    // interleaved stereo, and at byte 2 * 14 = 28 of its own block otherwise.
    const int64_t position = int64_t{guardFrames_} + frame;
    if (interleaved_) return static_cast<char*>(data_[0]) + bytes * (channel + int64_t{channels_} * position);
    return static_cast<char*>(data_[channel]) + bytes * position;
}

float TAudioBuf::GetSample(int32_t frame, int32_t channel) {
    const void* p = GetSampleAddress(frame, channel);
    // The float flag is tested before the width, since 32-bit float and 32-bit integer samples
    // differ in nothing else.
    if (float_) return *static_cast<const float*>(p);
    if (bits_ <= 8) return *static_cast<const int8_t*>(p) * scale_;
    if (bits_ <= 16) return *static_cast<const int16_t*>(p) * scale_;
    if (bits_ <= 24) return 0.0f;
    if (bits_ <= 32) return static_cast<float>(*static_cast<const int32_t*>(p)) * scale_;
    return 0.0f;
}

float TAudioBuf::GetSampleWrapped(int32_t frame, int32_t channel) {
    if (frames_ <= 0 || channels_ <= 0) return 0.0f;
    const int64_t n = frames_;
    // The outer modulo brings exact negative multiples back to 0: with n = 10, frame -1 gives 9
    // and frame -10 gives (10 - 0) % 10 = 0. Negating in 64 bits also copes with the smallest
    // int32.
    const int64_t f = frame >= 0 ? frame % n : (n - (-int64_t{frame}) % n) % n;
    if (channel == -1) {
        double sum = 0.0;
        for (int32_t c = 0; c < channels_; ++c)
            sum += GetSample(static_cast<int32_t>(f), c);
        return static_cast<float>(sum / channels_);
    }
    return GetSample(static_cast<int32_t>(f), channel);
}

void TAudioBuf::SetSample(int32_t frame, float value, int32_t channel) {
    // The sum is formed in 64 bits so that a large frame count plus the guard cannot overflow.
    // Guard frames pass this test, which FillGuardFrames needs in order to write them.
    if (frame < -guardFrames_ || int64_t{frame} >= int64_t{frames_} + guardFrames_) return;
    if (channel == -1) {
        for (int32_t c = 0; c < channels_; ++c)
            SetSample(frame, value, c);
        return;
    }
    if (channel < 0 || channel >= channels_) return;
    void* p = GetSampleAddress(frame, channel);
    if (float_) {
        *static_cast<float*>(p) = value;
    } else if (bits_ <= 8) {
        *static_cast<int8_t*>(p) = static_cast<int8_t>(SaturatedSample(value, scale_, 1));
    } else if (bits_ <= 16) {
        *static_cast<int16_t*>(p) = static_cast<int16_t>(SaturatedSample(value, scale_, 2));
    } else if (bits_ > 24 && bits_ <= 32) {
        *static_cast<int32_t*>(p) = SaturatedSample(value, scale_, 4);
    }
}

void TAudioBuf::Clear() {
    if (frames_ <= 0 && guardFrames_ <= 0) return;
    const int32_t bytes = BlockBytes(frames_, ChannelsPerBlock());
    // With no frames allocated the entries may be null even though there are guard frames, hence
    // the test before memset.
    for (int32_t b = 0; b < BlockCount() && b < 2; ++b)
        if (data_[b] != nullptr) std::memset(data_[b], 0, static_cast<size_t>(bytes));
}

void TAudioBuf::FillGuardFrames() {
    if (frames_ <= 0) return;
    // The sources are wrapped into 0 .. frames - 1, so no guard frame is ever read and the two
    // passes do not depend on each other. With 3 frames and G = 4 the back guard receives frames
    // 0, 1, 2, 0.
    for (int32_t c = 0; c < channels_; ++c)
        for (int32_t i = 0; i < guardFrames_; ++i)
            SetSample(frames_ + i, GetSampleWrapped(i, c), c);
    for (int32_t c = 0; c < channels_; ++c)
        for (int32_t i = 0; i < guardFrames_; ++i)
            SetSample(i - guardFrames_, GetSampleWrapped(frames_ - guardFrames_ - 1 + i, c), c);
}

int32_t TAudioBuf::GetDataSizeBytes() const {
    const int64_t bytes = int64_t{GetBytesPerSample()} * frames_ * channels_;
    // Capping here leaves room for GetStreamSize to add the 24 header bytes without overflowing.
    return bytes > kMaxBlockBytes ? static_cast<int32_t>(kMaxBlockBytes) : static_cast<int32_t>(bytes);
}

TInOut& TAudioBuf::WriteToStream(TInOut& stream) {
    const int32_t bytes = GetBytesPerSample();
    if (!HasStreamForm(interleaved_, bytes)) throw std::logic_error(kNoStreamForm);
    // ReadFromStream takes these six integers in the same order. The guard count is not among
    // them.
    stream << static_cast<int>(frames_) << static_cast<int>(channels_) << static_cast<int>(sampleRate_)
           << static_cast<int>(interleaved_) << static_cast<int>(bits_) << static_cast<int>(float_);
    if (frames_ <= 0) return stream;
    for (int32_t c = 0; c < channels_; ++c) {
        // Starting at frame 0 skips the front guard. Four-byte samples go out as ints whether they
        // are float or integer, so floats travel as their bit patterns.
        void* samples = GetSampleAddress(0, c);
        if (bytes == 1)
            stream.Write(samples, frames_);
        else if (bytes == 2)
            stream.WriteShorts(static_cast<const int16_t*>(samples), frames_);
        else
            stream.WriteInts(static_cast<const int32_t*>(samples), frames_);
    }
    return stream;
}

TInOut& TAudioBuf::ReadFromStream(TInOut& stream, int32_t) {
    SetProgress(2);
    int header[6] = {};
    for (int& value : header)
        stream >> value;
    const int32_t frames = header[0], channels = header[1], rate = header[2], interleaved = header[3],
                  bits = header[4], isFloat = header[5];
    const int32_t bytes = bits >= 0 ? (bits + 7) / 8 : 0;
    // Everything is checked before the buffer changes: a stream form that does not fit leaves it as
    // it was.
    if (stream.IsFailed() || frames < 0 || channels < 1 || channels > 2 ||
        !HasStreamForm(interleaved, bytes) || (isFloat != 0 && isFloat != 1) ||
        (isFloat == 1 && bits != 32) || !stream.CanHold(int64_t{frames} * channels, bytes))
        throw std::logic_error(kCorruptStream);
    // From here on the old content is gone. The guard count stays the buffer's own, and Prepare
    // leaves the guards zeroed, so a caller that wants them filled calls FillGuardFrames
    // afterwards.
    ReleaseBlocks();
    frames_ = frames;
    channels_ = channels;
    sampleRate_ = rate;
    interleaved_ = interleaved;
    bits_ = bits;
    float_ = isFloat;
    Prepare();
    SetProgress(5);
    for (int32_t c = 0; c < channels_ && frames_ > 0; ++c) {
        void* samples = GetSampleAddress(0, c);
        int32_t read = 0;
        if (bytes == 1)
            read = stream.Read(samples, frames_);
        else if (bytes == 2)
            read = stream.ReadShorts(static_cast<int16_t*>(samples), frames_);
        else
            read = stream.ReadInts(static_cast<int32_t*>(samples), frames_);
        // A short read leaves the new format in place with the samples that did arrive; channels
        // not yet reached are still zero from Prepare.
        if (read != frames_) throw std::logic_error(kCorruptStream);
    }
    SetProgress(100);
    return stream;
}
