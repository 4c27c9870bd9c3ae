// The properties window's popup: a tool window titled "Properties" over the main window, whose form
// manager is the properties manager (which keeps its forms when the window goes). The system's
// close request only hides it, through the controller.
#include "PropertiesManager.h"

#include "TTessorn.h"
#include "ToolWindows_WIN32.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <windows.h>

namespace tessorn::gui {

// The manager is both the window's form manager and the first receiver of its events. It is held
// by reference and used in the destructor, so it has to outlive the popup.
class PropertiesPopup : public QX::KGL::Window<QX::UIA::PopupWindow> {
public:
    explicit PropertiesPopup(PropertiesManager& manager)
        : QX::KGL::Window<QX::UIA::PopupWindow>(nullptr, &manager, false), mManager(manager) {}
    ~PropertiesPopup() override {
        // Destroyed here and not left to the base, because events raised while this body runs
        // still reach this class's handleEvent. The host is cleared afterwards so that the manager
        // keeps no pointer to a dead window.
        if (getHandle() != nullptr) destroy();
        mManager.setHost(nullptr);
    }

    int handleEvent(int code, void* record) override {
        // An event the manager handles stops here and does not reach the window's default
        // handling.
        if (mManager.HandleWindowEvent(code, record)) return 1;
        return QX::KGL::Window<QX::UIA::PopupWindow>::handleEvent(code, record);
    }

private:
    PropertiesManager& mManager;
};

// The caller owns the result, releases it with DeletePropertiesPopup and must expect null when no
// window could be opened.
PropertiesPopup* CreatePropertiesPopup(PropertiesManager& manager, int32_t x, int32_t y) {
    auto* popup = new PropertiesPopup(manager);
    popup->setResourceManager(manager.GetController().GetResourceManager());
    QX::UIA::WindowDescription description;
    description.setTitle("Properties");
    if (QX::UIA::WindowBase* main = manager.GetController().GetMainWindow()) {
        // The parent counts only together with its flag; without a main window the popup opens
        // with neither.
        description.parent = main;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    // Both corners are the same point, so the area carries a position and no size.
    description.area = TArea(x, y, x, y);
    description.flags |= QX::UIA::WindowDescription::kPosition;
    OpenToolWindow(*popup, description);
    if (popup->getHandle() == nullptr) {
        delete popup;
        return nullptr;
    }
    return popup;
}

void ShowPropertiesPopup(PropertiesPopup& popup, bool show) {
    popup.show(show);
    // Only showing raises the window; hiding leaves the order of the others alone.
    if (show) popup.bringToTop();
}

bool IsPropertiesPopupShown(const PropertiesPopup& popup) {
    return popup.getHandle() != nullptr && popup.isVisible();
}

bool GetPropertiesPopupPosition(const PropertiesPopup& popup, int32_t& x, int32_t& y) {
    // Reads the outer frame in screen coordinates, the same ones MovePropertiesPopup sets, so a
    // saved position can be restored unchanged. On failure x and y keep their values.
    RECT outer{};
    if (popup.getHandle() == nullptr || !GetWindowRect(static_cast<HWND>(popup.getHandle()), &outer))
        return false;
    x = outer.left;
    y = outer.top;
    return true;
}

void MovePropertiesPopup(PropertiesPopup& popup, int32_t x, int32_t y) {
    // The flags make the call ignore the zero size and the null insert position, and keep the
    // focus where it is.
    if (popup.getHandle() != nullptr)
        SetWindowPos(static_cast<HWND>(popup.getHandle()), nullptr, x, y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

QX::UIA::WindowBase* PropertiesPopupWindow(PropertiesPopup& popup) {
    return &popup;
}

void DeletePropertiesPopup(PropertiesPopup* popup) {
    delete popup;
}

} // namespace tessorn::gui
