// The Snapshot module's store. The module's St routine runs on the thread of its event, often the
// audio thread, where neither a new bank nor a slot's name may be allocated: it notes the store in
// a single request slot, and the ensemble's timer carries it out on the UI thread.
#include "TInstr.h"

#include "TreeWalk.h"
#include "ModuleTypeId.h"
#include "SnapshotEvents.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TSnapBank.h"

#include <memory>
#include <new>

bool TInstr::RequestSnapshotStore(TSModul* snapshotModule, int32_t row, int32_t slot) {
    int32_t free = kStoreRequestFree;
    if (!mStoreRequestState.compare_exchange_strong(free, kStoreRequestWriting, std::memory_order_acquire))
        return false;
    mStoreRequest.module = snapshotModule;
    mStoreRequest.row = row;
    mStoreRequest.slot = slot;
    mStoreRequestState.store(kStoreRequestReady, std::memory_order_release);
    // The ensemble's timer looks for the request at its next tick.
    if (mpEnsemble != nullptr) mpEnsemble->NoteSnapshotWork();
    return true;
}

bool TInstr::HasSnapshotModule(const TSModul* module) const {
    if (module == nullptr || mpModule == nullptr) return false;
    bool found = false;
    // Compares addresses only: a module deleted since the request is never read.
    treewalk::Walk(mpModule, [&](TSModul& candidate) {
        found =
            found || (&candidate == module && candidate.mType == MT_Snapshot && candidate.mpInstr == this);
    });
    return found;
}

void TInstr::RunRequestedSnapshotStore() {
    if (mStoreRequestState.load(std::memory_order_acquire) != kStoreRequestReady) return;
    const SnapshotStoreRequest request = mStoreRequest;
    mStoreRequestState.store(kStoreRequestFree, std::memory_order_release);
    if (request.row < 0 || request.row >= kMaxBanks || request.slot < 0 || request.slot >= kSnapshotSlots)
        return;
    try {
        if (request.row != mCurrentBankRow) {
            if (GetBank(request.row) == nullptr) {
                // A new bank at the row, without history; every panel control below takes its
                // values for it.
                mBanks[static_cast<size_t>(request.row)] =
                    std::make_unique<TSnapBank>(request.row, IsRootInstrument());
                ++mBankCount;
                if (mpModule != nullptr) mpModule->SetSnapArrayRecursive(request.row, false);
                MarkSnapshotWindow(kMarkBankAdded);
            }
            SelectSnapBank(GetBank(request.row), false);
        }
        StoreSnapshot(request.slot, NewSnapshotName(), false, 0);
    } catch (const std::bad_alloc&) {
        // No memory for the bank or its arrays: the store is dropped and nothing is sent.
        return;
    }
    if (HasSnapshotModule(request.module)) SendSnapshotStored(request.module->mpMem);
}
