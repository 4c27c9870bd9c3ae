/*
 * Binds the number fields and switches of the range, default, MIDI limit and snapshot id sub-forms
 * to getters and setters of the selected module. Each handler member takes a control id, the name
 * of its undo step and the two accessors; a trailing true refreshes the whole sub-form after a
 * change, which matters where the module adjusts what was typed. Switches without a handler are
 * passed by id to PrpHandWiredForm: RefreshAll reads their state from the module and
 * onControlEvent turns a press into a command.
 */
#include "PrpSubRangeForms.h"

#include "ModuleSettingCommands.h"
#include "TSModul.h"

PrpSubRangeForm::PrpSubRangeForm()
    : mMax(this, 4, "Max. Range", &TSModul::GetRangeMax, &TSModul::SetRangeMax),
      mMin(this, 3, "Min. Range", &TSModul::GetRangeMin, &TSModul::SetRangeMin) {}

// These values limit or derive one another, so all six handlers refresh the whole sub-form. With a
// range of 0 to 2, a step size of 0.5 typed in 7 makes the module keep 4 steps, which field 8 must
// show at once; a size of 0 gives 127 steps and one of 5, wider than the range, gives 1.
PrpSubRangeKnobForm::PrpSubRangeKnobForm()
    : mMax(this, 4, "Maximum Range", &TSModul::GetRangeMax, &TSModul::SetRangeMax, true),
      mMin(this, 3, "Minimum Range", &TSModul::GetRangeMin, &TSModul::SetRangeMin, true),
      mMouseResolution(this, 9, "Mouse Resolution", &TSModul::GetMouseResolution,
                       &TSModul::SetMouseResolution, true),
      mSteps(this, 8, "NumSteps", &TSModul::GetNumSteps, &TSModul::SetNumSteps, true),
      mStepSize(
          this, 7, "Step Size", [](TSModul& m) { return static_cast<float>(m.GetStepSize()); },
          &TSModul::SetRangeStep, true),
      mDefault(this, 14, "Default Value", &TSModul::GetDefaultValue, &TSModul::SetDefaultValue, true) {}

PrpSubRangeButtonForm::PrpSubRangeButtonForm()
    : PrpHandWiredForm({10, 8, 9}), mOn(this, 4, "On Value", &TSModul::GetRangeMax, &TSModul::SetRangeMax),
      mOff(this, 3, "Off Value", &TSModul::GetRangeMin, &TSModul::SetRangeMin),
      mDefaultOn(this, 17, "Default Pos", &TSModul::GetDefaultOn, &TSModul::SetDefaultOn) {}

void PrpSubRangeButtonForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    const TSModul* module = GetTarget();
    if (module == nullptr) return;
    // The ids do not follow the mode numbers: 10 is mode 1, 8 is mode 2 and 9 is mode 3. A mode
    // outside 1 to 3 shows all three switches off.
    const int32_t mode = module->GetButtonMode();
    ShowState(10, mode == 1 ? 1 : 0);
    ShowState(8, mode == 2 ? 1 : 0);
    ShowState(9, mode == 3 ? 1 : 0);
}

bool PrpSubRangeButtonForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    const bool on = state != 0;
    if (controlId == 10)
        Execute(std::make_unique<SetButtonTriggerModeCmd>(module, on));
    else if (controlId == 8)
        Execute(std::make_unique<SetButtonGateModeCmd>(module, on));
    else if (controlId == 9)
        Execute(std::make_unique<SetButtonToggleModeCmd>(module, on));
    else
        return false;
    // The other switches must follow the new mode: if 9 was on (mode 3), a press of 8 stores mode
    // 2, so 9 has to go off as 8 goes on.
    RefreshAll();
    return true;
}

PrpSubRangePicTxtForm::PrpSubRangePicTxtForm()
    : mUpper(this, 9, "Max. Input Range", &TSModul::GetMidiUpperLimit, &TSModul::SetMidiUpperLimit, true),
      mLower(this, 4, "Min. Input Range", &TSModul::GetMidiLowerLimit, &TSModul::SetMidiLowerLimit, true) {}

PrpSubMidiRangeForm::PrpSubMidiRangeForm()
    : mUpper(this, 9, "MIDI Upper Limit", &TSModul::GetMidiUpperLimit, &TSModul::SetMidiUpperLimit),
      mLower(this, 7, "MIDI Lower Limit", &TSModul::GetMidiLowerLimit, &TSModul::SetMidiLowerLimit) {}

// The default refreshes after a change because the module limits it to the entries there are: 9
// typed on a switch of four entries is kept, and shown, as 4.
PrpSubFuncSwitch::PrpSubFuncSwitch()
    : mDefault(this, 1, "Default Value", &TSModul::GetSwitchDefault, &TSModul::SetSwitchDefault, true),
      mMouseResolution(this, 4, "Mouse Reso.", &TSModul::GetMouseResolution, &TSModul::SetMouseResolution),
      mSwitchOff(this, 8, "Enable Switch Off", &TSModul::GetEnableSwitchOff, &TSModul::SetEnableSwitchOff) {}

PrpSubFuncSwitch2::PrpSubFuncSwitch2()
    : mDefault(this, 1, "Default Value", &TSModul::GetSwitchDefault, &TSModul::SetSwitchDefault, true),
      mMouseResolution(this, 4, "Mouse Reso.", &TSModul::GetMouseResolution, &TSModul::SetMouseResolution) {}

PrpSubSnapIdForm::PrpSubSnapIdForm()
    : PrpHandWiredForm({3, 5}), mId(this, 1, "Set SnapId", &TSModul::GetSnapId, &TSModul::SetSnapId, true) {}

void PrpSubSnapIdForm::RefreshAll() {
    // The id's field too: a taken id entered shows the kept one at once.
    PrpHandWiredForm::RefreshAll();
    const TSModul* module = GetTarget();
    if (module == nullptr) return;
    ShowState(3, module->GetSnapIsolate() ? 1 : 0);
    ShowState(5, module->GetRandIsolate() ? 1 : 0);
}

bool PrpSubSnapIdForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    if (controlId == 3)
        Execute(std::make_unique<SetSnapIsolateCmd>(module, state != 0));
    else if (controlId == 5)
        Execute(std::make_unique<SetRandIsolateCmd>(module, state != 0));
    else
        return false;
    return true;
}

PrpSubDefault::PrpSubDefault()
    : PrpHandWiredForm({8}),
      mDefault(this, 1, "Default Value", &TSModul::GetDefaultValue, &TSModul::SetDefaultValue, true) {}

void PrpSubDefault::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    // The switch is the inverse of the stored word: 0 shows it on, any other value off.
    if (const TSModul* module = GetTarget()) ShowState(8, module->GetEventThru() == 0 ? 1 : 0);
}

bool PrpSubDefault::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || controlId != 8 || !SwitchState(controlId, code, data, state)) return false;
    // The command stores the word: 1 stops the events.
    Execute(std::make_unique<SetEventThruCmd>(module, state == 0));
    return true;
}
