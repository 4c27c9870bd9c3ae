// The private heap over the operating system's heap functions.
#include "THeap.h"

#include <windows.h>

void* THeap::SystemCreate(size_t initialSize, size_t maximumSize) {
    // No HEAP_NO_SERIALIZE: the system serialises the heap's calls, THeap adds no lock.
    return HeapCreate(0, initialSize, maximumSize);
}

void THeap::SystemDestroy(void* heap) {
    HeapDestroy(heap);
}

void* THeap::SystemAlloc(void* heap, size_t bytes) {
    return HeapAlloc(heap, 0, bytes);
}

bool THeap::SystemFree(void* heap, void* block, int* errorCode) {
    if (HeapFree(heap, 0, block)) return true;
    *errorCode = static_cast<int>(GetLastError());
    return false;
}
