#include "ResTrackers/TUResourceTracker_GP.h"

namespace QX::GP {

bool TUResourceTracker::reserve(int /*count*/, const char* /*name*/) {
    return true;
}

} // namespace QX::GP
