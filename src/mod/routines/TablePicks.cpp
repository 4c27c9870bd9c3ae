// The choice of the Audio Table's routine when the module's routines are chosen: from its table
// and its read and write settings.
#include "EventRoutineChoice.h"
#include "TArrayModParams.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableRoutines.h"

namespace {

AudioRoutine PickTableRoutine(const TSModul& module, bool poly) {
    const TRealArray* table = module.mpTable;
    const TArrayModParams* params = module.mpArrayParams;
    if (table == nullptr || params == nullptr || table->mX < 1 || table->mY < 1) return nullptr;
    if (IsTableSuspended(params->mUpdating, true, table->IsBusy())) return &DoNothingAudio;
    // The routine about to run reads the table through the voice memory's copy.
    if (module.mpMem != nullptr) module.mpMem->CopyTableValues();
    return TableRoutineOf(params->mInterpolation, table->mY == 1, params->mClip != 0, poly);
}

} // namespace

AudioRoutine PickPolyTableRoutine(const TSModul& module) {
    return PickTableRoutine(module, true);
}

AudioRoutine PickMonoTableRoutine(const TSModul& module) {
    return PickTableRoutine(module, false);
}
