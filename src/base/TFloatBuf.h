// TFloatBuf: a set of channels of 32-bit float samples of equal length.
//
// Used where audio is buffered in blocks (hard-disk streaming, modules that keep such blocks). The
// channel memory of every set of the process comes from one shared private heap, made with the first
// set and destroyed with the last. A user may lend a channel a buffer of its own for a while; the set
// keeps its own buffer aside and gives it back to the channel at the latest when it is destroyed.
//
// Sets are made and destroyed by one thread at a time (the count of sets has no lock).
#pragma once

#include <cstdint>

class THeap;

class TFloatBuf {
public:
    // Channels that can hold a lent buffer.
    static constexpr int kMaxLentChannels = 16;

    // capacity channel slots, of which the first channels (at most capacity) get a buffer of frames
    // samples, not cleared. Negative sizes, or frames too large to address, throw
    // std::invalid_argument; a failed allocation releases everything and passes the exception on.
    TFloatBuf(int32_t channels, int32_t capacity, int32_t sampleRate, int32_t frames);
    TFloatBuf(const TFloatBuf&) = delete;
    TFloatBuf& operator=(const TFloatBuf&) = delete;
    // Gives lent channels their own buffers back, frees the buffers and counts the set down.
    ~TFloatBuf();

    // Sets count samples of the channel from offset on to 0.0 (count -1: frames samples); nothing
    // for a channel without a buffer. The range is cut to the frames of the channel.
    void ClearChannel(int32_t channel, int32_t count, int32_t offset);

    // Lends the channel a buffer of the caller's (at least frames samples) until ReturnChannel or
    // the set's destruction; the set's own buffer is kept aside meanwhile. A buffer lent to a channel
    // that already holds one replaces it. False (nothing changed) for a null buffer or a channel
    // outside 0 .. min(capacity, kMaxLentChannels) - 1.
    bool LendChannel(int32_t channel, float* buffer);
    // The channel gets its own buffer back; false when it holds no lent buffer.
    bool ReturnChannel(int32_t channel);
    bool IsLent(int32_t channel) const;

    int32_t Frames() const { return frames_; }
    int32_t ChannelCount() const { return channels_; }
    int32_t SampleRate() const { return sampleRate_; }
    // The rate of the data, kept for the set's users (the buffers stay as they are).
    void SetSampleRate(int32_t rate) { sampleRate_ = rate; }
    int32_t Capacity() const { return capacity_; }
    // The buffer of a channel; null for a channel without one or outside 0 .. capacity - 1.
    float* Channel(int32_t channel) const;
    // capacity pointers, one per channel.
    float* const* Channels() const { return channelArray_; }

    // Fields for the set's users; the set only initialises them (to frames, 0 and 1).
    int32_t SecondFrameCount() const { return secondFrames_; }
    void SetSecondFrameCount(int32_t frames) { secondFrames_ = frames; }
    int32_t Counter() const { return counter_; }
    void SetCounter(int32_t counter) { counter_ = counter; }
    int32_t Flag() const { return flag_; }
    void SetFlag(int32_t flag) { flag_ = flag; }

    // The heap shared by all sets (null when no set lives) and the number of living sets.
    static THeap* SharedHeap();
    static int LiveSets();

private:
    void MakeChannels();
    void FreeChannels();
    void RestoreLent();
    static void Attach();
    static void Detach();

    int32_t frames_ = 0;
    int32_t secondFrames_ = 0;
    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
    int32_t capacity_ = 0;
    int32_t counter_ = 0;
    float* saved_[kMaxLentChannels] = {};
    int32_t flag_ = 1;
    int32_t lent_[kMaxLentChannels] = {};
    float** channelArray_ = nullptr;
};
