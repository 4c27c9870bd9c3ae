// Module creation and insertion: a complete new module for a structure, the two halves of putting
// a module into a structure, the grain curves of the grain modules, and the port-group minimum.
#include "TSModul.h"

#include "ModViewData.h"

#include "CtrlData.h"
#include "GIOPModuleDefinition.h"
#include "GrainSettings.h"
#include "ModuleCommands.h"
#include "ModuleTreeIO.h"
#include "TreeWalk.h"
#include "SendReceivePaste.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSrcVar.h"
#include "UndoManager.h"
#include "ViewCommands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A value source for the module with the ensemble's next number and its type's defaults.
TSrcVar* MakeSource(TSModul& module) {
    auto* source = new TSrcVar(&module);
    if (module.mpEnsemble != nullptr) source->mConnectionId = module.mpEnsemble->TakeSourceNumber(true);
    if (module.mType == MT_Button) source->mDefault = 0.0f;
    source->mPendingValue = source->PendingMarker();
    return source;
}

// Creates what a module of its type needs and does not have: the value sources. A record made
// before them takes the new source's values.
void CreateSources(TSModul& module) {
    if (module.HasTypeParameters() && module.mpSrcVar == nullptr) {
        module.mpSrcVar = MakeSource(module);
        module.CopyMidiValuesToRecord();
    }
    if (HasSecondSource(module.mType) && module.mpSrcVar2 == nullptr) module.mpSrcVar2 = MakeSource(module);
}

// A growing module starts with the least number of port blocks its definition allows (an Add
// with two inputs); blocks that grow together are added on both sides.
void GrowToLeastBlocks(TSModul& module) {
    const auto* definition = dynamic_cast<const GIOPModuleDefinition*>(module.GetDefinition());
    if (definition == nullptr) return;
    const IPBlockDefinition& in = definition->GetInBlock();
    const OPBlockDefinition& out = definition->GetOutBlock();
    auto missing = [](int least, int ports, int first, int size) {
        if (size < 1) return 0;
        return std::max(least - GIOPModuleDefinition::BlockCount(ports, first, size), 0);
    };
    int inBlocks =
        missing(definition->MinInBlocks(module), module.mNumInPorts, in.GetFirstIndex(), in.Count());
    int outBlocks =
        missing(definition->MinOutBlocks(module), module.mNumOutPorts, out.GetFirstIndex(), out.Count());
    if (!definition->HasIndependentBlocks(module)) {
        const int blocks = std::max(inBlocks, outBlocks);
        inBlocks = in.Count() > 0 ? blocks : 0;
        outBlocks = out.Count() > 0 ? blocks : 0;
    }
    for (int b = 0; b < inBlocks; ++b)
        for (int j = 0; j < in.Count(); ++j) {
            auto* port = new TInPort(&module);
            if (module.InsertInPorts(&port, 1, module.mNumInPorts) == 0) {
                delete port;
                return;
            }
            port->InitFromDefinition(in.At(j));
        }
    for (int b = 0; b < outBlocks; ++b)
        for (int j = 0; j < out.Count(); ++j) {
            auto* port = new TOutPort(&module);
            if (module.InsertOutPorts(&port, 1, module.mNumOutPorts) == 0) {
                delete port;
                return;
            }
            port->InitFromDefinition(out.At(j));
        }
    module.UpdateInPortDefinitions();
    module.UpdateOutPortDefinitions();
}

} // namespace

TSModul* TSModul::CreateModule(int32_t type) {
    if (mNumChildren >= kMaxChildren || mppChild == nullptr) return nullptr;
    auto module = std::make_unique<TSModul>(mpEnsemble, this);
    const bool knob = type == MT_Fader2;
    module->mType = knob ? MT_Fader : type;
    module->AllocatePortArrays();
    // The structure's signal kind is resolved again.
    mSignalKind = kSignalOpen;
    try {
        CreateSources(*module);
        module->ResetGrainCurves();
        module->InitFromTypeData(module->GetModDat());
        GrowToLeastBlocks(*module);
        module->mpCtrlData = CreateCtrlData(module.get());
        module->mpModViewData = CreateModViewData(*module);
        if (module->NeedsVoiceMemory()) module->AllocVoiceMemory();
    } catch (...) {
        ReleaseDetachedModule(module.release());
        throw;
    }
    if (knob) {
        module->mName = "Knob";
        // A knob is a fader module in knob style on both panels.
        if (module->mpCtrlData != nullptr) {
            for (int32_t panel = 1; panel <= ICtrlData::kNumViews; ++panel) {
                CtrlViewData* record = module->mpCtrlData->GetData(panel);
                record->mFlags &= ~CtrlViewData::kStyleMask;
                record->NotifyViews(CtrlViewData::kStyleMask);
            }
        }
    }
    if (module->mpMem != nullptr) module->mpMem->SetInstrument(mpInstr);
    return module.release();
}

TSModul* TSModul::CreateChildFromFile(IFileName& file) {
    if (mNumChildren >= kMaxChildren || mppChild == nullptr) return nullptr;
    const ModuleTreeIO& io = GetModuleTreeIO();
    if (io.loadFile == nullptr) return nullptr;
    auto* module = new TSModul(mpEnsemble, this);
    // The read records its modules, ports and wires; a read that fails takes them back out of the
    // history before the module goes.
    std::optional<UndoGroup> group;
    if (mpEnsemble != nullptr) group.emplace(mpEnsemble->GetUndoManager(), "");
    bool loaded = false;
    try {
        loaded = io.loadFile(*module, file);
    } catch (...) {
        if (group) mpEnsemble->GetUndoManager().RollbackGroup();
        ReleaseDetachedModule(module);
        throw;
    }
    if (!loaded) {
        if (group) mpEnsemble->GetUndoManager().RollbackGroup();
        ReleaseDetachedModule(module);
        return nullptr;
    }
    return module;
}

void TSModul::PrepareChild(TSModul* child) {
    if (child == nullptr || mNumChildren >= kMaxChildren || mppChild == nullptr) {
        mpPendingChild = nullptr;
        return;
    }
    mpPendingChild = child;
    if (child->NeedsVoiceMemory() && child->mpMem == nullptr) child->AllocVoiceMemory();
    CreateSources(*child);
    if (child->mpVoiceAux == nullptr) child->ResetGrainCurves();
    // The record is complete before the instrument's tables, which the audio thread reads, name it.
    if (child->mpMem != nullptr) child->mpMem->SetInstrument(mpInstr);
    child->RegisterWithInstrument();
}

TSModul* TSModul::InsertPendingChild() {
    TSModul* child = mpPendingChild;
    mpPendingChild = nullptr;
    if (child == nullptr || mNumChildren >= kMaxChildren || mppChild == nullptr) return nullptr;
    mppChild[mNumChildren] = child;
    const int t = child->mTerminalIndex;
    if (child->mType == MT_In && t >= 0 && t < mNumInPorts && mppInPort[t] != nullptr) {
        child->mName = mppInPort[t]->mName;
        if (mType == MT_Instrument) child->SetForcedMonoFlag(true);
    } else if (child->mType == MT_Out && t >= 0 && t < mNumOutPorts && mppOutPort[t] != nullptr) {
        child->mName = mppOutPort[t]->mName;
        if (mType == MT_Instrument) child->SetForcedMonoFlag(true);
    }
    ++mNumChildren;
    // A MIDI In module, a panel control or an information module takes its place in the
    // instrument's tables and lists.
    child->EnterMidiTables();
    // The instruments of the child's tree refresh their data with the ensemble document.
    if (mpEnsemble != nullptr) {
        if (child->mType == MT_AudioIn)
            mpEnsemble->SetPlayerModule(child);
        else if (child->mType == MT_AudioOut)
            mpEnsemble->SetOutputModule(child);
    }
    return child;
}

TSModul* TSModul::InsertIntoParent(TSModul* child) {
    PrepareChild(child);
    if (child == nullptr || mpPendingChild != child) return nullptr;
    // The child's views are shown by the structure editor and the panels.
    return InsertPendingChild();
}

TSModul* TSModul::NewModule(int32_t type, int placement) {
    TSModul* module = CreateModule(type);
    if (module != nullptr) module->SetupViews(placement);
    return module;
}

void TSModul::ResetGrainCurves() {
    if (!IsGrainCloudType(mType)) return;
    if (mpVoiceAux == nullptr) {
        if (mpEnsemble == nullptr) return;
        mpVoiceAux = GrainSettings::Create(mpEnsemble->GetModuleHeap());
    }
    mpVoiceAux->Reset();
}

int32_t TSModul::SetGrowMin(int32_t n) {
    const auto* definition = dynamic_cast<const GIOPModuleDefinition*>(GetDefinition());
    const int32_t maximum = definition != nullptr ? std::max(definition->MaxBlockCount(*this), 1) : 1;
    mNumPortGroups = std::clamp(n, 1, maximum);
    return mNumPortGroups;
}

TSModul* TSModul::InsertStructureFile(IFileName& file, int placement) {
    TSModul* child = CreateChildFromFile(file);
    if (child == nullptr) return nullptr;
    child->SetupViews(placement);
    *child->mFileName = &file;
    if (InsertIntoParent(child) == nullptr) {
        ReleaseDetachedModule(child);
        return nullptr;
    }
    // The Send and Receive terminals of a macro are adapted to the structure, and the old 2x2
    // switches of the ensemble converted, with the paste operations.
    if (mpEnsemble == nullptr) return child;
    if (child->mType == MT_Macro) {
        PasteSendReceiveTerminals terminals(this, IndexOfChild(child));
        terminals.Collect();
        terminals.ReconcileSendReceiveTerminals();
    }
    child->ConvertSwitch2x2Modules();
    UndoManager& undo = mpEnsemble->GetUndoManager();
    if (!child->IsVoiceSpreader())
        undo.Execute(std::make_unique<ShowInVisibleViewsCommand>(child, false, true));
    // Every instrument below the child, breadth first, is shown too.
    std::vector<TSModul*> structures{child};
    for (std::size_t k = 0; k < structures.size(); ++k) {
        TSModul* structure = structures[k];
        for (int i = 0; structure->mppChild != nullptr && i < structure->mNumChildren; ++i) {
            TSModul* inner = structure->mppChild[i];
            if (inner != nullptr && inner->IsStructure()) structures.push_back(inner);
        }
    }
    for (TSModul* structure : structures)
        if (structure->mType == MT_Instrument && !structure->IsVoiceSpreader())
            undo.Execute(std::make_unique<ShowInVisibleViewsCommand>(structure, false, true));
    return child;
}
