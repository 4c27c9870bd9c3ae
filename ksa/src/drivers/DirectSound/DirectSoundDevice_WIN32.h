// The DirectSound device: one looping secondary buffer for output and, with a capture device
// chosen, one looping capture buffer, moved to and from the block buffers by a periodic
// multimedia timer that calls the audio callback for every whole block.
#pragma once

#include "KSAAudioDevice.h"
#include "KSAPorts.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <atomic>
#include <string>
#include <vector>

namespace QX::KSA {

class KSAudioEngine;

class DirectSoundDevice : public KSAPortDevice {
public:
    DirectSoundDevice(const GUID& output, const std::string& description, const std::string& module);
    ~DirectSoundDevice() override;

    std::int32_t acquire(bool on) override;
    bool isAcquired() const override { return mAcquired; }
    std::int32_t prime(bool on) override;
    bool isPrimed() const override { return mStreaming.load(std::memory_order_acquire); }

    // The period of the streaming timer while streaming, in milliseconds (0 when stopped).
    std::int32_t timerPeriod() const { return mTimerPeriod; }

    // Registers one device per DirectSound output device (at most 16, the primary sound driver
    // left out) and reads the capture devices into the table they share.
    static void registerDevices(KSAudioEngine& engine);

protected:
    const std::string& deviceName() const override { return mName; }
    std::int32_t currentRate() const override { return mRate; }
    // The fixed list of rates that DirectSound converts to.
    std::int32_t offeredRates(std::int32_t* rates) const override;
    // The capture devices that registerDevices read.
    std::int32_t inputDeviceCount() const override;
    std::string inputDeviceName(std::int32_t index) const override;
    std::int32_t activeInputIndex() const override { return mCaptureIndex; }
    std::string activeInputName() const override;

private:
    static void CALLBACK timerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void step();
    std::int32_t writableBytes();
    void catchUpAfterUnderrun(DWORD now);
    std::int32_t readableBytes();
    void writeFrames(std::int32_t frames, std::int32_t firstFrame);
    void readFrames(std::int32_t frames, std::int32_t firstFrame);
    DWORD outputMask() const;
    bool createOutputBuffer(int channels);
    bool createCaptureBuffer();
    void release();
    void stop();
    void releaseBuffers();
    template <class F> std::int32_t reacquire(F change);

    std::int32_t streamInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readStream(void* data, std::int32_t* size);
    std::int32_t latencyInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readLatency(void* data, std::int32_t* size);
    std::int32_t writeLatency(const void* data, std::int32_t size);
    std::int32_t inLatencyInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readInLatency(void* data, std::int32_t* size);
    std::int32_t writeInLatency(const void* data, std::int32_t size);
    std::int32_t writeRate(const void* data, std::int32_t size);
    std::int32_t bufferInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readBuffer(void* data, std::int32_t* size);
    std::int32_t writeBuffer(const void* data, std::int32_t size);
    std::int32_t readInBuffer(void* data, std::int32_t* size);
    std::int32_t writeInBuffer(const void* data, std::int32_t size);
    std::int32_t writeInDevice(const void* data, std::int32_t size);

    GUID mOutputGuid;
    int mCaptureIndex = -1;
    IDirectSound* mDirectSound = nullptr;
    IDirectSoundCapture* mCapture = nullptr;
    IDirectSoundBuffer* mOutBuffer = nullptr;
    IDirectSoundCaptureBuffer* mCaptureBuffer = nullptr;
    std::int32_t mWritePos = 0;
    std::int32_t mReadPos = 0;
    bool mInSync = false;
    UINT mTimer = 0;
    DWORD mLastStep = 0;
    std::int32_t mTimerPeriod = 0;
    std::int32_t mBufferFrames = 4096;
    std::int32_t mBufferBytes = 0;
    std::int32_t mCaptureBytes = 0;
    std::int32_t mBlockSize = 512;
    std::int32_t mRate = 44100;
    std::int32_t mInPorts = 0;
    std::int32_t mOutPorts = 0;
    std::int32_t mLatency = 30;
    std::int32_t mLatencyBytes = 0;
    std::int32_t mInLatency = 50;
    std::int32_t mInLatencyBytes = 0;
    std::int32_t mRemaining = 0;
    std::int64_t mDelivered = 0;
    std::int32_t mActiveOut = 0;
    std::int32_t mActiveIn = 0;
    std::string mName;
    std::string mModule;
    bool mAcquired = false;
    std::atomic<bool> mStreaming{false};
    std::atomic<bool> mStopping{false};
    std::vector<std::vector<float>> mOutFloats;
    std::vector<std::vector<float>> mInFloats;
    std::vector<float*> mOutPointers;
    std::vector<float*> mInPointers;
    std::vector<std::int32_t> mOutNumbers;
    std::vector<std::int32_t> mInNumbers;
};

} // namespace QX::KSA
