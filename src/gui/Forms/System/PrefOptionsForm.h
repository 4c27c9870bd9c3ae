// The preferences' options page (form 146): the module-file switches (backups, reloading the last
// ensemble), the tool-window restore switch, event loops disabled everywhere, the undo steps and
// the computer keyboard's MIDI channel. Every change applies at once.
#pragma once

#include "Control_KGL.h"
#include "Form_KGL.h"

#include <cstdint>

class TTessorn;
namespace QX::KGL {
class ButtonMenuControl;
class SwitchControl;
class ValueEditControl;
} // namespace QX::KGL

namespace tessorn::gui {

class PrefOptionsForm : public QX::KGL::Form, public QX::KGL::ControlListener {
public:
    static constexpr int32_t kFormId = 146;
    enum ControlId : int32_t {
        kUndoSteps = 1,
        kReloadLastEnsemble = 2,
        kRestoreToolWindows = 4,
        kCreateBackups = 8,
        kNoEventLoops = 9,
        kKeyboardChannel = 25,
    };

    explicit PrefOptionsForm(TTessorn& controller) : mController(controller) {}

    // The first time binds the controls (the window-size fields 13 to 16 hidden); then shows the
    // values.
    void updateAppearance() override;
    // A page shown again shows the values anew.
    void setEnabled(bool enabled) override;
    // Only value changes (100001) of the six controls count.
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;
    void ShowValues();

private:
    void Bind();

    TTessorn& mController;
    bool mBound = false;
    QX::KGL::SwitchControl* mpBackups = nullptr;
    QX::KGL::SwitchControl* mpReload = nullptr;
    QX::KGL::SwitchControl* mpRestore = nullptr;
    QX::KGL::SwitchControl* mpNoLoops = nullptr;
    QX::KGL::ValueEditControl* mpUndo = nullptr;
    QX::KGL::ButtonMenuControl* mpChannel = nullptr;
};

} // namespace tessorn::gui
