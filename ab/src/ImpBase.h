// ImpBase: the device-independent audio bridge between an instrument and a device interface. It
// holds the channel pointer arrays handed to the instrument, matches the device's buffers with the
// instrument's 16 input and output channels and forwards the instrument's requests to the
// interface. ImpKSA binds it to the device library.
#pragma once

#include "InterfaceBase.h"
#include "MidiEvent.h"

#include <cstdint>
#include <string>

namespace QX::AB {

class IInstrument;

class ImpBase {
public:
    ImpBase() = default;
    virtual ~ImpBase() = default;
    ImpBase(const ImpBase&) = delete;
    ImpBase& operator=(const ImpBase&) = delete;

    virtual bool open(std::int32_t systemHandle);
    virtual void close() {}
    virtual void rewindMidiEvents() { mpInterface->rewindMidiEvents(); }
    // The device buffers of the current block as the 32-entry channel arrays of the instrument.
    virtual float* const* routeOutputs(float* const* buffers, int count);
    virtual float* const* routeInputs(float* const* buffers, int count);
    virtual void setOverloadGuard(bool enabled, std::int32_t threshold) {
        if (mpInterface) mpInterface->setOverloadGuard(enabled, threshold);
    }
    // Asked by the overload guard: true suspends processing in place of muting.
    virtual bool shouldSuspendOnOverload() { return false; }
    virtual void receiveSysEx(MidiEvent*) {}
    virtual void receiveShortMidi(MidiEvent*) {}
    virtual void process(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames) = 0;
    virtual bool isSampleRateSupported(float rate) = 0;
    virtual void inputChannelName(int index, std::string& text) = 0;
    virtual void outputChannelName(int index, std::string& text) = 0;
    virtual std::int32_t numInputs() = 0;
    virtual std::int32_t numOutputs() = 0;
    virtual void setSampleRate(float rate) = 0;
    virtual IInstrument* getInstrument() { return nullptr; }
    // Called on the user-interface thread when it is idle: the interface's idle work.
    virtual void deviceIdle() { mpInterface->idle(); }

    bool setResampleAllowed(bool on);
    bool setClipOutput(bool on);
    bool setProcessingSuspended(bool on);
    // Audio thread: suspends processing from inside a block (never waits).
    void suspendProcessingFromBlock() {
        if (mpInterface) mpInterface->suspendFromBlock();
    }
    std::int32_t getDeviceSampleRate() const { return mpInterface ? mpInterface->getDeviceRate() : 0; }
    float getCpuLoad() const { return mpInterface ? mpInterface->getCpuLoad() : 0.0f; }
    bool setRateRatio(bool on, std::int32_t den, std::int32_t num);
    void setChannelDisabled(int direction, int channel, bool disabled) {
        mpInterface->setChannelDisabled(direction, channel, disabled);
    }
    void sendMidiEvent(const MidiEvent* event) { mpInterface->sendMidiEvent(event); }
    bool isProcessing() const { return mpInterface->isActive(); }
    // The next short MIDI message due at the frame.
    bool nextMidiEvent(std::int32_t frame, MidiEvent* event, std::int32_t* nextFrame) {
        return mpInterface ? mpInterface->nextMidiEvent(frame, event, kMidiShort, nextFrame) : false;
    }
    const std::int32_t* inputChannelNumbers() const {
        return mpInterface ? mpInterface->inputChannelNumbers() : nullptr;
    }
    const std::int32_t* outputChannelNumbers() const {
        return mpInterface ? mpInterface->outputChannelNumbers() : nullptr;
    }
    InterfaceBase* getInterface() const { return mpInterface; }
    void clearInterface() { mpInterface = nullptr; }

protected:
    InterfaceBase* mpInterface = nullptr;
    float* mOutputs[kMaxChannels] = {};
    float* mInputs[kMaxChannels] = {};
};

} // namespace QX::AB
