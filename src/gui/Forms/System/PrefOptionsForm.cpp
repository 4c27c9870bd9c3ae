/*
 * Shows the program's options in a page of controls and writes a change back as soon as its
 * control reports it. updateAppearance binds the controls once they exist and then fills them;
 * setEnabled fills them again whenever the page is shown. No value is cached here: ShowValues
 * reads TSModul, the controller and the attached ensemble, and controlChanged writes to the same
 * places. The undo steps and the keyboard channel belong to the ensemble, so without one they are
 * neither shown nor changed.
 */
#include "PrefOptionsForm.h"

#include "PopupMenu_KGL.h"
#include "PrefPageRules.h"
#include "PrefsManager.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

namespace tessorn::gui {

namespace {
// The window-size fields and their labels, never shown.
constexpr int32_t kHiddenControls[] = {13, 14, 15, 16};
} // namespace

// A control that is missing or of another type leaves its pointer null, which ShowValues skips.
void PrefOptionsForm::Bind() {
    mBound = true;
    auto bindSwitch = [this](int32_t id) {
        auto* control = dynamic_cast<QX::KGL::SwitchControl*>(getControl(id));
        if (control != nullptr) control->addListener(this);
        return control;
    };
    mpBackups = bindSwitch(kCreateBackups);
    mpReload = bindSwitch(kReloadLastEnsemble);
    mpRestore = bindSwitch(kRestoreToolWindows);
    mpNoLoops = bindSwitch(kNoEventLoops);
    mpUndo = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kUndoSteps));
    if (mpUndo != nullptr) mpUndo->addListener(this);
    mpChannel = dynamic_cast<QX::KGL::ButtonMenuControl*>(getControl(kKeyboardChannel));
    if (mpChannel != nullptr) mpChannel->addListener(this);
    for (int32_t id : kHiddenControls)
        if (QX::KGL::Control* control = getControl(id)) control->setVisible(false);
}

void PrefOptionsForm::updateAppearance() {
    Form::updateAppearance();
    // Binding waits until the form has controls; done earlier it would set mBound with the
    // pointers still null and never look again.
    if (!mBound && !getControls().empty()) Bind();
    ShowValues();
}

void PrefOptionsForm::setEnabled(bool enabled) {
    Form::setEnabled(enabled);
    if (enabled && mBound) ShowValues();
}

void PrefOptionsForm::ShowValues() {
    if (mpBackups != nullptr) ShowSwitchState(*mpBackups, TSModul::GetCreateBackups() != 0 ? 1 : 0);
    if (mpReload != nullptr) ShowSwitchState(*mpReload, TSModul::GetReloadLastEns() != 0 ? 1 : 0);
    if (mpRestore != nullptr) ShowSwitchState(*mpRestore, GetToolWindowsRestoreSetting() ? 1 : 0);
    if (mpNoLoops != nullptr) ShowSwitchState(*mpNoLoops, mController.IsGlobalEventLoopDisabled() ? 1 : 0);
    const TEnsemble* ensemble = mController.GetAttachedEnsemble();
    // The four switches above do not need an ensemble; the two fields below keep what they show
    // when there is none.
    if (ensemble == nullptr) return;
    if (mpUndo != nullptr)
        mpUndo->setValue(static_cast<float>(ensemble->GetUndoLimit()), false, 0, nullptr, true);
    if (mpChannel != nullptr) mpChannel->setValue(KeyboardChannelMenuIndex(ensemble->GetQwertyMidiChannel()));
}

bool PrefOptionsForm::controlChanged(int32_t controlId, int32_t code, void* data) {
    if (code != QX::KGL::kNotifyValueChanged) return false;
    TEnsemble* ensemble = mController.GetAttachedEnsemble();
    switch (controlId) {
    case kCreateBackups:
    case kReloadLastEnsemble:
    case kRestoreToolWindows:
    case kNoEventLoops: {
        // The data pointer carries no type of its own: the control's id decides the cast,
        // SwitchEvent here and for the channel menu, ValueEditEvent for the undo field.
        const auto* event = static_cast<const QX::KGL::SwitchEvent*>(data);
        if (event == nullptr) return true;
        const bool on = event->value != 0;
        // The colour tells on from off, so it has to be set again after a click.
        if (auto* control = dynamic_cast<QX::KGL::SwitchControl*>(getControl(controlId)))
            ShowSwitchState(*control, event->value);
        if (controlId == kCreateBackups)
            TSModul::SetCreateBackups(on ? 1 : 0);
        else if (controlId == kReloadLastEnsemble)
            TSModul::SetReloadLastEns(on ? 1 : 0);
        else if (controlId == kRestoreToolWindows)
            SetToolWindowsRestoreSetting(on);
        else
            mController.SetGlobalEventLoopDisabled(on);
        return true;
    }
    case kUndoSteps: {
        const auto* event = static_cast<const QX::KGL::ValueEditEvent*>(data);
        // The steps of a drag change nothing; only the final value counts.
        if (event != nullptr && event->final && ensemble != nullptr)
            ApplyUndoLimit(ensemble->GetUndoManager(), event->value);
        return true;
    }
    case kKeyboardChannel: {
        const auto* event = static_cast<const QX::KGL::SwitchEvent*>(data);
        // The event's value is the menu index, not the channel: index 10 gives channel 10 - 2 + 1
        // = 9.
        if (event != nullptr && ensemble != nullptr)
            ensemble->SetQwertyMidiChannel(KeyboardChannelSetting(event->value));
        return true;
    }
    default:
        return false;
    }
}

} // namespace tessorn::gui
