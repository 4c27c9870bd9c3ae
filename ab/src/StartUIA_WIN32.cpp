/*
 * Binds the guarded start to the framework's own init and exit functions.
 */
#include "AppModule_UIA.h"
#include "StartUIA.h"

namespace QX::AB {

bool StartUIA(unsigned version, unsigned build) {
    return StartUIAWith(&QX::UIA::InitUIA, &QX::UIA::ExitUIA, version, build);
}

} // namespace QX::AB
