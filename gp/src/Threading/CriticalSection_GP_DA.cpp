/*
 * Creates and destroys the in-place lock under a flag, so that repeated calls change nothing.
 */
#include "Threading/CriticalSection_GP_DA.h"

namespace QX::GP {

bool CriticalSectionDA::init() {
    if (!mInitialised) {
        mLock.create();
        mInitialised = true;
    }
    return true;
}

void CriticalSectionDA::destroy() {
    if (!mInitialised) return;
    mLock.destroy();
    mInitialised = false;
}

} // namespace QX::GP
