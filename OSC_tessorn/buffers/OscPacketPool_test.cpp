#include "OscPacketPool.h"
#include "OscPacketReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(OscPacketPool, HandsOutEachBufferOnceAndTakesThemBack) {
    OscPacketPool pool(4, 64);
    std::set<void*> taken;
    for (int i = 0; i < 4; ++i) {
        void* b = pool.acquire();
        ASSERT_NE(b, nullptr);
        std::memset(b, i, 64); // the whole buffer is ours (ASan checks the bounds)
        EXPECT_TRUE(taken.insert(b).second) << "a buffer handed out twice";
    }
    EXPECT_EQ(pool.acquire(), nullptr) << "an empty pool answers none";
    EXPECT_EQ(pool.freeCount(), 0u);

    // A reader gives its buffer back when it is deleted.
    void* bytes = *taken.begin();
    std::memcpy(bytes, "/a\0\0,\0\0\0", 8);
    {
        OscPacketReader reader(OscPacketPool::Release, &pool, bytes, 8, UdpAddress{});
        OscMessage m;
        EXPECT_TRUE(reader.nextMessage(m));
    }
    EXPECT_EQ(pool.freeCount(), 1u);
    EXPECT_EQ(pool.acquire(), bytes);

    // Foreign pointers and a second return are ignored.
    int other = 0;
    pool.release(&other);
    pool.release(static_cast<unsigned char*>(bytes) + 1);
    pool.release(nullptr);
    EXPECT_EQ(pool.freeCount(), 0u);
    for (void* b : taken)
        pool.release(b);
    EXPECT_EQ(pool.freeCount(), 4u);
    pool.release(bytes);
    EXPECT_EQ(pool.freeCount(), 4u);
}

// One thread takes buffers (the socket thread), another gives them back (the audio thread): no
// buffer is ever held by both, and none is lost.
TEST(OscPacketPool, TakingAndGivingThreadsNeverShareABuffer) {
    OscPacketPool pool(8, 16);
    constexpr int kRounds = 20000;
    std::vector<std::atomic<void*>> handOver(kRounds);
    std::atomic<int> handed{0};
    std::thread taker([&] {
        for (int i = 0; i < kRounds; ++i) {
            void* b;
            while ((b = pool.acquire()) == nullptr)
                std::this_thread::yield();
            std::memset(b, i & 0xFF, 16);
            static_cast<unsigned char*>(b)[0] = static_cast<unsigned char>(i);
            handOver[i].store(b, std::memory_order_release);
            handed.store(i + 1, std::memory_order_release);
        }
    });
    int mismatches = 0;
    for (int i = 0; i < kRounds; ++i) {
        while (handed.load(std::memory_order_acquire) <= i)
            std::this_thread::yield();
        void* b = handOver[i].load(std::memory_order_acquire);
        if (static_cast<unsigned char*>(b)[0] != static_cast<unsigned char>(i)) mismatches++;
        pool.release(b);
    }
    taker.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(pool.freeCount(), 8u);
}

} // namespace
