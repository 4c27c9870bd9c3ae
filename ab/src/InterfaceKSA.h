// InterfaceKSA: the bridge's device interface bound to the device library. It knows which audio
// and MIDI devices are open, routes device channels to the instrument's channels, keeps the MIDI
// ports in use and the stored device settings, receives the device library's audio and MIDI
// callbacks, serves the timed MIDI input of each block, sends MIDI output and follows an incoming
// MIDI clock.
#pragma once

#include "InterfaceBase.h"
#include "KSATypes.h"
#include "MidiClock.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace QX::GP {
class Registry;
}

namespace QX::AB {

class InterfaceKSA : public InterfaceBase {
public:
    explicit InterfaceKSA(ImpBase* bridge);
    ~InterfaceKSA() override;

    // The settings store (the process's by default).
    void setSettingsStore(GP::Registry* store) { mpStore = store; }

    // --- InterfaceBase ---
    bool isChannelDisabled(int direction, int channel) const override;
    bool isActive() const override;
    bool readDeviceMidiEvent(std::int32_t frame, MidiEvent* event, std::int32_t kindFilter,
                             std::int32_t* nextFrame) override;
    void rewindDeviceMidi() override { mRingReadPos = mBlockStartRingPos; }
    const TimeInfo* getTimeInfo() override { return &mMidiClock.computeTimeInfo(); }
    const std::int32_t* inputChannelNumbers() const override { return mBlockInputNumbers; }
    const std::int32_t* outputChannelNumbers() const override { return mBlockOutputNumbers; }
    bool open(std::int32_t systemHandle) override;
    void close() override;
    // MIDI output, from any thread (the audio thread among them): the message goes straight to
    // the device library's MIDI device, which queues it without waiting.
    void sendMidiEvent(const MidiEvent* event) override;
    void setChannelDisabled(int direction, int channel, bool disabled) override;
    // The spare idle hook: nothing is left for the user-interface thread to do.
    void idle() override;

    // --- Devices ---
    const std::vector<std::int32_t>& audioDevices() const { return mAudioDevices; }
    const std::vector<std::int32_t>& midiDevices() const { return mMidiDevices; }
    std::int32_t audioDevice() const { return mAudioDevice; }
    std::int32_t midiDevice() const { return mMidiDevice; }
    std::string getDeviceName(std::int32_t id) const;
    // 1 ASIO, 2 MME, 3 DirectSound; 0 when the description cannot be read.
    std::int32_t getDriverType(std::int32_t id) const;
    // The devices of the engine's list whose name reads; 0, or the engine's error code (-9365 when
    // the list is empty).
    std::int32_t fillAudioDeviceList(std::vector<std::int32_t>& list);
    std::int32_t fillMidiDeviceList(std::vector<std::int32_t>& list);
    // The device's ports of the direction (1 outputs); 0 when the list cannot be read.
    std::int32_t countPorts(std::int32_t id, int direction) const;
    std::string getPortName(std::int32_t id, std::int32_t index, int direction) const;
    // Writes one port record: both flags, only the enabled flag, or only the active flag.
    void setPort(std::int32_t id, std::int32_t index, int direction, bool on);
    void setMidiPort(std::int32_t midiId, std::int32_t index, int direction, bool on) {
        setPort(midiId, index, direction, on);
    }
    std::int32_t setAudioPortEnabled(std::int32_t id, std::int32_t index, int direction, bool on);
    std::int32_t setAudioPortActive(std::int32_t id, std::int32_t index, int direction, bool on);
    // The 32 map entries of the direction (1 outputs); device ports that an entry names stream.
    void applyRouting(std::int32_t id, const std::int32_t* map, std::int32_t count, int direction);
    std::int32_t applyMidiPorts(std::int32_t midiId, const std::int32_t* flags, std::int32_t count,
                                int direction);
    const std::int32_t* routing(int direction) const { return direction == 1 ? mOutputMap : mInputMap; }
    const std::int32_t* midiPorts(int direction) const {
        return direction == 1 ? mMidiOutPorts : mMidiInPorts;
    }
    std::vector<std::int32_t> getSampleRateList(std::int32_t id) const;
    bool getLatencyRange(std::int32_t id, std::int32_t* min, std::int32_t* max) const;
    bool getInputLatencyRange(std::int32_t id, std::int32_t* min, std::int32_t* max) const;
    std::vector<KSA::KSAInDeviceEntry> getInputDeviceList(std::int32_t id, bool* ok = nullptr) const;
    bool getActiveInputDevice(std::int32_t id, KSA::KSAInDeviceEntry* entry) const;
    bool setInputDevice(std::int32_t id, const KSA::KSAInDeviceEntry& entry);
    std::int32_t setSampleRate(std::int32_t id, std::int32_t rate);
    std::int32_t getDeviceSampleRate(std::int32_t id) const;
    std::int32_t getLatency(std::int32_t id) const { return readInt(id, "Latency"); }
    std::int32_t getInputLatency(std::int32_t id) const { return readInt(id, "SetInLatency"); }
    std::int32_t getBufferSize(std::int32_t id) const { return readInt(id, "BufferSize"); }
    void setLatency(std::int32_t id, std::int32_t ms);
    void setInputLatency(std::int32_t id, std::int32_t ms);
    std::int32_t getLatencySetting() const { return mLatencyMs; }
    bool isLatencySettable(std::int32_t id, bool* settable) const;
    bool isInputLatencySettable(std::int32_t id, bool* settable) const;
    bool hasControlPanel(std::int32_t id) const;
    bool hasBufferSize(std::int32_t id) const;
    bool openControlPanel(std::int32_t id);
    bool selectDevice(std::int32_t id, bool on);
    bool startDevice(std::int32_t id, bool on);
    std::int32_t getDefaultDevice() const;

    // --- Settings ---
    // Opens and starts the stored device with its stored settings; false when none could be.
    bool loadSettings();
    void saveSettings();
    // The stored value's name: "AB <name>", or "AB <instance> <name>" after the first interface.
    std::string settingName(const std::string& name) const { return settingName(mInstance, name); }
    static std::string settingName(std::int32_t instance, const std::string& name);

    // --- Callbacks of the device library ---
    static std::int32_t audioCallback(KSA::KSAAudioBlock* block, std::int32_t, void* user, void* user2);
    static std::int32_t midiCallback(KSA::KSAMidiEvent* event, std::int32_t, void* user, void* user2);
    void processAudio(const std::int32_t* inNumbers, const std::int32_t* outNumbers, float* const* inBuffers,
                      float* const* outBuffers, int inCount, int outCount, int frames);

    MidiClock& midiClock() { return mMidiClock; }
    std::int32_t instance() const { return mInstance; }

private:
    std::int32_t readInt(std::int32_t id, const char* name) const;
    std::int32_t fillDeviceList(const char* property, std::vector<std::int32_t>& list);
    std::int32_t writePortRecord(const char* property, std::int32_t id, std::int32_t index, int direction,
                                 bool on);
    int storedInt(const std::string& name, int defaultValue) const;
    std::string storedText(const std::string& name) const;
    void storeInt(const std::string& name, int value);
    void storeText(const std::string& name, const std::string& value);
    void resetMaps();
    void scanMidiClock();

    std::int32_t mAudioDevice = -1;
    std::int32_t mMidiDevice = -1;
    std::vector<std::int32_t> mAudioDevices;
    std::vector<std::int32_t> mMidiDevices;
    std::int32_t mInputMap[kMaxChannels];
    std::int32_t mOutputMap[kMaxChannels];
    std::int32_t mMidiInPorts[kMaxChannels] = {};
    std::int32_t mMidiOutPorts[kMaxChannels] = {};
    bool mOutputDisabled[kMaxChannels] = {};
    bool mInputDisabled[kMaxChannels] = {};
    std::int32_t mFramesTotal = 0;
    std::int32_t mBlockInputNumbers[kMaxChannels] = {};
    std::int32_t mBlockOutputNumbers[kMaxChannels] = {};
    float* mBlockInputs[kMaxChannels] = {};
    float* mBlockOutputs[kMaxChannels] = {};
    KSA::KSATimingBlock* mTimingBlock = nullptr;
    std::int32_t mBlockStartRingPos = 0;
    std::int32_t mDeviceBlockFrames = 0;
    std::int32_t mLatencyMs = 10;
    MidiClock mMidiClock;
    std::int32_t mInstance;
    std::int32_t mRingReadPos = 0;
    std::atomic<bool> mOpened{false};
    GP::Registry* mpStore;
};

} // namespace QX::AB
