// The snapshot walks over the module tree: snapshot ids, the module snapshot commands of every
// control below a structure, the parent recalls of child instruments and the instrument operations
// that child instruments follow from their parent.
#include "TSModul.h"

#include "TreeWalk.h"

#include "ModuleTypeId.h"
#include "SnapshotCommands.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include <limits>
#include <memory>
#include <vector>

namespace {

// The largest number whose id (number + 10000) is still an int32.
constexpr int32_t kMaxSnapshotNumber = 2147473647;
// Outputs of the Snapshot module: morph end A and B (slot + 1) and the random amount (percent).
constexpr int kMorphEndAOutput = 4;
constexpr int kMorphEndBOutput = 5;
constexpr int kRandomAmountOutput = 10;
// Panel update of a Snapshot module whose stored snapshots changed.
constexpr int32_t kSnapshotListUpdate = 1024;

// The walks below also run on the audio thread (recall, morph): they allocate nothing.
template <class Visit> void WalkTree(TSModul* root, Visit visit) {
    treewalk::Walk(root, visit);
}

// The module and every module below it, not into instruments below the root.
template <class Act> void ForEachOutsideInstruments(TSModul* root, Act act) {
    WalkTree(root, [&](TSModul& module) {
        if (&module != root && module.mType == MT_Instrument) return false;
        act(module);
        return true;
    });
}

// The instrument modules below the root (not entered) and the Snapshot modules, through macros.
template <class Act> void ForEachChildInstrument(TSModul* root, Act act) {
    WalkTree(root, [&](TSModul& module) {
        if (&module == root) return true;
        if (HoldsSnapshots(module.mType)) act(module);
        return module.mType == MT_Macro;
    });
}

// The value sources of a panel control (the XY's second too).
template <class Act> void ForEachSource(TSModul& module, Act act) {
    if (module.mpSrcVar != nullptr) act(*module.mpSrcVar);
    if (module.mType == MT_XY && module.mpSrcVar2 != nullptr) act(*module.mpSrcVar2);
}

void Execute(TEnsemble* ensemble, std::unique_ptr<BaseCommand> command) {
    if (ensemble != nullptr) ensemble->GetUndoManager().Execute(std::move(command));
}

// Undoable: through the ensemble's history; otherwise the entry is made at once.
void NoteRecall(TEnsemble* ensemble, std::unique_ptr<ParentRecallsCommand> command, bool undoable) {
    if (undoable && ensemble != nullptr)
        ensemble->GetUndoManager().Execute(std::move(command));
    else
        command->Do();
}

void MarkModified(TEnsemble* ensemble, bool changed) {
    if (changed && ensemble != nullptr) ensemble->SetModified(1);
}

// Whether the instrument follows its parent's snapshots at all (stores with it or recalls with it).
bool FollowsParentSnapshots(const TInstr& instrument) {
    return instrument.mStoreByParent != 0 || instrument.mRecallByParent != 0;
}

// The instrument's recall entry for the parent's (bank, slot): -1 when there is none.
int32_t RecallEntry(TInstr& instrument, int32_t bank, int32_t slot) {
    const auto* row = instrument.GetParentRecallTable(bank, false);
    if (row == nullptr || slot < 0 || slot >= TInstr::kSnapshotSlots) return -1;
    return (*row)[static_cast<size_t>(slot)];
}

// A Snapshot module puts the value on the output and sends it to every voice of the output's
// active targets (the voice memory checks the output and its list).
void SendSnapshotOutput(TSModul& snapshot, int output, float value) {
    if (snapshot.mpMem != nullptr) snapshot.mpMem->SetOutputAndSend(output, value, output);
}

// The morph end of every child instrument that follows its parent (by its recall entry for the
// parent's slot, or its current bank with a negative slot) and of every Snapshot module.
void SetMorphEnd(TSModul* root, int32_t bank, int32_t slot, bool apply, bool endA) {
    ForEachChildInstrument(root, [&](TSModul& module) {
        if (module.mType == MT_Snapshot) {
            SendSnapshotOutput(module, endA ? kMorphEndAOutput : kMorphEndBOutput,
                               static_cast<float>(slot + 1));
            return;
        }
        TInstr* instrument = module.mpInstr;
        if (instrument == nullptr || !FollowsParentSnapshots(*instrument)) return;
        int32_t childBank = instrument->mCurrentBankRow;
        int32_t childSlot = slot;
        if (slot >= 0) {
            const int32_t entry = RecallEntry(*instrument, bank, slot);
            // Without an entry, or for a bank it no longer has, the child keeps its morph end.
            if (entry < 0 || instrument->GetBank(entry >> 8) == nullptr) return;
            childBank = entry >> 8;
            childSlot = entry & 0xFF;
        }
        if (endA)
            instrument->SetMorphSourceA(childBank, childSlot, apply);
        else
            instrument->SetMorphSourceB(childBank, childSlot, apply);
    });
}

// Copies the instrument's recall entry of the parent's (fromBank, fromSlot) to (toBank, toSlot)
// through the history; answers false when the instrument has a row for fromBank whose entry is -1.
bool CopyRecallEntry(TInstr& instrument, int32_t fromBank, int32_t fromSlot, int32_t toBank, int32_t toSlot) {
    if (instrument.GetParentRecallTable(fromBank, false) == nullptr) return true;
    const int32_t entry = RecallEntry(instrument, fromBank, fromSlot);
    if (entry < 0) return false;
    Execute(instrument.mpEnsemble,
            std::make_unique<ParentRecallsCommand>(&instrument, toBank, entry >> 8, toSlot, entry & 0xFF));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Snapshot ids

TSModul* TSModul::AssignSnapshotId(int32_t number) {
    if (number > kMaxSnapshotNumber) return nullptr;
    const int32_t id = number + 10000;
    TSModul* structure = mpInstr != nullptr && mpInstr->mpModule != nullptr ? mpInstr->mpModule : this;
    if (TSModul* holder = structure->FindBySnapId(id)) return holder;
    mSnapId = id;
    // The counter moves past the id; it stops at the last id there is.
    if (mpInstr != nullptr && mSnapId >= mpInstr->mNextControlId)
        mpInstr->SetNextControlId(mSnapId < std::numeric_limits<int32_t>::max() ? mSnapId + 1 : mSnapId);
    return nullptr;
}

void TSModul::RenumberSnapshotIds() {
    if (mpInstr == nullptr) return;
    TSModul* structure = mpInstr->mpModule != nullptr ? mpInstr->mpModule : this;
    // The module first, then the children from the last to the first, through macros.
    treewalk::Walk(
        this,
        [&](TSModul& module) {
            if (module.IsPanelControlType() && module.mSnapId >= 0) {
                const int32_t old = module.mSnapId;
                module.mSnapId = -1;
                if (structure->FindBySnapId(old) != nullptr) {
                    module.mSnapId = mpInstr->TakeNextControlId(true);
                    mpInstr->RegisterSnapshotId(old, module.mSnapId);
                } else {
                    module.mSnapId = old;
                }
            }
            return &module == this || module.mType != MT_Instrument;
        },
        treewalk::Order::ReverseSlots);
}

// ---------------------------------------------------------------------------------------------
// Module snapshot values

void TSModul::StoreSnapRecursive(int32_t slot) {
    ForEachOutsideInstruments(this, [slot](TSModul& module) {
        if (!module.IsSnapshotCandidate() || module.mpInstr == nullptr) return;
        Execute(module.mpEnsemble,
                std::make_unique<StoreSnapCommand>(module.mpSrcVar, module.mpInstr->mCurrentBankRow, slot));
    });
}

void TSModul::DeleteSnapRecursive(int32_t bank, int32_t slot) {
    ForEachOutsideInstruments(this, [bank, slot](TSModul& module) {
        if (!module.IsSnapshotCandidate()) return;
        Execute(module.mpEnsemble, std::make_unique<DeleteModSnapCommand>(module.mpSrcVar, bank, slot));
        if (module.mType == MT_Snapshot) module.UpdatePanelViews(kSnapshotListUpdate);
    });
}

void TSModul::CopyValueToSnapRecursive(int32_t slot) {
    if (slot < 0 || slot >= TSrcVar::kSlots) return;
    ForEachOutsideInstruments(this, [slot](TSModul& module) {
        if (!module.IsSnapshotCandidate() || module.mType == MT_Snapshot) return;
        ForEachSource(module, [slot](TSrcVar& source) {
            if (float* values = source.GetCurrentSnapValues()) values[slot] = source.mValue;
        });
    });
}

void TSModul::CaptureValues(int32_t slot) {
    CopyValueToSnapRecursive(slot);
}

void TSModul::CopySnapRecursive(int32_t sourceBank, int32_t sourceSlot, int32_t targetBank,
                                int32_t targetSlot) {
    ForEachOutsideInstruments(this, [&](TSModul& module) {
        if (!module.IsPanelControlType() || module.mpSrcVar == nullptr) return;
        Execute(module.mpEnsemble, std::make_unique<CopySnapCommand>(module.mpSrcVar, sourceBank, sourceSlot,
                                                                     targetBank, targetSlot));
    });
}

// ---------------------------------------------------------------------------------------------
// Parent recalls

void TSModul::StoreWithChildRecalls(int32_t bank, int32_t slot, const TStr& name, bool undoable,
                                    int32_t mode) {
    // Through macros, and into the child instruments that store or recall with their parent.
    WalkTree(this, [&](TSModul& child) {
        if (&child == this || child.mType == MT_Macro) return true;
        TInstr* instrument = child.mType == MT_Instrument ? child.mpInstr : nullptr;
        if (instrument == nullptr) return false;
        if (instrument->mStoreByParent != 0) {
            int32_t target = slot;
            if (mode == 0) {
                target = instrument->GetCurrentSnapshotSlot();
            } else if (mode == 1) {
                const TSnapBank* current = instrument->GetCurrentBank();
                target = current != nullptr ? current->GetLastUsedSlot() + 1 : -1;
            }
            if (target >= 0) {
                const bool store = instrument->mSnapOnlyIfChanged == 0 ||
                                   (instrument->GetCurrentBank() != nullptr &&
                                    instrument->IsSnapshotDifferent(instrument->mCurrentBankRow,
                                                                    instrument->GetCurrentSnapshotSlot()));
                int32_t recalled = instrument->GetCurrentSnapshotSlot();
                if (store)
                    recalled = mode == 2 ? instrument->InsertSnapshot(target, name)
                                         : instrument->StoreSnapshot(target, name, undoable, mode);
                NoteRecall(mpEnsemble,
                           std::make_unique<ParentRecallsCommand>(
                               instrument, bank, instrument->mCurrentBankRow, slot, recalled),
                           undoable);
            }
            return true;
        }
        if (instrument->mRecallByParent != 0) {
            NoteRecall(mpEnsemble,
                       std::make_unique<ParentRecallsCommand>(instrument, bank, instrument->mCurrentBankRow,
                                                              slot, instrument->GetCurrentSnapshotSlot()),
                       undoable);
            return true;
        }
        return false;
    });
}

void TSModul::ParentRecallRecursive(int32_t parentBank, int32_t parentSlot, int32_t bank, int32_t slot) {
    // Through the structures below; an instrument that follows its parent without an entry for the
    // parent's snapshot keeps its subtree as it is.
    WalkTree(this, [&](TSModul& module) {
        if (&module != this && !module.IsStructure()) return false;
        return !(module.mType == MT_Instrument && module.mpInstr != nullptr &&
                 FollowsParentSnapshots(*module.mpInstr) &&
                 !CopyRecallEntry(*module.mpInstr, parentBank, parentSlot, bank, slot));
    });
}

void TSModul::CopyParentRecalls(int32_t sourceBank, int32_t sourceSlot, int32_t targetBank,
                                int32_t targetSlot) {
    ForEachChildInstrument(this, [&](TSModul& module) {
        if (module.mType == MT_Instrument && module.mpInstr != nullptr)
            CopyRecallEntry(*module.mpInstr, sourceBank, sourceSlot, targetBank, targetSlot);
    });
}

void TSModul::RecallChildSnapshots(int32_t bank, int32_t slot) {
    ForEachChildInstrument(this, [&](TSModul& module) {
        TInstr* instrument = module.mType == MT_Instrument ? module.mpInstr : nullptr;
        if (instrument == nullptr) return;
        const int32_t entry = RecallEntry(*instrument, bank, slot);
        TSnapBank* childBank = entry >= 0 ? instrument->GetBank(entry >> 8) : nullptr;
        if (childBank == nullptr) return;
        instrument->SelectSnapBank(childBank, false);
        MarkModified(mpEnsemble, instrument->RecallSnapshotValues(entry & 0xFF, true));
    });
}

void TSModul::ReapplyChildSnapshots() {
    ForEachChildInstrument(this, [&](TSModul& module) {
        TInstr* instrument = module.mType == MT_Instrument ? module.mpInstr : nullptr;
        if (instrument == nullptr) return;
        MarkModified(mpEnsemble,
                     instrument->RecallSnapshotValues(instrument->GetCurrentSnapshotSlot(), true));
    });
}

// ---------------------------------------------------------------------------------------------
// Morph and randomize

void TSModul::SetMorphSourceARecursive(int32_t bank, int32_t slot, bool apply) {
    SetMorphEnd(this, bank, slot, apply, true);
}

void TSModul::SetMorphSourceBRecursive(int32_t bank, int32_t slot, bool apply) {
    SetMorphEnd(this, bank, slot, apply, false);
}

void TSModul::SetMorphPositionRecursive(float position, bool noGlide) {
    ForEachChildInstrument(this, [&](TSModul& module) {
        TInstr* instrument = module.mType == MT_Instrument ? module.mpInstr : nullptr;
        if (instrument != nullptr && FollowsParentSnapshots(*instrument))
            instrument->SetMorphPosition(position, noGlide);
    });
}

void TSModul::RandomizeRecursive() {
    ForEachChildInstrument(this, [&](TSModul& module) {
        if (module.mType == MT_Instrument && module.mpInstr != nullptr)
            MarkModified(mpEnsemble, module.mpInstr->Randomize(true));
    });
}

void TSModul::RandomizeInMorphRangeRecursive() {
    ForEachChildInstrument(this, [&](TSModul& module) {
        if (module.mType == MT_Instrument && module.mpInstr != nullptr)
            MarkModified(mpEnsemble, module.mpInstr->RandomizeInMorphRange(true));
    });
}

void TSModul::JumpToMorphEndRecursive(bool endA) {
    ForEachChildInstrument(this, [&](TSModul& module) {
        if (module.mType == MT_Instrument && module.mpInstr != nullptr)
            MarkModified(mpEnsemble, module.mpInstr->JumpToMorphEnd(true, endA));
    });
}

void TSModul::SetRandomAmountRecursive(int32_t amount) {
    ForEachChildInstrument(this, [&](TSModul& module) {
        if (module.mType == MT_Snapshot)
            SendSnapshotOutput(module, kRandomAmountOutput, static_cast<float>(amount));
        else if (module.mpInstr != nullptr)
            module.mpInstr->SetRandomAmount(amount, true);
    });
}

// ---------------------------------------------------------------------------------------------
// Bank arrays of the value sources

namespace {
// Every value source of the panel controls below the root (through macros only).
template <class Act> void ForEachPanelSource(TSModul* root, Act act) {
    WalkTree(root, [&](TSModul& module) {
        if (&module != root && module.mType == MT_Instrument) return false;
        if (module.IsPanelControlType()) ForEachSource(module, act);
        return &module == root || module.mType == MT_Macro;
    });
}
} // namespace

void TSModul::AddSnapshotArrayRecursive(int32_t bank, bool undoable) {
    ForEachPanelSource(this, [&](TSrcVar& source) {
        if (undoable)
            Execute(mpEnsemble, std::make_unique<AddSnapArrayCommand>(&source, bank));
        else
            source.AddSnapshotArray(bank);
    });
}

void TSModul::DeleteSnapshotArrayRecursive(int32_t bank, bool undoable) {
    ForEachPanelSource(this, [&](TSrcVar& source) {
        if (undoable)
            Execute(mpEnsemble, std::make_unique<DelSnapArrayCommand>(&source, bank));
        else
            source.DeleteSnapshotArray(bank);
    });
}

void TSModul::SelectSnapshotArrayRecursive(int32_t bank, bool undoable) {
    ForEachPanelSource(this, [&](TSrcVar& source) {
        if (undoable)
            Execute(mpEnsemble,
                    std::make_unique<SelectSnapArrayCommand>(&source, bank, source.GetCurrentSnapshotRow()));
        else
            source.SelectSnapshotArray(bank);
    });
}
