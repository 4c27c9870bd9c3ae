#include "SwitchControl_KGL.h"

namespace QX::KGL {

// The host build has no web browser to start.
bool OpenLinkInBrowser(const std::string& /*link*/) {
    return false;
}

} // namespace QX::KGL
