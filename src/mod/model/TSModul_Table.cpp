// The table of a table module (Audio Table, Event Table): its size outputs, the value range of its
// value source, and the change from one table to another.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "ModuleTypeId.h"
#include "TArrayModParams.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TSrcVar.h"

#include <cmath>

namespace {

// The unit factor of an axis: index steps per unit; 1.0 for a factor that is not a positive number.
float UnitFactor(const TParamUnitsParams& units) {
    const float factor = units.GetUnitFactor(false);
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

} // namespace

void TSModul::UpdateTableSizes() {
    if (mpTable == nullptr) return;
    TRealArray& table = *mpTable;
    table.mXScale = UnitFactor(table.mXUnits);
    table.mYScale = UnitFactor(table.mYUnits);
    if (mpMem != nullptr) mpMem->CopyTableValues();
    if (mpMem == nullptr || mNumOutPorts == 0) return;
    SetOutputAndSend(0, 0, table.mXf / table.mXScale);
    SetOutputAndSend(1, 1, table.mYf / table.mYScale);
}

void TSModul::UpdateTableModule(bool chooseRoutine) {
    if (!IsTableType(mType) || mpTable == nullptr) return;
    UpdateTableSizes();
    if (mpSrcVar != nullptr) {
        mpSrcVar->mRangeLow = mpTable->mMinimum;
        mpSrcVar->mRangeHigh = mpTable->mMaximum;
    }
    if (chooseRoutine && mpMem != nullptr) {
        if (IAudioProcessing* engine = mpEnsemble != nullptr ? mpEnsemble->GetEngine() : nullptr)
            engine->UpdateModuleRoutines(*this, true);
    }
}

void TSModul::ResendTableOutput() {
    if (!IsTableType(mType) || mpTable == nullptr || mpMem == nullptr) return;
    UpdateTableSizes();
}

void TSModul::SetTable(TRealArray* table) {
    if (table == mpTable) return;
    TArrayModParams* params = mpArrayParams;
    const bool wasUpdating = params != nullptr && params->IsUpdating();
    if (params != nullptr) params->SetUpdating(true);
    if (mpTable != nullptr) mpTable->DetachModule(this);
    mpTable = table;
    if (table != nullptr) table->Register(this);
    // Without a table UpdateTableModule has nothing to do: the record forgets the old one here.
    if (mpMem != nullptr) {
        mpMem->CopyTableValues();
        mpMem->CopyOwnerValues();
    }
    UpdateTableModule(false);
    if (params != nullptr && !wasUpdating) params->SetUpdating(false);
}
