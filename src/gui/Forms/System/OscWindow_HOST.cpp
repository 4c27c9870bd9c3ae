// The OSC window without a window system: the popup keeps only whether it is shown, so that the
// form's rules run and are tested on the host.
#include "OscMainForm.h"

namespace tessorn::gui {

class OscPopup {
public:
    bool shown = false;
};

OscPopup* CreateOscPopup(OscMainForm&) {
    return new OscPopup;
}

void ShowOscPopup(OscPopup& popup, bool show) {
    popup.shown = show;
}

bool IsOscPopupShown(const OscPopup& popup) {
    return popup.shown;
}

void DeleteOscPopup(OscPopup* popup) {
    delete popup;
}

} // namespace tessorn::gui
