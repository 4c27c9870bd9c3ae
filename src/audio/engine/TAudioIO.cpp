// The controller itself, the process lists, the routine choice and the rebuild hand-over.
#include "TAudioIO.h"

#include "ModuleRoutineChooser.h"
#include "ModuleDefinition.h"
#include "TreeWalk.h"
#include "ProcessingUpdate.h"
#include "Settings.h"
#include "TAudioFileBuf.h"
#include "TDelayBuffer.h"
#include "MidiFileTarget.h"
#include "TMFPlayer.h"
#include "TRecordDeck.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TInPort.h"
#include "TStr.h"
#include "DocumentObserver.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// How long the UI thread waits for a block in progress to end before a structure update: about
// ten seconds, first yielding (a block takes a few milliseconds), then in 1 ms sleeps.
constexpr int kExclusiveSpins = 2000;
constexpr int kExclusiveSleeps = 10000;

// A hidden module that is no longer registered takes no part in processing until the next
// processing update finds it active again. The registration may outlive the module (a module
// deleted with its structure): only a module still in the tree is marked.
void MarkDropped(TSModul* top, const TSModul* module) {
    if (top == nullptr || module == nullptr) return;
    treewalk::Walk(top, [module](TSModul& m) {
        if (&m == module) m.mFlags0 |= TSModul::kF0Inactive;
    });
}

const TAudioIO* ControllerOf(const TSModul& module) {
    return dynamic_cast<const TAudioIO*>(GetAudioProcessing(module.mpEnsemble));
}

bool VectorKernelsEnabled(const TSModul& module) {
    const TAudioIO* audio = ControllerOf(module);
    return audio != nullptr && audio->UsesVectorKernels();
}

template <class Entry>
bool RemoveFirstOf(std::array<Entry, TAudioIO::kMaxShortList>& list, int32_t& count,
                   const TModuleMem* record) {
    for (int32_t i = 0; i < count; ++i) {
        if (list[static_cast<std::size_t>(i)].record != record) continue;
        for (int32_t j = i + 1; j < count; ++j)
            list[static_cast<std::size_t>(j - 1)] = list[static_cast<std::size_t>(j)];
        list[static_cast<std::size_t>(--count)] = Entry{};
        return true;
    }
    return false;
}

template <class Entry, class Routine>
void AppendLimited(std::array<Entry, TAudioIO::kMaxShortList>& list, int32_t& count, Routine routine,
                   TModuleMem* record) {
    if (routine == nullptr || count >= TAudioIO::kMaxShortList) return;
    list[static_cast<std::size_t>(count++)] = Entry{routine, record};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Routine choice

namespace {

// A chosen vector kernel runs through the kernel patcher.
AudioRoutine Patched(const ChainRoutine& choice) {
    return choice.kernel ? GetAndModifyAudioFunktion(choice.routine) : choice.routine;
}

} // namespace

AudioRoutine TAudioIO::ChooseChainRoutine(const TSModul& module) const {
    return Patched(mpChooser->ChooseChainRoutine(module, UsesVectorKernels()));
}

AudioRoutine TAudioIO::ChooseCalcRoutine(const TSModul& module) const {
    return Patched(mpChooser->ChooseCalcRoutine(module, UsesVectorKernels()));
}

void TAudioIO::SetRoutineChooser(const ModuleRoutineChooser& chooser) {
    mpChooser = &chooser;
}

AudioRoutine ChooseProcessRoutine(const TSModul& module) {
    const TAudioIO* audio = ControllerOf(module);
    const ModuleRoutineChooser& chooser =
        audio != nullptr ? audio->GetRoutineChooser() : ModuleRoutineChooser::Model();
    return Patched(chooser.ChooseProcessRoutine(module, VectorKernelsEnabled(module)));
}

AudioRoutine ChooseAudioRoutine(const TSModul& module) {
    if (const TAudioIO* audio = ControllerOf(module)) return audio->ChooseChainRoutine(module);
    return ModuleRoutineChooser::Model().ChooseChainRoutine(module, false).routine;
}

AudioRoutine ChooseCalcKernel(const TSModul& module) {
    if (const TAudioIO* audio = ControllerOf(module)) return audio->ChooseCalcRoutine(module);
    return ModuleRoutineChooser::Model().ChooseCalcRoutine(module, false).routine;
}

AudioRoutine ChoosePassThroughRoutine(const TSModul& module) {
    return ModuleRoutineChooser::ChoosePassThroughRoutine(module);
}

AudioRoutine TAudioIO::GetTickRoutine(const TSModul& module) {
    const TAudioIO* audio = ControllerOf(module);
    return (audio != nullptr ? audio->GetRoutineChooser() : ModuleRoutineChooser::Model()).ChooseTick(module);
}

AudioRoutine TAudioIO::GetClockRoutine(const TSModul& module) {
    const TAudioIO* audio = ControllerOf(module);
    return (audio != nullptr ? audio->GetRoutineChooser() : ModuleRoutineChooser::Model())
        .ChooseClock(module);
}

EventRoutine TAudioIO::GetTempoRoutine(const TSModul& module) {
    const TAudioIO* audio = ControllerOf(module);
    return (audio != nullptr ? audio->GetRoutineChooser() : ModuleRoutineChooser::Model())
        .ChooseTempo(module);
}

// ---------------------------------------------------------------------------------------------
// Construction

TAudioIO::TAudioIO(TEnsemble* ensemble) : mpEnsemble(ensemble) {
    const int usage = GetSettingInt(TStr("MaxUsage"), kDefaultMaxUsage);
    mMaxUsage = usage >= 1 && usage <= 100 ? usage : kDefaultMaxUsage;
    // The empty chain: running it does nothing.
    auto empty = std::make_unique<ChainSnapshot>();
    empty->sequence = mNextSequence++;
    empty->loop = std::make_unique<AudioLoop>();
    mPublished.store(empty.release(), std::memory_order_release);
    UpdateRateDependents();
    if (mpEnsemble != nullptr) {
        SetAudioProcessing(mpEnsemble, this);
        mMidiHandler.store(&TEnsemble::MidiDispatchHook, std::memory_order_release);
        mMidiFileTarget = std::make_unique<EnsembleMidiFileTarget>(*mpEnsemble);
        mMidiFilePlayer = std::make_unique<TMFPlayer>(*mMidiFileTarget);
    }
}

TAudioIO& TAudioIO::AttachNew(TEnsemble& ensemble) {
    auto engine = std::make_unique<TAudioIO>(&ensemble);
    TAudioIO& attached = *engine;
    ensemble.SetEngine(std::move(engine));
    CreateEnsembleDecks(ensemble);
    return attached;
}

IDelayBuffer* TAudioIO::CreateDelayBuffer(TSModul& module, int32_t voices, int32_t size, bool sizeInMs) {
    return MakeDelayBuffer(module, voices, size, sizeInMs);
}

TAudioIO* TAudioIO::Of(const TEnsemble& ensemble) {
    return dynamic_cast<TAudioIO*>(ensemble.GetEngine());
}

TAudioIO::~TAudioIO() {
    if (mpEnsemble != nullptr && GetAudioProcessing(mpEnsemble) == this)
        SetAudioProcessing(mpEnsemble, nullptr);
    SetSettingInt(TStr("MaxUsage"), mMaxUsage);
    // The audio thread no longer runs this object.
    for (ChainSnapshot* snapshot : mRetired)
        delete snapshot;
    mRetired.clear();
    delete mPublished.exchange(nullptr, std::memory_order_acq_rel);
}

void TAudioIO::SetEngineHost(IEngineHost* host) {
    mpHost.store(host, std::memory_order_release);
}

bool TAudioIO::IsAudioRunning() const {
    if (const IEngineHost* host = GetEngineHost()) return host->IsAudioRunning();
    return mpEnsemble != nullptr && mpEnsemble->mpObserver != nullptr &&
           mpEnsemble->mpObserver->IsAudioRunning();
}

bool TAudioIO::UsesVectorKernels() const {
    const IEngineHost* host = GetEngineHost();
    return host != nullptr && host->HasSseSupport() && host->IsOptimizationOn();
}

int32_t TAudioIO::GetVoiceGroupWidth() const {
    const IEngineHost* host = GetEngineHost();
    return host == nullptr || host->HasSseSupport() ? kVoiceGroupSize : 1;
}

void TAudioIO::SetMaxUsage(int32_t percent) {
    mMaxUsage = std::clamp<int32_t>(percent, 1, 100);
}

TSModul* TAudioIO::TopModule() const {
    return mpEnsemble != nullptr ? mpEnsemble->mpTopModule : nullptr;
}

AudioRoutine TAudioIO::GetCalcKernel(int32_t i) const {
    const auto found = mCalcKernels.find(mProcessList.GetRecord(i));
    if (found == mCalcKernels.end()) return nullptr;
    return mProcessList.IsInputStep(i) ? found->second.input : found->second.main;
}

// ---------------------------------------------------------------------------------------------
// Process lists

void TAudioIO::AppendProcessEntries(TSModul& module, TModuleMem* mem, AudioRoutine routine,
                                    AudioRoutine kernel) {
    RoutinePair& kernels = mCalcKernels[mem];
    mProcessList.Append(routine, mem, mem);
    kernels.main = kernel;
    if (ModuleRoutineChooser::HasInputStep(module)) {
        // The second entry copies the current input into the module's state; the processing order
        // puts it after the producers of that input.
        mProcessList.Append(ModuleRoutineChooser::ChooseInputStepRoutine(module), mem, mem, true);
        kernels.input = ModuleRoutineChooser::ChoosePassThroughRoutine(module);
    }
}

void TAudioIO::AddModule(TSModul& module) {
    TModuleMem* mem = module.mpMem;
    if (mem == nullptr) return;
    RemoveModule(mem, false);
    if (AudioRoutine routine = ChooseChainRoutine(module))
        AppendProcessEntries(module, mem, routine, ChooseCalcRoutine(module));
    AppendLimited(mTickList, mNumTickList, mpChooser->ChooseTick(module), mem);
    AppendLimited(mClockList, mNumClockList, mpChooser->ChooseClock(module), mem);
    AppendLimited(mTempoList, mNumTempoList, mpChooser->ChooseTempo(module), mem);
}

void TAudioIO::RemoveModule(TModuleMem* mem, bool request) {
    if (mem == nullptr) return;
    const bool inProcessList = mProcessList.RemoveMemory(mem) > 0;
    mCalcKernels.erase(mem);
    const bool inTicks = RemoveFirstOf(mTickList, mNumTickList, mem);
    const bool inClocks = RemoveFirstOf(mClockList, mNumClockList, mem);
    const bool inTempos = RemoveFirstOf(mTempoList, mNumTempoList, mem);
    // The audio thread runs the published copies of all four lists: a record taken out of a short
    // list needs a new snapshot as much as one taken out of the chain.
    if (request && (inProcessList || inTicks || inClocks || inTempos)) RequestRebuild(false);
}

void TAudioIO::RemoveModuleEntries(TSModul& module) {
    if (!ModuleRoutineChooser::IsHiddenModule(module)) RemoveModule(module.mpMem, true);
}

void TAudioIO::ReAddModule(TSModul& module) {
    if (ModuleRoutineChooser::IsHiddenModule(module)) return;
    module.ResetRuntimeState();
    AddModule(module);
}

void TAudioIO::UpdateModuleRoutines(TSModul& module, bool wait) {
    TModuleMem* mem = module.mpMem;
    if (mem == nullptr) return;
    const int index = mProcessList.FindProcessIndex(&module, false);
    const AudioRoutine routine = ChooseChainRoutine(module);
    if (index >= 0) {
        if (routine == nullptr) {
            // No routine any longer: the module leaves the chain (with a Unit Delay's second
            // entry, which cannot run alone); its short-list entries stay.
            mProcessList.RemoveMemory(mem);
            mCalcKernels.erase(mem);
            RequestRebuild(wait);
            return;
        }
        const AudioRoutine kernel = ChooseCalcRoutine(module);
        RoutinePair& kernels = mCalcKernels[mem];
        if (routine == mProcessList.GetRoutine(index) && kernel == kernels.main) return;
        mProcessList.SetRoutine(index, routine);
        kernels.main = kernel;
        RequestRebuild(wait);
        return;
    }
    if (routine != nullptr) {
        AppendProcessEntries(module, mem, routine, ChooseCalcRoutine(module));
        RequestRebuild(wait);
    }
}

void TAudioIO::ReplaceModuleRoutine(TSModul& module, AudioRoutine routine) {
    TModuleMem* mem = module.mpMem;
    if (mem == nullptr || routine == nullptr) return;
    bool found = false;
    for (int i = 0; i < mProcessList.Count(); ++i) {
        if (mProcessList.GetMemory(i) != mem) continue;
        mProcessList.SetRoutine(i, routine);
        found = true;
    }
    if (!found) return;
    RoutinePair& kernels = mCalcKernels[mem];
    kernels.main = routine;
    if (kernels.input != nullptr) kernels.input = routine;
    RequestRebuild(false);
}

// ---------------------------------------------------------------------------------------------
// Rebuild

void TAudioIO::RequestRebuild(bool wait) {
    mRebuildPending.store(1, std::memory_order_release);
    // Inside an update the requests of the module model add up to the one rebuild at its end.
    if (!wait || mUpdateDepth > 0) return;
    DoRebuild();
}

void TAudioIO::DoRebuild() {
    if (TSModul* top = TopModule()) mProcessList.BuildProcessingOrder(top);
    RebuildAudioLoop();
}

const AudioLoop* TAudioIO::RebuildAudioLoop() {
    auto snapshot = std::make_unique<ChainSnapshot>();
    const std::size_t n = static_cast<std::size_t>(mProcessList.Count());
    snapshot->routines.reserve(n);
    snapshot->calcKernels.reserve(n);
    snapshot->records.reserve(n);
    for (int i = 0; i < mProcessList.Count(); ++i) {
        const AudioRoutine routine = mProcessList.GetRoutine(i);
        const AudioRoutine kernel = GetCalcKernel(i);
        snapshot->routines.push_back(routine);
        snapshot->calcKernels.push_back(kernel != nullptr ? kernel : routine);
        snapshot->records.push_back(mProcessList.GetRecord(i));
    }
    snapshot->loop = std::make_unique<AudioLoop>(snapshot->routines, snapshot->records, mChainOptions);
    snapshot->ticks.assign(mTickList.begin(), mTickList.begin() + mNumTickList);
    snapshot->clocks.assign(mClockList.begin(), mClockList.begin() + mNumClockList);
    snapshot->tempos.assign(mTempoList.begin(), mTempoList.begin() + mNumTempoList);
    snapshot->smoothedCycles = std::make_unique<std::atomic<std::uint32_t>[]>(n);
    snapshot->shownCycles = std::make_unique<std::atomic<std::uint32_t>[]>(n);
    snapshot->accumulatedCycles = std::make_unique<std::uint64_t[]>(n);
    for (std::size_t i = 0; i < n; ++i) {
        snapshot->smoothedCycles[i].store(0, std::memory_order_relaxed);
        snapshot->shownCycles[i].store(0, std::memory_order_relaxed);
        snapshot->accumulatedCycles[i] = 0;
    }
    snapshot->sequence = mNextSequence++;
    const AudioLoop* loop = snapshot->loop.get();
    // Reserved before the publication, so that keeping the replaced snapshot cannot fail.
    mRetired.reserve(mRetired.size() + 1);
    Publish(snapshot.release());
    mChainStale.store(0, std::memory_order_release);
    mRebuildPending.store(0, std::memory_order_release);
    ++mRebuildCount;
    return loop;
}

void TAudioIO::Publish(ChainSnapshot* snapshot) {
    ChainSnapshot* previous = mPublished.exchange(snapshot, std::memory_order_seq_cst);
    mRetired.push_back(previous);
    CollectRetiredSnapshots();
}

void TAudioIO::CollectRetiredSnapshots() {
    if (mRetired.empty()) return;
    // A replaced snapshot is never taken again: a block that starts from now on takes the newest.
    // It may still run in the block in progress, whose snapshot is the one the audio thread named
    // last (or a newer one it has taken and not yet named).
    const bool idle = mDoAudioMutex.load(std::memory_order_seq_cst) == 0;
    const std::uint64_t inUse = mInUseSequence.load(std::memory_order_seq_cst);
    std::size_t kept = 0;
    for (ChainSnapshot* snapshot : mRetired) {
        if (idle || snapshot->sequence < inUse)
            delete snapshot;
        else
            mRetired[kept++] = snapshot;
    }
    mRetired.resize(kept);
}

int32_t TAudioIO::CountUnsafeAudioData(const TSModul* structure) const {
    if (mpEnsemble == nullptr) return 0;
    int32_t count = 0;
    for (const TAudioFileBuf* buffer : mpEnsemble->GetAudioFileBufs())
        if (!buffer->IsDataSafe(0, structure)) ++count;
    return count;
}

void TAudioIO::MarkUnsafeAudioData(const TSModul* structure) {
    if (mpEnsemble == nullptr) return;
    // Collected first: marking one buffer's modules makes other buffers they play count as safe,
    // whose other modules must be marked all the same.
    std::vector<TAudioFileBuf*> unsafe;
    for (TAudioFileBuf* buffer : mpEnsemble->GetAudioFileBufs())
        if (!buffer->IsDataSafe(0, structure)) unsafe.push_back(buffer);
    for (TAudioFileBuf* buffer : unsafe)
        buffer->MarkBackup(0, structure);
}

bool TAudioIO::HoldBlocks() {
    if (IsInOwnBlock()) return true;
    if (mHoldDepth++ > 0) return mHoldComplete;
    mUiRebuilding.store(1, std::memory_order_seq_cst);
    mHoldComplete = WaitForBlockEnd();
    return mHoldComplete;
}

void TAudioIO::ReleaseBlocks() {
    if (IsInOwnBlock() || mHoldDepth == 0) return;
    if (--mHoldDepth == 0) mUiRebuilding.store(0, std::memory_order_seq_cst);
}

bool TAudioIO::WaitForBlockEnd() const {
    // A block that starts from now on sees mUiRebuilding and is skipped; only one that started
    // before can still touch the model, and it is over when no block runs or another block has
    // ended since.
    const std::uint32_t ended = mBlocksEnded.load(std::memory_order_seq_cst);
    for (int i = 0; i < kExclusiveSpins + kExclusiveSleeps; ++i) {
        if (mDoAudioMutex.load(std::memory_order_seq_cst) == 0 ||
            mBlocksEnded.load(std::memory_order_seq_cst) != ended)
            return true;
        if (i < kExclusiveSpins)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool TAudioIO::MayUpdateProcessing(TSModul* module) const {
    if (mpEnsemble == nullptr) return true;
    TSModul* owner = mpEnsemble->mpUpdateOwner;
    if (owner == nullptr) return true;
    if (owner != module) return false;
    // The held module itself updates now: the hold ends.
    mpEnsemble->mpUpdateOwner = nullptr;
    return true;
}

void TAudioIO::UpdateProcessing(TSModul* module) {
    if (mpEnsemble == nullptr || !MayUpdateProcessing(module)) return;
    ++mUpdateCount;
    TSModul* top = TopModule();

    struct Depth {
        int32_t& depth;
        explicit Depth(int32_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };

    int failures = 0;
    {
        // Taken also while audio is stopped: it costs nothing then, and a block that the device
        // still delivers cannot run into the update.
        TBlockHold hold(this);
        if (!hold.IsHeld()) {
            // A block did not end within ten seconds: the update waits for the next call.
            mRebuildPending.store(1, std::memory_order_release);
            return;
        }
        mChainStale.store(1, std::memory_order_release);
        Depth depth(mUpdateDepth);
        // The whole update is one bulk update: the voice states it sets up and the objects it
        // applies send no gates, MIDI or snapshot events, and no morph step writes meanwhile.
        const TMorphSuspension bulkUpdate(mpEnsemble);

        if (top != nullptr) {
            // A module whose voice data cannot be made again is muted before the exception leaves
            // the pass, so every further pass gets further; the passes are bounded all the same.
            int modules = 0;
            top->CountTree(modules);
            for (int pass = 0; pass <= modules; ++pass) {
                try {
                    RunProcessingUpdate(*top, &mProcessList);
                    break;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        }
        mpEnsemble->ApplyPendingObjects();
        RebuildAudioLoop();
        // No block is in progress: every replaced snapshot can go.
        for (ChainSnapshot* snapshot : mRetired)
            delete snapshot;
        mRetired.clear();
    }
    // From here on every block runs the new chain, which reaches none of the deferred objects.
    ResetCpuStatistics();
    mpEnsemble->ReleasePendingObjects();

    if (failures > 0) {
        std::string text = std::to_string(failures) + " Module";
        text += failures > 1 ? "s couldn't be updated and are" : " couldn't be updated and will be";
        text += " automatically muted if necessary.";
        MessageOk(text);
    }
}

// ---------------------------------------------------------------------------------------------
// Hidden modules

void TAudioIO::SetPlayerModule(TSModul* module) {
    if (module == nullptr) MarkDropped(TopModule(), mpPlayerModule);
    mpPlayerModule = module;
    mpInputModuleMem.store(module != nullptr ? module->mpMem : nullptr, std::memory_order_release);
}

void TAudioIO::PlayerNoteOn() {
    if (mPlayerFileReady.Get() == 0) return;
    mPlayerRestart.store(1, std::memory_order_release);
    mPlayerPaused = 0;
    mPlaying = 1;
}

void TAudioIO::PlayerNoteOff() {
    if (mPlaying.Get() != 0) mPlaying = 0;
}

void TAudioIO::PlayerFollowNote(bool on) {
    // The deck's start and stop mode that follows MIDI notes.
    constexpr int32_t kOnNote = 2;
    if (on && mPlayerStartMode == kOnNote)
        PlayerNoteOn();
    else if (!on && mPlayerStopMode == kOnNote)
        PlayerNoteOff();
    // The recorder's start and stop modes that follow notes.
    if (on && mRecordStartMode == kOnNote)
        StartRecordingOnNote();
    else if (!on && mRecordStopMode == kOnNote)
        PauseRecording();
}

bool TAudioIO::IsDeviceChannelEnabled(int direction, int channel) const {
    const DocumentObserver* observer = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    return observer == nullptr || observer->IsDeviceChannelEnabled(direction, channel);
}

void TAudioIO::RefreshAudioTerminals() {
    if (mpPlayerModule != nullptr) mpPlayerModule->UpdateAudioInPorts();
    TSModul* output = mpOutputModule;
    if (output == nullptr) return;
    std::vector<bool> before;
    for (int i = 0; i < output->mNumInPorts; ++i)
        before.push_back(output->mppInPort[i] != nullptr && output->mppInPort[i]->IsDisabled());
    output->UpdateAudioOutPorts();
    bool changed = false;
    for (int i = 0; i < output->mNumInPorts; ++i) {
        TInPort* input = output->mppInPort[i];
        if (input == nullptr || input->IsDisabled() == before[static_cast<std::size_t>(i)]) continue;
        input->MarkChanged();
        changed = true;
    }
    if (changed) UpdateProcessing(TopModule());
}

void TAudioIO::SetOutputModule(TSModul* module) {
    if (module == nullptr) MarkDropped(TopModule(), mpOutputModule);
    mpOutputModule = module;
    mpOutputModuleMem.store(module != nullptr ? module->mpMem : nullptr, std::memory_order_release);
}

bool TAudioIO::LoadMidiFile(const QX::GP::FileName& name) {
    return mMidiFilePlayer != nullptr && mMidiFilePlayer->Load(name) == 1;
}

void TAudioIO::SetMidiFilePlayback(bool on) {
    if (mMidiFileTarget == nullptr) return;
    mMidiFileTarget->SetPlayback(on);
}

bool TAudioIO::IsMidiFileLooping() const {
    return mMidiFilePlayer != nullptr && mMidiFilePlayer->IsLooping() != 0;
}

void TAudioIO::SetMidiFileLooping(bool on) {
    if (mMidiFilePlayer != nullptr) mMidiFilePlayer->SetLooping(on ? 1 : 0);
}

bool TAudioIO::IsIgnoringMidiFileTempo() const {
    return mMidiFilePlayer != nullptr && mMidiFilePlayer->IgnoresTempo() != 0;
}

void TAudioIO::SetIgnoreMidiFileTempo(bool on) {
    if (mMidiFilePlayer != nullptr) mMidiFilePlayer->SetIgnoreTempo(on ? 1 : 0);
}
