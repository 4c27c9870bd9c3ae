/*
 * Runs a start function so that a false answer and an exception end alike: the exit function is
 * called and the shared flag cleared.
 */
#include "StartUIA.h"

namespace QX::AB {

namespace {
bool gUIAStarted = false;
}

bool StartUIAWith(UIAStartFunction start, UIAExitFunction exit, unsigned version, unsigned build) {
    bool ok = false;
    try {
        ok = start(version, build);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        exit();
        gUIAStarted = false;
        return false;
    }
    gUIAStarted = true;
    return true;
}

bool IsUIAStarted() {
    return gUIAStarted;
}

} // namespace QX::AB
