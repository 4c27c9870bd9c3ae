// TEnsemble: the open ensemble document. One object per running controller, kept for the whole life
// of the application: opening another ensemble empties it (Clear) and reads the file into it.
//
// It owns what belongs to one ensemble and is not a module: the top structure (the ensemble root,
// whose children are the instruments and macros), the heap of the modules' voice memory, the undo
// manager, the audio controller, the OSC port manager and the communication object with the gliding
// list, the structure clipboard, the decks, the MIDI channel listener tables, and the lists of
// objects whose release waits until the audio thread no longer uses them.
//
// A 40 ms timer drives its work on the UI thread (OnTimer): processing updates requested with
// SetModified, the panel updates that event routines request, the report of event loops found by
// event routines, and the decks' status.
//
// An ensemble made without a controller (the default constructor) has no top structure of its own
// and starts no timer: the module model's tests build their trees in it and own them.
#pragma once

#include "AkaiImportState.h"
#include "PendingRelease.h"
#include "TInPort.h"
#include "TAudioFileBuf.h"
#include "TTableList.h"
#include "ToolWindowProperties.h"
#include "UndoManager.h"

#include "THeap.h"
#include "TInOut.h"

#include "Files/FileName_GP.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TEnsCom;
class IAudioProcessing;
class TEnsembleTimer;
class TInstr;
class TOSCPortManager;
class TOutPort;
class TRealArray;
class IAudioBuf;
class TSModul;
class TStr;
class TSrcVar;
class DocumentObserver;

namespace QX::KGL {
class ManagerContainer;
} // namespace QX::KGL
struct TParameterInfo;

// One instrument's range of host parameter indices: the range starts at `first` (equal to the
// instrument's base automation id) and holds the instrument's max automation parameters.
struct AutomationIdRange {
    int32_t first = -1;
    TInstr* instrument = nullptr; // not owned
};

// An input of an old file that listed several sources, resolved after loading.
struct TMultiSourceRecord {
    TInPort* port = nullptr;
    std::vector<TSourceIndex> sources;
};

// The player or recorder deck as the ensemble sees it: owned, asked every third timer tick to
// refresh the status it shows, and carried by the ensemble files (its file and loop switch).
class IDeckStatus {
public:
    virtual ~IDeckStatus() = default;
    virtual void RefreshStatus() = 0;
    // Full path of the deck's file; empty when it holds none.
    virtual TStr GetFileName() const;
    // A file named by an ensemble file, looked for also beside the ensemble's own file.
    virtual void SetFileFromEnsemble(const QX::GP::FileName& /*file*/,
                                     const QX::GP::FileName& /*ensembleFile*/) {}
    virtual void SetLoop(bool /*loop*/) {}
};

struct EnsembleOldInstrument;

class TEnsemble : public IUndoListener {
public:
    static constexpr int32_t kTimerInterval = 40;
    static constexpr int32_t kDefaultSampleRate = 44100;
    static constexpr int32_t kDefaultUndoLimit = 20;
    static constexpr int32_t kMidiChannels = 16;
    // Instruments one channel passes MIDI to.
    static constexpr int32_t kMaxChannelListeners = 31;
    static constexpr int32_t kMaxOutputPorts = 32;
    static constexpr int32_t kPanelValues = 128;
    // The structure clipboard's first block and growth step.
    static constexpr int32_t kClipboardBlock = 1048576;
    // Event code of the application timer.
    static constexpr int32_t kTimerEvent = 2;

    // An ensemble without controller and without top structure; no timer, no settings.
    TEnsemble();
    // The ensemble of a controller (its observer, which it attaches itself to): builds everything,
    // with an empty ensemble root as the top structure; reads "QWERTYMidi" and "UndoMax"; starts
    // the timer unless in batch mode.
    explicit TEnsemble(DocumentObserver* observer);
    TEnsemble(const TEnsemble&) = delete;
    TEnsemble& operator=(const TEnsemble&) = delete;
    // Shutdown, then the members.
    virtual ~TEnsemble();

    // --- Shared static buffers (TEnsemble.cpp) ---

    // The program-wide buffers every ensemble's routines read (the lookup tables and the zero
    // block of SharedTables.h), set up once at start; false when they cannot be had. Every new
    // ensemble makes sure of them too. ExitStatics frees them at exit; while an ensemble still
    // exists it leaves them in place.
    static bool InitStatics();
    static void ExitStatics();

    // Empties the ensemble: no modules below the top structure, no history, module counter 1.
    void Clear();
    // Takes the ensemble down (the destructor calls it; a second call does nothing).
    void Shutdown();
    bool IsBatchMode() const;

    // --- Modules ---

    // The module counter; with advance it then grows by one.
    int32_t TakeModuleNumber(bool advance);
    int32_t NextModuleNumber(bool advance) { return TakeModuleNumber(advance); }
    void SetNextModuleNumber(int32_t number) { mModuleCounter = number; }
    // The value-source counter: every new value source of a module takes its number here (read,
    // then advanced).
    int32_t TakeSourceNumber(bool advance) {
        const int32_t number = mSourceCounter;
        if (advance) ++mSourceCounter;
        return number;
    }
    void SetNextSourceNumber(int32_t number) { mSourceCounter = number; }
    // Forgets every record of the module that must not outlive it (the event-loop module, the last
    // voice-reduced instrument, the hidden player and output modules, the monitored outputs).
    // Called when a module leaves the ensemble.
    void ForgetModule(const TSModul* module);
    // ForgetModule for the module and everything below it.
    void ForgetModuleTree(const TSModul* module);

    TSModul* GetPlayerModule() const { return mpPlayerModule; }
    TSModul* GetOutputModule() const { return mpOutputModule; }
    void SetPlayerModule(TSModul* module);
    void SetOutputModule(TSModul* module);

    // --- Undo ---

    // Runs one step back (forward) of the undo history; with nothing to do, beeps.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    bool IsUndoRedoRunning() const { return mUndoRunning != 0; }
    int32_t IsUndoRunning() const { return mUndoRunning; }
    // The step limit (below 1 counts as 1); setting it clears the history.
    void SetUndoLimit(int32_t limit);
    int32_t GetUndoLimit() const;
    UndoManager& GetUndoManager() { return *mUndoManager; }
    // At the saved step of the history and no unrecorded change.
    bool IsSaved() const;
    // A change the history does not record; a changed mark refreshes the main window title.
    void SetUnsavedChange(bool changed);
    // After a successful save.
    void MarkSaved();
    // The mark of a change since the last save: false after a load or a save (the history's step
    // counts as saved), true for a change the history does not record.
    void SetSavedMark(bool changed);
    void UpdateTitle();
    int32_t GetUndoWord() const { return mUndoWord; }
    void SetUndoWord(int32_t word) { mUndoWord = word; }

    // The undo manager's follow-ups.
    void ReloadProperties() noexcept override;
    void UpdateProcessing() noexcept override;
    void RebuildSnapshots() noexcept override;
    void NotifyBrowser() noexcept override;
    void HistoryChanged() noexcept override;

    // --- Engine ---

    // Requests a processing update, carried out by the next timer tick. A plain store, also from
    // the audio thread.
    void SetModified(int32_t modified) { mModified.store(modified, std::memory_order_release); }
    int32_t GetModified() const { return mModified.load(std::memory_order_acquire); }
    // Stores the rate; prepares the modules here or hands the rate to the device; then refreshes the
    // properties of the top structure's instrument.
    void SetSampleRate(int32_t rate, bool prepareHere);
    int32_t GetSampleRate() const { return mSampleRate; }
    // Where the rate is kept, for the module records that read it (TModuleMem::mCurves).
    const int32_t& SampleRateCell() const { return mSampleRate; }
    void PrepareForSampleRate();
    int32_t GetBpmBySnapshot() const { return mBpmBySnapshot; }
    void SetBpmBySnapshot(int32_t value) { mBpmBySnapshot = value; }
    // Takes over the audio engine (replacing one given before); it is taken down with the ensemble.
    void SetEngine(std::unique_ptr<IAudioProcessing> engine);
    // The engine given to the ensemble; null when none was.
    IAudioProcessing* GetEngine() const { return mEngine.get(); }

    // Nesting count of the bulk updates (a processing update, a value re-initialisation, a
    // snapshot recall, a jump to a morph end): meanwhile morph steps write nothing and the gate,
    // trigger, reset and MIDI output routines ignore events.
    void RaiseMorphSuspend() { mBulkUpdateDepth.fetch_add(1, std::memory_order_acq_rel); }
    void LowerMorphSuspend() { mBulkUpdateDepth.fetch_sub(1, std::memory_order_acq_rel); }
    int32_t GetMorphSuspend() const { return mBulkUpdateDepth.load(std::memory_order_acquire); }
    // The counter itself, for the records of the modules (their routines read it).
    const std::atomic<int32_t>& MorphSuspendCounter() const { return mBulkUpdateDepth; }

    // --- Deferred release ---

    // Objects the audio thread may still use are kept here until the processing rebuild (see
    // TPendingRelease). A null entry is ignored.
    void DeferRelease(std::unique_ptr<TPendingRelease> entry);
    // An instrument object (owned from now on) as one entry; it leaves the MIDI listener tables at
    // once.
    void AddPendingInstrument(TInstr* instrument);
    // Applies every entry not yet applied: heap blocks, objects, voice memories, each list front to
    // back.
    void ApplyPendingObjects();
    // Frees every entry, in the same order.
    void ReleasePendingObjects();
    // Frees the voice-memory entries without applying them.
    void ReleasePendingVoiceMemories();
    std::size_t CountPendingObjects() const;
    std::size_t CountPendingObjects(TPendingRelease::Kind kind) const;
    // The waiting entries that hold instruments.
    std::size_t CountPendingInstruments() const;
    // The heap that holds the voice memory of the modules.
    THeap& GetModuleHeap() { return *mModuleHeap; }

    // --- Timer and runtime services ---

    // Subscribes to (cancels) the application timer.
    void StartTimer(int32_t intervalMs);
    void StopTimer();
    bool IsTimerRunning() const;
    // Event code 2 (the timer) runs OnTimer and answers 1; other events answer 0.
    int32_t handleEvent(int32_t code, void* data);
    // The periodic work: routes and the toolbox refresh left by the audio thread, processing update
    // on request, requested panel updates, event-loop report, deck status.
    bool OnTimer();
    // Any thread: some module of the ensemble has a panel update waiting (TSModul::RequestPanelRefresh);
    // the next timer tick passes the updates on.
    void NotePanelRefresh() { mPanelRefreshPending.store(1, std::memory_order_release); }
    // A value source took a value on the audio thread for the timer to set (TSrcVar::ApplyDeferredValue).
    void NoteDeferredValues() { mDeferredValuesPending.store(1, std::memory_order_release); }
    // A Receive or Switch took a position on the audio thread whose route the timer selects
    // (TSModul::ApplyPendingRoute) before the processing update.
    void NoteRouteUpdates() { mRouteUpdatesPending.store(1, std::memory_order_release); }
    // An instrument left snapshot-window marks or snapshot work for the timer
    // (TInstr::ApplyPendingSnapshotWork).
    void NoteSnapshotWork() { mSnapshotWorkPending.store(1, std::memory_order_release); }
    // Recorded by event routines (any thread): the first event loop of a module is reported by the
    // next timer tick; a module is recorded only once.
    void RecordEventLoop(TSModul* module);
    TSModul* GetEventLoopModule() const { return mEventLoopModule.load(std::memory_order_acquire); }
    // The warning shown for an event loop in the module (the module must be in the ensemble).
    TStr EventLoopWarningText(const TSModul* module) const;
    // At every control-rate tick, on the audio thread: one glide step of every gliding instrument.
    void UpdateMorphingInstruments();
    // After a processor overload: one voice less for the next reducible instrument, or the
    // overload message when there is none.
    void ReduceVoicesAfterOverload();
    TSModul* GetLastVoiceReduced() const { return mpLastVoiceReduced; }
    int32_t GetDeckRefreshCounter() const { return mDeckRefreshCounter; }

    // --- Decks ---

    // The controller creates the decks (recorder, then player); the ensemble owns them.
    void SetDecks(std::unique_ptr<IDeckStatus> recorder, std::unique_ptr<IDeckStatus> player);
    // Recorder deck, then player deck (DeleteEnsembleDecks).
    void DestroyDecks();
    IDeckStatus* GetRecordDeck() const { return mRecordDeck.get(); }
    IDeckStatus* GetPlayDeck() const { return mPlayDeck.get(); }

    // --- Akai import ---

    // Where the Akai import keeps its browsing state; released with the ensemble.
    AkaiImportState* GetAkaiSlot() { return &mAkaiImport; }

    // --- Tool windows ---

    // The container of the tool window being made, as the window's manager names it (kept, never
    // used by the ensemble; null when none or after the window went).
    void SetManagerContainer(QX::KGL::ManagerContainer* container) { mManagerContainer = container; }
    QX::KGL::ManagerContainer* GetManagerContainer() const { return mManagerContainer; }

    // --- Network ---

    TEnsCom* GetEnsCom() const { return mEnsCom.get(); }
    // The tables of the ensemble (TRealArray) and its table undo slot.
    TTableList& GetTables() { return mTables; }
    // The shared audio data of the ensemble's sample maps (each buffer leaves it with its last user).
    TAudioFileBufList& GetAudioFileBufs() { return mAudioFileBufs; }
    TOSCPortManager* GetOSCPortManager() const { return mOSCPortManager.get(); }

    // --- MIDI ---

    // The channel listener tables: up to kMaxChannelListeners instruments per channel (0..15).
    void InitMidiListeners();
    void FreeMidiListeners();
    // Appends the instrument unless the channel is full or out of range.
    void AddMidiListener(TInstr* instrument, int32_t channel);
    // Removes the first entry of the instrument, keeping the order of the rest.
    void RemoveMidiListener(const TInstr* instrument, int32_t channel);
    int32_t GetMidiListenerCount(int32_t channel) const;
    TInstr* GetMidiListener(int32_t channel, int32_t index) const;
    int32_t GetQwertyMidiChannel() const { return mQwertyMidiChannel; }
    void SetQwertyMidiChannel(int32_t channel) { mQwertyMidiChannel = channel; }
    bool IsMidiLearnOn() const { return mMidiLearn.load(std::memory_order_acquire) != 0; }
    void SetMidiLearn(bool on) { mMidiLearn.store(on ? 1 : 0, std::memory_order_release); }
    // MIDI learn: the dispatch (often on the audio thread) only notes which instrument learns what
    // and ends the learn; the assignment changes the instrument's tables and is made here, on the UI
    // thread, at the next timer tick. A request for an instrument that no longer listens is dropped.
    void ApplyPendingLearn();
    int32_t GetOutputPortCount() const { return mOutputPortCount; }
    int32_t GetOutputPort(int32_t index) const;
    // The open output ports among the first kMaxOutputPorts, ascending (the controller's rebuild).
    void SetOutputPorts(const std::vector<int32_t>& ports);

    // One incoming MIDI message (kind = status bits 4-6, 7 for system messages with the status's low
    // nibble as channel) to the instruments that listen on its channel. Audio thread (devices, the
    // MIDI file player) or UI thread (the computer keyboard); no lock, no allocation.
    void DispatchMidiEvent(int32_t port, int32_t kind, int32_t channel, int32_t data1, int32_t data2);
    // The MIDI handler that the ensemble's engine calls: the ensemble's dispatch.
    static void MidiDispatchHook(TEnsemble* ensemble, int32_t port, int32_t kind, int32_t channel,
                                 int32_t data1, int32_t data2);
    // A transport message followed on the audio thread: the toolbox shows it at the timer's next
    // tick. Any thread; no lock, no allocation.
    void RequestToolboxRefresh() { mToolboxRefreshPending.store(1, std::memory_order_release); }
    // Whether a learned controller sends increments, from its current and previous value.
    static bool IsIncrementalController(int32_t value, int32_t previous);
    // The computer keyboard as a piano: key code (upper-case letters and digits, the characters
    // , . / ; [ = ]), Shift and Ctrl. True when the key played a note.
    struct QwertyKey {
        int32_t code = 0;
        bool shift = false;
        bool ctrl = false;
        bool alt = false;
    };
    bool HandleQwertyKey(const QwertyKey& key, bool pressed);
    // A note-on from port 0 on the QWERTY channel (17: on all 16 channels).
    void PlayQwertyNote(int32_t note, int32_t velocity);
    // The offset of a key in the keyboard layout, -1 when the key plays no note.
    static int32_t QwertyOffset(int32_t code);
    // The MIDI received mark, cleared.
    bool TakeMidiActivity() { return mMidiReceived.exchange(0, std::memory_order_acq_rel) != 0; }

    // MIDI output. Port -1: every port of the output port list; port 0 or more: that port; below
    // -1: nothing.
    void SendMidi(int32_t port, int32_t kind, int32_t channel, int32_t data1, int32_t data2);
    void SendNoteOn(int32_t port, int32_t channel, int32_t key, int32_t velocity) {
        SendMidi(port, 1, channel, key, velocity);
    }
    void SendPolyPressure(int32_t port, int32_t channel, int32_t key, int32_t pressure) {
        SendMidi(port, 2, channel, key, pressure);
    }
    void SendController(int32_t port, int32_t channel, int32_t number, int32_t value) {
        SendMidi(port, 3, channel, number, value);
    }
    // The control change of the MIDI Out modules: the same message.
    void SendControlChange(int32_t port, int32_t channel, int32_t number, int32_t value) {
        SendController(port, channel, number, value);
    }
    void SendProgramChange(int32_t port, int32_t channel, int32_t program) {
        SendMidi(port, 4, channel, program, 0);
    }
    void SendChannelPressure(int32_t port, int32_t channel, int32_t value) {
        SendMidi(port, 5, channel, value, 0);
    }
    void SendPitchBend(int32_t port, int32_t channel, int32_t low, int32_t high) {
        SendMidi(port, 6, channel, low, high);
    }
    void SendMidiRealtime(int32_t port, int32_t status);
    // Song position (F2) of a position in MIDI clocks, in sixteenths limited to 0..16383.
    void SendSongPosition(int32_t port, float clocks);

    // --- Automation ---
    //
    // The host sees the panel controls of all instruments as one numbered list of parameters:
    // every listed instrument owns a contiguous range of indices, and the list is kept in
    // ascending order of the ranges (TEnsemble_Automation.cpp). The ensemble root's instrument is
    // never listed.

    // Places an instrument that enters the ensemble: after the last range when its base is unset
    // or its stored range would overlap the following range (its last automation id is then
    // cleared), else at its stored base. Answers its record ({-1, null} for the root's
    // instrument); an instrument listed already keeps its place.
    AutomationIdRange AddAutomationInstrument(TInstr* instrument);
    // Takes an instrument that leaves the ensemble out of the list; the following ranges move
    // down by its size. Nothing when it is not listed.
    void RemoveAutomationInstrument(const TInstr* instrument);
    // Packs the ranges behind the instrument without gaps; with takeOwnBase its record first
    // takes the instrument's base automation id.
    void RenumberAutomationRanges(const TInstr* instrument, bool takeOwnBase);
    // The later of the two listed instruments takes the earlier one's start and the earlier one
    // follows it directly; the ranges behind are packed. Nothing unless both are listed.
    void SwapAutomationInstruments(const TInstr* a, const TInstr* b);
    // "Automation Instrument Up" / "Automation Instrument Down": the instrument changes places
    // with its neighbour in the list (the first one moves to index 0); nothing when it is not
    // listed or cannot move. Through the undo history when undoable.
    void MoveAutomationInstrumentUp(TInstr* instrument, bool undoable = true);
    void MoveAutomationInstrumentDown(TInstr* instrument, bool undoable = true);
    // The number of host parameter indices in use: the largest base + max automation parameters
    // of the listed instruments, 0 when none (cached).
    int32_t GetAutomationCount();
    const std::vector<AutomationIdRange>& GetAutomationList() const { return mAutomationList; }
    // The listed instrument whose range holds the global index (searched from the last range);
    // the index becomes the local one. Null when no range holds it (the index is kept).
    TInstr* FindAutomationInstrument(int32_t& index) const;
    // The host parameters by global index; an index no instrument owns reads 0.0, sets nothing
    // and is named "{unused...}".
    float GetAutomationValue(int32_t index) const;
    void SetAutomationValue(int32_t index, float value);
    // Writes at most count characters and the terminator.
    void GetAutomationParameterName(int32_t index, char* buffer, int32_t count) const;
    void GetAutomationProperties(int32_t index, TParameterInfo& info) const;
    TSrcVar* FindAutomationSource(int32_t index) const;

    // --- Clipboard and copies ---

    // Deletes the wire from the output to the input (with the wires a Voice Spreader's input takes
    // along). Undoable: one step "Delete Wire" of the history, false when it failed and was rolled
    // back; otherwise at once.
    bool DeleteWire(TInPort* input, TOutPort* output, bool undoable);

    QX::GP::MemoryStorage& GetClipboard() { return mClipboard; }
    MemoryFile& GetClipboardStream() { return mClipboard; }
    void DestroyClipboard();
    // Empties the clipboard and makes it ready for writing.
    void ClearClipboard();
    // The clipboard of the table and wave views' data: one table copy or one audio buffer, at most
    // one of them. Each setter deletes what the clipboard held (table and audio) and keeps the
    // given object, which the ensemble then owns (null: the clipboard empty). The table copy
    // loses its file name, so that no load of that file takes the copy for the file's table.
    void SetTableClipboard(TRealArray* table);
    void SetAudioClipboard(IAudioBuf* buffer);
    TRealArray* GetTableClipboard() const { return mpTableClipboard; }
    IAudioBuf* GetAudioClipboard() const { return mpAudioClipboard; }
    bool IsClipboardFilled() const { return mClipboardFilled != 0; }
    void SetClipboardFilled(bool filled) { mClipboardFilled = filled ? 1 : 0; }
    bool IsCopyInProgress() const { return mCopyInProgress != 0; }
    void SetCopyInProgress(bool on) { mCopyInProgress = on ? 1 : 0; }
    TSModul* GetPasteTarget() const { return mpPasteTarget; }
    int32_t GetPasteCount() const { return mPasteCount; }
    // A copy sets the count to 0; every paste into a target raises it.
    void NoteCopy() { mPasteCount = 0; }
    void NotePaste(TSModul* target, bool fitsSourceInstrument);
    bool PasteFitsSourceInstrument() const { return mPasteFitsSource != 0; }
    // The modules of the paste under way were copied from its target structure itself.
    bool PasteFromSameStructure() const { return mPasteSameStructure != 0; }
    void SetPasteFromSameStructure(bool same) { mPasteSameStructure = same ? 1 : 0; }
    // Clears the paste target and both marks.
    void EndPaste();
    // The clipboard holds nothing but instrument modules (set by Duplicate).
    bool IsClipboardInstrOnly() const { return mClipboardInstrOnly != 0; }
    void SetClipboardInstrOnly(bool only) { mClipboardInstrOnly = only ? 1 : 0; }
    // Set by the controller while it reads a whole ensemble file (not an instrument, macro or
    // clipboard): connection ids are then taken as stored.
    bool IsLoadingWholeEnsemble() const { return mLoadingWholeEnsemble != 0; }
    void SetLoadingWholeEnsemble(bool on) { mLoadingWholeEnsemble = on ? 1 : 0; }
    // Connection ids read now belong to a module file whose numbering differs from the ensemble's:
    // neither a whole ensemble is read nor a paste is under way.
    bool ReadsForeignConnectionIds() const { return mLoadingWholeEnsemble == 0 && mpPasteTarget == nullptr; }

    // --- Panels and state ---

    bool GetAutomaticLayout() const { return mAutomaticLayout != 0; }
    void SetAutomaticLayout(bool on) { mAutomaticLayout = on ? 1 : 0; }
    bool IsPanelLocked() const { return mPanelLock != 0; }
    void SetPanelLock(int32_t lock) { mPanelLock = lock; }
    // The ensemble-wide panel lock: locking locks the panel of every instrument at any depth;
    // unlocking leaves each instrument's own lock and refreshes its panel views. The snapshot and
    // toolbox windows are refreshed.
    void SetPanelLocked(bool locked);
    // The instrument whose deletion a panel asked for from inside its own window: it is deleted
    // after the event that asked (the window goes with it). Null when none is pending.
    void SetInstrumentToDelete(TSModul* instrument) { mpInstrumentToDelete = instrument; }
    TSModul* GetInstrumentToDelete() const { return mpInstrumentToDelete; }
    // Re-sends the pending values of every panel module's value sources; the ensemble is marked
    // modified when one was sent.
    void ResendAllValues();
    float GetPanelValue(int32_t index) const;
    void SetPanelValue(int32_t index, float value);
    bool IsLoaded() const { return mLoaded != 0; }
    void SetLoadedMark() { mLoaded = 1; }
    bool IsClearing() const { return mClearing != 0; }

    // Stream passes: 0 idle, 1 begun, 2 the first record written.
    void SetStreamStarted() { mStreamPass = 1; }
    void SetStreamFirstRecordWritten() { mStreamPass = 2; }
    void EndStreamPass() { mStreamPass = 0; }
    bool IsStreamPassStarted() const { return mStreamPass >= 1; }
    bool IsStreamPassAtFirstRecord() const { return mStreamPass >= 2; }

    // --- Ensemble files (TEnsemble_Stream.cpp) ---

    // The ensemble record of an ensemble file: rates, clock and deck settings, deck file names,
    // panel settings and values, the window placements of the screen sets. Answers the stream.
    TInOut& WriteStream(TInOut& stream);
    // Reads a record of any accepted version; refuses a damaged or foreign record with message
    // 20003, a newer one with 20004. Everything is read first and applied only when the whole
    // record read cleanly, so a refused record leaves the ensemble as it was. Sets the stream pass
    // to 1.
    TInOut& ReadStream(TInOut& stream);
    // Before an ensemble (null) or a structure is saved: when audio data the file would not carry
    // is in use, asks whether the modules should store it with their records. False: cancel.
    bool CheckStoreMapWithModule(const TSModul* structure);
    // The stored window placements (made at first use).
    ScreenSetPlacements& GetPlacements();
    // The deck file names read from the last ensemble file: written back when a deck is missing,
    // and the player's also when its deck found no such file, so that a save loses no name.
    const TStr& GetStoredPlayerFile() const { return mStoredPlayerFile; }
    const TStr& GetStoredRecorderFile() const { return mStoredRecorderFile; }
    // After a whole ensemble file was read (ensembleFile: its name): the decks take the files its
    // record names, the player's looked for also beside the ensemble's file. Only once per read.
    void GiveStoredFilesToDecks(const QX::GP::FileName& ensembleFile);

    // --- Old files ---

    // Multi-source records of old files.
    void AddMultiSource(TInPort* port, std::vector<TSourceIndex> sources);
    // Drops the records of a port that goes away.
    void ForgetMultiSource(const TInPort* port);
    const std::vector<TMultiSourceRecord>& GetMultiSources() const { return mMultiSources; }

    // Conversion queues of old files (TEnsemble_Conversion.cpp): modules that get a Value module
    // (415) or a Step Filter (418) after them. The merge queue is the multi-source records.
    void QueueValueConversion(TSModul* module);
    void QueueStepFilterConversion(TSModul* module);
    // Drops every queue entry of a module that goes away.
    void ForgetConversion(const TSModul* module);
    // An input of several sources gets a Merge module (417) fed by them.
    void ConvertLoadedStructure(const TMultiSourceRecord& entry);
    // Takes every entry off the step-filter queue, then the merge queue, then the value queue,
    // converts and discards it. Run once the whole file is read.
    void ConvertLoadedStructures();
    const std::vector<TSModul*>& GetValueQueue() const { return mValueQueue; }
    const std::vector<TSModul*>& GetStepFilterQueue() const { return mStepFilterQueue; }

    // --- Fields the module model uses directly ---

    TSModul* mpTopModule = nullptr;
    // The module that holds the structure update (the pending module); null while nobody does.
    TSModul* mpUpdateOwner = nullptr;
    // The observer, the main controller in the program (DocumentObserver.h, not owned); null
    // without one (then nothing is passed on to devices or windows).
    DocumentObserver* mpObserver = nullptr;
    int32_t mUndoRunning = 0;
    // The two outputs routed to the device output by the monitor function, or none.
    TOutPort* mpMonitorLeft = nullptr;
    TOutPort* mpMonitorRight = nullptr;

private:
    void Build(bool withRoot);
    void CreateRoot();
    // Takes the first child out of the top structure and deletes it with its subtree.
    void RemoveFirstChild();
    static void TimerCallback(void* context);
    std::vector<std::unique_ptr<TPendingRelease>>& PendingList(TPendingRelease::Kind kind);

    bool mOwnsTop = false;
    bool mWithController = false;
    bool mShutDown = false;
    int32_t mModuleCounter = 0;
    int32_t mSourceCounter = 0;
    int32_t mSampleRate = kDefaultSampleRate;
    int32_t mBpmBySnapshot = 0;
    std::atomic<int32_t> mModified{0};
    std::atomic<int32_t> mBulkUpdateDepth{0};
    TSModul* mpPlayerModule = nullptr;
    TSModul* mpOutputModule = nullptr;
    // Before the lists below: modules still held there leave their buffers before it goes.
    TAudioFileBufList mAudioFileBufs;

    // Deferred release, one list per kind.
    std::array<std::vector<std::unique_ptr<TPendingRelease>>, TPendingRelease::kKindCount> mPending;

    std::unique_ptr<UndoManager> mUndoManager;
    int32_t mUnsavedChange = 0;
    int32_t mUndoWord = 0;
    // The top instrument's settings of an old ensemble record, held while a whole file loads
    // (applied once the file's tree is read).
    std::shared_ptr<EnsembleOldInstrument> mpPendingOldInstrument;
    friend void ReadEnsembleFile(TInOut& stream, TEnsemble& ensemble,
                                 const std::function<void()>& afterRecord);

    MemoryFile mClipboard;
    int32_t mClipboardFilled = 0;
    TRealArray* mpTableClipboard = nullptr;
    IAudioBuf* mpAudioClipboard = nullptr;
    int32_t mCopyInProgress = 0;
    TSModul* mpPasteTarget = nullptr;
    int32_t mPasteCount = 0;
    int32_t mPasteFitsSource = 0;
    int32_t mPasteSameStructure = 0;
    int32_t mClipboardInstrOnly = 0;
    int32_t mLoadingWholeEnsemble = 0;

    std::unique_ptr<TOSCPortManager> mOSCPortManager;
    std::unique_ptr<TEnsCom> mEnsCom;
    std::unique_ptr<THeap> mModuleHeap;
    std::unique_ptr<IAudioProcessing> mEngine;
    TTableList mTables;
    std::unique_ptr<IDeckStatus> mRecordDeck;
    std::unique_ptr<IDeckStatus> mPlayDeck;
    AkaiImportState mAkaiImport;
    QX::KGL::ManagerContainer* mManagerContainer = nullptr;
    int32_t mDeckRefreshCounter = 0;

    // MIDI.
    std::array<std::array<TInstr*, kMaxChannelListeners + 1>, kMidiChannels> mListeners{};
    std::array<int32_t, kMidiChannels> mListenerCounts{};
    std::array<int32_t, kMaxOutputPorts> mOutputPorts{};
    int32_t mOutputPortCount = 0;
    int32_t mQwertyMidiChannel = 1;
    std::atomic<int32_t> mMidiLearn{0};
    // One learn waiting for the UI thread: a dispatch claims the free slot (0 -> 2), writes it and
    // publishes it (1); the UI thread reads it and frees it (0).
    struct LearnRequest {
        TInstr* instrument = nullptr;
        int32_t remoteType = 0;
        int32_t number = 0;
        bool incremental = false;
    };
    LearnRequest mLearnRequest;
    std::atomic<int32_t> mLearnPending{0};
    std::atomic<uint8_t> mMidiReceived{0};
    // The last dispatched channel message (controller learn compares with it).
    int32_t mLastData1 = -1;
    int32_t mLastData2 = -1;
    int32_t mLastChannel = -1;

    int32_t mPanelLock = 0;
    TSModul* mpInstrumentToDelete = nullptr;
    int32_t mAutomaticLayout = 1;
    std::array<float, kPanelValues> mPanelValues{};

    int32_t mStreamPass = 0;
    int32_t mLoaded = 0;
    int32_t mClearing = 0;
    std::unique_ptr<TEnsembleTimer> mTimer;
    std::atomic<TSModul*> mEventLoopModule{nullptr};
    std::atomic<int32_t> mPanelRefreshPending{0};
    std::atomic<int32_t> mDeferredValuesPending{0};
    std::atomic<int32_t> mRouteUpdatesPending{0};
    // A transport message that the engine followed on the audio thread: the toolbox shows it.
    std::atomic<int32_t> mToolboxRefreshPending{0};
    std::atomic<int32_t> mSnapshotWorkPending{0};
    TSModul* mpLastVoiceReduced = nullptr;

    std::vector<TMultiSourceRecord> mMultiSources;
    std::vector<TSModul*> mValueQueue;
    std::vector<TSModul*> mStepFilterQueue;

    // Ensemble files.
    std::unique_ptr<ScreenSetPlacements> mPlacements;
    TStr mStoredPlayerFile;
    TStr mStoredRecorderFile;
    bool mStoredDeckFilesRead = false;

    // The automation ranges in ascending order, and their count (-1: to be computed).
    std::vector<AutomationIdRange> mAutomationList;
    int32_t mAutomationCount = -1;
};

// Suspends the morph steps of the ensemble's instruments (if any) for its life: a bulk update
// during which gated envelopes also ignore the gates it sends again.
class TMorphSuspension {
public:
    explicit TMorphSuspension(TEnsemble* ensemble) : mpEnsemble(ensemble) {
        if (mpEnsemble != nullptr) mpEnsemble->RaiseMorphSuspend();
    }
    ~TMorphSuspension() {
        if (mpEnsemble != nullptr) mpEnsemble->LowerMorphSuspend();
    }
    TMorphSuspension(const TMorphSuspension&) = delete;
    TMorphSuspension& operator=(const TMorphSuspension&) = delete;

private:
    TEnsemble* mpEnsemble;
};

// The ensemble record: TEnsemble::WriteStream and TEnsemble::ReadStream.
TInOut& WriteEnsemble(TInOut& stream, TEnsemble& ensemble);
TInOut& ReadEnsemble(TInOut& stream, TEnsemble& ensemble);
// A whole ensemble file: the pre-save check (false: the save is cancelled and nothing is written),
// the stream head, the ensemble record and the tree of the top structure. The caller marks the
// ensemble saved once the file is complete.
bool WriteEnsembleFile(TInOut& stream, TEnsemble& ensemble);
// Consumes the stream head and reads the ensemble record; when both read cleanly, empties the
// ensemble (Clear), runs afterRecord (the controller applies the stored sample rate there) and reads
// the tree of the top structure; then the settings of an old record reach the top instrument and the
// old 2x2 switches are converted. The instruments' stored voice counts are the caller's to apply
// (TSModul::ApplyVoiceCounts) once the tree is converted. Throws the reader's message when the file is
// refused; a refused head or record leaves the ensemble as it was.
void ReadEnsembleFile(TInOut& stream, TEnsemble& ensemble, const std::function<void()>& afterRecord = {});

// Deletes the ensemble's decks, the recorder deck first, and clears both (either may be empty).
void DeleteEnsembleDecks(std::unique_ptr<IDeckStatus>& player, std::unique_ptr<IDeckStatus>& recorder);
