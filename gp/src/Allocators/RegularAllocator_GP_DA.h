// A heap block pool whose lock record is held in place, for pools that the pooled critical
// sections themselves depend on. Users take the lock around each allocate and free.
#pragma once

#include "Allocators/TURegularAllocatorWT_GP.h"
#include "Threading/CriticalSection_GP_DA.h"

namespace QX::GP {

class RegularAllocator_DA : public TURegularAllocatorWT {
public:
    // Makes the lock whenever it does not exist (so a start after a stop has a live lock), then
    // the pool. When the pool fails the lock is destroyed and the answer is false.
    bool init(int blockSize, int initialBlocks, int maximumChunkBytes, int flags);
    // Ends the pool, then destroys the lock. Answers whether the pool was initialised.
    bool exit();

    CriticalSectionDA& lock() { return mLock; }

private:
    CriticalSectionDA mLock;
};

} // namespace QX::GP
