/*
 * Keeps sets of float channels whose sample blocks come from one heap shared by the live sets. The
 * constructor attaches to the heap before it allocates, and the destructor gives back lent slots,
 * frees the blocks and detaches last, since the last Detach deletes the heap. A slot can point for
 * a while at a caller's buffer; the set's own pointer then waits in saved_, and lent_ marks the
 * slot.
 */
#include "TFloatBuf.h"

#include "THeap.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <stdexcept>

namespace {

// The heap of every set lives while any set does; sets come and go on several threads, so the count
// and the heap's coming and going are guarded (a set's own blocks stay valid between its Attach and
// its Detach).
THeap* sharedHeap = nullptr;
int liveSets = 0;
std::mutex heapLifetime;

} // namespace

THeap* TFloatBuf::SharedHeap() {
    const std::lock_guard<std::mutex> lock(heapLifetime);
    return sharedHeap;
}

int TFloatBuf::LiveSets() {
    const std::lock_guard<std::mutex> lock(heapLifetime);
    return liveSets;
}

void TFloatBuf::Attach() {
    const std::lock_guard<std::mutex> lock(heapLifetime);
    if (sharedHeap == nullptr) sharedHeap = new THeap(0); // no maximum
    ++liveSets;
}

void TFloatBuf::Detach() {
    const std::lock_guard<std::mutex> lock(heapLifetime);
    if (--liveSets == 0) {
        delete sharedHeap;
        sharedHeap = nullptr;
    }
}

TFloatBuf::TFloatBuf(int32_t channels, int32_t capacity, int32_t sampleRate, int32_t frames)
    : frames_(frames), secondFrames_(frames), sampleRate_(sampleRate), capacity_(capacity) {
    // The limit on frames keeps the byte count frames * sizeof(float) within an int.
    if (channels < 0 || capacity < 0 || frames < 0 || frames > INT_MAX / static_cast<int>(sizeof(float)))
        throw std::invalid_argument("TFloatBuf: bad channel count, capacity or frame count");
    // Only channels that have a slot can get a buffer.
    channels_ = std::min(channels, capacity);
    Attach();
    try {
        MakeChannels();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the count is taken back here.
        Detach();
        throw;
    }
}

TFloatBuf::~TFloatBuf() {
    RestoreLent();
    FreeChannels();
    Detach();
}

void TFloatBuf::MakeChannels() {
    // Zeroed, so that cleanup after a failed allocation can tell filled slots from empty ones.
    // Slots from channels_ up to capacity_ stay null.
    channelArray_ = new float*[capacity_]();
    try {
        for (int32_t i = 0; i < channels_; ++i) {
            if (channelArray_[i] == nullptr && !IsLent(i))
                channelArray_[i] =
                    static_cast<float*>(sharedHeap->Alloc(frames_ * static_cast<int>(sizeof(float))));
        }
    } catch (...) {
        FreeChannels();
        throw;
    }
}

void TFloatBuf::FreeChannels() {
    if (channelArray_ == nullptr) return;
    for (int32_t i = 0; i < capacity_; ++i) {
        // A lent slot holds the caller's buffer, which must not go to the heap. RestoreLent has to
        // run first, or the block in saved_ is not freed.
        if (channelArray_[i] != nullptr && !IsLent(i)) {
            sharedHeap->Free(channelArray_[i]);
            channelArray_[i] = nullptr;
        }
    }
    delete[] channelArray_;
    channelArray_ = nullptr;
}

void TFloatBuf::RestoreLent() {
    for (int32_t i = 0; i < kMaxLentChannels; ++i) {
        if (lent_[i] != 0) {
            channelArray_[i] = saved_[i];
            saved_[i] = nullptr;
            lent_[i] = 0;
        }
    }
}

float* TFloatBuf::Channel(int32_t channel) const {
    if (channel < 0 || channel >= capacity_) return nullptr;
    return channelArray_[channel];
}

void TFloatBuf::ClearChannel(int32_t channel, int32_t count, int32_t offset) {
    float* samples = Channel(channel);
    if (samples == nullptr || offset < 0 || offset >= frames_) return;
    if (count == -1) count = frames_;
    if (count <= 0) return;
    // With 100 frames, offset 90 and count -1, count becomes 100 and is cut to 10. A lent buffer
    // is cleared by the same limits, so it needs room for frames_ samples.
    count = std::min(count, frames_ - offset);
    std::fill(samples + offset, samples + offset + count, 0.0f);
}

bool TFloatBuf::IsLent(int32_t channel) const {
    return channel >= 0 && channel < kMaxLentChannels && lent_[channel] != 0;
}

bool TFloatBuf::LendChannel(int32_t channel, float* buffer) {
    if (buffer == nullptr || channel < 0 || channel >= std::min(capacity_, kMaxLentChannels)) return false;
    // Lending again only swaps the buffer; saving twice would overwrite the set's own pointer with
    // the first caller's.
    if (lent_[channel] == 0) {
        saved_[channel] = channelArray_[channel];
        lent_[channel] = 1;
    }
    channelArray_[channel] = buffer;
    return true;
}

bool TFloatBuf::ReturnChannel(int32_t channel) {
    if (!IsLent(channel)) return false;
    channelArray_[channel] = saved_[channel];
    saved_[channel] = nullptr;
    lent_[channel] = 0;
    return true;
}
