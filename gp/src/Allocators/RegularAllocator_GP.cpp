/*
 * Keeps the lock alive for the pool's whole life: it is made before the first chunk and destroyed
 * after the chunks are given back.
 */
#include "Allocators/RegularAllocator_GP.h"

namespace QX::GP {

bool RegularAllocator::init(int blockSize, int initialBlocks, int maximumChunkBytes, int flags) {
    if (mLock.init() && TURegularAllocatorWT::init(blockSize, initialBlocks, maximumChunkBytes, flags))
        return true;
    mLock.destroy();
    return false;
}

bool RegularAllocator::exit() {
    const bool wasInitialised = TURegularAllocatorWT::exit();
    mLock.destroy();
    return wasInitialised;
}

} // namespace QX::GP
