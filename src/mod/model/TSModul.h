// TSModul: the node of every structure. Each processing element, panel control, terminal, macro,
// instrument and the ensemble's top structure is one module; what it is follows from its type id.
// A module owns its input and output ports, its children when it is a structure (macro 4,
// instrument 9, the top structure), its voice memory, its panel value sources and the companion
// objects of a few types. Behaviour that differs by type comes from the type's static data
// (TModDat), from the type's module definition when it has one, and from switches over the type
// id; the class has no type-specific virtual operations.
//
// The fields are public: the commands, readers and routines of the program work on them directly;
// the views read a module through the document's accessors (DocumentAccess.h).
#pragma once

#include "IBase.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "RoutineTypes.h"
#include "TArea.h"
#include "SampleMapOwner.h"
#include "TFileName.h"
#include "TProgressWorker.h"
#include "TStr.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class ICtrlData;
class ReceiveTerminalCtrlData;
struct GrainSettings;
class IDelayBuffer;
class ModViewData;
class SharedBmp;
class ModuleDefinition;
class PendingMemoryRelease;
struct TProcessSort;
class TArrayModParams;
class TArrayViewParams;
class TAudioFileBuf;
class TAudioFileMap;
class TAudioFileMapEntry;
class TBitmapCtrlViewParams;
class TCtrlViewParams;
class TEnsemble;
class TFloatBuf;
class THDStreaming;
class TInOut;
struct SelectionTable;
enum class TreeWriteMode : std::int32_t;
class MemoryFile;
class TInPort;
class TInstr;
struct TModuleMem;
class TOutPort;
class TRealArray;
class TRecordBuffer;
class TSrcVar;
class TWaveformViewParams;
class TXYViewParams;

class TSModul : public TProgressWorker, public ISampleMapOwner {
public:
    static constexpr int kMaxChildren = 128;
    static constexpr int kMaxPorts = 40;

    // Flag byte 0.
    static constexpr uint8_t kF0Muted = 1u << 0;
    static constexpr uint8_t kF0DefaultName = 1u << 1;
    static constexpr uint8_t kF0DefaultInfo = 1u << 2;
    static constexpr uint8_t kF0Inactive = 1u << 3;
    static constexpr uint8_t kF0InactiveCandidate = 1u << 4;
    static constexpr uint8_t kF0Remote = 1u << 5;
    static constexpr uint8_t kF0RemoteTypeMask = 3u << 6;
    // Flag byte 1.
    static constexpr uint8_t kF1ModeMask = 3u;
    static constexpr uint8_t kF1Variant = 1u << 2;
    static constexpr uint8_t kF1StoreSamples = 1u << 5;
    static constexpr uint8_t kF1OscillatorMode = 1u << 6;
    static constexpr uint8_t kF1PanelToMidi = 1u << 7;
    // Flag byte 2.
    static constexpr uint8_t kF2Incremental = 1u << 0;
    static constexpr uint8_t kF2RemoteToMidi = 1u << 1;
    static constexpr uint8_t kF2AutoVoiceReduction = 1u << 2;
    static constexpr uint8_t kF2Monitored = 1u << 3;
    static constexpr uint8_t kF2ForcedMono = 1u << 4;
    static constexpr uint8_t kF2TerminalEvent = 1u << 5;
    static constexpr uint8_t kF2ContainsActive = 1u << 6;

    // Signal kinds (mSignalKind).
    static constexpr int32_t kSignalOpen = 0;
    static constexpr int32_t kSignalEvent = 1;
    static constexpr int32_t kSignalAudio = 2;
    static constexpr int32_t kSignalResolving = 3;

    // A bare module of type 4 in the ensemble, below the parent (null for the top module): no
    // ports, not yet among the parent's children, inactive, mode 1 with the variant bit, the next
    // module number of the ensemble. The first construction of the run reads the class-wide
    // settings "CreateBackups" and "ReloadLastEns".
    TSModul(TEnsemble* ensemble, TSModul* parent);
    TSModul(const TSModul&) = delete;
    TSModul& operator=(const TSModul&) = delete;
    // Deletes ports and children; see the source for what is released and what is not.
    ~TSModul() override;

    // --- Set-up ---

    // The port and child arrays of the type: 40 input (output) slots on a side that grows, else as
    // many as the type data lists (one more for Quantize); 128 child slots for structures. Any
    // previous arrays must be empty.
    void AllocatePortArrays();
    void FreePortArrays();
    // Sets the module up from its type's record once mType is set: name, info, forced mono, ports,
    // type defaults of the value source and module, definition defaults and the instrument. Nothing
    // when the record is null or not marked present.
    void InitFromTypeData(const TModDat* data);
    // Hands the module's instrument (type 9) to the ensemble's deferred-release list.
    void QueueForDeferredRelease();

    // --- Ports ---

    int GetInPortCapacity() const { return mInPortCapacity; }
    int GetOutPortCapacity() const { return mOutPortCapacity; }
    // Appends a new port; null when the array is full.
    TInPort* AddInPort();
    TOutPort* AddOutPort();
    // Reads `count` stored input (output) records into new ports. Records beyond the array of a
    // side that does not grow are read and dropped; a count below 0 or above 40 is a damaged file
    // (message 20003).
    void ReadInPorts(TInOut& in, int32_t count);
    void ReadOutPorts(TInOut& in, int32_t count);
    // Loader of old modules whose single input listed several sources: the first input is read and
    // the input list becomes one input per source. More sources than the input array holds is a
    // damaged file (message 20003).
    void ReadInPortSplitting(TInOut& in);

    // --- Tree ---

    // Index of the child; -1 when it is not a child.
    int IndexOfChild(const TSModul* child) const;
    // The first child of the terminal type (MT_In or MT_Out) whose terminal index is `index`; -1.
    int FindTerminalChild(int terminalType, int index) const;
    // Depth-first searches, this module first.
    TSModul* FindById(int32_t number);
    // Does not descend into instruments below this module.
    TSModul* FindBySnapId(int32_t id);
    TSModul* FindByType(int32_t type);
    // When target is this module or lies below it: appends the names from target up to this module
    // (target first) and answers true.
    bool BuildNamePath(std::vector<TStr>& names, const TSModul* target) const;

    // --- Type ---

    static bool IsStructureType(int32_t type) { return ::IsStructureType(type); }
    static bool NeedsVoiceMemory(int32_t type);
    bool IsStructure() const { return IsStructureType(mType); }
    bool IsEnsembleRoot() const;
    bool IsVoiceSpreader() const { return mType == MT_VoiceSpreader; }
    bool IsSampler() const { return IsSamplerType(mType); }
    bool IsMultiSampler() const { return ::HasGrainPlayerVoices(mType); }
    // The type table's traits of the module's type.
    bool IsPanelControlType() const { return ::IsPanelControlType(mType); }
    bool IsPanelValueType() const { return ::IsPanelValueType(mType); }
    bool NeedsVoiceMemory() const { return NeedsVoiceMemory(mType); }
    bool HasTypeParameters() const { return ::HasTypeParameters(mType); }
    // A panel control whose value source takes part in snapshots and that is no trigger or gate
    // button.
    bool IsSnapshotCandidate() const;
    bool IsAudio() const { return mSignalKind == kSignalAudio; }
    bool IsEvent() const { return mSignalKind == kSignalEvent; }
    // Some input has a source or some output a connection.
    bool HasConnections() const;

    bool IsMuted() const { return (mFlags0 & kF0Muted) != 0; }
    bool IsInactive() const { return (mFlags0 & kF0Inactive) != 0; }
    bool IsInactivityCandidate() const { return (mFlags0 & kF0InactiveCandidate) != 0; }
    bool IsForcedMono() const { return (mFlags2 & kF2ForcedMono) != 0; }
    bool IsMonitored() const { return (mFlags2 & kF2Monitored) != 0; }
    void SetForcedMonoFlag(bool on);
    // Records a port kind (0 to 3) in flag byte 2: bit 4 (forced mono) for the mono kinds 0 and 2,
    // bit 5 for the event kinds 2 and 3. Any other value changes neither bit.
    void SetKindBits(int32_t kind);

    // The type's definition from the registry; null for types without one.
    const ModuleDefinition* GetDefinition() const;
    const TModDat* GetModDat() const { return ::GetModDat(mType); }
    bool HasVariableSignalKind() const;
    bool HasGrowingInputs() const;
    bool HasGrowingOutputs() const;
    // Runs the definition's defaults for a new module.
    void InitDefinitionDefaults();

    // --- Accessors ---

    int32_t GetSnapIdNumber() const { return mSnapId - 10000; }
    int32_t GetNoteNr() const;
    void SetNoteNr(int32_t number);
    int32_t GetNoteNr2() const;
    // XY only.
    void SetNoteNr2(int32_t number);
    void SetSoftTakeover(bool on);
    // Copies the MIDI limits, step and last received value and the value source's note number,
    // soft takeover, range and value into the record (nothing without record). Every change of
    // one of them calls it: the MIDI routines read only the record.
    void CopyMidiValuesToRecord();
    // The same after a change of the value source's value alone: the record's owner block holds
    // nothing that the value changes, so only the MIDI copy is renewed (a recall or glide sets many
    // values in a row).
    void CopyMidiValueToRecord();
    void SetRandIsolate(bool on);
    void SetAutomationDisabled(bool on);
    // Iteration: events per second while the speed is limited; the setter also writes the rate into
    // the state of every voice when the limit is on.
    int32_t GetPerSecond() const;
    void SetPerSecond(int32_t rate);
    // Iteration: the speed-limit switch; the setter renews the input port states.
    bool GetLimSpeed() const;
    void SetLimSpeed(bool on);
    // "Enable Switch Off" of Switch, List and Receive; the setter refreshes the panel views.
    int32_t GetSwitchOption() const;
    void SetSwitchOption(int32_t value);
    // A Button's default: its on value (true) or its off value.
    bool GetButtonOffFlag() const;
    void SetButtonOffFlag(bool on);
    // "Disable Midi Out" of the MIDI Controller output and "Continuous" of the lamps.
    int32_t GetMidiCtrlOption() const;
    void SetMidiCtrlOption(int32_t value);
    int32_t GetLampOption() const;
    void SetLampOption(int32_t value);
    // Grain Cloud (225) and Cloud Delay (344): the parameters of the grain settings record (curve A
    // the attack sharpness, curve B the decay sharpness, the resolution the maximum number of
    // grains). Setting a curve parameter refills its table; the resolution is kept within 1 to 128.
    // Without the record the getters answer the reset values (curves 0, resolution 32) and the
    // setters do nothing.
    int32_t GetGrainCurveA() const;
    void SetGrainCurveA(int32_t value);
    int32_t GetGrainCurveB() const;
    void SetGrainCurveB(int32_t value);
    int32_t GetGrainResolution() const;
    void SetGrainResolution(int32_t value);
    // The current value of entry `input` of the voice memory's input table: with one voice the
    // single value, else the value of the voice; 0.0 without such an entry or voice.
    float GetInputValue(int32_t voice, int32_t input) const;
    // GetInputValue for the voice that the instrument played last.
    float GetInputValueOfCurrentVoice(int32_t input) const;
    static int GetCreateBackups();
    static void SetCreateBackups(int value);
    static int GetReloadLastEns();
    static void SetReloadLastEns(int value);
    // Drops the class-wide settings held in memory (they return to their defaults); the next read
    // takes them from the settings store again.
    static void FreeClassSettings();
    // Backup copies of module and ensemble files (ModuleFiles.h). CreateBackupFile renames an
    // existing file to "Backup of " + its base name in the same folder (an older backup is deleted
    // first); problems are told in a box (none in a batch job) and never thrown. RemoveBackupFile
    // deletes the backup the last CreateBackupFile made unless "CreateBackups" is 1.
    static QX::GP::FileName BackupFileName(const QX::GP::FileName& name);
    static void CreateBackupFile(const QX::GP::FileName& name, bool batchJob);
    static void RemoveBackupFile(const QX::GP::FileName& name);
    static bool BackupWasMade();
    // Runs after a module was created or loaded; nothing to do here.
    void OnLoaded() {}

    // A Receive's list control shows the sends it may listen to; the stored position p (0 none)
    // counts from the end of the c used entries. The entry index c - p, or -1 for no selection
    // (p of 0 or less, or beyond the list).
    static int ReceiveListIndex(int position, int usedEntries);
    // Receive: the send name follows the value source's position p among the c entries its panel
    // shows (switched on and usable): the Send named by shown entry c - p, or "Off" at position 0
    // (also without a value source or list) and where no Send has that name.
    void SelectSendOfPosition();
    // Receive: its list control of Send names; null for other modules and without the control.
    ReceiveTerminalCtrlData* GetReceiveList() const;
    // Receive: enters the Send's name into the list at the index with the state (1: switched on).
    // 0 when the name is listed already, the index lies beyond the list or there is no list. A
    // shown entry keeps the control's position and stored snapshot positions on their Sends.
    int InsertReceiveEntry(TSModul* send, int index, int32_t state);
    // Receive: takes the Send's name out of the list, keeping the positions on their Sends when the
    // entry was shown. 0 when the name is not listed.
    int RemoveReceiveEntry(TSModul* send);
    // Receive: after an entry became shown (inserted) or stopped being shown at shown position
    // `shownPosition`, moves the control's position, noted before the change as `noted`, and the
    // positions stored in the snapshots of all banks so that each selects the same Send as before
    // (0, "Off", where the selected entry itself went); the new position is sent. Nothing for a
    // negative shown position, other modules or without a list.
    void CorrectSelection(int noted, int shownPosition, bool inserted);
    // Receive: the control's position as it stands (0 without a value source).
    int GetSelectedPosition() const;
    // Switch: the input n - p of the value source's position p passes its signal, every other
    // input is deselected (position 0 selects none). Nothing without a value source.
    void SelectInputOfPosition();
    // Receive and Switch: the route of the current position (SelectSendOfPosition or
    // SelectInputOfPosition) with the targets of the outputs marked changed. Selecting a route
    // allocates, so on the audio thread (under a realtime scope) it is only requested: the
    // ensemble's timer applies it (ApplyPendingRoute) and then updates the processing.
    void SelectRouteOfPosition();
    // The requested route, if one waits; true when one did. User-interface thread.
    bool ApplyPendingRoute();

    // --- Model services used by the ports ---

    // Mute and unmute as a module (flag byte 0, bit 0).
    void Mute();
    void Unmute();
    // Update codes to the module's box in the structure view and to its panel views; nothing
    // while the module has no views.
    void UpdateStructureView(int32_t code);
    void UpdatePanelViews(int32_t code);
    // The module has a panel-control holder and its record of the panel (1 A, 2 B) is not hidden.
    bool IsShownOnPanel(int32_t panel) const;
    // Update code -1 to the panel views of the module and of the modules below it, not into
    // nested instruments.
    void UpdatePanelViewsInInstrument();
    // The module takes the name; its structure box and panel views are told (code 1) and the main
    // controller hears of it.
    void Rename(const TStr& name);
    // Any thread (event routines on the audio thread): adds the code to the module's pending panel
    // update, which the ensemble's timer passes to UpdatePanelViews on the UI thread.
    void RequestPanelRefresh(int32_t code);
    // Any thread: the entry becomes the sample the module played last; the map editor and the panels
    // learn of it at the ensemble's next timer (update code kSampleEntryChanged).
    void NotifyMapEditorSampleChanged(TAudioFileMapEntry* entry);
    static constexpr int32_t kSampleEntryChanged = 16;

    // --- Windows and screen sets over the tree from this module down (TSModul_ScreenSets.cpp) ---
    // The windows are an instrument's panel window and an instrument's or macro's structure window,
    // reached through the controller's module windows (ModuleWindows.h). A screen set n (1 to 8;
    // 0 is the document's arrangement) is record n of each window's placements in the ensemble's
    // current layout group; the record's extra value holds the window's activation number when the
    // set was stored (0: the window was closed).

    void ClosePanelsRecursive();
    // The structure window of the nearest instrument or macro at or above the module, opened (or
    // brought to the front when open) at the placement of screen-set slot `slot` (0: the window's own
    // placement). Nothing when there is no such module or no module windows.
    static void OpenStructure(TSModul& module, int32_t slot);
    // The panel window of the instrument whose control data holds the module's panel (the nearest at
    // or above it; the top structure's is the ensemble panel), likewise. Nothing without control data.
    static void OpenPanel(TSModul& module, int32_t slot);

    void CloseStructureWindowsRecursive();
    void PanelsToFront();
    // Record n of every window: an open window's placement, else the stored record n kept, else a
    // stored record 0 copied, else the default placement; then marked stored.
    void StoreScreenSetPlacements(int32_t n);
    // Record n's extra value becomes the window's activation number (0 when it is closed).
    void StoreScreenSetOrder(int32_t n);
    // Closes the windows stored closed in set n, then opens the others in the order of their
    // activation numbers (the last one on top) and applies their records with the flag. False when
    // the set holds no stored record.
    bool RecallScreenSet(int32_t n, bool flag);
    // The window of the tree whose record n is stored with the lowest activation number above
    // `after` (into found, with isPanel telling a panel from a structure window); the first walk
    // (after 0) closes the windows whose stored record n says closed (0). Answers that activation
    // number, or 0 when no such window remains.
    int32_t FindNextStoredWindow(int32_t after, int32_t n, TSModul*& found, bool& isPanel);
    // Record n of every window back to its default, not stored.
    void ResetScreenSet(int32_t n);
    // True when no record n of the tree is stored.
    bool IsScreenSetEmpty(int32_t n);
    // UI thread: the pending panel update, taken (0 when none).
    int32_t TakePanelRefresh() { return mPanelRefresh.exchange(0, std::memory_order_acq_rel); }
    // Scope: its panel view marks a redraw of the trace it asked for, the graph view clears the
    // mark after drawing; a trigger is ignored while the mark stands.
    void SetTraceRedrawPending(bool pending) {
        mTraceRedrawPending.store(pending, std::memory_order_release);
    }
    bool IsTraceRedrawPending() const { return mTraceRedrawPending.load(std::memory_order_acquire); }
    // With hold: when the ensemble's update has no owner, the top structure becomes the owner.
    // Without: the owner is cleared when it is the top structure. Answers the previous owner.
    TSModul* HoldUpdateOwner(bool hold);

    // --- Voice memory ---

    // A new voice memory from the ensemble's heap, set up for the module, with its rate factor.
    void AllocVoiceMemory();
    // A second memory for a rebuild: set up like the first, the instrument carried over and the
    // connection lists counted for the module's current signal kind. Not laid out.
    TModuleMem* CreateVoiceMemory();
    // Gives the module's memory a new voice count (1 when forced mono): rebuilt and handed over
    // between blocks while audio runs, changed in place (the module waits inactive for the next
    // update) while it is stopped. Inputs and output targets are marked changed.
    void RecreateVoiceMemory(int32_t voices);
    // RecreateVoiceMemory for every module of the subtree whose instrument is `instrument`.
    void RecreateVoiceMemoryInTree(int32_t voices, const TInstr* instrument);
    // Removes the event entries of the inputs and takes the memory out of the instrument's MIDI
    // input tables, then frees the memory's arrays.
    void FreeVoiceMemoryArrays();
    // Enters the memory in the instrument's MIDI input tables anew, re-registers the event inputs
    // and renews the rate factor.
    void RefreshVoiceMemory();
    // The module's voice memory enters (leaves) its instrument's MIDI input tables, panel element
    // list and listener lists by the module's type (TInstr::AddMidiInAssignment,
    // TInstr::RemovePanelElement). Nothing for a module without memory or instrument, or of a
    // type that takes no place there.
    void EnterMidiTables();
    void LeaveMidiTables();
    // LeaveMidiTables, then EnterMidiTables: the module is listed once, at the place of a new entry.
    void RenewMidiTableEntries();
    void MarkOutputTargetsChanged();
    // In this module and all below: every connection entry whose target is the memory (and, for
    // RemoveRoutineTarget, whose routine is the routine) is removed, the others keeping their order.
    void RemoveTargetFromTree(TModuleMem* target);
    void RemoveRoutineTarget(EventRoutine routine, TModuleMem* target);
    // In this module and all below: inputs that resolve to the memory or read its outputs are
    // pointed at the zero buffer, lose the resolved memory and are marked changed.
    void ForgetMemoryInTree(const TModuleMem* mem);
    // Appends the hand-over record of a rebuilt memory (owned from now on) to the ensemble's
    // deferred-release list; a record of an earlier rebuild not yet handed over is detached. A
    // delay module that has rings or takes part in processing gets new rings for the new voice
    // count with it.
    void QueueMemoryReplacement(TModuleMem* next, IDelayBuffer* buffer);
    // Hands the voice memory of this module and of every module below it to the ensemble's
    // deferred-release list (a hand-over record not yet applied is detached) after it has left its
    // instrument's MIDI input tables; mpMem becomes null.
    void QueueVoiceMemoryRelease();
    // The hand-over of the rebuilt memories of the tree (with the audio thread waiting between
    // blocks): each module's record is applied; the ensemble releases it later.
    void ApplyMemoryReplacements();
    // 0 when another module owns the ensemble's update; else the owner is cleared and 1 answered.
    int ReleaseUpdateOwner();
    // Claims the ensemble's update for this module when nobody holds it; answers the previous owner
    // (null when the claim succeeded).
    TSModul* SetEnsemblePending();

    // Processing-update walks (the module, then its children; Receive and Switch are skipped).
    void ResolveInputs();
    void UpdateInputConnections();
    // Takes the memory of every module of the tree out of the process lists (no rebuild request).
    void RemoveFromProcessing();

    // --- Signal kinds and port states ---

    void ResolveSignalKinds();
    void ResetSignalKinds();
    bool ResolveSignalKindStep();
    bool TryResolveEvent();
    bool TryResolveAudio();
    bool HasEventConsumer() const;
    bool HasAudioSource() const;
    bool UpdatePortStates();
    void UpdatePortStatesRecursive();
    void UpdateInPortDefinitions();
    void UpdateInPortDefinition(int index);
    void UpdateOutPortDefinitions();
    void UpdateOutPortDefinition(int index);
    void UpdateAudioInPorts();
    void UpdateAudioOutPorts();
    static void SyncInTerminal(TSModul* terminal, TInPort* port);
    static void SyncOutTerminal(TSModul* terminal, TOutPort* port);

    // --- Processing order ---

    // mAlwaysActive, Audio Out, or monitored.
    bool IsAlwaysActive() const;
    // A type whose effect lies outside the signal graph (meters, scopes, MIDI outputs, ...), unless
    // always active by its word or monitored.
    bool IsSink() const;
    // The root walk of the sort: pass 1 always-active modules and sinks, pass 0 the others. True
    // when the sort has placed every entry.
    bool CollectRoots(TProcessSort& sort, int pass);
    // The depth-first walk from one root: the module's producers first, then the module. Iterative,
    // so that a deep or malformed tree cannot exhaust the stack.
    void CollectProcessingOrder(TProcessSort& sort);
    // Appends &mSortVisited of every module of the tree that still has an entry to place.
    void CollectSortMarks(std::vector<int32_t*>& marks);
    // Applies the ensemble's queued structure changes (see the source). 0 when another module owns
    // the update, else 1.
    int ApplyStructureChanges(TProgressWorker* progress = nullptr);
    // Computes which modules of the structure are active.
    void UpdateActivity();

    // --- Activity, voice data and refresh walks ---

    void MarkActivityCandidates();
    void CountTree(int& count) const;
    void CollectActivityMarks(int32_t** up, int32_t** down, int& count);
    bool ActivityPass(bool first, int32_t** up, int32_t** down, int count);
    int Activate(bool probe);
    bool FeedsActiveConsumer();
    void ActivateSources();
    void ApplyActivity();
    void DropInactiveTargets();
    void DeactivateCandidates();
    void RefreshInactiveMemory();
    void RebuildVoiceData();
    void CheckPolyphonyInTree();
    void SetEnableEventLoops(uint8_t value);
    float SumCpuLoad(bool measure);
    TSModul* FindVoiceReductionInstrument(const TSModul* after);
    bool AdaptPortsToMode(int which);
    bool EventOutputsChanged() const;
    bool InputCountChanged() const;
    bool OutputCountChanged() const;
    static uint32_t ResetStoredFlagWord(uint32_t word, bool inTopStructure);
    uint32_t ResetStoredFlagWord(uint32_t word) const {
        return ResetStoredFlagWord(word, IsInTopStructure());
    }
    void SetFlagsFromStoredWord(uint32_t word);
    bool IsInTopStructure() const;

    // --- Modes, flags and mute ---

    void SetMute(bool on);
    void ApplyMonoSetting();
    void ApplyPolySetting();
    void ForceMono();
    void ReleaseMono();
    // Monitoring: the ensemble's output module hears only the monitored module (its outputs 0 and 1,
    // or for a structure what its Out terminals 0 and 1 pass out), through the ensemble's two monitor
    // sources. On: StartMonitor; off: StopMonitorRecursive on the top module. Then the panel views
    // are redrawn.
    void SetMonitor(bool on);
    // Not for the top module, nothing when monitored already. Any monitor is stopped first; the
    // sources that feed the output module's audio inputs, unless they belong to this module, are
    // disabled; the monitor sources are chosen; their modules, this module and the output module
    // are marked monitored (always active), and the output module's first two device channels are
    // taken. The next processing update routes the sources to the output module.
    void StartMonitor();
    // Nothing when not monitored. Enables the output module's sources again, clears the marks,
    // forgets the monitor sources and frees the two device channels.
    void StopMonitor();
    // StopMonitor on every module of the tree; an instrument first enables all its outputs.
    void StopMonitorRecursive();
    void SetAlwaysActive(int32_t value);
    void SetRemoteToMidi(bool on);
    // Feeds a MIDI event made inside the structure to the module's instrument as if it had been
    // received: kind 0 note off, 1 note on (a value below 1/127 is a note off), 2 key pressure
    // (the key after the note shift), 3 controller, 4 program change, 5 channel pressure, 6 pitch
    // bend. The value is clamped to 0..1; a program change also recalls the snapshot when the
    // instrument recalls by MIDI. Nothing while the instrument's MIDI input is off.
    void RouteMidiToInstrument(int32_t kind, int32_t index, float value);
    // One MIDI message that another instrument's MIDI Out modules deliver internally, handled by
    // the module's instrument as received MIDI: the kinds of RouteMidiToInstrument (through it, the
    // data taken as a 7-bit byte), and the realtime kinds (8 clock, 9 start, 10 stop, 11 continue,
    // 12 song position), which mark MIDI activity only.
    // Nothing while the instrument's MIDI input is off. Audio thread; no allocation.
    void HandleMidiMessage(int32_t kind, int32_t data, float value);
    // A note on (kind 1) or polyphonic aftertouch (kind 2) that a polyphonic MIDI Out module sends
    // to an instrument listening to its instrument's MIDI output: the value limited to 0..1 (NaN:
    // 0), then handled as HandleMidiMessage does. Audio thread; no allocation.
    void ApplySnapshotEvent(int32_t kind, int32_t data, float value);
    // The remote input of a panel control (Receive, Fader, Button, List, Switch, XY): the control
    // leaves its instrument's MIDI tables and is entered again, switched on with the number as its
    // remote number, by its remote type (0 controller, 1 key pressure, 2 note). Other types only
    // store the switch. A full table leaves the switch off.
    void SetRemote(int32_t number, bool on);
    // Stores the remote type; a control whose remote input is on is entered again by it.
    void SetRemoteType(int32_t number, int32_t type);
    void SetIncremental(bool on);
    void SetPanelToMidi(bool on);
    void SetAutoVoiceReduction(bool on);
    void SetOscillatorMode(bool on);
    void SetSampleMode(int mode);
    void SetMode(int mode, bool adapt);
    void SetModeBit2(bool on, bool adapt);
    void SetModeQuick(int mode);
    void SetVariantQuick(bool on);
    // The setters the properties pages and their commands name: solo (SetMonitor), polyphonic
    // again (ApplyPolySetting), a filter's distortion (mode bit 2) and quality (mode bits 0 and 1),
    // each with the routine chosen again (SetVariantQuick, SetModeQuick), the Iteration's speed
    // limit and rate (SetLimSpeed, SetPerSecond) and the event-loops-off flag of the tree from
    // here down (SetEnableEventLoops).
    void SetSolo(bool on) { SetMonitor(on); }
    void SetPoly() { ApplyPolySetting(); }
    void SetFilterDistorted(bool on) { SetVariantQuick(on); }
    void SetQualityType(int32_t mode) { SetModeQuick(mode); }
    bool GetLimitedSpeed() const { return GetLimSpeed(); }
    void SetLimitedSpeed(bool on) { SetLimSpeed(on); }
    void SetIterationsPerSecond(int32_t rate) { SetPerSecond(rate); }
    void SetEventLoopsOff(bool off) { SetEnableEventLoops(off ? 1 : 0); }
    // The Wrap switch of the relays and routers (mode bit 2, 0 or 1) as the generic switch handler
    // binds it; the setter adapts routine and ports (SetModeBit2).
    int32_t GetWrapMode() const { return (mFlags1 & kF1Variant) != 0 ? 1 : 0; }
    void SetWrapMode(int32_t value) { SetModeBit2(value != 0, true); }
    // Holds the sample playing off (mode 3, no current entry) while the samples are replaced; a
    // second suspension keeps the mode saved by the first. The shared buffers reload through it.
    void SuspendForSampleLoad() override;
    void EndSampleLoad() override;
    void RebuildBuffers(int flag);
    // Starts the run-time state of the module's voice memory anew by type: a table module's table
    // entered again (UpdateTableModule), the random state, a Saturator 2's initial curve, a
    // Spread's unison index per voice.
    void InitRuntimeState();
    // The buffers rebuilt (RebuildBuffers with 0), then InitRuntimeState: what a module gets when
    // its voice memory is laid out anew or it enters the process lists again.
    void ResetRuntimeState();
    // Walks over this module and every module below it after a change of the rates: ResetRecursive
    // stores the rate coefficients (ApplySampleRateChange), RefreshBuffersRecursive gives the deck
    // buffers the ensemble's sample rate, ReinitRecursive starts the run-time states anew
    // (ResetRuntimeState) while the instruments' morph steps are held.
    void ResetRecursive();
    void RefreshBuffersRecursive();
    void ReinitRecursive();
    // Sends again, as one bulk update, the values this module and every module below it derive from
    // their settings, lets each Event Smoother take its input at once, and at the ensemble's top
    // module has the engine send the tempo.
    void ResendInitialValues();
    // Every instrument of the tree applies the voice numbers its record stored.
    void ApplyVoiceCounts();
    int GetMode() const { return mFlags1 & kF1ModeMask; }
    // Flag byte 1 as a whole, for the pages that show its bits: the mode (bits 0 and 1), the
    // variant (bit 2: a filter's distortion, the relays' wrap), store samples (bit 5), oscillator
    // mode (bit 6).
    uint8_t GetModeFlags() const { return mFlags1; }
    // A sampler's stereo-as-mono setting (its map's); 0 without a map.
    int32_t GetSamplerStateFlag() const;

    // --- Set-up, companions, instrument lists ---

    void CreateCompanions(const TModDat* data);
    void ReapplyTypeData(const TModDat* data);
    // Ramp Osc: makes the block of Hi-Res phase accumulators once (zeroed, one 64-bit accumulator
    // per voice, kept until the module goes) and sets the increment scale mRampRate to 2^48 / the
    // ensemble's sample rate (the default rate while the ensemble has none). Other types: nothing.
    void PrepareRampOscillator();
    // Tape decks: the tape, the two block buffers and the disk stream, each unless present.
    void CreateTapeObjects();
    void RegisterWithInstrument();
    void UnregisterFromInstrument();

    // --- Sample and delay voice states ---

    // The number of voice states of the memory: voices, padded to whole groups when several.
    int CountVoiceStates() const;
    void UpdateSampleVoiceStates(bool updateRoutine);

    // --- The sample map's owner (samplers 220 to 227) ---

    // The ensemble's sample rate (0 without an ensemble).
    double GetSystemSampleRate() const override;
    int32_t GetSampleModuleType() const override { return mType; }
    void UpdateSampleVoiceStates(int32_t flag) override { UpdateSampleVoiceStates(flag != 0); }
    // 2 while an ensemble file is read, else 3 inside an instrument, 4 inside a macro.
    int32_t GetRecordSampleSource() const override;
    // In a batch job the line goes to the job's log; answers whether it did.
    bool LogBatchWarning(const std::string& line) override;
    // Whether the structure is the module's parent, or that parent's parent, and so on (a null
    // structure holds every module).
    bool LiesInside(const TSModul* structure) const override;
    // "Store Map With Module" (flag bit 13): the map's records carry the samples.
    bool GetBackupSamples() const override { return (mFlags1 & kF1StoreSamples) != 0; }
    void SetBackupSamples() override { mFlags1 = static_cast<uint8_t>(mFlags1 | kF1StoreSamples); }
    // The controller's map editor is handed the module (DocumentObserver::UpdateMapEditor).
    void UpdateMapEditor() override;
    // The controller's open-file dialog for applications (false without a controller).
    bool LocateApplication(const std::string& title, QX::GP::FileName& picked) override;
    // The shared audio data of the module's ensemble (null without an ensemble).
    std::vector<TAudioFileBuf*>* GetAudioFileRegistry() const;
    // A sampler's map, in the ensemble's registry of shared audio data (nothing for other types or
    // when the module has one).
    void CreateSampleMap();
    // The map part of the record: with the samples when "Store Map With Module" is set and the
    // record serves neither an undo step nor the clipboard.
    void WriteSampleMap(TInOut& stream);
    // The map part of a record of the version: the map stream, or the single-sample part of older
    // Sampler and Sampler FM records. A damaged part throws the map reader's message.
    void ReadSampleMap(TInOut& stream, int32_t version);
    // Tape decks: the tape part of the module record (storage mode, length, a file of its own).
    void WriteTapePart(TInOut& stream);
    void ReadTapePart(TInOut& stream, int32_t version);
    // Delays and the Scope: the delay buffer is made when missing and follows the memory's voice
    // count (failing that the module is muted), then the voice states are bound to its rings and,
    // when asked, the routine is chosen again.
    void UpdateDelayVoiceStates(bool updateRoutine);
    // Multi-Tap Delay: binds every voice's record to its ring of the current delay buffer (ring
    // length, ring, write position kept inside the ring, longest delay) and, when asked, has the
    // routine chosen again.
    void UpdateMultiTapBuffers(bool updateRoutine);
    // Whether the type keeps its recent input in a delay buffer (Scope, 340 to 344).
    bool HasDelayMemory() const;
    // A delay buffer for the voices from the engine, of the module's buffer-size setting (null
    // without an engine or memory; a failure while the rings are made passes on).
    IDelayBuffer* MakeDelayBuffer(int32_t voices);
    // MakeDelayBuffer; when the engine makes none (or the rings fail) the module reports it and is
    // muted.
    IDelayBuffer* MakeDelayBufferOrMute(int32_t voices);
    // The voice (from 1) whose ring the delay buffer saves; 0 without a buffer. The setter changes
    // it only to a voice the buffer has.
    int32_t GetDelaySaveVoice() const;
    void SetDelaySaveVoice(int32_t voice);
    void UpdateTapeDeckState(bool keepState);
    // Tape decks: the deck stops recording, drops its disk job and forgets its positions before
    // its tape changes; afterwards it binds to the tape again.
    void ReleaseTapeState();
    void RebindTapeState();
    // Binds the deck to its tape under a block hold (taking the tape and its mode anew when asked)
    // and gives the module's file name the tape's.
    void BindTapeState(bool takeTape);
    void GetPlayMarkers(float& first, float& second) const;

    // --- Sending ---

    // Stores v (voice 0 when polyphonic) in output slot `slot` and sends it to every voice of every
    // target of list `list`; nothing for a module without outputs.
    void SetOutputAndSend(int list, int slot, float value);

    // --- Creation and insertion ---

    // A complete new module of the type for this structure, not yet among its children: ports,
    // value sources (numbered by the ensemble), voice memory, set-up from the type data; null when
    // the structure holds 128 children. Type 21 becomes a Fader named "Knob".
    TSModul* CreateModule(int32_t type);
    // A new module filled from a module file by the ensemble document's loader (ModuleTreeIO); null
    // when the structure is full or the file cannot be read, and nothing is left behind then.
    TSModul* CreateChildFromFile(IFileName& file);
    // The two halves of inserting a module into this structure. PrepareChild gives the child what
    // it still lacks (voice memory, value sources, grain curves), enters it with its instrument and
    // makes it the pending child, or clears the pending child when the structure is full.
    // InsertPendingChild puts the pending child into the next slot and answers it; null without one.
    void PrepareChild(TSModul* child);
    TSModul* InsertPendingChild();
    // PrepareChild, then InsertPendingChild when the structure took the child; null when full.
    TSModul* InsertIntoParent(TSModul* child);
    // CreateModule and, when it made a module, SetupViews(placement) on it.
    TSModul* NewModule(int32_t type, int placement);
    // Grain Cloud (225) and Cloud Delay (344): the grain settings record is made when missing and
    // reset; nothing for other types.
    void ResetGrainCurves();
    // The port-group minimum: n limited to 1 .. the definition's maximum number of port groups;
    // answers the stored value.
    int32_t SetGrowMin(int32_t n);

    // --- Conversion of structures of older files (TSModul_Conversion.cpp) ---

    // A new module of the type in this structure, put among its children and shown at once,
    // outside the undo history; null when it cannot be made or the structure is full.
    TSModul* CreateChildDirectly(int32_t type);
    // This module's signal passes on through a new Step Filter beside it that takes over the
    // connections of its first output.
    void ReplaceWithModuleType418();
    // A new Value module takes over the connections of this module's first output; a module with
    // one input is replaced by it (the Value module takes that input's source and the box).
    void ReplaceWithModuleType415();

    // --- Port blocks and port lists (TSModul_PortBlocks.cpp) ---
    //
    // A growing module gains and loses ports in blocks, one repetition of its definition's block
    // template each. The answers are 1 done, 0 refused with nothing changed.

    // Adds one block of `inputs` inputs at input index firstInput and `outputs` outputs at output
    // index firstOutput through a PortBlockCreateCommand of the ensemble's history (at once without
    // an ensemble). 0 when a side would hold more than 40 ports, or for a type without growing
    // blocks.
    int AddPortBlock(int firstInput, int inputs, int firstOutput, int outputs);
    // Removes the block that holds the input (output) at the index, when the side grows.
    int RemoveInBlock(int index, bool asCommand);
    int RemoveOutBlock(int index, bool asCommand);
    // The same for a port of this module given by pointer; only an input without source (an output
    // without connections) qualifies.
    int RemoveUnusedInPort(TInPort* input, bool asCommand);
    int RemoveUnusedOutPort(TOutPort* output, bool asCommand);
    // The block rule: not among the fixed ports, not at the minimum block count, every port of the
    // block (of both sides where the blocks go together) unconnected. As command through a
    // PortBlockDeleteCommand of the history, else at once without history.
    int RemovePortBlock(int index, bool asCommand, bool inputs);
    // The list operations of the block commands: the ports take positions p .. p + c - 1 (0 when the
    // side would pass 40 ports or its array), or leave them into `ports` (0 unless the side grows
    // and the ports are unconnected). A Switch keeps the input it selects.
    int InsertInPorts(TInPort** ports, int count, int position);
    int InsertOutPorts(TOutPort** ports, int count, int position);
    int RemoveInPorts(TInPort** ports, int count, int position);
    int RemoveOutPorts(TOutPort** ports, int count, int position);
    // Keeps a list control's position and its stored snapshot positions on their entries after
    // entry `index` was inserted into (removed from) the list, which holds `count` entries now;
    // `position` is the position noted before the change. With send the new position is sent.
    void RemapListValues(int position, int index, int count, bool inserted, bool send);
    // Adds or removes blocks (through the history) until the module holds mNumPortGroups groups;
    // connected blocks stay.
    void ApplyGrowMin();
    // The name the growing-block page calls it by.
    void ApplyGrowMinimum() { ApplyGrowMin(); }
    // The least number of port groups of a growing module.
    int32_t GetGrowMinimum() const { return mNumPortGroups; }

    // --- Structure edits ---

    // Reads a macro or instrument from a structure file as a new child and shows it; null when the
    // structure is full or the file cannot be read.
    TSModul* InsertStructureFile(IFileName& file, int placement);
    // Places a new module's structure box and panel views (placement 1 to 4); a view hook.
    void SetupViews(int placement);
    // Deletes a child at once, without history, with everything that hangs on it. Answers 1 when
    // the child was deleted, 0 when it is no child of this structure.
    int RemoveChild(int index, TSModul* child);
    // Takes a child out of this structure: its monitoring, its wires, its own children, its slot
    // (the stored source indices of the later children follow), its instrument's lists and its
    // voice memory (handed to the ensemble for later release). The child object stays its caller's.
    void DetachChild(TSModul* child);
    // Write the selected children, the listed children, or this module with its whole tree into the
    // stream through the ensemble document's writer (ModuleTreeIO); nothing without one.
    void CopySelection(TInOut& stream);
    void CopyList(TInOut& stream, const std::vector<TSModul*>& list);
    void CopyWhole(TInOut& stream);
    // Reads one module from the clipboard as a new child, appended without a command. A full
    // structure shows message 20040 and takes nothing; null then, and when nothing could be read.
    TSModul* NewModuleFromClipboard(MemoryFile& clipboard);
    // Replaces every old 2x2 switch (type 523) of the tree below this structure by a macro of two
    // joined Switches with its wires, names, values and panel places; not part of the history.
    void ConvertSwitch2x2Modules();
    // Reads the selection that a copy wrote into the stream (rewound by the caller) into this
    // structure as new children, as the history's step "Paste": port terminals, wires, Send and
    // Receive terminals; the new modules are placed 4 pixels further for every paste since the last
    // copy and selected. interactive: a user's paste (port groups recounted). A full structure is
    // refused with a message; a damaged stream leaves the structure as it was and throws.
    void Paste(TInOut& stream, int interactive);
    // The wires of this structure from the source indices its children's inputs hold.
    void ConnectChildWires(bool recordCommands) { ConnectLoadedWires(recordCommands); }
    // Copies the listed children (the selected ones without a list) next to themselves as the
    // history's step "Duplicate", fed by the same outside sources.
    void Duplicate(const std::vector<TSModul*>* list = nullptr);

    // --- Module-tree records (ModuleTreeStream.h) ---

    // Writes this module's record (mode as in WriteModuleTree; the selection renumbers indices).
    void WriteRecord(TInOut& stream, TreeWriteMode mode, const SelectionTable* selection);
    // Reads one module record into this freshly constructed module; with recordCommands every
    // created object is recorded in the ensemble's history.
    void ReadRecord(TInOut& stream, bool recordCommands);
    // Reads this module's record, its ports and its children, recursively. fileLoad: read from a
    // file (not the clipboard); renumber with the two offsets shifts the index word of the In and
    // Out terminals read directly below this module.
    void ReadModuleTree(TInOut& stream, bool fileLoad, bool recordCommands, bool renumber, int inOffset,
                        int outOffset);
    // The wire pass over this structure after its tree was read.
    void ConnectLoadedWires(bool recordCommands);
    // Sets the grow minimum of a growing module from its port counts; drops unused trailing blocks.
    void RecountPortGroups();

    // --- Records of older versions ---

    // Whether a record of version 312 or older of the type is read: not for instruments, macros
    // and types with a panel control, whose older parts are not read.
    static bool ReadsOldRecordOf(int32_t type);
    // The flag word of a record of version 312 or older in the current layout.
    static uint32_t ConvertOldFlagWord(uint32_t word);
    // Records before version 317: the value-source fields that stand in the record before the type
    // data. fromOldPair053 tells a module whose record named its type by the pair (0, 53).
    void ReadInlineSourceFields(TInOut& stream, int32_t version, bool fromOldPair053);
    // Passes the value (the step size of an older record) to the module's value source, then
    // recomputes the module's derived values and tells its views.
    static void SetSourceParameter(TSModul& module, double value);
    // The conversions of an older record once its fields are read (modes, always-active, sizes of
    // panel meters and lamps).
    void ConvertOldRecord(int32_t version);
    // An older output module (type 501 before version 313): the sources (child, output) named by
    // its two extra input records, -1 when not connected; its structure gives them to a Master
    // Tune/Level module it creates after reading its children.
    int32_t mOldMasterSources[2][2] = {{-1, -1}, {-1, -1}};

    // Turns this module into the ensemble's top module: type 9, named "Ensemble", with a new
    // instrument on MIDI channels 1 and a value source.
    void CreateEnsembleRoot();
    // The lamp and picture controls read their first input (false without one); a changed position
    // is stored in the value source.
    bool ReadLampInput(float& value);
    bool ReadBitmapInput(float& value, float maximum);
    bool ReadRgbInputs(float& red, float& green, float& blue);
    // The two-colour lamp reads the first two output values of its voice memory (voice 0); false
    // when the memory has no such pair.
    bool ReadLampState(float& first, float& second) const;
    // What the lamp and meter views show on each tick of the UI timer. Lamp and Meter: the value at
    // the input, as ReadLampInput reads it (the value is left as it was without voice memory).
    void FetchMeterValue(float& value);
    // Level Lamp and Level Meter: the highest power (the input squared) that the level routine has
    // gathered since the previous fetch, which starts it again at 0; the value is left as it was
    // without the routine's record.
    void FetchLevel(float& value);
    // RGB Lamp: the three input values (each left as it was without voice memory).
    void FetchRGBValues(float& red, float& green, float& blue);
    // The lamps' "Continuous" word: non-zero blends between the colours, 0 switches.
    int32_t GetContinuousMode() const;

    // --- Module-tree actions of the structure editor (TSModul_TreeActions.cpp) ---
    // Selection, names, views and windows as the structure windows, the menus and the browser
    // share them. UI thread only; none is undoable by itself.

    // Marks the module selected (when it is not): its box and panel views are laid out again and
    // told (256), the browser hears of it and its instrument becomes the current one. Then, in
    // either case, every wire of the module in its parent's structure is selected.
    void Select();
    // Clears the selected mark (when set): the box leaves the selected layer, box and panel views
    // are told (256), the browser hears of it. The second mark is cleared. Then the module's wires
    // are deselected (a wire stays selected while the module at its other end is selected).
    void Deselect();
    // Deselect on every module below this one.
    void DeselectChildren();
    // Deselect on this module and every module below it.
    void DeselectAll();
    // The only selected module of the tree from this module down; null for none or several.
    TSModul* GetSingleSelectedModule();
    // The instrument of every selected module of the tree from this module down; the module's own
    // instrument when none is selected; null when the selected modules lie in several instruments.
    TInstr* GetSelectionInstrument();
    // The name becomes the text (nothing when equal). A Constant takes the text as its value when
    // it reads as a number; an In Port (Out Port) terminal renames its parent's input (output) of
    // its index.
    void SetName(const TStr& name);
    // The info text becomes the text (nothing when equal). A terminal hands it to its parent's
    // port; a Text control's panel views are told (2).
    void SetInfo(const TStr& info);
    // The module's controls shown on both panels and its box made in the parent's open window.
    void ShowViews();
    // The module's controls hidden on both panels and its box removed.
    void HideViews();
    // Bit 0 of the mask: panel A's visibility; bit 1: panel B's. Nothing without control data.
    void SetPanelVisibility(int32_t mask, bool visible);
    // An instrument or macro opens its structure window (slot), any other module shows its
    // properties (show).
    void OpenDefault(bool show, int32_t slot);
    // Audio In and Audio Out open the audio and MIDI settings; other modules become the object of
    // the properties window.
    void ShowProperties(bool show);
    // The panel windows of this module and every module below come to the top.
    void BringPanelsToFront() { PanelsToFront(); }
    // Protected: every instrument of the tree locks its panel. Not protected: every instrument's
    // panel views refresh (its own lock stays).
    void ApplyEnsembleProtection(bool isProtected);
    // The nine window records of the current bank back to their defaults (instrument panels and
    // structure windows).
    void InitWindowProperties();
    // --- Arrangement of trees read from old files (TSModul_Arrange.cpp) ---
    // Files of version 312 and older stored panel positions relative to the panel window and the
    // structure boxes anywhere; the pass rewrites them to the layout of later files. Nothing of it
    // enters the undo history.

    // The highest file version that the pass is for.
    static constexpr int32_t kLastUnarrangedVersion = 312;
    // The whole pass on this module and everything below it (ensemble: the ensemble's top module
    // after an ensemble file; nested: a call for a child).
    void ArrangeAfterLoad(bool ensemble, bool nested);
    // ArrangeAfterLoad (ensemble, not nested) when the module was read from a file of version 312 or
    // older; a module made in the program or read from a later file is left as it is. The loaders
    // call it on the module they read.
    void ArrangeIfReadFromOldFile(bool ensemble);
    // One panel's pass over this module and the modules below, positions made relative to origin.
    void ArrangePanelA(TPoint origin);
    void ArrangePanelB(TPoint origin);
    // Adds the correction of the control's kind and laid-out widths to a stored position on the
    // panel (1 A, 2 B).
    void CorrectPanelPosition(TPoint& position, int32_t panel);
    // Moves the visible child boxes so that their smallest left and top edges become 8 (the
    // structures below first).
    void ShiftStructureToOrigin();
    // Whether a control of the module (a macro: of a module below it) is shown on the panel.
    bool HasVisibleControlOnPanel(int32_t panel) const;
    // An instrument or macro with controls on one panel only copies them to the other panel.
    void EqualizePanels();
    // With automatic panel layout on: every instrument on panel B gets its cell (column in its row,
    // row) from its position.
    void AssignLayoutCells();

    // --- Queries and actions of the views (TSModul_ViewQueries.cpp) ---

    // The module's structure view data (the box and, for instruments and macros, the structure
    // window's records); null while the module has none.
    ModViewData* GetModViewData() const { return mpModViewData; }
    // The enabled tests of the tape commands. Tape decks: A, the tape is there and the deck has no
    // job running (it does not record, its disk stream is idle); B, and the tape holds data; C, and
    // the tape can write itself over its own file (memory mode, a file name, data). Other types: A,
    // B and C all answer whether sample data is present (a sampler's map is not empty).
    bool CanEditTapeA() const;
    bool CanEditTapeB() const;
    // Whether the module holds audio: a tape deck whose tape holds data, a sampler whose map is not
    // empty.
    bool HasSampleData() const;
    bool CanEditTapeC() const;
    // What the waveform displays show of a sample player or tape deck, in samples (frames): the
    // loop start and end (false, both 0, when the module has no loop), the playback position and
    // the recording position (-1 when the module has none).
    bool GetLoopRange(float& start, float& end) const;
    float GetReadPosition() const;
    float GetWritePosition() const;
    // Tape decks: the tape writes its data over its own file (a failure is shown), then the
    // module's views are refreshed. Nothing unless CanEditTapeC; false then.
    bool CallDeckSlot5();
    // The module becomes the object of the properties window, shown with show (the controller's
    // SelectObject); nothing without a controller.
    void SelectAsObject(bool show);
    // Multi Picture: the frame, 0 to highest, that the value selects (the value's nearest of the
    // highest + 1 frames, the first at 0.0 and the last at 1.0); 0 for a highest frame below 1,
    // without a value source or for a value that is no number.
    void GetPictureFrame(int32_t& frame, int32_t highest) const;
    // The position a step from the current one gives on the first (second) value source, not
    // applied; 0 without that value source.
    int32_t StepPosition(int32_t step) const;
    int32_t StepPosition2(int32_t step) const;
    // Cloud Delay: the delay of the last grain as a fraction of the ring (0 the newest frame, 1
    // the oldest), read from the voice the graph shows; 0.0 for other modules, without voice
    // memory or without a ring.
    float GetPlayPosition() const;
    // Cloud Delay: where the last grain ends (its delay less its span, limited to 0 to 1) and its
    // span, both as fractions of the ring; 0.0 and 0.0 otherwise.
    void GetPlayRange(float& end, float& span) const;
    // Set by the panel views on every notification of the module, taken by a graph view when it
    // computes its curve again.
    void SetGraphStale() { mGraphStale = true; }
    bool TakeGraphStale() { return std::exchange(mGraphStale, false); }
    bool IsGraphStale() const { return mGraphStale; }

    // --- Voice spreaders: walks of the processing update ---

    // CheckVoiceSpreader on the first output of every Voice Spreader of the tree.
    void CheckVoiceSpreaders();
    // UpdateConnections on every output of the tree.
    void UpdateOutputConnections();
    // Deletes the inactive Voice Spreaders of the tree that lost their input or all their outputs.
    void RemoveUnusedVoiceSpreaders();

    // --- Panel control values and properties ---

    // Sets the value of a 7-bit position (see the source); 0 without memory or value source.
    int SetControlStep(int32_t position, bool rebuild, bool force);
    void SetControlStep2(int32_t position);
    // Sends a value that the value source holds but has not applied yet; answers whether a value
    // was sent.
    bool ResendSourceValues();
    // ResendSourceValues for every selected module of the tree.
    void ResendSourceValuesInTree();

    // --- Panel trees ---

    // The first instrument module below this one (walking into macros and instruments); null.
    TSModul* FindFirstChildInstrument() const;
    // Appends every instrument module of the tree from this one down whose panel-B record is
    // visible, the module before its children.
    void CollectInstrumentModules(std::vector<TSModul*>& list);
    // Shows or hides every panel control of the structure below this module (into macros; the
    // instrument modules inside and their trees are left alone when skipInstruments is set) on the
    // panels of the selector, each through one "Set Control Visibility" step on the ensemble's undo
    // manager. The caller makes the steps one group.
    void SetAllControlsVisible(bool visible, int32_t selector, bool skipInstruments);
    void SetSnapIsolate(bool isolate);
    bool GetSnapIsolate() const;
    void SetButtonMode(int32_t mode);
    int32_t GetButtonMode() const { return mButtonMode; }
    // Property accessors of the properties pages; the setters refresh the derived values and the
    // panel views unless noted. Suffix 2: the second value source.
    void SetRangeMax(float value);
    float GetRangeMax() const;
    void SetRangeMin(float value);
    float GetRangeMin() const;
    void SetRangeMax2(float value);
    float GetRangeMax2() const;
    void SetRangeMin2(float value);
    float GetRangeMin2() const;
    void SetMouseResolution(int32_t value);
    int32_t GetMouseResolution() const;
    void SetMouseResolution2(int32_t value);
    int32_t GetMouseResolution2() const;
    void SetNumSteps(int32_t value);
    int32_t GetNumSteps() const;
    void SetNumSteps2(int32_t value);
    int32_t GetNumSteps2() const;
    void SetStepSize(double value);
    double GetStepSize() const;
    void SetStepSize2(double value);
    double GetStepSize2() const;
    // No derived-value refresh.
    void SetDefaultValue(float value);
    float GetDefaultValue() const;
    void SetDefaultValue2(float value);
    float GetDefaultValue2() const;
    // MIDI limits: upper 1..127, lower 0..126, the upper always above the lower; no refresh.
    void SetMidiUpperLimit(int32_t value);
    int32_t GetMidiUpperLimit() const;
    void SetMidiLowerLimit(int32_t value);
    int32_t GetMidiLowerLimit() const;
    // Switch and List: the displayed default d (0 none, 1 .. entries) stored as entries - d + 1.
    void SetDefaultEntry(int32_t entry);
    int32_t GetDefaultEntry() const;
    // Getters of the views and the automation pages.
    int32_t GetDisplayValue() const;
    int32_t GetDisplayValue2() const;
    float GetModuleValue2() const;
    float GetOutputValue() const;
    // The value a panel control's value box shows: the first value source's output (range units);
    // 0.0 without one.
    float GetControlValue() const;
    // The value a panel display shows: 0.0 without voice memory or value source; Fader, Button,
    // List, XY and Multi Picture the value source's current value; Mtr and Lvl the stored level
    // (output 1, voice 0; 0.0 without output storage); 0.0 for every other type.
    float GetDisplayLevel() const;
    int32_t GetAutomationId() const;
    bool GetAutomationDisabled() const;
    bool GetSoftTakeover() const;
    bool GetRandIsolate() const;
    // The names the properties pages bind their fields to. The step size is set through the
    // range: 0 or less gives 127 steps, a size beyond the range one step.
    void SetRangeStep(float value) { SetStepSize(static_cast<double>(value)); }
    // A Button's default position: 1 on (its on value), 0 off.
    int32_t GetDefaultOn() const { return GetButtonOffFlag() ? 1 : 0; }
    void SetDefaultOn(int32_t on) { SetButtonOffFlag(on != 0); }
    // Switch and List: the default entry as the page shows it (0 none, 1 .. entries).
    int32_t GetSwitchDefault() const { return GetDefaultEntry(); }
    void SetSwitchDefault(int32_t entry) { SetDefaultEntry(entry); }
    int32_t GetEnableSwitchOff() const { return GetSwitchOption(); }
    void SetEnableSwitchOff(int32_t value) { SetSwitchOption(value); }
    // The snapshot id as the page shows it (the stored id minus 10000); a number another module of
    // the instrument holds, or one past the last, leaves the id as it is.
    int32_t GetSnapId() const { return GetSnapIdNumber(); }
    void SetSnapId(int32_t number) { AssignSnapshotId(number); }
    // Grain Cloud and Cloud Delay: attack and decay sharpness, the overlap (1 to 128).
    int32_t GetGrainAttack() const { return GetGrainCurveA(); }
    void SetGrainAttack(int32_t value) { SetGrainCurveA(value); }
    int32_t GetGrainDecay() const { return GetGrainCurveB(); }
    void SetGrainDecay(int32_t value) { SetGrainCurveB(value); }
    int32_t GetGrainOverlap() const { return GetGrainResolution(); }
    void SetGrainOverlap(int32_t value) { SetGrainResolution(value); }
    // What the properties pages show of a panel control's remote input and MIDI options, of a
    // sampler's quality (mode bits 0 and 1) and of the grain switches (0 without grain settings).
    bool IsRemoteOn() const { return (mFlags0 & kF0Remote) != 0; }
    int32_t GetRemoteType() const { return (mFlags0 & kF0RemoteTypeMask) >> 6; }
    bool IsIncremental() const { return (mFlags2 & kF2Incremental) != 0; }
    bool IsRemoteToMidi() const { return (mFlags2 & kF2RemoteToMidi) != 0; }
    bool IsPanelToMidi() const { return (mFlags1 & kF1PanelToMidi) != 0; }
    int32_t GetInterpolType() const { return GetMode(); }
    int32_t GetGrainCorrection() const;
    int32_t GetPJStatic() const;
    // The value source's event-thru word (0: events pass through); 1 without a value source.
    int32_t GetEventThru() const;

    // --- Snapshots over the tree (TSModul_Snapshots.cpp) ---
    //
    // Walks that carry one snapshot action through the structure below this module. Unless noted
    // they handle the module itself, then its children in order, and do not enter instruments
    // below (their snapshots are their own).

    // Gives the control the id n + 10000; answers the control that holds that id already (nothing
    // changes then), 0 for n above 2147473647.
    TSModul* AssignSnapshotId(int32_t number);
    // Panel controls whose id another control of the instrument holds draw a new id.
    void RenumberSnapshotIds();
    // The module of the instrument's structure whose stored id is the id.
    TSModul* FindBySnapshotId(int32_t id) { return FindBySnapId(id); }
    void StoreSnapRecursive(int32_t slot);
    void DeleteSnapRecursive(int32_t bank, int32_t slot);
    void CopyValueToSnapRecursive(int32_t slot);
    void CopySnapRecursive(int32_t sourceBank, int32_t sourceSlot, int32_t targetBank, int32_t targetSlot);
    // The child instruments store with their parent (mode 0: into their current slot, 1: after
    // their last used slot, 2: the given slot) and note the parent-recall entry.
    void StoreWithChildRecalls(int32_t bank, int32_t slot, const TStr& name, bool undoable, int32_t mode);
    void ParentRecallRecursive(int32_t parentBank, int32_t parentSlot, int32_t bank, int32_t slot);
    void RecallChildSnapshots(int32_t bank, int32_t slot);
    void ReapplyChildSnapshots();
    void SetMorphSourceARecursive(int32_t bank, int32_t slot, bool apply);
    void SetMorphSourceBRecursive(int32_t bank, int32_t slot, bool apply);
    void SetMorphPositionRecursive(float position, bool noGlide);
    void RandomizeRecursive();
    void RandomizeInMorphRangeRecursive();
    void JumpToMorphEndRecursive(bool endA);
    void SetRandomAmountRecursive(int32_t amount);
    void AddSnapshotArrayRecursive(int32_t bank, bool undoable);
    void DeleteSnapshotArrayRecursive(int32_t bank, bool undoable);
    void SelectSnapshotArrayRecursive(int32_t bank, bool undoable);
    // The direct store of the current values into the slot of every candidate's current array
    // (Snapshot modules are not stored).
    void CaptureValues(int32_t slot);
    // The parent-recall entries of every child instrument move with a copied snapshot.
    void CopyParentRecalls(int32_t sourceBank, int32_t sourceSlot, int32_t targetBank, int32_t targetSlot);

    // The names the instrument's operations use for the walks above.
    void StoreSnapValues(int32_t slot) { StoreSnapRecursive(slot); }
    void DeleteSnapValues(int32_t bank, int32_t slot) { DeleteSnapRecursive(bank, slot); }
    void CopySnapValues(int32_t sourceBank, int32_t sourceSlot, int32_t targetBank, int32_t targetSlot) {
        CopySnapRecursive(sourceBank, sourceSlot, targetBank, targetSlot);
    }
    void StoreParentRecalls(int32_t bank, int32_t slot, const TStr& name, bool undoable, int32_t mode) {
        StoreWithChildRecalls(bank, slot, name, undoable, mode);
    }
    void SetSnapArrayRecursive(int32_t bank, bool undoable) { AddSnapshotArrayRecursive(bank, undoable); }
    void DeleteSnapArrayRecursive(int32_t bank, bool undoable) {
        DeleteSnapshotArrayRecursive(bank, undoable);
    }
    void SelectSnapArrayRecursive(int32_t bank, bool undoable) {
        SelectSnapshotArrayRecursive(bank, undoable);
    }
    void ParentSetMorphSourceA(int32_t bank, int32_t slot, bool apply) {
        SetMorphSourceARecursive(bank, slot, apply);
    }
    void ParentSetMorphSourceB(int32_t bank, int32_t slot, bool apply) {
        SetMorphSourceBRecursive(bank, slot, apply);
    }
    void ParentSetMorphPosition(float position, bool noGlide) {
        SetMorphPositionRecursive(position, noGlide);
    }
    void ParentJumpToMorphEnd(bool endA) { JumpToMorphEndRecursive(endA); }
    void ParentRandomize() { RandomizeRecursive(); }
    void ParentRandomizeInMorphRange() { RandomizeInMorphRangeRecursive(); }
    void ParentSetRandomAmount(int32_t amount) { SetRandomAmountRecursive(amount); }

    // --- Tables (Audio Table, Event Table) ---

    // With a table: the size outputs sent again, the value source takes the table's value range,
    // and with `chooseRoutine` the audio controller chooses the module's routine again. Nothing for
    // other types.
    void UpdateTableModule(bool chooseRoutine);
    // The table's unit factors stored in the table; the sizes in those units sent on "DX" and
    // "DY" (slots and lists 0 and 1).
    void UpdateTableSizes();
    // The table's outputs sent again after its values were replaced.
    void ResendTableOutput();
    // Gives the module another table (null: none): the former one lets it go, the new one
    // registers it, with the updating flag on around the change.
    void SetTable(TRealArray* table);

    // --- Derived values ---

    // Recomputes the output values that come from settings (panel values, the instrument, the
    // audio controller) and sends them on the module's connection lists; nothing for other types.
    void UpdateDerivedValues();
    // Whether the module's type recomputes values from its settings when run-time values are
    // refreshed.
    bool HasDerivedValues() const { return IsDerivedValueType(mType); }

    // --- Fields ---

    TEnsemble* mpEnsemble;
    TInstr* mpInstr = nullptr;
    TSModul* mpParent;
    TModuleMem* mpMem = nullptr;
    TSrcVar* mpSrcVar = nullptr;
    TSrcVar* mpSrcVar2 = nullptr;
    TInPort** mppInPort = nullptr;
    TOutPort** mppOutPort = nullptr;
    TSModul** mppChild = nullptr;
    int32_t mTerminalIndex = 0;
    int32_t mNumInPorts = 0;
    int32_t mNumOutPorts = 0;
    int32_t mNumChildren = 0;
    int32_t mSelected = 0;
    int32_t mAlwaysActive = 0;
    // The entry last played: written by the audio thread, read by the interface thread.
    std::atomic<TAudioFileMapEntry*> mpSampleEntry{nullptr};
    int32_t mViewParamsChanged = 0;
    TRealArray* mpTable = nullptr;
    uint8_t* mpRampTable = nullptr;
    float mRampRate = 0.0f;
    TCtrlViewParams* mpCtrlViewParams = nullptr;
    TXYViewParams* mpXYViewParams = nullptr;
    TWaveformViewParams* mpWaveformViewParams = nullptr;
    TArrayViewParams* mpArrayViewParams = nullptr;
    TArrayModParams* mpArrayParams = nullptr;
    TBitmapCtrlViewParams* mpBitmapViewParams = nullptr;
    int32_t mSyncClockParam1 = 0;
    int32_t mSyncClockParam2 = 0;
    TStr mName;
    TStr mInfo;
    EPtr<IFileName> mFileName;
    IDelayBuffer* mpBuffer = nullptr;
    TAudioFileMap* mpSampleMap = nullptr;
    SharedBmp* mpPicture = nullptr;
    TRecordBuffer* mpRecordBuffer = nullptr;
    TFloatBuf* mpDeckBuf1 = nullptr;
    TFloatBuf* mpDeckBuf2 = nullptr;
    THDStreaming* mpDeckStream = nullptr;
    GrainSettings* mpVoiceAux = nullptr;
    uint8_t mFlags0 = kF0Inactive | kF0InactiveCandidate;
    uint8_t mFlags1 = 1 | kF1Variant;
    uint8_t mFlags2 = 0;
    int32_t mSavedMode = 0;
    uint8_t mBusy = 0;
    // Set from SuspendForSampleLoad to EndSampleLoad: the event routines of the sampler family
    // leave the map and its samples alone while they change (read on the audio thread).
    std::atomic<bool> mSamplesSuspended{false};
    float mCpuLoad = 0.0f;
    TSModul* mpPendingChild = nullptr;
    ModViewData* mpModViewData = nullptr;
    // The panel-control holder of a type with a panel-control kind (owned).
    ICtrlData* mpCtrlData = nullptr;
    int32_t mButtonMode = 0;
    int32_t mType = MT_Macro;
    int32_t mFileVersion = 0;
    int32_t mActivityMarkUp = 0;
    int32_t mActivityMarkDown = 0;
    int32_t mSignalKind = kSignalOpen;
    // Scratch of the processing order: the routine not yet placed, its record, the visited mark.
    AudioRoutine mSortRoutine = nullptr;
    TModuleMem* mpSortRecord = nullptr;
    int32_t mSortVisited = 0;
    int32_t mSnapId = -1;
    int32_t mModuleNumber = 0;
    TStr mSendName;
    int32_t mNumPortGroups = 0;
    // The module option of the module record (shown on the function pages of structures).
    int32_t mModuleOption = 0;
    // The input port, child and output port counts of the record read last (ReadRecord), which the
    // tree reader reads the ports and children by.
    int32_t mStoredInPorts = 0;
    int32_t mStoredChildren = 0;
    int32_t mStoredOutPorts = 0;
    uint8_t mEventLoops = 1;
    uint8_t mEventLoopHit = 0;
    uint8_t mInEventDispatch = 0;
    // The MIDI side that the MIDI routines read and write besides the value source's limits
    // (TSrcVar::mMidiLow, mMidiHigh): the step size (0: one MIDI step) and the last received
    // value; the voice memory holds a copy (CopyMidiValuesToRecord).
    double mMidiStep = 0.0;
    float mMidiLastValue = 0.0f;
    // The hand-over record of a rebuilt voice memory, until the hand-over; the ensemble's
    // deferred-release list owns it.
    PendingMemoryRelease* mpPendingMemory = nullptr;

    // Lengths of the port arrays.
    int32_t mInPortCapacity = 0;
    int32_t mOutPortCapacity = 0;
    // The panel update codes requested and not yet passed on (RequestPanelRefresh).
    std::atomic<int32_t> mPanelRefresh{0};
    // A route selection requested on the audio thread (SelectRouteOfPosition).
    std::atomic<int32_t> mRoutePending{0};
    std::atomic<bool> mTraceRedrawPending{false};
    // The graph views' curve is to be computed again (UI thread).
    bool mGraphStale = false;

private:
    void ReadPorts(TInOut& in, int32_t count, bool inputs);
};

// "%d.%d.%d" of n / 100, (n / 10) mod 10 and n mod 10: 410 gives "4.1.0".
TStr VersionText(int32_t n);
// The default name of the module's type (its type record's name); empty without a record.
TStr DefaultModuleName(const TSModul& module);
// Grain Cloud Delay: the "Save Audio File" dialog over the audio file types; when confirmed the
// module's delay buffer writes the ring of its save voice to the chosen file. False for other
// types, without a buffer and when cancelled.
bool SaveAudioFileAs(TSModul& module);
