// Placeholder bodies: replaced by the automation operations of the instrument.
#include "TInstr.h"

void TInstr::CompressAutomationIds(bool) {}
void TInstr::SortAndCompressAutomationIds(bool) {}
TSrcVar* TInstr::FindAutomationSource(int32_t) const {
    return nullptr;
}
float TInstr::GetAutomationValue(int32_t) const {
    return 0.0f;
}
void TInstr::SetAutomationValue(int32_t, float) {}
void TInstr::GetAutomationParameterName(int32_t, char* buffer, int32_t count) const {
    if (buffer != nullptr && count >= 0) buffer[0] = '\0';
}
void TInstr::GetAutomationParameterInfo(int32_t, TParameterInfo&) const {}
