/*
 * Switches one of five MIDI settings on an instrument and on the controls in its panel element
 * table, as one undo group. SubmitSetRemoteSetting opens the group, compares each present value
 * with the wanted one and executes a command only where they differ. The commands reach their data
 * through the switch helpers, so the reading and writing cases of a setting must name the same
 * state. A new setting needs a case in every one of those switches.
 */
#include "InstrMidiCommands.h"

#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "UndoManager.h"

#include <exception>
#include <vector>

namespace {

// Returns a reference into the instrument, so one lookup serves both the read in
// SubmitSetRemoteSetting and the stores in Do and Undo.
int32_t& FieldOf(TInstr& instr, RemoteSetting setting) {
    switch (setting) {
    case RemoteSetting::Incremental:
        return instr.mIncremental;
    case RemoteSetting::PanelToMidi:
        return instr.mPanelToMidi;
    case RemoteSetting::RemoteToMidi:
        return instr.mRemoteToMidi;
    case RemoteSetting::MidiInActive:
        return instr.mMidiInActive;
    // SoftTakeover leaves the switch for the shared return below, which gives every path a result.
    // A setting added without its own case would also end up on mSoftTakeover.
    case RemoteSetting::SoftTakeover:
        break;
    }
    return instr.mSoftTakeover;
}

// The instrument whose tables hold the control.
TInstr* InstrumentOf(const TSModul& module) {
    return module.mpMem != nullptr ? module.mpMem->mpInstr : nullptr;
}

} // namespace

const char* RemoteSettingName(RemoteSetting setting) {
    switch (setting) {
    case RemoteSetting::Incremental:
        return "Incremental";
    case RemoteSetting::PanelToMidi:
        return "Panel to Midi";
    case RemoteSetting::RemoteToMidi:
        return "Remote to Midi";
    case RemoteSetting::MidiInActive:
        return "Midi In Active";
    case RemoteSetting::SoftTakeover:
        break;
    }
    return "SoftTakeover";
}

// The flags are spread over three flag words of the module, and MidiInActive reads the control's
// kF0Remote bit. SubmitSetRemoteSetting relies on this result to decide whether a control needs a
// command.
bool GetModuleRemoteSetting(const TSModul& module, RemoteSetting setting) {
    switch (setting) {
    case RemoteSetting::Incremental:
        return (module.mFlags2 & TSModul::kF2Incremental) != 0;
    case RemoteSetting::PanelToMidi:
        return (module.mFlags1 & TSModul::kF1PanelToMidi) != 0;
    case RemoteSetting::RemoteToMidi:
        return (module.mFlags2 & TSModul::kF2RemoteToMidi) != 0;
    case RemoteSetting::MidiInActive:
        return (module.mFlags0 & TSModul::kF0Remote) != 0;
    case RemoteSetting::SoftTakeover:
        break;
    }
    return module.GetSoftTakeover();
}

void SetModuleRemoteSetting(TSModul& module, RemoteSetting setting, bool on) {
    switch (setting) {
    case RemoteSetting::Incremental:
        module.SetIncremental(on);
        return;
    case RemoteSetting::PanelToMidi:
        module.SetPanelToMidi(on);
        return;
    case RemoteSetting::RemoteToMidi:
        module.SetRemoteToMidi(on);
        return;
    case RemoteSetting::MidiInActive:
        // This setting goes through the instrument and not the module alone, because the
        // controller table has to follow the flag: a control switched off leaves it, and undo
        // brings it back. A module without mpMem, or whose mpMem has no instrument, stays
        // unchanged.
        if (TInstr* instr = InstrumentOf(module)) {
            instr->SetControlRemote(&module, on);
        }
        return;
    case RemoteSetting::SoftTakeover:
        module.SetSoftTakeover(on);
        return;
    }
}

InstrRemoteSettingCmd::InstrRemoteSettingCmd(RemoteSetting setting, TInstr* instrument, int32_t oldValue,
                                             int32_t newValue)
    : mSetting(setting), mpInstr(instrument), mOldValue(oldValue), mNewValue(newValue) {
    SetName(RemoteSettingName(setting));
}

void InstrRemoteSettingCmd::Do() {
    FieldOf(*mpInstr, mSetting) = mNewValue;
}

void InstrRemoteSettingCmd::Undo() {
    FieldOf(*mpInstr, mSetting) = mOldValue;
}

ModuleRemoteSettingCmd::ModuleRemoteSettingCmd(RemoteSetting setting, TSModul* module, bool newValue)
    : mSetting(setting), mpModule(module), mNewValue(newValue) {
    // A control's remote input switch is captioned "Remote"; the others by their setting.
    const char* caption = setting == RemoteSetting::MidiInActive ? "Remote" : RemoteSettingName(setting);
    SetName(std::string(caption) + (newValue ? " on" : " off"));
}

void ModuleRemoteSettingCmd::Do() {
    SetModuleRemoteSetting(*mpModule, mSetting, mNewValue);
}

// Right only if the control really held the opposite value before Do, so whoever builds the
// command has to compare first, as SubmitSetRemoteSetting does.
void ModuleRemoteSettingCmd::Undo() {
    SetModuleRemoteSetting(*mpModule, mSetting, !mNewValue);
}

void SubmitSetRemoteSetting(TInstr* instrument, RemoteSetting setting, int32_t value) {
    if (instrument == nullptr || instrument->mpEnsemble == nullptr) {
        return;
    }
    UndoManager& undo = instrument->mpEnsemble->GetUndoManager();
    // Controls only know on and off, while the instrument's field takes the number itself: value 2
    // stores 2 in the field, switches the controls on and names the group "All".
    const bool on = value != 0;
    // Opening the group has its own try block, so that EndGroup below is reached only when there
    // is a group to end.
    try {
        undo.BeginGroup(std::string(on ? "All " : "None ") + RemoteSettingName(setting));
    } catch (const std::exception&) {
        return; // no group could be opened: nothing was changed
    }
    try {
        const int32_t current = FieldOf(*instrument, setting);
        // An equal field gets no command, but the controls are still walked, since they can differ
        // from the instrument's setting.
        if (value != current) {
            undo.Execute(std::make_unique<InstrRemoteSettingCmd>(setting, instrument, current, value));
        }
        // The element list is replaced as controls are entered again: walk a copy.
        const std::vector<TMidiTableEntry> elements =
            instrument->GetMidiTables().Get(TMidiInTables::PanelElements).entries;
        for (const TMidiTableEntry& entry : elements) {
            TSModul* module = entry.record != nullptr ? entry.record->mpModule : nullptr;
            // The state is read when the entry's turn comes, after the earlier commands have run.
            // A control already in the wanted state gets no command, so undo does not flip it.
            if (module == nullptr || module->mpSrcVar == nullptr ||
                GetModuleRemoteSetting(*module, setting) == on) {
                continue;
            }
            undo.Execute(std::make_unique<ModuleRemoteSettingCmd>(setting, module, on));
        }
    } catch (const std::exception&) {
        undo.RollbackGroup();
    }
    undo.EndGroup();
}
