#include "Allocators/RegularAllocatorBase_GP.h"
#include "Allocators/TURegularAllocatorWT_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

using QX::GP::RegularAllocatorBase;
using QX::GP::roundUp;

// Heap chunks, counted, with a switch that makes chunk memory run out.
class CountingPool : public RegularAllocatorBase {
public:
    ~CountingPool() override { exit(); }
    void* allocateChunk(std::size_t bytes) override {
        if (failNext) throw std::bad_alloc();
        ++liveChunks;
        lastChunkBytes = bytes;
        return ::operator new(bytes);
    }
    void freeChunk(void* chunk) override {
        --liveChunks;
        ::operator delete(chunk);
    }
    int liveChunks = 0;
    std::size_t lastChunkBytes = 0;
    bool failNext = false;
};

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The layout on this machine, from the sizes of the headers: a block header is one pointer, a
// chunk header the seven fields (five pointers, two 32-bit counts).
constexpr std::size_t kPointer = sizeof(void*);
constexpr std::size_t kChunkHeader = 5 * sizeof(void*) + 2 * sizeof(std::int32_t);

TEST(RegularAllocator, HeaderSizesFollowThePointerSize) {
    EXPECT_EQ(RegularAllocatorBase::kBlockHeaderBytes, kPointer);
    EXPECT_EQ(RegularAllocatorBase::kChunkHeaderBytes, kChunkHeader);
    EXPECT_EQ(RegularAllocatorBase::kAlignedBlockHeaderBytes, 32u);
    EXPECT_EQ(RegularAllocatorBase::kAlignedChunkHeaderBytes, roundUp(kChunkHeader, 32));
    if (kPointer == 8) { // x64: 48-byte chunk header, 64 in the aligned form
        EXPECT_EQ(RegularAllocatorBase::kChunkHeaderBytes, 48u);
        EXPECT_EQ(RegularAllocatorBase::kAlignedChunkHeaderBytes, 64u);
    }
}

struct LayoutCase {
    int blockSize;
    int initialBlocks;
    int maximumChunkBytes;
    int flags;
    std::size_t stride;
    int maximumBlocks;
};

// Every block of the first chunks is written whole and read back: blocks never overlap each
// other or the headers, sit one stride apart and keep their alignment.
TEST(RegularAllocator, LayoutTable) {
    const LayoutCase cases[] = {
        // the pool of critical sections: a 48-byte block on x64
        {48, 40, 20480, 0, roundUp(48 + kPointer, kPointer),
         static_cast<int>(20480 / roundUp(48 + kPointer, kPointer))},
        // region nodes; no maximum means 0x10000000 bytes
        {24, 64, 0, 0, roundUp(24 + kPointer, kPointer),
         static_cast<int>(0x10000000 / roundUp(24 + kPointer, kPointer))},
        // odd sizes round up to the pointer alignment; an empty block still holds its header
        {1, 5, 100, 0, roundUp(1 + kPointer, kPointer),
         static_cast<int>(100 / roundUp(1 + kPointer, kPointer))},
        {0, 5, 100, 0, kPointer, static_cast<int>(100 / kPointer)},
        // aligned: 32-byte block header, stride a multiple of 32
        {4096, 1, 8192, RegularAllocatorBase::kAligned, 4096 + 32, 1},
        {40, 7, 1000, RegularAllocatorBase::kAligned, 96, 1000 / 96},
        // a maximum below one block still allows one block per chunk
        {100, 2, 10, 0, roundUp(100 + kPointer, kPointer), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "block " << c.blockSize << " flags " << c.flags);
        CountingPool pool;
        ASSERT_TRUE(pool.init(c.blockSize, c.initialBlocks, c.maximumChunkBytes, c.flags));
        EXPECT_EQ(pool.stride(), c.stride);
        EXPECT_EQ(pool.maximumChunkBlocks(), c.maximumBlocks);
        const bool aligned = (c.flags & RegularAllocatorBase::kAligned) != 0;
        const std::size_t expectedChunkBytes =
            (aligned ? roundUp(kChunkHeader, 32) + 32 - alignof(void*) : kChunkHeader) +
            c.initialBlocks * c.stride;
        EXPECT_EQ(pool.lastChunkBytes, expectedChunkBytes);
        EXPECT_EQ(pool.totalBytes(), expectedChunkBytes);

        const int count = c.initialBlocks * 3 + 1; // spills over into later chunks
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < count; ++i) {
            auto* block = static_cast<unsigned char*>(pool.allocate());
            EXPECT_EQ(address(block) % (aligned ? 32 : alignof(void*)), 0u);
            std::memset(block, i & 0xFF, static_cast<std::size_t>(c.blockSize));
            blocks.push_back(block);
        }
        for (int i = 0; i < count; ++i)
            for (int b = 0; b < c.blockSize; ++b)
                ASSERT_EQ(blocks[i][b], i & 0xFF) << "block " << i;
        // Within the first chunk the blocks come down one stride at a time.
        for (int i = 1; i < c.initialBlocks; ++i)
            EXPECT_EQ(address(blocks[i - 1]) - address(blocks[i]), c.stride);
        EXPECT_EQ(pool.usedBlocks(), count);
        for (auto* block : blocks)
            pool.free(block);
        EXPECT_EQ(pool.usedBlocks(), 0);
        EXPECT_EQ(pool.liveChunks, 1);
    }
}

// Chunk counts double from the first count up to the maximum and stay there; giving everything
// back releases every chunk but the first.
TEST(RegularAllocator, ChunksDoubleUpToTheMaximum) {
    const std::size_t stride = roundUp(48 + kPointer, kPointer);
    const int maximum = static_cast<int>(20480 / stride);
    if (kPointer == 8) {
        EXPECT_EQ(stride, 56u);
        EXPECT_EQ(maximum, 365);
    }
    std::vector<int> expected;
    for (int n = 40; expected.size() < 7; n = std::min(2 * n, maximum))
        expected.push_back(n);

    QX::GP::TURegularAllocatorWT pool;
    ASSERT_TRUE(pool.init(48, 40, 20480, 0));
    int total = 0;
    for (int n : expected)
        total += n;
    std::vector<void*> blocks;
    for (int i = 0; i < total; ++i)
        blocks.push_back(pool.allocate());
    std::vector<int> counts;
    std::size_t bytes = 0;
    for (const auto& chunk : pool.chunks()) {
        counts.push_back(chunk.blocks);
        EXPECT_EQ(chunk.used, chunk.blocks);
        bytes += pool.chunkBytes(chunk.blocks);
    }
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(pool.totalBytes(), bytes);
    EXPECT_EQ(pool.nextChunkBlocks(), maximum);

    for (void* block : blocks)
        pool.free(block);
    ASSERT_EQ(pool.chunks().size(), 1u);
    EXPECT_EQ(pool.chunks()[0].blocks, 40);
    EXPECT_EQ(pool.totalBytes(), pool.chunkBytes(40));
    EXPECT_TRUE(pool.exit());
    EXPECT_EQ(pool.totalBytes(), 0u);
}

TEST(RegularAllocator, LastBlockOfAChunkIsHandedOutFirst) {
    CountingPool pool;
    ASSERT_TRUE(pool.init(24, 10, 0, 0));
    const auto chunk = pool.chunks().at(0);
    void* first = pool.allocate();
    void* second = pool.allocate();
    EXPECT_EQ(address(first), address(chunk.firstBlock) + 9 * pool.stride());
    EXPECT_EQ(address(second), address(chunk.firstBlock) + 8 * pool.stride());
    // A block given back is the next one handed out.
    pool.free(first);
    EXPECT_EQ(pool.allocate(), first);
}

TEST(RegularAllocator, EmptyChunksGoBackButTheFirst) {
    CountingPool pool;
    ASSERT_TRUE(pool.init(16, 2, 0, 0));
    void* a = pool.allocate();
    pool.free(a);
    EXPECT_EQ(pool.liveChunks, 1); // the first chunk stays although empty
    EXPECT_EQ(pool.chunks().size(), 1u);

    std::vector<void*> blocks;
    for (int i = 0; i < 2 + 4; ++i)
        blocks.push_back(pool.allocate()); // chunks of 2 and 4
    EXPECT_EQ(pool.liveChunks, 2);
    // Emptying the second chunk releases it at once, in any order of frees.
    pool.free(blocks[5]);
    pool.free(blocks[2]);
    pool.free(blocks[4]);
    EXPECT_EQ(pool.liveChunks, 2);
    pool.free(blocks[3]);
    EXPECT_EQ(pool.liveChunks, 1);
    EXPECT_EQ(pool.totalBytes(), pool.chunkBytes(2));
    // The next chunk is again as large as the largest made.
    EXPECT_EQ(pool.nextChunkBlocks(), 4);
    pool.free(nullptr); // ignored
    pool.free(blocks[0]);
    pool.free(blocks[1]);
    EXPECT_EQ(pool.liveChunks, 1);
}

TEST(RegularAllocator, SingleChunkPoolThrowsWhenFull) {
    CountingPool pool;
    ASSERT_TRUE(pool.init(8, 3, 0, RegularAllocatorBase::kSingleChunk));
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(pool.allocate());
    try {
        pool.allocate();
        ADD_FAILURE() << "a full single-chunk pool handed out a block";
    } catch (const std::bad_alloc& error) {
        EXPECT_STREQ(error.what(), "bad allocation");
    }
    EXPECT_EQ(pool.liveChunks, 1);
    // Still consistent: a block given back can be had again.
    pool.free(blocks[1]);
    EXPECT_EQ(pool.allocate(), blocks[1]);
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
}

TEST(RegularAllocator, AlignedPageBlocks) {
    CountingPool pool;
    ASSERT_TRUE(pool.init(4096, 1, 8192, RegularAllocatorBase::kAligned));
    EXPECT_EQ(pool.maximumChunkBlocks(), 1);
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(pool.allocate());
        EXPECT_EQ(address(blocks.back()) % 32, 0u);
        std::memset(blocks.back(), 0xA5, 4096);
    }
    EXPECT_EQ(pool.liveChunks, 5); // one block per chunk
    for (const auto& chunk : pool.chunks())
        EXPECT_EQ(chunk.blocks, 1);
    for (int i = 4; i >= 1; --i) {
        pool.free(blocks[i]);
        EXPECT_EQ(pool.liveChunks, i); // each chunk but the first goes back at once
    }
    pool.free(blocks[0]);
    EXPECT_EQ(pool.liveChunks, 1);
}

TEST(RegularAllocator, ChunkFailureThrowsAndLeavesThePoolUsable) {
    CountingPool pool;
    pool.failNext = true;
    ASSERT_TRUE(pool.init(32, 2, 0, 0)); // the first chunk's failure is not reported here
    EXPECT_EQ(pool.chunks().size(), 0u);
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
    pool.failNext = false;
    void* a = pool.allocate();
    void* b = pool.allocate();
    pool.failNext = true;
    EXPECT_THROW(pool.allocate(), std::bad_alloc);
    pool.failNext = false;
    pool.free(a);
    pool.free(b);
    EXPECT_EQ(pool.liveChunks, 1); // the chunk made first is the pool's first chunk
    EXPECT_EQ(pool.usedBlocks(), 0);
}

TEST(RegularAllocator, InitOnceExitAndInitAgain) {
    CountingPool pool;
    EXPECT_THROW(pool.allocate(), std::bad_alloc); // not initialised
    EXPECT_FALSE(pool.exit());
    EXPECT_FALSE(pool.init(-1, 4, 0, 0));
    EXPECT_FALSE(pool.init(8, 0, 0, 0));
    EXPECT_FALSE(pool.isInitialised());

    ASSERT_TRUE(pool.init(8, 4, 0, 0));
    EXPECT_TRUE(pool.init(64, 9, 0, RegularAllocatorBase::kAligned)); // changes nothing
    EXPECT_EQ(pool.blockSize(), 8u);
    EXPECT_EQ(pool.liveChunks, 1);
    for (int i = 0; i < 20; ++i)
        pool.allocate(); // blocks left out at exit
    EXPECT_GT(pool.liveChunks, 1);
    EXPECT_TRUE(pool.exit());
    EXPECT_EQ(pool.liveChunks, 0);
    EXPECT_EQ(pool.totalBytes(), 0u);
    EXPECT_TRUE(pool.chunks().empty());

    ASSERT_TRUE(pool.init(64, 2, 0, RegularAllocatorBase::kAligned));
    EXPECT_EQ(pool.blockSize(), 64u);
    EXPECT_EQ(pool.nextChunkBlocks(), 4); // counts start over
    EXPECT_EQ(address(pool.allocate()) % 32, 0u);
}

TEST(RegularAllocator, UsedBlocksAreVisited) {
    CountingPool pool;
    ASSERT_TRUE(pool.init(16, 4, 0, 0));
    std::vector<void*> blocks;
    for (int i = 0; i < 9; ++i)
        blocks.push_back(pool.allocate());
    pool.free(blocks[0]);
    pool.free(blocks[5]);
    std::set<void*> expected(blocks.begin(), blocks.end());
    expected.erase(blocks[0]);
    expected.erase(blocks[5]);
    std::set<void*> seen;
    pool.forEachUsedBlock(
        [](void* block, void* context) { static_cast<std::set<void*>*>(context)->insert(block); }, &seen);
    EXPECT_EQ(seen, expected);
}

} // namespace
