// The properties window without a window system: the popup keeps only whether it is shown and its
// position, so that the manager's rules run and are tested on the host.
#include "PropertiesManager.h"

namespace tessorn::gui {

class PropertiesPopup {
public:
    bool shown = false;
    int32_t x = 0;
    int32_t y = 0;
};

PropertiesPopup* CreatePropertiesPopup(PropertiesManager&, int32_t x, int32_t y) {
    auto* popup = new PropertiesPopup;
    popup->x = x;
    popup->y = y;
    return popup;
}

void ShowPropertiesPopup(PropertiesPopup& popup, bool show) {
    popup.shown = show;
}

bool IsPropertiesPopupShown(const PropertiesPopup& popup) {
    return popup.shown;
}

bool GetPropertiesPopupPosition(const PropertiesPopup& popup, int32_t& x, int32_t& y) {
    x = popup.x;
    y = popup.y;
    return true;
}

void MovePropertiesPopup(PropertiesPopup& popup, int32_t x, int32_t y) {
    popup.x = x;
    popup.y = y;
}

QX::UIA::WindowBase* PropertiesPopupWindow(PropertiesPopup&) {
    return nullptr;
}

void DeletePropertiesPopup(PropertiesPopup* popup) {
    delete popup;
}

} // namespace tessorn::gui
