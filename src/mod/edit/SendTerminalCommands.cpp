/*
 * Edits a Receive's list of Send labels, and renames a Send, through commands that can be undone.
 * Whatever Undo needs, such as an entry's index, state or old label, is noted in the constructor,
 * so a command must be built while the list is as Do will find it. Undoing a removal or a
 * switch-off restores the list first and the Receive's recorded values second, because a position
 * counts the shown entries.
 */
#include "SendTerminalCommands.h"

#include "CtrlData.h"
#include "TInstr.h"
#include "TSModul.h"

// ---------------------------------------------------------------------------------------------
// Entering and removing a label

EnQueueSendTerminalCommand::EnQueueSendTerminalCommand(TSModul* receive, TSModul* send, int32_t index,
                                                       int32_t state)
    : SnapShotHelperCommand(receive), mpSend(send), mIndex(index), mEntryState(state) {
    SetName("EnQueue Send Terminal");
}

void EnQueueSendTerminalCommand::EnterLabel() {
    if (mpModule == nullptr) return;
    mpModule->InsertReceiveEntry(mpSend, mIndex, mEntryState);
    // Must follow the insertion, which can itself move the position and would shift values
    // restored earlier.
    if (GetState() == CommandState::Done) RestoreValues();
}

// Goes by the Send, not by mIndex, so it still finds an entry that has moved since.
void EnQueueSendTerminalCommand::RemoveLabel() {
    if (mpModule != nullptr) mpModule->RemoveReceiveEntry(mpSend);
}

DeQueueSendTerminalCommand::DeQueueSendTerminalCommand(TSModul* receive, TSModul* send)
    : EnQueueSendTerminalCommand(receive, send, 0, 1) {
    SetName("DeQueue Send Terminal");
    const ReceiveTerminalCtrlData* list = receive != nullptr ? receive->GetReceiveList() : nullptr;
    // Contains has to be asked first: an unlisted label would get index 0, and Undo would then
    // enter a Send that was never there.
    if (list != nullptr && send != nullptr && list->Contains(send->mName)) {
        mIndex = list->IndexOf(send->mName);
        mEntryState = list->GetState(mIndex);
    } else {
        mIndex = -1;
    }
}

void DeQueueSendTerminalCommand::Do() {
    if (mIndex != -1) RemoveLabel();
}

void DeQueueSendTerminalCommand::Undo() {
    if (mIndex != -1) EnterLabel();
}

// ---------------------------------------------------------------------------------------------
// Switching and moving entries

namespace {

// Both panels' views of the module are laid out anew.
void NotifyBothPanels(TSModul* module) {
    ICtrlData* holder = module != nullptr ? module->mpCtrlData : nullptr;
    if (holder == nullptr) return;
    holder->GetData(1)->NotifyViews(-1);
    holder->GetData(2)->NotifyViews(-1);
}

} // namespace

ReceiveTerminalUseCommand::ReceiveTerminalUseCommand(TSModul* receive, int32_t index, int32_t use)
    : SnapShotHelperCommand(receive), mIndex(index), mUse(use) {
    SetName("Change Use Send Terminal value");
    const ReceiveTerminalCtrlData* list = receive != nullptr ? receive->GetReceiveList() : nullptr;
    mOldUse = list != nullptr ? list->GetUseWord(index) : 0;
}

void ReceiveTerminalUseCommand::Apply(int32_t use) {
    ReceiveTerminalCtrlData* list = mpModule != nullptr ? mpModule->GetReceiveList() : nullptr;
    if (list != nullptr) list->SetState(mIndex, use);
}

void ReceiveTerminalUseCommand::Do() {
    Apply(mUse);
    NotifyBothPanels(mpModule);
}

void ReceiveTerminalUseCommand::Undo() {
    Apply(mOldUse);
    // With A B C D on and B selected (position 3), switching B off selects "Off"; Apply(1) brings
    // the entry back, and this the position 3. An entry that was off before needs only Apply(0).
    if (GetState() == CommandState::Done && mOldUse != 0) RestoreValues();
    NotifyBothPanels(mpModule);
}

ReceiveTerminalUpDownCommand::ReceiveTerminalUpDownCommand(TSModul* receive, int32_t direction, int32_t index)
    : mpModule(receive), mDirection(direction), mIndex(index) {
    SetName(direction == 0 ? "Move Entry Up" : "Move Entry Down");
}

void ReceiveTerminalUpDownCommand::Do() {
    ReceiveTerminalCtrlData* list = mpModule != nullptr ? mpModule->GetReceiveList() : nullptr;
    if (list == nullptr) return;
    // Direction 0 at index 2 swaps entries 2 and 1; running it again swaps the same two back,
    // which is why Undo can call Do.
    list->SwapEntries(mIndex, mDirection == 0 ? mIndex - 1 : mIndex + 1);
    NotifyBothPanels(mpModule);
}

// ---------------------------------------------------------------------------------------------
// Renaming a Send

namespace {

// View update code: everything of the module's box is drawn anew.
constexpr int32_t kViewEverything = 0x7FFFFFFF;

} // namespace

RenameSendTerminalLabelCommand::RenameSendTerminalLabelCommand(TSModul* send, const std::string& label)
    : mOldLabel(send != nullptr ? send->mName.GetText() : ""), mNewLabel(label), mpSend(send) {
    SetName("Rename send-label");
    TInstr* instrument = send != nullptr ? send->mpInstr : nullptr;
    if (instrument == nullptr) return;
    // The list ends at the first null. The pointers are kept for Undo and Redo, so these modules
    // must outlive the command.
    for (int32_t n = 0; TSModul* receive = instrument->GetSend(n); ++n)
        mReceives.push_back(receive);
}

void RenameSendTerminalLabelCommand::Rename(const std::string& from, const std::string& to) {
    if (mpSend == nullptr) return;
    const TStr oldLabel(from.c_str());
    const TStr newLabel(to.c_str());
    for (TSModul* receive : mReceives) {
        // A Receive that does not list the Send keeps its entries: IndexOf answers 0 for a label
        // that is not there.
        ReceiveTerminalCtrlData* list = receive->GetReceiveList();
        if (list != nullptr && list->Contains(oldLabel)) list->SetLabel(list->IndexOf(oldLabel), newLabel);
        // Checked apart from the list: only a Receive listening to the renamed Send follows it,
        // one listening elsewhere keeps its selection.
        if (receive->mSendName == oldLabel) receive->mSendName = newLabel;
    }
    mpSend->mName = newLabel;
    mpSend->UpdateStructureView(kViewEverything);
    // Runs last, when the Send, the entries and mSendName already agree on the new label.
    if (mpSend->mpInstr != nullptr) mpSend->mpInstr->RefreshReceiveTerminals();
}
