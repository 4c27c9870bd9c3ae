// Placeholder bodies: replaced by the snapshot files.
#include "TInstr.h"

void TInstr::WriteBankFile(TInOut&) const {}
int32_t TInstr::ReadBankFile(TInOut&, int32_t) {
    return 0;
}
bool TInstr::OpenBankFile() {
    return false;
}
bool TInstr::SaveBankFile() {
    return false;
}
