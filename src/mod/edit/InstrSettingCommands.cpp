/*
 * Binds each named setting command to the state it changes. The command templates hold the target
 * and the values and call Apply; the switches and the ensemble's tempo setting pass the value to a
 * setter, while the instrument's integer settings share one store through a member pointer.
 * SubmitMidiDeviceChoice joins two of these commands into one step, because a device choice is
 * kept in two fields.
 */
#include "InstrSettingCommands.h"

#include "TEnsemble.h"
#include "TInstr.h"
#include "UndoManager.h"

#include <memory>

// --- Switches ---

SetPanelLockedCmd::SetPanelLockedCmd(TInstr* instrument, bool state)
    : SwitchSettingCmd(instrument, state, "Lock Panel") {}
// Uses the setter and not a plain store, because the instrument also weighs the ensemble's panel
// lock.
void SetPanelLockedCmd::Apply(bool state) {
    mpTarget->SetPanelLocked(state);
}

SetSnapChangedCmd::SetSnapChangedCmd(TInstr* instrument, bool state)
    : SwitchSettingCmd(instrument, state, "Only If Changed") {}
void SetSnapChangedCmd::Apply(bool state) {
    mpTarget->SetStoreOnlyIfChanged(state);
}

SetSnapRecallByParentCmd::SetSnapRecallByParentCmd(TInstr* instrument, bool state)
    : SwitchSettingCmd(instrument, state, "Recall By Parent ") {}
void SetSnapRecallByParentCmd::Apply(bool state) {
    mpTarget->SetSnapRecallByParent(state);
}

HideInstrNameInAutomation::HideInstrNameInAutomation(TInstr* instrument, bool state)
    : SwitchSettingCmd(instrument, state, "Hide Name In Automation") {}
void HideInstrNameInAutomation::Apply(bool state) {
    mpTarget->SetHideNameInAutomation(state);
}

// --- Values ---

void InstrValueCmd::Apply(int32_t value) {
    // The derived constructor picked the field, so this one body serves every InstrValueCmd class.
    // The value is stored as given, with no range check or null test, so callers must pass a valid
    // instrument and value.
    mpTarget->*mField = value;
}

SetStoreByParentCmd::SetStoreByParentCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "Store By Parent", &TInstr::mStoreByParent) {}

SetRecallByMidiCmd::SetRecallByMidiCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "Recall By Midi", &TInstr::mRecallByMidi) {}

SetVoiceAssignCmd::SetVoiceAssignCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "Voice Assign Mode", &TInstr::mVoiceAssignMode) {}

SetMidiInPortCmd::SetMidiInPortCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "MIDI In Device", &TInstr::mMidiInPort) {}

SetAllMidiInPortsCmd::SetAllMidiInPortsCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "All MidiIn Devices", &TInstr::mAllMidiInputs) {}

SetMidiOutActiveCmd::SetMidiOutActiveCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "Midi Out Active", &TInstr::mMidiOutActive) {}

SetMidiOutPortCmd::SetMidiOutPortCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "MIDI Out Device", &TInstr::mMidiOutPort) {}

SetAllMidiOutPortsCmd::SetAllMidiOutPortsCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "All MidiOut Devices", &TInstr::mAllMidiOutputs) {}

// Values are passed on in their stored form, so a switched-off controller arrives negative:
// controller 1 switched off is -2.
SetMorphCtrlCmd::SetMorphCtrlCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "Morph Control", &TInstr::mMorphController) {}

SetHoldCtrlCmd::SetHoldCtrlCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "Hold Control", &TInstr::mHoldController) {}

SetSustainCtrlCmd::SetSustainCtrlCmd(TInstr* instrument, int32_t oldValue, int32_t newValue)
    : InstrValueCmd(instrument, oldValue, newValue, "Sustain Control", &TInstr::mSostenutoController) {}

// Derives from ValueSettingCmd directly, because InstrValueCmd can only point at fields of a
// TInstr and the target here is the ensemble.
SetSetBPMBySnapshot::SetSetBPMBySnapshot(TEnsemble* ensemble, int32_t oldValue, int32_t newValue)
    : ValueSettingCmd(ensemble, oldValue, newValue, "Set BPM by Snapshot") {}
void SetSetBPMBySnapshot::Apply(int32_t value) {
    mpTarget->SetBpmBySnapshot(value);
}

void SubmitMidiDeviceChoice(TInstr* instrument, bool input, int32_t device) {
    if (instrument == nullptr || instrument->mpEnsemble == nullptr) return;
    // Any negative device counts as the entry for all devices and is stored as port -1: device -5
    // gives all-ports 1 and port -1, device 2 gives all-ports 0 and port 2.
    const bool all = device < 0;
    const int32_t port = all ? -1 : device;
    UndoManager& undo = instrument->mpEnsemble->GetUndoManager();
    // A named local, so the group lasts until the function returns and takes in both commands of
    // the chosen branch.
    UndoGroup group(undo, input ? "MIDI In Device" : "MIDI Out Device");
    if (input) {
        // Both commands run even if a value stays the same. Each old value is read just before its
        // own command, and the first command stores only the all-ports field, so the port read
        // next is still the one from before the choice.
        undo.Execute(
            std::make_unique<SetAllMidiInPortsCmd>(instrument, instrument->mAllMidiInputs, all ? 1 : 0));
        undo.Execute(std::make_unique<SetMidiInPortCmd>(instrument, instrument->mMidiInPort, port));
    } else {
        undo.Execute(
            std::make_unique<SetAllMidiOutPortsCmd>(instrument, instrument->mAllMidiOutputs, all ? 1 : 0));
        undo.Execute(std::make_unique<SetMidiOutPortCmd>(instrument, instrument->mMidiOutPort, port));
    }
}
