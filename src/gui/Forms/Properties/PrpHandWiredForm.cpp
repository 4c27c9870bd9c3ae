/*
 * Keeps a list of id and control pairs, filled at load time, through which the other methods reach
 * the hand-wired controls. Showing goes from the form to a control found by id and cast to its
 * class. Editing goes the other way: a derived form reads the event with SwitchState and passes a
 * command or a group to the undo manager of its target. Until OnLoad has run, the list is empty
 * and the lookups answer null.
 */
#include "PrpHandWiredForm.h"

#include "ControlEventHandler.h"
#include "SwitchControl_KGL.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

void PrpHandWiredForm::OnLoad() {
    // Later calls skip the wiring: running it again would add this form as a listener a second
    // time. It comes before the base call because the form's own update, run from there, may
    // already look up wired controls.
    if (!isAppearanceReady()) {
        mWired.clear();
        for (int32_t id : mWiredIds) {
            QX::KGL::Control* control = getControl(id);
            // One form class can serve resources that lack some of its controls. A missing one
            // gets no entry, so Wired answers null for it just as for an id never listed.
            if (control == nullptr) continue;
            control->addListener(this);
            mWired.emplace_back(id, control);
        }
    }
    PropertiesForm::OnLoad();
}

QX::KGL::Control* PrpHandWiredForm::Wired(int32_t id) const {
    for (const auto& [wiredId, control] : mWired)
        if (wiredId == id) return control;
    return nullptr;
}

void PrpHandWiredForm::Execute(std::unique_ptr<BaseCommand> command) {
    // The command is owned by this call, so on either early way out it is destroyed without having
    // run.
    if (GetTarget() == nullptr || command == nullptr) return;
    if (UndoManager* manager = properties::UndoManagerOf(*GetTarget())) manager->Execute(std::move(command));
}

void PrpHandWiredForm::ExecuteGroup(const std::string& name, const std::function<void()>& edit) {
    if (GetTarget() == nullptr) return;
    // Without a target or a manager the edit is not called at all, so callers must not count on
    // its side effects.
    if (UndoManager* manager = properties::UndoManagerOf(*GetTarget()))
        properties::RunCommandGroup(*manager, name, edit);
}

void PrpHandWiredForm::ShowState(int32_t id, int32_t state) const {
    // As the bound switches: one drawn without a picture shows its state by its colour.
    if (auto* control = WiredAs<QX::KGL::SwitchControl>(id)) properties::ShowValue(control, state);
}

void PrpHandWiredForm::ShowNumber(int32_t id, float value) const {
    // A control of another class makes the cast null, and the call then does nothing.
    if (auto* field = WiredAs<QX::KGL::ValueEditControl>(id)) field->setValue(value, false, 0, nullptr, true);
}

bool PrpHandWiredForm::SwitchState(int32_t id, int32_t code, const void* data, int32_t& state) const {
    // The event data is cast without a check of its type, so the id must be that of a wired
    // switch. On false the caller's state is left untouched.
    if (code != QX::KGL::kNotifyValueChanged || data == nullptr || Wired(id) == nullptr) return false;
    state = static_cast<const QX::KGL::SwitchEvent*>(data)->value;
    return true;
}
