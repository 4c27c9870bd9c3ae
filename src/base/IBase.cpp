/*
 * Holds TBase's neutral defaults and a free whose null result can overwrite the pointer.
 */
#include "IBase.h"

#include <cstdlib>

int TBase::IsValid() const {
    return 1;
}

void TBase::Assign(const IBase*) {}

bool TBase::IsEqual(const IBase*) const {
    return false;
}

void* SafeDelete(void* block) {
    if (block != nullptr) std::free(block);
    return nullptr;
}
