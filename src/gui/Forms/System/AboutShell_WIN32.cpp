/*
 * Passes the address to the UIA application module and returns its result.
 */
#include "AboutModel.h"
#include "AppModule_UIA.h"

namespace tessorn::gui {

bool OpenWithShell(const char* url) {
    return QX::UIA::GetAppModule()->openDocument(url);
}

} // namespace tessorn::gui
