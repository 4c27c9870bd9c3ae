/*
 * Copies and moves the records that panel controls keep for each panel. A whole-panel copy starts
 * in ICtrlData::CopyBetweenPanels: the boxes showing the destination hide their children,
 * CopyChildrenData walks the child tree, and the boxes show the children again. When undoable,
 * these steps are commands inside one UndoGroup, otherwise they act directly. CtrlDataCopyCmd
 * backs up both records in OnRecord, and Do and Undo each write one of them onto the destination,
 * so without being recorded it does nothing.
 */
#include "CtrlDataCommands.h"

#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "UndoManager.h"
#include "ViewCommands.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

constexpr int32_t kCopyLayoutCode = static_cast<int32_t>(0x80000000u);

// Clears bit 31, so that a panel number compares equal with or without it: 0x80000001 becomes 1.
int32_t WithoutMinimized(int32_t panel) {
    return static_cast<int32_t>(static_cast<uint32_t>(panel) & 0x7FFFFFFFu);
}

// "A->B" from panel A (an odd panel number), else "B->A".
const char* CopyDirection(int32_t from) {
    return (from & 1) != 0 ? "A->B" : "B->A";
}

// An inner instrument is left out, so the loops below neither copy nor move its record and do not
// enter it.
bool HoldsChildControl(const TSModul* child) {
    return child != nullptr && child->mType != MT_Instrument && child->mpCtrlData != nullptr;
}

// Every view of the holder's records that show the panel hides or shows its child controls.
void ShowChildrenInBoxes(ICtrlData& holder, int32_t panel, bool show) {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.showBoxChildren == nullptr) return;
    // Records count from 1, and a record's number is not the panel it shows: record 1 may show
    // panel 2, so each one has to be checked.
    for (int32_t record = 1; record <= ICtrlData::kNumViews; ++record) {
        CtrlViewData* data = holder.GetData(record);
        if (WithoutMinimized(data->mPanel) != panel) continue;
        if (data->mpViewA != nullptr) hooks.showBoxChildren(*data->mpViewA, show);
        if (data->mpViewB != nullptr) hooks.showBoxChildren(*data->mpViewB, show);
    }
}

template <class Box> bool CopyPanelUndoable(ICtrlData& holder, int32_t from, int32_t to) {
    TSModul* module = holder.mpModule;
    TEnsemble* ensemble = module->mpEnsemble;
    // Without an ensemble there is no undo manager, so the undoable copy is refused rather than
    // done unrecorded.
    if (ensemble == nullptr) return false;
    UndoManager& undo = ensemble->GetUndoManager();
    // The quote before A is part of the step's name.
    const std::string name =
        std::string("Copy '") + module->mName.GetText() + "' Panel " + ((from & 1) != 0 ? "'A->B" : "B->A");
    try {
        // The group makes hide, copies and show one step. Undone in reverse order it still hides
        // first and shows last, because undoing the show command is a hide and undoing the hide
        // command is a show.
        UndoGroup group(undo, name);
        undo.Execute(std::make_unique<CtrlDataPanelHideShowCmd<Box>>(&holder, to, false));
        CopyChildrenData(module, from, to, true);
        undo.Execute(std::make_unique<CtrlDataPanelHideShowCmd<Box>>(&holder, to, true));
    } catch (...) {
        // The group is rolled back and closed: the layout is as before.
        return false;
    }
    return true;
}

} // namespace

// --- ICtrlData::CopyBetweenPanels -----------------------------------------------------------------

bool ICtrlData::CopyBetweenPanels(int32_t from, int32_t to, bool undoable) {
    TSModul* module = mpModule;
    if (module == nullptr) return false;
    if (module->mpParent == nullptr) return true; // the ensemble's top structure
    const bool instrument = module->mType == MT_Instrument;
    if (!instrument && module->mType != MT_Macro) return false;
    from = WithoutMinimized(from);
    to = WithoutMinimized(to);
    // Compared after bit 31 is cleared, so 1 and 0x80000001 count as the same panel and there is
    // nothing to do.
    if (from == to) return true;
    if (undoable) {
        return instrument ? CopyPanelUndoable<InstrView>(*this, from, to)
                          : CopyPanelUndoable<MacroView>(*this, from, to);
    }
    ShowChildrenInBoxes(*this, to, false);
    CopyChildrenData(module, from, to, false);
    ShowChildrenInBoxes(*this, to, true);
    return true;
}

// --- CopyChildrenData, MoveChildrenData -----------------------------------------------------------

void CopyChildrenData(TSModul* module, int32_t from, int32_t to, bool asCommands) {
    if (module == nullptr || module->mppChild == nullptr) return;
    for (int32_t i = 0; i < module->mNumChildren; ++i) {
        TSModul* child = module->mppChild[i];
        if (!HoldsChildControl(child)) continue;
        if (asCommands) {
            if (child->mpEnsemble != nullptr)
                child->mpEnsemble->GetUndoManager().Execute(
                    std::make_unique<CtrlDataCopyCmd>(child, from, to, true));
        } else {
            child->mpCtrlData->GetData(to)->CopyFrom(*child->mpCtrlData->GetData(from), true);
        }
        // Instruments were already skipped above, and so was a macro without a holder, together
        // with its content.
        if (child->mType == MT_Macro) CopyChildrenData(child, from, to, asCommands);
    }
}

void MoveChildrenData(TSModul* module, int32_t panel, TPoint offset) {
    if (module == nullptr || module->mppChild == nullptr) return;
    for (int32_t i = 0; i < module->mNumChildren; ++i) {
        TSModul* child = module->mppChild[i];
        // Only direct children are moved; unlike CopyChildrenData, this loop does not descend into
        // macros.
        if (!HoldsChildControl(child)) continue;
        CtrlViewData* record = child->mpCtrlData->GetData(panel);
        // Far-off content stops at the edge of the coordinates instead of wrapping round.
        const auto moved = [](int32_t v, int32_t by) {
            // The sum is formed in 64 bits because a 32-bit one could overflow before the clamp
            // sees it: 2147483640 + 100 ends at 2147483647.
            return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by, INT32_MIN, INT32_MAX));
        };
        record->SetPosition(TPoint(moved(record->mArea.left, offset.x), moved(record->mArea.top, offset.y)),
                            true);
    }
}

// --- CtrlDataCopyCmd ------------------------------------------------------------------------------

CtrlDataCopyCmd::CtrlDataCopyCmd(TSModul* module, int32_t from, int32_t to, bool asPart)
    : mpModule(module), mFrom(from), mTo(to), mAsPart(asPart) {
    if (asPart)
        SetName("");
    else
        SetName(std::string("Appearance '") + (module != nullptr ? module->mName.GetText() : "") +
                "' Panel " + CopyDirection(from));
}

CtrlDataCopyCmd::~CtrlDataCopyCmd() = default;

void CtrlDataCopyCmd::OnRecord() {
    if (mpModule == nullptr || mpModule->mpCtrlData == nullptr) return;
    mpBackup.reset(CreateCtrlData(mpModule));
    if (mpBackup == nullptr) return;
    // Both records are backed up with their position whatever mAsPart says. Do also reads from
    // this backup, so a redo repeats the recorded copy even if the source has changed since.
    mpBackup->GetData(mFrom)->CopyFrom(*mpModule->mpCtrlData->GetData(mFrom), true);
    mpBackup->GetData(mTo)->CopyFrom(*mpModule->mpCtrlData->GetData(mTo), true);
}

// Both directions write onto the record of mTo; only the backup record they read differs, mFrom
// for Do and mTo for Undo.
void CtrlDataCopyCmd::CopyOnto(int32_t sourcePanel) {
    if (mpBackup == nullptr || mpModule == nullptr || mpModule->mpCtrlData == nullptr) return;
    CtrlViewData* target = mpModule->mpCtrlData->GetData(mTo);
    // Has to be read before the copy, which can change it: the comparison below chooses between
    // updating the existing views, creating them and removing them.
    const bool wasVisible = target->IsVisible();
    target->CopyFrom(*mpBackup->GetData(sourcePanel), mAsPart);
    if (mAsPart) return;
    const bool visible = target->IsVisible();
    if (visible == wasVisible) {
        // The views take the copied rectangle and lay themselves out.
        target->SetGeometry(target->mArea, true);
        target->NotifyViews(kCopyLayoutCode);
    } else if (visible) {
        target->CreateViews();
    } else {
        target->RemoveViews();
    }
}

void CtrlDataCopyCmd::Do() {
    CopyOnto(mFrom);
}

void CtrlDataCopyCmd::Undo() {
    CopyOnto(mTo);
}

void CtrlDataCopyCmd::OnDiscard() {
    mpBackup.reset();
}

// --- CtrlDataPanelHideShowCmd ---------------------------------------------------------------------

template <class Box>
CtrlDataPanelHideShowCmd<Box>::CtrlDataPanelHideShowCmd(ICtrlData* holder, int32_t panel, bool show)
    : mpHolder(holder), mPanel(WithoutMinimized(panel)), mShow(show) {
    SetName("");
}

// mPanel was stored with bit 31 cleared, as ShowChildrenInBoxes compares it with cleared numbers.
template <class Box> void CtrlDataPanelHideShowCmd<Box>::Apply(bool show) {
    if (mpHolder != nullptr) ShowChildrenInBoxes(*mpHolder, mPanel, show);
}

// The header declares these two as extern templates, so they have to be instantiated here or their
// users fail to link. Another kind of box needs a line in both places.
template class CtrlDataPanelHideShowCmd<InstrView>;
template class CtrlDataPanelHideShowCmd<MacroView>;
