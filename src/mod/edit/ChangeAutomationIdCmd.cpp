/*
 * Writes a control's automation id through its instrument and then tells the ensemble's observer
 * which host parameters are affected. Do and Undo run the same two steps with old and new ids
 * exchanged. The old ids are read in the constructor, so the command has to be built before the id
 * changes.
 */
#include "ChangeAutomationIdCmd.h"

#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"

ChangeAutomationIdCmd::ChangeAutomationIdCmd(TSModul* module, int32_t newId, bool notify)
    : mpModule(module), mNewId(newId), mNotify(notify) {
    SetName("Change Automation Id");
    // An old id stays at -1 when its value source is missing.
    if (module->mpSrcVar != nullptr) {
        mOldId = module->mpSrcVar->mAutomationId;
    }
    if (module->mType == MT_XY && module->mpSrcVar2 != nullptr) {
        mOldSecondId = module->mpSrcVar2->mAutomationId;
    }
}

void ChangeAutomationIdCmd::Apply(int32_t first, int32_t second) {
    TInstr* instrument = mpModule->mpInstr;
    if (instrument == nullptr) {
        return;
    }
    instrument->SetAutomationId(mpModule, first, false);
    if (mpModule->mType == MT_XY) {
        instrument->SetAutomationId(mpModule, second, true);
    }
}

void ChangeAutomationIdCmd::Notify(int32_t from, int32_t to, int32_t fromSecond, int32_t toSecond) {
    TEnsemble* ensemble = mpModule->mpEnsemble;
    if (!mNotify || ensemble == nullptr || ensemble->mpObserver == nullptr || mpModule->mpInstr == nullptr) {
        return;
    }
    const int32_t base = mpModule->mpInstr->GetBaseAutomationId();
    // Ids count from the instrument's base: with base 100, a change from 3 to 7 reports 107 and
    // then 103.
    ensemble->mpObserver->NotifyHostAutomation(base + to, -1, 0);
    ensemble->mpObserver->NotifyHostAutomation(base + from, -1, 0);
    if (mpModule->mType == MT_XY) {
        ensemble->mpObserver->NotifyHostAutomation(base + toSecond, -1, 0);
        ensemble->mpObserver->NotifyHostAutomation(base + fromSecond, -1, 0);
    }
}

void ChangeAutomationIdCmd::Do() {
    Apply(mNewId, mNewId + 1);
    Notify(mOldId, mNewId, mOldSecondId, mNewId + 1);
}

void ChangeAutomationIdCmd::Undo() {
    // The second id is put back as it was recorded, since it need not have been the first plus 1.
    Apply(mOldId, mOldSecondId);
    Notify(mNewId, mOldId, mNewId + 1, mOldSecondId);
}
