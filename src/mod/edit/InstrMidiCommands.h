// The instrument's "All" and "None" buttons of the five MIDI remote settings (Incremental, Panel to
// Midi, Remote to Midi, Midi In Active, SoftTakeover): each sets the instrument's setting and the
// same setting of every panel control of the instrument as one undoable step.
#pragma once

#include "BaseCommand.h"

#include <cstdint>
#include <string>

class TInstr;
class TSModul;

// The five settings; each knows its instrument field and the setting of a control.
enum class RemoteSetting { Incremental, PanelToMidi, RemoteToMidi, MidiInActive, SoftTakeover };

// The name of the setting: "Incremental", "Panel to Midi", "Remote to Midi", "Midi In Active",
// "SoftTakeover".
const char* RemoteSettingName(RemoteSetting setting);
// The control's current setting (0 or 1).
bool GetModuleRemoteSetting(const TSModul& module, RemoteSetting setting);
// Sets it (only on the kinds of module the setting exists for).
void SetModuleRemoteSetting(TSModul& module, RemoteSetting setting, bool on);

// The instrument's field: Do stores the new value, Undo the old one.
class InstrRemoteSettingCmd : public BaseCommand {
public:
    InstrRemoteSettingCmd(RemoteSetting setting, TInstr* instrument, int32_t oldValue, int32_t newValue);
    void Do() override;
    void Undo() override;

private:
    RemoteSetting mSetting;
    TInstr* mpInstr;
    int32_t mOldValue;
    int32_t mNewValue;
};

// A control's setting: Do sets the new value, Undo its negation (the command is made only when the
// two differ, so that is the value before).
class ModuleRemoteSettingCmd : public BaseCommand {
public:
    ModuleRemoteSettingCmd(RemoteSetting setting, TSModul* module, bool newValue);
    void Do() override;
    void Undo() override;

private:
    RemoteSetting mSetting;
    TSModul* mpModule;
    bool mNewValue;
};

// The members of the family by their names.
template <RemoteSetting S> class InstrSettingCmdOf : public InstrRemoteSettingCmd {
public:
    InstrSettingCmdOf(TInstr* instrument, int32_t oldValue, int32_t newValue)
        : InstrRemoteSettingCmd(S, instrument, oldValue, newValue) {}
};
template <RemoteSetting S> class ModuleSettingCmdOf : public ModuleRemoteSettingCmd {
public:
    ModuleSettingCmdOf(TSModul* module, bool newValue) : ModuleRemoteSettingCmd(S, module, newValue) {}
};
using SetIncrementalCmdInstr = InstrSettingCmdOf<RemoteSetting::Incremental>;
using SetPanelToMidiCmdInstr = InstrSettingCmdOf<RemoteSetting::PanelToMidi>;
using SetRemoteToMidiCmdInstr = InstrSettingCmdOf<RemoteSetting::RemoteToMidi>;
using SetMidiInActiveCmd = InstrSettingCmdOf<RemoteSetting::MidiInActive>;
using SetSoftTakeoverCmdInstr = InstrSettingCmdOf<RemoteSetting::SoftTakeover>;
using SetIncrementalCmd = ModuleSettingCmdOf<RemoteSetting::Incremental>;
using SetPanelToMidiCmd = ModuleSettingCmdOf<RemoteSetting::PanelToMidi>;
using SetRemoteToMidiCmd = ModuleSettingCmdOf<RemoteSetting::RemoteToMidi>;
using SetRemoteCmd = ModuleSettingCmdOf<RemoteSetting::MidiInActive>;
using SetSoftTakeoverCmd = ModuleSettingCmdOf<RemoteSetting::SoftTakeover>;

// Sets the instrument's setting and every control's to value (non-zero: on) as one group named
// "All <setting>" or "None <setting>" of the instrument's ensemble. A failing command rolls the
// group back; nothing is passed on.
void SubmitSetRemoteSetting(TInstr* instrument, RemoteSetting setting, int32_t value);
inline void SubmitSetIncremental(TInstr* instrument, int32_t value) {
    SubmitSetRemoteSetting(instrument, RemoteSetting::Incremental, value);
}
inline void SubmitSetPanelToMidi(TInstr* instrument, int32_t value) {
    SubmitSetRemoteSetting(instrument, RemoteSetting::PanelToMidi, value);
}
inline void SubmitSetRemoteToMidi(TInstr* instrument, int32_t value) {
    SubmitSetRemoteSetting(instrument, RemoteSetting::RemoteToMidi, value);
}
inline void SubmitSetMidiInActive(TInstr* instrument, int32_t value) {
    SubmitSetRemoteSetting(instrument, RemoteSetting::MidiInActive, value);
}
inline void SubmitSetSoftTakeover(TInstr* instrument, int32_t value) {
    SubmitSetRemoteSetting(instrument, RemoteSetting::SoftTakeover, value);
}
