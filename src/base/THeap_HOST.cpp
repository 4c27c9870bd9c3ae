// The private heap of the host build: blocks from the C allocator, with the byte budget of the
// system's heap tracked per heap, so that a heap with a maximum refuses what would exceed it.
// Like the system's heap, a heap with a maximum also refuses any single block of about 1 MiB or
// more, however much room it has left.
#include "THeap.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

// The system's fixed heaps of a 64-bit process serve blocks slightly under 1 MiB at most; this is
// a little below their limit, so that what the host build accepts the system accepts too.
constexpr size_t kFixedHeapLargestBlock = 0xFE000;

struct HostHeap {
    std::mutex lock;    // the system's heap serialises its own calls; so does this one
    size_t maximum = 0; // 0: no limit
    size_t used = 0;
    std::unordered_map<void*, size_t> blocks; // every block still allocated, with its size
};

} // namespace

void* THeap::SystemCreate(size_t initialSize, size_t maximumSize) {
    // Like the system's heap: a fixed heap cannot start larger than its maximum.
    if (maximumSize != 0 && initialSize > maximumSize) return nullptr;
    auto* heap = new (std::nothrow) HostHeap;
    if (heap != nullptr) heap->maximum = maximumSize;
    return heap;
}

void THeap::SystemDestroy(void* heap) {
    auto* h = static_cast<HostHeap*>(heap);
    for (auto& [block, size] : h->blocks)
        std::free(block);
    delete h;
}

void* THeap::SystemAlloc(void* heap, size_t bytes) {
    auto* h = static_cast<HostHeap*>(heap);
    std::lock_guard<std::mutex> guard(h->lock);
    if (h->maximum != 0 && (bytes > kFixedHeapLargestBlock || bytes > h->maximum - h->used)) return nullptr;
    void* block = std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr) return nullptr;
    try {
        h->blocks.emplace(block, bytes);
    } catch (...) {
        std::free(block);
        return nullptr;
    }
    h->used += bytes;
    return block;
}

bool THeap::SystemFree(void* heap, void* block, int* errorCode) {
    auto* h = static_cast<HostHeap*>(heap);
    std::lock_guard<std::mutex> guard(h->lock);
    auto it = h->blocks.find(block);
    if (it == h->blocks.end()) {
        *errorCode = EINVAL; // not a block of this heap
        return false;
    }
    h->used -= it->second;
    h->blocks.erase(it);
    std::free(block);
    return true;
}
