/*
 * Changes one table setting of a module so that it can be undone. The constructor keeps the old
 * value, read through a member pointer, beside the new one. Do and Undo hand one of them to Set,
 * which writes it through the same pointer.
 */
#include "TableCommands.h"

#include "TSModul.h"

TableSettingCmd::TableSettingCmd(TSModul* module, int32_t TArrayModParams::*field, int32_t value, bool update,
                                 const char* name)
    : mpModule(module), mField(field), mUpdate(update),
      mOld(module != nullptr && module->mpArrayParams != nullptr ? module->mpArrayParams->*field : 0),
      mNew(value) {
    SetName(name);
}

void TableSettingCmd::Set(int32_t value) {
    if (mpModule == nullptr || mpModule->mpArrayParams == nullptr) return;
    // Written before the update, which has to see the new setting.
    mpModule->mpArrayParams->*mField = value;
    if (mUpdate) mpModule->UpdateTableModule(true);
}

void TableSettingCmd::Do() {
    Set(mNew);
}

void TableSettingCmd::Undo() {
    Set(mOld);
}

SetBackupDataCmd::SetBackupDataCmd(TSModul* module, int32_t backup)
    : TableSettingCmd(module, &TArrayModParams::mBackupData, backup, false, "Backup Data") {}

SetArrayInterpolTypeCmd::SetArrayInterpolTypeCmd(TSModul* module, int32_t mode)
    : TableSettingCmd(module, &TArrayModParams::mInterpolation, mode, true, "Table Interpolation") {}

SetClipWrapCmd::SetClipWrapCmd(TSModul* module, int32_t clip)
    : TableSettingCmd(module, &TArrayModParams::mClip, clip, true, "Table ClipWrap") {}
