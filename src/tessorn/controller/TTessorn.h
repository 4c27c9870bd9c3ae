// TTessorn: the main controller. It observes the ensemble document (DocumentObserver): the model
// calls it for the audio device's channels and to report renamed ports; the ensemble and its
// instruments call it to stop and start audio, to refresh windows and to ask for the user's
// defaults. The operations here do what the controller does without a device and without windows
// (nothing, or the neutral answer). With an audio bridge attached it runs the audio services:
// the run switch, the list of selectable sample rates and rate requests, and the overload rule.
#pragma once

#include "AudioBridgeLink.h"
#include "ControllerParts.h"
#include "ControllerWindows.h"
#include "DocumentObserver.h"
#include "EventTarget_UIA.h"
#include "Files/FileName_GP.h"
#include "TessornCmdHandler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

class IAudioProcessing;
class IModuleWindows;
class TAudioFileMapEntry;
class IOscNetwork;
class TEnsemble;
class TInPort;
class TOSCPortManager;
class TInstr;
class TOutPort;
class TSModul;
class TStr;
struct TessornCommand;

namespace QX::KGL {
class ResourceManager;
}
namespace QX::UIA {
struct MenuEvent;
class WindowBase;
} // namespace QX::UIA

class TTessorn : public QX::UIA::EventTarget, public TessornCmdHandler, public DocumentObserver {
public:
    TTessorn() = default;
    TTessorn(const TTessorn&) = delete;
    TTessorn& operator=(const TTessorn&) = delete;
    // Deletes the ensemble it created.
    ~TTessorn() override;

    // Direction 0 an audio input channel, 1 an output channel; free 1 marks it unused (switched
    // off), 0 in use.
    // With a device side, the channel is marked active (free 0) or inactive in it.
    void CallBridgeDevice(int32_t direction, int32_t channel, int32_t free) override;
    // A port got a new name: lists that show port names are refreshed.
    void InPortRenamed(TInPort* port) override { NotifyBrowserInPortRenamed(port); }
    void OutPortRenamed(TOutPort* port) override { NotifyBrowserOutPortRenamed(port); }

    // Batch mode: the controller runs without a user interface (no timer, no settings written at
    // the end, no boxes).
    bool IsBatchMode() const override { return mBatchMode != 0; }
    void SetBatchMode(bool on) { mBatchMode = on ? 1 : 0; }
    // A batch job's failure: the line goes to the batch log and the job's error mark is set.
    void ReportBatchError(const char* line) override { (void)line; }

    // --- Audio services ---

    // The bridge that runs the audio device (not owned; null: none).
    void SetAudioBridge(IAudioBridgeLink* bridge) { mAudioBridge = bridge; }
    IAudioBridgeLink* GetAudioBridge() const { return mAudioBridge; }
    // The bridge's run switch; without a bridge audio never runs.
    bool IsAudioRunning() const override;
    void StopAudio() override;
    void StartAudio() override;
    double GetEngineCpuLoad() const;

    // The selectable rates: empty until the device reported a rate, then the device's base rate
    // times 1/4, 1/3, 1/2, 2/3, 3/4, 1, 4/3, 3/2, 2, 3 and 4.
    const std::vector<int32_t>& GetSampleRates() const { return mSampleRates; }
    // The device runs at a new rate: the list is rebuilt and the ensemble prepared for the rate.
    void SetSampleRate(float rate);
    // The ensemble asks for a rate: a listed rate is set on the device (its answer is returned);
    // another is replaced by the nearest listed one, with a message. 0 with an empty list.
    int32_t RequestSampleRate(int32_t rate) override;

    // Audio thread, once per overload check: counts overloaded checks against good ones and, at
    // five more overloaded than good, suspends processing and answers true. exempt marks a check
    // that must not count (the block after a chain change).
    bool CountAudioOverloads(bool overloaded, bool exempt = false);
    bool WasStoppedByOverload() const { return mOverloadStop.load(std::memory_order_acquire); }
    // User-interface thread, periodically: after an overload stop, one voice less and audio again.
    void OnOverloadStopped();

    // The instrument shown in the tool windows (none: null).
    void ShowInstrument(TSModul* instrumentModule) override { (void)instrumentModule; }
    TInstr* GetCurrentInstrument() const override { return mCurrentInstrument; }
    // Stores the instrument; a given instrument is first shown in the snapshot window when that
    // follows the selection.
    void SetCurrentInstrument(TInstr* instrument) override;

    // Window refreshes.
    void UpdateMainWindowTitle() override {}
    void UpdateToolbox() override;
    // Reloads the shown properties window when it shows the module (any module: null).
    void RefreshProperties(TSModul* module) override;
    void RebuildSnapshotWindow() override { UpdateSnapshotWindow(); }
    // The structure changed: the file browser refreshes.
    void NotifyBrowser() override {}
    // A module got a new name: the browser shows it.
    void NotifyModuleRenamed(TSModul* module) override;
    // Selects the module and opens the structure window that contains it.
    void ShowModuleInStructure(TSModul* module) override { (void)module; }
    // The open map editor is handed the module (sampler modules only); with no window open and no
    // module, its selection is cleared.
    void UpdateMapEditor(TSModul* module) override;
    bool MapEditorShows(const TSModul* module) const override;

    // A host automation parameter changed (global parameter index, value or -1, flags).
    void NotifyHostAutomation(int32_t index, int32_t value, int32_t flags) override {
        (void)index, (void)value, (void)flags;
    }

    // Creates the ensemble over this controller and keeps it (once); true when there is one.
    bool CreateEnsemble();
    // The ensemble the controller runs (set by the ensemble it is given to).
    void AttachEnsemble(TEnsemble* ensemble) override { mpAttachedEnsemble = ensemble; }
    void DetachEnsemble(const TEnsemble* ensemble) override {
        if (mpAttachedEnsemble == ensemble) mpAttachedEnsemble = nullptr;
    }
    TEnsemble* GetAttachedEnsemble() const { return mpAttachedEnsemble; }

    // --- Snapshots and the host ---

    // The snapshot master: the instrument set as target, else the top structure's instrument
    // (null without ensemble).
    TInstr* GetTargetInstrument() const override;
    void SetTargetInstrument(TInstr* instrument) override {
        if (mTargetInstrument != instrument) mTargetInstrument = instrument;
    }
    // Forgets the target when it is the instrument (an instrument that goes away).
    void ForgetTargetInstrument(const TInstr* instrument) override {
        if (mTargetInstrument == instrument) mTargetInstrument = nullptr;
    }
    // ORs refresh bits into the snapshot window when it shows the instrument (null: any).
    void MarkSnapshotWindowDirty(TInstr* instrument, int32_t bits) override;
    // The file browser lists the structure anew.
    void NotifyBrowserStructureChanged(TSModul* structure) override;
    // The host interface of the audio bridge (nothing without one).
    void SetHostParameter(int32_t index, int32_t value) override { (void)index, (void)value; }
    int32_t GetHostParameter(int32_t index) override {
        (void)index;
        return 0;
    }
    void NotifyHostProgramsChanged() override {}
    // A recall sent its program out: the host hears of it.
    void NotifyHostProgramChange() override {}
    // A control with an automation id changed its value (global index, value 0..1).
    void SendHostParameterChange(int32_t index, float value) override { (void)index, (void)value; }
    // Naming mode of the host parameters: 1 names them after the controls, any other "P0001"....
    int32_t GetNamingMode() const { return mNamingMode; }
    void SetNamingMode(int32_t mode) { mNamingMode = mode; }

    // The file dialogs over the controller's window: true on OK, with the chosen path in name.
    // They ask the installed file chooser (FileChooser.h), starting at name and offering the file
    // type of the kind code; without a chooser nothing is chosen.
    bool OpenFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) override;
    bool SaveFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) override;

    // Ensemble files without dialogs: every failure is reported through the message sink and
    // answers false. Loading refuses a damaged head or ensemble record without touching the open
    // ensemble, and converts an ensemble of the older layout after reading it; saving writes
    // straight to the path.
    bool LoadEnsembleFile(const QX::GP::FileName& path);
    bool SaveEnsembleFile(const QX::GP::FileName& path);

    // Hands the message to the audio bridge's MIDI output; nothing without a bridge. Called from
    // the user-interface thread (panel values) and the audio thread (MIDI Out modules): the bridge
    // passes it to the MIDI device without waiting.
    void SendMidiToBridge(const MidiOutMessage& message) override {
        if (mAudioBridge != nullptr)
            mAudioBridge->SendMidiOut({message.status, message.data1, message.data2, message.port});
    }
    // The name of an open MIDI input (output) port; "invalid" for a port that is not open (without
    // a device none is).
    void GetMidiInPortName(TStr& text, int32_t port) const override;
    void GetMidiOutPortName(TStr& text, int32_t port) const override;

    // The user's default colours of a new instrument panel, in the order back, indicator, graph
    // line, graph fill, graph background, grid, 2-D minimum, 2-D maximum, 2-D default: the stored
    // colour settings, or the standard colours where none is stored.
    bool GetDefaultInstrumentColours(std::array<uint32_t, 9>& colours) const override;

    // --- Batch log ---

    // Opens the log, truncating the file; a log that cannot be opened loses its lines.
    void OpenLogFile(const QX::GP::FileName& name);
    void Log(const std::string& text);
    void CloseLogFile();
    bool HasLogStream() const { return mLogStream != nullptr; }
    // The batch job's access: a batch controller writes to the main controller's log (not owned
    // when set here; null: none).
    std::ostream* GetLogStream() const { return mLogStream; }
    void SetLogStream(std::ostream* stream) { mLogStream = stream; }
    // Set when a batch job wrote a warning to its log.
    bool HasLogWarning() const { return mLogWarning != 0; }
    void SetLogWarning(bool on) { mLogWarning = on ? 1 : 0; }

    // --- OSC (TTessorn_Osc.cpp) ---

    // Makes the network side of a port manager; the program installs the OSC library's.
    using OscNetworkMaker = std::unique_ptr<IOscNetwork> (*)(TOSCPortManager& ports);
    // Keeps the maker and gives the ensemble's port manager its network when it has none.
    void SetOscNetworkMaker(OscNetworkMaker maker);
    // The ensemble's port manager gets a network from the maker unless it has one; true when it
    // has one afterwards.
    bool AttachOscNetwork();
    // The user-interface timer's OSC work: the peers that answered pings enter the port list, the
    // addresses the audio thread met become connections (the properties window is reloaded when
    // one was made), the notices the audio thread left are shown, and with a bridge the port
    // manager's audio-running flag follows the bridge. Answers how many peers and connections
    // were entered.
    int32_t ServiceOsc() override;

    // --- OSC window (TTessorn_Osc.cpp) ---

    // The synchronisation roles the OSC window chooses, each as sync mode of the ensemble's port
    // manager (on) or 0 (off): realtime master 3, time master 1, time slave 2 and realtime slave
    // 4 (both slaves resynchronise the audio clock). Nothing without an ensemble.
    void SetOscRealtimeMaster(bool on);
    void SetOscTimeMaster(bool on);
    void SetOscTimeSlave(bool on);
    void SetOscRealtimeSlave(bool on);
    // The "OSC Settings" command: the OSC window (when there is one) is closed and shown again.
    void ShowOscWindow();

    // --- Windows, paths and options ---

    // The last number given to a child window that came to the front.
    int32_t GetWindowOrderCounter() const { return mActivationCount; }
    void SetWindowOrderCounter(int32_t value) { mActivationCount = value; }
    // The file of the open ensemble (empty: untitled).
    QX::GP::FileName& GetEnsemblePath() { return mEnsembleFile; }
    int32_t GetOptimization() const { return mUseVectorKernels; }
    int32_t GetVoiceGroupWidth() const { return mVectorVoiceFactor; }
    bool GetPatchKernels() const { return mPatchKernels != 0; }
    // What the controller is doing with files (read by the readers and writers).
    enum FileOperation : int32_t {
        kFileOperationNone = 0,
        kFileOperationLoadEnsemble = 1,
        kFileOperationSaveEnsemble = 2,
        kFileOperationOpenInstrument = 3,
        kFileOperationOpenMacro = 5,
    };
    int32_t GetFileOperation() const { return mFileOperation; }
    void SetFileOperation(int32_t operation) { mFileOperation = operation; }
    // The file of the last ensemble opened from a real file.
    QX::GP::FileName& GetLastEnsembleFile() { return mLastEnsembleFile; }

    // Before the ensemble is replaced or the program ends: when it has unsaved changes, asks
    // whether to save them. True when the caller may go on (saved, or not to be saved).
    bool AskSaveChanges();
    // Saves the ensemble under its file, asking for one when it has none; true when saved.
    virtual bool SaveEnsemble();

    // --- Events and commands ---

    // The controller's user-interface events: the toggled menu texts, the menu command and
    // menu-item update events through the command handler, the quit question and a file to open.
    // Nonzero when handled.
    int handleEvent(int code, void* record) override { return HandleCommandState(code, record); }
    virtual int32_t HandleCommandState(int32_t event, void* record);
    // The main menu's commands in three phases (see TessornCmdHandler), answered by the rows of the
    // command table; the ids of other targets and unknown ids are not handled.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    // The command table: one row per command of the main menu bar (TessornCommandTable.h).
    static std::span<const TessornCommand> CommandTable();
    // The row that holds the id, or null.
    static const TessornCommand* FindCommand(int32_t id);

    // --- Toggles and queries of the menus ---

    void ToggleStopAudio();
    // Sets the ensemble to the listed rate at the index; an index outside the list does nothing.
    void SelectSampleRate(int32_t index);
    void ToggleMidiLearn();
    bool IsMidiLearnOn() const;
    // Measuring the load and showing the processing order exclude each other.
    void ToggleCpuMeasure();
    bool IsCpuMeasureOn() const;
    void ToggleShowSorting();
    bool IsShowSortingOn() const;
    // How module boxes show a measured load: relative to their structure's load (on) or as is.
    void ToggleCpuDisplay() { mCpuDisplayRelative = !mCpuDisplayRelative; }
    bool IsCpuDisplayRelative() const { return mCpuDisplayRelative; }
    // The hints flag switched, stored as "ShowHints"; the toolbox follows.
    void ToggleShowHints();
    bool IsHintsOn() const { return mShowHints != 0; }
    void TogglePropertiesWindow();
    // The map editor's command and its window's close request: as OnShowMapEditor.
    void ToggleMapEditorWindow();
    void ToggleToolbox();
    // The stored tool-window placements of the current screen set go back to their defaults.
    void ResetToolWindowPositions();
    // Makes the module the selected object (null: nothing), hands it to the map editor and, with
    // show, shows it in the properties window (without show only an open window follows).
    void SelectObject(TSModul* module, bool show) override;
    TSModul* GetSelectedObject() const { return mSelectedObject; }
    void HideSelectedProperties(TSModul* module);
    // The open map editor selects the entry of its map and makes it the current one.
    void SelectMapEntry(TAudioFileMapEntry* entry);
    void ShowMapEntry(TAudioFileMapEntry* entry) { SelectMapEntry(entry); }
    // With show the snapshot window is shown first; a shown window then shows the instrument.
    void ShowSnapshotsOf(int32_t how, TInstr* instrument, bool show);
    // Commands

    // The panel lock of the ensemble; the toolbox and the properties follow.
    void TogglePanelLock();
    bool IsProtected() const;
    // The ensemble's automatic-layout word, inverted directly (outside the undo history).
    void ToggleAutomaticLayout();
    bool IsAutomaticLayout() const;
    // External sync and MIDI clock out exclude each other: switching one on switches the other off.
    void ToggleExternalSync();
    bool IsExternalSync() const;
    void ToggleMidiClockOut();
    bool IsMidiClockOut() const;
    // The clock stands stopped at its start.
    bool IsClockRewound() const;
    // The MIDI file player's loop and ignore-tempo-change switches.
    void ToggleLoopMidiFile();
    bool IsLoopMidiFile() const;
    void ToggleIgnoreTempoChange();
    bool IsIgnoreTempoChange() const;
    bool HasEnsemble() const { return mpAttachedEnsemble != nullptr; }
    // Every panel window closed, every structure window closed, every panel window to the front.
    void CloseAllPanels();
    void CloseAllStructures();
    void AllPanelsToFront();
    // The about box over the main window (the program's parts run it).
    void OnAbout();
    // Drag over (1300) and drop (1301) of files: HandleMainWindowDrop with the controller as the
    // acceptor.
    bool HandleDrop(int32_t event, void* record);
    // A child window is activated or brought to the top with its activation number (0: never
    // before): unless it is the window activated last, the counter goes up by one and the window
    // takes it. Answers the window's number.
    int32_t ActivateWindowNumber(int32_t number);
    // The instrument and macro library trees of the insert-from-file menus scanned anew. True.
    static bool BuildInsertFileMenus();
    // Commands and steps whose actions other units of the controller supply; each does nothing
    // while its hook is null.
    struct CommandHooks {
        // The quit request's first step: the main window's placement into slot 0 and the settings.
        void (*storeMainWindowPlacement)(TTessorn&) = nullptr;
    };
    void SetCommandHooks(const CommandHooks& hooks) { mCommandHooks = hooks; }

    // Screen sets (TTessorn_ScreenSets.cpp). Set n (1 to 8; 0 the document's arrangement) of the
    // ensemble's current layout group; the tool windows take part only while "Tool Windows Restore
    // Window Settings" is on.

    // The panel and structure windows of the module tree (not owned; null: every window closed).
    void SetModuleWindows(IModuleWindows* windows) { mModuleWindows = windows; }
    IModuleWindows* GetModuleWindows() const override { return mModuleWindows; }
    // The "&Store Screenset" command: the structures, then the tool windows.
    void StoreScreenSet(int32_t n);
    // Every panel and structure window of the tree stores set n (nothing in batch mode).
    void SaveScreenSetOfStructures(int32_t n);
    // n < 0: each tool window stores its current placement. Otherwise the browser and the snapshot
    // window store theirs and copy it into set n; the map editor, the properties window, the player
    // and the recorder store straight into set n. Nothing in batch mode.
    void SaveScreenSetOfToolWindows(int32_t n);
    // Each tool window whose set-n placement is stored takes it (with force also while the setting
    // is off); for n > 0 the browser and the snapshot window are shown or hidden by it.
    void RestoreScreenSetOfToolWindows(int32_t n, bool force);
    // Each tool window shown or hidden as its current placement says.
    void ApplyToolWindowVisibility();
    // The tool window of the kind (when it exists) shown or hidden as its current placement says.
    void ShowByCurrentPlacement(ToolWindowKind kind);
    // The tool windows of set n, for n = 0 their visibility, then the panel and structure windows
    // of the tree with the flag. True when the tree held set n.
    bool RecallScreenSet(int32_t n, bool flag);
    // As RecallScreenSet, with the tool windows shown from their properties for n = 0.
    bool ApplyScreenSet(int32_t n, bool flag);
    // Set n counts as empty unless the browser, the snapshot window, the player or the recorder
    // stored it (with the setting on), or a panel or structure window of the tree did.
    bool IsScreenSetEmpty(int32_t n);
    bool IsScreenSetUsed(int32_t n) { return !IsScreenSetEmpty(n); }
    // -1 clears sets 1 to 8.
    void DeleteScreenSet(int32_t n);
    // Set n of the tree's windows and of the tool windows back to the defaults, not stored.
    void ClearScreenSet(int32_t n);
    // Each existing tool window's current placement into the settings store.
    void SaveToolWindowProperties();

    // Loads the MIDI file into the player; the clock starts again from 0 when it ran.
    // True when the player loaded it.
    virtual bool LoadMidiFile(const QX::GP::FileName& name);

    // --- Clock and MIDI file ---

    void OnClockStart();
    // A stop of a running clock only stops it; a second stop rewinds it.
    void OnClockStop();
    void OnPlayMidiFile();
    int32_t HasMidiFile() const { return mHasMidiFile; }
    bool IsMidiFilePlaying() const { return mPlayMidiFile != 0; }
    bool IsClockRunning() const;

    // --- Tool windows ---

    bool IsToolboxOpen() const { return IsOpen(mToolbox); }
    bool IsSnapshotWindowOpen() const { return IsOpen(mSnapshots); }
    bool IsBrowserOpen() const { return IsOpen(mBrowser); }
    void UpdateSnapshotWindow();
    // The snapshot window switches to the top structure's instrument when it showed the module's.
    void OnInstrumentRemoved(TSModul* module);
    void NotifyBrowserModuleSelected(TSModul* module) override;
    void NotifyBrowserModuleDeselected(TSModul* module) override;
    void NotifyBrowserInPortRenamed(TInPort* port);
    void NotifyBrowserOutPortRenamed(TOutPort* port);
    // Shows the instrument (null: none) in the snapshot window and redraws every instrument's views.
    void RefreshInstrumentViews(TInstr* instrument);
    IPropertiesWindow* ResetPropertiesCleared();
    bool PropertiesWereCleared() const;
    void SetPropertiesValue(int32_t value);
    void SetSnapshotLinked(int32_t value) { mSnapshotsFollowSelection = value; }
    int32_t IsSnapshotLinked() const { return mSnapshotsFollowSelection; }

    // --- Host hooks ---

    void NotifyHostSnapshotRecalled();
    void ResetHostAutomation();
    void AutomateHostParameter(int32_t index, float value);

    // --- OSC window switches: net-sync states 4 to 1 when on, 0 when off; each answers on ---

    bool SetOscNetSyncState4(bool on) { return SetOscNetSyncState(4, on); }
    bool SetOscNetSyncState3(bool on) { return SetOscNetSyncState(3, on); }
    bool SetOscNetSyncState2(bool on) { return SetOscNetSyncState(2, on); }
    bool SetOscNetSyncState1(bool on) { return SetOscNetSyncState(1, on); }

    // --- Windows and resources ---

    void SetMainWindow(QX::UIA::WindowBase* window) { mMainWindow = window; }
    QX::UIA::WindowBase* GetMainWindow() const { return mMainWindow; }
    // The window that owns dialogs opened from the pages: the properties window while it is open,
    // else the main window.
    QX::UIA::WindowBase* GetDialogOwner() const;
    // Hands a dialog's container to the properties window (when there is one), which closes it when
    // it loses its object; null takes it back.
    void SetPropertiesPopupContainer(QX::KGL::FormManager* container);
    // The window over which the controller's modal dialogs open.
    void SetParentWindow(QX::UIA::WindowBase* window) { mParentWindow = window; }
    QX::UIA::WindowBase* GetParentWindow() const { return mParentWindow; }
    void SetResourceManager(QX::KGL::ResourceManager* manager) { mResourceManager = manager; }
    QX::KGL::ResourceManager* GetResourceManager() const { return mResourceManager; }
    // The recent-ensemble list (made by the restore, deleted by the exit; null otherwise).
    IRecentFiles* GetRecentFiles() const { return mRecentFiles.get(); }

    // --- Default colours of a new instrument (0xAARRGGBB) ---

    static uint32_t& GetDefaultPanelColor();
    static uint32_t& GetDefaultIndicatorColor();
    static uint32_t& GetDefaultGraphLineColor();
    static uint32_t& GetDefaultGraphFillColor();
    static uint32_t& GetDefault2DMinColor();
    static uint32_t& GetDefault2DMaxColor();
    static uint32_t& GetDefault2DDefaultColor();
    static uint32_t& GetDefaultDarkGreyColor();
    static uint32_t& GetDefaultGreyColor();

    // --- Start and exit ---

    // The program's parts (tool windows, recent list) and the bridge's device side (not owned;
    // null: none). Without parts the controller makes no windows.
    void SetControllerParts(IControllerParts* parts) { mParts = parts; }
    void SetDeviceSide(IDeviceSide* device) { mDevice = device; }
    IDeviceSide* GetDeviceSide() const { return mDevice; }
    // The main window's menu bar (an opaque menu handle, owned by the window).
    void SetMenuBar(void* menuBar) { mMenuBar = menuBar; }
    void* GetMenuBar() const { return mMenuBar; }

    // The start: makes the tool windows, takes the switches back from the settings, opens the
    // devices (the "Audio Setup" dialog when none opens, then 44100 Hz), switches the instrument's
    // channels on, rebuilds the MIDI output list, restores OSC and the clock sync, sets the control
    // rate to 400 Hz, opens the start-up document and starts audio. False without an ensemble.
    bool RestoreFromSettings();
    // The end: stores the clock-sync switches, closes and deletes the tool windows, the ensemble and
    // the recent list; in batch mode only the ensemble goes. Answers 1.
    int32_t Exit();
    // Makes the tool windows (hidden) through the parts, in the order of ToolWindowKind.
    void CreateToolWindows();
    // Makes the recent list through the parts and attaches it to the menu bar (once).
    void CreateRecentFiles();
    IToolWindow* GetToolWindow(ToolWindowKind kind) const;
    // Shows the toolbox when "ShowToolbar" (default on) is on, hides it otherwise; shows or hides
    // the browser, the snapshot window, the player, the recorder and the map editor as their current
    // placements say; hides the properties window. True.
    bool ShowToolWindowsFromProperties();
    bool IsGlobalEventLoopDisabled() const { return mGlobalEventLoopDisabled != 0; }

    // --- Preferences (TTessorn_Prefs.cpp) ---

    // The Preferences command: the preferences dialog that the program's parts run over the
    // controller (nothing without parts or in batch mode).
    void OnPreferences();
    // Event loops disabled in the whole program: the flag, the event forwarding and the setting
    // "GlobalEventLoopDisabled", written at once.
    void SetGlobalEventLoopDisabled(bool disabled);
    // The audio controller's CPU limit in percent (100 without one); the setter hands the value
    // on, which the audio controller keeps within 1 to 100.
    int32_t GetMaxCpuUsage() const;
    void SetMaxCpuUsage(int32_t percent);

    // Main window placement
    // The main window's placement in the ensemble's slot 0 from the settings "MainWindowShowMode",
    // "MainWindowPos" and "MainWindowSize", the size cut to the screen's; a stored value that is
    // missing or unusable (a show mode other than 0 to 2, a size not above 0) keeps the slot's.
    void RestoreMainWindowPlacement(int32_t screenWidth, int32_t screenHeight);
    // The main window (when there is one) takes the placement of slot 0.
    void ApplyMainWindowSlot();
    // The main window's present placement into slot n (0 to 8; nothing without a main window).
    void StoreMainWindowSlot(int32_t slot);
    // Slot 0's show mode, position and size into the user's settings.
    void StoreMainWindowPlacement();

    // --- Channels, MIDI ports, tempo, tool windows ---

    // The "Audio Setup" dialog over the main window; then the audio terminals follow the routing,
    // the MIDI output list is rebuilt and the properties refreshed.
    void OnAudioMidiSettings();
    // Instrument channel n (0..31) is routed to a port the audio device has.
    bool IsAudioChannelEnabled(int32_t channel) const;
    bool IsAudioOutputChannelEnabled(int32_t channel) const;
    // Without a device side every channel counts as enabled.
    bool IsDeviceChannelEnabled(int direction, int32_t channel) const override {
        if (mDevice == nullptr) return true;
        return direction == 0 ? IsAudioChannelEnabled(channel) : IsAudioOutputChannelEnabled(channel);
    }
    // The enabled MIDI ports among the first 32, name to port (the first port of a name kept).
    void GetInputChannelNames(std::map<std::string, int32_t>& inputs,
                              std::map<std::string, int32_t>& outputs) const;
    // The name of an enabled MIDI port; "invalid" otherwise.
    std::string GetMidiInputPortName(int32_t port) const;
    std::string GetMidiOutputPortName(int32_t port) const;
    // The ensemble's MIDI output list anew: the enabled output ports among the first 32.
    void UpdateMidiOutPorts();
    // 0 < tempo <= 500 sets the clock's tempo (the toolbox and the top instrument's values follow);
    // anything else is ignored. The steps are one beat per minute.
    void SetTempoChecked(float tempo);
    void TempoUp();
    void TempoDown();
    bool IsPlayerWindowOpen() const;
    bool IsRecorderWindowOpen() const;
    void TogglePlayer();
    void ToggleRecorder();
    void ShowBrowser();
    void HideBrowserWindow();
    void ShowSnapshotWindow();
    void HideSnapshotWindow();
    void HideOscWindow();
    // Hides the open map editor, else shows it for the selected module.
    void OnShowMapEditor();
    // Shows the map editor with the module (a module that is not a sampler counts as none).
    void ShowMapEditorFor(TSModul* module);

    // Loading and batch

    // The view state of the ensemble anew: nothing selected, the panel lock re-applied, MIDI learn
    // off, the toolbox refreshed.
    void ResetEnsembleView();
    // The audio bridge shows the instrument's programs, names and parameters anew.
    virtual void UpdateBridge() { NotifyHostProgramsChanged(); }
    // The rate a loaded ensemble stored: a listed rate goes to the device, another is replaced by
    // the nearest listed one, with the message.
    void ApplyEnsembleSampleRate(int32_t rate);
    // Empties the ensemble and puts an empty "Untitled Ensemble" in its place.
    void CreateEmptyEnsemble();
    // Vector kernels for polyphonic modules: bit 1 of the setting "OptimizationOverride" or, when it
    // is -1 or missing, of the processor's feature word (SSE).
    void SetupOptimization();
    // Opens the file named on the command line at start: the start-up document step of the settings
    // restore opens it (once, after the device and the engine are set up); kept until then.
    void SetCommandLineFile(const std::string& file) { mCommandLineFile = file; }
    const std::string& GetCommandLineFile() const { return mCommandLineFile; }
    // The start's document, opened once: the command-line file, else (with the preference
    // "ReloadLastEns") the last ensemble; an instrument or macro file is opened into an empty
    // ensemble; without a file that exists, New. "LastEnsPath" is emptied before anything opens.
    void OpenStartupFile();
    // The window over which the properties pages open their dialogs: the properties window when
    // it is open, else the main window.
    QX::UIA::WindowBase* GetDialogParent() const;
    // The File menu's Batch Processing: the batch dialog over the main window.
    void OnBatchProcessing();

    // --- Audio terminals (TTessorn_Channels.cpp) ---

    // The audio controller's input and output modules read anew which channels are routed
    // (TAudioIO::RefreshAudioTerminals); nothing without an ensemble or its controller.
    void RefreshAudioTerminals();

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
    // Why the last load failed (empty after one that worked): a batch job logs it.
    const std::string& GetLoadFailure() const { return mLoadFailure; }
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

    // The main window's drag events, offered here first. Drag over (1300): a drag of file names
    // that holds an ensemble file is accepted for `acceptor` (stored as the record's target).
    // Drop (1301): the first ensemble file of the names is opened; handled in any case. Other
    // events and drags are not handled.
    bool HandleMainWindowDrop(int32_t event, void* record, QX::UIA::EventTarget* acceptor);
    // The system's request to open a file (event 10003): an ensemble file is opened (true); any
    // other file is not the controller's (false).
    bool OpenRequestedFile(const QX::GP::FileName& file);
    // An ensemble file to open once the event that asks for it is over (a file dropped on a panel
    // window, which the open replaces): the newest request wins; OpenPendingEnsemble, run from the
    // main window's timer, opens it.
    void RequestEnsembleOpen(const QX::GP::FileName& file);
    bool HasPendingEnsemble() const { return mHasPendingEnsemble; }
    // Opens the requested ensemble, if any; true when one was opened.
    bool OpenPendingEnsemble();

    // A freshly imported MIDI file starts to play.
    virtual void StartMidiFilePlayback() {}
    // The recent ensembles: the file becomes the newest entry; entry index (0 newest), null
    // without one.
    virtual void AddRecentFile(const QX::GP::FileName& file);
    virtual const QX::GP::FileName* GetRecentFile(int32_t index) const;

    // Opens an instrument or macro file into the structure as one undo step ("Open Instrument",
    // "Open Macro"); answers the new module, null when nothing was inserted (a failed read leaves
    // the structure as it was). A macro is refused in the top structure with a message.
    TSModul* OpenStructureFile(TSModul* structure, const QX::GP::FileName& file, int placement);
    // A command of the insert-from-file menus: macros 8000 to 9999, instruments 10000 to 11999.
    // True when the id belonged to a library file (which was opened into the structure).
    bool InsertFromFileMenu(int32_t id, TSModul* structure);
    // The Insert menu: a new module of the type (a module type id, the menu's command id less
    // kCmdInsertModuleBase) in the structure as the step "Insert Module". A full structure (128
    // modules, 40 In or Out terminals) is refused with its message. Answers true (the command was
    // handled).
    bool InsertModule(int32_t type, TSModul* structure, int placement);

private:
    // The file operations behind the loads and saves: the read, which every load of an ensemble
    // file runs, throws what refused the file (silent: the stored sample rate is not applied) and
    // after a clean read restores the value-source links and numbers the value sources anew; the
    // write throws what failed and answers false when the pre-save check cancelled the save.
    void ReadEnsembleFrom(const QX::GP::FileName& path, bool silent);
    bool WriteEnsembleTo(const QX::GP::FileName& path);
    // The hidden player and output modules of the top structure go to the ensemble and its engine,
    // which then updates the processing of the top structure.
    void HandOverHiddenModules();

    static bool IsOpen(const IToolWindow* window) { return window != nullptr && window->IsShown(); }
    bool SetOscNetSyncState(int32_t state, bool on);
    TSModul* TopModule() const;
    IAudioProcessing* Engine() const;
    // The clock stopped, rewound and started from the start.
    void RestartClock();
    // The menu items whose text follows the state (1201 before the item is shown).
    void RetitleMenuItem(QX::UIA::MenuEvent& item);
    std::unique_ptr<TEnsemble> mpOwnedEnsemble;
    IAudioBridgeLink* mAudioBridge = nullptr;
    std::vector<int32_t> mSampleRates;
    // Written on the audio thread, read and cleared on the user-interface thread.
    std::atomic<int32_t> mOverloadCount{0};
    std::atomic<bool> mOverloadStop{false};
    // The run switch is off (StopAudio, or an overload stop taken over by its follow-up).
    bool mAudioSwitchedOff = false;
    std::unique_ptr<std::ofstream> mLog;
    int32_t mActivationCount = 0;
    QX::GP::FileName mEnsembleFile;
    int32_t mUseVectorKernels = 0;
    int32_t mVectorVoiceFactor = 1;
    TEnsemble* mpAttachedEnsemble = nullptr;
    TInstr* mTargetInstrument = nullptr;
    int32_t mNamingMode = 1;
    IControllerParts* mParts = nullptr;
    IDeviceSide* mDevice = nullptr;
    void* mMenuBar = nullptr;
    // The tool windows the controller made (owned), by kind; the fields below are their interfaces.
    std::array<std::unique_ptr<IToolWindow>, kToolWindowCount> mToolWindows;
    IToolboxWindow* mToolbox = nullptr;
    IToolWindow* mPlayerbox = nullptr;
    IToolWindow* mRecorderbox = nullptr;
    IBrowserWindow* mBrowser = nullptr;
    ISnapshotWindow* mSnapshots = nullptr;
    IPropertiesWindow* mProperties = nullptr;
    IMapEditorWindow* mMapEditor = nullptr;
    IToolWindow* mOscWindow = nullptr;
    QX::UIA::WindowBase* mMainWindow = nullptr;
    QX::UIA::WindowBase* mParentWindow = nullptr;
    QX::KGL::ResourceManager* mResourceManager = nullptr;
    std::ostream* mLogStream = nullptr;
    int32_t mLogWarning = 0;
    TSModul* mSelectedObject = nullptr;
    TInstr* mCurrentInstrument = nullptr;
    int32_t mSnapshotsFollowSelection = 1;
    int32_t mPlayMidiFile = 0;
    int32_t mShowSorting = 0;
    bool mCpuDisplayRelative = false;
    QX::GP::FileName mLastEnsembleFile;
    QX::GP::FileName mLastSavedPath;
    QX::GP::FileName mPendingEnsemble;
    bool mHasPendingEnsemble = false;
    std::unique_ptr<IRecentFiles> mRecentFiles;
    int32_t mHasMidiFile = 0;
    uint8_t mBatchMode = 0;
    uint8_t mPatchKernels = 1;
    uint8_t mShowHints = 0;
    uint8_t mGlobalEventLoopDisabled = 0;
    std::string mCommandLineFile;
    std::string mLoadFailure;
    int32_t mFileOperation = kFileOperationNone;
    OscNetworkMaker mOscNetworkMaker = nullptr;
    CommandHooks mCommandHooks;
    IModuleWindows* mModuleWindows = nullptr;
    // The port manager's audio-running flag follows the run switch.
    void SetOscAudioRunning(bool running);
    // The interface fields of the tool windows anew from the windows made (null where none is).
    void BindToolWindows();
};

// Whether tool windows take their placements from screen sets and ensemble files ("Tool Windows
// Restore Window Settings", default off); a value under the older name "Browser Restore Window
// Settings" is moved to it at the first read.
bool GetToolWindowsRestoreSetting();
void SetToolWindowsRestoreSetting(bool on);

// Saves an instrument or macro module in a file of its own, chosen in the save dialog (the top
// structure goes to Save Ensemble As).
void SaveStructureAs(TTessorn* owner, TSModul* module);
