// The ASIO device: one per installed ASIO driver. UAsioDevice is the driver-facing half (loading,
// buffer lists, the buffer-switch phases); AsioAudio converts the driver's words to the block's
// floats and back around the audio callback and answers the properties.
#pragma once

#include "AsioDriver.h"
#include "KSAAudioDevice.h"
#include "KSAPorts.h"
#include "WordConverter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QX::KSA {

class UAsioDevice {
public:
    enum class Phase : int { None, First, Run, Stop };
    static constexpr std::uint32_t kActive = 1;
    static constexpr std::uint32_t kEnabled = 2;

    UAsioDevice(AsioDriverList& list, std::string name, std::int32_t startValue);
    virtual ~UAsioDevice() = default;
    UAsioDevice(const UAsioDevice&) = delete;
    UAsioDevice& operator=(const UAsioDevice&) = delete;

    virtual void process(void* const* inputs, std::int32_t inputCount, const std::int32_t* inputChannels,
                         void* const* outputs, std::int32_t outputCount, const std::int32_t* outputChannels,
                         std::uint32_t timeLow, std::uint32_t timeHigh);

    // The buffer switch on the driver's thread: runs the current phase.
    void runPhase(const AsioTime* time, std::int32_t index);
    // From the driver's messages.
    void requestReset() { mResetRequest.store(true); }
    void announceInputMonitor() { mInputMonitor.store(true); }

protected:
    std::int32_t load();
    void unload();
    std::int32_t startStreaming();
    void stopStreaming();

    AsioDriverList& mList;
    AsioCallbacks mCallbacks;
    std::atomic<Phase> mPhase{Phase::None};
    const std::string mName;
    bool mInitialised = false;
    bool mLoaded = false;
    bool mRunning = false;
    std::atomic<bool> mStarted{false};
    std::vector<AsioBufferInfo> mBufferInfos;
    std::int32_t mBufferCount = 0;
    std::vector<void*> mInputPointers[2];
    std::vector<void*> mOutputPointers[2];
    std::int32_t mHandedInputs = 0;
    std::int32_t mHandedOutputs = 0;
    std::vector<std::int32_t> mInputNumbers;
    std::vector<std::int32_t> mOutputNumbers;
    std::int32_t mInputChannels = 0;
    std::int32_t mOutputChannels = 0;
    std::vector<std::uint32_t> mInputFlags;
    std::vector<std::uint32_t> mOutputFlags;
    std::int32_t mInputBytes = 0;
    std::int32_t mOutputBytes = 0;
    std::int32_t mPreferredSize = 0;
    std::atomic<bool> mResetRequest{false};
    std::atomic<bool> mInputMonitor{false};
    const std::int32_t mStartValue;

private:
    void firstPhase(const AsioTime* time, std::int32_t index);
    void clearOutputs(std::int32_t index);
    void callProcess(const AsioTime* time, std::int32_t index);
};

class AsioAudio final : public KSAAudioDevice, public UAsioDevice {
public:
    AsioAudio(AsioDriverList& list, std::string name, std::int32_t startValue);
    ~AsioAudio() override;

    std::int32_t acquire(bool on) override;
    bool isAcquired() const override { return mLoaded; }
    std::int32_t prime(bool on) override;
    bool isPrimed() const override { return mRunning; }
    std::int32_t setProperty(const char* name, const void* data, std::int32_t size) override;
    std::int32_t getProperty(const char* name, void* data, std::int32_t* size) override;

    void process(void* const* inputs, std::int32_t inputCount, const std::int32_t* inputChannels,
                 void* const* outputs, std::int32_t outputCount, const std::int32_t* outputChannels,
                 std::uint32_t timeLow, std::uint32_t timeHigh) override;

protected:
    const std::string& deviceName() const override { return mName; }
    std::int32_t currentRate() const override { return driverRate(); }
    // The rates of the offered set that the driver accepts, in that order.
    std::int32_t offeredRates(std::int32_t* rates) const override { return acceptedRates(rates); }

private:
    std::int32_t release();
    std::int32_t applyRate(std::int32_t rate);
    // Stops streaming around a change when the device runs, and starts it again after.
    template <class F> std::int32_t restarting(F change);
    std::uint32_t& flags(const KSAPortDescription& record);
    std::int32_t checkedRecords(const void* data, std::int32_t size) const;

    std::int32_t portInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readPorts(void* data, std::int32_t* size);
    std::int32_t writePorts(const void* data, std::int32_t size);
    std::int32_t emptyInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t emptyRead(void* data, std::int32_t* size);
    std::int32_t writeEnabled(const void* data, std::int32_t size);
    std::int32_t writeActive(const void* data, std::int32_t size);
    std::int32_t writeRate(const void* data, std::int32_t size);
    std::int32_t intInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readBufferSize(void* data, std::int32_t* size);
    std::int32_t readLatency(void* data, std::int32_t* size);
    std::int32_t clockListInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readClockList(void* data, std::int32_t* size);
    std::int32_t clockInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readClock(void* data, std::int32_t* size);
    std::int32_t writeClock(const void* data, std::int32_t size);
    std::int32_t panelInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readControlPanel(void* data, std::int32_t* size);
    std::int32_t streamInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readStream(void* data, std::int32_t* size);

    // The ports as the flag words and the driver's channel names give them.
    KSAPortSet ports() const;
    // The rates of the offered set that the driver accepts, in that order; the count is returned.
    std::int32_t acceptedRates(std::int32_t* rates) const;
    // The driver's clock sources (at most 32); false when the query fails.
    bool clockSources(std::vector<AsioClockSource>& sources) const;
    std::int32_t driverRate() const;

    std::int32_t mRate = 44100;
    std::unique_ptr<QX::DSP::WordConverter> mInputConverter;
    std::unique_ptr<QX::DSP::WordConverter> mOutputConverter;
    std::vector<std::vector<float>> mInputFloats;
    std::vector<std::vector<float>> mOutputFloats;
    std::vector<float*> mInputFloatPointers;
    std::vector<float*> mOutputFloatPointers;
    std::vector<std::string> mInputNames;
    std::vector<std::string> mOutputNames;
};

} // namespace QX::KSA
