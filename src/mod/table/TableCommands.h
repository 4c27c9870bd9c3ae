// The undoable table settings of a table module's properties (TArrayModParams): whether the table's
// values are stored with the module, how positions are interpolated and whether they are clipped
// or wrapped. Each keeps the setting before for its undo.
#pragma once

#include "BaseCommand.h"
#include "TArrayModParams.h"

#include <cstdint>

class TSModul;

// One setting of the module's table parameters: Do stores the new value, Undo the value the module
// had when the command was made; with `update` the module is updated each time (its routine chosen
// again). A module without table parameters is left alone.
class TableSettingCmd : public BaseCommand {
public:
    void Do() override;
    void Undo() override;

protected:
    TableSettingCmd(TSModul* module, int32_t TArrayModParams::*field, int32_t value, bool update,
                    const char* name);

private:
    void Set(int32_t value);
    TSModul* mpModule;
    int32_t TArrayModParams::*mField;
    bool mUpdate;
    int32_t mOld;
    int32_t mNew;
};

// "Backup Data": the table's values stored with the module (nonzero) or not.
class SetBackupDataCmd : public TableSettingCmd {
public:
    SetBackupDataCmd(TSModul* module, int32_t backup);
};

// "Table Interpolation": the interpolation mode (0 none, 1 X, 2 Y, 3 both); the module updated.
class SetArrayInterpolTypeCmd : public TableSettingCmd {
public:
    SetArrayInterpolTypeCmd(TSModul* module, int32_t mode);
};

// "Table ClipWrap": the clip flag (nonzero clips, zero wraps); the module updated.
class SetClipWrapCmd : public TableSettingCmd {
public:
    SetClipWrapCmd(TSModul* module, int32_t clip);
};
