/*
 * Runs the Akai import form in a modal dialog: the form goes into the dialog's form manager, gets
 * a callback that closes the dialog, and is shown until the dialog ends.
 */
#include "AkaiImportDialog_WIN32.h"

#include "AkaiImportForm.h"
#include "Dialog_KGL_WIN32.h"
#include "FormManager_KGL.h"
#include "TTessorn.h"

void AkaiImportRunner::RunModal(SampleImportManager& manager, const std::string& title) {
    QX::KGL::Dialog dialog(nullptr, nullptr, true);
    dialog.setResourceManager(mController.GetResourceManager());
    QX::KGL::FormManager& forms = *dialog.getFormManager();
    forms.setOwnsForms(true);
    auto* form = new AkaiImportForm(manager.GetController(), manager.GetModule(), 1);
    if (forms.appendFormFromResource(form, AkaiImportForm::kFormId, true) < 0) {
        // A form that the manager did not take still belongs to this method.
        delete form;
        return;
    }
    form->SetDialog([&dialog] { dialog.close(); });
    QX::UIA::WindowDescription description;
    description.style = 0x10; // with the close box
    description.setTitle(title.c_str());
    if (QX::UIA::WindowBase* owner = mController.GetMainWindow()) {
        description.parent = owner;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    dialog.show(description, QX::UIA::Dialog::kModal);
    // The callback refers to the local dialog, so it is dropped before that goes.
    form->SetDialog(nullptr);
    if (dialog.getHandle() != nullptr) dialog.destroy();
}
