#include "TEnsemble.h"

#include "AkaiLibraryInterface.h"

#include "ModuleFiles.h"

#include "ModuleTreeStream.h"

#include "AudioProcessingLink.h"
#include "TreeWalk.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "Settings.h"
#include "SharedTables.h"
#include "TEnsCom.h"
#include "TEnsembleTimer.h"
#include "IAudioBuf.h"
#include "TRealArray.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TOSCPortManager.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "WireCommands.h"
#include "DocumentObserver.h"

#include "Common/Message_GP.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <utility>

namespace {

// Message shown when no instrument can give up a voice after an overload.
constexpr unsigned kMsgProcessorOverload = 20007;

// An instrument object waiting for release. Applying it takes the instrument out of its channel's
// listener table again (a channel change may have put it back); releasing it deletes it without
// touching its module, which may be gone.
class PendingObjectRelease : public TPendingRelease {
public:
    PendingObjectRelease(TEnsemble* ensemble, TInstr* instrument)
        : TPendingRelease(Kind::Object), mpEnsemble(ensemble), mpInstrument(instrument) {}
    ~PendingObjectRelease() override {
        mpInstrument->mpModule = nullptr;
        delete mpInstrument;
    }
    const TInstr* GetInstrument() const { return mpInstrument; }

protected:
    void Apply() override { mpEnsemble->RemoveMidiListener(mpInstrument, mpInstrument->GetReceiveChannel()); }

private:
    TEnsemble* mpEnsemble;
    TInstr* mpInstrument;
};

bool IsReducible(const TSModul* module) {
    return module->mType == MT_Instrument && module->mpInstr != nullptr &&
           (module->mFlags2 & TSModul::kF2AutoVoiceReduction) != 0 && module->mpInstr->mVoices > 1;
}

// The first reducible instrument in depth-first order (the top structure first) after `after`;
// with no `after` the first of all. Null when there is none, or when `after` is not in the tree.
TSModul* FindReducibleInstrument(TSModul* top, const TSModul* after) {
    TSModul* found = nullptr;
    bool passed = after == nullptr;
    treewalk::Walk(top, [&](TSModul& module) {
        if (found != nullptr) {
            return;
        }
        if (!passed) {
            passed = &module == after;
            return;
        }
        if (IsReducible(&module)) {
            found = &module;
        }
    });
    return found;
}

// A follow-up of the undo manager must not throw: a failure is reported here.
template <class F> void RunFollowUp(F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        MessageOk(e.what());
    } catch (...) {
        MessageOk("Unknown error");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

namespace {
// The ensembles that exist: the shared buffers stay while one does.
std::atomic<int> gLiveEnsembles{0};
} // namespace

bool TEnsemble::InitStatics() {
    return InitAudioTables();
}

void TEnsemble::ExitStatics() {
    if (gLiveEnsembles.load(std::memory_order_acquire) == 0) ExitSharedTables();
}

TEnsemble::TEnsemble() {
    Build(false);
}

TEnsemble::TEnsemble(DocumentObserver* observer) {
    mpObserver = observer;
    if (observer != nullptr) observer->AttachEnsemble(this);
    Build(true);
}

void TEnsemble::Build(bool withRoot) {
    // The structure edits read and write module trees through the document's records, and insert
    // module files through its loader.
    InstallModuleTreeIO();
    InstallModuleFileLoader();
    mPanelValues.fill(-1.0f);
    mOutputPorts.fill(-1);
    // The program-wide tables the modules' routines read (once per program; false without the
    // platform library, then the readers fall back where they can).
    gLiveEnsembles.fetch_add(1, std::memory_order_acq_rel);
    InitStatics();
    // The Akai library lives as long as the ensemble (its object is shared by every ensemble).
    ALCreateLibrary();

    mUndoManager = std::make_unique<UndoManager>(this, kDefaultUndoLimit);
    mOSCPortManager = std::make_unique<TOSCPortManager>();
    mEnsCom = std::make_unique<TEnsCom>(this);
    mModuleHeap = std::make_unique<THeap>();
    InitMidiListeners();
    mTimer = std::make_unique<TEnsembleTimer>(&TEnsemble::TimerCallback, this);

    mpUpdateOwner = nullptr;
    if (!withRoot) {
        return;
    }
    mWithController = true;
    CreateRoot();
    mQwertyMidiChannel = GetSettingInt(TStr("QWERTYMidi"), 1);
    SetUndoLimit(std::max(1, GetSettingInt(TStr("UndoMax"), kDefaultUndoLimit)));
    mUnsavedChange = 0;
    if (!IsBatchMode()) {
        StartTimer(kTimerInterval);
    }
}

void TEnsemble::SetEngine(std::unique_ptr<IAudioProcessing> engine) {
    mEngine.reset();
    mEngine = std::move(engine);
    if (mEngine != nullptr) {
        mEngine->SetPlayerModule(mpPlayerModule);
        mEngine->SetOutputModule(mpOutputModule);
    }
}

void TEnsemble::CreateRoot() {
    auto root = std::make_unique<TSModul>(this, nullptr);
    root->CreateEnsembleRoot();
    mpTopModule = root.release();
    mOwnsTop = true;
}

TEnsemble::~TEnsemble() {
    Shutdown();
    mAkaiImport.device.reset();
    ALDeleteLibrary();
    gLiveEnsembles.fetch_sub(1, std::memory_order_acq_rel);
}

bool TEnsemble::IsBatchMode() const {
    return mpObserver == nullptr || mpObserver->IsBatchMode();
}

void TEnsemble::Shutdown() {
    if (mShutDown) {
        return;
    }
    mShutDown = true;
    if (mpObserver != nullptr) mpObserver->DetachEnsemble(this);
    // An ensemble made without a controller read no settings and writes none.
    const bool batch = IsBatchMode() || !mWithController;

    StopTimer();
    // The decks stop their players through the hidden modules, so they go before the modules.
    DestroyDecks();
    // A top structure the ensemble did not make belongs to its maker, who may have deleted it.
    if (!mOwnsTop) {
        mpTopModule = nullptr;
    }
    Clear();

    mOSCPortManager.reset();
    mEnsCom->ClearGliding();
    DestroyClipboard();
    // The table copy is one of the ensemble's tables: it goes before the list does.
    SetTableClipboard(nullptr);
    if (!batch) {
        SetSettingInt(TStr("UndoMax"), GetUndoLimit());
        SetSettingInt(TStr("QWERTYMidi"), mQwertyMidiChannel);
    }

    // The history first (its commands may hold modules), then the module tree, and only then the
    // communication object: taking the tree down still reaches it.
    mUndoManager.reset();
    if (mOwnsTop) {
        delete mpTopModule;
        mOwnsTop = false;
    }
    mpTopModule = nullptr;
    mpUpdateOwner = nullptr;
    mEnsCom.reset();

    ReleasePendingObjects();
    DestroyDecks();
    mEngine.reset();
    FreeMidiListeners();
    mModuleHeap.reset();
    mTimer.reset();
    mMultiSources.clear();
}

void TEnsemble::Clear() {
    mClearing = 1;
    mpInstrumentToDelete = nullptr;
    // Modules queued for conversion belong to the tree that goes.
    mValueQueue.clear();
    mStepFilterQueue.clear();
    if (mpObserver != nullptr) {
        mpObserver->StopAudio();
    }
    if (mEnsCom != nullptr) {
        mEnsCom->ClearGliding();
    }
    if (mpObserver != nullptr) {
        mpObserver->ShowInstrument(nullptr);
    }

    TSModul* top = mpTopModule;
    TSModul* previousOwner = nullptr;
    if (top != nullptr) {
        previousOwner = top->HoldUpdateOwner(true);
    }
    mpMonitorLeft = nullptr;
    mpMonitorRight = nullptr;
    SetPlayerModule(nullptr);
    SetOutputModule(nullptr);
    if (mUndoManager != nullptr) {
        mUndoManager->Clear();
    }

    while (top != nullptr && top->mppChild != nullptr && top->mNumChildren > 0) {
        RemoveFirstChild();
    }
    // Every instrument left with its module; none of a tree the ensemble does not own stays listed.
    mAutomationList.clear();
    mAutomationCount = -1;
    ReleasePendingVoiceMemories();
    if (mEngine != nullptr) {
        mEngine->SetPlayerModule(nullptr);
        mEngine->SetOutputModule(nullptr);
        mEngine->UpdateProcessing(top);
    }
    if (top != nullptr) {
        if (previousOwner == nullptr) {
            top->HoldUpdateOwner(false);
        }
        top->QueueVoiceMemoryRelease();
        top->QueueForDeferredRelease();
        top->mpInstr = nullptr;
    }
    if (mpObserver != nullptr) {
        mpObserver->ShowInstrument(nullptr);
    }

    // Records of modules that are gone; the top structure only stands as a position.
    mEventLoopModule.store(nullptr, std::memory_order_release);
    mpLastVoiceReduced = nullptr;
    mpPasteTarget = nullptr;

    if (top != nullptr) {
        top->mModuleNumber = 0;
    }
    mModuleCounter = 1;
    mLoaded = 1;
    if (mUndoManager != nullptr) {
        MarkSaved();
    }
    mClearing = 0;
}

void TEnsemble::RemoveFirstChild() {
    TSModul* top = mpTopModule;
    TSModul* child = top->mppChild[0];
    for (int i = 1; i < top->mNumChildren; ++i) {
        top->mppChild[i - 1] = top->mppChild[i];
    }
    top->mppChild[--top->mNumChildren] = nullptr;
    if (child == nullptr) {
        return;
    }
    ForgetModuleTree(child);
    // The modules leave the registries of their instruments and the process lists; their voice
    // memory and then their instruments wait for release.
    // Children before parents: instruments are queued from the bottom up, so that every module still
    // finds its instrument while the ones below it are handled.
    treewalk::WalkChildrenFirst(child, [](TSModul& module) { module.UnregisterFromInstrument(); });
    child->RemoveFromProcessing();
    child->QueueVoiceMemoryRelease();
    treewalk::WalkChildrenFirst(child, [](TSModul& module) { module.QueueForDeferredRelease(); });
    delete child;
}

// ---------------------------------------------------------------------------------------------
// Modules

int32_t TEnsemble::TakeModuleNumber(bool advance) {
    const int32_t number = mModuleCounter;
    if (advance) {
        ++mModuleCounter;
    }
    return number;
}

void TEnsemble::ForgetModule(const TSModul* module) {
    if (module == nullptr) {
        return;
    }
    TSModul* expected = const_cast<TSModul*>(module);
    mEventLoopModule.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    if (mpLastVoiceReduced == module) {
        mpLastVoiceReduced = nullptr;
    }
    if (mpPlayerModule == module) {
        SetPlayerModule(nullptr);
    }
    if (mpOutputModule == module) {
        SetOutputModule(nullptr);
    }
    if (mpMonitorLeft != nullptr && mpMonitorLeft->mpMod == module) {
        mpMonitorLeft = nullptr;
    }
    if (mpMonitorRight != nullptr && mpMonitorRight->mpMod == module) {
        mpMonitorRight = nullptr;
    }
    if (mpPasteTarget == module) {
        mpPasteTarget = nullptr;
    }
    if (mpUpdateOwner == module) {
        mpUpdateOwner = nullptr;
    }
    if (mEnsCom != nullptr) {
        mEnsCom->RemoveGlidingInstrument(module);
    }
}

void TEnsemble::ForgetModuleTree(const TSModul* module) {
    treewalk::Walk(const_cast<TSModul*>(module), [this](TSModul& m) { ForgetModule(&m); });
}

void TEnsemble::SetPlayerModule(TSModul* module) {
    mpPlayerModule = module;
    if (mEngine != nullptr) {
        mEngine->SetPlayerModule(module);
    }
}

void TEnsemble::SetOutputModule(TSModul* module) {
    mpOutputModule = module;
    if (mEngine != nullptr) {
        mEngine->SetOutputModule(module);
    }
}

// ---------------------------------------------------------------------------------------------
// Undo

void TEnsemble::Undo() {
    if (!CanUndo()) {
        MessageBeepWrap();
        return;
    }
    mUndoRunning = 1;
    try {
        mUndoManager->Undo();
    } catch (...) {
        mUndoRunning = 0;
        throw;
    }
    mUndoRunning = 0;
}

void TEnsemble::Redo() {
    if (!CanRedo()) {
        MessageBeepWrap();
        return;
    }
    mUndoRunning = 1;
    try {
        mUndoManager->Redo();
    } catch (...) {
        mUndoRunning = 0;
        throw;
    }
    mUndoRunning = 0;
}

bool TEnsemble::CanUndo() const {
    return mUndoManager != nullptr && mUndoManager->CanUndo();
}

bool TEnsemble::CanRedo() const {
    return mUndoManager != nullptr && mUndoManager->CanRedo();
}

void TEnsemble::SetUndoLimit(int32_t limit) {
    mUndoManager->SetLimit(limit);
}

int32_t TEnsemble::GetUndoLimit() const {
    return mUndoManager->GetLimit();
}

bool TEnsemble::IsSaved() const {
    return mUndoManager->IsAtSavedState() && mUnsavedChange == 0;
}

void TEnsemble::SetUnsavedChange(bool changed) {
    const int32_t value = changed ? 1 : 0;
    if (value == mUnsavedChange) {
        return;
    }
    mUnsavedChange = value;
    UpdateTitle();
}

void TEnsemble::MarkSaved() {
    mUndoManager->MarkSaved();
    SetUnsavedChange(false);
    UpdateTitle();
}

void TEnsemble::SetSavedMark(bool changed) {
    if (changed) {
        SetUnsavedChange(true);
    } else {
        MarkSaved();
    }
}

void TEnsemble::UpdateTitle() {
    if (mpObserver != nullptr) {
        mpObserver->UpdateMainWindowTitle();
    }
}

void TEnsemble::ReloadProperties() noexcept {
    RunFollowUp([this] {
        if (mpObserver != nullptr) {
            mpObserver->RefreshProperties(nullptr);
        }
    });
}

void TEnsemble::UpdateProcessing() noexcept {
    RunFollowUp([this] {
        if (mEngine != nullptr && mpTopModule != nullptr) {
            mEngine->UpdateProcessing(mpTopModule);
        }
    });
}

void TEnsemble::RebuildSnapshots() noexcept {
    RunFollowUp([this] {
        if (mpObserver != nullptr) {
            mpObserver->RebuildSnapshotWindow();
        }
    });
}

void TEnsemble::NotifyBrowser() noexcept {
    RunFollowUp([this] {
        if (mpObserver != nullptr) {
            mpObserver->NotifyBrowser();
        }
    });
}

void TEnsemble::HistoryChanged() noexcept {
    RunFollowUp([this] { UpdateTitle(); });
}

// ---------------------------------------------------------------------------------------------
// Engine

void TEnsemble::SetSampleRate(int32_t rate, bool prepareHere) {
    mSampleRate = rate;
    if (prepareHere) {
        PrepareForSampleRate();
    } else if (mpObserver != nullptr) {
        mpObserver->RequestSampleRate(rate);
    }
    if (mpTopModule != nullptr && mpTopModule->mpInstr != nullptr && mpObserver != nullptr) {
        mpObserver->RefreshProperties(mpTopModule);
    }
}

void TEnsemble::PrepareForSampleRate() {
    if (mEngine != nullptr) {
        mEngine->UpdateRateDependents();
    }
    if (mpTopModule != nullptr) {
        // The walks rewrite coefficients and run-time states that blocks read.
        const TBlockHold hold(this);
        mpTopModule->ResetRecursive();
        mpTopModule->RefreshBuffersRecursive();
        mpTopModule->ReinitRecursive();
    }
}

// ---------------------------------------------------------------------------------------------
// Deferred release

std::vector<std::unique_ptr<TPendingRelease>>& TEnsemble::PendingList(TPendingRelease::Kind kind) {
    return mPending[static_cast<std::size_t>(kind)];
}

void TEnsemble::DeferRelease(std::unique_ptr<TPendingRelease> entry) {
    if (entry) {
        PendingList(entry->GetKind()).push_back(std::move(entry));
    }
}

void TEnsemble::AddPendingInstrument(TInstr* instrument) {
    if (instrument == nullptr) {
        return;
    }
    // No MIDI reaches an instrument that waits for deletion.
    RemoveMidiListener(instrument, instrument->GetReceiveChannel());
    DeferRelease(std::make_unique<PendingObjectRelease>(this, instrument));
}

void TEnsemble::ApplyPendingObjects() {
    for (auto& list : mPending) {
        // By index: applying may defer further entries.
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i]->ApplyOnce();
        }
    }
}

void TEnsemble::ReleasePendingObjects() {
    // Each list is taken whole first: releasing an entry may defer further objects, which are
    // released in a further round.
    bool any = true;
    while (any) {
        any = false;
        for (auto& list : mPending) {
            if (list.empty()) {
                continue;
            }
            any = true;
            std::vector<std::unique_ptr<TPendingRelease>> entries;
            entries.swap(list);
            for (auto& entry : entries) {
                entry.reset();
            }
        }
    }
}

void TEnsemble::ReleasePendingVoiceMemories() {
    auto& list = PendingList(TPendingRelease::Kind::VoiceMemory);
    std::vector<std::unique_ptr<TPendingRelease>> entries;
    entries.swap(list);
    for (auto& entry : entries) {
        entry.reset();
    }
}

std::size_t TEnsemble::CountPendingObjects() const {
    std::size_t count = 0;
    for (const auto& list : mPending) {
        count += list.size();
    }
    return count;
}

std::size_t TEnsemble::CountPendingObjects(TPendingRelease::Kind kind) const {
    return mPending[static_cast<std::size_t>(kind)].size();
}

std::size_t TEnsemble::CountPendingInstruments() const {
    const auto& list = mPending[static_cast<std::size_t>(TPendingRelease::Kind::Object)];
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const auto& entry) {
        return dynamic_cast<const PendingObjectRelease*>(entry.get()) != nullptr;
    }));
}

// ---------------------------------------------------------------------------------------------
// Timer and runtime services

void TEnsemble::StartTimer(int32_t intervalMs) {
    if (mTimer != nullptr) {
        mTimer->Start(intervalMs);
    }
}

void TEnsemble::StopTimer() {
    if (mTimer != nullptr) {
        mTimer->Stop();
    }
}

bool TEnsemble::IsTimerRunning() const {
    return mTimer != nullptr && mTimer->IsRunning();
}

void TEnsemble::TimerCallback(void* context) {
    static_cast<TEnsemble*>(context)->handleEvent(kTimerEvent, nullptr);
}

int32_t TEnsemble::handleEvent(int32_t code, void* data) {
    (void)data;
    if (code != kTimerEvent) {
        return 0;
    }
    OnTimer();
    return 1;
}

bool TEnsemble::OnTimer() {
    TSModul* top = mpTopModule;
    if (top == nullptr) {
        return true;
    }
    ApplyPendingLearn();
    // What the audio thread queued for OSC: peers, unknown addresses, notices.
    if (mpObserver != nullptr) mpObserver->ServiceOsc();
    // Routes that Receives and Switches took on the audio thread, selected before the update that
    // follows them.
    if (mRouteUpdatesPending.exchange(0, std::memory_order_acq_rel) != 0) {
        bool applied = false;
        treewalk::Walk(top, [&applied](TSModul& module) { applied = module.ApplyPendingRoute() || applied; });
        if (applied) SetModified(1);
    }
    if (mToolboxRefreshPending.exchange(0, std::memory_order_acq_rel) != 0 && mpObserver != nullptr) {
        mpObserver->UpdateToolbox();
    }
    // The mark is taken before the update, so that a request made meanwhile is kept for the next tick.
    if (mModified.exchange(0, std::memory_order_acq_rel) != 0 && mEngine != nullptr) {
        mEngine->UpdateProcessing(top);
    }
    // Values that value sources took on the audio thread and that select routes.
    if (mDeferredValuesPending.exchange(0, std::memory_order_acq_rel) != 0) {
        treewalk::Walk(top, [](TSModul& module) {
            for (TSrcVar* source : {module.mpSrcVar, module.mpSrcVar2})
                if (source != nullptr) source->ApplyDeferredValue();
        });
    }
    // Snapshot window marks, names and stores that instruments left (also from the audio thread).
    if (mSnapshotWorkPending.exchange(0, std::memory_order_acq_rel) != 0) {
        treewalk::Walk(top, [](TSModul& module) {
            if (module.mpInstr != nullptr && module.mpInstr->mpModule == &module)
                module.mpInstr->ApplyPendingSnapshotWork();
        });
    }
    // The mark is taken before the walk, so that a request made meanwhile is kept for the next tick.
    if (mPanelRefreshPending.exchange(0, std::memory_order_acq_rel) != 0) {
        treewalk::Walk(top, [this](TSModul& module) {
            if (const int32_t code = module.TakePanelRefresh(); code != 0) {
                module.UpdatePanelViews(code);
                // A sampler played another sample: the map editor that shows its map follows.
                if ((code & TSModul::kSampleEntryChanged) != 0 && module.mpSampleMap != nullptr &&
                    mpObserver != nullptr && mpObserver->MapEditorShows(&module))
                    mpObserver->UpdateMapEditor(&module);
            }
        });
    }

    TSModul* loopModule = mEventLoopModule.exchange(nullptr, std::memory_order_acq_rel);
    if (loopModule != nullptr) {
        // Only a module that is still part of the ensemble is shown.
        const TStr text = EventLoopWarningText(loopModule);
        if (!text.IsEmpty()) {
            const int answer = MessageBoxText(
                std::string(text.GetText(), static_cast<size_t>(text.GetLength())), QX::GP::kButtonsYesNo);
            if (answer == QX::GP::kResultYes && mpObserver != nullptr) {
                mpObserver->ShowModuleInStructure(loopModule);
            }
        }
    }

    if (++mDeckRefreshCounter > 2) {
        mDeckRefreshCounter = 0;
        if (mRecordDeck != nullptr) {
            mRecordDeck->RefreshStatus();
        }
        if (mPlayDeck != nullptr) {
            mPlayDeck->RefreshStatus();
        }
    }
    return true;
}

void TEnsemble::RecordEventLoop(TSModul* module) {
    if (module == nullptr || module->mEventLoopHit != 0) {
        return;
    }
    module->mEventLoopHit = 1;
    mEventLoopModule.store(module, std::memory_order_release);
}

TStr TEnsemble::EventLoopWarningText(const TSModul* module) const {
    std::vector<TStr> names; // the module first, the top structure last
    if (module == nullptr || mpTopModule == nullptr || !mpTopModule->BuildNamePath(names, module)) {
        return TStr();
    }
    TStr text("Warning:\nEvent-Loop occured in Module:\n");
    text += TStr("    ");
    for (std::size_t i = names.size() - 1; i > 0; --i) {
        text += names[i];
        text += TStr("\n    ");
    }
    text += names[0];
    text += TStr("\nType of Module: ");
    text += DefaultModuleName(*module);
    text += TStr("\n");
    text += TStr("\nShow this Module in Structure?");
    return text;
}

void TEnsemble::UpdateMorphingInstruments() {
    TEnsCom* com = mEnsCom.get();
    if (com == nullptr || com->IsGlidingBusy()) {
        return;
    }
    // From the end: an instrument whose glide ends leaves the list without moving the entries not
    // yet visited.
    for (int32_t i = com->GetGlidingCount() - 1; i >= 0; --i) {
        TSModul* module = com->GetGliding(i);
        if (module != nullptr && module->mpInstr != nullptr) {
            module->mpInstr->ApplyMorph(true);
        }
    }
}

void TEnsemble::ReduceVoicesAfterOverload() {
    TSModul* top = mpTopModule;
    TSModul* instrument = nullptr;
    if (top != nullptr) {
        if (mpLastVoiceReduced != nullptr) {
            instrument = FindReducibleInstrument(top, mpLastVoiceReduced);
        }
        if (instrument == nullptr) {
            instrument = FindReducibleInstrument(top, nullptr);
        }
    }
    mpLastVoiceReduced = instrument;

    const bool running = mpObserver != nullptr && mpObserver->IsAudioRunning();
    if (instrument == nullptr) {
        if (running) {
            mpObserver->StopAudio();
        }
        MessageOkId(kMsgProcessorOverload);
        return;
    }
    const int32_t voices = instrument->mpInstr->mVoices - 1;
    if (running) {
        mpObserver->StopAudio();
    }
    TSModul* previousOwner = top->HoldUpdateOwner(true);
    instrument->mpInstr->SetVoiceNumbers(voices, -1, -1);
    if (mEngine != nullptr) {
        mEngine->UpdateProcessing(top);
    }
    if (previousOwner == nullptr) {
        top->HoldUpdateOwner(false);
    }
    if (mpObserver != nullptr) {
        mpObserver->StartAudio();
    }
}

// ---------------------------------------------------------------------------------------------
// Decks

void TEnsemble::SetDecks(std::unique_ptr<IDeckStatus> recorder, std::unique_ptr<IDeckStatus> player) {
    DestroyDecks();
    mRecordDeck = std::move(recorder);
    mPlayDeck = std::move(player);
}

void TEnsemble::DestroyDecks() {
    DeleteEnsembleDecks(mPlayDeck, mRecordDeck);
}

void DeleteEnsembleDecks(std::unique_ptr<IDeckStatus>& player, std::unique_ptr<IDeckStatus>& recorder) {
    recorder.reset();
    player.reset();
}

// ---------------------------------------------------------------------------------------------
// MIDI

void TEnsemble::InitMidiListeners() {
    for (auto& channel : mListeners) {
        channel.fill(nullptr);
    }
    mListenerCounts.fill(0);
}

void TEnsemble::FreeMidiListeners() {
    InitMidiListeners();
}

void TEnsemble::AddMidiListener(TInstr* instrument, int32_t channel) {
    if (instrument == nullptr || channel < 0 || channel >= kMidiChannels) {
        return;
    }
    int32_t& count = mListenerCounts[channel];
    if (count >= kMaxChannelListeners) {
        return;
    }
    // The dispatch walks the channel's list on the audio thread.
    TBlockHold hold(this);
    mListeners[channel][count] = instrument;
    ++count;
}

void TEnsemble::RemoveMidiListener(const TInstr* instrument, int32_t channel) {
    if (channel < 0 || channel >= kMidiChannels) {
        return;
    }
    auto& list = mListeners[channel];
    int32_t& count = mListenerCounts[channel];
    for (int32_t i = 0; i < count; ++i) {
        if (list[i] != instrument) {
            continue;
        }
        TBlockHold hold(this);
        --count;
        for (int32_t j = i; j < count; ++j) {
            list[j] = list[j + 1];
        }
        list[count] = nullptr;
        return;
    }
}

int32_t TEnsemble::GetMidiListenerCount(int32_t channel) const {
    return channel >= 0 && channel < kMidiChannels ? mListenerCounts[channel] : 0;
}

TInstr* TEnsemble::GetMidiListener(int32_t channel, int32_t index) const {
    if (channel < 0 || channel >= kMidiChannels || index < 0 || index >= mListenerCounts[channel]) {
        return nullptr;
    }
    return mListeners[channel][index];
}

int32_t TEnsemble::GetOutputPort(int32_t index) const {
    return index >= 0 && index < kMaxOutputPorts ? mOutputPorts[index] : -1;
}

// ---------------------------------------------------------------------------------------------
// Clipboard

bool TEnsemble::DeleteWire(TInPort* input, TOutPort* output, bool undoable) {
    if (!undoable) {
        DeleteWireCommands(this, input, output, false);
        return true;
    }
    UndoManager& undo = GetUndoManager();
    undo.BeginGroup("Delete Wire");
    bool deleted = true;
    try {
        DeleteWireCommands(this, input, output, true);
    } catch (...) {
        undo.RollbackGroup();
        deleted = false;
    }
    undo.EndGroup();
    return deleted;
}

void TEnsemble::DestroyClipboard() {
    mClipboard.free();
}

void TEnsemble::SetTableClipboard(TRealArray* table) {
    if (mpTableClipboard != table) delete mpTableClipboard;
    mpTableClipboard = nullptr;
    if (mpAudioClipboard != nullptr) mpAudioClipboard->Destroy();
    mpAudioClipboard = nullptr;
    if (table != nullptr) table->SetFileName(QX::GP::FileName());
    mpTableClipboard = table;
}

void TEnsemble::SetAudioClipboard(IAudioBuf* buffer) {
    delete mpTableClipboard;
    mpTableClipboard = nullptr;
    if (mpAudioClipboard != nullptr && mpAudioClipboard != buffer) mpAudioClipboard->Destroy();
    mpAudioClipboard = buffer;
}

void TEnsemble::ClearClipboard() {
    mClipboard.free();
    mClipboard.create(3, kClipboardBlock, kClipboardBlock);
    // A read past the end of an earlier content must not refuse the next one.
    mClipboard.ClearFailed();
    mClipboardFilled = 0;
}

void TEnsemble::NotePaste(TSModul* target, bool fitsSourceInstrument) {
    mpPasteTarget = target;
    ++mPasteCount;
    mPasteFitsSource = fitsSourceInstrument ? 1 : 0;
}

void TEnsemble::EndPaste() {
    mpPasteTarget = nullptr;
    mPasteFitsSource = 0;
    mPasteSameStructure = 0;
}

// ---------------------------------------------------------------------------------------------
// Panels

float TEnsemble::GetPanelValue(int32_t index) const {
    return index >= 0 && index < kPanelValues ? mPanelValues[index] : -1.0f;
}

void TEnsemble::SetPanelValue(int32_t index, float value) {
    if (index >= 0 && index < kPanelValues) {
        mPanelValues[index] = value;
    }
}

// ---------------------------------------------------------------------------------------------
// Old files

void TEnsemble::AddMultiSource(TInPort* port, std::vector<TSourceIndex> sources) {
    mMultiSources.push_back(TMultiSourceRecord{port, std::move(sources)});
}

void TEnsemble::ForgetMultiSource(const TInPort* port) {
    std::erase_if(mMultiSources, [port](const TMultiSourceRecord& r) { return r.port == port; });
}
