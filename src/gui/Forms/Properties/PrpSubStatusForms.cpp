/*
 * Carries values between a module and the controls of its small property sub-forms: status
 * switches, iteration, growing ports, grains, sampler, MIDI and automation. RefreshAll reads the
 * target module and writes its values into the controls, while onControlEvent goes the other way,
 * decoding a user's event and executing an undoable command on the module. Both look up the target
 * afresh on each call and do nothing without one. Commands that take an old value need it read
 * from the module before they execute. Some handlers end with RefreshAll so that the controls show
 * what the command left; others rely on the control's own new state.
 */
#include "PrpSubStatusForms.h"

#include "ChangeAutomationIdCmd.h"
#include "DocumentAccess.h"
#include "InstrMidiCommands.h"
#include "LabelControl_KGL.h"
#include "ModuleSettingCommands.h"
#include "PopupMenu_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TTessorn.h"
#include "FloatToInt.h"
#include "SwitchCommands.h"
#include "TSModul.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

#include <algorithm>
#include <string>

PrpSubStatusForm::PrpSubStatusForm(int32_t monoId, int32_t muteId, int32_t alwaysActiveId)
    : PrpHandWiredForm({monoId, muteId, alwaysActiveId}), mMonoId(monoId), mMuteId(muteId),
      mAlwaysActiveId(alwaysActiveId) {}

// An id of 0 means this variant of the form lacks that switch, so it is skipped. The form built
// with (0, 2, 7), for instance, shows mute on control 2 and always active on control 7, and never
// asks about mono.
void PrpSubStatusForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    const TSModul* module = GetTarget();
    if (module == nullptr) return;
    if (mMonoId != 0) ShowState(mMonoId, module->IsForcedMono() ? 1 : 0);
    if (mMuteId != 0) ShowState(mMuteId, module->IsMuted() ? 1 : 0);
    if (mAlwaysActiveId != 0) ShowState(mAlwaysActiveId, module->IsAlwaysActive() ? 1 : 0);
}

bool PrpSubStatusForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    // The test for control 0 must come before the comparisons below: 0 is also the mark for a
    // missing switch, so in a form built with (0, 7, 0) an event from control 0 would otherwise
    // match mMonoId and execute a mono command.
    if (module == nullptr || controlId == 0 || !SwitchState(controlId, code, data, state)) return false;
    const bool on = state != 0;
    if (controlId == mMonoId) {
        Execute(std::make_unique<SetMonoCmd>(module, on));
    } else if (controlId == mMuteId) {
        Execute(std::make_unique<SetMuteCmd>(module, on));
    } else if (controlId == mAlwaysActiveId) {
        const int32_t old = module->IsAlwaysActive() ? 1 : 0;
        // Only a real change becomes a command here; mono and mute above execute theirs without
        // comparing.
        if (old != (on ? 1 : 0)) Execute(std::make_unique<SetAlwaysActiveCmd>(module, old, on ? 1 : 0));
    } else {
        return false;
    }
    // Reached only after one of the three switches matched. It redraws them from the module, so
    // they show the state the command really left.
    RefreshAll();
    return true;
}

void PrpSubIterationForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    const TSModul* module = GetTarget();
    if (module == nullptr) return;
    ShowNumber(1, static_cast<float>(module->GetPerSecond()));
    ShowState(3, module->GetLimSpeed() ? 1 : 0);
}

bool PrpSubIterationForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
    if (controlId == 1 && Wired(1) != nullptr) {
        int32_t rate = 0;
        // An event that yields no usable number is still reported as handled, but it leaves the
        // module and the controls as they are.
        if (!properties::ValueOfEvent<QX::KGL::ValueEditControl, int32_t>(Wired(1), data, rate)) return true;
        const int32_t old = module->GetPerSecond();
        if (rate != old) Execute(std::make_unique<SetPerSecond>(module, old, rate));
    } else if (controlId == 3 && Wired(3) != nullptr) {
        int32_t state = 0;
        SwitchState(3, code, data, state);
        Execute(std::make_unique<SetLimSpeed>(module, state != 0));
        // The voices count at the rate from now on; outside the history.
        if (module->GetLimSpeed()) module->SetPerSecond(module->GetPerSecond());
    } else {
        return false;
    }
    RefreshAll();
    return true;
}

void PrpSubGrowMinForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    if (const TSModul* module = GetTarget()) ShowNumber(1, static_cast<float>(module->GetGrowMinimum()));
}

// Handles the minimum as one group. The new value goes in first, because ApplyGrowMinimum takes no
// argument and has to work from what the module already holds; swapping the two would fit the
// ports to the old minimum.
bool PrpSubGrowMinForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || controlId != 1 || code != QX::KGL::kNotifyValueChanged || Wired(1) == nullptr)
        return false;
    int32_t minimum = 0;
    if (!properties::ValueOfEvent<QX::KGL::ValueEditControl, int32_t>(Wired(1), data, minimum)) return true;
    ExecuteGroup("Growing Block Minimum", [&] {
        const int32_t old = module->GetGrowMinimum();
        // Entering the current minimum again records no SetGrowMinCmd, yet ApplyGrowMinimum below
        // still runs. The same holds when the module has no undo manager, in which case the
        // minimum stays unchanged.
        if (minimum != old) {
            if (UndoManager* manager = properties::UndoManagerOf(*module))
                manager->Execute(std::make_unique<SetGrowMinCmd>(module, old, minimum));
        }
        module->ApplyGrowMinimum();
    });
    RefreshAll();
    return true;
}

// Only switches 9 and 10 are wired by hand. Fields 5, 6 and 7 belong to the handlers, each given
// its control id, its step name and the getter and setter it works through, which is why
// onControlEvent below ignores those ids.
PrpSubGrainCloudForm::PrpSubGrainCloudForm()
    : PrpHandWiredForm({9, 10}),
      mAttack(this, 5, "Set Grain Attack", &TSModul::GetGrainAttack, &TSModul::SetGrainAttack),
      mDecay(this, 6, "Set Grain Decay", &TSModul::GetGrainDecay, &TSModul::SetGrainDecay),
      mOverlap(this, 7, "Set Grain Overlap", &TSModul::GetGrainOverlap, &TSModul::SetGrainOverlap) {}

void PrpSubGrainCloudForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    const TSModul* module = GetTarget();
    if (module == nullptr) return;
    ShowState(9, module->GetGrainCorrection() != 0 ? 1 : 0);
    ShowState(10, module->GetPJStatic() != 0 ? 1 : 0);
}

bool PrpSubGrainCloudForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || (controlId != 9 && controlId != 10) ||
        !SwitchState(controlId, code, data, state))
        return false;
    // Both sides are reduced to 0 or 1 before they are compared, so a stored value of 3 counts as
    // on and switching on again executes nothing.
    const int32_t value = state != 0 ? 1 : 0;
    if (controlId == 9) {
        const int32_t old = module->GetGrainCorrection() != 0 ? 1 : 0;
        if (old != value) Execute(std::make_unique<SetGrainCorrectionCmd>(module, old, value));
    } else {
        const int32_t old = module->GetPJStatic() != 0 ? 1 : 0;
        if (old != value) Execute(std::make_unique<SetPJStaticCmd>(module, old, value));
    }
    return true;
}

namespace {

constexpr const char* kQualities = "Poor,Good,Excellent";

// Finds the ensemble's observer as a TTessorn. The result is null when the module has no ensemble
// or when the observer is of another type, so callers have to test it.
TTessorn* ControllerOf(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

} // namespace

void PrpSubSamplerForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    const TSModul* module = GetTarget();
    if (module == nullptr) return;
    ShowState(10, module->GetBackupSamples() ? 1 : 0);
    // The menu has three entries, 0 to 2, so a higher stored type is shown as the last one: type 4
    // appears as entry 2. Only the display is capped; the module keeps its 4 until the user picks
    // an entry.
    if (auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(1))
        menu->setValue(std::min<int32_t>(module->GetInterpolType(), 2));
    if (auto* path = WiredAs<QX::KGL::LabelControl>(9)) path->setTextString(SampleMapFileInfo(*module));
}

bool PrpSubSamplerForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    // SwitchState serves the quality menu as well as the switches: for control 1 the state is the
    // chosen entry's index, not just on or off.
    if (module == nullptr || !SwitchState(controlId, code, data, state)) return false;
    if (controlId == 10) {
        Execute(std::make_unique<SamplerSetStoreAudioCmd>(module, state != 0));
    } else if (controlId == 12) {
        // Opening the map editor is no edit, so no command is executed. Without a controller the
        // press has no effect but still counts as handled.
        if (TTessorn* controller = ControllerOf(*module)) controller->ShowMapEditorFor(module);
    } else if (controlId == 1) {
        const int32_t old = module->GetInterpolType();
        if (state >= 0 && state <= 2 && state != old) {
            auto command = std::make_unique<SetInterpolTypeCmd>(module, old, state);
            command->SetName("Set Quality");
            Execute(std::move(command));
        }
    } else {
        return false;
    }
    return true;
}

void PrpSubReceiveExtForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    const TSModul* module = GetTarget();
    if (module == nullptr || !HasValueSource(*module)) return;
    ShowState(3, module->IsRemoteOn() ? 1 : 0);
}

bool PrpSubReceiveExtForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || controlId != 3 || !SwitchState(controlId, code, data, state)) return false;
    Execute(std::make_unique<SetRemoteCmd>(module, state != 0));
    return true;
}

PrpSubReceiveMidiForm::PrpSubReceiveMidiForm()
    : PrpHandWiredForm({9, 4, 7, 8, 16, 17, 23}),
      mNumber(this, 20, "Controller Number", &TSModul::GetNoteNr, &TSModul::SetNoteNr) {}

// The value source is checked before the base class refreshes, unlike in the neighbouring forms,
// so for a module without one the whole sub-form is left untouched.
void PrpSubReceiveMidiForm::RefreshAll() {
    const TSModul* module = GetTarget();
    if (module == nullptr || !HasValueSource(*module)) return;
    PrpHandWiredForm::RefreshAll();
    ShowState(9, module->GetSoftTakeover() ? 1 : 0);
    ShowState(4, module->IsIncremental() ? 1 : 0);
    ShowState(7, module->IsRemoteToMidi() ? 1 : 0);
    ShowState(8, module->IsPanelToMidi() ? 1 : 0);
    const int32_t type = module->GetRemoteType();
    // A type above 2 has no switch of its own, so the three switches keep the state they had.
    if (type > 2) return;
    for (int32_t t = 0; t < 3; ++t)
        ShowState(kTypeSwitches[t], t == type ? 1 : 0);
}

// The four options in the switch statement are independent and each executes its command directly.
// The three type switches act as one exclusive choice, and the loop below finds which of them was
// pressed by its place in kTypeSwitches, which is also the type's number.
bool PrpSubReceiveMidiForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    int32_t state = 0;
    if (module == nullptr || !HasValueSource(*module) || !SwitchState(controlId, code, data, state))
        return false;
    const bool on = state != 0;
    switch (controlId) {
    case 9:
        Execute(std::make_unique<SetSoftTakeoverCmd>(module, on));
        return true;
    case 4:
        Execute(std::make_unique<SetIncrementalCmd>(module, on));
        return true;
    case 7:
        Execute(std::make_unique<SetRemoteToMidiCmd>(module, on));
        return true;
    case 8:
        Execute(std::make_unique<SetPanelToMidiCmd>(module, on));
        return true;
    default:
        break;
    }
    for (int32_t type = 0; type < 3; ++type) {
        if (controlId != kTypeSwitches[type]) continue;
        if (!on) {
            // A type is always chosen: the switch of the current type comes on again.
            RefreshAll();
            return true;
        }
        const int32_t old = module->GetRemoteType();
        if (old != type) {
            auto command = std::make_unique<SetRemoteTypeCmd>(module, old, type);
            command->SetName("Remote Type");
            Execute(std::move(command));
        }
        // The pressed switch is already on, so only the other two need turning off. Going from
        // type 0 to type 2 by control 23 executes the change from 0 to 2, then shows 16 and 17 as
        // off.
        for (int32_t other = 0; other < 3; ++other)
            if (other != type) ShowState(kTypeSwitches[other], 0);
        return true;
    }
    return false;
}

// The limit itself still counts as in use: with 10 ids in use and a base of 100, id 10 gives "110"
// and id 11 gives "---". The sum is made in 64 bits so that a large id plus a large base can't
// overflow.
std::string PrpSubAutomationForm::GlobalIdText(int32_t id, int32_t idsInUse, int32_t base) {
    if (id > idsInUse) return "---";
    return std::to_string(static_cast<int64_t>(id) + base);
}

void PrpSubAutomationForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    const TSModul* module = GetTarget();
    if (module == nullptr) return;
    ShowState(4, module->GetAutomationDisabled() ? 1 : 0);
    const int32_t id = module->GetAutomationId();
    ShowNumber(1, static_cast<float>(id));
    if (auto* label = WiredAs<QX::KGL::LabelControl>(62)) {
        const TInstr* instrument = OwningInstrument(*module);
        // Without an owning instrument there is no base to add, so the label shows the same dashes
        // as for an id out of range.
        label->setTextString(instrument != nullptr
                                 ? GlobalIdText(id, instrument->GetMaxAutomationParameters(),
                                                instrument->GetBaseAutomationId())
                                 : std::string("---"));
    }
}

bool PrpSubAutomationForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
    if (controlId == 4 && Wired(4) != nullptr) {
        int32_t state = 0;
        SwitchState(4, code, data, state);
        Execute(std::make_unique<setAutomationDisabledCmd>(module, state != 0));
        return true;
    }
    if (controlId == 1) {
        const auto* field = WiredAs<QX::KGL::ValueEditControl>(1);
        const auto& event = *static_cast<const QX::KGL::ValueEditEvent*>(data);
        if (field == nullptr) return false;
        // Events sent while the value is still being edited are taken but not acted on, so one
        // edit leaves one command rather than one for each intermediate value.
        if (!event.final) return true;
        float value = 0.0f;
        if (!properties::FloatFromField(event.value, field->getMinimum(), field->getMaximum(), value))
            return true;
        // Cut toward zero.
        const int32_t id = TruncToInt(value);
        // The comparison uses the whole number, so an entry of 7.9 becomes 7 and executes nothing
        // when the id is already 7.
        if (id != module->GetAutomationId())
            Execute(std::make_unique<ChangeAutomationIdCmd>(module, id, true));
        return true;
    }
    // A value event from the label is accepted without doing anything; other ids are left
    // unhandled.
    return controlId == 62;
}
