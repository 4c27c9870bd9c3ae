// Structure edits outside paste and duplicate: removing and detaching children, copying into the
// ensemble's structure clipboard, a module from the clipboard, the ensemble's top module, and the
// reads of the lamp and picture controls.
#include "TSModul.h"

#include "ModViewData.h"

#include "AudioProcessingLink.h"
#include "CtrlData.h"
#include "GrainSettings.h"
#include "ModuleCommands.h"
#include "ModuleTreeIO.h"
#include "ModuleTypeTable.h"
#include "PendingMemoryRelease.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSrcVar.h"
#include "ViewCommands.h"

#include "Streams/Storage_GP.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

namespace {

constexpr unsigned kMsgTooManyModules = 20040;

// Writes through the document's writer with the ensemble's copy mark set and its paste count at 0.
void WriteTree(TSModul& module, TInOut& stream, int mode, const std::vector<TSModul*>* list) {
    const ModuleTreeIO& io = GetModuleTreeIO();
    if (io.writeTree == nullptr) return;
    TEnsemble* ensemble = module.mpEnsemble;
    if (ensemble != nullptr) {
        ensemble->SetCopyInProgress(true);
        ensemble->NoteCopy();
    }
    try {
        io.writeTree(module, stream, mode, list);
    } catch (...) {
        if (ensemble != nullptr) ensemble->SetCopyInProgress(false);
        throw;
    }
    if (ensemble != nullptr) ensemble->SetCopyInProgress(false);
}

// The value of input table entry `k` of the module's memory (voice 0); false when there is none.
bool ReadInput(const TSModul& module, int k, float& value) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr || mem->mppInputs == nullptr || k < 0 || k >= mem->mNumInputs ||
        mem->mppInputs[k] == nullptr)
        return false;
    value = mem->mppInputs[k][0];
    return true;
}

// A display control keeps its position (0..1) in its value source; a change is passed on.
void StorePosition(TSModul& module, float position) {
    TSrcVar* source = module.mpSrcVar;
    if (source == nullptr || !(position == position) || source->mValue == position) return;
    source->mValue = position;
    module.CopyMidiValuesToRecord();
    source->UpdateAfterChange(2);
    source->UpdateAfterChange(4);
}

} // namespace

void TSModul::SetupViews(int placement) {
    // The structure box: modes 1 and 2 keep its size and move it to the parent structure's insert
    // point, mode 3 puts it near the right edge of the ensemble's structure window, mode 4 at
    // (20, 60). The panel views are placed by the panels when they show the module.
    if (mpModViewData == nullptr || mpParent == nullptr) return;
    TArea& area = mpModViewData->mArea;
    auto saturated = [](std::int64_t value) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    };
    TPoint corner;
    bool keepSize = true;
    switch (placement) {
    case 1:
    case 2: {
        const auto* parent = dynamic_cast<const ModViewWithStructureData*>(mpParent->mpModViewData);
        if (parent == nullptr) return;
        corner = parent->GetInsertPoint();
        break;
    }
    case 3: {
        TSModul* top = mpEnsemble != nullptr ? mpEnsemble->mpTopModule : nullptr;
        auto* data = top != nullptr ? dynamic_cast<ModViewWithStructureData*>(top->mpModViewData) : nullptr;
        const TWndProperty* record = data != nullptr ? data->WindowRecord(0) : nullptr;
        const TArea rect = record != nullptr ? record->GetRect() : TArea();
        corner = TPoint(saturated(std::int64_t{rect.right} - rect.left - 100), 20);
        keepSize = false;
        break;
    }
    case 4:
        corner = TPoint(20, 60);
        break;
    default:
        return;
    }
    const std::int64_t width = keepSize ? std::int64_t{area.right} - area.left : 0;
    const std::int64_t height = keepSize ? std::int64_t{area.bottom} - area.top : 0;
    area = TArea(corner.x, corner.y, saturated(corner.x + width), saturated(corner.y + height));
}

int TSModul::RemoveChild(int index, TSModul* child) {
    if (child == nullptr) return 0;
    if (index < 0 || index >= mNumChildren || mppChild == nullptr || mppChild[index] != child)
        index = IndexOfChild(child);
    if (index < 0) return 0;
    if (!child->IsVoiceSpreader()) {
        RemoveFromVisibleViewsCommand hide(child, false, false);
        hide.OnRecord();
        hide.Do();
    }
    return ModulDeleteCommand::doDelete(mpEnsemble, child, false);
}

void TSModul::DetachChild(TSModul* child) {
    const int index = IndexOfChild(child);
    if (index < 0) return;
    // The connection lists, input tables and records that the blocks read change below.
    TBlockHold hold(mpEnsemble);

    // 1. The wires: inputs from their sources, outputs from each connected input, last first.
    if (child->HasConnections()) {
        for (int i = 0; i < child->mNumInPorts; ++i) {
            TInPort* input = child->mppInPort[i];
            if (input == nullptr || input->mpSource == nullptr) continue;
            TOutPort* source = input->mpSource;
            input->Disconnect(source);
            if (input->mpSource == source) input->DetachFrom(source);
        }
        for (int i = 0; i < child->mNumOutPorts; ++i) {
            TOutPort* output = child->mppOutPort[i];
            while (output != nullptr && output->GetNumConnections() > 0) {
                const int before = output->GetNumConnections();
                TInPort* input = output->GetConnection(before - 1);
                if (input != nullptr) input->Disconnect(output);
                if (input != nullptr && input->mpSource == output) input->DetachFrom(output);
                if (output->GetNumConnections() == before) output->RemoveConnection(input);
            }
        }
    }

    // 2. The child's own children, last first, each deleted with its subtree.
    for (int i = child->mNumChildren - 1; i >= 0; --i) {
        if (i < child->mNumChildren && child->mppChild[i] != nullptr)
            child->RemoveChild(i, child->mppChild[i]);
    }

    // 3. A monitored child stops monitoring.
    child->StopMonitor();

    // 4. The properties window, the sample map editor and the snapshot window let go of the child
    // with the main controller's windows.

    // 5. The later children move down; the stored source index of every input they feed follows.
    for (int k = index + 1; k < mNumChildren; ++k) {
        TSModul* moved = mppChild[k];
        mppChild[k - 1] = moved;
        for (int o = 0; moved != nullptr && o < moved->mNumOutPorts; ++o) {
            TOutPort* output = moved->mppOutPort[o];
            for (int c = 0; output != nullptr && c < output->GetNumConnections(); ++c) {
                TInPort* input = output->GetConnection(c);
                if (input != nullptr && input->mpSource == output && input->mSourceChild > 0)
                    --input->mSourceChild;
            }
        }
    }
    --mNumChildren;
    mppChild[mNumChildren] = nullptr;

    // 6. Out of the views and the instrument's lists; nothing of the ensemble keeps the child.
    child->mSelected = 0;
    child->UnregisterFromInstrument();
    if (mpEnsemble != nullptr) mpEnsemble->ForgetModuleTree(child);

    // 7. The voice memory leaves every connection list and the processing, and waits in the
    // ensemble's list for the audio thread to let go of it.
    if (child->mpPendingMemory != nullptr) {
        child->mpPendingMemory->Detach();
        child->mpPendingMemory = nullptr;
    }
    if (mpEnsemble != nullptr && (child->mpMem != nullptr || child->mpVoiceAux != nullptr)) {
        if (child->mpMem != nullptr) {
            child->mpMem->Unregister(*mpEnsemble);
            child->mpMem->mpModule = nullptr;
        }
        // The grain settings go with the memory, whose routines may still read them; the module keeps
        // a copy, so that putting it back (undo) brings its own curves and settings.
        GrainSettings* kept = child->mpVoiceAux != nullptr
                                  ? GrainSettings::Copy(*child->mpVoiceAux, mpEnsemble->GetModuleHeap())
                                  : nullptr;
        mpEnsemble->DeferRelease(std::make_unique<PendingHeapRelease>(mpEnsemble->GetModuleHeap(),
                                                                      child->mpMem, child->mpVoiceAux));
        child->mpMem = nullptr;
        child->mpVoiceAux = kept;
    }

    // 8. The child's inputs forget what they resolved to.
    for (int i = 0; i < child->mNumInPorts; ++i) {
        TInPort* input = child->mppInPort[i];
        if (input == nullptr) continue;
        input->mpResolvedSource = nullptr;
        input->mpResolvedMem = nullptr;
        input->mpPrevResolvedMem = nullptr;
        input->mpRegisteredMem = nullptr;
        input->mpEventRoutine = nullptr;
        input->MarkChanged();
    }
}

void TSModul::CopySelection(TInOut& stream) {
    WriteTree(*this, stream, 1, nullptr);
}

void TSModul::CopyList(TInOut& stream, const std::vector<TSModul*>& list) {
    WriteTree(*this, stream, 3, &list);
}

void TSModul::CopyWhole(TInOut& stream) {
    WriteTree(*this, stream, 0, nullptr);
}

TSModul* TSModul::NewModuleFromClipboard(MemoryFile& clipboard) {
    if (mppChild == nullptr) return nullptr;
    if (mNumChildren >= kMaxChildren) {
        TMessageText message(kMsgTooManyModules);
        message.SetArg(1, TStr("%d", kMaxChildren));
        MessageOkMsg(message);
        return nullptr;
    }
    const ModuleTreeIO& io = GetModuleTreeIO();
    if (io.readTree == nullptr) return nullptr;
    auto module = std::make_unique<TSModul>(mpEnsemble, this);
    // The clipboard's position stands at the end of what the copy wrote: the reader gets a view of
    // exactly those bytes, so that reading past them is its ordinary error, and the position stays.
    clipboard.ClearFailed();
    const int written = std::max(clipboard.getPosition(), 0);
    MemoryFile view;
    view.attach(1, clipboard.getBlock(), clipboard.getBlock() != nullptr ? written : 0);
    view.SetByteOrder(clipboard.GetByteOrder());
    try {
        io.readTree(*module, view, 0, 0, 0, 0, 0);
    } catch (...) {
        // What the reader made goes with the module.
        ReleaseDetachedModule(module.release());
        throw;
    }
    module->SetupViews(1);
    TSModul* child = module.release();
    mppChild[mNumChildren++] = child;
    child->EnterMidiTables();
    // The new instrument takes the panel settings of this structure's instrument with the
    // ensemble document; the structure editor selects the module and makes its views anew.
    child->mSelected = 1;
    return child;
}

void TSModul::CreateEnsembleRoot() {
    mType = MT_Instrument;
    if (mppChild == nullptr) {
        if (mppInPort == nullptr && mppOutPort == nullptr)
            AllocatePortArrays();
        else
            mppChild = new TSModul*[kMaxChildren]();
    }
    if (mpModViewData == nullptr) mpModViewData = CreateModViewData(*this);
    if (mpCtrlData == nullptr) {
        mpCtrlData = CreateCtrlData(this);
        // The top structure's boxes start as a header strip at the top of the ensemble panel.
        for (int panel = 1; panel <= 2; ++panel)
            mpCtrlData->GetData(panel)->mArea = TArea(4, 4, 304, 27);
    }
    if (mpSrcVar == nullptr) {
        mpSrcVar = new TSrcVar(this);
        if (mpEnsemble != nullptr) mpSrcVar->mConnectionId = mpEnsemble->TakeSourceNumber(true);
        CopyMidiValuesToRecord();
    }
    if (mpEnsemble != nullptr) {
        if (mpInstr != nullptr) mpEnsemble->AddPendingInstrument(mpInstr);
        mpInstr = new TInstr(mpEnsemble, this);
        mpInstr->SetReceiveChannel(1);
        mpInstr->SetSendChannel(1);
    }
    mName = "Ensemble";
    mInfo = "Top level instrument, containing all other modules and instruments.";
}

bool TSModul::ReadLampInput(float& value) {
    if (!ReadInput(*this, 0, value)) return false;
    if (const TSrcVar* source = mpSrcVar) {
        const float low = source->mRangeLow;
        const float high = source->mRangeHigh;
        if (high != low)
            StorePosition(*this,
                          (std::clamp(value, std::min(low, high), std::max(low, high)) - low) / (high - low));
    }
    return true;
}

bool TSModul::ReadBitmapInput(float& value, float maximum) {
    if (!ReadInput(*this, 0, value)) return false;
    if (value < 0.0f || !(value == value))
        value = 0.0f;
    else if (value > maximum)
        value = maximum;
    if (maximum >= 1.0f) StorePosition(*this, value / maximum);
    return true;
}

bool TSModul::ReadRgbInputs(float& red, float& green, float& blue) {
    return ReadInput(*this, 0, red) && ReadInput(*this, 1, green) && ReadInput(*this, 2, blue);
}

void TSModul::FetchMeterValue(float& value) {
    float read = value;
    if (ReadLampInput(read)) value = read;
}

void TSModul::FetchLevel(float& value) {
    if (mpMem == nullptr || !HasLevelDisplay(mType)) return;
    float* gathered = mpMem->OutputValue(0);
    if (gathered == nullptr) return;
    // The audio thread raises the value while the UI thread takes and clears it.
    std::atomic_ref<float> level(*gathered);
    value = level.exchange(0.0f, std::memory_order_relaxed);
}

void TSModul::FetchRGBValues(float& red, float& green, float& blue) {
    float r = red;
    float g = green;
    float b = blue;
    if (ReadInput(*this, 0, r)) red = r;
    if (ReadInput(*this, 1, g)) green = g;
    if (ReadInput(*this, 2, b)) blue = b;
}

int32_t TSModul::GetContinuousMode() const {
    return GetLampOption();
}

bool TSModul::ReadLampState(float& first, float& second) const {
    if (mpMem == nullptr) return false;
    const float* a = mpMem->OutputValue(0);
    const float* b = mpMem->OutputValue(1);
    if (a == nullptr || b == nullptr) return false;
    first = *a;
    second = *b;
    return true;
}
