/*
 * Runs the two table forms as modal dialogs over the controller's main window. Both entry points
 * share one template, which finds the controller through the module's ensemble, loads the form
 * into a dialog and blocks until it closes. Installing hands the processing entry point to the
 * table editing code, which can then start that dialog through a function pointer.
 */
#include "TableDialogs.h"

#include "Dialog_KGL_WIN32.h"
#include "DocumentAccess.h"
#include "FormManager_KGL.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TableEditing.h"

namespace {

// Null when the module has no ensemble or the ensemble's observer is not a TTessorn; the dialog
// then opens without a shared resource manager or an owner.
TTessorn* ControllerOf(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

// Hosts the form in a modal dialog titled `title` and returns when the dialog closes.
template <class F> void RunModal(TSModul& module, const char* title) {
    TTessorn* controller = ControllerOf(module);
    QX::KGL::Dialog dialog(nullptr, nullptr, true);
    if (controller != nullptr) dialog.setResourceManager(controller->GetResourceManager());
    QX::KGL::FormManager& forms = *dialog.getFormManager();
    forms.setOwnsForms(true);
    auto* form = new F(&module, &dialog);
    // A negative result means the manager did not take the form, so it is deleted here; otherwise
    // the manager owns it.
    if (forms.appendFormFromResource(form, F::kFormId, true) < 0) {
        delete form;
        return;
    }
    QX::UIA::WindowDescription description;
    description.style = 0x10; // with the close box
    description.setTitle(title);
    if (QX::UIA::WindowBase* owner = controller != nullptr ? controller->GetMainWindow() : nullptr) {
        description.parent = owner;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    dialog.show(description, QX::UIA::Dialog::kModal);
    if (dialog.getHandle() != nullptr) dialog.destroy();
}

} // namespace

void RunTableSizeDialog(TSModul& module) {
    RunModal<TableSizeForm>(module, "Set Table Size");
}

void RunTableProcessingDialog(TSModul& module) {
    RunModal<TableProcessingForm>(module, "Processing Table Data");
}

void CloseTableDialog(QX::KGL::Dialog* dialog) {
    if (dialog != nullptr) dialog->close();
}

void InstallTableDialogs() {
    SetTableProcessingRunner(&RunTableProcessingDialog);
}
