/*
 * Hands out blocks of one fixed size, carved from larger chunks that allocateChunk supplies. All
 * chunks stand in one doubly linked list and those with a free block also in a second one, while
 * each chunk threads its free blocks through their headers. allocate pops a block from the first
 * chunk of the second list; free finds the chunk through the block's header, pushes the block back
 * and returns an emptied chunk unless it is the first. init has to come before allocate, and exit
 * gives back every chunk, after which init can run again.
 */
#include "Allocators/RegularAllocatorBase_GP.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace QX::GP {

// Aligned blocks depend on these: firstBlockOf aligns the start of the header, and only a header
// size that is a multiple of the alignment leaves the address behind it aligned.
static_assert(RegularAllocatorBase::kAlignedChunkHeaderBytes % RegularAllocatorBase::kAlignment == 0);
static_assert(RegularAllocatorBase::kAlignedBlockHeaderBytes % RegularAllocatorBase::kAlignment == 0);
static_assert(alignof(RegularAllocatorBase::ChunkHeader) >= alignof(RegularAllocatorBase::BlockHeader));

bool RegularAllocatorBase::init(int blockSize, int initialBlocks, int maximumChunkBytes, int flags) {
    if (mInitialised) return true;
    if (blockSize < 0 || initialBlocks < 1) return false;
    mFlags = flags;
    const bool aligned = (flags & kAligned) != 0;
    mChunkHeaderBytes = aligned ? kAlignedChunkHeaderBytes : kChunkHeaderBytes;
    mBlockHeaderBytes = aligned ? kAlignedBlockHeaderBytes : kBlockHeaderBytes;
    mBlockSize = static_cast<std::size_t>(blockSize);
    mStride = roundUp(std::max(mBlockSize + mBlockHeaderBytes, kBlockHeaderBytes),
                      aligned ? kAlignment : kPlainAlignment);
    // With a stride of 48 bytes and a maximum of 1000, a chunk gets 1000 / 48 = 20 blocks; a
    // stride above the maximum still gets one.
    if (maximumChunkBytes <= 0) maximumChunkBytes = kDefaultMaximumChunkBytes;
    // Whole strides only, so that a chunk of the maximum count stays within the maximum size
    // (apart from its header).
    mMaximumChunkBlocks = static_cast<std::int32_t>(
        std::max<std::size_t>(static_cast<std::size_t>(maximumChunkBytes) / mStride, 1));
    mTotalBytes = 0;
    mNextChunkBlocks = initialBlocks;
    mLargestChunkBlocks = initialBlocks;
    mFirstChunk = mLastChunk = mFirstFreeChunk = mLastFreeChunk = nullptr;
    mInitialised = true;
    newChunk(); // a failure shows when a block is asked for
    return true;
}

// Returns 0 for a count that cannot be served; stopping at half the range of size_t leaves room
// for the header and slack. free subtracts what newChunk added, so the result may depend only on
// the count and the settings of init.
std::size_t RegularAllocatorBase::chunkBytes(int blocks) const {
    const std::size_t count = static_cast<std::size_t>(blocks);
    if (blocks < 0 || (mStride != 0 && count > (std::numeric_limits<std::size_t>::max() / 2) / mStride))
        return 0;
    std::size_t bytes = mChunkHeaderBytes + count * mStride;
    if ((mFlags & kAligned) != 0) bytes += kAlignedSlackBytes;
    return bytes;
}

unsigned char* RegularAllocatorBase::firstBlockOf(ChunkHeader* chunk) const {
    auto address = reinterpret_cast<std::uintptr_t>(chunk) + mChunkHeaderBytes;
    // Rounding up can skip bytes at the front, which the slack in chunkBytes pays for.
    if ((mFlags & kAligned) != 0) address = roundUp(address, kAlignment);
    return reinterpret_cast<unsigned char*>(address);
}

// The chunk must not be in the list yet. It goes to the front, so allocate turns to it next.
void RegularAllocatorBase::linkFree(ChunkHeader* chunk) {
    chunk->previousWithFree = nullptr;
    chunk->nextWithFree = mFirstFreeChunk;
    if (mFirstFreeChunk != nullptr)
        mFirstFreeChunk->previousWithFree = chunk;
    else
        mLastFreeChunk = chunk;
    mFirstFreeChunk = chunk;
}

void RegularAllocatorBase::unlinkFree(ChunkHeader* chunk) {
    if (chunk->previousWithFree != nullptr)
        chunk->previousWithFree->nextWithFree = chunk->nextWithFree;
    else
        mFirstFreeChunk = chunk->nextWithFree;
    if (chunk->nextWithFree != nullptr)
        chunk->nextWithFree->previousWithFree = chunk->previousWithFree;
    else
        mLastFreeChunk = chunk->previousWithFree;
    chunk->nextWithFree = chunk->previousWithFree = nullptr;
}

RegularAllocatorBase::ChunkHeader* RegularAllocatorBase::newChunk() {
    if ((mFlags & kSingleChunk) != 0 && mFirstChunk != nullptr) return nullptr;
    const int blocks = mNextChunkBlocks;
    const std::size_t bytes = chunkBytes(blocks);
    if (bytes == 0) return nullptr;
    void* memory = nullptr;
    try {
        memory = allocateChunk(bytes);
    } catch (const std::bad_alloc&) {
        memory = nullptr;
    }
    if (memory == nullptr) return nullptr;
    if (reinterpret_cast<std::uintptr_t>(memory) % alignof(ChunkHeader) != 0) {
        // The headers could not be placed; such memory is not usable.
        freeChunk(memory);
        return nullptr;
    }

    // The header sits at the very start of the memory, so the chunk pointer is also the one to
    // hand to freeChunk.
    auto* chunk = new (memory) ChunkHeader{};
    chunk->firstFree = nullptr;
    chunk->used = 0;
    chunk->blocks = blocks;
    mTotalBytes += bytes;

    chunk->previous = mLastChunk;
    chunk->next = nullptr;
    if (mLastChunk != nullptr)
        mLastChunk->next = chunk;
    else
        mFirstChunk = chunk;
    mLastChunk = chunk;
    linkFree(chunk);

    // The last block of the chunk is the first one handed out.
    unsigned char* block = firstBlockOf(chunk);
    for (int i = 0; i < blocks; ++i, block += mStride) {
        auto* header = new (block) BlockHeader;
        header->nextFree = chunk->firstFree;
        chunk->firstFree = header;
    }

    mLargestChunkBlocks = std::max(mLargestChunkBlocks, blocks);
    // 10 initial blocks with a maximum of 100 give chunks of 10, 20, 40, 80 and 100. With 50
    // initial blocks and a maximum of 8, later chunks have 8 and stay there, since 8 is below the
    // largest count of 50.
    if (mNextChunkBlocks >= mLargestChunkBlocks) {
        const std::int64_t doubled = 2 * static_cast<std::int64_t>(mNextChunkBlocks);
        mNextChunkBlocks = static_cast<std::int32_t>(std::min<std::int64_t>(doubled, mMaximumChunkBlocks));
    }
    return chunk;
}

void* RegularAllocatorBase::allocate() {
    if (!mInitialised) throw PoolAllocationError();
    if (mFirstFreeChunk == nullptr && newChunk() == nullptr) throw PoolAllocationError();
    ChunkHeader* chunk = mFirstFreeChunk;
    BlockHeader* header = chunk->firstFree;
    // The link is read before the chunk pointer is written, because both share the header's word.
    chunk->firstFree = header->nextFree;
    header->chunk = chunk;
    ++chunk->used;
    // A full chunk leaves the list, so a chunk found there has a non-null firstFree.
    if (chunk->used == chunk->blocks) unlinkFree(chunk);
    return reinterpret_cast<unsigned char*>(header) + mBlockHeaderBytes;
}

void RegularAllocatorBase::free(void* block) {
    if (block == nullptr || !mInitialised) return;
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(block) - mBlockHeaderBytes);
    ChunkHeader* chunk = header->chunk;
    // Taken before the count drops: a full chunk is not in the free list and has to be linked
    // again. A chunk of one block is linked here and then unlinked below.
    const bool wasFull = chunk->used == chunk->blocks;
    header->nextFree = chunk->firstFree;
    chunk->firstFree = header;
    if (wasFull) linkFree(chunk);
    --chunk->used;
    if (chunk->used > 0 || chunk == mFirstChunk) return;

    // An empty chunk other than the first goes back.
    mTotalBytes -= chunkBytes(chunk->blocks);
    // The next chunk gets the released size again instead of twice that: after the largest, of 40
    // blocks, is released, a pending 80 falls back to 40.
    if (chunk->blocks >= mLargestChunkBlocks) mNextChunkBlocks = mLargestChunkBlocks;
    unlinkFree(chunk);
    if (chunk->previous != nullptr)
        chunk->previous->next = chunk->next;
    else
        mFirstChunk = chunk->next;
    if (chunk->next != nullptr)
        chunk->next->previous = chunk->previous;
    else
        mLastChunk = chunk->previous;
    freeChunk(chunk);
}

bool RegularAllocatorBase::exit() {
    if (!mInitialised) return false;
    ChunkHeader* chunk = mFirstChunk;
    while (chunk != nullptr) {
        // The link lives in the chunk's own memory and must be read before that is released.
        // Blocks still in use are not checked for and end with their chunk.
        ChunkHeader* next = chunk->next;
        freeChunk(chunk);
        chunk = next;
    }
    mFirstChunk = mLastChunk = mFirstFreeChunk = mLastFreeChunk = nullptr;
    mTotalBytes = 0;
    mInitialised = false;
    return true;
}

std::vector<RegularAllocatorBase::ChunkInfo> RegularAllocatorBase::chunks() const {
    std::vector<ChunkInfo> list;
    for (ChunkHeader* chunk = mFirstChunk; chunk != nullptr; chunk = chunk->next)
        list.push_back({chunk, firstBlockOf(chunk) + mBlockHeaderBytes, chunk->blocks, chunk->used});
    return list;
}

int RegularAllocatorBase::usedBlocks() const {
    int used = 0;
    for (ChunkHeader* chunk = mFirstChunk; chunk != nullptr; chunk = chunk->next)
        used += chunk->used;
    return used;
}

// visit must not free blocks: giving back the last used one can release the chunk whose header and
// blocks the loop goes on reading.
void RegularAllocatorBase::forEachUsedBlock(void (*visit)(void* block, void* context), void* context) {
    for (ChunkHeader* chunk = mFirstChunk; chunk != nullptr; chunk = chunk->next) {
        if (chunk->used == 0) continue;
        unsigned char* block = firstBlockOf(chunk);
        for (int i = 0; i < chunk->blocks; ++i, block += mStride) {
            // A free block's word points at a block or is null, never at the chunk itself.
            auto* header = reinterpret_cast<BlockHeader*>(block);
            if (header->chunk == chunk) visit(block + mBlockHeaderBytes, context);
        }
    }
}

} // namespace QX::GP
