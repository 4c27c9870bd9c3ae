// Pools of fixed-size blocks carved from chunks of many blocks. Taking and giving back a block
// touches only the pool's lists and one chunk header; the chunk memory comes from two virtual
// operations. The pool takes no lock: shared pools are used under their owner's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace QX::GP {

// Thrown by RegularAllocatorBase::allocate when no chunk can be had.
class PoolAllocationError : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

// value rounded up to a multiple of multiple.
constexpr std::size_t roundUp(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

class RegularAllocatorBase {
public:
    enum Flags : int {
        kSingleChunk = 1, // at most one chunk
        kAligned = 4,     // blocks aligned to kAlignment bytes
    };
    static constexpr std::size_t kAlignment = 32;

    struct ChunkHeader;

    // The word in front of every block: its chunk while the block is handed out, the next free
    // block of the chunk while it is free.
    union BlockHeader {
        ChunkHeader* chunk;
        BlockHeader* nextFree;
    };

    // At the start of every chunk; the blocks follow it.
    struct ChunkHeader {
        ChunkHeader* previous; // list of all chunks, in order of making
        ChunkHeader* next;
        ChunkHeader* nextWithFree; // list of chunks that have free blocks
        ChunkHeader* previousWithFree;
        BlockHeader* firstFree; // free list of this chunk
        std::int32_t used;      // blocks handed out
        std::int32_t blocks;    // blocks in the chunk
    };

    // Sizes of the headers; the aligned form keeps each a multiple of kAlignment so that every
    // block handed out starts at a multiple of kAlignment.
    static constexpr std::size_t kChunkHeaderBytes = sizeof(ChunkHeader);
    static constexpr std::size_t kAlignedChunkHeaderBytes = roundUp(sizeof(ChunkHeader), kAlignment);
    static constexpr std::size_t kBlockHeaderBytes = sizeof(BlockHeader);
    static constexpr std::size_t kAlignedBlockHeaderBytes = roundUp(sizeof(BlockHeader), kAlignment);
    // Blocks are placed at multiples of this in the plain form.
    static constexpr std::size_t kPlainAlignment = alignof(BlockHeader);
    // Room added to an aligned chunk so that its first block can move up to a multiple of
    // kAlignment (chunk memory is at least pointer-aligned).
    static constexpr std::size_t kAlignedSlackBytes = kAlignment - alignof(ChunkHeader);
    // A maximum chunk size of 0 or less stands for this.
    static constexpr int kDefaultMaximumChunkBytes = 0x10000000;

    RegularAllocatorBase() = default;
    // Does not give chunks back: owners call exit first.
    virtual ~RegularAllocatorBase() = default;
    RegularAllocatorBase(const RegularAllocatorBase&) = delete;
    RegularAllocatorBase& operator=(const RegularAllocatorBase&) = delete;

    // Chunk memory, at least pointer-aligned; null or std::bad_alloc when there is none.
    virtual void* allocateChunk(std::size_t bytes) = 0;
    virtual void freeChunk(void* chunk) = 0;

    // Sets the pool up and makes its first chunk (a failure there shows at the first allocate).
    // Once only: a second call answers true and changes nothing. Answers false, and stays not
    // initialised, for a negative block size or a block count below 1.
    bool init(int blockSize, int initialBlocks, int maximumChunkBytes, int flags);
    // A block of the block size; throws PoolAllocationError (a std::bad_alloc) when no chunk
    // can be made or the pool is not initialised.
    void* allocate();
    // Gives a block back; null is ignored.
    void free(void* block);
    // Gives every chunk back; blocks still handed out become invalid. Answers whether the pool
    // was initialised.
    bool exit();

    bool isInitialised() const { return mInitialised; }
    int flags() const { return mFlags; }
    std::size_t blockSize() const { return mBlockSize; }
    std::size_t stride() const { return mStride; }
    std::size_t chunkHeaderBytes() const { return mChunkHeaderBytes; }
    std::size_t blockHeaderBytes() const { return mBlockHeaderBytes; }
    int nextChunkBlocks() const { return mNextChunkBlocks; }
    int largestChunkBlocks() const { return mLargestChunkBlocks; }
    int maximumChunkBlocks() const { return mMaximumChunkBlocks; }
    // Bytes of all chunks now held.
    std::size_t totalBytes() const { return mTotalBytes; }
    // Bytes asked for a chunk of that many blocks.
    std::size_t chunkBytes(int blocks) const;

    // What the pool holds, chunk by chunk in order of making (for checks and diagnostics).
    struct ChunkInfo {
        const void* chunk;
        const void* firstBlock; // address handed out for the chunk's first block
        int blocks;
        int used;
    };
    std::vector<ChunkInfo> chunks() const;
    int usedBlocks() const;
    // Calls visit(block, context) for every block now handed out.
    void forEachUsedBlock(void (*visit)(void* block, void* context), void* context);

private:
    ChunkHeader* newChunk();
    unsigned char* firstBlockOf(ChunkHeader* chunk) const;
    void linkFree(ChunkHeader* chunk);
    void unlinkFree(ChunkHeader* chunk);

    std::size_t mBlockSize = 0;
    std::size_t mStride = 0;
    std::int32_t mNextChunkBlocks = 0;
    std::int32_t mLargestChunkBlocks = 0;
    std::int32_t mMaximumChunkBlocks = 1;
    std::size_t mTotalBytes = 0;
    std::size_t mChunkHeaderBytes = kChunkHeaderBytes;
    std::size_t mBlockHeaderBytes = kBlockHeaderBytes;
    int mFlags = 0;
    bool mInitialised = false;
    ChunkHeader* mFirstChunk = nullptr;
    ChunkHeader* mLastChunk = nullptr;
    ChunkHeader* mFirstFreeChunk = nullptr;
    ChunkHeader* mLastFreeChunk = nullptr;
};

} // namespace QX::GP
