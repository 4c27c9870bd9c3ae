/*
 * Defers following the instrument's snapshots to the timer tick: Notify and ShowPosition set
 * mRebuildPending, and handleEvent then runs Rebuild, which refreshes mBank and the children
 * before the base class shows the position. The entry methods answer for mBank, so a change of the
 * current bank reaches them with the next UpdateChildren.
 */
#include "SnapView.h"

#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "Events_UIA.h"
#include "TInstr.h"
#include "TSnapBank.h"
#include "TStr.h"

SnapView::SnapView(int32_t panel, TessornKGLControlContainer* parent, SnapViewData& data)
    : SwitchView(panel, parent, data) {}

SnapView::~SnapView() {
    mLabel.clear();
}

TInstr* SnapView::Instrument() const {
    const TSModul* module = GetModule();
    return module != nullptr ? OwningInstrument(*module) : nullptr;
}

int32_t SnapView::Notify(int32_t code) {
    if ((code & kNotifySnapshots) != 0) {
        mRebuildPending = true;
        if (code == kNotifySnapshots) return 0;
    }
    return SwitchView::Notify(code);
}

void SnapView::UpdateChildren() {
    const TInstr* instrument = Instrument();
    mBank = instrument != nullptr ? instrument->GetCurrentBankRow() : 0;
    // mBank is set first, because the base class asks GetEntryCount and GetEntryLabel while it
    // fills the child.
    SwitchView::UpdateChildren();
}

void SnapView::ShowPosition() {
    mRebuildPending = true;
}

int32_t SnapView::GetEntryCount() const {
    const TInstr* instrument = Instrument();
    if (instrument == nullptr || instrument->GetBank(mBank) == nullptr) return 0;
    return instrument->CountUsedSnapshots(mBank);
}

std::string SnapView::GetEntryLabel(int32_t k) const {
    const TInstr* instrument = Instrument();
    mLabel.clear();
    if (instrument == nullptr || instrument->GetBank(mBank) == nullptr) return mLabel;
    int32_t slot = 0;
    if (k >= 0 && k < instrument->CountUsedSnapshots(mBank)) slot = instrument->GetSlotOfUsedIndex(mBank, k);
    TStr label;
    instrument->FormatSnapshotLabel(mBank, slot, label);
    mLabel = label.GetText();
    return mLabel;
}

void SnapView::Rebuild() {
    // Cleared before the work, so a request raised during the rebuild stays pending for the next
    // tick.
    mRebuildPending = false;
    ++mRebuilds;
    UpdateChildren();
    // Qualified, because the override here would just mark another rebuild.
    SwitchView::ShowPosition();
}

int SnapView::handleEvent(int code, void* record) {
    if (code == QX::UIA::kEventTimer && mRebuildPending) Rebuild();
    return SwitchView::handleEvent(code, record);
}
