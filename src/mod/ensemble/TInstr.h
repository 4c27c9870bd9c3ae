// TInstr: the part of an instrument that is not module structure. Every module of type 9 owns one
// (each instrument and the ensemble's top structure); macros and all other modules use the one of
// the instrument that contains them.
//
// It holds the voice and unison counts, MIDI channels, ports and note range, tuning, the panel's
// colour scheme, the morph state, the listener lists of the information modules that follow the
// instrument's settings, the automation id table, the sends and the receive terminals, and a
// notifier to which windows subscribe.
//
// The setters of tune, spread, note range, note shift, channels and master level are also called by
// event routines on the audio thread; they write plain fields and notify on the calling thread.
#pragma once

#include "HostParameterInfo.h"
#include "MidiTables.h"
#include "Published.h"
#include "PanelColours.h"
#include "TShared.h"
#include "TSnapBank.h"
#include "TStr.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class IBmp;
class TEnsemble;
class TInOut;
class TSModul;
class TSrcVar;
struct TModuleMem;

// The send name of a Receive that listens to no Send. The send lookups never find a Send by it,
// and a Send never gets it as its name.
inline constexpr const char* kNoSendName = "Off";
// The name a Send without one gets (with a number when taken).
inline constexpr const char* kNewSendName = "New Send";

// One entry of the automation id table: the control and which of its value sources carries the id.
struct TAutomationEntry {
    int32_t id = 0;
    TSModul* module = nullptr;
    bool second = false;
};

class TInstr {
public:
    static constexpr int32_t kMaxVoices = 1024;
    static constexpr int32_t kMaxBanks = 16;
    static constexpr int32_t kSnapshotSlots = 128;
    static constexpr int32_t kRecordVersion = 15;
    static constexpr uint32_t kInitialRandomState = 0xAFAA5505u;
    // Update code of the panel views after a change of the instrument's settings.
    static constexpr int32_t kPanelUpdateSettings = 256;

    // The information modules that follow the instrument's settings, one list per kind.
    enum class Listeners : int32_t {
        Tuning = 0,    // Tuning modules: tune, effective tune, unison spread, note shift
        NoteRange = 1, // Note Range modules
        Channel = 2,   // Midi Channel modules: receive or send channel
        Voice = 3,     // Voice Info modules: voice count, max or min unison
        Master = 4,    // Master Tune/Level modules (the root instrument's list)
    };
    static constexpr int32_t kListenerKinds = 5;
    // What a notification does for one listening module: the module model installs its update of
    // the module's derived values. Null: nothing.
    using ListenerUpdate = void (*)(TSModul* module);
    static void SetListenerUpdate(ListenerUpdate update);

    // The instrument of the module; it listens on MIDI channel 1 of the ensemble from now on.
    TInstr(TEnsemble* ensemble, TSModul* module);
    TInstr(const TInstr&) = delete;
    TInstr& operator=(const TInstr&) = delete;
    // Leaves the MIDI listener table; when it was the controller's current instrument, the top
    // structure's instrument becomes the current one.
    virtual ~TInstr();

    // --- Voices ---

    // Voices 1..1024 (0 gives 1), max unison 1..voices, min unison 1..max unison; -1 keeps a value
    // (still limited by the new counts). A changed voice count updates processing.
    void SetVoiceNumbers(int32_t voices, int32_t maxUnison, int32_t minUnison);
    // Applies the counts stored by the record reader (or only sets the voice count field).
    void ApplyStoredVoiceNumbers(bool apply);
    int32_t GetVoiceCount() const { return mVoices; }
    int32_t GetMaxUnison() const { return mMaxUnison; }
    int32_t GetMinUnison() const { return mMinUnison; }
    // The getters and setters that the instrument page binds to its number fields.
    int32_t GetMinUnisonVoices() const { return mMinUnison; }
    void SetVoiceCount(int32_t voices) { SetVoiceNumbers(voices, -1, -1); }
    void SetUnisonVoices(int32_t voices) { SetVoiceNumbers(-1, voices, -1); }
    void SetMinUnisonVoices(int32_t voices) { SetVoiceNumbers(-1, -1, voices); }
    // MIDI controller numbers (a switched-off controller n is stored as -(n + 1)), stored unchecked:
    // the morph controller moves the snapshot morph, the hold controller (64 at first) holds the
    // voices like the sustain pedal, the sustain controller (66 at first) like the sostenuto pedal.
    int32_t GetMorphController() const { return mMorphController; }
    void SetMorphController(int32_t number) { mMorphController = number; }
    int32_t GetHoldController() const { return mHoldController; }
    void SetHoldController(int32_t number) { mHoldController = number; }
    int32_t GetSustainController() const { return mSostenutoController; }
    void SetSustainController(int32_t number) { mSostenutoController = number; }

    // --- Tuning, channels and ranges ---

    // Sets the tune (unless recomputeOnly) and recomputes the effective tune here and in every
    // instrument below.
    void SetTune(float tune, bool recomputeOnly);
    float GetTune() const { return mTune; }
    float GetEffectiveTune() const { return mEffectiveTune; }
    // The instrument's own tune (what the tune field shows and its command sets): SetTune(tune,
    // false).
    void SetOwnTune(float tune) { SetTune(tune, false); }
    // Copies the tune and the unison spread into the record of every module below the instrument's
    // module whose record names this instrument.
    void CopyIntoModuleRecords();
    // Channels 1..16 (limited), stored 0..15.
    void SetReceiveChannel(int32_t channel);
    void SetSendChannel(int32_t channel);
    int32_t GetReceiveChannel() const { return mReceiveChannel; }
    int32_t GetSendChannel() const { return mSendChannel; }
    void SetNoteRangeLow(int32_t key);
    void SetNoteRangeHigh(int32_t key);
    void SetNoteShift(int32_t semitones);
    // The instrument's three integer info values: the lowest note of the range, the highest, the
    // note shift.
    void SetInfoValue1(int32_t value) { SetNoteRangeLow(value); }
    void SetInfoValue2(int32_t value) { SetNoteRangeHigh(value); }
    void SetInfoValue3(int32_t value) { SetNoteShift(value); }
    void SetUnisonSpread(float semitones);
    float GetUnisonSpread() const { return mUnisonSpread; }
    int32_t GetNoteShift() const { return mNoteShift; }
    // The master level in dB on the audio controller, with its linear gain.
    void SetMasterLevel(float levelDb);
    float GetMasterLevel() const;
    // The master gain of a level: 2^(level/20 x log2 10) from the pitch ratio table, 0 below about
    // -120 dB, 2^20 from about +120 dB.
    static float MasterGainOfLevel(float levelDb);

    // --- Panel ---

    // While the ensemble-wide panel lock is set the panel stays locked.
    void SetPanelLocked(bool locked);
    bool IsPanelLocked() const { return mPanelLocked != 0; }
    // Selects every panel control of the instrument's structure (into macros, not into the
    // instruments inside) and has their views redraw the selection.
    void SelectAllControls();
    // The instrument or macro module whose instrument this is.
    TSModul* GetModule() const { return mpModule; }
    PanelColours& GetColours() { return mColours; }
    const PanelColours& GetColours() const { return mColours; }
    // Recomputes the derived colours and the background tile.
    void DerivePanelColors() { mColours.DerivePanelColors(); }
    // The panel's background picture (a shared picture of the panel picture manager, or null).
    // The setter moves the module's client entry from the old picture to the new one and refreshes
    // the instrument's panel views.
    void SetBackgroundPicture(IBmp* picture);
    IBmp* GetBackgroundPicture() const { return mpBackgroundPicture; }
    // The panel picture as the picture commands set it.
    void SetPanelPicture(IBmp* picture) { SetBackgroundPicture(picture); }

    // --- Snapshot banks ---

    // The bank at table position `index` (its row), or null.
    TSnapBank* GetBank(int32_t index) const {
        return index >= 0 && index < kMaxBanks ? mBanks[static_cast<size_t>(index)].get() : nullptr;
    }
    TSnapBank* GetCurrentBank() const { return GetBank(mCurrentBankRow); }
    int32_t GetCurrentBankRow() const { return mCurrentBankRow; }

    // --- Random ---

    // The next value of the instrument's random generator, 0.0..1.0.
    float NextRandom();

    // --- Listeners and notifier ---

    void AddListener(Listeners list, TSModul* module);
    void RemoveListener(Listeners list, const TSModul* module);
    const std::vector<TSModul*>& GetListeners(Listeners list) const;
    void NotifyListeners(Listeners list);
    TShared& GetNotifier() { return mNotifier; }
    void NotifySubscribers() { mNotifier.Broadcast(nullptr); }

    // --- Snapshots and morph ---

    // True when the bank has no parent recall table or all of its entries are -1.
    bool HasNoParentRecalls(int32_t bank) const;
    int32_t CountParentRecallTables() const;
    // The parent recall table of the bank (made with every entry -1 when asked); null otherwise.
    std::array<int32_t, kSnapshotSlots>* GetParentRecallTable(int32_t bank, bool create);
    void SetCurrentSnapshotSlot(int32_t slot) { mCurrentSnapshotSlot = slot; }
    int32_t GetCurrentSnapshotSlot() const { return mCurrentSnapshotSlot; }
    // The bank row of the current snapshot (it may hold no bank any more).
    int32_t GetCurrentSnapshotBankRow() const { return mCurrentSnapshotBankRow; }
    void SetShowingRecall(bool on) {
        mShowingRecall = on ? 1 : 0;
        mShowingCaptured = 0;
    }
    bool IsShowingCapturedValues() const { return mShowingCaptured != 0; }
    float GetMorphTime() const { return mMorphTime; }
    void RequestGlideNextRecall() { mGlideNextRecall = 1; }
    // The snapshot window's recall with Alt held: the next recall glides.
    void ArmAlternateRecall() { RequestGlideNextRecall(); }
    void SetSnapOnlyIfChanged(bool on) { mSnapOnlyIfChanged = on ? 1 : 0; }
    void SetStoreOnlyIfChanged(bool on) { SetSnapOnlyIfChanged(on); }
    void SetSnapRecallByParent(bool on) { mRecallByParent = on ? 1 : 0; }
    // One step of the morph glide (advance) towards the target; the instrument leaves the gliding
    // list when it gets there. Nothing is written while the ensemble suspends morphs or a recall or
    // store runs here.
    void ApplyMorph(bool advance);
    // Snapshot ids that were taken and replaced: (old id, new id), newest first.
    std::vector<std::pair<int32_t, int32_t>>& GetSnapshotIds() { return mSnapshotIds; }

    // --- Snapshot storage and banks (TInstr_Snapshots.cpp) ---
    //
    // A slot's stored values live in the value sources (one array per bank row); the bank keeps
    // its name, used flag and the instrument settings stored with it. Every user-level operation
    // is one named group of the ensemble's undo history, ended on every path.

    // Store modes (mStoreMode), set by ChooseStoreTarget and read by InsertSnapshot and
    // AppendSnapshot.
    static constexpr int32_t kStoreOtherBank = 0;
    static constexpr int32_t kStoreNewBank = 1;
    static constexpr int32_t kStoreDropLast = 2;
    static constexpr int32_t kStoreHere = 3;
    static constexpr int32_t kStoreCancelled = 4;
    // The captured values before a recall or a morph, and the spare slot.
    static constexpr int32_t kCaptureSlot = 128;
    static constexpr int32_t kSpareSlot = 129;

    // The first free slot of the first bank (from row 0 up to the first empty row) that has one;
    // -1 when an empty row comes first (room for a new bank), -2 when all 16 banks are full.
    int32_t FindFreeSlotAnyBank() const;
    // The same walk, answering the bank's row.
    int32_t FindBankWithFreeSlot() const;
    // The first unused slot 0..127 of the current bank; 129 when it is full.
    int32_t FirstFreeSlot() const;
    // Used slots 0..slot of the current bank (of the bank at a row) minus one; -1 for a negative
    // slot or a row without bank.
    int32_t GetUsedIndex(int32_t slot) const;
    int32_t GetUsedIndexInRow(int32_t row, int32_t slot) const;
    // The slot of the n-th used slot (from 0) of the bank at a row, counted over all 130 slots;
    // -1 when there is no bank or fewer than n + 1 slots are used.
    int32_t GetSlotOfUsedIndex(int32_t row, int32_t n) const;
    // Used slots 0..127 of the bank at a row (0 without bank).
    int32_t CountUsedSnapshots(int32_t row) const;
    // The slot's name of the current bank; "<empty>" for an unused slot, "" outside 0..127.
    TStr GetSnapshotName(int32_t slot) const;
    // "%d - %s" with fewer than two banks, else "%d: %d - %s" (the name, or "<empty>").
    void FormatSnapshotLabel(int32_t row, int32_t slot, TStr& out) const;
    // One line of a snapshot menu: the label (FormatSnapshotLabel) and the slot it recalls.
    struct SnapshotMenuLine {
        TStr label;
        int32_t slot = 0;
    };
    // The used slots 0..127 of the current bank, in slot order (empty without a bank).
    void FillSnapshotMenu(std::vector<SnapshotMenuLine>& lines) const;
    // Tells the panel views of the instrument's snapshot selectors that its snapshots changed (a
    // store, deletion, rename, copy, bank change or a bank made or removed).
    void NotifySnapshotViews() const;
    // Whether a snapshot candidate's stored value in the slot (set) lies on another position than
    // its current value. The row must hold a bank.
    bool IsSnapshotDifferent(int32_t row, int32_t slot) const;
    // The instrument part of an instrument module's record: settings, snapshot banks and panel
    // colours. Read follows the version of the module record being read (mpModule->mFileVersion)
    // and the instrument version stored in the part; a damaged part throws message 20003.
    void Write(TInOut& stream) const;
    void Read(TInOut& stream);
    // Enters (old id, new id) at the front unless a pair with that new id is listed.
    void RegisterSnapshotId(int32_t oldId, int32_t newId);
    // Stores the panel's values into the slot of the current bank. Returns the slot stored into,
    // -1 for a negative slot, or the slot given when the user declined.
    int32_t StoreSnapshot(int32_t slot, const TStr& name, bool undoable, int32_t parentFlag);
    // The store without history (also the capture into slot 128).
    void StoreSnapshotDirect(int32_t slot);
    void CopySnapshot(int32_t row, int32_t slot, int32_t targetRow, int32_t targetSlot);
    void DeleteSnapshot(int32_t row, int32_t slot);
    // Empties a slot through the history, used or not (a copy's target).
    void ClearSlot(int32_t row, int32_t slot);
    // Decides the store mode for a slot (above 127: the current bank is full, the user is asked)
    // and answers it; slot may change to the target found.
    int32_t ChooseStoreTarget(int32_t& slot, bool moving);
    int32_t ResolveStoreSlot(int32_t& slot, bool moving) { return ChooseStoreTarget(slot, moving); }
    int32_t FindFirstFreeSlot() const { return FirstFreeSlot(); }
    // After ChooseStoreTarget. Return the slot stored into, 0 when nothing was stored.
    int32_t InsertSnapshot(int32_t slot, const TStr& name);
    int32_t AppendSnapshot(int32_t slot, const TStr& name);
    bool CompressSnapshots();
    void InitSnapshots();
    bool RenameSnapshot(int32_t slot, const TStr& name);
    // Captures the current values into slot 128 unless they are captured; true when it captured.
    bool CaptureCurrentValues();
    // The panel now differs from the stored snapshot.
    void MarkChanged();
    // The name offered for a new snapshot, from the current snapshot's name.
    TStr NewSnapshotName() const;

    // The first empty bank row gets a new bank (undoable: as a group of the history); -1 when all
    // 16 rows hold one.
    int32_t AddSnapBank(bool undoable);
    // "Create New Snap Bank": a new bank, selected; its row, or -1 ("No free bank in instrument.").
    int32_t CreateSnapBank();
    void SelectSnapBank(TSnapBank* bank, bool undoable);
    // Deletes the current bank (the snapshot window passes it); the last bank stays.
    void DeleteSnapBank(TSnapBank* bank);
    void CloneSnapBank();
    // The current bank's name ("" without bank).
    TStr GetBankName() const {
        const TSnapBank* bank = GetCurrentBank();
        return bank != nullptr ? bank->mName : TStr();
    }
    // Names the bank at a row (nothing when the row holds none) and tells the snapshot selectors.
    void SetBankName(int32_t row, const TStr& name) {
        if (TSnapBank* bank = GetBank(row); bank != nullptr) {
            bank->mName = name;
            NotifySnapshotViews();
        }
    }
    int32_t GetBankCount() const { return mBankCount; }
    // Whether the instrument is the ensemble root's own (its banks keep tempos).
    bool IsRootInstrument() const;
    // The commands' access to the bank table: PutBank replaces the bank at a row (null empties it)
    // and keeps the bank count; TakeBank takes it out.
    void PutBank(int32_t row, std::unique_ptr<TSnapBank> bank);
    std::unique_ptr<TSnapBank> TakeBank(int32_t row);
    // Frees the parent-recall row of a bank (nothing when there is none).
    void FreeParentRecallTable(int32_t bank);

    // --- Snapshot recall, morph and randomize (TInstr_Recall.cpp) ---
    //
    // These run on the UI thread and, through MIDI and the Snapshot module, on the audio thread:
    // there they allocate nothing and open no window. Window refreshes become marks that the
    // ensemble's timer passes on (MarkSnapshotWindow, ApplyPendingSnapshotWork).

    // Recalls slot 0..127 of the current bank (gliding when the snapshot window asked for it).
    void RecallSnapshot(int32_t slot);
    // True when a value changed.
    bool RecallSnapshotValues(int32_t slot, bool fromParent);
    void RecallSnapshotGliding(int32_t slot, bool fromParent);
    void SetMorphSourceA(int32_t row, int32_t slot, bool apply);
    void SetMorphSourceB(int32_t row, int32_t slot, bool apply);
    void SetMorphPosition(float x, bool noGlide);
    void SetMorphTime(float seconds);
    // True when a stepped value (Receive, Switch) changed.
    bool JumpToMorphEnd(bool fromParent, bool endA);
    bool Randomize(bool fromParent);
    bool RandomizeInMorphRange(bool fromParent);
    // Every panel control but the Snapshot modules takes its default value (an XY on both axes),
    // after the values before are captured. True when a value changed. Like randomizing, not a
    // step of the history.
    bool ResetToDefaults(bool fromParent);
    // On: the panel's values are kept in the current bank's spare slot and the current snapshot's
    // stored values are loaded (a slot without a snapshot loads nothing); off: the kept values come
    // back. A value that changes marks the ensemble modified. Asking for the state the instrument
    // is in does nothing.
    void SetCompare(bool on);
    bool IsCompareOn() const { return mCompareOn; }
    void SetRandomAmount(int32_t percent, bool fromParent);
    // Whether the instrument follows its parent's recalls.
    bool FollowsParent() const { return mRecallByParent != 0; }
    // Controller 32: selects the bank when it exists and is not current (no history).
    void SelectBankByMidi(int32_t bank);
    // The current snapshot becomes (row, slot) with the slot's name; under a realtime scope
    // (RealtimeScope.h) the name follows at the next timer tick.
    void SetCurrentSnapshot(int32_t row, int32_t slot);
    // Names the slot of the bank at a row "Snap <slot + 1>" (under a realtime scope at the next
    // timer tick when the name differs).
    void NameSlotDefault(int32_t row, int32_t slot);
    // A Snapshot module's value for a slot of the bank at a row: 1 - used index / used slots (0.0
    // for an unused slot or an empty bank).
    float SnapshotModuleValue(int32_t row, int32_t slot) const;
    // Every Snapshot module of the instrument takes the value (redrawn by the timer); the changed
    // flag stays, the position of a Snapshot module being no snapshot data. Any thread.
    void SetSnapshotModuleValues(float value);
    // Any thread: ORs snapshot-window bits (and the browser mark) for the ensemble's timer.
    static constexpr int32_t kNotifyBrowserMark = 1 << 16;
    // Snapshot-window refresh bits.
    static constexpr int32_t kMarkBankAdded = 8;
    static constexpr int32_t kMarkBankSelected = 16;
    static constexpr int32_t kMarkRandomAmount = 64;
    static constexpr int32_t kMarkMorphTime = 128;
    static constexpr int32_t kMarkMorphEnds = 256;
    static constexpr int32_t kMarkMorphSide = 512;
    static constexpr int32_t kMarkCurrentSnapshot = 1024;
    static constexpr int32_t kMarkMorphPosition = 2048;
    // Morph sides (mMorphSide).
    static constexpr int32_t kMorphSideA = 1;
    static constexpr int32_t kMorphSideB = 3;
    // The toolbox shows a tempo a recall set.
    static constexpr int32_t kUpdateToolboxMark = 1 << 17;
    // The host hears of a program a recall sent out.
    static constexpr int32_t kNotifyHostProgramMark = 1 << 18;
    void MarkSnapshotWindow(int32_t bits);
    // UI thread (the ensemble's timer): passes the marks on to the controller and carries out the
    // work the audio thread left (names, a store into a new bank).
    void ApplyPendingSnapshotWork();

    // --- The Snapshot module's store from the audio thread (TInstr_SnapshotModule.cpp) ---

    // Any thread, no allocation: notes a store of the Snapshot module into (bank row, slot); a
    // request already waiting is kept. False when none could be noted.
    bool RequestSnapshotStore(TSModul* snapshotModule, int32_t row, int32_t slot);
    // UI thread (ApplyPendingSnapshotWork): carries out the waiting store, if any.
    void RunRequestedSnapshotStore();

    // --- Snapshot files (TInstr_SnapshotFile.cpp) ---

    // Enters the snapshot file type ("Snapshot File", extension "ssf", type code "QxSs") in the
    // platform's file types; the application calls it inside its registration scope at start.
    static void RegisterSnapshotFileType();
    // All snapshots of the current bank.
    void WriteBankFile(TInOut& out) const;
    // Reads a snapshot file into the current bank from the first slot on; answers its count.
    int32_t ReadBankFile(TInOut& in, int32_t firstSlot);
    // "Open Snapshots" and "Save Snapshots": the file dialogs, then the read or the write. True
    // when a file was read or written.
    bool OpenBankFile();
    bool SaveBankFile();
    // The names the snapshot window uses.
    bool LoadBankFromFile() { return OpenBankFile(); }
    bool SaveBankToFile() { return SaveBankFile(); }

    // --- MIDI ---

    // The port the instrument's MIDI output goes to: -1 every port of the ensemble's list, -2 none.
    int32_t GetMidiOutPort() const;
    // The text of the instrument's MIDI input (output): "inactive" while it is off, "All" when it
    // takes every port, "None" for a negative port, else the port's name from the controller.
    void GetMidiAssignmentText(TStr& text) const;
    void GetMidiAssignmentText2(TStr& text) const;
    // Whether the value source of the instrument's module has a follower.
    bool HasSourceFollowers() const;
    // Any thread (the audio thread on MIDI input): sets the activity mark and counts the input.
    // Relaxed: the readers only light lamps, nothing else is published through them.
    void MarkMidiActivity() {
        mMidiActivity.store(1, std::memory_order_relaxed);
        mMidiActivityCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Answers the activity mark and clears it.
    bool TakeMidiActivity() { return mMidiActivity.exchange(0, std::memory_order_relaxed) != 0; }
    // Whether MIDI input came since the reader's last look (its count, updated here): every reader
    // keeps its own count, so two headers of one instrument both see the same input.
    bool TakeActivityFlag(uint32_t& seen) const {
        const uint32_t now = mMidiActivityCount.load(std::memory_order_relaxed);
        const bool active = now != seen;
        seen = now;
        return active;
    }

    // --- Voice assignment (audio thread; the readers also from the user-interface thread) ---

    // Voice assign mode bits.
    static constexpr int32_t kAssignReassign = 1;
    static constexpr int32_t kAssignNewest = 2;
    static constexpr int32_t kAssignNearest = 4;
    // The key of a voice that is free since a reset; a released voice keeps kFreeKey - its key.
    static constexpr int32_t kFreeKey = -300;

    // Takes a voice (max unison voices for unison) for the key and sends note-on per voice.
    void NoteOn(int32_t key, float velocity);
    // Releases the key's voices unless a pedal holds them.
    void NoteOff(int32_t key, float velocity);
    void SustainOn() { mHoldPedalDown = 1; }
    void SustainOff();
    void SostenutoOn();
    void SostenutoOff();
    // With release, voice-off to every voice first; then every voice free and the ring reset.
    void AllNotesOff(bool release);
    // The voice for unison index i of a note that started at start, or -1.
    int32_t AllocateVoice(int32_t unisonIndex, int32_t start, int32_t key);
    // Puts the voice at the end of the free voices.
    void ReleaseVoice(int32_t voice);
    // Unlinks the voice and links it right after the anchor (nothing when they are the same).
    void MoveVoiceAfter(int32_t anchor, int32_t voice);
    void SendVoiceOn(int32_t voice, float velocity);
    void SendVoiceOff(int32_t voice, float velocity);
    // Sel. Note Gate entries of the note-off table hear every released key.
    void SendSelectiveNoteOff(int32_t key);
    int32_t GetVoiceKey(int32_t voice) const;
    int32_t GetPrevVoice(int32_t voice) const;
    int32_t GetNextVoice(int32_t voice) const;
    int32_t GetVoiceUnisonRank(int32_t voice) const;
    int32_t GetRingHead() const { return mRingHead; }
    int32_t GetLastFreeVoice() const { return mLastFree; }
    // The voice allocated last.
    int32_t GetLastPlayedVoice() const { return GetPrevVoice(mRingHead); }

    // --- MIDI input (the ensemble's dispatcher, audio thread) ---

    // MIDI input is on and the port is 0, every port is accepted, or the port is the instrument's.
    bool AcceptsMidiInputPort(int32_t port) const {
        return mMidiInActive != 0 && (port == 0 || mAllMidiInputs != 0 || port == mMidiInPort);
    }
    // The key after the note shift, 0..127.
    int32_t ShiftedKey(int32_t key) const;
    bool InNoteRange(int32_t key) const { return key >= mNoteRangeLow && key <= mNoteRangeHigh; }
    // Hands the controller (0..1) to every controller receiver.
    void ControllerIn(int32_t number, float value);
    void PitchBendIn(int32_t low, float high);
    void ProgramChangeIn(int32_t program);
    void ChannelPressureIn(int32_t value);
    // Poly pressure to the poly-pressure receivers (Poly Aftertouch per voice of the key).
    void PolyPressure(int32_t key, float value);
    bool HasPolyPressureReceivers() const { return mMidiTables.Get(TMidiInTables::PolyPressure).Count() > 0; }
    // MIDI learn: the marked controls take the controller (key pressure, note; only Buttons learn
    // notes). True when the assignment was made and moved away from other controls.
    bool LearnController(bool incremental, int32_t number);
    bool LearnPolyPressure(int32_t key);
    bool LearnNote(int32_t key);
    // The remote types of panel controls: what a control's remote input takes and a learn assigns.
    static constexpr int32_t kRemoteController = 0;
    static constexpr int32_t kRemoteKeyPressure = 1;
    static constexpr int32_t kRemoteNote = 2;
    // Whether a learn of the remote type (0 controller, 1 key pressure, 2 note) finds a marked
    // control to assign. Any thread: reads the published element list only.
    bool HasLearnCandidate(int32_t remoteType) const;

    // --- MIDI input tables (user-interface thread) ---

    // Enters the module in the tables and listener lists by its type.
    void AddMidiInAssignment(TSModul* module);
    void AddNoteOnAssignment(TModuleMem* record, bool fromPanel);
    void AddNoteOffAssignment(TModuleMem* record, bool fromPanel);
    void AddPolyPressureAssignment(TModuleMem* record, bool fromPanel);
    void AddMidiControllerAssignment(TModuleMem* record, bool fromPanel);
    // A panel control by its remote type: 1 key pressure (poly pressure table), 2 note (note-on,
    // and with 2b note-off table).
    void AddMidiAssignmentMode1(TModuleMem* record) { AddPolyPressureAssignment(record, true); }
    void AddMidiAssignmentMode2(TModuleMem* record) { AddNoteOnAssignment(record, true); }
    void AddMidiAssignmentMode2b(TModuleMem* record) { AddNoteOffAssignment(record, true); }
    void AddPitchbendAssignment(TModuleMem* record);
    void AddChannelPressureAssignment(TModuleMem* record);
    void AddProgramChangeAssignment(TModuleMem* record);
    void AddPanelElement(TSrcVar* source);
    // Takes the record out of every table and listener list.
    void RemovePanelElement(TModuleMem* record);
    // Switches a panel control's remote input (TSModul::SetRemote with its remote number). False
    // for modules without remote input and when the control could not be entered.
    bool SetControlRemote(TSModul* module, bool on);
    TMidiInTables& GetMidiTables() { return mMidiTables; }
    const TMidiInTables& GetMidiTables() const { return mMidiTables; }

    // --- Automation ---

    void SetHideNameInAutomation(bool hide) { mHideNameInAutomation = hide ? 1 : 0; }
    void SetBaseAutomationId(int32_t id) { mBaseAutomationId = id; }
    int32_t GetBaseAutomationId() const { return mBaseAutomationId; }
    void ClearLastAutomationId() { mLastAutomationId = 0; }
    int32_t GetLastAutomationId() const { return mLastAutomationId; }
    // Stores the count; answers whether the highest id in use is at least the new count.
    bool SetMaxAutomationParameters(int32_t count);
    // "Compress Automation IDs" and "Sort And Compress Automation IDs" (TInstr_Automation.cpp).
    void CompressAutomationIds(bool undoable);
    void SortAndCompressAutomationIds(bool undoable);
    // Host parameters by local index a (the control with automation id a + 1).
    TSrcVar* FindAutomationSource(int32_t a) const;
    float GetAutomationValue(int32_t a) const;
    void SetAutomationValue(int32_t a, float value);
    // Writes at most count characters and the terminator.
    void GetAutomationParameterName(int32_t a, char* buffer, int32_t count) const;
    void GetAutomationParameterInfo(int32_t a, TParameterInfo& info) const;
    int32_t GetMaxAutomationParameters() const { return mMaxAutomationParameters; }
    // The highest id in the table, 0 when it is empty.
    int32_t GetHighestAutomationId() const;
    // Enters the id(s) of a panel-value control, giving a new id where none is set or the id is
    // another control's.
    void RegisterAutomationControl(TSModul* module);
    // Removes every entry of the control.
    void UnregisterAutomationControl(const TSModul* module);
    // Changes the id of one value source of the control; when another control holds the new id,
    // the two exchange their ids. Nothing for ids below 1 or a control that is not entered.
    void SetAutomationId(TSModul* module, int32_t newId, bool second);
    const std::map<int32_t, TAutomationEntry>& GetAutomationTable() const { return mAutomationIds; }

    // --- Sends and receive terminals ---

    // Whether a send name stands for no send: kNoSendName, "None" (the name older lists used) and
    // the empty text.
    static bool IsNoSendName(const TStr& name);
    // Enters the Send into the send map, giving it a unique name when its name is empty, taken or
    // stands for no send, and an id when it has none (or one that another Send holds); nothing
    // when it is registered.
    void RegisterSend(TSModul* send);
    // Removes the Send's entry.
    void UnregisterSend(const TSModul* send);
    bool IsRegisteredSend(const TSModul* send) const;
    // Some registered Send's name equals the text exactly.
    bool SendNameExists(const TStr& name) const;
    bool HasSendName(const TStr& name) const { return SendNameExists(name); }
    // The base (kNewSendName when it is empty or stands for no send), then base 1, base 2, ...: the
    // first that no registered Send has.
    TStr NewSendName(const TStr& base) const;
    // The first Send, in id order, named by the text; none for a name that stands for no send.
    TSModul* FindSendByName(const TStr& name) const;
    // The n-th Send (from 0) in id order.
    TSModul* GetSendByIndex(int32_t n) const;
    // The registered Sends; with eventOnly those whose signal is not audio.
    int32_t CountSends(bool eventOnly) const;
    int32_t GetLastSendId() const { return mLastSendId; }
    void SetLastSendId(int32_t id) { mLastSendId = id; }

    // Appends the Receive unless it is listed; an empty send name becomes kNoSendName.
    void AddReceiveTerminal(TSModul* receive);
    void RemoveReceiveTerminal(const TSModul* receive);
    bool IsReceiveTerminal(const TSModul* receive) const;
    // The n-th (from 0) listed Receive whose send name equals the text.
    TSModul* FindReceiveTerminal(const TStr& label, int32_t n) const;
    TSModul* GetReceiveTerminal(int32_t n) const;
    // The n-th listed Receive terminal (from 0); null past the end of the list.
    TSModul* GetSend(int32_t n) const { return GetReceiveTerminal(n); }
    int32_t CountReceiveTerminals() const { return static_cast<int32_t>(mReceives.size()); }
    // Every listed Receive's panel views are refreshed.
    void RefreshReceiveTerminals();
    // A listed Receive gets an entry (switched on with select) for every registered Send, in id
    // order, that its list does not hold yet; nothing while this instrument is being read.
    void OfferSendsToReceiveTerminal(TSModul* receive, bool select);
    // Receives read from records that kept no list of Sends (file version 335 and older) listened
    // to every Send of the instrument: each gets all of them switched on, in id order, and selects
    // the Send its position names. Runs when the instrument's read is over.
    void ListSendsForOldReceives();

    // Names the module model uses.
    void AddSendTerminal(TSModul* receive) { AddReceiveTerminal(receive); }
    void RemoveSendTerminal(TSModul* receive) { RemoveReceiveTerminal(receive); }
    // FindReceiveTerminal, but none for a name that stands for no send.
    TSModul* FindTerminalByLabel(const TStr& name, int n) const;

    // --- Control ids ---

    // The id of the next panel control; with advance it then grows by one.
    int32_t TakeNextControlId(bool advance);
    void SetNextControlId(int32_t id) { mNextControlId = id; }
    int32_t NextSnapshotId(bool advance) { return TakeNextControlId(advance); }
    void SetNextSnapshotId(int32_t id) { SetNextControlId(id); }

    int32_t GetRecordVersion() const { return kRecordVersion; }
    // Hands a Start/Stop module's voice memory to the audio controller.
    void AddStartStopModule(TModuleMem* record);

    // --- Fields ---

    TEnsemble* mpEnsemble;
    TSModul* mpModule;

    // Voices, MIDI and tuning.
    int32_t mVoices = 1;
    int32_t mMaxUnison = 1;
    int32_t mMinUnison = 1;
    int32_t mNoteRangeLow = 0;
    int32_t mNoteRangeHigh = 127;
    int32_t mNoteShift = 0;
    int32_t mHoldController = 64;
    int32_t mSostenutoController = 66;
    int32_t mMorphController = -1;
    int32_t mReceiveChannel = 0;
    int32_t mSendChannel = 0;
    int32_t mMidiInPort = -1;
    int32_t mAllMidiInputs = 1;
    int32_t mMidiOutPort = -1;
    int32_t mAllMidiOutputs = 1;
    float mEffectiveTune = 0.0f;
    float mTune = 0.0f;
    float mUnisonSpread = 0.05f;
    int32_t mVoiceAssignMode = 0;
    int32_t mRecallByMidi = 0;
    int32_t mRecallByParent = 0;
    int32_t mStoreByParent = 0;
    int32_t mSnapOnlyIfChanged = 0;
    int32_t mMidiInActive = 1;
    int32_t mMidiOutActive = 1;
    int32_t mIncremental = 0;
    int32_t mPanelToMidi = 0;
    int32_t mRemoteToMidi = 0;
    int32_t mSoftTakeover = 0;
    int32_t mHoldPedalDown = 0;
    int32_t mNoteStartVoice = 0;
    // Counts read from a record and applied later: the packed word of older records (low byte
    // voices, second byte max unison, upper 16 bits min unison), then voices, max and min unison.
    std::array<int32_t, 4> mStoredVoiceCounts{};
    uint32_t mRandomState = kInitialRandomState;

    // Snapshots and morph.
    // The current bank's row (its arrays are the value sources' current arrays), and the bank row
    // and slot of the current snapshot, which may lie in another bank.
    int32_t mCurrentBankRow = 0;
    int32_t mCurrentSnapshotBankRow = 0;
    int32_t mCurrentSnapshotSlot = 0;
    TStr mCurrentSnapshotName;
    int32_t mStoreMode = 3;
    int32_t mStoreAndRecall = 0;
    float mMorphPosition = 0.0f;
    float mMorphTarget = 0.0f;
    float mGlideStep = 0.0f;
    int32_t mMorphEndA = -1;
    int32_t mMorphEndB = -1;
    float mRandomAmount = 0.5f;
    float mMorphTime = 1.0f;
    int32_t mMorphSide = 0;
    // Compare: on, and the bank row whose spare slot keeps the edited values.
    bool mCompareOn = false;
    int32_t mCompareRow = -1;
    int32_t mCaptured = 0;
    int32_t mShowingCaptured = 0;
    int32_t mShowingRecall = 0;
    int32_t mChanged = 0;
    uint8_t mGlideNextRecall = 0;
    int32_t mBankCount = 1;
    // Scratch of SetTune's walk: the effective tune changed.
    bool mTuneChanged = false;
    // Marks for the ensemble's timer (MarkSnapshotWindow) and the work the audio thread left.
    std::atomic<int32_t> mSnapshotWindowMarks{0};

    // Panel and state.
    uint8_t mPanelLocked = 1;
    // The stream pass: 1 while the module-tree reader reads this instrument, 2 while the writer
    // writes it, 0 otherwise.
    int32_t mReading = 0;
    int32_t mNextControlId = 10000;
    int32_t mMaxAutomationParameters = 100;
    int32_t mBaseAutomationId = -1;
    int32_t mLastAutomationId = 0;
    uint8_t mHideNameInAutomation = 1;
    int32_t mLastSendId = 0;

private:
    void RegisterAutomationSource(TSModul* module, bool second);
    int32_t TakeFreeAutomationId();
    // The send id a Send carries (0: none, or no value source to carry one).
    static int32_t SendIdOf(const TSModul* send);
    static void SetSendIdOf(TSModul* send, int32_t id);
    // The instrument of the structure that contains the module, or null.
    TInstr* ParentInstrument() const;
    void UpdatePanelViews(int32_t code);
    // Recall and morph helpers (TInstr_Recall.cpp).
    // The Snapshot modules' outputs and values after a recall of (row, slot).
    void SendRecallToSnapshotModules(int32_t row, int32_t slot);
    // The slot's instrument settings of the current bank, and the program change out.
    void ApplyRecalledSettings(int32_t slot);
    void SetMorphSource(bool endA, int32_t row, int32_t slot, bool apply);
    bool RandomizeControls(bool inMorphRange);

    // The Snapshot module's store waiting for the UI thread: a request claims the free slot
    // (kStoreRequestFree -> kStoreRequestWriting), writes it and publishes it
    // (kStoreRequestReady); RunRequestedSnapshotStore reads it and frees it.
    static constexpr int32_t kStoreRequestFree = 0;
    static constexpr int32_t kStoreRequestReady = 1;
    static constexpr int32_t kStoreRequestWriting = 2;
    struct SnapshotStoreRequest {
        TSModul* module = nullptr;
        int32_t row = 0;
        int32_t slot = 0;
    };
    SnapshotStoreRequest mStoreRequest;
    std::atomic<int32_t> mStoreRequestState{kStoreRequestFree};
    // Whether the module is a Snapshot module of this instrument's structure (a request may
    // outlive its module).
    bool HasSnapshotModule(const TSModul* module) const;

    PanelColours mColours;
    IBmp* mpBackgroundPicture = nullptr;
    std::atomic<uint8_t> mMidiActivity{0};
    std::atomic<uint32_t> mMidiActivityCount{0};
    TShared mNotifier;
    // Published whole: a notification may walk a list on the audio thread while the user-interface
    // thread adds or removes a listener.
    std::array<TPublished<std::vector<TSModul*>>, kListenerKinds> mListeners;
    // The snapshot banks by row; row 0 is made with the instrument.
    std::array<std::unique_ptr<TSnapBank>, kMaxBanks> mBanks;
    std::array<std::unique_ptr<std::array<int32_t, kSnapshotSlots>>, kMaxBanks> mParentRecalls;
    std::vector<std::pair<int32_t, int32_t>> mSnapshotIds;
    // Names left for the timer by SetCurrentSnapshot and NameSlotDefault under a realtime scope:
    // the current snapshot's (bank row x 256 + slot, -1 none) and the slots to be named by
    // default (one bit per bank row and slot).
    std::atomic<int32_t> mPendingCurrentName{-1};
    std::array<std::atomic<uint32_t>, (kMaxBanks * TSnapBank::kSlots + 31) / 32> mPendingSlotNames{};
    std::map<int32_t, TAutomationEntry> mAutomationIds;
    std::map<int32_t, TSModul*> mSends;
    std::vector<TSModul*> mReceives;

    // Voice ring and per-voice state.
    std::array<int32_t, kMaxVoices> mVoiceNext{};
    std::array<int32_t, kMaxVoices> mVoicePrev{};
    std::array<int32_t, kMaxVoices> mVoiceKey{};
    std::array<int32_t, kMaxVoices> mVoiceUnison{};
    std::array<uint8_t, kMaxVoices> mHeldByHold{};
    // 1 held by the sostenuto pedal, 2 held by it after its key went up.
    std::array<uint8_t, kMaxVoices> mHeldBySostenuto{};
    int32_t mRingHead = 0;
    int32_t mLastFree = 0;
    TMidiInTables mMidiTables;
};

// Numbers the automation ids of the structure's panel-value controls from counter on, in the order
// of the children; macros are numbered where they stand, instruments inside are left alone. An XY
// control takes two ids. With undoable, each change is one command of the ensemble's history.
// The counter ends one past the last id given.
void NumberAutomationIds(TSModul* structure, int32_t& counter, bool undoable);
// The same, with the controls and macros of each structure taken in the order of their names.
void NumberAutomationIdsByName(TSModul* structure, int32_t& counter, bool undoable);
