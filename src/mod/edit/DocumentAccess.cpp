/*
 * Answers the views' questions about a module, its ports, its structure or its ensemble by reading
 * their fields directly and turning an absent object into a plain result: null, 0, false or an
 * empty string or list. Most functions are independent one-step reads; the delay-buffer group
 * shares two helpers that keep a live buffer and its stored setting in step. A few functions
 * write: the delay setters, the selection functions and the one that takes a rebuild request. They
 * act at once and record no undo step themselves. Pointers are handed out as stored, so the caller
 * owns none of them.
 */
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "IDelayBuffer.h"
#include "TAudioFileBuf.h"
#include "TFileName.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TRecordBuffer.h"

#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "ScopeCapture.h"
#include "TickRoutineGetters.h"
#include "TEnsemble.h"
#include "TRealArray.h"
#include "ModuleTreeStream.h"
#include "SharedBmp.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "Wire.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "SrcVarConnection.h"
#include "TConnect.h"
#include "TSrcVar.h"
#include "Wire.h"
#include "TreeWalk.h"

#include <algorithm>
#include <utility>

std::string ModuleName(const TSModul& module) {
    // The stored length is passed along, so the copy does not depend on a terminator in the text.
    return std::string(module.mName.GetText(), static_cast<std::size_t>(module.mName.GetLength()));
}

TEnsemble* EnsembleOf(const TSModul& module) {
    return module.mpEnsemble;
}

TSModul* TopStructure(const TEnsemble& ensemble) {
    return ensemble.mpTopModule;
}

int32_t ModuleNumberOf(const TSModul& module) {
    return module.mModuleNumber;
}

bool HoldsNamedDataFile(const TSModul& module) {
    // A table that was never given a path counts as unnamed, so both the table and a non-empty
    // path are needed.
    return module.mpTable != nullptr && !module.mpTable->GetPath().empty();
}

bool HoldsAudioBuffer(const TSModul& module) {
    return module.mpBuffer != nullptr;
}

namespace {

// The buffer-size setting the buffer is made from (TSModul::MakeDelayBuffer).
int32_t StoredDelayBufferLength(const TSModul& module) {
    if (module.mpSrcVar == nullptr) return 0;
    // A negative stored range reads as length 0, so callers get no negative length.
    return std::max(TruncToInt(module.mpSrcVar->mRangeHigh), 0);
}

// Muting takes precedence over the buffer: a muted module reports its stored setting even while a
// buffer exists. For events the buffer counts two frames per event, so a buffer of 1200 frames is
// reported as 600 events.
int32_t BufferLength(const TSModul& module, bool events) {
    if (module.IsMuted() || module.mpBuffer == nullptr) return StoredDelayBufferLength(module);
    return events ? module.mpBuffer->GetMaxDelayFrames() / 2 : module.mpBuffer->GetMaxDelayTime();
}

// Asks the live buffer first, then reads back what it really has, and only a match updates the
// stored setting. If the buffer keeps another length, the old setting stays. For 600 events it
// requests 1200 frames, reads back 1200 / 2 = 600 and stores 600.0.
void ResizeDelayBuffer(TSModul& module, int32_t length, bool events) {
    // The limit also keeps the later steps exact: doubling 1000000 fits easily in 32 bits, and a
    // float holds every whole number up to that size, so the stored length reads back unchanged.
    length = std::clamp(length, 0, kMaxDelayBufferLength);
    // Starts as true so that a module without a buffer still stores the length.
    bool taken = true;
    if (IDelayBuffer* buffer = module.mpBuffer) {
        // The buffer binds the module's voice states to its new rings itself.
        if (events)
            buffer->SetMaxDelayFrames(2 * length);
        else
            buffer->SetMaxDelayTime(length);
        // The halving is an integer division, so a buffer that ends up one frame larger than
        // asked, say 1201 for 600 events, still counts as having taken the length.
        taken = (events ? buffer->GetMaxDelayFrames() / 2 : buffer->GetMaxDelayTime()) == length;
    }
    if (taken && module.mpSrcVar != nullptr) module.mpSrcVar->mRangeHigh = static_cast<float>(length);
}

} // namespace

int32_t DelayBufferLength(const TSModul& module) {
    return BufferLength(module, false);
}

void SetDelayBufferLength(TSModul& module, int32_t ms) {
    ResizeDelayBuffer(module, ms, false);
}

int32_t EventDelayBufferLength(const TSModul& module) {
    return BufferLength(module, true);
}

void SetEventDelayBufferLength(TSModul& module, int32_t events) {
    ResizeDelayBuffer(module, events, true);
}

int32_t DelaySaveVoice(const TSModul& module) {
    return module.mpBuffer != nullptr ? module.mpBuffer->GetSaveVoice() : 0;
}

void SetDelaySaveVoice(TSModul& module, int32_t voice) {
    if (module.mpBuffer != nullptr) module.mpBuffer->SetSaveVoice(voice);
}

int32_t ModuleTypeOf(const TSModul& module) {
    return module.mType;
}

// Walks the tree depth first. Every child with children of its own is entered, whether it is an
// instrument or not, so instruments nested in other structures are found too. The starting
// structure itself is not added, and earlier contents of out are kept. With A holding B, followed
// by C, all instruments, the order is A, B, C.
void CollectInstruments(TSModul& structure, std::vector<TSModul*>& out) {
    for (int32_t i = 0; i < structure.mNumChildren; ++i) {
        TSModul* child = structure.mppChild[i];
        // Child slots may be empty; they are skipped and do not end the walk.
        if (child == nullptr) continue;
        if (child->mType == MT_Instrument) out.push_back(child);
        if (child->mNumChildren > 0) CollectInstruments(*child, out);
    }
}

TSModul* ParentOf(const TSModul& module) {
    return module.mpParent;
}

TInstr* OwningInstrument(const TSModul& module) {
    return module.mpInstr;
}

std::string SnapBankName(const TInstr& instrument, int32_t row) {
    const TSnapBank* bank = instrument.GetBank(row);
    return bank != nullptr ? std::string(bank->mName.GetText()) : std::string();
}

ICtrlData* ControlDataOf(const TSModul& module) {
    return module.mpCtrlData;
}

TRealArray* TableOf(const TSModul& module) {
    return module.mpTable;
}

TArrayViewParams* TableViewParamsOf(const TSModul& module) {
    return module.mpArrayViewParams;
}

TRecordBuffer* TapeDeckOf(const TSModul& module) {
    // The type is tested before the pointer is used, so a record buffer on any other type of
    // module is not reported as a tape.
    return IsTapeDeckType(module.mType) ? module.mpRecordBuffer : nullptr;
}

const TArrayModParams* TableSettingsOf(const TSModul& module) {
    return module.mpArrayParams;
}

// Returns the stored count as it stands; unlike InputCountOf it does not look at whether the port
// array exists. OutputOf makes that check itself.
int32_t OutputCountOf(const TSModul& module) {
    return module.mNumOutPorts;
}

int32_t ControlKindOf(const TSModul& module) {
    const TModDat* data = module.GetModDat();
    return data != nullptr ? data->ctrlKind : 0;
}

int32_t ControlKindOfType(int32_t type) {
    const TModDat* data = GetModDat(type);
    return data != nullptr ? data->ctrlKind : 0;
}

bool IsPanelLockedFor(const TSModul& module) {
    // The top module is recognised by its address and answered from the ensemble, so its own
    // instrument pointer is not consulted.
    if (module.mpEnsemble != nullptr && module.mpEnsemble->mpTopModule == &module)
        return module.mpEnsemble->IsPanelLocked();
    return module.mpInstr != nullptr && module.mpInstr->IsPanelLocked();
}

bool IsModuleMuted(const TSModul& module) {
    return module.IsMuted();
}

bool IsModuleSelected(const TSModul& module) {
    return module.mSelected != 0;
}

void SetModuleSelected(TSModul& module, bool selected) {
    // An unchanged state ends here, which spares both redraws when a selected module is selected
    // again.
    if ((module.mSelected != 0) == selected) return;
    module.mSelected = selected ? 1 : 0;
    constexpr int32_t kSelectionRedraw = 256;
    // The flag is already set at this point, so a view that reads it during either update finds
    // the new state.
    module.UpdatePanelViews(kSelectionRedraw);
    module.UpdateStructureView(kSelectionRedraw);
}

void DeselectAllModules(TEnsemble& ensemble) {
    // Through the modules' own deselection, so that the wires of every shown box go with them.
    if (ensemble.mpTopModule != nullptr) ensemble.mpTopModule->DeselectAll();
}

bool HasValueSource(const TSModul& module) {
    return module.mpSrcVar != nullptr;
}

int32_t SteppedControlPosition(const TSModul& module, int32_t delta) {
    return module.mpSrcVar != nullptr ? module.mpSrcVar->StepPosition(delta) : 0;
}

int32_t SteppedControlPosition2(const TSModul& module, int32_t delta) {
    return module.mpSrcVar2 != nullptr ? module.mpSrcVar2->StepPosition(delta) : 0;
}

float NormalisedControlValue(const TSModul& module, bool second) {
    const TSrcVar* source = second ? module.mpSrcVar2 : module.mpSrcVar;
    // The negated comparison also catches a NaN, which a test for "less than or equal to 0" would
    // let through to the result. So -0.2 and NaN give 0.0, 0.4 stays 0.4, and 1.7 is cut to 1.0
    // below.
    if (source == nullptr || !(source->mValue > 0.0f)) return 0.0f;
    return std::min(source->mValue, 1.0f);
}

int32_t VoiceCountOf(const TSModul& module) {
    return module.mpMem != nullptr ? std::max<int32_t>(module.mpMem->mNumVoices, 0) : 0;
}

bool IsModuleBusy(const TSModul& module) {
    return module.mBusy != 0;
}

IAudioBuf* PlayedSampleData(const TSModul& module) {
    // The entry is loaded once into a local, so the steps below work on one entry even if the mark
    // changes meanwhile. The acquire order pairs with a release store of the pointer, making what
    // was written before that store visible here. An entry without audio data yields null as well.
    const TAudioFileMapEntry* entry = module.mpSampleEntry.load(std::memory_order_acquire);
    TAudioFileBuf* data = entry != nullptr ? entry->GetAudioData() : nullptr;
    return data != nullptr ? data->GetAudioBuf() : nullptr;
}

TAudioFileMap* SampleMapOf(const TSModul& module) {
    return module.mpSampleMap;
}

TAudioFileMapEntry* PlayedMapEntry(const TSModul& module) {
    return module.mpSampleEntry.load(std::memory_order_acquire);
}

// Reads the same field as ModuleNumberOf, so the two results are interchangeable.
int32_t ModuleIdOf(const TSModul& module) {
    return module.mModuleNumber;
}

std::string SampleMapInfo(const TSModul& module) {
    TAudioFileMap* map = module.mpSampleMap;
    if (map == nullptr) return std::string();
    // The separator is added before it is known whether a name follows, so a map with a single
    // entry gives a line that ends in " - ".
    std::string text = std::string(map->GetFileInfo().GetText()) + " - ";
    const TAudioFileMapEntry* entry = module.mpSampleEntry.load(std::memory_order_acquire);
    if (map->GetNumEntries() > 1 && entry != nullptr && entry->GetAudioData() != nullptr)
        text += entry->GetAudioData()->GetFileName().fileName();
    return text;
}

TSrcVar* ValueSourceOf(const TSModul& module) {
    return module.mpSrcVar;
}

TSrcVar* SecondValueSourceOf(const TSModul& module) {
    return module.mpSrcVar2;
}

// Only the first value source is examined; links of a second source of this module are not listed.
// In the first loop this source is the leader, in the second the follower, while the other module
// is the far end in both.
std::vector<ValueSourceLink> ValueSourceLinksOf(const TSModul& module) {
    std::vector<ValueSourceLink> links;
    TSrcVar* source = module.mpSrcVar;
    if (source == nullptr) return links;
    auto otherOf = [](TSrcVar* other, ValueSourceLink& link) {
        link.other = other != nullptr ? other->mpModule : nullptr;
        // The far end counts as second source only if it is the very object in that module's
        // mpSrcVar2. If an XY follows with its Y, the link gets 1; all other cases, including a
        // missing module, get 0.
        link.otherSource = link.other != nullptr && link.other->mpSrcVar2 == other ? 1 : 0;
    };
    if (source->mpFollowers != nullptr)
        for (TSrcVar* follower : source->mpFollowers->Connections()) {
            ValueSourceLink link{source, follower, nullptr, 0};
            otherOf(follower, link);
            links.push_back(link);
        }
    if (source->mpLeaders != nullptr)
        for (TSrcVar* leader : source->mpLeaders->Connections()) {
            ValueSourceLink link{leader, source, nullptr, 0};
            otherOf(leader, link);
            links.push_back(link);
        }
    return links;
}

std::vector<OscPort*> OscTargetsOf(const TSModul& module) {
    std::vector<OscPort*> targets;
    const TSrcVar* source = module.mpSrcVar;
    if (source == nullptr || source->mpOscTable == nullptr) return targets;
    // Empty table slots are left out, so an index in the result need not be the table's index:
    // three slots with the middle one empty give two targets.
    for (int32_t i = 0; i < source->mpOscTable->GetCount(); ++i)
        if (OscPort* target = source->mpOscTable->GetTarget(i)) targets.push_back(target);
    return targets;
}

std::string SampleMapFileInfo(const TSModul& module) {
    TAudioFileMap* map = module.mpSampleMap;
    return map != nullptr ? std::string(map->GetFileInfo().GetText()) : std::string();
}

std::string TapeDeckInfo(const TSModul& module) {
    // Modules that are no tape deck get the same text as a deck without a tape.
    if (!IsTapeDeckType(module.mType) || module.mpRecordBuffer == nullptr) return "No buffer!";
    return module.mpRecordBuffer->GetFileName().fileName();
}

int32_t ControlEntryCount(const TSModul& module) {
    return module.mpSrcVar != nullptr ? std::max(module.mpSrcVar->GetNumEntries(), 0) : 0;
}

bool AllowsOffPosition(const TSModul& module) {
    return module.mpSrcVar != nullptr && module.mpSrcVar->IsSwitchType();
}

int32_t ControlPositionOfValue(const TSModul& module, float value, bool second) {
    // A missing second source does not fall back to the first; the result is then 0.
    const TSrcVar* source = second ? module.mpSrcVar2 : module.mpSrcVar;
    return source != nullptr ? source->ValueToMidi(value) : 0;
}

bool HasVoiceMemory(const TSModul& module) {
    return module.mpMem != nullptr;
}

bool FillGraphColumns(const TSModul& module, float* columns, int32_t count, int32_t height) {
    const GraphRoutine routine = ChooseGraphRoutine(module);
    if (routine == nullptr || module.mpMem == nullptr) return false;
    // With null columns or a count of 0 nothing is drawn, yet the result is still true, so a
    // caller can use such a call to ask whether the module has a graph at all.
    if (columns != nullptr && count > 0) routine(module.mpMem, columns, count, height);
    return true;
}

float ScopeLevelOf(const TSModul& module) {
    // The voice memory is read as Scope data only after the type has been confirmed.
    return module.mType == MT_Scope ? SampleReadState::ReadLevel(module.mpMem) : 0.0f;
}

// A missing port array counts as no inputs, whatever the stored count says. InputName and InputOf
// rely on this for their range checks before they index the array.
int32_t InputCountOf(const TSModul& module) {
    return module.mppInPort != nullptr ? std::max(module.mNumInPorts, 0) : 0;
}

std::string InputName(const TSModul& module, int32_t i) {
    if (i < 0 || i >= InputCountOf(module) || module.mppInPort[i] == nullptr) return std::string();
    const TStr& name = module.mppInPort[i]->mName;
    return std::string(name.GetText(), static_cast<std::size_t>(name.GetLength()));
}

int32_t ControlPositionCount(const TSModul& module) {
    if (module.mpSrcVar == nullptr) return 0;
    const int32_t entries = module.mpSrcVar->GetNumEntries();
    // Controls without entries fall back to the mouse resolution: a list with 5 entries gives 5, a
    // control with 0 entries gives its resolution.
    return entries > 0 ? entries : module.GetMouseResolution();
}

DocumentObserver* ObserverOf(const TEnsemble& ensemble) {
    return ensemble.mpObserver;
}

std::string ModuleInfo(const TSModul& module) {
    return std::string(module.mInfo.GetText(), static_cast<std::size_t>(module.mInfo.GetLength()));
}

TWaveformViewParams* WaveformParamsOf(const TSModul& module) {
    return module.mpWaveformViewParams;
}

TXYViewParams* XYViewParamsOf(const TSModul& module) {
    return module.mpXYViewParams;
}

TBitmapCtrlViewParams* PictureParamsOf(const TSModul& module) {
    return module.mpBitmapViewParams;
}

bool TakeDisplayRebuild(TSModul& module) {
    // Reading and clearing happen together, so one request is answered with true once. A caller
    // with several displays to rebuild must keep the result and pass it on, as a second call
    // returns false until the next change.
    return std::exchange(module.mViewParamsChanged, 0) != 0;
}

// --- Structures ---

int32_t ChildCountOf(const TSModul& structure) {
    // A missing child array counts as no children, which lets ChildOf index the array after its
    // range check alone.
    return structure.mppChild != nullptr ? std::max(structure.mNumChildren, 0) : 0;
}

TSModul* ChildOf(const TSModul& structure, int32_t i) {
    return i >= 0 && i < ChildCountOf(structure) ? structure.mppChild[i] : nullptr;
}

bool IsModuleMono(const TSModul& module) {
    return module.IsForcedMono();
}

bool IsMonoSwitchable(const TSModul& module) {
    const TModDat* data = module.GetModDat();
    return data != nullptr && data->voiceModeSwitchable != 0;
}

bool SelectedInputWire(const TSModul& module, int32_t i, TInPort*& input, TOutPort*& output) {
    // All checks come before the two writes at the end, so a false result leaves the caller's
    // pointers as they were.
    if (module.mppInPort == nullptr || i < 0 || i >= module.mNumInPorts) return false;
    const TInPort* port = module.mppInPort[i];
    const Wire* wire = port != nullptr ? port->mpWire : nullptr;
    if (wire == nullptr || !wire->IsSelected()) return false;
    input = wire->GetInput();
    output = wire->GetOutput();
    return true;
}

// An input contributes at most one wire, an output one for each connection: two wired inputs and
// an output with three connections give five entries. A wire from the module to itself is met at
// both ends and listed twice. The list is a copy of pointers, so it keeps its length when wires
// are removed later, but may then point to wires that are gone.
std::vector<Wire*> WiresAt(const TSModul& module) {
    std::vector<Wire*> wires;
    if (module.mppInPort != nullptr) {
        for (int32_t i = 0; i < module.mNumInPorts; ++i) {
            const TInPort* input = module.mppInPort[i];
            if (input != nullptr && input->mpWire != nullptr) wires.push_back(input->mpWire);
        }
    }
    if (module.mppOutPort != nullptr) {
        for (int32_t i = 0; i < module.mNumOutPorts; ++i) {
            const TOutPort* output = module.mppOutPort[i];
            if (output == nullptr) continue;
            for (int32_t c = 0; c < output->GetNumConnections(); ++c) {
                if (Wire* wire = output->GetWire(c)) wires.push_back(wire);
            }
        }
    }
    return wires;
}

float ProcessingLoadOf(const TSModul& module) {
    return module.mCpuLoad;
}

bool ContainsActiveModule(const TSModul& module) {
    return (module.mFlags2 & TSModul::kF2ContainsActive) != 0;
}

IBmp* StructurePictureOf(const TSModul& module) {
    // The pointer is borrowed from its holder and keeps nothing alive, so it must not outlive the
    // module's hold on the picture.
    return module.mpPicture != nullptr ? module.mpPicture->mpPicture.get() : nullptr;
}

int32_t StructurePictureFrameOf(const TSModul& module) {
    // The cast gives null both for absent view data and for data of another class, and either case
    // ends in frame 0.
    const auto* data = dynamic_cast<const ModViewWithStructureData*>(module.mpModViewData);
    return data != nullptr ? data->mPictureOption : 0;
}

TInPort* InputOf(const TSModul& module, int32_t i) {
    return i >= 0 && i < InputCountOf(module) ? module.mppInPort[i] : nullptr;
}

TOutPort* OutputOf(const TSModul& module, int32_t i) {
    // The array is checked here because the stored output count alone does not prove that it
    // exists.
    return module.mppOutPort != nullptr && i >= 0 && i < module.mNumOutPorts ? module.mppOutPort[i] : nullptr;
}

int32_t TerminalIndexOf(const TSModul& module) {
    return module.mTerminalIndex;
}

TModuleMem* VoiceMemoryOf(const TSModul& module) {
    return module.mpMem;
}

const TStr& PortNameOf(const TInPort& port) {
    return port.mName;
}

const TStr& PortNameOf(const TOutPort& port) {
    return port.mName;
}

const TStr& PortInfoOf(const TInPort& port) {
    return port.mInfo;
}

const TStr& PortInfoOf(const TOutPort& port) {
    return port.mInfo;
}

int32_t SyncRateOf(const TSModul& module) {
    return module.mSyncClockParam1;
}

int32_t SyncDurationOf(const TSModul& module) {
    return module.mSyncClockParam2;
}

std::string StructureFileName(const TSModul& module) {
    if (!module.mFileName) return {};
    // The text is copied into the returned string within this statement, so the result does not
    // depend on the name object afterwards.
    return module.mFileName->GetName(true).GetText();
}

bool AreEventLoopsOff(const TSModul& module) {
    // A nonzero mEventLoops means the loops are off, the reverse of what the field's name
    // suggests.
    return module.mEventLoops != 0;
}

bool HasAutoVoiceReduction(const TSModul& module) {
    return (module.mFlags2 & TSModul::kF2AutoVoiceReduction) != 0;
}
