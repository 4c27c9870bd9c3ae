/*
 * Opens a link by passing it to the application module's openDocument.
 */
#include "AppModule_UIA.h"
#include "SwitchControl_KGL.h"

namespace QX::KGL {

bool OpenLinkInBrowser(const std::string& link) {
    return QX::UIA::GetAppModule()->openDocument(link.c_str());
}

} // namespace QX::KGL
