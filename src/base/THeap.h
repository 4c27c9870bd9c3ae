// THeap: a private heap, kept apart from the general allocator.
//
// The ensemble keeps the voice memory of its modules in one, the float buffer sets share another.
// Destroying the heap releases every block still allocated from it.
//
// Aligned blocks: the caller's pointer r lies inside an underlying block b of size + alignment bytes.
// The byte at r - 1 holds the distance r - b (1 .. alignment), the byte at r - 4 the source flag
// (1: the block came from the general allocator, 0: from this heap). Blocks up to 0x8000 bytes come
// from the heap, larger ones (and those the heap cannot give) from the general allocator.
#pragma once

#include <cstddef>

class THeap {
public:
    // Initial size of every heap, and the maximum of a heap made without one.
    static constexpr int kInitialSize = 100000;
    static constexpr int kDefaultMaximum = 4000000;
    // Aligned blocks larger than this come from the general allocator.
    static constexpr int kAlignedHeapLimit = 0x8000;
    // Alignments that AllocAligned serves: powers of two up to this (smaller ones are raised to
    // kMinAlignment, so that both bookkeeping bytes lie inside the underlying block).
    static constexpr int kMinAlignment = 4;
    static constexpr int kMaxAlignment = 128;

    // A heap of kInitialSize bytes that cannot grow beyond kDefaultMaximum bytes. A heap with a
    // maximum serves single blocks slightly under 1 MiB at most (a limit of the system's fixed heaps).
    THeap();
    // The same with the given maximum; 0 makes a heap that grows without limit. A negative maximum
    // or a heap the system cannot make is reported and thrown like an allocation failure.
    explicit THeap(int maximum);
    THeap(const THeap&) = delete;
    THeap& operator=(const THeap&) = delete;
    virtual ~THeap();

    // A block of the given size, not cleared. When the heap has no memory (or bytes is negative)
    // the failure is reported in a box and std::logic_error "THeap: Out of Memory" is thrown.
    void* Alloc(int bytes);
    // Returns a block to the heap; a block the heap refuses is reported and the program goes on.
    // A null block does nothing.
    void Free(void* block);

    // An aligned block (see above); null when neither source has memory, for a negative size and
    // for an alignment that is not a power of two up to kMaxAlignment. Never reports.
    void* AllocAligned(int bytes, int alignment);
    // Frees an aligned block to the source it came from; a null block does nothing.
    void FreeAligned(void* block);

private:
    void Create(int maximum);

    // The system's heap; one form per platform. SystemAlloc answers null when there is no memory;
    // SystemFree answers false (with the system's error code) when it refuses the block.
    static void* SystemCreate(size_t initialSize, size_t maximumSize);
    static void SystemDestroy(void* heap);
    static void* SystemAlloc(void* heap, size_t bytes);
    static bool SystemFree(void* heap, void* block, int* errorCode);

    void* heap_ = nullptr;
};
