// DocumentObserver: what the ensemble document, its model and the engine tell the program that
// runs them, and the few things they ask of it. The ensemble holds one (not owned; null: none); the
// main controller implements it. Every default does what the document does without a controller:
// nothing, or the neutral answer. An ensemble with no observer at all skips the calls.
#pragma once

#include "Files/FileName_GP.h"

#include <array>
#include <cstdint>

class IModuleWindows;
class TEnsemble;
class TInPort;
class TInstr;
class TOutPort;
class TSModul;
class TStr;

class DocumentObserver {
public:
    DocumentObserver() = default;
    DocumentObserver(const DocumentObserver&) = delete;
    DocumentObserver& operator=(const DocumentObserver&) = delete;
    virtual ~DocumentObserver() = default;

    // --- The ensemble it observes ---

    // The ensemble was made over this observer; it goes away (only when it is the one attached).
    virtual void AttachEnsemble(TEnsemble* ensemble) { (void)ensemble; }
    virtual void DetachEnsemble(const TEnsemble* ensemble) { (void)ensemble; }

    // --- Modes and audio ---

    // Batch mode: no user interface (no boxes, no questions, no settings written).
    virtual bool IsBatchMode() const { return false; }
    // A batch job's failure: the line goes to the batch log and the job's error mark is set.
    virtual void ReportBatchError(const char* line) { (void)line; }
    // The run switch of the audio device; without a device audio never runs.
    virtual bool IsAudioRunning() const { return false; }
    virtual void StopAudio() {}
    virtual void StartAudio() {}
    // The ensemble asks for a sample rate: answers the rate the device took (0: none).
    virtual int32_t RequestSampleRate(int32_t rate) {
        (void)rate;
        return 0;
    }
    // Direction 0 an audio input channel, 1 an output channel; free 1 marks it unused (switched
    // off), 0 in use.
    virtual void CallBridgeDevice(int32_t direction, int32_t channel, int32_t free) {
        (void)direction, (void)channel, (void)free;
    }
    // Whether instrument channel 0..31 of the direction (0 input, 1 output) is routed to a port of
    // the audio device; without a device every channel counts as routed.
    virtual bool IsDeviceChannelEnabled(int direction, int32_t channel) const {
        (void)direction, (void)channel;
        return true;
    }

    // --- MIDI ---

    // One outgoing MIDI message for the device layer: status, two data bytes, a zero byte and the
    // output port.
    struct MidiOutMessage {
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
        uint8_t reserved = 0;
        int32_t port = 0;
    };
    // Hands the message to the device's MIDI output. Called from the user-interface thread (panel
    // values) and the audio thread (MIDI Out modules): it never waits, locks nor allocates.
    virtual void SendMidiToBridge(const MidiOutMessage& message) { (void)message; }
    // The name of an open MIDI input (output) port; "invalid" for a port that is not open.
    virtual void GetMidiInPortName(TStr& text, int32_t port) const;
    virtual void GetMidiOutPortName(TStr& text, int32_t port) const;

    // --- Instruments and the host ---

    // The instrument shown in the tool windows (none: null).
    virtual void ShowInstrument(TSModul* instrumentModule) { (void)instrumentModule; }
    virtual TInstr* GetCurrentInstrument() const { return nullptr; }
    virtual void SetCurrentInstrument(TInstr* instrument) { (void)instrument; }
    // The snapshot master (null: none).
    virtual TInstr* GetTargetInstrument() const { return nullptr; }
    virtual void SetTargetInstrument(TInstr* instrument) { (void)instrument; }
    // Forgets the target when it is the instrument (an instrument that goes away).
    virtual void ForgetTargetInstrument(const TInstr* instrument) { (void)instrument; }
    // The user's default colours of a new instrument panel (see TInstr); false: none set.
    virtual bool GetDefaultInstrumentColours(std::array<uint32_t, 9>& colours) const {
        (void)colours;
        return false;
    }
    // The host interface of the audio bridge (nothing without one).
    virtual void SetHostParameter(int32_t index, int32_t value) { (void)index, (void)value; }
    virtual int32_t GetHostParameter(int32_t index) {
        (void)index;
        return 0;
    }
    virtual void NotifyHostProgramsChanged() {}
    // A recall sent its program out: the host hears of it.
    virtual void NotifyHostProgramChange() {}
    // A host automation parameter changed (global parameter index, value or -1, flags).
    virtual void NotifyHostAutomation(int32_t index, int32_t value, int32_t flags) {
        (void)index, (void)value, (void)flags;
    }
    // A control with an automation id changed its value (global index, value 0..1).
    virtual void SendHostParameterChange(int32_t index, float value) { (void)index, (void)value; }

    // --- Views ---

    virtual void UpdateMainWindowTitle() {}
    virtual void UpdateToolbox() {}
    // Reloads the shown properties window when it shows the module (any module: null).
    virtual void RefreshProperties(TSModul* module) { (void)module; }
    // The module becomes the object of the properties window, which show opens.
    virtual void SelectObject(TSModul* module, bool show) { (void)module, (void)show; }
    virtual void RebuildSnapshotWindow() {}
    // ORs refresh bits into the snapshot window when it shows the instrument (null: any).
    virtual void MarkSnapshotWindowDirty(TInstr* instrument, int32_t bits) { (void)instrument, (void)bits; }
    // The structure changed: the file browser refreshes.
    virtual void NotifyBrowser() {}
    virtual void NotifyBrowserStructureChanged(TSModul* structure) { (void)structure; }
    // A module or a port got a new name: lists that show names are refreshed.
    virtual void NotifyModuleRenamed(TSModul* module) { (void)module; }
    virtual void InPortRenamed(TInPort* port) { (void)port; }
    virtual void OutPortRenamed(TOutPort* port) { (void)port; }
    // The module's selected mark was set (cleared): the browser shows it.
    virtual void NotifyBrowserModuleSelected(TSModul* module) { (void)module; }
    virtual void NotifyBrowserModuleDeselected(TSModul* module) { (void)module; }
    // The audio and MIDI settings are shown (the properties of Audio In and Audio Out).
    virtual void ShowAudioMidiSettings() {}
    // Selects the module and opens the structure window that contains it.
    virtual void ShowModuleInStructure(TSModul* module) { (void)module; }
    // The open map editor is handed the module (sampler modules only).
    virtual void UpdateMapEditor(TSModul* module) { (void)module; }
    // The open map editor shows this module's sample map.
    virtual bool MapEditorShows(const TSModul* module) const {
        (void)module;
        return false;
    }
    // The panel and structure windows of the module tree (null: none).
    virtual IModuleWindows* GetModuleWindows() const { return nullptr; }
    // The user-interface timer's OSC work; answers how many peers and connections were entered.
    virtual int32_t ServiceOsc() { return 0; }

    // --- File dialogs ---

    // True on OK, with the chosen path in name; nothing is chosen by default.
    virtual bool OpenFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) {
        (void)title, (void)name, (void)fileType;
        return false;
    }
    virtual bool SaveFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) {
        (void)title, (void)name, (void)fileType;
        return false;
    }
};

// The observer's file dialogs (false without an observer).
bool ShowOpenFileDialog(DocumentObserver* owner, const char* title, QX::GP::FileName& name, int32_t fileType);
bool ShowSaveFileDialog(DocumentObserver* owner, const char* title, QX::GP::FileName& name, int32_t fileType);
