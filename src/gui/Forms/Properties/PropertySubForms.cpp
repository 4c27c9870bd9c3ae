#include "PropertySubForms.h"

#include "Init_KGL.h"

// One line per sub-form: its form name, then its factory once the class exists
// (&CreatePropertySubForm<Class>).
const std::vector<PropertySubFormEntry>& PropertySubForms() {
    static const std::vector<PropertySubFormEntry> entries = {
        {"SubAutomation", nullptr},      {"SubColor", nullptr},         {"SubDefault", nullptr},
        {"SubFuncSwitch", nullptr},      {"SubFuncSwitch2", nullptr},   {"SubGrainCloud", nullptr},
        {"SubGrowMin", nullptr},         {"SubIteration", nullptr},     {"SubMidiRange", nullptr},
        {"SubMidiReceive", nullptr},     {"SubPanelSelect", nullptr},   {"SubRange", nullptr},
        {"SubRangeButton", nullptr},     {"SubRangeKnob", nullptr},     {"SubRangePicTxt", nullptr},
        {"SubReceiveExt", nullptr},      {"SubReceiveInt", nullptr},    {"SubSampler", nullptr},
        {"SubSizeDefault", nullptr},     {"SubSizeFader", nullptr},     {"SubSizeKnob", nullptr},
        {"SubSizeXY", nullptr},          {"SubSnapshotID", nullptr},    {"SubStatusActive", nullptr},
        {"SubStatusActiveM", nullptr},   {"SubStatusMono", nullptr},    {"SubStatusPoly", nullptr},
        {"SubSwitch", nullptr},          {"SubType", nullptr},          {"SubVisibility", nullptr},
        {"SubVisibilityLabel", nullptr}, {"SubVisibilityMtr", nullptr},
    };
    return entries;
}

void RegisterPropertySubForms() {
    for (const PropertySubFormEntry& entry : PropertySubForms()) {
        if (entry.create == nullptr) continue;
        // Registered already (the library's registry keeps every entry until it stops).
        if (QX::KGL::Form* known = QX::KGL::CreateFormByName(entry.name)) {
            delete known;
            continue;
        }
        QX::KGL::RegisterFormType(entry.name, entry.create);
    }
}
