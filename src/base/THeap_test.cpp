#include "THeap.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tessorn::testing::recordedMessages;

// Runs the allocation, expects the refusal: the report box and the exception text.
void ExpectRefused(THeap& heap, int bytes) {
    tessorn::testing::clearRecordedMessages();
    try {
        heap.Alloc(bytes);
        ADD_FAILURE() << "allocation of " << bytes << " bytes was not refused";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "THeap: Out of Memory");
    }
    ASSERT_EQ(recordedMessages().size(), 1u);
    const std::string& text = recordedMessages()[0].text;
    EXPECT_EQ(text.rfind("THeap::Alloc Error: HeapAlloc returned NULL!\nin File '", 0), 0u) << text;
    EXPECT_NE(text.find("THeap.cpp' in Line "), std::string::npos) << text;
    EXPECT_EQ(text.find("Expression"), std::string::npos) << text;
}

TEST(THeap, DefaultHeapRefusesASingleBlockAboveItsMaximum) {
    THeap heap;
    ExpectRefused(heap, THeap::kDefaultMaximum + 1);
    // The heap goes on serving what fits.
    void* block = heap.Alloc(1000);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 1000);
    heap.Free(block);
    EXPECT_EQ(recordedMessages().size(), 1u);
}

TEST(THeap, FixedHeapServesNoSingleBlockOfAMebibyte) {
    // The system's fixed heaps serve blocks slightly under 1 MiB at most, whatever their maximum.
    THeap heap;
    void* block = heap.Alloc(0xF0000);
    std::memset(block, 0, 0xF0000);
    heap.Free(block);
    ExpectRefused(heap, 0x100000);
    // Aligned blocks of that size come from the general allocator anyway.
    auto* r = static_cast<unsigned char*>(heap.AllocAligned(0x100000, 16));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[-4], 1);
    heap.FreeAligned(r);
}

TEST(THeap, FixedHeapFillsUpAndServesAgainAfterFree) {
    THeap heap;
    const int blockSize = 50000;
    std::vector<void*> blocks;
    bool refused = false;
    while (!refused && blocks.size() < 200) {
        try {
            blocks.push_back(heap.Alloc(blockSize));
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "THeap: Out of Memory");
            refused = true;
        }
    }
    ASSERT_TRUE(refused);
    // Never more than the maximum, and most of it before the refusal.
    EXPECT_LE(blocks.size() * blockSize, static_cast<size_t>(THeap::kDefaultMaximum));
    EXPECT_GE(blocks.size() * blockSize, static_cast<size_t>(THeap::kDefaultMaximum) / 2);
    EXPECT_EQ(recordedMessages().size(), 1u);
    for (void* block : blocks)
        heap.Free(block);
    void* again = heap.Alloc(blockSize);
    EXPECT_NE(again, nullptr);
    heap.Free(again);
    EXPECT_EQ(recordedMessages().size(), 1u);
}

TEST(THeap, HeapWithoutMaximumGrowsBeyondTheDefault) {
    THeap heap(0);
    const int bytes = 3 * THeap::kDefaultMaximum;
    auto* block = static_cast<unsigned char*>(heap.Alloc(bytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, bytes);
    heap.Free(block);
    EXPECT_TRUE(recordedMessages().empty());
}

TEST(THeap, BadSizesAreRefusedWithTheReport) {
    THeap heap;
    ExpectRefused(heap, -1);
    tessorn::testing::clearRecordedMessages();
    EXPECT_THROW(THeap bad(-5), std::logic_error);
    EXPECT_EQ(recordedMessages().size(), 1u);
}

TEST(THeap, DestroyingTheHeapReleasesItsBlocks) {
    // The sanitizer build reports a leak when the blocks outlive their heap.
    auto* heap = new THeap(0);
    for (int i = 0; i < 10; ++i)
        heap->Alloc(1000 * (i + 1));
    heap->AllocAligned(100, 16);
    delete heap;
    EXPECT_TRUE(recordedMessages().empty());
}

TEST(THeap, NullBlocksAreIgnored) {
    THeap heap;
    heap.Free(nullptr);
    heap.FreeAligned(nullptr);
    EXPECT_TRUE(recordedMessages().empty());
}

struct AlignedCase {
    int bytes;
    int alignment;
    int effectiveAlignment;
    unsigned char source; // 0 heap, 1 general allocator
};

TEST(THeap, AlignedBlocks) {
    const AlignedCase cases[] = {
        {68, 4, 4, 0},     {0x8000, 16, 16, 0},  {0x8001, 16, 16, 1}, {0, 8, 8, 0}, {100, 128, 128, 0},
        {1000, 32, 32, 0}, {1 << 20, 64, 64, 1}, {1, 1, 4, 0}, // alignments below 4 are raised to 4
        {3, 2, 4, 0},
    };
    THeap heap;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, alignment " << c.alignment);
        auto* r = static_cast<unsigned char*>(heap.AllocAligned(c.bytes, c.alignment));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % c.effectiveAlignment, 0u);
        EXPECT_GE(r[-1], 1);
        EXPECT_LE(r[-1], c.effectiveAlignment);
        EXPECT_EQ(r[-4], c.source);
        std::memset(r, 0xEE, c.bytes); // the whole block is usable
        heap.FreeAligned(r);
    }
    EXPECT_TRUE(recordedMessages().empty());
}

TEST(THeap, AlignedBlocksGoBackToTheHeap) {
    // Far more than the maximum passes through the heap: freed blocks must really return to it, or
    // later blocks would have to come from the general allocator.
    THeap heap;
    for (int i = 0; i < 400; ++i) {
        auto* r = static_cast<unsigned char*>(heap.AllocAligned(0x8000, 16));
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r[-4], 0) << "round " << i;
        heap.FreeAligned(r);
    }
}

TEST(THeap, AlignedBlocksFallBackToTheGeneralAllocatorSilently) {
    THeap heap(20000);
    auto* r = static_cast<unsigned char*>(heap.AllocAligned(0x7000, 16));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[-4], 1);
    std::memset(r, 0, 0x7000);
    heap.FreeAligned(r);
    EXPECT_TRUE(recordedMessages().empty());
}

TEST(THeap, AlignedBlocksRefuseBadArgumentsWithNull) {
    THeap heap;
    EXPECT_EQ(heap.AllocAligned(-1, 16), nullptr);
    for (int alignment : {0, -4, 12, 256, 1024})
        EXPECT_EQ(heap.AllocAligned(64, alignment), nullptr) << alignment;
    EXPECT_TRUE(recordedMessages().empty());
}

} // namespace
