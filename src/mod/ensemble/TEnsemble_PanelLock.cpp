// The ensemble-wide panel lock, the re-sending of every panel value, and the panel refresh of an
// instrument's own modules.
#include "TreeWalk.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "DocumentObserver.h"

void TSModul::UpdatePanelViewsInInstrument() {
    constexpr int32_t kUpdateAll = -1;
    // The module itself and its submodules; a nested instrument keeps its own panel.
    treewalk::Walk(this, [this](TSModul& module) {
        if (&module != this && module.mType == MT_Instrument) return false;
        module.UpdatePanelViews(kUpdateAll);
        return true;
    });
}

void TEnsemble::SetPanelLocked(bool locked) {
    mPanelLock = locked ? 1 : 0;
    if (mpTopModule != nullptr) mpTopModule->ApplyEnsembleProtection(locked);
    if (mpObserver != nullptr) {
        mpObserver->MarkSnapshotWindowDirty(nullptr, TInstr::kMarkBankAdded);
        mpObserver->UpdateToolbox();
    }
}

void TEnsemble::ResendAllValues() {
    bool sent = false;
    treewalk::Walk(mpTopModule, [&sent](TSModul& module) { sent = module.ResendSourceValues() || sent; });
    if (sent) SetModified(1);
}
