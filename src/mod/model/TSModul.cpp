#include "TSModul.h"

#include "TreeWalk.h"

#include "ModuleTreeStream.h"
#include "ModuleWindows.h"
#include "TAudioFileMap.h"

#include "RealtimeScope.h"

#include "CtrlData.h"
#include "ModuleDefinition.h"
#include "Settings.h"
#include "SharedBmp.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "IDelayBuffer.h"
#include "PendingMemoryRelease.h"
#include "TArrayModParams.h"
#include "TFloatBuf.h"
#include "THDStreaming.h"
#include "TRecordBuffer.h"
#include "TRealArray.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"

#include <algorithm>
#include <memory>

namespace {

// A removed tape deck's tape, block buffers and disk stream, freed once no block runs over them.
class PendingDeckRelease : public TPendingRelease {
public:
    PendingDeckRelease(TRecordBuffer* tape, TFloatBuf* first, TFloatBuf* second, THDStreaming* stream)
        : mpTape(tape), mpFirst(first), mpSecond(second), mpStream(stream) {}
    ~PendingDeckRelease() override {
        if (mpStream != nullptr) mpStream->Destroy();
        if (mpTape != nullptr) mpTape->Destroy();
        delete mpFirst;
        delete mpSecond;
    }

private:
    TRecordBuffer* mpTape;
    TFloatBuf* mpFirst;
    TFloatBuf* mpSecond;
    THDStreaming* mpStream;
};

// The class-wide settings, read when the first module is constructed.
constexpr int kDefaultCreateBackups = 0;
constexpr int kDefaultReloadLastEns = 1;
bool gClassSettingsRead = false;
int gCreateBackups = kDefaultCreateBackups;
int gReloadLastEns = kDefaultReloadLastEns;

void ReadClassSettings() {
    if (gClassSettingsRead) {
        return;
    }
    gClassSettingsRead = true;
    gCreateBackups = GetSettingInt("CreateBackups", kDefaultCreateBackups);
    gReloadLastEns = GetSettingInt("ReloadLastEns", kDefaultReloadLastEns);
}

// Message of a damaged module-tree file.
constexpr unsigned kMsgNotValidFile = 20003;

} // namespace

TSModul::TSModul(TEnsemble* ensemble, TSModul* parent)
    : mpEnsemble(ensemble), mpParent(parent), mFileName(CreateFileName()) {
    mModuleNumber = ensemble != nullptr ? ensemble->NextModuleNumber(true) : 0;
    mEventLoops = parent != nullptr ? parent->mEventLoops : 1;
    ReadClassSettings();
}

namespace {

// The module whose deletion follows its taking down by the deletion of a module above it.
thread_local TSModul* tTakenDown = nullptr;

// The two halves of taking a module down: what goes before its children are deleted (windows,
// wires, ports) and what goes after them (arrays, memory, buffers, data).
void ReleaseBeforeChildren(TSModul& module) {
    // Windows that show the module close before it goes, and its box leaves its parent's open
    // structure window while its ports are whole.
    CloseModuleWindows(module);
    if (module.mpModViewData != nullptr) module.mpModViewData->RemoveView();
    // Wires first, without the follow-ups of an edit: nothing is left to update in a tree that is
    // being taken down, and its neighbours may be gone already.
    for (int i = 0; i < module.mNumInPorts; ++i) {
        if (module.mppInPort[i] != nullptr && module.mppInPort[i]->mpSource != nullptr) {
            module.mppInPort[i]->DetachFrom(module.mppInPort[i]->mpSource);
        }
    }
    for (int i = 0; i < module.mNumOutPorts; ++i) {
        TOutPort* output = module.mppOutPort[i];
        while (output != nullptr && output->mNumConnections > 0) {
            TInPort* input = output->mppInPort[0];
            if (input != nullptr && input->mpSource == output) {
                input->DetachFrom(output);
            } else {
                output->RemoveConnection(input);
            }
        }
    }
    // Ports; the children follow (see the destructor).
    for (int i = 0; i < module.mInPortCapacity; ++i) {
        delete module.mppInPort[i];
        module.mppInPort[i] = nullptr;
    }
    for (int i = 0; i < module.mOutPortCapacity; ++i) {
        delete module.mppOutPort[i];
        module.mppOutPort[i] = nullptr;
    }
    module.mNumInPorts = module.mNumOutPorts = 0;
}

void ReleaseAfterChildren(TSModul& module) {
    // The children in the list are gone (see the destructor); a module left in a slot past the
    // list's end goes with its own subtree.
    if (module.mppChild != nullptr) {
        for (int i = 0; i < TSModul::kMaxChildren; ++i) {
            if (i >= module.mNumChildren) delete module.mppChild[i];
            module.mppChild[i] = nullptr;
        }
    }
    module.mNumChildren = 0;
    module.FreePortArrays();

    // The voice memory and its auxiliary data belong to the ensemble's heap and are released
    // through the ensemble's deferred-release lists; the instrument likewise.
    // A removed module's own grain curves (it has no memory that reads them) go the same way.
    if (module.mpMem == nullptr && module.mpVoiceAux != nullptr && module.mpEnsemble != nullptr)
        module.mpEnsemble->DeferRelease(std::make_unique<PendingHeapRelease>(
            module.mpEnsemble->GetModuleHeap(), nullptr, module.mpVoiceAux));
    module.mpMem = nullptr;
    module.mpVoiceAux = nullptr;
    // A delay buffer still held goes the same way (at once without an ensemble).
    if (module.mpBuffer != nullptr) {
        if (module.mpEnsemble != nullptr)
            module.mpEnsemble->DeferRelease(std::make_unique<PendingMemoryRelease>(
                module.mpEnsemble->GetModuleHeap(), nullptr, module.mpBuffer, nullptr));
        else
            module.mpBuffer->Destroy();
        module.mpBuffer = nullptr;
    }
    // The tape deck's objects: the audio thread may still run the deck's state over them.
    if (module.mpRecordBuffer != nullptr || module.mpDeckBuf1 != nullptr || module.mpDeckBuf2 != nullptr ||
        module.mpDeckStream != nullptr) {
        auto deck = std::make_unique<PendingDeckRelease>(module.mpRecordBuffer, module.mpDeckBuf1,
                                                         module.mpDeckBuf2, module.mpDeckStream);
        if (module.mpEnsemble != nullptr) module.mpEnsemble->DeferRelease(std::move(deck));
        module.mpRecordBuffer = nullptr;
        module.mpDeckBuf1 = nullptr;
        module.mpDeckBuf2 = nullptr;
        module.mpDeckStream = nullptr;
    }
    // A rebuilt memory not yet handed over stays with the ensemble, which frees it unused.
    if (module.mpPendingMemory != nullptr) module.mpPendingMemory->Detach();

    if (module.mpEnsemble != nullptr && module.mpEnsemble->GetEnsCom() != nullptr)
        module.mpEnsemble->GetEnsCom()->ForgetModule(&module);
    // The table lets the module go (and ends with its last module); no routine is chosen any more.
    if (TRealArray* table = module.mpTable) {
        module.mpTable = nullptr;
        table->Unregister(&module);
    }
    delete module.mpArrayParams;
    module.mpArrayParams = nullptr;
    // The Ramp's accumulators: the audio thread reaches them only through the voice memory's module,
    // which a module leaving its structure no longer is.
    delete[] module.mpRampTable;
    module.mpRampTable = nullptr;
    // The map's entries leave their shared audio data, which goes with its last user.
    delete module.mpSampleMap;
    module.mpSampleMap = nullptr;
    module.mpSampleEntry = nullptr;
    delete module.mpSrcVar;
    delete module.mpSrcVar2;
    module.mpSrcVar = module.mpSrcVar2 = nullptr;
    delete module.mpCtrlData;
    module.mpCtrlData = nullptr;
    delete module.mpModViewData;
    module.mpModViewData = nullptr;
    // The structure icon lets the module go (and goes with its last module).
    if (SharedBmp* icon = module.mpPicture) {
        module.mpPicture = nullptr;
        TBmpManager::LeaveRecord(icon, &module);
    }
}

} // namespace

TSModul::~TSModul() {
    if (tTakenDown == this) {
        // Taken down already by the deletion of a module above it.
        tTakenDown = nullptr;
        return;
    }
    // The modules below go one by one, each after its own children and before its parent's
    // remaining parts, so that deleting a deep structure never nests.
    treewalk::Walk(this, ReleaseBeforeChildren, [this](TSModul& module) {
        ReleaseAfterChildren(module);
        if (&module == this) return;
        tTakenDown = &module;
        delete &module;
    });
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TSModul::AllocatePortArrays() {
    FreePortArrays();
    const TModDat* data = GetModDat();
    int inputs = 0;
    int outputs = 0;
    // Structures get their ports from their terminals, on both sides.
    if (HasGrowingInputs() || IsStructure()) {
        inputs = kMaxPorts;
    } else if (data != nullptr) {
        inputs = data->inPorts->count;
        if (mType == MT_AudioQuantize && inputs != 0) {
            ++inputs; // Quantize: older files insert one port after the first
        }
    }
    if (HasGrowingOutputs() || IsStructure()) {
        outputs = kMaxPorts;
    } else if (data != nullptr) {
        outputs = data->outPorts->count;
    }
    inputs = std::clamp(inputs, 0, static_cast<int>(kMaxPorts));
    outputs = std::clamp(outputs, 0, static_cast<int>(kMaxPorts));
    if (inputs > 0) {
        mppInPort = new TInPort*[inputs]();
        mInPortCapacity = inputs;
    }
    if (outputs > 0) {
        mppOutPort = new TOutPort*[outputs]();
        mOutPortCapacity = outputs;
    }
    if (IsStructure()) {
        mppChild = new TSModul*[kMaxChildren]();
    }
}

void TSModul::FreePortArrays() {
    delete[] mppInPort;
    delete[] mppOutPort;
    delete[] mppChild;
    mppInPort = nullptr;
    mppOutPort = nullptr;
    mppChild = nullptr;
    mInPortCapacity = mOutPortCapacity = 0;
}

void TSModul::SetForcedMonoFlag(bool on) {
    if (on) {
        mFlags2 |= kF2ForcedMono;
    } else {
        mFlags2 &= static_cast<uint8_t>(~kF2ForcedMono);
    }
}

void TSModul::SetKindBits(int32_t kind) {
    if (!IsValidPortKind(kind)) return;
    SetForcedMonoFlag(!IsPolyKind(kind));
    if (IsEventKind(kind))
        mFlags2 |= kF2TerminalEvent;
    else
        mFlags2 &= static_cast<uint8_t>(~kF2TerminalEvent);
}

void TSModul::InitFromTypeData(const TModDat* data) {
    if (data == nullptr || data->recordsPresent == 0) {
        return;
    }
    mName = data->name;
    SetForcedMonoFlag(data->monoType != 0);
    mInfo = data->info;

    // Ports from the type's records. The arrays were made for the type; a count the array cannot
    // hold is cut to the array.
    if (mppInPort == nullptr && mppOutPort == nullptr && mppChild == nullptr) {
        AllocatePortArrays();
    }
    const int inputs = std::min(data->inPorts->count, static_cast<int>(mInPortCapacity));
    const int outputs = std::min(data->outPorts->count, static_cast<int>(mOutPortCapacity));
    for (int i = 0; i < inputs; ++i) {
        if (mppInPort[i] == nullptr) {
            mppInPort[i] = new TInPort(this);
        }
        mNumInPorts = std::max(mNumInPorts, i + 1);
        mppInPort[i]->InitFromPortData(data->inPorts->At(i));
    }
    for (int i = 0; i < outputs; ++i) {
        if (mppOutPort[i] == nullptr) {
            mppOutPort[i] = new TOutPort(this);
        }
        mNumOutPorts = std::max(mNumOutPorts, i + 1);
        mppOutPort[i]->InitFromPortData(data->outPorts->At(i));
    }

    // Type defaults of the value source and of the module.
    TSrcVar* source = mpSrcVar;
    auto setMin = [source](float v) {
        if (source != nullptr) {
            source->mRangeLow = v;
        }
    };
    auto setMax = [source](float v) {
        if (source != nullptr) {
            source->mRangeHigh = v;
        }
    };
    switch (mType) {
    case MT_Scope:
    case MT_SingleDelay:
    case MT_MultiTapDelay:
    case MT_GrainDelay:
    case MT_CloudDelay:
        setMax(1000.0f);
        break;
    case MT_LampLevel:
        setMin(-20.0f);
        setMax(20.0f);
        break;
    case MT_MeterLevel:
        setMin(-40.0f);
        setMax(0.0f);
        break;
    case MT_NotePitch:
        if (source != nullptr) {
            source->SetRangeMin(0.0f);
            source->SetRangeMax(127.0f);
        }
        break;
    case MT_PitchBend:
        if (source != nullptr) {
            source->SetRangeMin(-2.0f);
            source->SetRangeMax(2.0f);
        }
        break;
    case MT_StartStop:
    case MT_Clock96:
    case MT_Constant:
        setMin(1.0f);
        break;
    case MT_NoteOut:
    case MT_ProgChOut:
        setMin(0.0f);
        setMax(127.0f);
        break;
    case MT_PitchbendOut:
        setMin(-2.0f);
        setMax(2.0f);
        break;
    case MT_RampOsc:
        mFlags1 = static_cast<uint8_t>((mFlags1 & ~kF1ModeMask) | 1);
        break;
    case MT_AudioTable:
    case MT_EventTable:
        setMin(-1.0f);
        setMax(1.0f);
        break;
    case MT_Sampler:
    case MT_SamplerFM:
    case MT_SamplerLoop:
    case MT_Resynth:
    case MT_PitchFormer:
    case MT_GrainCloud:
    case MT_BeatLoop:
    case MT_Lookup:
    case MT_Tapedeck1Ch:
    case MT_Tapedeck2Ch:
        setMax(20.0f);
        break;
    case MT_SyncClock:
        mSyncClockParam1 = 12;
        mSyncClockParam2 = 6;
        setMin(1.0f);
        break;
    case MT_LadderFilter:
    case MT_LadderFilterFM:
        mFlags1 = static_cast<uint8_t>((mFlags1 & ~(kF1ModeMask | kF1Variant)) | kF1Variant);
        break;
    case MT_DiffuserDelay:
        setMax(200.0f);
        break;
    case MT_AudioSmoother:
        setMax(100.0f);
        break;
    case MT_EventSmoother:
        setMin(200.0f);
        setMax(100.0f);
        break;
    case MT_TempoInfo:
        setMin(0.0f);
        break;
    default:
        break;
    }
    CopyMidiValuesToRecord();
    // A Constant is named after the value it holds, its range minimum (1 for a new one).
    if (mType == MT_Constant && source != nullptr) {
        mName.SetNumber(source->mRangeLow, 4, false);
    }

    InitDefinitionDefaults();

    // The instrument: an instrument module has its own, every other module its parent's.
    if (mType == MT_Instrument) {
        if (mpInstr == nullptr) {
            mpInstr = new TInstr(mpEnsemble, this);
        }
    } else {
        mpInstr = mpParent != nullptr ? mpParent->mpInstr : nullptr;
        if (IsPanelControlType() && mpInstr != nullptr) {
            mSnapId = mpInstr->NextSnapshotId(true);
        }
    }
    // The port states from the definition, then the companions of the type.
    UpdateInPortDefinitions();
    UpdateOutPortDefinitions();
    CreateCompanions(data);
}

void TSModul::QueueForDeferredRelease() {
    if (mType == MT_Instrument && mpInstr != nullptr && mpEnsemble != nullptr &&
        (mpParent == nullptr || mpInstr != mpParent->mpInstr)) {
        mpEnsemble->AddPendingInstrument(mpInstr);
        mpInstr = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Ports

TInPort* TSModul::AddInPort() {
    if (mNumInPorts >= mInPortCapacity) {
        return nullptr;
    }
    TInPort*& slot = mppInPort[mNumInPorts];
    if (slot == nullptr) {
        slot = new TInPort(this);
    }
    ++mNumInPorts;
    return slot;
}

TOutPort* TSModul::AddOutPort() {
    if (mNumOutPorts >= mOutPortCapacity) {
        return nullptr;
    }
    TOutPort*& slot = mppOutPort[mNumOutPorts];
    if (slot == nullptr) {
        slot = new TOutPort(this);
    }
    ++mNumOutPorts;
    return slot;
}

void TSModul::ReadPorts(TInOut& in, int32_t count, bool inputs) {
    if (count < 0 || count > kMaxPorts) {
        ThrowMessageId(kMsgNotValidFile);
    }
    // Counts that the type's definition refuses (a growing side not made of whole blocks) would
    // have routines chosen by the port count write past the voice memory.
    const ModuleDefinition* definition = GetDefinition();
    if (definition != nullptr && !definition->AcceptsStoredPortCounts(*this, inputs ? count : mNumInPorts,
                                                                      inputs ? mNumOutPorts : count)) {
        ThrowMessageId(kMsgNotValidFile);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (inputs) {
            TInPort* port = AddInPort();
            if (port != nullptr) {
                ReadInPortByVersion(in, *port);
            } else {
                // A port the type does not have: read to stay in step, then dropped.
                TInPort extra(this);
                ReadInPortByVersion(in, extra);
                extra.mSourceChild = -1;
                if (mpEnsemble != nullptr) {
                    mpEnsemble->ForgetMultiSource(&extra);
                }
            }
        } else {
            TOutPort* port = AddOutPort();
            if (port != nullptr) {
                port->Read(in);
            } else {
                TOutPort extra(this);
                extra.Read(in);
            }
        }
    }
}

void TSModul::ReadInPorts(TInOut& in, int32_t count) {
    ReadPorts(in, count, true);
}

void TSModul::ReadOutPorts(TInOut& in, int32_t count) {
    ReadPorts(in, count, false);
}

void TSModul::ReadInPortSplitting(TInOut& in) {
    if (mInPortCapacity < 1) {
        ThrowMessageId(kMsgNotValidFile);
    }
    auto first = std::make_unique<TInPort>(this);
    std::vector<TSourceIndex> sources;
    if (mFileVersion > 308) {
        first->Read(in);
    } else {
        first->ReadOld(in, &sources);
    }
    if (sources.size() > static_cast<std::size_t>(mInPortCapacity)) {
        ThrowMessageId(kMsgNotValidFile);
    }

    delete mppInPort[0];
    mppInPort[0] = first.release();
    mNumInPorts = std::max(mNumInPorts, 1);
    if (sources.size() >= 2) {
        for (int i = 1; i < mInPortCapacity; ++i) {
            delete mppInPort[i];
            mppInPort[i] = nullptr;
        }
        const int n = static_cast<int>(sources.size());
        for (int i = 1; i < n; ++i) {
            mppInPort[i] = new TInPort(this);
            mppInPort[i]->mSourceChild = sources[i].child;
            mppInPort[i]->mSourceOutput = sources[i].output;
        }
        mNumInPorts = n;
    }
}

// ---------------------------------------------------------------------------------------------
// Tree

int TSModul::IndexOfChild(const TSModul* child) const {
    if (mppChild == nullptr || child == nullptr) {
        return -1;
    }
    for (int i = 0; i < mNumChildren; ++i) {
        if (mppChild[i] == child) {
            return i;
        }
    }
    return -1;
}

int TSModul::FindTerminalChild(int terminalType, int index) const {
    if (mppChild == nullptr || index < 0) {
        return -1;
    }
    for (int i = 0; i < mNumChildren; ++i) {
        const TSModul* child = mppChild[i];
        if (child != nullptr && child->mType == terminalType && child->mTerminalIndex == index) {
            return i;
        }
    }
    return -1;
}

TSModul* TSModul::FindById(int32_t number) {
    return treewalk::Find(this, [number](const TSModul& module) { return module.mModuleNumber == number; });
}

TSModul* TSModul::FindBySnapId(int32_t id) {
    // An instrument below this module is a match itself, but its own controls are not searched.
    return treewalk::Walk(this, [this, id](const TSModul& module) {
        if (module.mSnapId == id) return treewalk::Step::Stop;
        return &module != this && module.mType == MT_Instrument ? treewalk::Step::Skip
                                                                : treewalk::Step::Enter;
    });
}

TSModul* TSModul::FindByType(int32_t type) {
    return treewalk::Find(this, [type](const TSModul& module) { return module.mType == type; });
}

bool TSModul::BuildNamePath(std::vector<TStr>& names, const TSModul* target) const {
    // The names of the modules on the way down to the one visited; the target's, then its parents'.
    std::vector<const TStr*> path;
    const TSModul* found = treewalk::Walk(
        this,
        [&path, target](const TSModul& module) {
            path.push_back(&module.mName);
            return &module == target ? treewalk::Step::Stop : treewalk::Step::Enter;
        },
        [&path](const TSModul&) { path.pop_back(); });
    if (found == nullptr) return false;
    for (auto name = path.rbegin(); name != path.rend(); ++name)
        names.push_back(**name);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Type

bool TSModul::NeedsVoiceMemory(int32_t type) {
    return !IsMemorylessType(type);
}

bool TSModul::IsEnsembleRoot() const {
    return mpEnsemble != nullptr && mpEnsemble->mpTopModule == this;
}

bool TSModul::IsSnapshotCandidate() const {
    return IsPanelControlType() && mpSrcVar != nullptr && !mpSrcVar->mSnapIsolate && mButtonMode != 1 &&
           mButtonMode != 2;
}

bool TSModul::HasConnections() const {
    for (int i = 0; i < mNumInPorts; ++i) {
        if (mppInPort[i] != nullptr && mppInPort[i]->mpSource != nullptr) {
            return true;
        }
    }
    for (int i = 0; i < mNumOutPorts; ++i) {
        if (mppOutPort[i] != nullptr && mppOutPort[i]->mNumConnections > 0) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Accessors

int32_t TSModul::GetNoteNr() const {
    return mpSrcVar != nullptr ? mpSrcVar->mMidiController : 0;
}

void TSModul::SetNoteNr(int32_t number) {
    if (mpSrcVar != nullptr) {
        mpSrcVar->mMidiController = number;
        CopyMidiValuesToRecord();
    }
}

int32_t TSModul::GetNoteNr2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->mMidiController : 0;
}

void TSModul::SetNoteNr2(int32_t number) {
    if (mType == MT_XY && mpSrcVar2 != nullptr) {
        mpSrcVar2->mMidiController = number;
    }
}

void TSModul::SetSoftTakeover(bool on) {
    if (mpSrcVar != nullptr) {
        mpSrcVar->mSoftTakeover = on;
        CopyMidiValuesToRecord();
    }
}

void TSModul::CopyMidiValuesToRecord() {
    if (mpMem == nullptr) return;
    mpMem->CopyMidiValues();
    mpMem->CopyOwnerValues();
}

void TSModul::CopyMidiValueToRecord() {
    if (mpMem != nullptr) mpMem->CopyMidiValues();
}

void TSModul::SetRandIsolate(bool on) {
    if (mpSrcVar != nullptr) {
        mpSrcVar->mRandIsolate = on;
    }
}

void TSModul::SetAutomationDisabled(bool on) {
    if (mpSrcVar != nullptr) {
        mpSrcVar->mAutomationDisabled = on;
    }
}

int TSModul::GetCreateBackups() {
    ReadClassSettings();
    return gCreateBackups;
}

void TSModul::SetCreateBackups(int value) {
    ReadClassSettings();
    gCreateBackups = value;
}

int TSModul::GetReloadLastEns() {
    ReadClassSettings();
    return gReloadLastEns;
}

void TSModul::SetReloadLastEns(int value) {
    ReadClassSettings();
    gReloadLastEns = value;
}

void TSModul::FreeClassSettings() {
    gClassSettingsRead = false;
    gCreateBackups = kDefaultCreateBackups;
    gReloadLastEns = kDefaultReloadLastEns;
}

int TSModul::ReceiveListIndex(int position, int usedEntries) {
    if (position <= 0 || position > usedEntries) {
        return -1;
    }
    return usedEntries - position;
}

// ---------------------------------------------------------------------------------------------
// Model services

void TSModul::UpdateStructureView(int32_t code) {
    // The boxes are drawn on the user-interface thread only.
    if (mpModViewData != nullptr && !TRealtimeScope::Active()) mpModViewData->UpdateView(code);
}

void TSModul::UpdatePanelViews(int32_t code) {
    // On the audio thread the views are only marked; the ensemble's timer redraws them.
    if (TRealtimeScope::Active()) {
        RequestPanelRefresh(code);
        return;
    }
    if (mpCtrlData == nullptr) return;
    mpCtrlData->GetData(1)->NotifyViews(code);
    mpCtrlData->GetData(2)->NotifyViews(code);
}

bool TSModul::IsShownOnPanel(int32_t panel) const {
    return mpCtrlData != nullptr && mpCtrlData->GetData(panel)->IsVisible();
}

void TSModul::RequestPanelRefresh(int32_t code) {
    mPanelRefresh.fetch_or(code, std::memory_order_acq_rel);
    if (mpEnsemble != nullptr) mpEnsemble->NotePanelRefresh();
}

void TSModul::NotifyMapEditorSampleChanged(TAudioFileMapEntry* entry) {
    mpSampleEntry = entry;
    RequestPanelRefresh(kSampleEntryChanged);
}

TSModul* TSModul::HoldUpdateOwner(bool hold) {
    if (mpEnsemble == nullptr) {
        return nullptr;
    }
    TSModul* previous = mpEnsemble->mpUpdateOwner;
    TSModul* top = mpEnsemble->mpTopModule;
    if (hold) {
        if (previous == nullptr) {
            mpEnsemble->mpUpdateOwner = top;
        }
    } else if (previous != nullptr && previous == top) {
        mpEnsemble->mpUpdateOwner = nullptr;
    }
    return previous;
}

TStr VersionText(int32_t n) {
    return TStr("%d.%d.%d", n / 100, (n / 10) % 10, n % 10);
}

TStr DefaultModuleName(const TSModul& module) {
    const TModDat* data = module.GetModDat();
    return TStr(data != nullptr && data->name != nullptr ? data->name : "");
}
