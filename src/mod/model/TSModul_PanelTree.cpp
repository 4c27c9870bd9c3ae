// Walks over the panel controls and instruments of a module tree.

#include "TSModul.h"

#include "CtrlData.h"
#include "CtrlViewDataCommands.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TreeWalk.h"
#include "UndoManager.h"

#include <memory>

namespace {

// The selection redraw code of the panel views.
constexpr int32_t kSelectionRedraw = 256;

} // namespace

// The walk starts at this module itself, so the comparison with this keeps an instrument from
// finding itself. Macros are entered, and the result is null when no instrument lies below.
TSModul* TSModul::FindFirstChildInstrument() const {
    const TSModul* found = treewalk::Walk(this, [this](const TSModul& module) {
        return &module != this && module.mType == MT_Instrument ? treewalk::Step::Stop
                                                                : treewalk::Step::Enter;
    });
    return const_cast<TSModul*>(found);
}

void TSModul::CollectInstrumentModules(std::vector<TSModul*>& list) {
    treewalk::Walk(this, [&list](TSModul& module) {
        // Returning here only leaves the module out of the list; the walk still goes on to its
        // children.
        if (module.mType != MT_Instrument || module.mpCtrlData == nullptr) return;
        // Entry 2 holds the state for panel B. Found modules are appended, so entries already in
        // the list stay.
        if (module.mpCtrlData->GetData(2)->IsVisible()) list.push_back(&module);
    });
}

void TSModul::SetAllControlsVisible(bool visible, int32_t selector, bool skipInstruments) {
    if (mpEnsemble == nullptr) return;
    // The controls first, so that a hide that fails part way leaves the tree as it was walked.
    std::vector<TSModul*> controls;
    treewalk::Walk(this, [this, skipInstruments, &controls](TSModul& module) {
        if (&module == this) return true;
        // Returning false keeps the walk out of this instrument, so neither it nor anything below
        // it is collected.
        if (skipInstruments && module.mType == MT_Instrument) return false;
        if (module.mpCtrlData != nullptr) controls.push_back(&module);
        return true;
    });
    UndoManager& undo = mpEnsemble->GetUndoManager();
    for (TSModul* control : controls)
        undo.Execute(
            std::make_unique<CtrlViewDataVisibleCmd>(control, selector, visible, "Set Control Visibility"));
}

void TInstr::SelectAllControls() {
    if (mpModule == nullptr) return;
    treewalk::Walk(mpModule, [this](TSModul& module) {
        // The start module is an instrument too and has to be exempt, or the walk would end at
        // once.
        if (&module != mpModule && module.mType == MT_Instrument) return false;
        if (&module != mpModule && module.mpCtrlData != nullptr && module.mSelected == 0) {
            module.mSelected = 1;
            module.UpdatePanelViews(kSelectionRedraw);
        }
        return true;
    });
}
