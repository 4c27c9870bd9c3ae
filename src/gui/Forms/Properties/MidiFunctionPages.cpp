/*
 * Turns edits on four MIDI property pages into commands and shows the module's stored values in
 * their controls. OnLoad wires each control to its page once; a control event then checks the new
 * value against the target and hands a command to Submit. RefreshAll writes the module's value
 * back, so a refused number gives way to the stored one. The small accessor functions serve the
 * value handlers that the controller and sync pages set up in their constructors.
 */
#include "MidiFunctionPages.h"

#include "DocumentAccess.h"
#include "FunctionPageRules.h"
#include "FunctionPageSupport.h"
#include "InstrMidiCommands.h"
#include "ModuleSettingCommands.h"
#include "PopupMenu_KGL.h"
#include "SwitchControl_KGL.h"
#include "TSModul.h"
#include "ValueEditControl_KGL.h"

#include <memory>

using namespace function_pages;

namespace midi_function_pages {

// A number field's value (final or not) when it is a number within the field's range.
bool FieldValue(const QX::KGL::ValueEditControl* field, const void* data, float& out) {
    // A missing field or event ends here, before the field's limits are read, so a caller may use
    // the field once this has returned true.
    if (field == nullptr || data == nullptr) return false;
    const auto& event = *static_cast<const QX::KGL::ValueEditEvent*>(data);
    return properties::FloatFromField(event.value, field->getMinimum(), field->getMaximum(), out);
}

void ShowNumber(QX::KGL::ValueEditControl* field, float value) {
    if (field != nullptr) field->setValue(value, false, 0, nullptr, true);
}

void FillSyncMenu(QX::KGL::ButtonMenuControl* menu) {
    if (menu == nullptr) return;
    QX::KGL::PopupMenu& items = menu->getMenu();
    items.clear();
    // The item's id is its index, the same number that SyncItemOfTicks yields for setValue and
    // that SyncItemTicks takes from a choice. The three must keep agreeing.
    for (int32_t item = 0; item < tessorn::gui::kSyncItemCount; ++item)
        items.addItem(tessorn::gui::SyncItemText(item), tessorn::gui::SyncItemText(item), item);
    menu->setValue(0);
}

// The controller number lives in the module's note number, the same value the Sel. Note Gate page
// reads and shows as its note.
long MidiNumber(TSModul& module) {
    return module.GetNoteNr();
}
void SetMidiNumber(TSModul& module, long value) {
    module.SetNoteNr(static_cast<int32_t>(value));
}
float StepSize(TSModul& module) {
    return static_cast<float>(module.GetStepSize());
}
void SetStepSize(TSModul& module, float value) {
    module.SetStepSize(value);
}
// The sync output value is kept in the lower range limit, which is also where the MIDI clock page
// reads its own.
float OutputValue(TSModul& module) {
    return module.GetRangeMin();
}
void SetOutputValue(TSModul& module, float value) {
    module.SetRangeMin(value);
}

} // namespace midi_function_pages

using namespace midi_function_pages;

// ---------------------------------------------------------------------------------------------
// MIDI clock inputs

void PrpFuncMIDIClockForm::OnLoad() {
    PropertiesForm::OnLoad();
    // The null check keeps a repeated OnLoad from wiring the control a second time.
    if (mpOutput == nullptr) mpOutput = WireControl<QX::KGL::ValueEditControl>(*this, kOutputValue, this);
}

void PrpFuncMIDIClockForm::RefreshAll() {
    if (GetTarget() != nullptr) ShowNumber(mpOutput, GetTarget()->GetRangeMin());
}

// The comparison with the stored value is exact: repeating a value records nothing, while each
// differing step of a drag becomes a command of its own. Every event of the field ends in a
// refresh, whether or not a command was submitted.
bool PrpFuncMIDIClockForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged || controlId != kOutputValue) return false;
    float value = 0.0f;
    // Read before Submit, because the command takes both the old and the new value.
    const float old = module->GetRangeMin();
    if (FieldValue(mpOutput, data, value) && value != old)
        Submit(*module, std::make_unique<SetClockOutputCmd>(module, old, value), "Output Value");
    RefreshAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Controller and Sel. Poly AT inputs

PrpFuncMIDICtrlSelForm::PrpFuncMIDICtrlSelForm()
    : mController(this, 13, "Controller Number", midi_function_pages::MidiNumber,
                  midi_function_pages::SetMidiNumber),
      mStepSize(this, 11, "Step Size", midi_function_pages::StepSize, midi_function_pages::SetStepSize) {}

void PrpFuncMIDICtrlSelForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mpSoftTakeover == nullptr)
        mpSoftTakeover = WireControl<QX::KGL::SwitchControl>(*this, kSoftTakeover, this);
}

void PrpFuncMIDICtrlSelForm::RefreshAll() {
    if (GetTarget() != nullptr && mpSoftTakeover != nullptr)
        properties::ShowValue(mpSoftTakeover, static_cast<int32_t>(GetTarget()->GetSoftTakeover() ? 1 : 0));
}

// Unlike the number fields, this makes no comparison with the module's state: each event that
// carries data submits a command, which is given just the new state.
bool PrpFuncMIDICtrlSelForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged || controlId != kSoftTakeover) return false;
    if (data != nullptr) {
        const bool on = static_cast<const QX::KGL::SwitchEvent*>(data)->value != 0;
        Submit(*module, std::make_unique<SetSoftTakeoverCmd>(module, on));
    }
    RefreshAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sel. Note Gate

void PrpFuncMIDISelNGateForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mpNote == nullptr) mpNote = WireControl<QX::KGL::ValueEditControl>(*this, kNote, this);
}

void PrpFuncMIDISelNGateForm::RefreshAll() {
    if (GetTarget() != nullptr) ShowNumber(mpNote, static_cast<float>(GetTarget()->GetNoteNr()));
}

// The range is checked twice, once for the raw value and once for the rounded note. FieldValue
// comes first because it also rules out a null field, which the second check dereferences. The
// comparison uses the rounded note, so with note 62 stored an entry of 61.5 becomes 62 and records
// nothing.
bool PrpFuncMIDISelNGateForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged || controlId != kNote) return false;
    float value = 0.0f;
    int32_t note = 0;
    const auto old = static_cast<float>(module->GetNoteNr());
    // The note is a whole number: the field's value rounded half away from zero.
    if (FieldValue(mpNote, data, value) &&
        properties::IntegerFromField(value, mpNote->getMinimum(), mpNote->getMaximum(), note) &&
        static_cast<float>(note) != old)
        Submit(*module, std::make_unique<SetNoteNrCmd>(module, old, static_cast<float>(note)), "Note");
    RefreshAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sync Clock

PrpFuncMIDISyncForm::PrpFuncMIDISyncForm()
    : mOutput(this, 3, "Sync Output Value", midi_function_pages::OutputValue,
              midi_function_pages::SetOutputValue) {}

void PrpFuncMIDISyncForm::OnLoad() {
    PropertiesForm::OnLoad();
    // Filling belongs to the one-time wiring because FillSyncMenu also sets the choice back to
    // item 0; the module's real rate appears with the next RefreshAll.
    if (mpRate == nullptr) {
        mpRate = WireControl<QX::KGL::ButtonMenuControl>(*this, kRate, this);
        FillSyncMenu(mpRate);
    }
    if (mpDuration == nullptr) {
        mpDuration = WireControl<QX::KGL::ButtonMenuControl>(*this, kDuration, this);
        FillSyncMenu(mpDuration);
    }
}

void PrpFuncMIDISyncForm::RefreshAll() {
    TSModul* module = GetTarget();
    if (module == nullptr) return;
    // The module stores ticks and the menu takes item numbers, so both values are converted on the
    // way out.
    if (mpRate != nullptr) mpRate->setValue(tessorn::gui::SyncItemOfTicks(SyncRateOf(*module)));
    if (mpDuration != nullptr) mpDuration->setValue(tessorn::gui::SyncItemOfTicks(SyncDurationOf(*module)));
}

bool PrpFuncMIDISyncForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged ||
        (controlId != kRate && controlId != kDuration))
        return false;
    if (data == nullptr) return true;
    // The event carries the item's id, not ticks. Choosing "1/16", for example, yields 6 ticks,
    // and that number is what the command stores.
    const int32_t ticks = tessorn::gui::SyncItemTicks(static_cast<const QX::KGL::SwitchEvent*>(data)->value);
    // A choice outside the menu gives no ticks and changes nothing.
    if (ticks == 0) return true;
    if (controlId == kRate) {
        const int32_t old = SyncRateOf(*module);
        if (ticks != old) Submit(*module, std::make_unique<SetMidiSyncCmd>(module, old, ticks), "SyncRate");
    } else {
        const int32_t old = SyncDurationOf(*module);
        if (ticks != old)
            Submit(*module, std::make_unique<SetSyncDurationCmd>(module, old, ticks), "Sync Duration");
    }
    return true;
}
