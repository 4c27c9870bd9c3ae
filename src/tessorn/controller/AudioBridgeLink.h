// IAudioBridgeLink: the audio bridge as the main controller sees it. The program's bridge
// implements it and hands itself to the controller, so the module library reaches the device side
// without linking to it.
#pragma once

#include <cstdint>

// A short MIDI message that goes to the bridge's MIDI output.
struct BridgeMidiEvent {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    int32_t port = 0;
};

class IAudioBridgeLink {
public:
    IAudioBridgeLink() = default;
    IAudioBridgeLink(const IAudioBridgeLink&) = delete;
    IAudioBridgeLink& operator=(const IAudioBridgeLink&) = delete;
    virtual ~IAudioBridgeLink() = default;

    // The device's own sample rate (0 while no device is open).
    virtual int32_t GetDeviceBaseRate() const = 0;
    // The instrument runs at the device rate x num / den; answers whether the request was taken.
    virtual bool SetDeviceRateRatio(int32_t den, int32_t num) = 0;
    // The run switch, on the user-interface thread: true suspends processing, false resumes it.
    virtual void SetProcessingSuspended(bool suspended) = 0;
    virtual bool IsProcessing() const = 0;
    // Suspends processing from inside a block on the audio thread: never waits nor locks.
    virtual void SuspendFromBlock() = 0;
    // The CPU load of the audio engine in percent.
    virtual double GetCpuLoad() const = 0;
    // Hands a short message (status, data bytes, output port) to the device's MIDI output. Any
    // thread, the audio thread among them: it never waits nor allocates.
    virtual void SendMidiOut(const BridgeMidiEvent& message) { (void)message; }
    // A host automation parameter moved (an audio host's hook; none by default).
    virtual void AutomateParameter(int32_t index, float value) { (void)index, (void)value; }
};
