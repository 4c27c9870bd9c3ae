/*
 * Starts the block pool together with its tracker's reservation.
 */
#include "Allocators/TURegularAllocatorWT_GP.h"

namespace QX::GP {

bool TURegularAllocatorWT::init(int blockSize, int initialBlocks, int maximumChunkBytes, int flags) {
    if (!RegularAllocatorBase::init(blockSize, initialBlocks, maximumChunkBytes, flags)) return false;
    if (!mTracker.reserve(initialBlocks, "memory")) {
        // The first chunk may already be made; exit gives it back, so a later init starts afresh.
        RegularAllocatorBase::exit();
        return false;
    }
    return true;
}

bool TURegularAllocatorWT::exit() {
    return RegularAllocatorBase::exit();
}

} // namespace QX::GP
