/*
 * Connects the number and switch fields of the function pages to module properties. Each
 * constructor gives a handler its page, the id of the control, the name its undo step carries and
 * a getter and setter pair from the namespace below. The pairs are plain functions over TSModul,
 * so one pair can serve several pages, each with its own step name. The pages keep no copy of a
 * value here: reading and writing go straight to the module.
 */
#include "ComposedFunctionPages.h"

#include "DocumentAccess.h"
#include "TSModul.h"

namespace composed_function_pages {

// The module properties the bound fields set.
float RangeMin(TSModul& module) {
    return module.GetRangeMin();
}
void SetRangeMin(TSModul& module, float value) {
    module.SetRangeMin(value);
}
float RangeMax(TSModul& module) {
    return module.GetRangeMax();
}
void SetRangeMax(TSModul& module, float value) {
    module.SetRangeMax(value);
}
// Integer fields work in long while the module takes int32_t, hence the casts in the setters; they
// narrow without a range check of their own.
long MouseResolution(TSModul& module) {
    return module.GetMouseResolution();
}
void SetMouseResolution(TSModul& module, long value) {
    module.SetMouseResolution(static_cast<int32_t>(value));
}
long DelayLength(TSModul& module) {
    return DelayBufferLength(module);
}
void SetDelayLength(TSModul& module, long value) {
    SetDelayBufferLength(module, static_cast<int32_t>(value));
}
// Kept apart from DelayLength because the unit differs: the Scope counts milliseconds, the event
// delay counts events.
long EventDelayLength(TSModul& module) {
    return EventDelayBufferLength(module);
}
void SetEventDelayLength(TSModul& module, long value) {
    SetEventDelayBufferLength(module, static_cast<int32_t>(value));
}
// One stored number with two meanings: the controller number on the controller output page, the
// note number on the poly aftertouch page.
long MidiNumber(TSModul& module) {
    return module.GetNoteNr();
}
void SetMidiNumber(TSModul& module, long value) {
    module.SetNoteNr(static_cast<int32_t>(value));
}
long MidiOutDisabled(TSModul& module) {
    return module.GetMidiCtrlOption();
}
void SetMidiOutDisabled(TSModul& module, long value) {
    module.SetMidiCtrlOption(static_cast<int32_t>(value));
}
long Continuous(TSModul& module) {
    return module.GetLampOption();
}
void SetContinuous(TSModul& module, long value) {
    module.SetLampOption(static_cast<int32_t>(value));
}
long WrapMode(TSModul& module) {
    return module.GetWrapMode();
}
void SetWrapMode(TSModul& module, long value) {
    module.SetWrapMode(static_cast<int32_t>(value));
}

} // namespace composed_function_pages

using namespace composed_function_pages;

// The status sub-form is missing from this list because its initializer stands in the class; being
// declared first, it is also constructed first.
PrpFuncSnapshotForm::PrpFuncSnapshotForm()
    : mMouseResolution(this, 5, "Mouse Reso.", composed_function_pages::MouseResolution,
                       composed_function_pages::SetMouseResolution) {}

PrpFuncEventDelayForm::PrpFuncEventDelayForm()
    : mBufferLength(this, 4, "Change Event Delay Buffer Size", composed_function_pages::EventDelayLength,
                    composed_function_pages::SetEventDelayLength) {}

PrpFuncScopeForm::PrpFuncScopeForm()
    : mBufferLength(this, 6, "Change Buffer Size", composed_function_pages::DelayLength,
                    composed_function_pages::SetDelayLength) {}

// A Constant keeps its value in the range minimum, so writing 2.5 here sets GetRangeMin() to 2.5.
PrpFuncConstantForm::PrpFuncConstantForm()
    : mValue(this, 1, "Set Constant Value", composed_function_pages::RangeMin,
             composed_function_pages::SetRangeMin) {}

// The transition time is the value source's maximum.
PrpFuncSmootherForm::PrpFuncSmootherForm()
    : mTime(this, 6, "Smoother Transition Time", composed_function_pages::RangeMax,
            composed_function_pages::SetRangeMax) {}

PrpFuncLampForm::PrpFuncLampForm()
    : mMax(this, 9, "Max Value", composed_function_pages::RangeMax, composed_function_pages::SetRangeMax),
      mMin(this, 7, "Min Value", composed_function_pages::RangeMin, composed_function_pages::SetRangeMin),
      mContinuous(this, 3, "Continuous", composed_function_pages::Continuous,
                  composed_function_pages::SetContinuous) {}

PrpFuncMeterForm::PrpFuncMeterForm()
    : mMax(this, 9, "Max Value", composed_function_pages::RangeMax, composed_function_pages::SetRangeMax),
      mMin(this, 7, "Min Value", composed_function_pages::RangeMin, composed_function_pages::SetRangeMin) {}

PrpFuncRouterMForm::PrpFuncRouterMForm()
    : mWrap(this, 4, "Router Wrap Mode", composed_function_pages::WrapMode,
            composed_function_pages::SetWrapMode) {}

// Construction follows the declarations in the class, not this list: controller number, range,
// status, then the switch. Moving a declaration changes the handler order.
PrpFuncETMCtrlForm::PrpFuncETMCtrlForm()
    : mController(this, 3, "Controller Number", composed_function_pages::MidiNumber,
                  composed_function_pages::SetMidiNumber),
      mMidiOutDisabled(this, 9, "Disable Midi Out", composed_function_pages::MidiOutDisabled,
                       composed_function_pages::SetMidiOutDisabled) {}

PrpFuncETMPolyATForm::PrpFuncETMPolyATForm()
    : mNote(this, 3, "Note Number", composed_function_pages::MidiNumber,
            composed_function_pages::SetMidiNumber) {}
