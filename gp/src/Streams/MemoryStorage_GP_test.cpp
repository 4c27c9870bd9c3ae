/*
 * Checks the memory storage through its public calls: transfers, growth, seeks, argument checks
 * and the way errors persist. Most expectations follow from one sum, the block size minus the
 * position, which is what a transfer can move without growing the block. A short transfer moves
 * that much and sets the error state; a seek from the start or the end can clear it, unless a
 * write has failed.
 */
#include "Streams/MemoryStorage_GP.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

using QX::GP::MemoryStorage;
using namespace QX::GP;

// Fills byte i with start + i * 7, cut to 8 bits: pattern(3, 11) gives 11, 18, 25. Because 7 is
// odd, values repeat only after 256 bytes, so shifted data shows up in a comparison. Different
// small starts give runs that differ at every index.
std::vector<unsigned char> pattern(int n, int start = 0) {
    std::vector<unsigned char> bytes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(start + i * 7);
    return bytes;
}

TEST(MemoryStorage, ClosedStorageRefusesEverything) {
    MemoryStorage s;
    unsigned char b[4] = {};
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.getPosition(), -1);
    EXPECT_EQ(s.getSize(), -1);
    EXPECT_EQ(s.read(b, 4), 0);
    EXPECT_EQ(s.write(b, 4), 0);
    s.setPosition(0, kSeekStart); // a seek does not open a closed storage
    EXPECT_EQ(s.getState(), kStateClosed);
}

TEST(MemoryStorage, WriteSeekReadRoundTrip) {
    MemoryStorage s;
    ASSERT_TRUE(s.create(kModeReadWrite, 64, 0));
    EXPECT_TRUE(s.isOwned());
    const auto data = pattern(40);
    EXPECT_EQ(s.write(data.data(), 40), 40);
    EXPECT_EQ(s.getPosition(), 40);
    // 40 of 64 bytes are used, so the position is not at the end of the block.
    EXPECT_EQ(s.getState(), kStateOpen);
    s.setPosition(0, kSeekStart);
    std::vector<unsigned char> back(40);
    EXPECT_EQ(s.read(back.data(), 40), 40);
    EXPECT_EQ(back, data);
    // Reading exactly up to the end answers all bytes and marks the end.
    s.setPosition(-24, kSeekEnd);
    // The read starts at 64 - 24 = 40, behind the bytes written, so only the count and the state
    // are checked, not the contents.
    EXPECT_EQ(s.read(back.data(), 24), 24);
    EXPECT_EQ(s.getState(), kStateAtEnd);
    s.free();
    EXPECT_EQ(s.getState(), kStateClosed);
    EXPECT_EQ(s.getBlock(), nullptr);
}

TEST(MemoryStorage, GrowsByStepAndKeepsWrittenBytes) {
    MemoryStorage s;
    ASSERT_TRUE(s.create(kModeWrite, 0, 4096));
    // A size of 0 takes the growth step as the first block size.
    EXPECT_EQ(s.getBlockSize(), 4096);
    const auto head = pattern(100, 3);
    ASSERT_EQ(s.write(head.data(), 100), 100);
    s.setPosition(50, kSeekStart);
    const auto big = pattern(10000, 11);
    EXPECT_EQ(s.write(big.data(), 10000), 10000);
    // The write starts at 50 and needs 10050 bytes; the step is added on top, which gives 14146.
    // The spare room keeps the state open instead of at the end.
    EXPECT_EQ(s.getBlockSize(), 50 + 10000 + 4096);
    EXPECT_EQ(s.getState(), kStateOpen);
    EXPECT_EQ(s.getPosition(), 10050);
    const auto* block = static_cast<const unsigned char*>(s.getBlock());
    EXPECT_EQ(std::memcmp(block, head.data(), 50), 0); // bytes before the position were copied over
    EXPECT_EQ(std::memcmp(block + 50, big.data(), 10000), 0);
}

TEST(MemoryStorage, ZeroSizeWithStepFromTheEdgeCase) {
    MemoryStorage s;
    ASSERT_TRUE(s.create(kModeWrite, 0, 4096));
    const auto big = pattern(10000);
    EXPECT_EQ(s.write(big.data(), 10000), 10000);
    // Starting at 0, the need is 10000 bytes, plus the step of 4096. The first block size does not
    // count towards the new one.
    EXPECT_EQ(s.getBlockSize(), 14096);
    EXPECT_EQ(s.getState(), kStateOpen);
}

TEST(MemoryStorage, AttachedBlockIsFixedAndStaysTheCallers) {
    unsigned char block[10] = {};
    {
        MemoryStorage s;
        ASSERT_TRUE(s.attach(kModeReadWrite, block, 10));
        EXPECT_FALSE(s.isOwned());
        s.setPosition(4, kSeekStart);
        const auto data = pattern(16, 1);
        // Only 10 - 4 = 6 bytes fit, and a borrowed block never grows, so the write is cut and
        // counts as failed.
        EXPECT_EQ(s.write(data.data(), 16), 6);
        EXPECT_EQ(s.getState(), kStateError);
        EXPECT_EQ(std::memcmp(block + 4, data.data(), 6), 0);
    } // the destructor must not free the caller's block
    // The write began at index 4, so the bytes before it must be untouched.
    EXPECT_EQ(block[0], 0);
}

TEST(MemoryStorage, ShortReadGivesWhatIsThereThenRefuses) {
    unsigned char block[10];
    for (int i = 0; i < 10; ++i)
        block[i] = static_cast<unsigned char>(i + 1);
    MemoryStorage s;
    ASSERT_TRUE(s.attach(kModeRead, block, 10));
    s.setPosition(6, kSeekStart);
    unsigned char out[8] = {};
    // From position 6 of 10, four bytes remain: the values 7 to 10.
    EXPECT_EQ(s.read(out, 8), 4);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[3], 10);
    EXPECT_EQ(s.getState(), kStateError);
    // In the error state reads and relative seeks are refused.
    s.setPosition(-2, kSeekCurrent);
    // The short read had moved to the end; the refused relative seek leaves the position there
    // instead of going to 8.
    EXPECT_EQ(s.getPosition(), 10);
    EXPECT_EQ(s.read(out, 1), 0);
    // A seek from the start makes it usable again.
    s.setPosition(0, kSeekStart);
    EXPECT_EQ(s.getState(), kStateOpen);
    EXPECT_EQ(s.read(out, 1), 1);
    EXPECT_EQ(out[0], 1);
}

TEST(MemoryStorage, SeekTargets) {
    unsigned char block[10] = {};
    MemoryStorage s;
    ASSERT_TRUE(s.attach(kModeRead, block, 10));
    s.setPosition(-4, kSeekEnd);
    EXPECT_EQ(s.getPosition(), 6);
    s.setPosition(2, kSeekCurrent);
    EXPECT_EQ(s.getPosition(), 8);
    s.setPosition(99, 7); // unknown origin: stays
    EXPECT_EQ(s.getPosition(), 8);
    EXPECT_EQ(s.getState(), kStateOpen);
    // The target would be 10 + 1 = 11, one beyond the largest position allowed. The failed seek
    // keeps position 8.
    s.setPosition(1, kSeekEnd);
    EXPECT_EQ(s.getState(), kStateError);
    EXPECT_EQ(s.getPosition(), 8);
    s.setPosition(-1, kSeekStart);
    EXPECT_EQ(s.getState(), kStateError);
    s.setPosition(10, kSeekStart);
    EXPECT_EQ(s.getPosition(), 10);
    // The position just behind the last byte is a valid target. A seek there clears the error to
    // open; only a transfer marks the end.
    EXPECT_EQ(s.getState(), kStateOpen);
}

// Counts that a 32-bit sum would overflow, or that are negative, never reach memcpy.
TEST(MemoryStorage, HugeAndNegativeCountsAreRefusedWithoutOverflow) {
    // One call on a 16-byte block: answer is the number of bytes it must report, and also how far
    // the position must move.
    struct Case {
        const char* what;
        int growStep;
        int position;
        int count;
        bool write;
        int answer;
    };
    // From position 5, 16 - 5 = 11 bytes can move, and a negative count moves none. With growth, 5
    // + (INT_MAX - 4) is INT_MAX + 1, the smallest need that is over the limit, so the block stays
    // as it is.
    const Case cases[] = {
        {"read INT_MAX", 0, 5, INT_MAX, false, 11},
        {"read INT_MAX - 2", 0, 5, INT_MAX - 2, false, 11},
        {"read INT_MIN", 0, 5, INT_MIN, false, 0},
        {"read -1", 0, 5, -1, false, 0},
        {"write INT_MAX fixed", 0, 5, INT_MAX, true, 11},
        {"write INT_MAX growable", 64, 5, INT_MAX, true, 11},
        {"write INT_MAX - 4 growable", 64, 5, INT_MAX - 4, true, 11},
        {"write -1", 64, 5, -1, true, 0},
        {"write INT_MIN", 0, 5, INT_MIN, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new storage for each case, since every case ends in the error state.
        MemoryStorage s;
        ASSERT_TRUE(s.create(kModeReadWrite, 16, c.growStep));
        s.setPosition(c.position, kSeekStart);
        // The buffers hold what the storage can deliver or accept; a storage that tried more
        // would be caught by the address checker.
        std::vector<unsigned char> buffer(16, 0xAB);
        const int answer = c.write ? s.write(buffer.data(), c.count) : s.read(buffer.data(), c.count);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(s.getState(), kStateError);
        EXPECT_EQ(s.getBlockSize(), 16);
        EXPECT_EQ(s.getPosition(), c.position + c.answer);
    }
}

TEST(MemoryStorage, CreateAndAttachCheckTheirArguments) {
    MemoryStorage s;
    EXPECT_FALSE(s.create(kModeWrite, -1, 0));
    EXPECT_FALSE(s.create(kModeWrite, 8, -1));
    EXPECT_FALSE(s.attach(kModeRead, nullptr, 8));
    // The address only serves as a pointer that is not null; the negative size is refused before
    // the block is used.
    EXPECT_FALSE(s.attach(kModeRead, &s, -1));
    EXPECT_EQ(s.getState(), kStateClosed);
    ASSERT_TRUE(s.create(kModeWrite, 8, 0));
    EXPECT_FALSE(s.create(kModeWrite, 8, 0)); // only for a storage without block
    EXPECT_EQ(s.getBlockSize(), 8);
}

TEST(MemoryStorage, FailedWriteStaysVisibleAfterSeeks) {
    MemoryStorage s;
    ASSERT_TRUE(s.create(kModeReadWrite, 8, 0));
    unsigned char data[12] = {};
    EXPECT_EQ(s.write(data, 12), 8);
    EXPECT_EQ(s.getState(), kStateError);
    EXPECT_TRUE(s.hasWriteFailed());
    EXPECT_FALSE(s.flush());
    // Going back to patch a header must not make the lost bytes look written.
    s.setPosition(0, kSeekStart);
    EXPECT_EQ(s.getState(), kStateError);
    EXPECT_EQ(s.write(data, 1), 0);
    EXPECT_FALSE(s.flush());
    // Releasing the block clears the recorded failure, and create needs a storage without block.
    s.free();
    ASSERT_TRUE(s.create(kModeReadWrite, 8, 0));
    EXPECT_FALSE(s.hasWriteFailed());
    EXPECT_TRUE(s.flush());
}

} // namespace
