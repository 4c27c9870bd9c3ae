// The Receive's list of Send names: entering and removing a Send's entry, with the control's
// position and its stored snapshot positions kept on the Sends they select.
#include "TSModul.h"

#include "CtrlData.h"
#include "TSrcVar.h"

namespace {

// View update code: the module's ports are laid out again.
constexpr int32_t kViewPorts = -1;

} // namespace

int TSModul::GetSelectedPosition() const {
    const TSrcVar* source = mpSrcVar;
    return source != nullptr ? source->ValueToMidi(source->mValue) : 0;
}

void TSModul::CorrectSelection(int noted, int shownPosition, bool inserted) {
    const ReceiveTerminalCtrlData* list = GetReceiveList();
    if (list == nullptr || shownPosition < 0) return;
    RemapListValues(noted, shownPosition, list->CountUsed().shown, inserted, true);
}

ReceiveTerminalCtrlData* TSModul::GetReceiveList() const {
    return mType == MT_Receive ? dynamic_cast<ReceiveTerminalCtrlData*>(mpCtrlData) : nullptr;
}

int TSModul::InsertReceiveEntry(TSModul* send, int index, int32_t state) {
    ReceiveTerminalCtrlData* list = GetReceiveList();
    if (list == nullptr || send == nullptr || list->Contains(send->mName) || index < 0 ||
        index > static_cast<int>(list->mEntries.size()))
        return 0;
    const int noted = GetSelectedPosition();
    list->InsertEntry(index, state, send->mName);
    UpdatePanelViews(ReceiveTerminalCtrlData::kRefreshLayout);
    MarkOutputTargetsChanged();
    // Positions count the shown entries; an entry that is not shown moves none of them.
    const int shown = list->ShownPosition(index);
    CorrectSelection(noted, shown, true);
    UpdateStructureView(kViewPorts);
    return 1;
}

int TSModul::RemoveReceiveEntry(TSModul* send) {
    ReceiveTerminalCtrlData* list = GetReceiveList();
    if (list == nullptr || send == nullptr || !list->Contains(send->mName)) return 0;
    const int index = list->IndexOf(send->mName);
    const int noted = GetSelectedPosition();
    const int shown = list->ShownPosition(index);
    list->RemoveAt(index);
    UpdatePanelViews(ReceiveTerminalCtrlData::kRefreshLayout);
    MarkOutputTargetsChanged();
    CorrectSelection(noted, shown, false);
    return 1;
}
