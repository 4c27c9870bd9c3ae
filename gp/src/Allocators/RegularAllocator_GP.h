// A heap block pool with a pooled critical section that its users take around each allocate
// and free (the pool itself does not lock).
#pragma once

#include "Allocators/TURegularAllocatorWT_GP.h"
#include "Threading/CriticalSection_GP.h"

namespace QX::GP {

class RegularAllocator : public TURegularAllocatorWT {
public:
    // Makes the lock (needs the pool of critical sections), then the pool. When either fails
    // the lock is destroyed and the answer is false.
    bool init(int blockSize, int initialBlocks, int maximumChunkBytes, int flags);
    // Ends the pool, then destroys the lock. Answers whether the pool was initialised.
    bool exit();

    CriticalSection& lock() { return mLock; }

private:
    CriticalSection mLock;
};

} // namespace QX::GP
