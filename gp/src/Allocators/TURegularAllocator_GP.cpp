/*
 * Takes chunk memory from global operator new, with exhaustion answered as null instead of
 * std::bad_alloc.
 */
#include "Allocators/TURegularAllocator_GP.h"

namespace QX::GP {

void* TURegularAllocator::allocateChunk(std::size_t bytes) {
    return ::operator new(bytes, std::nothrow);
}

void TURegularAllocator::freeChunk(void* chunk) {
    ::operator delete(chunk);
}

} // namespace QX::GP
