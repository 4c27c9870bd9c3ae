/*
 * Answers a request for the setup dialog with 0, showing nothing.
 */
#include "ImpKSA.h"

namespace QX::AB {

int ImpKSA::showSetupDialog(void*, bool, const char*) {
    return 0;
}

} // namespace QX::AB
