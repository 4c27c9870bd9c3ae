// What the hand-wired controls of the function pages share: looking a control up once and
// listening to it, showing a value without a notification, and executing a named command on the
// undo manager of the module's ensemble.
#pragma once

#include "BaseCommand.h"
#include "ControlEventHandler.h"
#include "Form_KGL.h"
#include "UndoManager.h"

#include <memory>
#include <string>
#include <utility>

namespace function_pages {

// The form's control of the id as C, listened to by the listener; null when there is none (or it
// is of another kind).
template <class C> C* WireControl(QX::KGL::Form& form, int32_t id, QX::KGL::ControlListener* listener) {
    auto* control = dynamic_cast<C*>(form.getControl(id));
    if (control != nullptr) control->addListener(listener);
    return control;
}

// Names the command and executes it on the undo manager of the module's ensemble (dropped without
// one).
inline void Submit(TSModul& module, std::unique_ptr<BaseCommand> command, const char* name = nullptr) {
    UndoManager* manager = properties::UndoManagerOf(module);
    if (manager == nullptr) return;
    if (name != nullptr) command->SetName(name);
    manager->Execute(std::move(command));
}

} // namespace function_pages
