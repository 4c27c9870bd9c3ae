// The named setting commands of an instrument or macro (TInstr) and of the ensemble that the
// instrument, ensemble and send/receive pages build: snapshot behaviour, voice assignment, panel
// lock, MIDI ports and controllers, automation naming, and the ensemble's tempo-from-snapshot
// switch. "Midi In Active" is InstrMidiCommands.h's SetMidiInActiveCmd, "Max Automation Parameter
// Id" AutomationCommands.h's SetMaxNumAutomationParametersCmd. Every command only reloads the
// properties window after its step.
#pragma once

#include "SettingCommand.h"

#include <cstdint>

class TEnsemble;
class TInstr;

// --- Switches ---

// "Lock Panel": TInstr::SetPanelLocked; while the ensemble's panel lock is set the instrument stays
// locked, so neither Do nor Undo unlocks it then.
class SetPanelLockedCmd : public SwitchSettingCmd<TInstr> {
public:
    SetPanelLockedCmd(TInstr* instrument, bool state);

private:
    void Apply(bool state) override;
};

// "Only If Changed": a snapshot stores only the values that differ from the stored one.
class SetSnapChangedCmd : public SwitchSettingCmd<TInstr> {
public:
    SetSnapChangedCmd(TInstr* instrument, bool state);

private:
    void Apply(bool state) override;
};

// "Recall By Parent " (two blanks before "on" or "off").
class SetSnapRecallByParentCmd : public SwitchSettingCmd<TInstr> {
public:
    SetSnapRecallByParentCmd(TInstr* instrument, bool state);

private:
    void Apply(bool state) override;
};

// "Hide Name In Automation": the automation names leave out the instrument's name.
class HideInstrNameInAutomation : public SwitchSettingCmd<TInstr> {
public:
    HideInstrNameInAutomation(TInstr* instrument, bool state);

private:
    void Apply(bool state) override;
};

// --- Values (instrument, value read by the page, new value; plain stores) ---

// An integer setting of the instrument, named by its class.
class InstrValueCmd : public ValueSettingCmd<TInstr, int32_t> {
protected:
    using Field = int32_t TInstr::*;
    InstrValueCmd(TInstr* instrument, int32_t oldValue, int32_t newValue, const char* name, Field field)
        : ValueSettingCmd(instrument, oldValue, newValue, name), mField(field) {}

private:
    void Apply(int32_t value) override;
    Field mField;
};

// "Store By Parent".
class SetStoreByParentCmd : public InstrValueCmd {
public:
    SetStoreByParentCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "Recall By Midi": a program change recalls the snapshot of its number.
class SetRecallByMidiCmd : public InstrValueCmd {
public:
    SetRecallByMidiCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "Voice Assign Mode": 0 oldest, 1 reassign, 2 newest, 4 nearest.
class SetVoiceAssignCmd : public InstrValueCmd {
public:
    SetVoiceAssignCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "MIDI In Device": the index of the input port in the device list (-1 none chosen).
class SetMidiInPortCmd : public InstrValueCmd {
public:
    SetMidiInPortCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "All MidiIn Devices": the instrument takes every input port (1) or only its own.
class SetAllMidiInPortsCmd : public InstrValueCmd {
public:
    SetAllMidiInPortsCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "Midi Out Active".
class SetMidiOutActiveCmd : public InstrValueCmd {
public:
    SetMidiOutActiveCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "MIDI Out Device": the index of the output port (-1 none chosen).
class SetMidiOutPortCmd : public InstrValueCmd {
public:
    SetMidiOutPortCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "All MidiOut Devices".
class SetAllMidiOutPortsCmd : public InstrValueCmd {
public:
    SetAllMidiOutPortsCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "Morph Control": the controller number that moves the snapshot morph (a switched-off controller
// n is stored as -(n + 1)).
class SetMorphCtrlCmd : public InstrValueCmd {
public:
    SetMorphCtrlCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "Hold Control": the hold pedal's controller number.
class SetHoldCtrlCmd : public InstrValueCmd {
public:
    SetHoldCtrlCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "Sustain Control": the sustain (sostenuto) pedal's controller number.
class SetSustainCtrlCmd : public InstrValueCmd {
public:
    SetSustainCtrlCmd(TInstr* instrument, int32_t oldValue, int32_t newValue);
};

// "Set BPM by Snapshot": the ensemble's switch that a snapshot recall sets the tempo.
class SetSetBPMBySnapshot : public ValueSettingCmd<TEnsemble, int32_t> {
public:
    SetSetBPMBySnapshot(TEnsemble* ensemble, int32_t oldValue, int32_t newValue);

private:
    void Apply(int32_t value) override;
};

// A MIDI device chosen on a send/receive page, as one step named "MIDI In Device" (input) or
// "MIDI Out Device": device -1 (the entry for all devices) gives all-ports 1 and port -1, a device
// index gives all-ports 0 and that port. The old values are the instrument's settings now. Nothing
// without instrument or ensemble.
void SubmitMidiDeviceChoice(TInstr* instrument, bool input, int32_t device);
