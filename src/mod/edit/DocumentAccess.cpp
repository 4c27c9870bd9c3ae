#include "DocumentAccess.h"

#include "ModuleTypeTable.h"
#include "TEnsemble.h"
#include "TRealArray.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TreeWalk.h"

std::string ModuleName(const TSModul& module) {
    return std::string(module.mName.GetText(), static_cast<std::size_t>(module.mName.GetLength()));
}

TEnsemble* EnsembleOf(const TSModul& module) {
    return module.mpEnsemble;
}

TSModul* TopStructure(const TEnsemble& ensemble) {
    return ensemble.mpTopModule;
}

bool HoldsNamedDataFile(const TSModul& module) {
    return module.mpTable != nullptr && !module.mpTable->GetPath().empty();
}

int32_t ModuleTypeOf(const TSModul& module) {
    return module.mType;
}

TSModul* ParentOf(const TSModul& module) {
    return module.mpParent;
}

TInstr* OwningInstrument(const TSModul& module) {
    return module.mpInstr;
}

ICtrlData* ControlDataOf(const TSModul& module) {
    return module.mpCtrlData;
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
    if ((module.mSelected != 0) == selected) return;
    module.mSelected = selected ? 1 : 0;
    constexpr int32_t kSelectionRedraw = 256;
    module.UpdatePanelViews(kSelectionRedraw);
    module.UpdateStructureView(kSelectionRedraw);
}

void DeselectAllModules(TEnsemble& ensemble) {
    if (ensemble.mpTopModule == nullptr) return;
    treewalk::Walk(ensemble.mpTopModule, [](TSModul& module) { SetModuleSelected(module, false); });
}

bool HasValueSource(const TSModul& module) {
    return module.mpSrcVar != nullptr;
}

int32_t SteppedControlPosition(const TSModul& module, int32_t delta) {
    return module.mpSrcVar != nullptr ? module.mpSrcVar->StepPosition(delta) : 0;
}

int32_t ControlPositionCount(const TSModul& module) {
    if (module.mpSrcVar == nullptr) return 0;
    const int32_t entries = module.mpSrcVar->GetNumEntries();
    return entries > 0 ? entries : module.GetMouseResolution();
}

DocumentObserver* ObserverOf(const TEnsemble& ensemble) {
    return ensemble.mpObserver;
}

std::string ModuleInfo(const TSModul& module) {
    return std::string(module.mInfo.GetText(), static_cast<std::size_t>(module.mInfo.GetLength()));
}
