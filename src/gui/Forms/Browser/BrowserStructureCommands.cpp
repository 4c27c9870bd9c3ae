// The browser's Struct tab as a small structure window: the Edit menu's structure commands on the
// structure of the selected node (the structure window's own operations, audio stopped around a
// change), the Delete key; the snapshot banks of the instruments in the tree and their snapshots in
// the list, recalled by a double click; and the names of snapshot files.
#include "BrowserFormCore.h"

#include "AudioProcessingLink.h"
#include "BrowserLists.h"
#include "DocumentAccess.h"
#include "Events_UIA.h"
#include "Files/FileName_GP.h"
#include "ModuleTypeId.h"
#include "StructViewBase.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TSnapBank.h"
#include "TTessorn.h"

#include <cstdlib>
#include <exception>
#include <string>

namespace {

using Node = BrowserTreeControl::Node;
using Command = StructViewBase::Command;

constexpr int32_t kSnapshotsIcon = 20;
constexpr int32_t kBankIcon = 10;
constexpr int32_t kCurrentBankIcon = 11;
constexpr int32_t kDeleteKey = 21;

// A structure that belongs to no ensemble counts as unlocked.
bool IsLocked(const TSModul& structure) {
    const TEnsemble* ensemble = EnsembleOf(structure);
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

// Finds a bank by comparing addresses only, so a pointer to a bank that no longer exists can be
// passed in: it is not dereferenced. The null test keeps a null bank from matching an empty row.
int32_t BankRowOf(const TInstr& instrument, const TSnapBank* bank) {
    for (int32_t row = 0; row < TInstr::kMaxBanks; ++row)
        if (bank != nullptr && instrument.GetBank(row) == bank) return row;
    return -1;
}

// The bank a bank node or a "Snapshots" node lists (the instrument's current bank for the latter);
// null for other items and for a bank that has gone since the node was made.
TSnapBank* ListedBank(const BrowserTreeItemRef* item, TInstr*& instrument) {
    // The kind is checked before the pair is read, as the casts below hold only for these two
    // kinds of item.
    const BrowserItemPair* pair = item != nullptr && (item->kind == BrowserFormCore::kBankItem ||
                                                      item->kind == BrowserFormCore::kSnapshotsItem)
                                      ? item->GetPair()
                                      : nullptr;
    // Set before the bank is looked up, so it can be non-null even when the result is null.
    // Callers have to test the returned bank.
    instrument = pair != nullptr ? static_cast<TInstr*>(pair->second) : nullptr;
    if (instrument == nullptr) return nullptr;
    if (item->kind == BrowserFormCore::kSnapshotsItem) return instrument->GetCurrentBank();
    // The node may have outlived its bank, so the stored pointer is returned only if the
    // instrument still has it in one of its rows.
    auto* bank = static_cast<TSnapBank*>(pair->first);
    return BankRowOf(*instrument, bank) >= 0 ? bank : nullptr;
}

} // namespace

// ---- Structure commands ----

TSModul* BrowserFormCore::ShownStructure() const {
    if (!IsLoaded() || mCurrentTab != kStructSwitch) return nullptr;
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(mpTree->getSelectedNode());
    return item != nullptr && item->kind == kModuleItem ? static_cast<TSModul*>(item->object) : nullptr;
}

// A locked ensemble disables cut, copy, delete and paste, while select all, mute and mono stay
// available. Except for paste, the answer also depends on the list: select all needs rows, the
// others a selection.
bool BrowserFormCore::IsStructureCommandEnabled(int32_t command) const {
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    const bool locked = IsLocked(*structure);
    std::vector<QX::KGL::ListControl::Row*> selected;
    mpList->getSelectedRows(selected);
    switch (command) {
    case Command::kCut:
    case Command::kCopy:
    case Command::kDelete:
        return !locked && !selected.empty();
    case Command::kPaste:
        return !locked && CanPasteInto(*structure);
    case Command::kSelectAll:
        return mpList->getRowCount() > 0;
    case Command::kMuteUnmute:
    case Command::kMonoPoly:
        return !selected.empty();
    default:
        return false;
    }
}

bool BrowserFormCore::UpdateStructureCommand(QX::UIA::MenuEvent& item) {
    // The range test relies on the command ids from kCut to kMonoPoly being contiguous. While a
    // name is edited in place nothing is claimed, which leaves the menu item to other handlers.
    if (mEditing || ShownStructure() == nullptr || item.commandId < Command::kCut ||
        item.commandId > Command::kMonoPoly || item.menu == nullptr)
        return false;
    item.enable(IsStructureCommandEnabled(item.commandId));
    return true;
}

// True means that the command was taken, not that something changed: cut, copy, paste and delete
// on a locked structure also return true.
bool BrowserFormCore::OnStructureCommand(int32_t command) {
    if (mEditing || ShownStructure() == nullptr) return false;
    switch (command) {
    case Command::kCut:
        return CutStructure();
    case Command::kCopy:
        return CopyStructure();
    case Command::kPaste:
        return PasteStructure();
    case Command::kDelete:
        return DeleteStructure();
    case Command::kSelectAll:
        return SelectAllRows();
    case Command::kMuteUnmute:
        return ToggleMute();
    case Command::kMonoPoly:
        return ToggleMono();
    default:
        return false;
    }
}

bool BrowserFormCore::OnStructureKey(int32_t keyCode, int32_t modifiers, bool repeat) {
    if (mEditing || ShownStructure() == nullptr) return false;
    // Auto-repeat is refused so that holding the key deletes once. A disabled delete returns
    // false, so the key is not swallowed.
    if (keyCode != kDeleteKey || modifiers != 0 || repeat || !IsStructureCommandEnabled(Command::kDelete))
        return false;
    return OnStructureCommand(Command::kDelete);
}

// Runs a change with the audio stopped, then has the engine update its processing for the
// structure before the audio starts again. A failure in either step restarts the audio too and is
// thrown on, so each caller chooses what to do: CutStructure shows a message, DeleteStructure
// stays silent. The structure itself must outlive the step, as it is used afterwards.
void BrowserFormCore::ChangeStructure(TSModul& structure, const std::function<void()>& step) {
    if (mpController != nullptr) mpController->StopAudio();
    try {
        step();
        if (IAudioProcessing* engine = GetAudioProcessing(EnsembleOf(structure)))
            engine->UpdateProcessing(&structure);
    } catch (...) {
        if (mpController != nullptr) mpController->StartAudio();
        throw;
    }
    if (mpController != nullptr) mpController->StartAudio();
}

// Copying only reads the structure, so the audio keeps running and ChangeStructure is not needed.
bool BrowserFormCore::CopyStructure() {
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    if (IsLocked(*structure)) return true;
    try {
        CopySelectionToClipboard(*structure, mpController);
    } catch (const std::exception& failure) {
        MessageOk(std::string("Copying structure failed!\n") + failure.what());
    }
    return true;
}

bool BrowserFormCore::CutStructure() {
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    // An Audio In or Out among the selection is said once and stops the cut.
    if (IsLocked(*structure) || SelectionHasAudioTerminal(*structure)) return true;
    try {
        // The copy comes first: if it throws, the deletion is skipped and the modules stay.
        CopySelectionToClipboard(*structure, mpController);
        ChangeStructure(*structure, [&] { DeleteSelectedModulesAndWires(*structure, mpController); });
    } catch (const std::exception& failure) {
        MessageOk(std::string("Copying structure failed!\n") + failure.what());
    }
    return true;
}

bool BrowserFormCore::DeleteStructure() {
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    if (IsLocked(*structure)) return true;
    try {
        ChangeStructure(*structure, [&] { DeleteSelectedModulesAndWires(*structure, mpController); });
    } catch (const std::exception&) {
        // The deletion rolled its step back; nothing is reported here.
    }
    return true;
}

// ChangeStructure is not used here because the paste handles the audio itself. The locked and
// clipboard tests repeat those of the menu state, so a command that arrives while disabled does
// nothing.
bool BrowserFormCore::PasteStructure() {
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    // The structure window's paste: it rewinds the clipboard, stops audio, reads it as one step
    // and reports a failure ("Pasting structure failed!", the clipboard emptied).
    if (!IsLocked(*structure) && CanPasteInto(*structure)) PasteClipboardInto(*structure, mpController);
    return true;
}

// The notification matters because copy, cut and delete are given only the structure and work on
// the selection kept there, whereas IsStructureCommandEnabled looks at the selected rows. Rows
// marked without it would enable commands that find nothing selected.
bool BrowserFormCore::SelectAllRows() {
    if (ShownStructure() == nullptr) return false;
    // With notification: each row's module is selected as a click would.
    for (int32_t r = 0; r < mpList->getRowCount(); ++r)
        mpList->selectRow(r, true, true, false);
    return true;
}

// Neither this nor ToggleMono tests the lock, in line with IsStructureCommandEnabled, which offers
// both in a locked ensemble.
bool BrowserFormCore::ToggleMute() {
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    ToggleMuteOfSelection(*structure);
    return true;
}

bool BrowserFormCore::ToggleMono() {
    TSModul* structure = ShownStructure();
    if (structure == nullptr) return false;
    ToggleMonoOfSelection(*structure);
    return true;
}

// ---- Snapshot banks ----

void BrowserFormCore::AddBankNodes(Node* node) {
    const BrowserTreeItemRef* item = BrowserTreeControl::ItemOf(node);
    const BrowserItemPair* pair = item != nullptr && item->kind == kSnapshotsItem ? item->GetPair() : nullptr;
    auto* instrument = pair != nullptr ? static_cast<TInstr*>(pair->second) : nullptr;
    if (instrument == nullptr) return;
    for (int32_t row = 0; row < TInstr::kMaxBanks; ++row) {
        TSnapBank* bank = instrument->GetBank(row);
        if (bank == nullptr || instrument->CountUsedSnapshots(row) == 0) continue;
        Node* added = mpTree->AddItemNode(node, SnapBankName(*instrument, row), false);
        if (added == nullptr) continue;
        // The bank goes first and the instrument second, the order in which ListedBank reads them
        // back. The bank pointer is not kept up to date, which is why ListedBank checks it.
        BrowserTreeControl::ItemOf(added)->SetPair(kBankItem, bank, instrument, 0);
        // The marking shows which bank was current when the node was made.
        added->icon = added->openIcon = row == instrument->GetCurrentBankRow() ? kCurrentBankIcon : kBankIcon;
    }
}

// The two middle widths are the ones TrackColumnWidth stores for columns 1 and 2, so a width the
// user dragged returns the next time snapshots are listed.
void BrowserFormCore::SetSnapshotColumns() {
    SetColumns({"", "#", "Name", "", ""}, {16, mIdNameWidths[0], mIdNameWidths[1], -1, -1});
}

void BrowserFormCore::FillSnapshotList(TSnapBank& bank, TInstr& instrument) {
    SetSnapshotColumns();
    mpList->setSelectionMode(1);
    // Both vectors have one element per slot and share its index. An unused slot keeps an empty
    // name and is told apart by its flag, since a used snapshot could have an empty name too.
    std::vector<std::string> names(TInstr::kSnapshotSlots);
    std::vector<bool> used(TInstr::kSnapshotSlots, false);
    for (size_t slot = 0; slot < names.size(); ++slot) {
        used[slot] = bank.mUsed[slot] != 0;
        if (used[slot]) names[slot] = bank.mSnapName[slot].GetText();
    }
    browser::FillList(*mpList, browser::BankSnapshotRows(names, used));
    // The names are renamed in place.
    mpList->editable[2] = 1;
    const int32_t row = BankRowOf(instrument, &bank);
    // The current snapshot is marked only if the listed bank is both the instrument's current bank
    // and the one that snapshot belongs to. If row 2 is current but the snapshot came from row 0,
    // the same slot number in row 2 is a different snapshot, and nothing is marked.
    if (row >= 0 && row == instrument.GetCurrentBankRow() && row == instrument.GetCurrentSnapshotBankRow()) {
        // Rows are matched by the slot in their data, not by position, and are selected without
        // the notification that SelectAllRows asks for.
        for (int32_t r = 0; r < mpList->getRowCount(); ++r)
            if (mpList->getRowData(r) == instrument.GetCurrentSnapshotSlot())
                mpList->selectRow(r, true, false, false);
    }
    // The direction is set first because sortByColumn is given only the column. Using the column
    // as an index relies on ReadSortSettings keeping it within 0 to 23.
    mpList->sortDirections[static_cast<size_t>(mSort.snapsColumn)] = mSort.snapsDirection;
    mpList->sortByColumn(mSort.snapsColumn);
}

bool BrowserFormCore::RecallListedSnapshot(int32_t row) {
    TInstr* instrument = nullptr;
    TSnapBank* bank = ListedBank(BrowserTreeControl::ItemOf(mpShownNode), instrument);
    const QX::KGL::ListControl::Row* listed = mpList->getRow(row);
    if (bank == nullptr || listed == nullptr) return false;
    // The number as the row shows it.
    const int32_t number = std::atoi(listed->texts[1].c_str());
    // The list counts from 1 and the slots from 0, so a row showing 1 recalls slot 0. Text that is
    // empty or not a number gives 0 from atoi and is refused here.
    if (number < 1 || number > TInstr::kSnapshotSlots) return false;
    // RecallSnapshot is given only a slot, so the listed bank has to become the current one first.
    if (bank != instrument->GetCurrentBank()) instrument->SelectSnapBank(bank, true);
    instrument->RecallSnapshot(number - 1);
    return true;
}

// False leaves the list untouched, for items that are no snapshot list and for banks that have
// gone.
bool BrowserFormCore::ShowSnapshotsOf(const BrowserTreeItemRef* item) {
    TInstr* instrument = nullptr;
    TSnapBank* bank = ListedBank(item, instrument);
    if (bank == nullptr) return false;
    FillSnapshotList(*bank, *instrument);
    return true;
}

// ---- Snapshot files ----

bool BrowserFormCore::ReadSnapshotFilePreview(const std::string& path) {
    // The browser:: prefix is needed: without it the name would find this method, which hides the
    // free function.
    const bool read = browser::ReadSnapshotFilePreview(QX::GP::FileName(path), mSnapshotNames);
    // Updated even when the read fails, so that the count agrees with the names held.
    mSnapshotCount = static_cast<int32_t>(mSnapshotNames.size());
    return read;
}
