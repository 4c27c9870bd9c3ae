// ChangeAutomationIdCmd: the undoable change of a panel control's automation id ("Change
// Automation Id"). An XY control's second value source follows with the new id + 1. With notify, the
// host hears of both the old and the new parameter index.
#pragma once

#include "BaseCommand.h"

#include <cstdint>

class TSModul;

class ChangeAutomationIdCmd : public BaseCommand {
public:
    ChangeAutomationIdCmd(TSModul* module, int32_t newId, bool notify);

    void Do() override;
    void Undo() override;

private:
    // The module's ids become first (and, for an XY control, second).
    void Apply(int32_t first, int32_t second);
    void Notify(int32_t from, int32_t to, int32_t fromSecond, int32_t toSecond);

    TSModul* mpModule;
    int32_t mNewId;
    bool mNotify;
    int32_t mOldId = -1;
    int32_t mOldSecondId = -1;
};
