// A critical section whose system record is held in place. The block pools that the pooled
// critical sections depend on use this form for their own lock.
#pragma once

#include "Threading/SystemLock_GP.h"

namespace QX::GP {

class CriticalSectionDA {
public:
    CriticalSectionDA() = default;
    ~CriticalSectionDA() { destroy(); }
    CriticalSectionDA(const CriticalSectionDA&) = delete;
    CriticalSectionDA& operator=(const CriticalSectionDA&) = delete;

    // Makes the system record unless it already exists, so that a start after a stop makes the
    // lock anew and a second start keeps the live one. Answers true.
    bool init();
    // Deletes the record when it exists.
    void destroy();
    bool isInitialised() const { return mInitialised; }

    // Only valid between init and destroy. Recursive for the owning thread.
    void enter() { mLock.enter(); }
    void leave() { mLock.leave(); }

private:
    SystemLock mLock;
    bool mInitialised = false;
};

} // namespace QX::GP
