// Placeholder bodies: replaced by the Snapshot module's deferred store.
#include "TInstr.h"

bool TInstr::RequestSnapshotStore(TSModul*, int32_t, int32_t) {
    return false;
}
void TInstr::RunRequestedSnapshotStore() {}
