// The MIDI input tables of an instrument (filling and emptying them on the user-interface thread,
// with the full-table messages), the distribution of poly pressure, and MIDI learn.
#include "TInstr.h"

#include "MidiRoutines.h"
#include "ModuleTypeTable.h"
#include "PanelValues.h"
#include "AudioProcessingLink.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"

#include <algorithm>

namespace {

using Kind = TMidiInTables::Kind;

// Message ids of the full tables.
constexpr unsigned kMsgRemoteDeactivated = 20012;
constexpr unsigned kMsgTooManyMidiIns = 20013;

// The routines of the table entries, in the one signature every table routine has.
void UnisonSpreadEntry(TModuleMem* mem, int32_t, float, int32_t voice, int32_t unison) {
    SpreadRoutine(mem, voice, unison);
}
void PolyAftertouchEntry(TModuleMem* mem, int32_t key, float value, int32_t voice, int32_t) {
    PolyPressureRoutine(mem, key, value, voice);
}
void SelectiveEntry(TModuleMem* mem, int32_t number, float value, int32_t, int32_t) {
    ControllerRoutine(mem, number, value);
}

// The type lies in mFlags0 from bit 6 up; shifted down, it can be compared with the kRemote
// constants.
int32_t RemoteTypeOf(const TSModul& module) {
    return (module.mFlags0 & TSModul::kF0RemoteTypeMask) >> 6;
}
bool IsRemoteOn(const TSModul& module) {
    return (module.mFlags0 & TSModul::kF0Remote) != 0;
}
// A panel control that the learn and remote settings apply to.
bool HasControlKind(const TSModul& module) {
    const TModDat* dat = module.GetModDat();
    return dat != nullptr && dat->ctrlKind != 0 && dat->ctrlKind != 10;
}
bool IsLearnMarked(const TSModul& module) {
    return module.mpSrcVar != nullptr && module.mpSrcVar->mMidiLearn;
}

DocumentObserver* ControllerOf(const TInstr& instr) {
    return instr.mpEnsemble != nullptr ? instr.mpEnsemble->mpObserver : nullptr;
}

void RefreshProperties(const TInstr& instr, TSModul* module) {
    if (DocumentObserver* controller = ControllerOf(instr)) {
        controller->RefreshProperties(module);
    }
}

} // namespace

namespace {

constexpr int32_t kButtonToggleMode = 3;
// The margin around the current value within which a remote value that was last received counts
// as meeting it (soft takeover).
constexpr float kTakeoverTolerance = 0.004999999888241291f;

// Sets the value of the control's first (or second) value source as a remote input does; a
// control set from MIDI passes the value on to MIDI out only with its remote-to-MIDI option.
void ApplyRemoteValue(TModuleMem* mem, const TSModul& module, bool second, float value) {
    const uint32_t flags = (module.mFlags2 & TSModul::kF2RemoteToMidi) != 0 ? kSourceUpdateAll : 3u;
    if (second) {
        SetModuleSourceValue2(mem, value, flags);
    } else {
        SetModuleSourceValue(mem, value, flags, false);
    }
}

// One value source of a panel control receives a remote value (0..1 after clamping).
void ReceiveRemoteValue(TModuleMem* mem, TSModul& module, TSrcVar& source, bool second, float value) {
    float v = std::clamp(value, 0.0f, 1.0f);
    const bool incremental = (module.mFlags2 & TSModul::kF2Incremental) != 0;
    switch (module.mType) {
    case MT_Receive:
    case MT_Switch:
        // A relative value is applied to the current one where there are more than two entries.
        // With fewer, v is taken as the absolute position even if the control is set to
        // incremental.
        if (incremental && source.GetNumEntries() > 2) {
            v = ApplyRelativeController(v, source.mValue);
        }
        // Staying on the position returns before the ensemble is marked, so a remote value that
        // moves within one position does not make the document count as modified.
        if (source.IsSamePosition(v)) {
            return;
        }
        ApplyRemoteValue(mem, module, second, v);
        if (module.mpEnsemble != nullptr) {
            module.mpEnsemble->SetModified(1);
        }
        return;
    case MT_Button:
        if (RemoteTypeOf(module) != TInstr::kRemoteNote) {
            break;
        }
        // A note: pressed (any velocity) or released.
        v = value > 0.0f ? 0.5f : 0.0f;
        // In toggle mode a release is ignored and a press flips the button: from 0.5 or more to 0,
        // from below that to 0.5. Acting on the release as well would undo the press at once.
        if (module.mButtonMode == kButtonToggleMode) {
            if (v == 0.0f) {
                return;
            }
            v = source.mValue >= 0.5f ? 0.0f : 0.5f;
        }
        if (!source.IsSamePosition(v)) {
            ApplyRemoteValue(mem, module, second, v);
        }
        return;
    default:
        break;
    }
    // Relative input has no position of its own that could meet the current value, so it takes
    // precedence over soft takeover.
    if (incremental) {
        v = ApplyRelativeController(v, source.mValue);
    } else if (module.GetSoftTakeover()) {
        // The value is taken only where it meets the current value coming from the last one.
        const float current = source.mValue;
        // The last value has to be read before it is replaced, and it is replaced even if the new
        // one is refused. With the control at 0.5 and 0.8 received last, 0.7 is ignored but
        // remembered; 0.45 then crosses 0.5 from above and is taken. A following 0.4 is taken too,
        // as 0.45 lies within the tolerance of the value just set.
        const float last = source.mLastMidiIn;
        source.mLastMidiIn = v;
        if ((last < current + kTakeoverTolerance && v > current) ||
            (last > current - kTakeoverTolerance && v < current)) {
            ApplyRemoteValue(mem, module, second, v);
        }
        return;
    }
    if (!source.IsSamePosition(v)) {
        ApplyRemoteValue(mem, module, second, v);
    }
}

} // namespace

// The table entry names just the module, so the number is compared here with the assignment of the
// value source, and an event with another number does nothing. The two tests are independent: an
// XY with the same number on both axes moves both. A record without a module is ignored.
void PanelControlEventRoutine(TModuleMem* mem, int32_t number, float value, int32_t, int32_t) {
    TSModul* module = mem != nullptr ? mem->mpModule : nullptr;
    if (module == nullptr) {
        return;
    }
    if (module->mpSrcVar != nullptr && number == module->mpSrcVar->mMidiController) {
        ReceiveRemoteValue(mem, *module, *module->mpSrcVar, false, value);
    }
    // The Y axis of an XY has an assignment of its own.
    if (module->mType == MT_XY && module->mpSrcVar2 != nullptr &&
        number == module->mpSrcVar2->mMidiController) {
        ReceiveRemoteValue(mem, *module, *module->mpSrcVar2, true, value);
    }
}

// ---------------------------------------------------------------------------------------------
// Filling the tables

namespace {

// Enters the entry; a full table shows 20013 once per table. Answers whether it was entered.
bool AddRoutineEntry(TMidiInTables& tables, Kind kind, const TMidiTableEntry& entry, bool atFront) {
    if (tables.Add(kind, entry, atFront) == TMidiInTables::AddResult::Added) {
        return true;
    }
    // The mark is kept per kind of table, so a full note-on table does not silence the message of
    // another one.
    if (!tables.IsWarned(kind)) {
        tables.SetWarned(kind);
        TMessageText message(kMsgTooManyMidiIns);
        message.SetArgNumber(1, static_cast<float>(TMidiInTables::kMaxEntries));
        MessageBoxMsg(message, 0);
    }
    return false;
}

// Chooses the routine by module type. A record without a module, or with a type not listed here,
// gives null, which the callers store in the entry as it is.
MidiInRoutine NoteRoutineOf(const TModuleMem* record) {
    switch (record->mpModule != nullptr ? record->mpModule->mType : -1) {
    case MT_NotePitch:
        return &NotePitchRoutine;
    case MT_Spread:
        return &UnisonSpreadEntry;
    case MT_OnVel:
        return &OnVelocityRoutine;
    case MT_OffVel:
        return &OffVelocityRoutine;
    case MT_Gate:
        return &GateRoutine;
    case MT_STGate:
        return &SingleTriggerGateRoutine;
    case MT_SelGate:
        return &SelectiveGateRoutine;
    default:
        return nullptr;
    }
}

} // namespace

// A panel control gets PanelControlEventRoutine, which sorts out the events by number itself; a
// note module gets the routine of its type. A null record is ignored, as in the other methods that
// add entries.
void TInstr::AddNoteOnAssignment(TModuleMem* record, bool fromPanel) {
    if (record == nullptr) {
        return;
    }
    const int32_t type = record->mpModule != nullptr ? record->mpModule->mType : -1;
    // The types picked by TakesNoteOnFirst are entered ahead of those already in the table; panel
    // controls are appended whatever their type.
    const bool front = !fromPanel && TakesNoteOnFirst(type);
    AddRoutineEntry(mMidiTables, TMidiInTables::NoteOn,
                    {record, fromPanel ? &PanelControlEventRoutine : NoteRoutineOf(record), fromPanel},
                    front);
}

void TInstr::AddNoteOffAssignment(TModuleMem* record, bool fromPanel) {
    if (record == nullptr) {
        return;
    }
    AddRoutineEntry(mMidiTables, TMidiInTables::NoteOff,
                    {record, fromPanel ? &PanelControlEventRoutine : NoteRoutineOf(record), fromPanel},
                    false);
}

void TInstr::AddPolyPressureAssignment(TModuleMem* record, bool fromPanel) {
    if (record == nullptr) {
        return;
    }
    const int32_t type = record->mpModule != nullptr ? record->mpModule->mType : -1;
    // Selective key pressure is handled by number and value like a controller, without a voice;
    // other poly pressure modules get the routine that is told the voice.
    const MidiInRoutine routine = fromPanel              ? &PanelControlEventRoutine
                                  : type == MT_SelPolyAT ? &SelectiveEntry
                                                         : &PolyAftertouchEntry;
    AddRoutineEntry(mMidiTables, TMidiInTables::PolyPressure, {record, routine, fromPanel}, false);
}

// Adds to the table directly instead of through AddRoutineEntry, because a refused panel control
// gets a message naming it, whether or not the table is marked as warned, and a refused remote
// control loses its remote flag.
void TInstr::AddMidiControllerAssignment(TModuleMem* record, bool fromPanel) {
    if (record == nullptr) {
        return;
    }
    const TMidiTableEntry entry{record, fromPanel ? &PanelControlEventRoutine : &SelectiveEntry, fromPanel};
    if (mMidiTables.Add(TMidiInTables::Controller, entry, false) == TMidiInTables::AddResult::Added) {
        return;
    }
    TSModul* module = record->mpModule;
    if (fromPanel) {
        // Shown for every control that loses its remote input.
        TMessageText message(kMsgRemoteDeactivated);
        message.SetArgNumber(1, static_cast<float>(TMidiInTables::kMaxEntries));
        message.SetArg(2, TStr("MIDI controller messages"));
        message.SetArg(3, module != nullptr ? module->mName : TStr(""));
        MessageBoxMsg(message, 0);
    } else if (!mMidiTables.IsWarned(TMidiInTables::Controller)) {
        mMidiTables.SetWarned(TMidiInTables::Controller);
        TMessageText message(kMsgTooManyMidiIns);
        message.SetArgNumber(1, static_cast<float>(TMidiInTables::kMaxEntries));
        MessageBoxMsg(message, 0);
    }
    // Without an entry the control can receive no controller, so its flag is cleared to match.
    // SwitchRemoteOn and SetControlRemote read that flag to find out whether switching on worked.
    if (module != nullptr && IsRemoteControlType(module->mType)) {
        module->mFlags0 &= static_cast<uint8_t>(~TSModul::kF0Remote);
    }
}

// These entries carry no routine, nor do those for channel pressure and program change: code that
// walks these tables must work from the record.
void TInstr::AddPitchbendAssignment(TModuleMem* record) {
    if (record != nullptr) {
        AddRoutineEntry(mMidiTables, TMidiInTables::Pitchbend, {record, nullptr, false}, false);
    }
}

void TInstr::AddChannelPressureAssignment(TModuleMem* record) {
    if (record != nullptr) {
        AddRoutineEntry(mMidiTables, TMidiInTables::ChannelPressure, {record, nullptr, false}, false);
    }
}

void TInstr::AddProgramChangeAssignment(TModuleMem* record) {
    if (record != nullptr) {
        AddRoutineEntry(mMidiTables, TMidiInTables::ProgramChange, {record, nullptr, false}, false);
    }
}

// Learn and HasLearnCandidate walk this list, so a control has to be in it before it can learn. A
// source without a module or record is ignored.
void TInstr::AddPanelElement(TSrcVar* source) {
    if (source == nullptr || source->mpModule == nullptr || source->mpModule->mpMem == nullptr) {
        return;
    }
    const TSModul& module = *source->mpModule;
    if (IsPanelElementType(module.mType) || module.mType == MT_Snapshot) {
        mMidiTables.Add(TMidiInTables::PanelElements, {module.mpMem, nullptr, false}, false);
    }
}

void TInstr::AddMidiInAssignment(TSModul* module) {
    if (module == nullptr) {
        return;
    }
    TModuleMem* record = module->mpMem;
    const int32_t type = module->mType;
    if (IsRemoteControlType(type)) {
        if (IsRemoteOn(*module)) {
            switch (RemoteTypeOf(*module)) {
            case TInstr::kRemoteController:
                AddMidiControllerAssignment(record, true);
                break;
            case TInstr::kRemoteKeyPressure:
                AddMidiAssignmentMode1(record);
                break;
            case TInstr::kRemoteNote:
                AddMidiAssignmentMode2(record);
                AddMidiAssignmentMode2b(record);
                break;
            default:
                break;
            }
        }
        // Entered with the remote off as well: a control without an assignment must still be found
        // by MIDI learn.
        AddPanelElement(module->mpSrcVar);
        return;
    }
    switch (type) {
    case MT_Snapshot:
    case MT_SnapValue:
        AddPanelElement(module->mpSrcVar);
        break;
    case MT_NotePitch:
    case MT_OnVel:
    case MT_Spread:
        AddNoteOnAssignment(record, false);
        break;
    case MT_OffVel:
        AddNoteOffAssignment(record, false);
        break;
    case MT_Gate:
    case MT_STGate:
    case MT_SelGate:
        // A gate has to hear both ends of the note, so it is entered in two tables with the same
        // routine.
        AddNoteOnAssignment(record, false);
        AddNoteOffAssignment(record, false);
        break;
    case MT_PolyAT:
        AddPolyPressureAssignment(record, false);
        break;
    case MT_PitchBend:
        AddPitchbendAssignment(record);
        break;
    case MT_Controller:
        AddMidiControllerAssignment(record, false);
        AddPanelElement(module->mpSrcVar);
        break;
    case MT_SelPolyAT:
        AddPolyPressureAssignment(record, false);
        AddPanelElement(module->mpSrcVar);
        break;
    case MT_ChanAT:
        AddChannelPressureAssignment(record);
        break;
    case MT_StartStop:
        AddStartStopModule(record);
        break;
    case MT_ProgCh:
        AddProgramChangeAssignment(record);
        break;
    case MT_NoteRange:
        AddListener(Listeners::NoteRange, module);
        break;
    case MT_MidiChannel:
        AddListener(Listeners::Channel, module);
        break;
    case MT_Tuning:
        AddListener(Listeners::Tuning, module);
        break;
    case MT_VoiceInfo:
        AddListener(Listeners::Voice, module);
        break;
    case MT_Master:
        // Master modules are listed with the instrument of the ensemble's top module rather than
        // with this one; if there is none, they are not listed.
        if (mpEnsemble != nullptr && mpEnsemble->mpTopModule != nullptr &&
            mpEnsemble->mpTopModule->mpInstr != nullptr) {
            mpEnsemble->mpTopModule->mpInstr->AddListener(Listeners::Master, module);
        }
        break;
    default:
        break;
    }
}

// Takes the module out of whatever AddMidiInAssignment may have entered it in. It goes through the
// tables of all kinds and the listener lists instead of asking for the type, so it does not matter
// whether the remote settings have changed since the entry was made.
void TInstr::RemovePanelElement(TModuleMem* record) {
    if (record == nullptr) {
        return;
    }
    TSModul* module = record->mpModule;
    if (module != nullptr && module->mpSrcVar != nullptr) {
        // Soft takeover then starts over as if 0 had been received last.
        module->mpSrcVar->mLastMidiIn = 0.0f;
    }
    for (int32_t k = 0; k < TMidiInTables::kKinds; ++k) {
        mMidiTables.Remove(static_cast<Kind>(k), record);
    }
    if (module != nullptr) {
        RemoveListener(Listeners::Tuning, module);
        RemoveListener(Listeners::NoteRange, module);
        RemoveListener(Listeners::Channel, module);
        RemoveListener(Listeners::Voice, module);
        TInstr* root = mpEnsemble != nullptr && mpEnsemble->mpTopModule != nullptr
                           ? mpEnsemble->mpTopModule->mpInstr
                           : nullptr;
        if (root != nullptr) {
            // Level and tune go back to 0 just when the last Master module leaves. Without the
            // earlier state, removing some other module from an ensemble that has no Master module
            // would reset them too.
            const bool wasListed = !root->GetListeners(Listeners::Master).empty();
            root->RemoveListener(Listeners::Master, module);
            if (wasListed && root->GetListeners(Listeners::Master).empty()) {
                root->SetMasterLevel(0.0f);
                root->SetTune(0.0f, false);
            }
        }
    }
    if (mpEnsemble != nullptr && mpEnsemble->GetEngine() != nullptr) {
        mpEnsemble->GetEngine()->RemoveStartStopModule(record);
    }
}

// ---------------------------------------------------------------------------------------------
// MIDI learn

namespace {

// Switches the control's remote input on with the remote type and number. False for modules
// without remote input and when the control could not be entered.
bool SwitchRemoteOn(TSModul& module, int32_t remoteType, int32_t number) {
    if (!IsRemoteControlType(module.mType) || module.mpMem == nullptr) {
        return false;
    }
    module.SetRemoteType(number, remoteType);
    module.SetRemote(number, true);
    // Read back instead of assumed, since AddMidiControllerAssignment clears the flag again when
    // the table is full.
    return IsRemoteOn(module);
}

// Step 2 of every learn: the other controls that had the same assignment lose it.
void ClearOtherAssignments(TInstr& instr, int32_t remoteType, int32_t number) {
    // The element list changes while remotes are switched: walk a copy of the records.
    const std::vector<TMidiTableEntry> elements =
        instr.GetMidiTables().Get(TMidiInTables::PanelElements).entries;
    for (const TMidiTableEntry& entry : elements) {
        TSModul* module = entry.record != nullptr ? entry.record->mpModule : nullptr;
        // Controls still marked for learning are the new owners of the assignment and must be
        // spared, so the marks may not be removed before this runs.
        if (module == nullptr || !HasControlKind(*module) || module->mpSrcVar == nullptr ||
            IsLearnMarked(*module)) {
            continue;
        }
        // Type and number must both match: learning note 7 leaves a control on controller 7 alone.
        if (IsRemoteOn(*module) && RemoteTypeOf(*module) == remoteType && module->GetNoteNr() == number) {
            module->SetRemote(number, false);
            RefreshProperties(instr, module);
        }
    }
}

// Gives the assignment to the marked controls, then takes it from the others; several marked
// controls may end up sharing one number. For buttons one success is enough. For the other kinds
// the last marked control decides: if the first of two is entered and the second refused, the
// answer is false and the old owners keep their assignment.
bool Learn(TInstr& instr, int32_t remoteType, int32_t number, bool incremental, bool buttonsOnly) {
    const std::vector<TMidiTableEntry> elements =
        instr.GetMidiTables().Get(TMidiInTables::PanelElements).entries;
    bool lastSucceeded = false;
    bool any = false;
    for (const TMidiTableEntry& entry : elements) {
        TSModul* module = entry.record != nullptr ? entry.record->mpModule : nullptr;
        if (module == nullptr || !HasControlKind(*module) || !IsLearnMarked(*module)) {
            continue;
        }
        if (buttonsOnly && module->mType != MT_Button) {
            continue;
        }
        lastSucceeded = SwitchRemoteOn(*module, remoteType, number);
        if (lastSucceeded) {
            any = true;
            RefreshProperties(instr, module);
            if (remoteType == TInstr::kRemoteController) {
                module->SetIncremental(incremental);
                RefreshProperties(instr, module);
            } else {
                // Without this, a control that was incremental before would take key pressure as a
                // step from its current value.
                module->SetIncremental(false);
            }
        }
    }
    const bool clear = buttonsOnly ? any : lastSucceeded;
    if (clear) {
        ClearOtherAssignments(instr, remoteType, number);
    }
    return buttonsOnly ? any : clear;
}

} // namespace

bool TInstr::LearnController(bool incremental, int32_t number) {
    return Learn(*this, TInstr::kRemoteController, number, incremental, false);
}

bool TInstr::LearnPolyPressure(int32_t key) {
    return Learn(*this, TInstr::kRemoteKeyPressure, key, false, false);
}

// Notes are learned by buttons alone; other marked controls are passed over and keep their
// settings.
bool TInstr::LearnNote(int32_t key) {
    return Learn(*this, TInstr::kRemoteNote, key, false, true);
}

// Tests beforehand whether Learn would find a control to try. Nothing is switched here, so the
// list can be walked in place without a copy. Modules without remote input are left out at once,
// where Learn finds that out through SwitchRemoteOn.
bool TInstr::HasLearnCandidate(int32_t remoteType) const {
    for (const TMidiTableEntry& entry : mMidiTables.Get(TMidiInTables::PanelElements).entries) {
        const TSModul* module = entry.record != nullptr ? entry.record->mpModule : nullptr;
        if (module != nullptr && HasControlKind(*module) && IsLearnMarked(*module) &&
            IsRemoteControlType(module->mType) &&
            (remoteType != TInstr::kRemoteNote || module->mType == MT_Button)) {
            return true;
        }
    }
    return false;
}

// Switches the remote on or off and keeps the number. The answer tells whether the wanted state
// was reached: switching on gives false if the flag was cleared again because the controller table
// had no room.
bool TInstr::SetControlRemote(TSModul* module, bool on) {
    if (module == nullptr) {
        return false;
    }
    if (!IsRemoteControlType(module->mType) || module->mpMem == nullptr) {
        return false;
    }
    module->SetRemote(module->GetNoteNr(), on);
    return IsRemoteOn(*module) == on;
}
