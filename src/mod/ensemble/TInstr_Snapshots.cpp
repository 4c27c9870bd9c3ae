// Placeholder bodies: replaced by the snapshot storage and bank operations.
#include "TInstr.h"

#include "TSModul.h"

int32_t TInstr::FindFreeSlotAnyBank() const {
    return -1;
}
int32_t TInstr::FindBankWithFreeSlot() const {
    return -1;
}
int32_t TInstr::FirstFreeSlot() const {
    return 129;
}
int32_t TInstr::GetUsedIndex(int32_t) const {
    return -1;
}
int32_t TInstr::GetUsedIndexInRow(int32_t, int32_t) const {
    return -1;
}
int32_t TInstr::GetSlotOfUsedIndex(int32_t, int32_t) const {
    return -1;
}
int32_t TInstr::CountUsedSnapshots(int32_t) const {
    return 0;
}
TStr TInstr::GetSnapshotName(int32_t) const {
    return TStr();
}
void TInstr::FormatSnapshotLabel(int32_t, int32_t, TStr&) const {}
bool TInstr::IsSnapshotDifferent(int32_t, int32_t) const {
    return false;
}
void TInstr::RegisterSnapshotId(int32_t, int32_t) {}
int32_t TInstr::StoreSnapshot(int32_t slot, const TStr&, bool, int32_t) {
    return slot;
}
void TInstr::StoreSnapshotDirect(int32_t) {}
void TInstr::CopySnapshot(int32_t, int32_t, int32_t, int32_t) {}
void TInstr::DeleteSnapshot(int32_t, int32_t) {}
int32_t TInstr::ChooseStoreTarget(int32_t&, bool) {
    return kStoreCancelled;
}
int32_t TInstr::InsertSnapshot(int32_t, const TStr&) {
    return 0;
}
int32_t TInstr::AppendSnapshot(int32_t, const TStr&) {
    return 0;
}
bool TInstr::CompressSnapshots() {
    return false;
}
void TInstr::InitSnapshots() {}
bool TInstr::RenameSnapshot(int32_t, const TStr&) {
    return false;
}
bool TInstr::CaptureCurrentValues() {
    return false;
}
void TInstr::MarkChanged() {}
TStr TInstr::NewSnapshotName() const {
    return TStr();
}
int32_t TInstr::AddSnapBank(bool) {
    return -1;
}
int32_t TInstr::CreateSnapBank() {
    return -1;
}
void TInstr::SelectSnapBank(TSnapBank*, bool) {}
void TInstr::DeleteSnapBank(TSnapBank*) {}
void TInstr::CloneSnapBank() {}
bool TInstr::IsRootInstrument() const {
    return mpModule != nullptr && mpModule->mpParent == nullptr;
}
void TInstr::PutBank(int32_t row, std::unique_ptr<TSnapBank> bank) {
    if (row < 0 || row >= kMaxBanks) return;
    mBanks[static_cast<size_t>(row)] = std::move(bank);
    mBankCount = 0;
    for (const auto& held : mBanks)
        if (held != nullptr) ++mBankCount;
}
std::unique_ptr<TSnapBank> TInstr::TakeBank(int32_t row) {
    if (row < 0 || row >= kMaxBanks) return nullptr;
    std::unique_ptr<TSnapBank> bank = std::move(mBanks[static_cast<size_t>(row)]);
    PutBank(row, nullptr);
    return bank;
}
void TInstr::FreeParentRecallTable(int32_t bank) {
    if (bank >= 0 && bank < kMaxBanks) mParentRecalls[static_cast<size_t>(bank)].reset();
}
