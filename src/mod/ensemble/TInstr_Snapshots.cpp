// Snapshot storage and bank operations of an instrument: the slot queries and labels, store,
// insert, append, copy, delete, compress and initialize, and adding, creating, selecting,
// deleting and cloning banks. The user-level operations run as named groups of the ensemble's
// undo history; the commands and the walks over the structure make the changes.
#include "TInstr.h"

#include "AudioProcessingLink.h"

#include "TreeWalk.h"
#include "ModuleTypeId.h"
#include "PanelValues.h"
#include "SnapshotCommands.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include "Common/Message_GP.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>

namespace {

// Panel update code of a Snapshot module that shows another snapshot.
constexpr int32_t kViewSnapshot = 1024;

// The groups open only once an operation is sure to change something, so that a question answered
// No or a missing bank leaves no empty step behind.

// Shows "No free bank in instrument." and answers true when all 16 bank rows are taken.
bool LacksFreeBankRow(const TInstr& instr) {
    for (int32_t row = 0; row < TInstr::kMaxBanks; ++row)
        if (instr.GetBank(row) == nullptr) return false;
    MessageOk("No free bank in instrument.");
    return true;
}

// Keeps the instrument's store-and-recall counter raised for a scope.
class StoreAndRecallScope {
public:
    // Raised for the whole of StoreSnapshot, which returns at once while the counter is above
    // zero. A store that is set off by the running one therefore ends there instead of nesting.
    explicit StoreAndRecallScope(int32_t& counter) : mCounter(counter) { ++mCounter; }
    ~StoreAndRecallScope() { --mCounter; }
    // A copy would lower the counter a second time when it is destroyed.
    StoreAndRecallScope(const StoreAndRecallScope&) = delete;
    StoreAndRecallScope& operator=(const StoreAndRecallScope&) = delete;

private:
    int32_t& mCounter;
};

// Needs an instrument that belongs to an ensemble, since the pointer is followed unchecked.
// Operations without history do not come through here.
UndoManager& History(const TInstr& instr) {
    return instr.mpEnsemble->GetUndoManager();
}

// The history takes ownership of the command, so a caller must not keep a pointer to it.
void Run(const TInstr& instr, std::unique_ptr<BaseCommand> command) {
    History(instr).Execute(std::move(command));
}

// Every result other than Yes counts as a No.
bool AskYes(const std::string& text) {
    return MessageBoxText(text, QX::GP::kButtonsYesNo) == QX::GP::kResultYes;
}

// Tests against kSnapshots, the range a user's snapshot can lie in. IsBankSlot tests against
// kSlots, the length of a bank's slot arrays, and is what the copy, clear and direct store
// operations accept.
bool IsSnapshotSlot(int32_t slot) {
    return slot >= 0 && slot < TSnapBank::kSnapshots;
}

bool IsBankSlot(int32_t slot) {
    return slot >= 0 && slot < TSnapBank::kSlots;
}

// The walk from bank row 0 up to the first empty row: the row and first free slot of the first
// bank that has one; (-1, -1) when an empty row comes first, (-2, -2) when all banks are full.
std::pair<int32_t, int32_t> FindFreeSlotInBanks(const TInstr& instr) {
    for (int32_t row = 0; row < TInstr::kMaxBanks; ++row) {
        const TSnapBank* bank = instr.GetBank(row);
        // Banks behind a gap are not looked at. With banks in rows 0 and 2 and row 0 full, the
        // answer is (-1, -1) even when row 2 has room, and callers then offer a new bank, which
        // AddSnapBank puts into row 1.
        if (bank == nullptr) return {-1, -1};
        const int32_t slot = bank->FindFreeSlot(0);
        // A result of kSnapshots or more means that the bank is full, and the walk goes on to the
        // next row.
        if (slot < TSnapBank::kSnapshots) return {row, slot};
    }
    return {-2, -2};
}

// Every Snapshot and Snap Value module among the instrument's panel elements. Any thread: reads
// the published list only.
template <class Visit> void ForEachSnapshotControl(const TInstr& instr, Visit visit) {
    for (const TMidiTableEntry& entry : instr.GetMidiTables().Get(TMidiInTables::PanelElements).entries) {
        TModuleMem* mem = entry.record;
        if (mem == nullptr || mem->mpModule == nullptr) continue;
        const int32_t type = mem->mpModule->mType;
        if (IsSnapshotModuleType(type)) visit(*mem->mpModule);
    }
}

// The value a Snap Value module shows: its input's value when it has a source, else its output
// (output 1 in a module loaded from an older record); 0.0 for a memory of several voices.
float ShownSnapValue(const TSModul& module) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr || mem->mNumVoices != 1) return 0.0f;
    // Both the port and the memory are checked, because the source hangs on the module's port
    // while the value itself is read through the memory's input pointer.
    if (module.mNumInPorts > 0 && module.mppInPort[0] != nullptr &&
        module.mppInPort[0]->mpSource != nullptr && mem->mNumInputs > 0 && mem->mppInputs[0] != nullptr)
        return *mem->mppInputs[0];
    const int32_t output = module.mpSrcVar != nullptr && module.mpSrcVar->mSnapValueLegacy != 0 ? 1 : 0;
    // The cast is only there to call OutputValue; the memory is read, not changed.
    const float* value = const_cast<TModuleMem*>(mem)->OutputValue(output);
    return value != nullptr ? *value : 0.0f;
}

// After a store into the slot: the Snapshot modules show the stored snapshot, the Snap Value
// modules store the value they show.
void UpdateSnapshotControlsAfterStore(TInstr& instr, int32_t row, int32_t slot) {
    ForEachSnapshotControl(instr, [&](TSModul& module) {
        if (module.mType == MT_Snapshot) {
            // The outputs count from one: slot 4 in row 1 is sent as 5 and 2.
            module.SetOutputAndSend(0, 0, static_cast<float>(slot + 1));
            module.SetOutputAndSend(1, 1, static_cast<float>(row + 1));
            module.SetOutputAndSend(3, 3, 1.0f);
            return;
        }
        TSrcVar* source = module.mpSrcVar;
        if (source == nullptr) return;
        // Read before mValue and the output are overwritten below, so that the value stored is the
        // one the module showed until now.
        const float value = ShownSnapValue(module);
        if (float* stored = source->GetCurrentSnapValues()) stored[slot] = value;
        source->mValue = value;
        module.mpMem->SetOutputAndSend(0, value, 0);
    });
    instr.SetSnapshotModuleValues(instr.SnapshotModuleValue(row, slot));
}

// Whether a candidate's stored value of the slot is set and lies on another position than its
// current value (a Snap Value: differs from it).
bool SourceDiffers(const TSrcVar* source, int32_t row, int32_t slot, bool snapValue) {
    if (source == nullptr) return false;
    const float stored = source->GetStoredValue(row, slot);
    // The two kinds mark an unset value differently. A Snap Value may hold negative numbers, so it
    // is tested against the source's own marker and compared exactly. For the others a negative
    // stored value means unset, and comparing the MIDI positions makes two values that fall on the
    // same position count as equal.
    if (snapValue) return stored != source->UnsetMarker() && stored != source->mValue;
    return stored >= 0.0f && source->ValueToMidi(stored) != source->ValueToMidi(source->mValue);
}

// The slot's values of every source, the parent-recall entries of the child instruments and the
// bank slot are copied into the target slot.
void CopySlotContents(TInstr& instr, int32_t row, int32_t slot, int32_t targetRow, int32_t targetSlot) {
    // Opens no undo group and does not empty the target. Callers hold a group open where the parts
    // are to be undone as one step, and CopySnapshot clears the target first.
    instr.mpModule->CopySnapValues(row, slot, targetRow, targetSlot);
    instr.mpModule->CopyParentRecalls(row, slot, targetRow, targetSlot);
    Run(instr, std::make_unique<CopyInstrSnapCommand>(&instr, row, slot, targetRow, targetSlot));
}

// The decimal digits one higher, without leading zeros ("09" gives "10", "" gives "1").
std::string Increment(const std::string& digits) {
    // Works on the text, so a long run of digits cannot overflow a number. "199" turns its two
    // nines into zeros and raises the 1, giving "200"; "99" runs out of digits after "00" and gets
    // a 1 in front, giving "100".
    std::string number = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    int32_t i = static_cast<int32_t>(number.size()) - 1;
    while (i >= 0 && number[static_cast<size_t>(i)] == '9')
        number[static_cast<size_t>(i--)] = '0';
    if (i < 0)
        number.insert(number.begin(), '1');
    else
        ++number[static_cast<size_t>(i)];
    return number;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Queries

int32_t TInstr::FindFreeSlotAnyBank() const {
    // Passes on -1 and -2 from the walk, so a negative answer is not a slot.
    return FindFreeSlotInBanks(*this).second;
}

// A negative answer means that no bank was found; InsertSnapshot takes it as the sign to add one.
int32_t TInstr::FindBankWithFreeSlot() const {
    return FindFreeSlotInBanks(*this).first;
}

int32_t TInstr::FirstFreeSlot() const {
    const TSnapBank* bank = GetCurrentBank();
    // For a full bank the answer is kSnapshots or more, which StoreSnapshot takes as the request
    // for a new bank.
    return bank != nullptr ? bank->FindFreeSlot(0) : kSpareSlot;
}

int32_t TInstr::GetUsedIndex(int32_t slot) const {
    return GetUsedIndexInRow(mCurrentBankRow, slot);
}

// Counts the used slots up to and including the given one, less one. With slots 0, 2 and 5 used,
// slot 2 gives 1. An unused slot gives the index of the used slot before it, so slot 3 gives 1
// too, and -1 comes back when nothing up to the slot is used.
int32_t TInstr::GetUsedIndexInRow(int32_t row, int32_t slot) const {
    const TSnapBank* bank = GetBank(row);
    if (bank == nullptr || slot < 0) return -1;
    int32_t used = 0;
    for (int32_t s = 0; s <= slot && s < TSnapBank::kSlots; ++s)
        if (bank->mUsed[s] != 0) ++used;
    return used - 1;
}

// The inverse of GetUsedIndexInRow: with slots 0, 2 and 5 used, index 1 gives slot 2 and index 3
// gives -1. Both count over all kSlots, so their indexes agree.
int32_t TInstr::GetSlotOfUsedIndex(int32_t row, int32_t n) const {
    const TSnapBank* bank = GetBank(row);
    if (bank == nullptr || n < 0) return -1;
    int32_t used = 0;
    for (int32_t slot = 0; slot < TSnapBank::kSlots; ++slot) {
        if (bank->mUsed[slot] == 0) continue;
        if (used == n) return slot;
        ++used;
    }
    return -1;
}

// Counts up to kSnapshots only, unlike the index queries above, so captured values do not make a
// bank look filled.
int32_t TInstr::CountUsedSnapshots(int32_t row) const {
    const TSnapBank* bank = GetBank(row);
    if (bank == nullptr) return 0;
    int32_t used = 0;
    for (int32_t slot = 0; slot < TSnapBank::kSnapshots; ++slot)
        if (bank->mUsed[slot] != 0) ++used;
    return used;
}

// An empty text means that there is no such slot or no bank, while "<empty>" stands for a valid
// slot that is unused.
TStr TInstr::GetSnapshotName(int32_t slot) const {
    const TSnapBank* bank = GetCurrentBank();
    if (bank == nullptr || !IsSnapshotSlot(slot)) return TStr();
    return bank->mUsed[slot] != 0 ? bank->mSnapName[slot] : TStr("<empty>");
}

void TInstr::FormatSnapshotLabel(int32_t row, int32_t slot, TStr& out) const {
    const TSnapBank* bank = GetBank(row);
    const char* name = "<empty>";
    // The pointer refers to the bank's own text, so the bank must stay unchanged until the label
    // is formatted.
    if (bank != nullptr && IsBankSlot(slot) && bank->mUsed[slot] != 0) name = bank->mSnapName[slot].GetText();
    int32_t banks = 0;
    for (int32_t r = 0; r < kMaxBanks; ++r)
        if (GetBank(r) != nullptr) ++banks;
    // The bank number is shown only when there is more than one bank: slot 4 in row 1 reads "5 -
    // name" with a single bank and "2: 5 - name" with several. Both numbers count from one.
    if (banks < 2)
        out.Format("%d - %s", slot + 1, name);
    else
        out.Format("%d: %d - %s", row + 1, slot + 1, name);
}

void TInstr::FillSnapshotMenu(std::vector<SnapshotMenuLine>& lines) const {
    lines.clear();
    const int32_t row = GetCurrentBankRow();
    const TSnapBank* bank = GetBank(row);
    if (bank == nullptr) return;
    for (int32_t slot = 0; slot < kSnapshotSlots; ++slot) {
        if (bank->mUsed[static_cast<size_t>(slot)] == 0) continue;
        SnapshotMenuLine line;
        FormatSnapshotLabel(row, slot, line.label);
        // Unused slots are skipped, so a line's position in the menu is not its slot; the line has
        // to carry the slot itself.
        line.slot = slot;
        lines.push_back(line);
    }
}

bool TInstr::IsSnapshotDifferent(int32_t row, int32_t slot) const {
    const TSnapBank* bank = GetBank(row);
    // An unused slot has nothing to compare with and counts as not different.
    if (bank == nullptr || !IsBankSlot(slot) || bank->mUsed[slot] == 0 || mpModule == nullptr) return false;
    bool differs = false;
    treewalk::Walk(mpModule, [&](TSModul& module) {
        // Modules of instruments below keep their own snapshots.
        if (differs || module.mpInstr != this || module.mType == MT_Snapshot || !module.IsSnapshotCandidate())
            return;
        const bool snapValue = module.mType == MT_SnapValue;
        // An XY module has a second source, and a difference in either one is enough. Once a
        // difference is found, the test at the top of the visitor skips the remaining modules.
        differs = SourceDiffers(module.mpSrcVar, row, slot, snapValue) ||
                  (module.mType == MT_XY && SourceDiffers(module.mpSrcVar2, row, slot, false));
    });
    return differs;
}

// The first pair registered for a new id stays; later ones for the same new id are ignored. An old
// id may occur several times, with the latest pair in front.
void TInstr::RegisterSnapshotId(int32_t oldId, int32_t newId) {
    for (const auto& pair : mSnapshotIds)
        if (pair.second == newId) return;
    mSnapshotIds.insert(mSnapshotIds.begin(), {oldId, newId});
}

// ---------------------------------------------------------------------------------------------
// Storing and moving

int32_t TInstr::StoreSnapshot(int32_t slot, const TStr& name, bool undoable, int32_t parentFlag) {
    // The slot is handed back unchanged when the store is refused here, so the return value alone
    // does not prove that something was stored.
    if (mStoreAndRecall > 0) return slot;
    // Lowers the counter again on each of the returns below.
    StoreAndRecallScope storing(mStoreAndRecall);
    if (slot < 0) return -1;
    if (undoable) {
        // FirstFreeSlot gives such a slot when the current bank is full. The question comes first,
        // and the search for a free row follows only after a Yes.
        const bool newBank = slot >= TSnapBank::kSnapshots;
        if (newBank && (!AskYes("No free snapshot in Bank! Create new Bank?") || LacksFreeBankRow(*this)))
            return slot;
        UndoGroup group(History(*this), "Store Snapshot");
        if (newBank) {
            // Also selects the new bank, so mCurrentBankRow now names it and the store goes to its
            // first slot. Its own undo group opens inside this one.
            if (CreateSnapBank() < 0) return slot;
            slot = 0;
        }
        mCurrentSnapshotBankRow = mCurrentBankRow;
        mCurrentSnapshotSlot = slot;
        mpModule->StoreSnapValues(slot);
        Run(*this, std::make_unique<StoreInstrSnapCommand>(this, slot, name));
        mpModule->StoreParentRecalls(mCurrentBankRow, slot, name, undoable, parentFlag);
    } else {
        if (slot >= TSnapBank::kSnapshots) return slot;
        StoreSnapshotDirect(slot);
    }
    // Read only now, because creating a bank above changes the current row.
    const int32_t row = mCurrentBankRow;
    // The stored snapshot becomes the source on the side the morph is nearer to, and the position
    // is moved to the end of that side. A target of 0.7 gives side B and position 1.0; exactly 0.5
    // still gives side A and 0.0.
    if (mMorphTarget > 0.5f) {
        SetMorphSourceB(row, slot, true);
        mMorphSide = kMorphSideB;
        MarkSnapshotWindow(kMarkMorphSide);
        SetMorphPosition(1.0f, true);
    } else {
        SetMorphSourceA(row, slot, true);
        mMorphSide = kMorphSideA;
        MarkSnapshotWindow(kMarkMorphSide);
        SetMorphPosition(0.0f, true);
    }
    // The capture slot is brought up to the values just stored, and clearing mCaptured below lets
    // the next CaptureCurrentValues take them anew.
    StoreSnapshotDirect(kCaptureSlot);
    SetShowingRecall(false);
    mCaptured = 0;
    // The store-and-recall counter is still raised here, so a store set off by these sends ends at
    // the top of StoreSnapshot.
    UpdateSnapshotControlsAfterStore(*this, row, slot);
    // From here on the next MarkChanged counts as the first change again and refreshes the panel.
    mChanged = 0;
    MarkSnapshotWindow(kMarkCurrentSnapshot);
    UpdatePanelViews(kPanelUpdateSettings);
    // The store without history changes the bank's list as well.
    if (!undoable) NotifySnapshotViews();
    return slot;
}

// Writes the current values straight into the current bank, without undo history. StoreSnapshot
// uses it for stores without history and for the capture slot; a missing bank or a slot outside
// the bank's arrays is ignored.
void TInstr::StoreSnapshotDirect(int32_t slot) {
    TSnapBank* bank = GetCurrentBank();
    if (bank == nullptr || !IsBankSlot(slot)) return;
    if (mpModule != nullptr) mpModule->CaptureValues(slot);
    bank->mUsed[slot] = 1;
    NameSlotDefault(mCurrentBankRow, slot);
    bank->mUnisonVoices[slot] = mMaxUnison;
    // The bank's names do not match the instrument's: mThirdVoiceCount keeps mMinUnison, and
    // mInstrWord keeps mNoteShift.
    bank->mThirdVoiceCount[slot] = mMinUnison;
    bank->mUnisonSpread[slot] = mUnisonSpread;
    bank->mInstrWord[slot] = mNoteShift;
    bank->mTune[slot] = mTune;
    // The tempo is kept only in a bank that has a tempo array, and only while audio processing can
    // be reached; otherwise the slot's entry is left as it is.
    if (const IAudioProcessing* controller = GetAudioProcessing(mpEnsemble);
        controller != nullptr && bank->HasTempo())
        (*bank->mpTempo)[slot] = controller->GetTempo();
    // Storing into a slot past the snapshots does not change which snapshot is current.
    if (IsSnapshotSlot(slot)) SetCurrentSnapshot(mCurrentBankRow, slot);
}

// Empties the target and then copies the contents over. When source and target are the same slot,
// row -1 is passed to ClearSlot, which names no bank, so the source is not wiped before it is
// read. Opens no undo group; callers that move several slots open one around their loop.
void TInstr::CopySnapshot(int32_t row, int32_t slot, int32_t targetRow, int32_t targetSlot) {
    if (GetBank(row) == nullptr || GetBank(targetRow) == nullptr || !IsBankSlot(slot) ||
        !IsBankSlot(targetSlot))
        return;
    // The target is emptied through the history even when it is unused: undoing the copy then
    // leaves it unused again instead of holding the copied snapshot.
    ClearSlot(row == targetRow && slot == targetSlot ? -1 : targetRow, targetSlot);
    CopySlotContents(*this, row, slot, targetRow, targetSlot);
}

// Skips unused slots, so the loops over a whole bank add no commands for them. ClearSlot runs its
// commands for an unused slot as well, which CopySnapshot relies on.
void TInstr::DeleteSnapshot(int32_t row, int32_t slot) {
    const TSnapBank* bank = GetBank(row);
    if (bank == nullptr || !IsBankSlot(slot) || bank->mUsed[slot] == 0) return;
    ClearSlot(row, slot);
}

void TInstr::ClearSlot(int32_t row, int32_t slot) {
    if (GetBank(row) == nullptr || !IsBankSlot(slot)) return;
    // A snapshot lives in three places: the parent-recall entries, the bank slot and the values
    // held by the sources. All three are cleared, or remains of the old snapshot would turn up in
    // the next one stored in the slot.
    Run(*this, std::make_unique<DeleteParentRecallsCommand>(this, row, slot));
    Run(*this, std::make_unique<DeleteSnapCommand>(this, row, slot));
    mpModule->DeleteSnapValues(row, slot);
    NotifySnapshotViews();
}

void TInstr::NotifySnapshotViews() const {
    ForEachSnapshotControl(*this, [](TSModul& module) {
        if (module.mType == MT_Snapshot) module.UpdatePanelViews(kViewSnapshot);
    });
}

// Meant to be called before InsertSnapshot or AppendSnapshot, which read mStoreMode and reset it.
// Slot is both input and output: it changes only when the user agrees to another bank or a new
// one. A slot inside the snapshot range needs no question.
int32_t TInstr::ChooseStoreTarget(int32_t& slot, bool moving) {
    if (IsSnapshotSlot(slot)) return mStoreMode = kStoreHere;
    if (slot < 0) return mStoreMode = kStoreCancelled;
    const auto [row, free] = FindFreeSlotInBanks(*this);
    if (free == -2) {
        MessageOk("No free snapshot in instrument.");
        return mStoreMode = kStoreCancelled;
    }
    std::string question;
    // An empty row was met before any bank with room, so a new bank is offered; otherwise the
    // question names the place found. Row 1 with free slot 4 reads "Bank 2, snapshot 5".
    if (free == -1) {
        question = moving ? "No free snapshot in current bank! Move last snapshot to new Bank?"
                          : "No free snapshot in current bank! Create new Bank?";
    } else {
        question = moving ? "No free snapshot in current bank! Move last snapshot to Bank "
                          : "No free snapshot in current bank! Store snapshot to Bank ";
        question += std::to_string(row + 1) + ", snapshot " + std::to_string(free + 1) + "?";
    }
    // A No means different things: when moving, the insert still goes ahead and gives up the last
    // snapshot, otherwise the store is cancelled.
    if (!AskYes(question)) return mStoreMode = moving ? kStoreDropLast : kStoreCancelled;
    if (free == -1) {
        slot = 0;
        return mStoreMode = kStoreNewBank;
    }
    slot = free;
    return mStoreMode = kStoreOtherBank;
}

int32_t TInstr::InsertSnapshot(int32_t slot, const TStr& name) {
    // The mode is taken and reset at once, so a choice serves one operation and cannot leak into
    // the next, whichever way this one ends.
    const int32_t mode = mStoreMode;
    mStoreMode = kStoreHere;
    const TSnapBank* bank = GetCurrentBank();
    if (mode == kStoreCancelled || bank == nullptr || !IsSnapshotSlot(slot)) return 0;
    const int32_t row = mCurrentBankRow;
    // The first free slot from the insert position on. The snapshots between the two are shifted
    // up by one; when the position itself is free, nothing has to move.
    int32_t end = bank->FindFreeSlot(slot);
    int32_t target = FindBankWithFreeSlot();
    switch (mode) {
    case kStoreHere:
        break;
    case kStoreNewBank:
        target = -1;
        end = end - 1;
        break;
    case kStoreOtherBank:
        end = end - 1;
        break;
    case kStoreDropLast:
        // The shift starts at the last slot and overwrites the snapshot there, which the user
        // agreed to lose.
        end = TSnapBank::kSnapshots - 1;
        break;
    default:
        return 0;
    }
    // The last snapshot moves out of the bank: into the bank found, or into a new one.
    const bool movesOut = end >= TSnapBank::kSnapshots && end > slot;
    if ((mode == kStoreNewBank || (movesOut && target < 0)) && LacksFreeBankRow(*this)) return 0;
    UndoGroup group(History(*this), "Insert Snapshot");
    if (mode == kStoreNewBank) target = AddSnapBank(true);
    while (end > slot) {
        // The bank has no free slot behind the position. Its last snapshot goes to the first free
        // slot of the target bank, and the shift then goes on from the slot this vacates.
        if (end >= TSnapBank::kSnapshots) {
            if (target < 0) target = AddSnapBank(true);
            if (GetBank(target) == nullptr) return 0;
            CopySnapshot(row, TSnapBank::kSnapshots - 1, target, GetBank(target)->FindFreeSlot(0));
            end = TSnapBank::kSnapshots - 1;
        } else {
            // Works from the top down, so each snapshot is copied before its slot is overwritten.
            // Inserting at 2 with 2 and 3 used and 4 free copies 3 to 4, then 2 to 3, and leaves
            // slot 2 empty for the store.
            CopySnapshot(row, end - 1, row, end);
            DeleteSnapshot(row, end - 1);
            --end;
        }
    }
    const int32_t stored = StoreSnapshot(slot, name, true, 2);
    mStoreMode = kStoreHere;
    return stored;
}

// Unlike InsertSnapshot, shifts nothing: it selects the bank chosen earlier if that is not the
// current one, and stores into a free slot there.
int32_t TInstr::AppendSnapshot(int32_t slot, const TStr& name) {
    const int32_t mode = mStoreMode;
    mStoreMode = kStoreHere;
    const int32_t target = FindBankWithFreeSlot();
    if (mode == kStoreCancelled || (mode == kStoreOtherBank && GetBank(target) == nullptr) ||
        (mode == kStoreNewBank && LacksFreeBankRow(*this)))
        return 0;
    UndoGroup group(History(*this), "Append Snapshot");
    switch (mode) {
    case kStoreHere:
        break;
    case kStoreNewBank:
        // StoreSnapshot writes to the current bank, so the new bank must be selected first.
        SelectSnapBank(GetBank(AddSnapBank(true)), true);
        slot = 0;
        break;
    case kStoreOtherBank:
        SelectSnapBank(GetBank(target), true);
        // FirstFreeSlot looks in the current bank and so has to follow the selection.
        slot = FirstFreeSlot();
        break;
    default:
        return 0;
    }
    const int32_t stored = StoreSnapshot(slot, name, true, 1);
    mStoreMode = kStoreHere;
    return stored;
}

bool TInstr::CompressSnapshots() {
    const int32_t row = mCurrentBankRow;
    const TSnapBank* bank = GetBank(row);
    // Nothing moves when the used snapshots stand at the front already.
    if (bank == nullptr || bank->GetLastUsedSlot() + 1 == CountUsedSnapshots(row)) return false;
    UndoGroup group(History(*this), "Compress SnapShots");
    // The slot the next used snapshot belongs in. It never runs ahead of the loop, so a move lands
    // on a slot that is unused or already vacated. With 0, 2 and 5 used, 0 stays, 2 goes to 1 and
    // 5 goes to 2.
    int32_t next = 0;
    for (int32_t slot = 0; slot < TSnapBank::kSnapshots; ++slot) {
        if (bank->mUsed[slot] == 0) continue;
        if (slot != next) {
            CopySnapshot(row, slot, row, next);
            DeleteSnapshot(row, slot);
        }
        ++next;
    }
    return true;
}

// Empties the snapshots of the current bank but keeps the bank itself and its slots past
// kSnapshots. A bank without snapshots adds no undo step.
void TInstr::InitSnapshots() {
    if (CountUsedSnapshots(mCurrentBankRow) == 0) return;
    UndoGroup group(History(*this), "Init Snapshots");
    for (int32_t slot = 0; slot < TSnapBank::kSnapshots; ++slot)
        DeleteSnapshot(mCurrentBankRow, slot);
}

// True means that the slot can carry a name, not that the name changed: an equal name also gives
// true but adds no command.
bool TInstr::RenameSnapshot(int32_t slot, const TStr& name) {
    const TSnapBank* bank = GetCurrentBank();
    if (bank == nullptr || !IsSnapshotSlot(slot)) return false;
    if (name != bank->mSnapName[slot]) Run(*this, std::make_unique<RenameSnapCommand>(this, slot, name));
    return true;
}

// Takes the values once and then refuses until mCaptured is cleared, as StoreSnapshot does, so
// that a second call does not replace the values captured first.
bool TInstr::CaptureCurrentValues() {
    if (mCaptured != 0) return false;
    StoreSnapshotDirect(kCaptureSlot);
    mCaptured = 1;
    return true;
}

// The panel is refreshed only at the first change after a store, while the ensemble is marked
// modified each time.
void TInstr::MarkChanged() {
    if (mChanged == 0) {
        mChanged = 1;
        if (mpModule != nullptr) mpModule->RequestPanelRefresh(kPanelUpdateSettings);
    }
    if (mpEnsemble != nullptr) mpEnsemble->SetModified(1);
}

TStr TInstr::NewSnapshotName() const {
    const std::string name(mCurrentSnapshotName.GetText(),
                           static_cast<size_t>(mCurrentSnapshotName.GetLength()));
    if (name.empty()) return TStr("Snap 1");
    // Trailing digits; the first character never counts as one.
    size_t start = name.size();
    // The cast is needed because isdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII text.
    while (start > 1 && std::isdigit(static_cast<unsigned char>(name[start - 1])) != 0)
        --start;
    // "Lead" becomes "Lead 1" and "Lead 09" becomes "Lead 10". A lone "7" has no trailing digits
    // by the rule above and becomes "7 1".
    if (start == name.size()) return TStr((name + " 1").c_str());
    return TStr((name.substr(0, start) + Increment(name.substr(start))).c_str());
}

// ---------------------------------------------------------------------------------------------
// Banks

int32_t TInstr::AddSnapBank(bool undoable) {
    // Takes the lowest empty row, so the row of a deleted bank is used again. The new bank is not
    // selected, and the answer is -1 when no row is free.
    int32_t row = 0;
    while (row < kMaxBanks && GetBank(row) != nullptr)
        ++row;
    if (row >= kMaxBanks) return -1;
    if (undoable) {
        UndoGroup group(History(*this), "Create Snap Bank");
        Run(*this, std::make_unique<CreateSnapBankCommand>(this, row));
        // The bank object and the value arrays of the sources are separate; both must exist for
        // the row before a snapshot can be stored there.
        mpModule->SetSnapArrayRecursive(row, true);
    } else {
        mBanks[static_cast<size_t>(row)] = std::make_unique<TSnapBank>(row, IsRootInstrument());
        // The bank is put in place directly here, so the count has to be raised by hand; PutBank
        // recounts by itself.
        ++mBankCount;
        if (mpModule != nullptr) mpModule->SetSnapArrayRecursive(row, false);
    }
    MarkSnapshotWindow(kMarkBankAdded);
    return row;
}

// Adds a bank and selects it as one undo step. A full instrument gets the message and -1, before
// any group is opened.
int32_t TInstr::CreateSnapBank() {
    if (LacksFreeBankRow(*this)) return -1;
    UndoGroup group(History(*this), "Create New Snap Bank");
    const int32_t row = AddSnapBank(true);
    SelectSnapBank(GetBank(row), true);
    return row;
}

void TInstr::SelectSnapBank(TSnapBank* bank, bool undoable) {
    // Accepts only a bank the instrument holds at the row the bank names; null or a detached bank
    // is ignored.
    if (bank == nullptr || GetBank(bank->mRow) != bank) return;
    const int32_t row = bank->mRow;
    if (undoable) {
        // Has to be read before the command runs, since that changes the current row and the copy
        // below needs the old one.
        const int32_t previousRow = mCurrentBankRow;
        UndoGroup group(History(*this), "Select Snap Bank");
        Run(*this, std::make_unique<SelectBankCommand>(this, row));
        mpModule->SelectSnapArrayRecursive(row, true);
        // The captured values go along with the selection.
        const TSnapBank* previous = GetBank(previousRow);
        if (previous != nullptr && previousRow != row) {
            for (const int32_t slot : {kCaptureSlot, kSpareSlot})
                if (previous->mUsed[slot] != 0) CopySnapshot(previousRow, slot, row, slot);
        }
    } else {
        mCurrentBankRow = row;
        if (mpModule != nullptr) mpModule->SelectSnapArrayRecursive(row, false);
    }
    MarkSnapshotWindow(kMarkBankSelected);
    if (mpModule != nullptr) mpModule->RequestPanelRefresh(kPanelUpdateSettings);
    // The current snapshot may lie in a bank other than the one selected; the Snapshot modules
    // then get 0.0 instead of its value.
    const bool currentHere = mCurrentSnapshotBankRow == mCurrentBankRow;
    SetSnapshotModuleValues(currentHere ? SnapshotModuleValue(mCurrentBankRow, mCurrentSnapshotSlot) : 0.0f);
}

void TInstr::DeleteSnapBank(TSnapBank* bank) {
    if (bank == nullptr || GetBank(bank->mRow) != bank) return;
    int32_t banks = 0;
    for (int32_t r = 0; r < kMaxBanks; ++r)
        if (GetBank(r) != nullptr) ++banks;
    // At least one bank has to remain, because another one must be there to take over the
    // selection.
    if (banks < 2) {
        MessageOk("You must not remove your last Bank.");
        return;
    }
    UndoGroup group(History(*this), "Delete Snap Bank");
    // Kept apart from the bank, which must not be read any more once the delete command has run.
    const int32_t row = bank->mRow;
    if (row == mCurrentBankRow) {
        // Finds the lowest other row that holds a bank: deleting row 0 with banks in 0 and 3
        // selects row 3. The count above ensures that there is one.
        int32_t other = 0;
        while (other < kMaxBanks && (other == row || GetBank(other) == nullptr))
            ++other;
        SelectSnapBank(GetBank(other), true);
    }
    // The current snapshot must not point into the deleted bank, so it moves to the first slot of
    // the bank now selected.
    if (mCurrentSnapshotBankRow == row) {
        SetCurrentSnapshot(mCurrentBankRow, 0);
        UpdatePanelViews(kPanelUpdateSettings);
    }
    Run(*this, std::make_unique<DeleteParentBankRecallsCommand>(this, row));
    Run(*this, std::make_unique<DeleteSnapBankCommand>(this, row));
    mpModule->DeleteSnapArrayRecursive(row, true);
}

// Copies all kSlots, captured values included. The slots of a fresh bank are empty, so
// CopySlotContents is used without the clearing that CopySnapshot does. AddSnapBank leaves the
// selection alone, so the source remains the current bank until the clone is selected at the end.
void TInstr::CloneSnapBank() {
    const TSnapBank* bank = GetCurrentBank();
    if (bank == nullptr || LacksFreeBankRow(*this)) return;
    UndoGroup group(History(*this), "Clone Bank");
    const int32_t row = mCurrentBankRow;
    const int32_t clone = AddSnapBank(true);
    for (int32_t slot = 0; slot < TSnapBank::kSlots; ++slot)
        if (bank->mUsed[slot] != 0) CopySlotContents(*this, row, slot, clone, slot);
    SelectSnapBank(GetBank(clone), true);
}

// False without a module tree as well. New banks are given the answer when they are built.
bool TInstr::IsRootInstrument() const {
    return mpModule != nullptr && mpModule->mpParent == nullptr;
}
// Takes ownership and destroys a bank already held at the row; a null bank empties the row. The
// count is taken afresh because the call may add, replace or remove a bank.
void TInstr::PutBank(int32_t row, std::unique_ptr<TSnapBank> bank) {
    if (row < 0 || row >= kMaxBanks) return;
    mBanks[static_cast<size_t>(row)] = std::move(bank);
    mBankCount = 0;
    for (const auto& held : mBanks)
        if (held != nullptr) ++mBankCount;
    NotifySnapshotViews();
}
// Hands ownership to the caller. The bank is moved out first, so that PutBank finds nothing to
// destroy and only recounts and notifies the views. A row out of range or without a bank gives
// null.
std::unique_ptr<TSnapBank> TInstr::TakeBank(int32_t row) {
    if (row < 0 || row >= kMaxBanks) return nullptr;
    std::unique_ptr<TSnapBank> bank = std::move(mBanks[static_cast<size_t>(row)]);
    PutBank(row, nullptr);
    return bank;
}
// Drops the whole table of one bank row; a row out of range is ignored.
void TInstr::FreeParentRecallTable(int32_t bank) {
    if (bank >= 0 && bank < kMaxBanks) mParentRecalls[static_cast<size_t>(bank)].reset();
}
