// Walks over the panel controls and instruments of a module tree.

#include "TSModul.h"

#include "CtrlData.h"
#include "TInstr.h"
#include "TreeWalk.h"

namespace {

// The selection redraw code of the panel views.
constexpr int32_t kSelectionRedraw = 256;

} // namespace

TSModul* TSModul::FindFirstChildInstrument() const {
    const TSModul* found = treewalk::Walk(this, [this](const TSModul& module) {
        return &module != this && module.mType == MT_Instrument ? treewalk::Step::Stop
                                                                : treewalk::Step::Enter;
    });
    return const_cast<TSModul*>(found);
}

void TSModul::CollectInstrumentModules(std::vector<TSModul*>& list) {
    treewalk::Walk(this, [&list](TSModul& module) {
        if (module.mType != MT_Instrument || module.mpCtrlData == nullptr) return;
        if (module.mpCtrlData->GetData(2)->IsVisible()) list.push_back(&module);
    });
}

void TInstr::SelectAllControls() {
    if (mpModule == nullptr) return;
    treewalk::Walk(mpModule, [this](TSModul& module) {
        if (&module != mpModule && module.mType == MT_Instrument) return false;
        if (&module != mpModule && module.mpCtrlData != nullptr && module.mSelected == 0) {
            module.mSelected = 1;
            module.UpdatePanelViews(kSelectionRedraw);
        }
        return true;
    });
}
