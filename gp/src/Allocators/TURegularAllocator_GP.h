// A block pool whose chunks come from the general heap.
#pragma once

#include "Allocators/RegularAllocatorBase_GP.h"

namespace QX::GP {

class TURegularAllocator : public RegularAllocatorBase {
public:
    void* allocateChunk(std::size_t bytes) override;
    void freeChunk(void* chunk) override;
};

} // namespace QX::GP
