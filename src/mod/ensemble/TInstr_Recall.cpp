// Placeholder bodies: replaced by snapshot recall, morph and randomize.
#include "TInstr.h"

void TInstr::RecallSnapshot(int32_t) {}
bool TInstr::RecallSnapshotValues(int32_t, bool) {
    return false;
}
void TInstr::RecallSnapshotGliding(int32_t, bool) {}
void TInstr::SetMorphSourceA(int32_t, int32_t, bool) {}
void TInstr::SetMorphSourceB(int32_t, int32_t, bool) {}
void TInstr::SetMorphPosition(float, bool) {}
void TInstr::SetMorphTime(float) {}
bool TInstr::JumpToMorphEnd(bool, bool) {
    return false;
}
bool TInstr::Randomize(bool) {
    return false;
}
bool TInstr::RandomizeInMorphRange(bool) {
    return false;
}
void TInstr::SetRandomAmount(int32_t, bool) {}
void TInstr::SelectBankByMidi(int32_t) {}
void TInstr::MarkSnapshotWindow(int32_t) {}
void TInstr::ApplyPendingSnapshotWork() {}
void TInstr::SetCurrentSnapshot(int32_t row, int32_t slot) {
    mCurrentSnapshotBankRow = row;
    mCurrentSnapshotSlot = slot;
}
void TInstr::NameSlotDefault(int32_t, int32_t) {}
