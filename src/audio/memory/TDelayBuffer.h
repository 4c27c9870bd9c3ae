// TDelayBuffer: the delay buffer (IDelayBuffer) in memory, one float ring per voice made as an
// audio buffer (TAudioBuf) with guard frames. Replacing the rings is all or nothing: new rings are
// complete before the module rebinds its voice states to them, and the old ones are released only
// afterwards.
#pragma once

#include "IDelayBuffer.h"

#include <array>
#include <cstdint>
#include <exception>

class TSModul;

class TDelayBuffer : public TBase, public IDelayBuffer {
public:
    // Rings for the voices (rounded as SetNumVoices rounds) of `size` ms (sizeInMs) or frames at
    // the sample rate of the module's ensemble. Throws what the allocation throws.
    TDelayBuffer(TSModul& module, int32_t voices, int32_t size, bool sizeInMs);
    ~TDelayBuffer() override;
    TDelayBuffer(const TDelayBuffer&) = delete;
    TDelayBuffer& operator=(const TDelayBuffer&) = delete;

    int32_t GetNumVoices() const override { return mNumVoices; }
    void SetNumVoices(int32_t voices) override;
    int32_t GetMaxDelayTime() const override;
    int32_t GetMaxDelayFrames() const override { return mLength; }
    void SetMaxDelayTime(int32_t ms) override;
    void SetMaxDelayFrames(int32_t frames) override;
    IAudioBuf* GetVoiceBuffer(int32_t voice) override;
    void SaveToFile(const QX::GP::FileName& name) override;
    int32_t GetSaveVoice() const override { return mSaveVoice; }
    void SetSaveVoice(int32_t voice) override;
    void UpdateSampleRate() override;

    int32_t GetSampleRate() const { return mSampleRate; }

    // Replaces every ring with a new one of the current rate and length (all or nothing: on a
    // failure the previous rings stay and the failure passes on), then has the module rebind its
    // voice states when this is the module's current buffer.
    virtual void Reallocate();

    // Tests: the next `count` rings are made, the one after fails as an exhausted heap would;
    // a negative count makes every ring (the default).
    static void FailRingsAfter(int32_t count);

private:
    using Table = std::array<IAudioBuf*, kMaxVoices>;
    static void ReleaseAll(Table& table);

    TSModul& mModule;
    int32_t mNumVoices = 0;
    int32_t mLength = 0;
    int32_t mSampleRate = 0;
    Table mBuffers{};
    int32_t mSaveVoice = 1;
};

// The factory that the engine hands to the module model: null when the memory cannot be had.
IDelayBuffer* MakeDelayBuffer(TSModul& module, int32_t voices, int32_t size, bool sizeInMs);
