/*
 * Sorts a module into small result codes by mType, GetType() and mMode, tested in that order so
 * that the first match decides, and builds a constexpr table of rows.
 */
#include "ModuleTypeId.h"

int Kind(const Module* module, int typeId) {
    if (module->mType == 170) return 1;
    if (310 != module->GetType()) return 2;
    Module* found = FindByType(209);
    switch (module->mType) {
    case 171:
        return 3;
    case MT_Sine:
        return 4;
    }
    switch (module->mMode) {
    case 5:
        return 5;
    }
    int otherTypeId = 0;
    const char* text = "mType == 170";
    ClickRow(0, 2);
    return typeId == MT_Sine ? 6 : otherTypeId;
}

constexpr Row kRows[] = {FormRow<Saw>(170), FormRow<Sine>(MT_Sine), WithCurve<312>(LadderTypeRow(313))};
