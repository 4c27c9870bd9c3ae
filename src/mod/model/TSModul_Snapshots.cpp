// Placeholder bodies: replaced by the snapshot walks over the tree.
#include "TSModul.h"

TSModul* TSModul::AssignSnapshotId(int32_t) {
    return nullptr;
}
void TSModul::RenumberSnapshotIds() {}
void TSModul::StoreSnapRecursive(int32_t) {}
void TSModul::DeleteSnapRecursive(int32_t, int32_t) {}
void TSModul::CopyValueToSnapRecursive(int32_t) {}
void TSModul::CopySnapRecursive(int32_t, int32_t, int32_t, int32_t) {}
void TSModul::StoreWithChildRecalls(int32_t, int32_t, const TStr&, bool, int32_t) {}
void TSModul::ParentRecallRecursive(int32_t, int32_t, int32_t, int32_t) {}
void TSModul::RecallChildSnapshots(int32_t, int32_t) {}
void TSModul::ReapplyChildSnapshots() {}
void TSModul::SetMorphSourceARecursive(int32_t, int32_t, bool) {}
void TSModul::SetMorphSourceBRecursive(int32_t, int32_t, bool) {}
void TSModul::SetMorphPositionRecursive(float, bool) {}
void TSModul::RandomizeRecursive() {}
void TSModul::RandomizeInMorphRangeRecursive() {}
void TSModul::JumpToMorphEndRecursive(bool) {}
void TSModul::SetRandomAmountRecursive(int32_t) {}
void TSModul::AddSnapshotArrayRecursive(int32_t, bool) {}
void TSModul::DeleteSnapshotArrayRecursive(int32_t, bool) {}
void TSModul::SelectSnapshotArrayRecursive(int32_t, bool) {}
void TSModul::CaptureValues(int32_t) {}
void TSModul::CopyParentRecalls(int32_t, int32_t, int32_t, int32_t) {}
