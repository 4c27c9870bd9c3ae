// The wave (MME) device: plays through one wave output device over four queued blocks and records
// from one wave input device through two blocks, served by a buffer thread at time-critical
// priority.
#pragma once

#include "KSAAudioDevice.h"
#include "KSAPorts.h"
#include "Threading/Thread_GP.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <string>
#include <vector>

namespace QX::KSA {

class MultiMediaDevice : public KSAPortDevice {
public:
    explicit MultiMediaDevice(int outputDevice);
    ~MultiMediaDevice() override;

    std::int32_t acquire(bool on) override;
    bool isAcquired() const override { return mAcquired; }
    std::int32_t prime(bool on) override;
    bool isPrimed() const override { return mPrimed; }

    // The number of wave output devices of the machine.
    static int deviceCount();

    // The output blocks queued at the wave driver. The driver plays on for all but the one being
    // filled, so the buffer thread may be that long late (three blocks, about 280 ms at the default
    // size) before the driver runs dry; two blocks left it one block and dropped out whenever the
    // machine was busy.
    static constexpr int kOutputBlocks = 4;

protected:
    const std::string& deviceName() const override { return mName; }
    std::int32_t currentRate() const override { return mRate; }
    // The rates the probe found the output device to take.
    std::int32_t offeredRates(std::int32_t* rates) const override;
    std::int32_t inputDeviceCount() const override;
    std::string inputDeviceName(std::int32_t index) const override;
    std::int32_t activeInputIndex() const override { return mInIndex; }
    std::string activeInputName() const override { return mInName; }
    // A port list write stops the streaming while it applies and restarts it.
    std::int32_t writePorts(const void* data, std::int32_t size) override;
    // The active flags stay as they are: a valid write is answered and changes nothing.
    std::int32_t writeActive(const void* data, std::int32_t size) override;

private:
    class BufferThread : public QX::GP::Thread {
    public:
        explicit BufferThread(MultiMediaDevice& device) : mDevice(device) {}
        int run() override;

    private:
        MultiMediaDevice& mDevice;
    };
    struct WaveBlock {
        HGLOBAL memory = nullptr;
        WAVEHDR* header = nullptr;
        std::int16_t* samples = nullptr;
    };

    void probe();
    int probeChannels(bool input);
    void fillFormat(int channels);
    bool allocateBlock(WaveBlock& block, int frames, int channels);
    void freeBlock(WaveBlock& block);
    void release();
    void startFailed(MMRESULT error, bool output);
    void stopStreaming();
    void bufferLoop();
    void serveBlocks();
    // Stops and releases; the change; acquires and restarts as it was. The write answers 0.
    template <class F> std::int32_t reopen(F change);

    std::int32_t streamInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readStream(void* data, std::int32_t* size);
    std::int32_t writeRate(const void* data, std::int32_t size);
    std::int32_t bufferInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readBuffer(void* data, std::int32_t* size);
    std::int32_t writeBuffer(const void* data, std::int32_t size);
    std::int32_t readInBuffer(void* data, std::int32_t* size);
    std::int32_t writeInBuffer(const void* data, std::int32_t size);
    std::int32_t writeInDevice(const void* data, std::int32_t size);
    std::int32_t latencyInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readLatency(void* data, std::int32_t* size);
    std::int32_t writeLatency(const void* data, std::int32_t size);
    std::int32_t readInLatency(void* data, std::int32_t* size);
    std::int32_t writeInLatency(const void* data, std::int32_t size);
    std::int32_t readPlayPosition(void* data, std::int32_t* size);

    BufferThread mThread;
    std::string mName;
    std::string mInName = "no device";
    int mOutIndex;
    int mInIndex = -1;
    HWAVEOUT mOut = nullptr;
    HWAVEIN mIn = nullptr;
    WAVEFORMATEX mFormat{};
    WaveBlock mOutBlocks[kOutputBlocks];
    WaveBlock mInBlocks[2];
    std::int32_t mRate = 44100;
    std::int32_t mBufferSize = 4096;
    std::int32_t mInBufferSize = 4096;
    bool mAcquired = false;
    bool mPrimed = false;
    int mCurrentOut = -1;
    int mCurrentIn = -1;
    HANDLE mStop = nullptr;
    HANDLE mOutputDone = nullptr;
    HANDLE mInputDone = nullptr;
    HANDLE mThreadFinished = nullptr;
    std::vector<float> mRates;
    int mOutChannels = 2;
    int mInChannels = 2;
    std::atomic<std::int32_t> mOutputDoneCount{0};
    std::vector<std::vector<float>> mInFloats;
    std::vector<std::vector<float>> mOutFloats;
    std::vector<float*> mInPointers;
    std::vector<float*> mOutPointers;
    std::vector<std::int32_t> mInNumbers;
    std::vector<std::int32_t> mOutNumbers;
};

} // namespace QX::KSA
