// TTessorn: the main controller as the module model and the ensemble document see it. The model
// calls it for the audio device's channels and to report renamed ports; the ensemble and its
// instruments call it to stop and start audio, to refresh windows and to ask for the user's
// defaults. The operations here do what the controller does without a device and without windows
// (nothing, or the neutral answer). The application's controller derives from it.
#pragma once

#include <array>
#include <cstdint>

class TInPort;
class TInstr;
class TOutPort;
class TSModul;

class TTessorn {
public:
    TTessorn() = default;
    TTessorn(const TTessorn&) = delete;
    TTessorn& operator=(const TTessorn&) = delete;
    virtual ~TTessorn() = default;

    // Direction 0 an audio input channel, 1 an output channel; free 1 marks it unused (switched
    // off), 0 in use.
    virtual void CallBridgeDevice(int32_t direction, int32_t channel, int32_t free) {
        (void)direction, (void)channel, (void)free;
    }
    // A port got a new name: lists that show port names are refreshed.
    virtual void InPortRenamed(TInPort* port) { (void)port; }
    virtual void OutPortRenamed(TOutPort* port) { (void)port; }

    // Batch mode: the controller runs without a user interface (no timer, no settings written at
    // the end, no boxes).
    virtual bool IsBatchMode() const { return false; }

    // Audio processing.
    virtual bool IsAudioRunning() const { return false; }
    virtual void StopAudio() {}
    virtual void StartAudio() {}
    // Hands a new sample rate to the audio device.
    virtual void SetSampleRateOnDevice(int32_t rate) { (void)rate; }

    // The instrument shown in the tool windows (none: null).
    virtual void ShowInstrument(TSModul* instrumentModule) { (void)instrumentModule; }
    virtual TInstr* GetCurrentInstrument() const { return nullptr; }
    virtual void SetCurrentInstrument(TInstr* instrument) { (void)instrument; }

    // Window refreshes.
    virtual void UpdateMainWindowTitle() {}
    virtual void UpdateToolbox() {}
    // Reloads the properties window; with a module, for that module.
    virtual void RefreshProperties(TSModul* module) { (void)module; }
    virtual void RebuildSnapshotWindow() {}
    // The structure changed: the file browser refreshes.
    virtual void NotifyBrowser() {}
    // A module got a new name: the browser shows it.
    virtual void NotifyModuleRenamed(TSModul* module) { (void)module; }
    // Selects the module and opens the structure window that contains it.
    virtual void ShowModuleInStructure(TSModul* module) { (void)module; }

    // A host automation parameter changed (global parameter index, value or -1, flags).
    virtual void NotifyHostAutomation(int32_t index, int32_t value, int32_t flags) {
        (void)index, (void)value, (void)flags;
    }

    // One outgoing MIDI message for the device layer: status, two data bytes, a zero byte and the
    // output port.
    struct MidiOutMessage {
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
        uint8_t reserved = 0;
        int32_t port = 0;
    };
    virtual void SendMidiToBridge(const MidiOutMessage& message) { (void)message; }

    // The user's default colours of a new instrument panel, in the order back, indicator, graph
    // line, graph fill, graph background, grid, 2-D minimum, 2-D maximum, 2-D default. False: no
    // defaults set (the scheme keeps its own).
    virtual bool GetDefaultInstrumentColours(std::array<uint32_t, 9>& colours) const {
        (void)colours;
        return false;
    }
};
