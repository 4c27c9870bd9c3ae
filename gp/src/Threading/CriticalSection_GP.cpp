/*
 * Runs one process-wide pool of lock blocks and lends them to CriticalSection objects. The pool
 * must be started before an init can succeed. Each new start raises a generation number that init
 * stores with the block, and destroy compares it to tell a block of the running pool from one that
 * an earlier stop released.
 */
#include "Threading/CriticalSection_GP.h"

#include "Allocators/RegularAllocator_GP_DA.h"
#include "Common/Message_GP.h"

#include <atomic>
#include <new>

namespace QX::GP {

// The pool hands out pointer-aligned blocks.
static_assert(alignof(CriticalSectionBlock) <= RegularAllocatorBase::kPlainAlignment);

namespace {
// The pool is never destroyed, so that a critical section destroyed during static destruction
// still finds it.
alignas(RegularAllocator_DA) unsigned char gPoolStorage[sizeof(RegularAllocator_DA)];
std::atomic<bool> gPoolStarted{false};
// Counts the starts of the pool: a block taken before the last stop is no longer the pool's.
std::atomic<std::uint32_t> gPoolGeneration{0};

// Blocks a pool hands out through the critical sections that took them.
CriticalSectionBlock* takeBlock(RegularAllocator_DA& pool) {
    void* memory = nullptr;
    pool.lock().enter();
    // Caught while the lock is held, so a failed allocation still reaches leave and comes out as
    // null.
    try {
        memory = pool.allocate();
    } catch (const std::bad_alloc&) {
        memory = nullptr;
    }
    pool.lock().leave();
    return memory != nullptr ? new (memory) CriticalSectionBlock : nullptr;
}

void giveBlock(RegularAllocator_DA& pool, CriticalSectionBlock* block) {
    // Destroyed before it is freed, because a freed block may go to another thread at once.
    block->~CriticalSectionBlock();
    pool.lock().enter();
    pool.free(block);
    pool.lock().leave();
}
} // namespace

RegularAllocator_DA& criticalSectionPool() {
    static RegularAllocator_DA* const pool = new (gPoolStorage) RegularAllocator_DA;
    return *pool;
}

bool isCriticalSectionPoolStarted() {
    return gPoolStarted.load(std::memory_order_acquire);
}

bool startCriticalSectionPool() {
    // A repeated start keeps the generation, so blocks already held stay valid.
    if (isCriticalSectionPoolStarted()) return true;
    RegularAllocator_DA& pool = criticalSectionPool();
    if (!pool.init(static_cast<int>(sizeof(CriticalSectionBlock)), kCriticalSectionPoolInitialBlocks,
                   kCriticalSectionPoolMaximumChunkBytes, 0))
        return false;
    // Raised before the release store, so a thread that sees the pool started also sees the new
    // number.
    gPoolGeneration.fetch_add(1, std::memory_order_relaxed);
    gPoolStarted.store(true, std::memory_order_release);
    return true;
}

void stopCriticalSectionPool() {
    RegularAllocator_DA& pool = criticalSectionPool();
    if (isCriticalSectionPoolStarted()) {
        // Lowered first, so that later inits fail and later destroys merely forget their block.
        gPoolStarted.store(false, std::memory_order_release);
        const int left = pool.usedBlocks();
        if (left > 0) {
            debugPrintf("%d critical sections still initialised at the library stop\n", left);
            // Deletes only the system records; the memory goes with pool.exit below.
            pool.forEachUsedBlock(
                [](void* block, void*) { static_cast<CriticalSectionBlock*>(block)->destroy(); }, nullptr);
        }
    }
    pool.exit();
}

bool CriticalSection::init() {
    if (mBlock != nullptr) return true;
    if (!isCriticalSectionPoolStarted()) return false;
    CriticalSectionBlock* block = takeBlock(criticalSectionPool());
    if (block == nullptr) return false;
    block->init();
    mBlock = block;
    mPoolGeneration = gPoolGeneration.load(std::memory_order_relaxed);
    return true;
}

void CriticalSection::destroy() {
    if (mBlock == nullptr) return;
    CriticalSectionBlock* block = mBlock;
    mBlock = nullptr;
    // A block taken in generation 1 is forgotten once a stop and a new start have made it 2.
    if (!isCriticalSectionPoolStarted() || mPoolGeneration != gPoolGeneration.load(std::memory_order_relaxed))
        return;
    block->destroy();
    giveBlock(criticalSectionPool(), block);
}

} // namespace QX::GP
