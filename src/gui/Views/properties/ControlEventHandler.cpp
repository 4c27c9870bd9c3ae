/*
 * Carries a page's target down to its handlers and a handler's edit back up to the undo manager.
 * Handlers join the container while they are constructed, BindAll attaches them to their controls,
 * and SetTarget passes module and selector through the list and refreshes what the controls show.
 * An edit arrives as a command in Submit, which runs it on the manager of the target's ensemble
 * and may then refresh the whole page. The helpers below check and round field values, write
 * values into controls and wrap several commands in one undo group.
 */
#include "ControlEventHandler.h"

#include "BaseException.h"
#include "FloatToInt.h"
#include "Form_KGL.h"
#include "SubFormControl_KGL.h"
#include "TEnsemble.h"
#include "UndoManager.h"

#include <cmath>
#include <climits>
#include <new>

// ---------------------------------------------------------------------------------------------
// ControlEventHandlerContainer

void ControlEventHandlerContainer::SetTarget(TSModul* target, int32_t selector) {
    mpTarget = target;
    if (selector != 0) mViewSelector = selector;
    for (IControlEventHandler* handler : mHandlers)
        handler->SetTarget(target, mViewSelector);
    // The base handler's SetTarget has refreshed already when the target is not null; this call
    // also reaches a page's own RefreshAll and runs for a null target too.
    RefreshAll();
}

void ControlEventHandlerContainer::BindAll(QX::KGL::Form& form) {
    for (IControlEventHandler* handler : mHandlers)
        handler->Bind(form);
}

void ControlEventHandlerContainer::RefreshAll() {
    for (IControlEventHandler* handler : mHandlers)
        handler->Refresh();
}

// ---------------------------------------------------------------------------------------------
// IControlEventHandler

IControlEventHandler::IControlEventHandler(ControlEventHandlerContainer* container, int32_t controlId,
                                           const char* description, bool refreshAll)
    : mpContainer(container), mControlId(controlId), mDescription(description != nullptr ? description : "") {
    if (container != nullptr) {
        mRefreshAll = refreshAll;
        // The derived part of the handler does not exist yet, so AddHandler may store the pointer
        // but must not call the handler's virtual methods.
        container->AddHandler(this);
    }
}

void IControlEventHandler::SetTarget(TSModul* target, int32_t selector) {
    mpTarget = target;
    if (selector != 0) mViewSelector = selector;
    if (target != nullptr) Refresh();
}

void IControlEventHandler::Bind(QX::KGL::Form& form) {
    if (mBound) return;
    mpControl = form.getControl(mControlId);
    if (mpControl != nullptr) mpControl->addListener(this);
    // Set even when the form has no such control, so a later Bind does not look for it again.
    mBound = true;
}

void IControlEventHandler::Submit(std::unique_ptr<BaseCommand> command) {
    UndoManager* manager = mpTarget != nullptr ? properties::UndoManagerOf(*mpTarget) : nullptr;
    // A null target and a module of no ensemble both end here, and the command is destroyed
    // without having run.
    if (manager == nullptr) return;
    manager->Execute(std::move(command));
    // Comes after Execute because the refresh reads the properties back through the getters.
    if (mRefreshAll && mpContainer != nullptr) mpContainer->RefreshAll();
}

// ---------------------------------------------------------------------------------------------
// SubFormEventHandler

SubFormEventHandler::SubFormEventHandler(ControlEventHandlerContainer* container, int32_t controlId)
    : IControlEventHandler(container, controlId, nullptr, false) {}

ControlEventHandlerContainer* SubFormEventHandler::GetSubForm() const {
    auto* control = dynamic_cast<QX::KGL::SubFormControl*>(GetControl());
    if (control == nullptr) return nullptr;
    // A sideways cast from the form to the container base: it succeeds only for a hosted form that
    // derives from both.
    return dynamic_cast<ControlEventHandlerContainer*>(control->getHostedForm());
}

void SubFormEventHandler::Refresh() {
    if (ControlEventHandlerContainer* subForm = GetSubForm())
        subForm->SetTarget(GetTarget(), GetViewSelector());
}

// ---------------------------------------------------------------------------------------------
// Value rules and helpers

namespace properties {

namespace {
bool InField(float value, float minimum, float maximum) {
    // The finite test matters when a bound is itself infinite, since infinity would pass the two
    // comparisons.
    return std::isfinite(value) && value >= minimum && value <= maximum;
}
} // namespace

bool IntegerFromField(float value, float minimum, float maximum, int32_t& out) {
    if (!InField(value, minimum, maximum)) return false;
    // Half away from zero: add a half toward the sign, then cut toward zero. Out of the integer
    // range the conversion gives INT_MIN, which no rounded value here can be.
    const double rounded = static_cast<double>(value) + (value >= 0.0f ? 0.5 : -0.5);
    // The half was added in double to keep large floats exact: 8388609 becomes 8388609.5 and is
    // cut to 8388609, while a float sum would have rounded to 8388610.
    const int32_t whole = TruncToInt(rounded);
    if (whole == INT_MIN) return false;
    out = whole;
    return true;
}

bool FloatFromField(float value, float minimum, float maximum, float& out) {
    if (!InField(value, minimum, maximum)) return false;
    out = value;
    return true;
}

namespace {

// A switch drawn without a picture has no look of its own for "on": its colour shows the state,
// the field colour of the pages off and the header's switch colour on.
constexpr uint32_t kPlainSwitchOff = 0xfff0f0f0;
constexpr uint32_t kPlainSwitchOn = 0xff8fa8c0;

void ShowSwitchState(QX::KGL::SwitchControl& button, int32_t state) {
    button.setState(state);
    // The colour follows the value read back from the button, not the argument, so it matches what
    // setState left there.
    if (button.getItem().getPictureId() == 0)
        button.setBackgroundColour(button.getValue() != 0 ? kPlainSwitchOn : kPlainSwitchOff);
}

} // namespace

void ShowValue(QX::KGL::Control* control, float value) {
    // The false argument keeps the field from notifying; otherwise its handler would take a
    // refresh for an edit and record a command.
    if (auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(control))
        field->setValue(value, false, 0, nullptr, true);
    else if (auto* button = dynamic_cast<QX::KGL::SwitchControl*>(control))
        ShowSwitchState(*button, TruncToInt(value));
}

void ShowValue(QX::KGL::Control* control, int32_t value) {
    if (auto* button = dynamic_cast<QX::KGL::SwitchControl*>(control))
        ShowSwitchState(*button, value);
    else if (auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(control))
        field->setValue(static_cast<float>(value), false, 0, nullptr, true);
}

bool RunCommandGroup(UndoManager& manager, const std::string& name, const std::function<void()>& edit) {
    try {
        manager.BeginGroup(name);
    } catch (const BadDoCmdException&) {
        // No group was opened, so this returns before the rollback and the close below.
        return false;
    }
    bool done = true;
    try {
        edit();
    } catch (const BadInitCmdException&) {
        done = false;
    } catch (const BadDoCmdException&) {
        done = false;
    } catch (const std::bad_alloc&) {
        done = false;
    }
    // The rollback works on the group while it is still open, so it has to come before EndGroup.
    if (!done) manager.RollbackGroup();
    manager.EndGroup();
    return done;
}

UndoManager* UndoManagerOf(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? &ensemble->GetUndoManager() : nullptr;
}

} // namespace properties
