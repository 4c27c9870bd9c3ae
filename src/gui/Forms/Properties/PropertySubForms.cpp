/*
 * Keeps the form names and factories in one table and feeds it to the form library. Registration
 * walks the table in order and asks the library for a form of each name before adding it, so the
 * library's own registry is the only record of what is done and no flag is kept here. A new
 * sub-form needs just a line in the table.
 */
#include "PropertySubForms.h"

#include "Init_KGL.h"
#include "PrpSubPanelForms.h"
#include "PrpSubRangeForms.h"
#include "PrpSubReceiveIntForm.h"
#include "PrpSubStatusForms.h"

// One line per sub-form: its form name, then its factory once the class exists
// (&CreatePropertySubForm<Class>).
const std::vector<PropertySubFormEntry>& PropertySubForms() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The names are string literals and live as long. They are the keys that the page
    // resources use and need not follow the class names: "SubMidiReceive" makes a
    // PrpSubReceiveMidiForm. Changing a spelling here cuts the link to the resources.
    static const std::vector<PropertySubFormEntry> entries = {
        {"SubAutomation", &CreatePropertySubForm<PrpSubAutomationForm>},
        {"SubColor", &CreatePropertySubForm<PrpSubColorForm>},
        {"SubDefault", &CreatePropertySubForm<PrpSubDefault>},
        {"SubFuncSwitch", &CreatePropertySubForm<PrpSubFuncSwitch>},
        {"SubFuncSwitch2", &CreatePropertySubForm<PrpSubFuncSwitch2>},
        {"SubGrainCloud", &CreatePropertySubForm<PrpSubGrainCloudForm>},
        {"SubGrowMin", &CreatePropertySubForm<PrpSubGrowMinForm>},
        {"SubIteration", &CreatePropertySubForm<PrpSubIterationForm>},
        {"SubMidiRange", &CreatePropertySubForm<PrpSubMidiRangeForm>},
        {"SubMidiReceive", &CreatePropertySubForm<PrpSubReceiveMidiForm>},
        {"SubPanelSelect", &CreatePropertySubForm<PrpSubPanelSelectForm>},
        {"SubRange", &CreatePropertySubForm<PrpSubRangeForm>},
        {"SubRangeButton", &CreatePropertySubForm<PrpSubRangeButtonForm>},
        {"SubRangeKnob", &CreatePropertySubForm<PrpSubRangeKnobForm>},
        {"SubRangePicTxt", &CreatePropertySubForm<PrpSubRangePicTxtForm>},
        {"SubReceiveExt", &CreatePropertySubForm<PrpSubReceiveExtForm>},
        {"SubReceiveInt", &CreatePropertySubForm<PrpSubReceiveIntForm>},
        {"SubSampler", &CreatePropertySubForm<PrpSubSamplerForm>},
        {"SubSizeDefault", &CreatePropertySubForm<PrpSubSizeSetDefaultForm>},
        {"SubSizeFader", &CreatePropertySubForm<PrpSubSizeFaderForm>},
        {"SubSizeKnob", &CreatePropertySubForm<PrpSubSizeKnobForm>},
        {"SubSizeXY", &CreatePropertySubForm<PrpSubSizeXYForm>},
        {"SubSnapshotID", &CreatePropertySubForm<PrpSubSnapIdForm>},
        {"SubStatusActive", &CreatePropertySubForm<PrpSubStatusAlwaysActForm>},
        {"SubStatusActiveM", &CreatePropertySubForm<PrpSubStatusMuteAlwaysActForm>},
        {"SubStatusMono", &CreatePropertySubForm<PrpSubStatusMonoForm>},
        {"SubStatusPoly", &CreatePropertySubForm<PrpSubStatusPolyForm>},
        {"SubSwitch", &CreatePropertySubForm<PrpSubSwitchForm>},
        {"SubType", &CreatePropertySubForm<PrpSubTypeForm>},
        {"SubVisibility", &CreatePropertySubForm<PrpSubVisibleForm>},
        {"SubVisibilityLabel", &CreatePropertySubForm<PrpSubVisibleLabelForm>},
        {"SubVisibilityMtr", &CreatePropertySubForm<PrpSubVisibleMtrForm>},
    };
    return entries;
}

void RegisterPropertySubForms() {
    for (const PropertySubFormEntry& entry : PropertySubForms()) {
        // A null factory must not reach the library, which would have nothing to call for that
        // name.
        if (entry.create == nullptr) continue;
        // Registered already (the library's registry keeps every entry until it stops).
        if (QX::KGL::Form* known = QX::KGL::CreateFormByType(entry.name)) {
            // The probe constructs a real form, which belongs to this loop and would leak without
            // the delete. The factories load nothing, so a repeated call costs one construction
            // per entry.
            delete known;
            continue;
        }
        // Reached only for a name the library could not create. If two entries shared a name, the
        // first would win, because the probe for the second would already find it.
        QX::KGL::RegisterFormType(entry.name, entry.create);
    }
}
