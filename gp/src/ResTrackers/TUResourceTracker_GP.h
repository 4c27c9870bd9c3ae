// The tracker the pools use: it accepts every reservation and records nothing.
#pragma once

#include "ResTrackers/ResourceTrackerBase_GP.h"

namespace QX::GP {

class TUResourceTracker : public ResourceTrackerBase {
public:
    // Told that count units of the named resource are taken; answers whether that is allowed.
    bool reserve(int count, const char* name);
};

} // namespace QX::GP
