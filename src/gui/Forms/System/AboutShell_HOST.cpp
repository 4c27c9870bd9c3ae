#include "AboutModel.h"

namespace tessorn::gui {

// The host has no shell to start a browser.
bool OpenWithShell(const char*) {
    return false;
}

} // namespace tessorn::gui
