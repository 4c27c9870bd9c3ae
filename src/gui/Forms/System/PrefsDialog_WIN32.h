// The preferences dialog: a modal form dialog that hosts a PrefsManager over the controller.
#pragma once

#include "Dialog_KGL_WIN32.h"
#include "PrefsManager.h"

class TTessorn;

namespace tessorn::gui {

namespace detail {
// Made before the dialog that shows its forms.
struct PrefsManagerHolder {
    explicit PrefsManagerHolder(TTessorn& controller) : manager(controller) {}
    PrefsManager manager;
};
} // namespace detail

class PrefsDialog : private detail::PrefsManagerHolder, public QX::KGL::Dialog {
public:
    // The manager in the dialog with the controller's resource manager, its pages built.
    explicit PrefsDialog(TTessorn& controller);
    ~PrefsDialog() override;

    // Shows the dialog modally over the controller's main window; returns when it has closed.
    void Run();
    PrefsManager& GetManager() { return manager; }

private:
    TTessorn& mController;
};

// What the Preferences command does: the dialog run once and destroyed.
void RunPreferencesDialog(TTessorn& controller);

} // namespace tessorn::gui
