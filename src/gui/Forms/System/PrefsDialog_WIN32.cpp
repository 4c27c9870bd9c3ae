#include "PrefsDialog_WIN32.h"

#include "TTessorn.h"

namespace tessorn::gui {

void PrefsManager::CloseDialog() {
    mpDialog->close();
}

PrefsDialog::PrefsDialog(TTessorn& controller)
    : PrefsManagerHolder(controller), Dialog(nullptr, &manager, false), mController(controller) {
    manager.SetDialog(this);
    setResourceManager(controller.GetResourceManager());
    manager.BuildPages();
}

PrefsDialog::~PrefsDialog() {
    if (getHandle() != nullptr) destroy();
    // The manager outlives the dialog's content window, its host: the forms go while it is there.
    manager.removeAllForms();
    manager.setHost(nullptr);
    manager.SetDialog(nullptr);
}

void PrefsDialog::Run() {
    QX::UIA::WindowDescription description;
    description.style = 0x10; // with the close box
    description.setTitle("Preferences");
    if (QX::UIA::WindowBase* owner = mController.GetMainWindow()) {
        description.parent = owner;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    show(description, QX::UIA::Dialog::kModal);
}

void RunPreferencesDialog(TTessorn& controller) {
    PrefsDialog dialog(controller);
    dialog.Run();
}

} // namespace tessorn::gui
