/*
 * Shows and edits the table of the properties' target module. OnLoad wires the controls once,
 * RefreshAll copies the module's settings and the table's fields into them, and onControlEvent
 * takes each change back. Backup, interpolation and clip/wrap belong to the module and change
 * through submitted commands; range, step, display and units belong to the table and are written
 * straight into it. After an edit the fields are mostly filled again from the stored state, so the
 * page shows what was accepted and not what was typed.
 */
#include "TableFunctionPage.h"

#include "CtrlData.h"
#include "DocumentAccess.h"
#include "FunctionPageSupport.h"
#include "LabelControl_KGL.h"
#include "PopupMenu_KGL.h"
#include "SwitchControl_KGL.h"
#include "TArrayModParams.h"
#include "TMessageText.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableCommands.h"
#include "TableDialogs.h"
#include "TableFiles.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <cmath>
#include <memory>
#include <string>

using namespace function_pages;

namespace table_page {

namespace {

// Half away from zero; false for values that are no number or beyond the integers.
bool Rounded(float value, int32_t& out) {
    // 2147483520 is the largest float below 2^31. A bound of 2147483647 would round up to 2^31 as
    // a float and let through a value that doesn't fit the integer.
    return properties::IntegerFromField(value, -2147483520.0f, 2147483520.0f, out);
}

} // namespace

// The count is rounded before dividing: a range of 10 with n = 4 gives 2.5, and n = 2.6 counts as
// 3 and gives 3.333. A count that rounds to zero, is negative or is no number gives 0.
float StepOfCount(float range, float n) {
    int32_t count = 0;
    if (!Rounded(n, count) || count <= 0) return 0.0f;
    return range / static_cast<float>(count);
}

// Fits the size to a whole number of steps over the range. For a range of 10, a size of 4 makes
// 2.5 steps, rounded to 3, so the step becomes 3.333. A size of more than twice the range rounds
// to no steps and gives 0.
float StepOfSize(float range, float size) {
    if (!(size > 0.0f)) return 0.0f;
    return StepOfCount(range, range / size);
}

// Inverse of StepOfCount: a range of 10 with step 2.5 gives 4. The negated comparison also turns
// away a NaN step, and a quotient too large for an integer gives 0.
int32_t CountOfStep(float range, float step) {
    int32_t count = 0;
    if (!(step > 0.0f) || !Rounded(range / step, count)) return 0;
    return count;
}

// Numbers the items from 0 in list order. The event handlers store and compare these numbers
// directly, so moving an item changes what it selects.
void FillMenu(QX::KGL::Form& form, int32_t id, std::initializer_list<const char*> items) {
    auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(form.getControl(id));
    if (menu == nullptr) return;
    menu->getMenu().clear();
    intptr_t i = 0;
    for (const char* item : items)
        menu->getMenu().addItem(item, item, i++);
    menu->setValue(0);
}

void SelectItem(QX::KGL::Form& form, int32_t id, int32_t item) {
    if (auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(form.getControl(id))) menu->setValue(item);
}

// Answers -1 when there is no event data, which the callers turn away by their range checks. The
// cast is unchecked, so use it only for events of menus and switches.
int32_t ChosenItem(const void* data) {
    return data != nullptr ? static_cast<const QX::KGL::SwitchEvent*>(data)->value : -1;
}

} // namespace table_page

using namespace table_page;

// Asked anew by each method and not kept, since the target or its table can change between calls.
// Null without a target.
TRealArray* PrpFuncArrayForm::Table() const {
    return GetTarget() != nullptr ? TableOf(*GetTarget()) : nullptr;
}

QX::KGL::ValueEditControl* PrpFuncArrayForm::Field(int32_t id) {
    return dynamic_cast<QX::KGL::ValueEditControl*>(getControl(id));
}

// A missing field reads as 0, which StepOfCount and StepOfSize turn into a step of 0.
float PrpFuncArrayForm::FieldValue(int32_t id) {
    const QX::KGL::ValueEditControl* field = Field(id);
    return field != nullptr ? field->getValue() : 0.0f;
}

// A value that is infinite or NaN is not shown; the field then keeps what it had.
void PrpFuncArrayForm::ShowField(int32_t id, float value) {
    if (QX::KGL::ValueEditControl* field = Field(id); field != nullptr && std::isfinite(value))
        field->setValue(value, false, 0, nullptr, true);
}

void PrpFuncArrayForm::ShowLabel(int32_t id, const std::string& text) {
    if (auto* label = dynamic_cast<QX::KGL::LabelControl*>(getControl(id))) label->setTextString(text);
}

void PrpFuncArrayForm::OnLoad() {
    PropertiesForm::OnLoad();
    // The base class runs on each load, but wiring and filling happen once; filling again would
    // set the menus back to item 0.
    if (mWired) return;
    mWired = true;
    for (int32_t id : {kInterpolation, kClipWrap, kDisplayUnits, kXUnits, kYUnits})
        WireControl<QX::KGL::ButtonMenuControl>(*this, id, this);
    for (int32_t id : {kBackup, kOpen, kSave, kRelease, kSetSize})
        WireControl<QX::KGL::SwitchControl>(*this, id, this);
    for (int32_t id : {kMax, kMin, kDefault, kStepSize, kNumSteps, kSamplesPerSec, kSamplesPerTick, kBpm,
                       kTicksPerBeat, kBeats})
        WireControl<QX::KGL::ValueEditControl>(*this, id, this);
    FillMenu(*this, kDisplayUnits, {"Numeric", "Midi Note", "0 - 100 %"});
    // RefreshUnits relies on this order: item 2 is "Milliseconds" and item 3 "Tempo Ticks".
    FillMenu(*this, kXUnits, {"Index", "[0 ... 1]", "Milliseconds", "Tempo Ticks"});
    FillMenu(*this, kYUnits, {"Index", "[0 ... 1]"});
    if (QX::KGL::ValueEditControl* step = Field(kStepSize)) step->setMinimum(0.0f);
    if (QX::KGL::ValueEditControl* steps = Field(kNumSteps)) steps->setMinimum(0.0f);
}

// Bounds minimum and maximum by each other and the step size by the span. The limits come from the
// fields, not the table, so these must already hold the current values.
void PrpFuncArrayForm::FollowRange() {
    const TRealArray* table = Table();
    if (table == nullptr) return;
    if (QX::KGL::ValueEditControl* max = Field(kMax)) max->setMinimum(FieldValue(kMin));
    if (QX::KGL::ValueEditControl* min = Field(kMin)) min->setMaximum(FieldValue(kMax));
    if (QX::KGL::ValueEditControl* step = Field(kStepSize)) step->setMaximum(table->GetValueSpan());
}

void PrpFuncArrayForm::RefreshUnits() {
    const TRealArray* table = Table();
    const bool has = table != nullptr;
    const int32_t xType = has ? table->mXUnits.GetUnitType() : 0;
    for (int32_t id : {kXUnits, kYUnits})
        if (QX::KGL::Control* control = getControl(id)) control->setEnabled(has);
    if (has) {
        SelectItem(*this, kXUnits, xType);
        SelectItem(*this, kYUnits, table->mYUnits.GetUnitType());
    }
    // The sample rate applies to X types 2 and 3, the tempo fields below to type 3 only. Without a
    // table all are disabled and keep their last numbers.
    if (QX::KGL::Control* rate = getControl(kSamplesPerSec))
        rate->setEnabled(has && (xType == 2 || xType == 3));
    for (int32_t id : {kSamplesPerTick, kBpm, kTicksPerBeat, kBeats})
        if (QX::KGL::Control* control = getControl(id)) control->setEnabled(has && xType == 3);
    if (!has) return;
    const TParamUnitsParams& x = table->mXUnits;
    ShowField(kSamplesPerSec, x.GetRate());
    ShowField(kSamplesPerTick, x.GetTickLength());
    ShowField(kTicksPerBeat, static_cast<float>(x.GetTicksPerBeat()));
    ShowField(kBpm, x.GetTempo());
    ShowField(kBeats, x.GetLengthInBeats());
}

void PrpFuncArrayForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    TSModul* module = GetTarget();
    if (module == nullptr) return;
    if (const TArrayModParams* settings = TableSettingsOf(*module)) {
        properties::ShowValue(getControl(kBackup), static_cast<int32_t>(settings->mBackupData != 0 ? 1 : 0));
        SelectItem(*this, kClipWrap, settings->mClip != 0 ? 1 : 0);
        SelectItem(*this, kInterpolation, settings->mInterpolation);
    }
    const TRealArray* table = Table();
    auto* path = dynamic_cast<QX::KGL::TextEditControl*>(getControl(kFile));
    if (table != nullptr) {
        ShowLabel(kXSize, std::to_string(table->mX));
        ShowLabel(kYSize, std::to_string(table->mY));
        if (path != nullptr) path->setTextString(table->GetPath());
        ShowLabel(kClients, std::to_string(table->GetClientCount()));
        // The bounds first, so that each value is shown as it is.
        if (QX::KGL::ValueEditControl* max = Field(kMax)) max->setMinimum(-3.4e38f);
        // Limits left from the previous table could otherwise get in the way of the new values.
        // 3.4e38 is just below the largest float, so in effect there is no limit.
        if (QX::KGL::ValueEditControl* min = Field(kMin)) min->setMaximum(3.4e38f);
        if (QX::KGL::ValueEditControl* step = Field(kStepSize)) step->setMaximum(3.4e38f);
        ShowField(kMin, table->mMinimum);
        ShowField(kMax, table->mMaximum);
        ShowField(kStepSize, table->mStep);
        ShowField(kDefault, table->mDefault);
        // The number of steps is not stored but worked out from span and step: a span of 10 with
        // step 2.5 shows 4.
        ShowField(kNumSteps, static_cast<float>(CountOfStep(table->GetValueSpan(), table->mStep)));
        SelectItem(*this, kDisplayUnits, table->mDisplay);
        // Puts back the limits lifted above, and has to come after the fields are filled because
        // it reads them.
        FollowRange();
    } else {
        ShowLabel(kXSize, "empty");
        ShowLabel(kYSize, "empty");
        if (path != nullptr) path->setTextString("<empty>");
        ShowLabel(kClients, " - ");
    }
    RefreshUnits();
}

// Acts only on the final event of an edit, and takes the number from the field rather than from
// the event. Ignored events still count as handled.
bool PrpFuncArrayForm::RangeEvent(int32_t controlId, const void* data) {
    const auto* event = static_cast<const QX::KGL::ValueEditEvent*>(data);
    TRealArray* table = Table();
    if (event == nullptr || !event->final || table == nullptr) return true;
    switch (controlId) {
    case kMin:
    case kMax:
        if (controlId == kMin)
            table->SetMinimum(FieldValue(kMin));
        else
            table->SetMaximum(FieldValue(kMax));
        // A new range keeps the number of steps and adapts their size. With 5 steps, a span
        // growing from 10 to 20 changes the step from 2 to 4. The field still holds the old count
        // here, as RefreshAll runs later.
        table->mStep = StepOfCount(table->GetValueSpan(), FieldValue(kNumSteps));
        FollowRange();
        break;
    case kDefault:
        table->mDefault = FieldValue(kDefault);
        table->UpdateUsers();
        break;
    case kStepSize:
        table->mStep = StepOfSize(table->GetValueSpan(), FieldValue(kStepSize));
        table->UpdateUsers();
        break;
    case kNumSteps:
        table->mStep = StepOfCount(table->GetValueSpan(), FieldValue(kNumSteps));
        table->UpdateUsers();
        break;
    default:
        break;
    }
    // Shows the fitted values: a step size of 3 typed for a span of 10 comes back as 3.333 with 3
    // steps.
    RefreshAll();
    return true;
}

bool PrpFuncArrayForm::UnitEvent(int32_t controlId) {
    TRealArray* table = Table();
    if (table != nullptr) {
        TParamUnitsParams& x = table->mXUnits;
        const float value = FieldValue(controlId);
        switch (controlId) {
        case kSamplesPerSec:
            x.SetRate(value);
            break;
        case kSamplesPerTick:
            x.SetTickLength(value);
            break;
        case kBpm:
            x.SetTempo(value);
            break;
        case kTicksPerBeat:
            // The check comes before the cast, because converting NaN or a float too large for the
            // integer is undefined. Fractions are cut off, so 4.9 becomes 4; a value outside 0 to
            // 9999 changes nothing.
            if (std::isfinite(value) && value >= 0.0f && value <= 9999.0f)
                x.SetTicksPerBeat(static_cast<int32_t>(value));
            break;
        case kBeats:
            x.SetTempoFromBeats(value);
            break;
        default:
            break;
        }
        table->UpdateUsers();
    }
    // One entry can change another field, as beats set the tempo, so all unit fields are read
    // back. This also replaces a number that was not accepted.
    RefreshUnits();
    return true;
}

// True means the event was dealt with, even if nothing changed; false leaves it to the caller.
// Without a target module nothing is handled.
bool PrpFuncArrayForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    const TArrayModParams* settings = TableSettingsOf(*module);
    TRealArray* table = Table();
    switch (controlId) {
    case kBackup: {
        const int32_t on =
            data != nullptr && static_cast<const QX::KGL::SwitchEvent*>(data)->value != 0 ? 1 : 0;
        // Both sides are brought to 0 or 1 first, so any nonzero setting equals "on" and an
        // unchanged state submits no command.
        if (settings != nullptr && on != (settings->mBackupData != 0 ? 1 : 0))
            Submit(*module, std::make_unique<SetBackupDataCmd>(module, on));
        return true;
    }
    case kInterpolation: {
        const int32_t item = ChosenItem(data);
        if (settings != nullptr && item >= 0 && item <= 3 && item != settings->mInterpolation)
            Submit(*module, std::make_unique<SetArrayInterpolTypeCmd>(module, item));
        return true;
    }
    case kClipWrap: {
        const int32_t item = ChosenItem(data);
        if (settings != nullptr && (item == 0 || item == 1) && item != (settings->mClip != 0 ? 1 : 0))
            Submit(*module, std::make_unique<SetClipWrapCmd>(module, item));
        return true;
    }
    case kOpen:
        OpenTableFileDialog(module);
        RefreshAll();
        return true;
    case kSave:
        if (table != nullptr) SaveTableDataDialog2(*table);
        RefreshAll();
        return true;
    case kRelease:
        if (table != nullptr) {
            // The module leaves the table's clients and uses none.
            module->SetTable(nullptr);
            // Looks the table up again and so shows the page as empty; the local pointer was
            // fetched before the release and is not used after it.
            RefreshAll();
            if (ICtrlData* holder = ControlDataOf(*module)) {
                holder->GetData(1)->NotifyViews(-1);
                holder->GetData(2)->NotifyViews(-1);
            }
        }
        return true;
    case kSetSize:
        RunTableSizeDialog(*module);
        RefreshAll();
        return true;
    case kMax:
    case kMin:
    case kDefault:
    case kStepSize:
    case kNumSteps:
        return RangeEvent(controlId, data);
    case kDisplayUnits: {
        const int32_t item = ChosenItem(data);
        if (table != nullptr && item >= 0 && item <= 2) {
            // Written to the table without a command, so UpdateUsers has to pass the change on to
            // the table's users.
            table->mDisplay = item;
            table->UpdateUsers();
        }
        return true;
    }
    case kXUnits:
    case kYUnits: {
        if (table == nullptr) {
            MessageBoxText("Cannot set Units since there is no Table! Unit formats are part of the Table.",
                           0);
            return true;
        }
        const int32_t item = ChosenItem(data);
        // The record refuses a type that needs a rate or tick length it lacks.
        if (controlId == kXUnits && item >= 0)
            table->mXUnits.SetUnitType(item);
        else if (item >= 0)
            table->mYUnits.SetUnitType(item);
        table->UpdateUsers();
        // Sets the menu back to the stored type if the choice was refused, and enables the rate
        // and tempo fields that go with the type now in force.
        RefreshUnits();
        return true;
    }
    case kSamplesPerSec:
    case kSamplesPerTick:
    case kBpm:
    case kTicksPerBeat:
    case kBeats:
        return UnitEvent(controlId);
    default:
        return false;
    }
}
