// TAudioIO: the audio controller of one ensemble. The ensemble creates it and owns it; it attaches
// itself to its ensemble as the module model's audio processing (AudioProcessingLink) for its whole
// life.
//
// It keeps the process lists (which routine runs for which module, in processing order), chooses
// the routines, and after every structure change builds what the audio thread runs: a chain
// snapshot holding the generated processing chain (AudioLoop) with its entries and the three short
// lists (control-rate ticks, clock ticks, tempo listeners). Per device block the audio thread runs
// ProcessBlock: MIDI input frame by frame, the clock, the control-rate ticks, the hidden input
// module, the chain, the hidden output module, then master gain and levels. The clock, tempo and
// control rate live here too.
//
// Threads. The UI thread edits the process list and the live short lists, which the audio thread
// never reads. A rebuild (always on the UI thread: the audio thread never allocates, locks or
// waits) copies them into a new, immutable snapshot and publishes it with one atomic store; the
// audio thread takes the newest snapshot at the start of each block and runs only that one during
// the block. A replaced snapshot is freed by the UI thread once the audio thread has moved past it.
// A structure update changes voice memories that the running chain reads, and so does every edit
// that changes in place a list or pointer the audio thread reads: each runs while blocks are held
// off (HoldBlocks, through TBlockHold). The UI thread raises mUiRebuilding and waits until the block
// in progress has ended; blocks that arrive meanwhile are skipped without touching their buffers.
#pragma once

#include "AudioLoop.h"
#include "Files/FileName_GP.h"
#include "AudioProcessingLink.h"
#include "IEngineHost.h"
#include "ModuleRoutineChooser.h"
#include "RelaxedAtomic.h"
#include "RoutineTypes.h"
#include "TProcessList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class EnsembleMidiFileTarget;
class TEnsemble;
class THDStreaming;
class TMFPlayer;
class TSModul;
struct TModuleMem;

// A run flag of a deck: the UI thread clears it before it waits for the block in progress, so its
// store is ordered before that wait; the audio thread reads it once per frame.
class DeckFlag {
public:
    DeckFlag() = default;
    DeckFlag(const DeckFlag&) = delete;
    DeckFlag& operator=(const DeckFlag&) = delete;
    int32_t Get() const noexcept { return mValue.load(std::memory_order_acquire); }
    operator int32_t() const noexcept { return Get(); }
    DeckFlag& operator=(int32_t value) noexcept {
        mValue.store(value, std::memory_order_seq_cst);
        return *this;
    }

private:
    std::atomic<int32_t> mValue{0};
};

// The player deck's command record: the code, then the arguments and results of the commands.
struct DeckCommand {
    enum Code : int32_t {
        kPlay = 1,
        kPause = 2,
        kSetLoop = 3,
        kStop = 4,
        kChoosePlayFile = 5,
        kUpdateStatus = 6,
        kNoPlayFile = 7
    };
    int32_t code = 0;
    int32_t reserved = 0;
    float position = 0.0f; // seconds
    float length = 0.0f;   // seconds
    int32_t sampleRate = 0;
    uint8_t active = 0;
    uint8_t paused = 0;
    uint8_t loop = 0;
    uint8_t stopped = 0;
    QX::GP::FileName file;
};

// The recorder deck's command record.
struct RecorderFileSpec {
    enum Code : int32_t {
        kRecordArm = 0,
        kRecordPause = 1,
        kRecordStop = 2,
        kRecordPlay = 3,
        kRecordLength = 5,
        kRecordNewFile = 6,
        kUpdateRecStatus = 7,
        kRecordRename = 8
    };
    int32_t code = 0;
    float time = 0.0f;   // seconds
    float length = 0.0f; // seconds
    int32_t reserved = 0;
    uint8_t recording = 0;
    uint8_t playing = 0;
    uint8_t paused = 0;
    uint8_t reserved2 = 0;
    uint8_t loop = 0;
    uint8_t timeValid = 1;
    QX::GP::FileName file;
    std::string newName;
};

class TAudioIO : public IAudioProcessing {
public:
    static constexpr int32_t kMaxShortList = 200;
    static constexpr int32_t kMaxClockNotified = 128;
    static constexpr int32_t kMaxStartStopModules = kMaxClockNotified;
    static constexpr int32_t kDefaultControlRate = 400;
    static constexpr int32_t kDefaultMaxUsage = 95;
    static constexpr int32_t kChannels = IEngineHost::kChannels;
    // Clock ticks per beat.
    static constexpr int32_t kTicksPerBeat = 24;

    // One entry of the chain or of a short list: the routine and the record it is called with.
    struct RoutineEntry {
        AudioRoutine routine = nullptr;
        TModuleMem* record = nullptr;
    };
    struct TempoEntry {
        EventRoutine routine = nullptr;
        TModuleMem* record = nullptr;
    };

    // What the audio thread runs: built and published by a rebuild, never changed afterwards
    // except for the CPU statistics that the measured block processing keeps per chain entry.
    struct ChainSnapshot {
        std::uint64_t sequence = 0;
        std::vector<AudioRoutine> routines;
        std::vector<AudioRoutine> calcKernels;
        std::vector<TModuleMem*> records;
        std::unique_ptr<AudioLoop> loop;
        std::vector<RoutineEntry> ticks;
        std::vector<RoutineEntry> clocks;
        std::vector<TempoEntry> tempos;
        // Per chain entry: averaged cycles per measured frame, the values last published for
        // display, and the cycles of the current block.
        std::unique_ptr<std::atomic<std::uint32_t>[]> smoothedCycles;
        std::unique_ptr<std::atomic<std::uint32_t>[]> shownCycles;
        std::unique_ptr<std::uint64_t[]> accumulatedCycles;

        std::size_t Count() const { return records.size(); }
    };

    explicit TAudioIO(TEnsemble* ensemble);
    // A controller made for the ensemble and handed to it (TEnsemble::SetEngine), which owns it
    // from now on; the ensemble gets its player and recorder decks over it (CreateEnsembleDecks).
    static TAudioIO& AttachNew(TEnsemble& ensemble);
    // The ensemble's engine when it is this controller; null otherwise.
    static TAudioIO* Of(const TEnsemble& ensemble);
    TAudioIO(const TAudioIO&) = delete;
    TAudioIO& operator=(const TAudioIO&) = delete;
    ~TAudioIO() override;

    // --- Host ---

    // The program around the engine (null: none; then audio never runs and nothing is routed).
    void SetEngineHost(IEngineHost* host);
    IEngineHost* GetEngineHost() const { return mpHost.load(std::memory_order_acquire); }
    // How the chain is built at the next rebuild (generated code or the loop).
    void SetChainOptions(const AudioLoopOptions& options) { mChainOptions = options; }
    const AudioLoopOptions& GetChainOptions() const { return mChainOptions; }
    // The vector kernels are used for polyphonic modules: the processor supports them and the
    // user switched optimisation on.
    bool UsesVectorKernels() const;

    // --- Module model (UI thread) ---

    // The host's answer; without a host the main controller's.
    bool IsAudioRunning() const override;
    // Enters the module into every list it belongs to (a Unit Delay gets two chain entries);
    // requests no rebuild.
    void AddModule(TSModul& module) override;
    // Takes the record out of every list (both entries of a Unit Delay); with request and a hit, a
    // rebuild is requested without waiting.
    void RemoveModule(TModuleMem* mem, bool request) override;
    // Chooses the module's routines again and adds, replaces or removes its entry; requests a
    // rebuild (with wait) only when something changed.
    void UpdateModuleRoutines(TSModul& module, bool wait) override;
    // The engine's delay buffers (TDelayBuffer).
    IDelayBuffer* CreateDelayBuffer(TSModul& module, int32_t voices, int32_t size, bool sizeInMs) override;
    int32_t GetDeviceBlockFrames() const override { return mBlockFrames; }
    // The full update after a structure change: the module model's pass, the hand-over of the
    // deferred objects, the new processing order and chain, then their release. Runs exclusively
    // against the audio thread (see above).
    void UpdateProcessing(TSModul* module) override;
    // Holding blocks off for an edit (see IAudioProcessing). On the audio thread, inside a block of
    // this controller, there is nothing to hold: no other block runs.
    // The shared audio buffers of the ensemble that a file of the structure (null: the whole
    // ensemble) would not carry (TAudioFileBuf::IsDataSafe); marking makes the structure's modules
    // that play them store them with their records (TAudioFileBuf::MarkBackup).
    int32_t CountUnsafeAudioData(const TSModul* structure) const override;
    void MarkUnsafeAudioData(const TSModul* structure) override;
    bool HoldBlocks() override;
    void ReleaseBlocks() override;
    // For a module other than the hidden input and output modules: RemoveModule with the request.
    void RemoveModuleEntries(TSModul& module);
    // For a module other than the hidden ones: its run-time state reset, then AddModule.
    void ReAddModule(TSModul& module);
    // Sets the routine and calc kernel of every process-list entry of the module; requests a
    // rebuild without waiting.
    void ReplaceModuleRoutine(TSModul& module, AudioRoutine routine);
    // Without wait the request is kept until the next update or waiting request; with wait the
    // rebuild is done now (inside an update: at its end).
    void RequestRebuild(bool wait);
    // Sorts nothing: copies the process list and the short lists into a new snapshot, generates its
    // chain and publishes it. Answers the new chain. Throws std::bad_alloc when memory is short
    // (the previous chain stays).
    const AudioLoop* RebuildAudioLoop();

    // The hidden input (type 500) and output (type 501) modules, whose voice memory the blocks
    // exchange with the device. Null drops the registered module (the blocks stop reading its
    // memory); nothing mutes it: it is marked inactive until the next processing update finds it
    // active and enters it into the process lists afresh. It stays unregistered until it is set
    // here again.
    void SetPlayerModule(TSModul* module) override;
    void SetOutputModule(TSModul* module) override;
    TSModul* GetPlayerModule() const { return mpPlayerModule; }
    TSModul* GetOutputModule() const { return mpOutputModule; }

    bool IsPlayerPlaying() const override { return mPlaying.Get() != 0; }
    // The player deck played by MIDI notes (its start or stop mode 2). A note restarts the deck from
    // the beginning when its file is ready; a note-off stops a running deck. Audio thread.
    void PlayerNoteOn();
    void PlayerNoteOff();
    // A note-on (on) starts the deck in start mode 2; a note-off stops it in stop mode 2.
    void PlayerFollowNote(bool on) override;
    // The deck says whether its file is ready, and takes the restart request of a note.
    void SetPlayerFileReady(bool ready) { mPlayerFileReady = ready ? 1 : 0; }
    bool TakePlayerRestart() { return mPlayerRestart.exchange(0, std::memory_order_acq_rel) != 0; }
    bool IsRecorderRecording() const override { return mRecording.Get() != 0; }
    // Asks the ensemble's observer whether the instrument channel is routed to the audio device
    // (DocumentObserver::IsDeviceChannelEnabled). Without an observer or without a device (batch
    // jobs, headless runs) nothing routes the channels: all count.
    bool IsDeviceChannelEnabled(int direction, int channel) const override;
    // The audio input and output modules read anew which of their channels are enabled; when an
    // output module's inputs changed, they are marked and the processing is updated.
    void RefreshAudioTerminals() override;

    // --- Decks (commands on the UI thread) ---

    // The player's and the recorder's commands; results are written back into the record. Both do
    // nothing when their stream cannot be had.
    void ExecuteDeckCommand(DeckCommand& command);
    void ExecuteRecorderCommand(RecorderFileSpec& command);
    void SetPlayerLoop(bool loop);
    void SetRecorderLoop(bool loop);
    // The player stream holds a file for playback; the recorder stream has a recording open.
    bool IsPlayerLoaded() const;
    bool IsRecording() const;
    // Recording pauses (the file stays open).
    void PauseRecording();
    // A note-on in record start mode 2 (audio thread).
    void StartRecordingOnNote();
    // The hidden input and output modules follow the decks.
    void RefreshIoModules();
    THDStreaming* GetPlayerStream() const { return mPlayerStream.get(); }
    THDStreaming* GetRecorderStream() const { return mRecorderStream.get(); }
    double GetPlayerPosition() const { return mPlayerPos.load(std::memory_order_acquire); }
    bool IsWaitingForCountIn() const { return mWaitCountIn.Get() != 0; }
    bool IsRecorderPaused() const { return mRecorderPaused.Get() != 0; }

    // The recorder settings (written by the recorder settings form): start mode 0 by command, 1
    // with the clock after the count-in, 2 at a MIDI note-on; stop mode 0 by command, 1 with the
    // clock, 2 at a MIDI note-off, 3 after the record length; count-in and length in quarter notes;
    // the player follows the recording. The audio thread reads them once per frame.
    RelaxedAtomic<int32_t> mRecordStartMode{0};
    RelaxedAtomic<int32_t> mRecordStopMode{0};
    RelaxedAtomic<int32_t> mCountInBeats{0};
    RelaxedAtomic<int32_t> mRecordLengthBeats{4};
    RelaxedAtomic<int32_t> mSyncPlayer{0};

    // The ensemble's MIDI file player, stepped once per frame after the clock advanced; null
    // without an ensemble.
    TMFPlayer* GetMidiFilePlayer() const { return mMidiFilePlayer.get(); }
    bool LoadMidiFile(const QX::GP::FileName& name) override;
    void SetMidiFilePlayback(bool on) override;
    bool IsMidiFileLooping() const override;
    void SetMidiFileLooping(bool on) override;
    bool IsIgnoringMidiFileTempo() const override;
    void SetIgnoreMidiFileTempo(bool on) override;
    EnsembleMidiFileTarget* GetMidiFileTarget() const { return mMidiFileTarget.get(); }

    // The CPU limit in percent, 1 to 100 ("MaxUsage", default 95).
    void SetMaxUsage(int32_t percent) override;
    int32_t GetMaxUsage() const override { return mMaxUsage; }

    // Inspection.
    const TProcessList& GetProcessList() const { return mProcessList; }
    int32_t GetTickListCount() const { return mNumTickList; }
    int32_t GetClockListCount() const { return mNumClockList; }
    int32_t GetTempoListCount() const { return mNumTempoList; }
    const RoutineEntry& GetTickEntry(int32_t i) const { return mTickList[static_cast<std::size_t>(i)]; }
    // The calc kernel of process-list entry i.
    AudioRoutine GetCalcKernel(int32_t i) const;
    // The newest published snapshot (UI thread).
    const ChainSnapshot& GetPublishedChain() const { return *mPublished.load(std::memory_order_acquire); }
    // Rebuilds done, processing updates run, and whether a request waits.
    std::int64_t GetRebuildCount() const { return mRebuildCount; }
    int32_t GetUpdateCount() const { return mUpdateCount; }
    bool IsRebuildPending() const { return mRebuildPending.load(std::memory_order_acquire) != 0; }
    // Snapshots published and not yet freed (the newest included).
    std::size_t CountLiveSnapshots() const { return mRetired.size() + 1; }
    // Frees the replaced snapshots the audio thread has moved past.
    void CollectRetiredSnapshots();

    // --- Routine choice ---

    // The model's choice of every routine the engine runs for a module (its own by default). A
    // chooser handed over answers for the modules added or updated from then on; it must outlive
    // the engine. UI thread.
    void SetRoutineChooser(const ModuleRoutineChooser& chooser);
    const ModuleRoutineChooser& GetRoutineChooser() const { return *mpChooser; }
    // The chain routine of the module (a vector kernel patched, when this engine runs them) and its
    // plain twin, or null.
    AudioRoutine ChooseChainRoutine(const TSModul& module) const;
    AudioRoutine ChooseCalcRoutine(const TSModul& module) const;
    // The routine of the control-rate tick, of the clock tick, and the tempo listener's routine,
    // as the chooser of the module's engine answers them.
    static AudioRoutine GetTickRoutine(const TSModul& module);
    static AudioRoutine GetClockRoutine(const TSModul& module);
    static EventRoutine GetTempoRoutine(const TSModul& module);

    // --- Block processing (audio thread) ---

    // One device block: buffers are arrays of float pointers, one array of frames samples per
    // channel.
    void ProcessBlock(float* const* inputs, float* const* outputs, int inputCount, int outputCount,
                      int frames);
    // Measures every chain entry's cycles instead of producing sound.
    void SetModuleCpuProfiling(bool on);
    bool IsProfiling() const { return mProfiling.Get() != 0; }
    bool IsMeasuringCpu() const override { return IsProfiling(); }
    // 4 with SSE kernels usable (the host's HasSseSupport; also without a host), else 1.
    int32_t GetVoiceGroupWidth() const override;
    int32_t FindInProcessList(const TSModul& module, bool second, int32_t& length) const override {
        length = mProcessList.Count();
        return mProcessList.FindProcessIndex(&module, second);
    }
    void SetMeasureCpu(bool on) override { SetModuleCpuProfiling(on); }
    void ResetCpuStatistics();
    // The share of the chain entry in percent of the processor while profiling.
    double GetModuleCpuLoad(int32_t index) const;
    // The peak magnitudes of the last whole block (1.0 full scale) of device input 1 or 2 and
    // output 1 or 2 (the even and the odd routed channels); any thread, without a lock.
    float GetInputPeak1() const { return mInputPeak[0].Get(); }
    float GetInputPeak2() const { return mInputPeak[1].Get(); }
    float GetOutputPeak1() const { return mOutputPeak[0].Get(); }
    float GetOutputPeak2() const { return mOutputPeak[1].Get(); }
    float GetAverageLoad() const { return mAverageLoad; }
    int32_t GetCurrentFrame() const { return mCurrentFrame; }
    int32_t GetBlockFrames() const { return mBlockFrames; }
    // Set by the audio thread when it took a new chain in the current block.
    bool WasRebuiltInBlock() const { return mRebuiltInBlock.Get() != 0; }
    std::uint32_t GetBlocksSinceReset() const { return mBlocksSinceReset; }
    // Blocks skipped because the UI thread held the structure.
    std::uint32_t GetSkippedBlocks() const { return mSkippedBlocks; }
    // Whether a block is being processed now.
    bool IsInBlock() const { return mDoAudioMutex.load(std::memory_order_acquire) != 0; }

    // One MIDI message of the input (audio thread). A system message (clock, start, continue,
    // stop, song position) is the engine's alone: HandleMidiSystemMessage takes it once and it goes
    // no further; a transport message it follows asks the ensemble for a toolbox refresh, which
    // the ensemble's timer makes. Every other message goes to the engine's MIDI handler.
    void DispatchMidiEvent(const EngineMidiEvent& event);
    // The handler of this engine's channel messages: the ensemble's dispatch
    // (TEnsemble::MidiDispatchHook) from the start; null drops them. UI thread, before audio runs
    // or between blocks.
    using MidiHandler = void (*)(TEnsemble* ensemble, int32_t port, int32_t kind, int32_t channel,
                                 int32_t data1, int32_t data2);
    void SetMidiHandler(MidiHandler handler) { mMidiHandler.store(handler, std::memory_order_release); }
    MidiHandler GetMidiHandler() const { return mMidiHandler.load(std::memory_order_acquire); }
    // While following an external clock, MIDI clock and transport (song position, clock, start,
    // continue, stop) drive the clock; answers whether the message was one of them.
    bool HandleMidiSystemMessage(int32_t type, int32_t data1, int32_t data2) override;

    // --- Clock, tempo, control rate ---

    // Recomputes what depends on the ensemble's sample rate.
    void UpdateRateDependents() override;
    // Ticks per second; 0 or less gives kDefaultControlRate. Answers the rate in use.
    int32_t SetControlRate(int32_t hz) override;
    int32_t GetControlRate() const override { return mControlRate; }
    // Whole sample frames per control-rate tick (at least 1), and the exact value.
    int32_t GetSamplesPerTick() const;
    float GetFramesPerTick() const { return mSamplesPerTick; }

    void SetTempo(float bpm) override;
    float GetTempo() const override { return mTempo; }
    // Gives every tempo listener the current tempo in beats per second.
    void SendTempo() override;

    void ClockStart(int32_t source, bool fromStart, bool resync) override;
    void ClockStop() override;
    void SetSongPosition(int32_t position, bool setClock) override;
    // The work of one whole clock tick (with the flag, the tick count advances first).
    void AdvanceClock(bool tickBoundary);
    // One clock tick received from an external clock.
    void SyncToExternalClock();
    void SetExternalSync(bool on) override;
    void SetMidiClockOut(bool on) override;

    float GetClockPosition() const { return mClockPosition; }
    float GetClockTicks() const { return mClockTicks; }
    float GetSongPosition() const override { return mClockTicks; }
    float GetCpuLoad() const override { return mAverageLoad; }
    // The display clock of the System Info modules: output 2 ("DClk") of every System Info module
    // in the tick list takes 1.0, sent to every voice of each target. The display timer calls it
    // before each display update.
    void FireSystemInfo();
    float GetTickFraction() const { return mTickFraction; }
    float GetClockIncrement() const { return mClockIncrement; }
    float GetNominalIncrement() const { return mNominalIncrement; }
    float GetSampleTime() const { return mSampleTime; }
    float GetPhaseError() const { return mPhaseError; }
    bool IsClockRunning() const override { return mClockRunning.Get() != 0; }
    bool IsAtStart() const { return mAtStart.Get() != 0; }
    bool IsExternalSync() const override { return mExternalSync.Get() != 0; }
    bool IsMidiClockOut() const override { return mMidiClockOut.Get() != 0; }
    // Control-rate ticks run since construction.
    std::uint64_t GetControlTicks() const { return mControlTicks; }

    // The clock-notified (Start/Stop) modules: at most kMaxClockNotified, each once. The entries
    // live in the object for its whole life.
    void AddClockNotifiedModule(TModuleMem* record);
    void RemoveClockNotifiedModule(TModuleMem* record);
    void AddStartStopModule(TModuleMem* record) override { AddClockNotifiedModule(record); }
    void RemoveStartStopModule(TModuleMem* record) override { RemoveClockNotifiedModule(record); }
    std::vector<TModuleMem*> GetStartStopModules() const;

    // The master level in dB and the linear gain applied to the outputs.
    void SetMasterLevelDb(float db) { mMasterLevel = db; }
    float GetMasterLevelDb() const override { return mMasterLevel; }
    void SetMasterGain(float gain) { mMasterGain = gain; }
    float GetMasterGain() const { return mMasterGain; }
    void SetMasterLevel(float levelDb, float gain) override {
        SetMasterLevelDb(levelDb);
        SetMasterGain(gain);
    }

    // The decks' settings as the ensemble files carry them (sync start and length in whole
    // quarter notes); the loop switches reach the streams.
    DeckSettings GetDeckSettings() const override;
    void SetDeckSettings(const DeckSettings& settings) override;

    // The decks' settings kept with the ensemble.
    int32_t mPlayerStartMode = 0; // 1 with the clock, 2 on a MIDI note
    int32_t mPlayerStopMode = 0;
    float mDeckSyncStart = 0.0f;  // quarter notes
    float mDeckSyncLength = 0.0f; // quarter notes
    int32_t mDeckRestart = 0;
    int32_t mRecorderLoop = 0;
    int32_t mPlayerLoop = 0;
    int64_t mSampleCounter = 0;

private:
    struct RoutinePair {
        AudioRoutine main = nullptr;  // calc kernel of the module's entry
        AudioRoutine input = nullptr; // calc kernel of a Unit Delay's second entry
    };

    // Lists.
    void AppendProcessEntries(TSModul& module, TModuleMem* mem, AudioRoutine routine, AudioRoutine kernel);
    void DoRebuild();
    void Publish(ChainSnapshot* snapshot);
    TSModul* TopModule() const;
    // With mUiRebuilding raised: waits until the block in progress (if any) has ended. False when
    // it did not end within about ten seconds.
    bool WaitForBlockEnd() const;
    // Whether the calling thread is processing a block of this controller.
    bool IsInOwnBlock() const;
    bool MayUpdateProcessing(TSModul* module) const;

    // Block processing.
    const ChainSnapshot* CurrentChain() const;
    void ProcessBlockProfiled(const ChainSnapshot& chain, int frames);
    void AdvanceFrame();
    std::int32_t SampleRate() const;

    TEnsemble* mpEnsemble;
    std::atomic<IEngineHost*> mpHost{nullptr};
    const ModuleRoutineChooser* mpChooser = &ModuleRoutineChooser::Model();
    std::atomic<MidiHandler> mMidiHandler{nullptr};
    AudioLoopOptions mChainOptions;

    // Level meters: the input range of the running block (even and odd channels) as the device and
    // the player widen it, audio thread only; and the peaks of the last whole block, one word per
    // meter published at the block's end, so a reader never mixes two blocks nor sees half of one.
    float mInMin[2] = {0.0f, 0.0f};
    float mInMax[2] = {0.0f, 0.0f};
    RelaxedAtomic<float> mInputPeak[2];
    RelaxedAtomic<float> mOutputPeak[2];
    RelaxedAtomic<int32_t> mBlockFrames;
    RelaxedAtomic<int32_t> mCurrentFrame;
    float mTickCountdown = 0.0f;
    std::atomic<TModuleMem*> mpInputModuleMem{nullptr};
    std::atomic<TModuleMem*> mpOutputModuleMem{nullptr};
    TSModul* mpPlayerModule = nullptr;
    TSModul* mpOutputModule = nullptr;

    // Rebuild hand-over.
    std::atomic<int32_t> mRebuildPending{0};
    std::atomic<int32_t> mUiRebuilding{0};
    // Set while the published chain does not match the voice memories (an update failed after the
    // hand-over): blocks are skipped until a rebuild succeeds.
    std::atomic<int32_t> mChainStale{0};
    std::atomic<int32_t> mDoAudioMutex{0};
    // Blocks ended since construction: a change tells a waiting hold that the block it saw in
    // progress is over.
    std::atomic<std::uint32_t> mBlocksEnded{0};
    // Nesting of the holds (UI thread) and whether the outermost one saw the blocks end in time.
    int32_t mHoldDepth = 0;
    bool mHoldComplete = true;
    RelaxedAtomic<int32_t> mRebuiltInBlock;
    std::atomic<ChainSnapshot*> mPublished{nullptr};
    std::atomic<std::uint64_t> mInUseSequence{0};
    std::vector<ChainSnapshot*> mRetired;
    std::uint64_t mNextSequence = 1;
    int32_t mUpdateDepth = 0;
    std::int64_t mRebuildCount = 0;
    int32_t mUpdateCount = 0;
    // The snapshot the audio thread runs in the current block.
    const ChainSnapshot* mpBlockChain = nullptr;

    int32_t mMaxUsage = kDefaultMaxUsage;
    RelaxedAtomic<float> mAverageLoad;
    RelaxedAtomic<int32_t> mProfiling;
    DeckFlag mPlaying;
    DeckFlag mPlayerPaused;
    DeckFlag mPlayerFileReady;
    std::atomic<int32_t> mPlayerRestart{0};
    DeckFlag mRecording;

    // Decks. The streams are made at the first command that needs them.
    struct StreamDeleter {
        void operator()(THDStreaming* stream) const;
    };
    bool MakeDeckStreams();
    // Waits until the block in progress (if any) has ended; the line names the waiting command.
    void WaitForDeckBlock(const char* line) const;
    void SilencePlayerOutputs();
    void ClearInputMeters();
    void StartPlayer();
    void StopPlayer();
    void StartRecording(bool endOfCountIn);
    bool PlayerHolds(const QX::GP::FileName& file) const;
    void ReportRecorderLength(RecorderFileSpec& command);
    void NewRecorderFile(RecorderFileSpec& command);
    void RenameRecorderFile(RecorderFileSpec& command);
    // The deck work of one frame before the chain (count-in and punch-out; player) and after it
    // (recorder), and of the block after the master gain. start and end are the recorded frames
    // of the block.
    void ServeDecksBeforeChain(TModuleMem* inputMem, int frame, int& start, int& end);
    void ServeDecksAfterChain(TModuleMem* outputMem, float* const* routedOut, int frame);
    void WriteRecordedBlock(float* const* routedOut, int start, int end);

    std::unique_ptr<THDStreaming, StreamDeleter> mPlayerStream;
    std::unique_ptr<THDStreaming, StreamDeleter> mRecorderStream;
    // The file the player stream has open (for the recorder's checks).
    QX::GP::FileName mPlayerFile;
    DeckFlag mPlayerAtEnd;
    std::atomic<double> mPlayerPos{0.0};
    double mPlayerRateRatio = 1.0;
    DeckFlag mRecorderPaused;
    DeckFlag mRecorderPlaying;
    DeckFlag mRecorderAtEnd;
    std::atomic<double> mRecorderPos{0.0};
    double mRecorderRateRatio = 1.0;
    RelaxedAtomic<float> mRecordStartClock;
    DeckFlag mWaitCountIn;
    DeckFlag mWaitPunchOut;
    // Whether the block's recording stopped at a punch-out frame.
    bool mPunchedOut = false;
    QX::GP::FileName mDeckFile;
    QX::GP::FileName mDeckNewFile;
    std::unique_ptr<EnsembleMidiFileTarget> mMidiFileTarget;
    std::unique_ptr<TMFPlayer> mMidiFilePlayer;

    // ProcessList (with the calc kernels by record) and the live short lists, UI thread only.
    TProcessList mProcessList;
    std::unordered_map<const TModuleMem*, RoutinePair> mCalcKernels;
    std::array<RoutineEntry, kMaxShortList> mTickList{};
    std::array<RoutineEntry, kMaxShortList> mClockList{};
    std::array<TempoEntry, kMaxShortList> mTempoList{};
    int32_t mNumTickList = 0;
    int32_t mNumClockList = 0;
    int32_t mNumTempoList = 0;

    RelaxedAtomic<std::uint32_t> mBlocksSinceReset;
    std::uint32_t mTimerOverhead = 0;
    std::uint32_t mCyclesPerSecond = 0;
    RelaxedAtomic<std::uint32_t> mSkippedBlocks;
    std::uint64_t mControlTicks = 0;

    // Clock and tempo.
    RelaxedAtomic<float> mSampleTime{1.0f / 44000.0f};
    RelaxedAtomic<float> mClockIncrement;
    RelaxedAtomic<float> mNominalIncrement;
    RelaxedAtomic<float> mSyncGain;
    RelaxedAtomic<float> mClockTicks;
    RelaxedAtomic<float> mTickFraction;
    RelaxedAtomic<float> mClockPosition;
    RelaxedAtomic<float> mPhaseError;
    RelaxedAtomic<float> mPreviousPhaseError;
    RelaxedAtomic<float> mTempo{120.0f};
    RelaxedAtomic<float> mMasterLevel;
    RelaxedAtomic<float> mMasterGain{1.0f};
    RelaxedAtomic<float> mSamplesPerTick{1.0f};
    int32_t mControlRate = kDefaultControlRate;
    RelaxedAtomic<int32_t> mExternalSync;
    RelaxedAtomic<int32_t> mMidiClockOut;
    RelaxedAtomic<int32_t> mClockRunning;
    RelaxedAtomic<int32_t> mAtStart;
    RelaxedAtomic<int32_t> mClockStartSource;
    // The clock-notified list: its entries belong to the object, so that the audio thread may walk
    // it at any time; entries are written before the count makes them visible.
    std::array<std::atomic<TModuleMem*>, kMaxClockNotified> mClockNotified{};
    RelaxedAtomic<int32_t> mNumClockNotified;
};

// The choices of the module's engine (the model's, without vector kernels, for a module without one):
// the routine the chain calls for the module, or null (no chain entry).
AudioRoutine ChooseAudioRoutine(const TSModul& module);
// The plain twin of the module's routine, callable outside the chain (CPU measurement).
AudioRoutine ChooseCalcKernel(const TSModul& module);
// The choice by voice count when the module's definition gives none.
AudioRoutine ChooseProcessRoutine(const TSModul& module);
// The copy routine of a Unit Delay's second entry.
AudioRoutine ChoosePassThroughRoutine(const TSModul& module);
