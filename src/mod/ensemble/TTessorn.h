// TTessorn: the main controller as the module model and the ensemble document see it. The model
// calls it for the audio device's channels and to report renamed ports; the ensemble and its
// instruments call it to stop and start audio, to refresh windows and to ask for the user's
// defaults. The operations here do what the controller does without a device and without windows
// (nothing, or the neutral answer). With an audio bridge attached it runs the audio services:
// the run switch, the list of selectable sample rates and rate requests, and the overload rule.
#pragma once

#include "AudioBridgeLink.h"
#include "Files/FileName_GP.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace QX::UIA {
class EventTarget;
}

class TEnsemble;
class TInPort;
class TInstr;
class TOutPort;
class TSModul;
class TStr;

class TTessorn {
public:
    TTessorn() = default;
    TTessorn(const TTessorn&) = delete;
    TTessorn& operator=(const TTessorn&) = delete;
    // Deletes the ensemble it created.
    virtual ~TTessorn();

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
    // A batch job's failure: the line goes to the batch log and the job's error mark is set.
    virtual void ReportBatchError(const char* line) { (void)line; }

    // --- Audio services ---

    // The bridge that runs the audio device (not owned; null: none).
    void SetAudioBridge(IAudioBridgeLink* bridge) { mpAudioBridge = bridge; }
    IAudioBridgeLink* GetAudioBridge() const { return mpAudioBridge; }
    // The bridge's run switch; without a bridge audio never runs.
    virtual bool IsAudioRunning() const;
    virtual void StopAudio();
    virtual void StartAudio();
    double GetEngineCpuLoad() const;

    // The selectable rates: empty until the device reported a rate, then the device's base rate
    // times 1/4, 1/3, 1/2, 2/3, 3/4, 1, 4/3, 3/2, 2, 3 and 4.
    const std::vector<int32_t>& GetSampleRates() const { return mSampleRates; }
    // The device runs at a new rate: the list is rebuilt and the ensemble prepared for the rate.
    void SetSampleRate(float rate);
    // The ensemble asks for a rate: a listed rate is set on the device (its answer is returned);
    // another is replaced by the nearest listed one, with a message. 0 with an empty list.
    virtual int32_t RequestSampleRate(int32_t rate);

    // Audio thread, once per overload check: counts overloaded checks against good ones and, at
    // five more overloaded than good, suspends processing and answers true. exempt marks a check
    // that must not count (the block after a chain change).
    bool CountAudioOverloads(bool overloaded, bool exempt = false);
    bool WasStoppedByOverload() const { return mOverloadStop.load(std::memory_order_acquire); }
    // User-interface thread, periodically: after an overload stop, one voice less and audio again.
    void OnOverloadStopped();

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
    // The open map editor is handed the module (sampler modules only); with no window open and no
    // module, its selection is cleared.
    virtual void UpdateMapEditor(TSModul* module) { (void)module; }

    // A host automation parameter changed (global parameter index, value or -1, flags).
    virtual void NotifyHostAutomation(int32_t index, int32_t value, int32_t flags) {
        (void)index, (void)value, (void)flags;
    }

    // Creates the ensemble over this controller and keeps it (once); true when there is one.
    bool CreateEnsemble();
    // The ensemble the controller runs (set by the ensemble it is given to).
    void AttachEnsemble(TEnsemble* ensemble) { mpAttachedEnsemble = ensemble; }
    TEnsemble* GetAttachedEnsemble() const { return mpAttachedEnsemble; }

    // --- Snapshots and the host ---

    // The snapshot master: the instrument set as target, else the top structure's instrument
    // (null without ensemble).
    virtual TInstr* GetTargetInstrument() const;
    virtual void SetTargetInstrument(TInstr* instrument) { mpTargetInstrument = instrument; }
    // Forgets the target when it is the instrument (an instrument that goes away).
    void ForgetTargetInstrument(const TInstr* instrument) {
        if (mpTargetInstrument == instrument) mpTargetInstrument = nullptr;
    }
    // ORs refresh bits into the snapshot window when it shows the instrument (null: any).
    virtual void MarkSnapshotWindowDirty(TInstr* instrument, int32_t bits) { (void)instrument, (void)bits; }
    // The file browser lists the structure anew.
    virtual void NotifyBrowserStructureChanged(TSModul* structure) { (void)structure; }
    // The host interface of the audio bridge (nothing without one).
    virtual void SetHostParameter(int32_t index, int32_t value) { (void)index, (void)value; }
    virtual int32_t GetHostParameter(int32_t index) {
        (void)index;
        return 0;
    }
    virtual void NotifyHostProgramsChanged() {}
    // A recall sent its program out: the host hears of it.
    virtual void NotifyHostProgramChange() {}
    // A control with an automation id changed its value (global index, value 0..1).
    virtual void SendHostParameterChange(int32_t index, float value) { (void)index, (void)value; }
    // Naming mode of the host parameters: 1 names them after the controls, any other "P0001"....
    int32_t GetNamingMode() const { return mNamingMode; }
    void SetNamingMode(int32_t mode) { mNamingMode = mode; }

    // The file dialogs over the controller's window: true on OK, with the chosen path in name.
    // They ask the installed file chooser (FileChooser.h), starting at name and offering the file
    // type of the kind code; without a chooser nothing is chosen.
    virtual bool OpenFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType);
    virtual bool SaveFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType);

    // Ensemble files without dialogs: every failure is reported through the message sink and
    // answers false. Loading refuses a damaged head or ensemble record without touching the open
    // ensemble, and converts an ensemble of the older layout after reading it; saving writes
    // straight to the path.
    bool LoadEnsembleFile(const QX::GP::FileName& path);
    bool SaveEnsembleFile(const QX::GP::FileName& path);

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
    // The name of an open MIDI input (output) port; "invalid" for a port that is not open (without
    // a device none is).
    virtual void GetMidiInPortName(TStr& text, int32_t port) const;
    virtual void GetMidiOutPortName(TStr& text, int32_t port) const;

    // The user's default colours of a new instrument panel, in the order back, indicator, graph
    // line, graph fill, graph background, grid, 2-D minimum, 2-D maximum, 2-D default. False: no
    // defaults set (the scheme keeps its own).
    virtual bool GetDefaultInstrumentColours(std::array<uint32_t, 9>& colours) const {
        (void)colours;
        return false;
    }

    // --- Batch log ---

    // Opens the log, truncating the file; a log that cannot be opened loses its lines.
    void OpenLogFile(const QX::GP::FileName& name);
    void Log(const std::string& text);
    void CloseLogStream();
    bool HasLogStream() const { return mLog != nullptr; }

    // --- Windows, paths and options ---

    // The last number given to a child window that came to the front.
    int32_t GetWindowOrderCounter() const { return mWindowOrderCounter; }
    void SetWindowOrderCounter(int32_t value) { mWindowOrderCounter = value; }
    // The file of the open ensemble (empty: untitled).
    QX::GP::FileName& GetEnsemblePath() { return mEnsemblePath; }
    // Vector kernels for polyphonic modules: the setting "OptimizationOverride" (0 or 1) or, when
    // it is missing, the processor's SSE.
    void InitOptimization();
    int32_t GetOptimization() const { return mOptimization; }
    int32_t GetVoiceGroupWidth() const { return mVoiceGroupWidth; }

    // Before the ensemble is replaced or the program ends: when it has unsaved changes, asks
    // whether to save them. True when the caller may go on (saved, or not to be saved).
    bool AskSaveChanges();
    // Saves the ensemble under its file, asking for one when it has none; true when saved.
    virtual bool SaveEnsemble();

    // --- Ensemble and structure files (TTessorn_Files.cpp) ---

    // The File menu's New: asks to save first (false when that is cancelled), then loads the
    // template "New.ens" of the "InstallDir" folder or, without one, makes an empty ensemble.
    bool OnNewEnsemble();
    // The File menu's Open: the open dialog for ensembles, started in "EnsWorkDir"; true when a file
    // was chosen and opened.
    bool OnOpenEnsemble();
    void OnSaveEnsemble() { SaveEnsemble(); }
    void OnSaveEnsembleAs() { SaveEnsembleAs(); }
    // Opens an ensemble file in place of the open one (after the question to save); an instrument
    // or macro file is opened into the top structure instead. True when the file was opened.
    bool OpenEnsemble(const QX::GP::FileName& file);
    // Entry index (0 newest) of the recent ensembles; an index without an entry does nothing.
    bool OpenRecentEnsemble(int32_t index);
    // Reads the file into the ensemble. A failure answers false; interactively it shows "Error
    // while reading file <name>:" with the reason and leaves an empty "Untitled Ensemble".
    // silent (batch jobs): no boxes and no questions; reports of missing audio files go to the
    // message sink and the batch log.
    bool LoadEnsembleFile(const QX::GP::FileName& path, bool silent);
    // Saves under a new name chosen in the save dialog; true when saved. Cancel or a failure keeps
    // path, title and "LastEnsPath" as they were.
    bool SaveEnsembleAs();
    // The template or an empty ensemble (New without the question).
    void LoadNewEnsembleFile();
    // An empty "Untitled Ensemble" at 44100 Hz and control rate 400 with its hidden player and
    // output modules (500 and 501).
    void ResetToEmptyEnsemble();
    // The view state after a load: nothing selected, panel lock re-applied, not saved yet.
    void ResetAfterLoad();
    // The File menu's Import MIDI File: the chosen file goes to the MIDI file player.
    void OnImportMidiFile();
    // The title of the main window: "Tessorn 4", then " - " and the ensemble's file name when it
    // has one, then " *" while it has unsaved changes.
    std::string MainWindowTitleText() const;
    // The file of the last successful Save As (kind 0 before one).
    const QX::GP::FileName& GetLastSavedPath() const { return mLastSavedPath; }
    // The last ensemble opened from a file (not the template).
    const QX::GP::FileName& GetLastEnsembleFile() const { return mLastEnsembleFile; }
    // A MIDI file beside the open ensemble was loaded into the player.
    bool HasMidiFile() const { return mHasMidiFile; }

    // The main window's drag events, offered here first. Drag over (1300): a drag of file names
    // that holds an ensemble file is accepted for `acceptor` (stored as the record's target).
    // Drop (1301): the first ensemble file of the names is opened; handled in any case. Other
    // events and drags are not handled.
    bool HandleMainWindowDrop(int32_t event, void* record, QX::UIA::EventTarget* acceptor);

    // The program's MIDI file player takes the file; true when it loaded it.
    virtual bool LoadMidiFile(const QX::GP::FileName& file) {
        (void)file;
        return false;
    }
    // A freshly imported MIDI file starts to play.
    virtual void StartMidiFilePlayback() {}
    // The recent ensembles: the file becomes the newest entry; entry index (0 newest), null
    // without one.
    virtual void AddRecentFile(const QX::GP::FileName& file) { (void)file; }
    virtual const QX::GP::FileName* GetRecentFile(int32_t index) const {
        (void)index;
        return nullptr;
    }

    // Opens an instrument or macro file into the structure as one undo step ("Open Instrument",
    // "Open Macro"); answers the new module, null when nothing was inserted (a failed read leaves
    // the structure as it was). A macro is refused in the top structure with a message.
    TSModul* OpenStructureFile(TSModul* structure, const QX::GP::FileName& file, int placement);
    // A command of the insert-from-file menus: macros 8000 to 9999, instruments 10000 to 11999.
    // True when the id belonged to a library file (which was opened into the structure).
    bool InsertFromFileMenu(int32_t id, TSModul* structure);
    // The Insert menu: a new module of type id - 5000 in the structure as the step "Insert
    // Module". A full structure (128 modules, 40 In or Out terminals) is refused with its message.
    // Answers true (the command was handled).
    bool InsertModule(int32_t id, TSModul* structure, int placement);

    // A batch job met a warning (missing audio files of a silent load).
    virtual void MarkBatchWarning() {}

private:
    // The file operations behind the loads and saves: the read throws what refused the file; the
    // write throws what failed and answers false when the pre-save check cancelled the save.
    void ReadEnsembleFrom(const QX::GP::FileName& path);
    bool WriteEnsembleTo(const QX::GP::FileName& path);
    // The hidden player and output modules of the top structure go to the ensemble and its engine,
    // which then updates the processing of the top structure.
    void HandOverHiddenModules();

    std::unique_ptr<TEnsemble> mpOwnedEnsemble;
    IAudioBridgeLink* mpAudioBridge = nullptr;
    std::vector<int32_t> mSampleRates;
    // Written on the audio thread, read and cleared on the user-interface thread.
    std::atomic<int32_t> mOverloadCount{0};
    std::atomic<bool> mOverloadStop{false};
    // The run switch is off (StopAudio, or an overload stop taken over by its follow-up).
    bool mAudioSwitchedOff = false;
    std::unique_ptr<std::ofstream> mLog;
    int32_t mWindowOrderCounter = 0;
    QX::GP::FileName mEnsemblePath;
    int32_t mOptimization = 0;
    int32_t mVoiceGroupWidth = 1;
    TEnsemble* mpAttachedEnsemble = nullptr;
    TInstr* mpTargetInstrument = nullptr;
    int32_t mNamingMode = 1;
    QX::GP::FileName mLastSavedPath;
    QX::GP::FileName mLastEnsembleFile;
    bool mHasMidiFile = false;
};

// The controller's file dialogs (false without a controller).
bool ShowOpenFileDialog(TTessorn* owner, const char* title, QX::GP::FileName& name, int32_t fileType);
bool ShowSaveFileDialog(TTessorn* owner, const char* title, QX::GP::FileName& name, int32_t fileType);

// Saves an instrument or macro module in a file of its own, chosen in the save dialog (the top
// structure goes to Save Ensemble As).
void SaveStructureAs(TTessorn* owner, TSModul* module);
