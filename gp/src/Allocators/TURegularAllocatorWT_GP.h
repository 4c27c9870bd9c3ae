// A heap block pool that tells its resource tracker how many blocks it takes at the start.
#pragma once

#include "Allocators/TURegularAllocator_GP.h"
#include "ResTrackers/TUResourceTracker_GP.h"

namespace QX::GP {

class TURegularAllocatorWT : public TURegularAllocator {
public:
    // The pool's init, then the tracker's reserve(initial blocks, "memory"); when the tracker
    // refuses, the pool is ended again and the answer is false.
    bool init(int blockSize, int initialBlocks, int maximumChunkBytes, int flags);
    bool exit();

    TUResourceTracker& tracker() { return mTracker; }

private:
    TUResourceTracker mTracker;
};

} // namespace QX::GP
