/*
 * Builds a dialog on the stack, loads one form into it and runs it modally until the form or the
 * controller closes it. While it runs, the form's close action and the controller's popup
 * container both point into this stack frame. Both are therefore taken back before the function
 * returns, and the failed load clears the container too.
 */
#include "PrpPictureSelector.h"

#include "Dialog_KGL_WIN32.h"
#include "FormManager_KGL.h"
#include "PropertiesPictureForm.h"
#include "TTessorn.h"

void RunPicturePropertiesDialog(TTessorn* controller, IBmp* picture) {
    if (controller == nullptr || picture == nullptr) return;
    QX::KGL::Dialog dialog(nullptr, nullptr, true);
    // Set before the form is appended, as the form is read from these resources.
    dialog.setResourceManager(controller->GetResourceManager());
    QX::KGL::FormManager& forms = *dialog.getFormManager();
    // Once appended, the form is deleted by the form manager and must not be deleted here.
    forms.setOwnsForms(true);
    // Clearing the properties window's object closes the dialog.
    controller->SetPropertiesPopupContainer(&forms);
    auto* form = new PropertiesPictureForm(picture);
    // A negative answer means the manager did not take the form, so it is still owned here and
    // freed by hand.
    if (forms.appendFormFromResource(form, PropertiesPictureForm::kFormId, true) < 0) {
        delete form;
        controller->SetPropertiesPopupContainer(nullptr);
        return;
    }
    form->SetCloseAction([&dialog] { dialog.close(); });
    QX::UIA::WindowDescription description;
    description.style = 0x10; // with the close box
    description.setTitle("Picture Properties");
    // Without an owner window the dialog opens with no parent.
    if (QX::UIA::WindowBase* owner = controller->GetDialogOwner()) {
        description.parent = owner;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    dialog.show(description, QX::UIA::Dialog::kModal);
    // The action captures the dialog by reference, so it is dropped while both the form and the
    // dialog still exist.
    form->SetCloseAction(nullptr);
    controller->SetPropertiesPopupContainer(nullptr);
    // The window can outlast the modal loop and is destroyed before its dialog object goes.
    if (dialog.getHandle() != nullptr) dialog.destroy();
}
