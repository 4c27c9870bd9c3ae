#include "PrpSubPanelForms.h"

#include "ClipBoard_UIA_WIN32.h"
#include "FormManager_KGL.h"

bool ChooseColourOverForm(QX::KGL::Form& form, uint32_t& colour) {
    // The window of the form manager that holds the form, through the containers of its sub-forms.
    QX::UIA::WindowBase* owner = nullptr;
    for (QX::KGL::FormContainer* container = form.getContainer(); container != nullptr && owner == nullptr;
         container = container->getParent())
        if (auto* manager = dynamic_cast<QX::KGL::FormManager*>(container)) owner = manager->getWindow();
    return QX::UIA::chooseColor(owner, colour);
}
