// The OSC window's popup: a tool window titled "Osc Settings" over the main window whose form
// manager shows the form without owning it (the controller owns the form).
#include "OscMainForm.h"

#include "TTessorn.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <windows.h>

namespace tessorn::gui {

class OscPopup : public QX::KGL::Window<QX::UIA::PopupWindow> {
public:
    explicit OscPopup(OscMainForm& form) : mForm(form) {}
    ~OscPopup() override {
        if (getHandle() != nullptr) destroy();
        getFormManager()->removeForm(&mForm);
    }

private:
    OscMainForm& mForm;
};

OscPopup* CreateOscPopup(OscMainForm& form) {
    auto* popup = new OscPopup(form);
    popup->setResourceManager(form.getResourceManager());
    QX::KGL::FormManager& manager = *popup->getFormManager();
    manager.setOwnsForms(false);
    manager.appendForm(&form, true);
    // A form taken out of an earlier window gave its appearance up.
    if (!form.isAppearanceReady()) form.updateAppearance();
    QX::UIA::WindowDescription description;
    description.setTitle("Osc Settings");
    int32_t left = 100, top = 300;
    if (QX::UIA::WindowBase* main = form.GetController().GetMainWindow()) {
        RECT outer{};
        if (GetWindowRect(static_cast<HWND>(main->getHandle()), &outer)) {
            left += outer.left;
            top += outer.top;
        }
        description.parent = main;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    description.area = TArea(left, top, left, top);
    description.flags |= QX::UIA::WindowDescription::kPosition;
    popup->create(description);
    if (popup->getHandle() == nullptr) {
        delete popup;
        return nullptr;
    }
    return popup;
}

void ShowOscPopup(OscPopup& popup, bool show) {
    popup.show(show);
    if (show) popup.bringToTop();
}

bool IsOscPopupShown(const OscPopup& popup) {
    return popup.getHandle() != nullptr && popup.isVisible();
}

void DeleteOscPopup(OscPopup* popup) {
    delete popup;
}

} // namespace tessorn::gui
