// The base of the sub-forms and pages that wire some of their controls by hand instead of through
// handlers: on the first appearance update after a load it looks those controls up by id and
// listens to them; the form turns each change into one named command (or one named group) on the
// target's undo manager.
//
// UI thread only.
#pragma once

#include "BaseCommand.h"
#include "PropertiesForm.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PrpHandWiredForm : public PropertiesForm {
public:
    // The ids of the controls wired by hand.
    explicit PrpHandWiredForm(std::initializer_list<int32_t> wiredIds) : mWiredIds(wiredIds) {}

    // Once after each load: looks the wired controls up and listens to them; then the base (the
    // form's own update and the handlers' binding).
    void OnLoad() override;

    // The wired control of the id; null when it is not wired or the form has no such control.
    QX::KGL::Control* Wired(int32_t id) const;
    template <class C> C* WiredAs(int32_t id) const { return dynamic_cast<C*>(Wired(id)); }

protected:
    // Executes the command on the undo manager of the target's ensemble (dropped without one).
    void Execute(std::unique_ptr<BaseCommand> command);
    // Runs the edit as one named undo group (rolled back when a command fails).
    void ExecuteGroup(const std::string& name, const std::function<void()>& edit);
    // Shows a switch state (0 off, 1 on, 2 partly on) or a number without notification.
    void ShowState(int32_t id, int32_t state) const;
    void ShowNumber(int32_t id, float value) const;
    // A value change of a wired switch: its new state. False for other events and controls.
    bool SwitchState(int32_t id, int32_t code, const void* data, int32_t& state) const;

private:
    std::vector<int32_t> mWiredIds;
    std::vector<std::pair<int32_t, QX::KGL::Control*>> mWired;
};
