// TAudioBuf: the audio buffer (IAudioBuf) in memory. Every buffer takes its sample blocks from one
// private heap that the first living buffer creates and the last one destroys.
#pragma once

#include "IAudioBuf.h"

#include <cstdint>

class THeap;

class TAudioBuf : public TBase, public TProgressWorker, public virtual IAudioBuf {
public:
    // 0 frames, 2 channels, 44100 Hz, not interleaved, 32-bit float, no guard frames, no blocks.
    TAudioBuf();
    // The default buffer, then SetFormat with the channel count clamped to 2.
    TAudioBuf(int32_t isFloat, int32_t interleaved, int32_t bits, int32_t channels, int32_t rate,
              int32_t frames, int32_t guardFrames);
    TAudioBuf(const TAudioBuf&) = delete;
    TAudioBuf& operator=(const TAudioBuf&) = delete;
    ~TAudioBuf() override;

    // A new buffer of that format, owned by the caller; null when it cannot be made.
    static IAudioBuf* Create(int32_t isFloat, int32_t interleaved, int32_t bits, int32_t channels,
                             int32_t rate, int32_t frames, int32_t guardFrames);

    void SetFormat(int32_t isFloat, int32_t interleaved, int32_t bits, int32_t channels, int32_t rate,
                   int32_t frames, int32_t guardFrames) override;
    int32_t GetNumFrames() const override { return frames_; }
    int32_t GetNumChannels() const override { return channels_; }
    int32_t GetSampleRate() const override { return sampleRate_; }
    int32_t IsInterleaved() const override { return interleaved_; }
    int32_t GetBitsPerSample() const override { return bits_; }
    int32_t GetBytesPerSample() const override { return (bits_ + 7) / 8; }
    int32_t IsFloat() const override { return float_; }
    double GetLengthMs() const override;
    int32_t GetGuardFrames() const override { return guardFrames_; }
    int32_t GetSourcePosition() const override { return sourcePosition_; }
    void SetSourcePosition(int32_t position) override { sourcePosition_ = position; }
    void SetSampleRate(int32_t rate) override { sampleRate_ = rate; }
    void Allocate(int32_t frames) override;
    void SetNumChannels(int32_t channels) override;
    void* GetSampleAddress(int32_t frame, int32_t channel) override;
    void** GetChannelBlocks() override { return data_; }
    void* GetChannelEnd(int32_t channel) override { return GetSampleAddress(frames_, channel); }
    float GetSampleWrapped(int32_t frame, int32_t channel) override;
    float GetSample(int32_t frame, int32_t channel) override;
    void SetSample(int32_t frame, float value, int32_t channel) override;
    void Clear() override;
    void FillGuardFrames() override;
    TInOut& ReadFromStream(TInOut& stream, int32_t reserved) override;
    TInOut& WriteToStream(TInOut& stream) override;
    int32_t GetDataSizeBytes() const override;
    int32_t GetStreamSize() const override { return GetDataSizeBytes() + kStreamHeaderBytes; }

    // n + 2 * G.
    virtual int32_t GetPaddedFrames(int32_t frames) const { return frames + 2 * guardFrames_; }
    // frames + 2 * G.
    virtual int32_t GetTotalFrames() const { return GetPaddedFrames(frames_); }
    // Sets the scale, then blocks for the frames, cleared.
    virtual void Prepare();

    // The factor from integer samples to float: 1 for float samples, 1 / (2^(8B - 1) - 1) otherwise.
    float GetScale() const { return scale_; }

    // The shared heap of all buffers (null when no buffer lives) and the count of living buffers.
    static THeap* SharedHeap();
    static int LiveBuffers();

    // Bytes of the six integers in front of the samples of the stream form.
    static constexpr int32_t kStreamHeaderBytes = 24;

private:
    // Bytes of one block for n frames: throws std::bad_alloc beyond what one block can address.
    int32_t BlockBytes(int32_t frames, int32_t channelsInBlock) const;
    int32_t ChannelsPerBlock() const { return interleaved_ ? channels_ : 1; }
    int32_t BlockCount() const { return interleaved_ ? 1 : channels_; }
    void ReleaseBlocks();

    int32_t frames_ = 0;
    int32_t channels_ = 2;
    int32_t sampleRate_ = 44100;
    int32_t interleaved_ = 0;
    int32_t bits_ = 32;
    int32_t float_ = 1;
    int32_t guardFrames_ = 0;
    int32_t sourcePosition_ = 0;
    float scale_ = 1.0f;
    void* data_[2] = {nullptr, nullptr};
};

// A new default buffer, owned by the caller.
IAudioBuf* CreateAudioBuf();
