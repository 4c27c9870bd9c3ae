#include "Threading/CriticalSection_GP.h"

#include "Allocators/RegularAllocator_GP.h"
#include "Allocators/RegularAllocator_GP_DA.h"
#include "Threading/Thread_GP.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace QX::GP;

// Each test runs with a fresh pool of critical sections.
class CriticalSectionPool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(startCriticalSectionPool()); }
    void TearDown() override {
        stopCriticalSectionPool();
        EXPECT_FALSE(criticalSectionPool().isInitialised());
        EXPECT_EQ(criticalSectionPool().totalBytes(), 0u);
        EXPECT_FALSE(criticalSectionPool().lock().isInitialised());
    }
};

// A block is the system record and its flag; on x64 the record is 40 bytes, so the block is 48
// and the pool's stride 56 (block and one pointer), at most 365 blocks per 20480-byte chunk.
TEST_F(CriticalSectionPool, SizesFollowTheSystemRecord) {
    constexpr std::size_t kBlock = roundUp(SystemLock::kRecordBytes + sizeof(bool), alignof(SystemLock));
    EXPECT_EQ(sizeof(CriticalSectionBlock), kBlock);
    const RegularAllocator_DA& pool = criticalSectionPool();
    EXPECT_EQ(pool.blockSize(), kBlock);
    EXPECT_EQ(pool.stride(), roundUp(kBlock + sizeof(void*), alignof(void*)));
    EXPECT_EQ(pool.maximumChunkBlocks(), static_cast<int>(20480 / pool.stride()));
#if defined(_WIN64)
    EXPECT_EQ(SystemLock::kRecordBytes, 40u);
    EXPECT_EQ(sizeof(CriticalSectionBlock), 48u);
    EXPECT_EQ(pool.stride(), 56u);
    EXPECT_EQ(pool.maximumChunkBlocks(), 365);
#endif
}

// The pool's chunks hold 40, 80, 160 ... blocks up to the maximum; the 41st critical section
// comes from a new chunk of 80.
TEST_F(CriticalSectionPool, ChunksGrowAsSectionsAreMade) {
    const RegularAllocator_DA& pool = criticalSectionPool();
    const int maximum = pool.maximumChunkBlocks();
    std::vector<int> expected;
    int total = 0;
    for (int n = 40; expected.size() < 6; n = std::min(2 * n, maximum)) {
        expected.push_back(n);
        total += n;
    }

    std::vector<std::unique_ptr<CriticalSection>> sections;
    for (int i = 0; i < total; ++i) {
        sections.push_back(std::make_unique<CriticalSection>());
        ASSERT_TRUE(sections.back()->init());
        if (i == 39) {
            ASSERT_EQ(pool.chunks().size(), 1u);
            EXPECT_EQ(pool.chunks()[0].blocks, 40);
        }
        if (i == 40) {
            ASSERT_EQ(pool.chunks().size(), 2u);
            EXPECT_EQ(pool.chunks()[1].blocks, 80);
            EXPECT_EQ(pool.chunks()[1].used, 1);
        }
    }
    std::vector<int> counts;
    for (const auto& chunk : pool.chunks())
        counts.push_back(chunk.blocks);
    EXPECT_EQ(counts, expected);
    // Every section is a working lock of its own.
    for (auto& section : sections) {
        section->enter();
        section->enter(); // recursive for the owner
        section->leave();
        section->leave();
    }
    sections.clear(); // destructors give the blocks back
    EXPECT_EQ(pool.usedBlocks(), 0);
    EXPECT_EQ(pool.chunks().size(), 1u);
}

TEST_F(CriticalSectionPool, InitTwiceHoldsOneBlockDestroyTwiceReleasesOnce) {
    const RegularAllocator_DA& pool = criticalSectionPool();
    CriticalSection section;
    EXPECT_FALSE(section.isInitialised());
    section.destroy(); // nothing held: nothing happens
    EXPECT_TRUE(section.init());
    EXPECT_TRUE(section.init());
    EXPECT_EQ(pool.usedBlocks(), 1);
    CriticalSection other;
    EXPECT_TRUE(other.init());
    EXPECT_EQ(pool.usedBlocks(), 2);
    section.destroy();
    section.destroy();
    EXPECT_EQ(pool.usedBlocks(), 1);
    EXPECT_TRUE(section.init()); // init and destroy may be repeated
    EXPECT_EQ(pool.usedBlocks(), 2);
}

class CountingThread : public Thread {
public:
    CountingThread(CriticalSection& lock, int& counter, int rounds)
        : mLock(lock), mCounter(counter), mRounds(rounds) {}
    int run() override {
        for (int i = 0; i < mRounds; ++i) {
            mLock.enter();
            ++mCounter; // a plain int: only the lock keeps the count exact
            mLock.leave();
        }
        return 0;
    }

private:
    CriticalSection& mLock;
    int& mCounter;
    int mRounds;
};

TEST_F(CriticalSectionPool, EightThreadsKeepAnExactCount) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100000;
    CriticalSection lock;
    ASSERT_TRUE(lock.init());
    int counter = 0;
    std::vector<std::unique_ptr<CountingThread>> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.push_back(std::make_unique<CountingThread>(lock, counter, kRounds));
    for (auto& thread : threads)
        ASSERT_TRUE(thread->start());
    for (auto& thread : threads) {
        thread->handle().join();
        EXPECT_TRUE(thread->handle().close());
    }
    EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(CriticalSectionWithoutPool, InitFailsAndHoldsNothing) {
    ASSERT_FALSE(isCriticalSectionPoolStarted());
    CriticalSection section;
    EXPECT_FALSE(section.init());
    EXPECT_FALSE(section.isInitialised());
    section.destroy();
    // The pooled allocator needs a pooled lock, so it cannot start either.
    RegularAllocator pool;
    EXPECT_FALSE(pool.init(64, 4, 0, 0));
    EXPECT_FALSE(pool.isInitialised());
}

// The pool and its lock are made anew by every start, and a section left over from before a
// stop is only forgotten: it never reaches the new pool.
TEST(CriticalSectionPoolRestart, StartStopStartKeepsWorking) {
    CriticalSection leftOver;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(startCriticalSectionPool());
        EXPECT_TRUE(criticalSectionPool().lock().isInitialised());
        EXPECT_EQ(criticalSectionPool().usedBlocks(), 0);
        leftOver.destroy(); // from the round before: its pool is gone
        EXPECT_EQ(criticalSectionPool().usedBlocks(), 0);

        CriticalSection section;
        ASSERT_TRUE(section.init());
        section.enter();
        section.leave();
        ASSERT_TRUE(leftOver.init());
        EXPECT_EQ(criticalSectionPool().usedBlocks(), 2);

        RegularAllocator pool; // a pool with a pooled lock
        ASSERT_TRUE(pool.init(64, 4, 0, 0));
        pool.lock().enter();
        void* block = pool.allocate();
        pool.free(block);
        pool.lock().leave();
        EXPECT_TRUE(pool.exit());

        section.destroy();
        stopCriticalSectionPool(); // leftOver is still initialised
        EXPECT_FALSE(criticalSectionPool().lock().isInitialised());
    }
    leftOver.destroy();
}

TEST(CriticalSectionDA, InitKeepsALiveRecordDestroyOnlyWhenMade) {
    CriticalSectionDA lock;
    lock.destroy(); // nothing made: nothing happens
    EXPECT_TRUE(lock.init());
    lock.enter();
    EXPECT_TRUE(lock.init()); // a second init keeps the record, and it stays entered
    lock.leave();
    lock.destroy();
    EXPECT_FALSE(lock.isInitialised());
    EXPECT_TRUE(lock.init());
    lock.enter();
    lock.leave();
}

} // namespace
