/*
 * Exercises Stream over a real MemoryStorage and looks at both sides: the values and answers the
 * stream gives, and the bytes, position and state left in the storage. Tests that write and read
 * back use a storage made with create, while those that need exact input or a fixed size attach a
 * local array. The storage is declared before its stream because the stream keeps only a pointer
 * to it. The last test runs a stream with no storage at all.
 */
#include "Streams/MemoryStorage_GP.h"
#include "Streams/Stream_GP.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace QX::GP;

// The bytes written so far to a growable memory storage.
std::vector<unsigned char> written(MemoryStorage& s) {
    // The current position serves as the byte count, so this is right only while the stream has
    // not been moved back after writing.
    const auto* block = static_cast<const unsigned char*>(s.getBlock());
    return std::vector<unsigned char>(block, block + s.getPosition());
}

using Bytes = std::vector<unsigned char>;

TEST(Stream, WritesInTheChosenByteOrder) {
    struct Case {
        const char* what;
        int byteOrder;
        void (*write)(Stream&);
        Bytes expected;
    };
    // Values wider than the field check the masking: 0x12345 as 16 bits keeps 0x2345, and 0x1FF as
    // 8 bits keeps 0xFF. Order 7 shows that a value other than 1 means most significant byte
    // first.
    const Case cases[] = {
        {"int32 little", 1, [](Stream& st) { st.writeInt32(0x01020304); }, {4, 3, 2, 1}},
        {"int32 big", 0, [](Stream& st) { st.writeInt32(0x01020304); }, {1, 2, 3, 4}},
        {"int32 other order", 7, [](Stream& st) { st.writeInt32(0x01020304); }, {1, 2, 3, 4}},
        {"int32 negative", 1, [](Stream& st) { st.writeInt32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int16 little", 1, [](Stream& st) { st.writeInt16(0x12345); }, {0x45, 0x23}},
        {"int16 big", 0, [](Stream& st) { st.writeInt16(-2); }, {0xFF, 0xFE}},
        {"uint8 low byte", 0, [](Stream& st) { st.writeUInt8(0x1FF); }, {0xFF}},
        {"bools",
         0,
         [](Stream& st) {
             st.writeBool(true);
             st.writeBool(false);
         },
         {1, 0}},
        {"empty string", 1, [](Stream& st) { st.writeString(""); }, {0, 0, 0, 0}},
        {"string big", 0, [](Stream& st) { st.writeString("abc"); }, {0, 0, 0, 3, 'a', 'b', 'c'}},
        {"string little", 1, [](Stream& st) { st.writeString("abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"bytes as they are", 0, [](Stream& st) { st.writeBytes("\x01\x02", 2); }, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new storage for each case, so written() sees the bytes of that case alone.
        MemoryStorage s;
        ASSERT_TRUE(s.create(kModeReadWrite, 0, 64));
        Stream st(&s);
        // Checked before the order is set, because this pins the default.
        EXPECT_EQ(st.getByteOrder(), kByteOrderLittleEndian);
        st.setByteOrder(c.byteOrder);
        c.write(st);
        EXPECT_EQ(written(s), c.expected);
        EXPECT_TRUE(st.isGood());
    }
}

TEST(Stream, ReadsInTheChosenByteOrder) {
    // Read most significant first, FF FE is 65534, 3F 80 00 00 is the float 1.0 and the last 80 is
    // -128 as a signed byte. The second pass reads the same bytes the other way round.
    unsigned char bytes[] = {0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00, 0x80};
    MemoryStorage s;
    ASSERT_TRUE(s.attach(kModeRead, bytes, sizeof bytes));
    Stream st(&s);
    st.setByteOrder(0);
    EXPECT_EQ(st.readInt16(), 65534);
    EXPECT_EQ(st.readFloat(), 1.0f);
    EXPECT_EQ(st.readInt8(), -128);
    ASSERT_TRUE(st.seek(0));
    st.setByteOrder(1);
    EXPECT_EQ(st.readInt16(), 0xFEFF);
    // Bytes 3F 80 00 00 with the least significant first give 0x0000803F.
    EXPECT_EQ(st.readUInt32(), 0x0000803Fu);
    EXPECT_EQ(st.readUInt8(), 0x80);
    ASSERT_TRUE(st.seek(0));
    // FF FE 3F 80 gives 0x803FFEFF, whose top bit is set, so the signed result is negative.
    EXPECT_EQ(st.readInt32(), static_cast<int32_t>(0x803FFEFFu));
    EXPECT_EQ(st.getStorage(), &s);
}

TEST(Stream, RoundTripOfEveryType) {
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        MemoryStorage s;
        ASSERT_TRUE(s.create(kModeReadWrite, 0, 16));
        Stream st(&s);
        st.setByteOrder(order);
        st.writeUInt8(200);
        // Stored as 0xFD; readInt8 below must extend the sign to get -3 back.
        st.writeUInt8(-3);
        // Too large for a signed 16-bit value, so it comes back as 40000 only because readInt16
        // extends with zeros.
        st.writeInt16(40000);
        st.writeInt32(INT_MIN);
        st.writeInt32(-123456789);
        // This is -5/32, which a float holds exactly, and the bits travel unchanged, so the exact
        // comparison below is valid.
        const float f = -0.15625f;
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        // The float is written as its bit pattern through writeInt32; readFloat undoes the same
        // step.
        st.writeInt32(static_cast<int32_t>(bits));
        // The explicit count of 3 keeps the inner zero byte, which a plain literal conversion
        // would stop at.
        st.writeString(std::string("x\0y", 3));
        // This length byte and the five bytes after it form the layout that readShortString
        // expects.
        st.writeUInt8(5);
        st.writeBytes("hello", 5);
        // The reads must follow the order of the writes, since the data carries no type marks.
        ASSERT_TRUE(st.seek(0));
        EXPECT_EQ(st.readUInt8(), 200);
        EXPECT_EQ(st.readInt8(), -3);
        EXPECT_EQ(st.readInt16(), 40000);
        EXPECT_EQ(st.readInt32(), INT_MIN);
        EXPECT_EQ(st.readUInt32(), static_cast<uint32_t>(-123456789));
        EXPECT_EQ(st.readFloat(), f);
        std::string text;
        EXPECT_TRUE(st.readString(text));
        EXPECT_EQ(text, std::string("x\0y", 3));
        std::unique_ptr<char[]> shortText(st.readShortString());
        EXPECT_STREQ(shortText.get(), "hello");
        EXPECT_TRUE(st.isGood());
    }
}

TEST(Stream, ShortReadGivesPartialValueThenTheStorageRefuses) {
    unsigned char bytes[] = {0x34, 0x12};
    MemoryStorage s;
    ASSERT_TRUE(s.attach(kModeRead, bytes, sizeof bytes));
    Stream st(&s);
    EXPECT_EQ(st.readInt32(), 0x1234); // the missing bytes are zero
    EXPECT_FALSE(st.isGood());
    EXPECT_EQ(s.getState(), kStateError);
    // Once in the error state the storage gives no bytes: the value is 0 and the position stays at
    // 2.
    EXPECT_EQ(st.readUInt8(), 0);
    EXPECT_EQ(s.getPosition(), 2);
    // The length reads as 0, yet a block is still allocated, so the unique_ptr has to free it.
    std::unique_ptr<char[]> text(st.readShortString());
    EXPECT_STREQ(text.get(), "");
}

TEST(Stream, ShortStringWithMissingBytesIsZeroFilled) {
    // The length promises five bytes and two follow; the zeroed rest of the block ends the text
    // after "ab".
    unsigned char bytes[] = {5, 'a', 'b'};
    MemoryStorage s;
    ASSERT_TRUE(s.attach(kModeRead, bytes, sizeof bytes));
    Stream st(&s);
    std::unique_ptr<char[]> text(st.readShortString());
    EXPECT_STREQ(text.get(), "ab");
    EXPECT_FALSE(st.isGood());
}

// A length from the data is checked against what remains before anything is allocated for it.
TEST(Stream, StringLengthBeyondTheRemainingBytesFailsWithoutAllocating) {
    struct Case {
        int32_t length;
        bool ok;
    };
    // Six bytes remain after the length, so 6 is the largest length accepted and 7 the smallest
    // positive one refused.
    const Case cases[] = {
        {-1, false}, {INT_MIN, false}, {INT_MAX, false}, {0x7FFFFFF0, false},
        {7, false},  {6, true},        {0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The length, then 6 bytes of text.
        unsigned char bytes[10];
        // Going through an unsigned value makes the shifts of negative lengths well defined. The
        // bytes are laid out for the stream's default order.
        const auto u = static_cast<uint32_t>(c.length);
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(u >> (8 * i));
        std::memcpy(bytes + 4, "abcdef", 6);
        MemoryStorage s;
        ASSERT_TRUE(s.attach(kModeRead, bytes, sizeof bytes));
        Stream st(&s);
        std::string out = "previous";
        // Asks for a small capacity at the start, so that the capacity check below measures what
        // readString did.
        out.shrink_to_fit();
        EXPECT_EQ(st.readString(out), c.ok);
        EXPECT_EQ(st.isGood(), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, std::string("abcdef", static_cast<size_t>(c.length)));
        } else {
            EXPECT_EQ(out, "");
            EXPECT_LT(out.capacity(), 64u); // nothing the size of the length was allocated
            EXPECT_EQ(s.getPosition(), 4);  // nothing beyond the length was consumed
        }
    }
}

TEST(Stream, StringWhoseLengthIsCutShortFails) {
    // With its missing bytes as zero the length would read as 3; the error state stops readString
    // before it uses that number.
    unsigned char bytes[] = {3, 0};
    MemoryStorage s;
    ASSERT_TRUE(s.attach(kModeRead, bytes, sizeof bytes));
    Stream st(&s);
    std::string out = "x";
    EXPECT_FALSE(st.readString(out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(st.isGood());
}

TEST(Stream, SeekRefusesNegativeAndBeyondEndPositions) {
    unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MemoryStorage s;
    ASSERT_TRUE(s.attach(kModeRead, bytes, sizeof bytes));
    Stream st(&s);
    EXPECT_TRUE(st.seek(8)); // the end itself is a valid position
    EXPECT_TRUE(st.seek(3));
    EXPECT_EQ(st.readUInt8(), 4);
    EXPECT_FALSE(st.seek(-1));
    EXPECT_FALSE(st.isGood());
    // Position 3 plus the one byte read; the refused seek did not move it.
    EXPECT_EQ(s.getPosition(), 4);
    // An accepted seek brings the storage back from the error of a refused one.
    EXPECT_TRUE(st.seek(0));
    EXPECT_FALSE(st.seek(9));
    EXPECT_FALSE(st.isGood());
    EXPECT_EQ(s.getPosition(), 0);
    EXPECT_TRUE(st.seek(1));
    EXPECT_EQ(st.readUInt8(), 2);
}

TEST(Stream, FailedWriteIsVisibleAtFlush) {
    // Six bytes hold the first 32-bit value and only half of the second.
    unsigned char block[6] = {};
    MemoryStorage s;
    ASSERT_TRUE(s.attach(kModeWrite, block, sizeof block));
    Stream st(&s);
    st.writeInt32(1);
    EXPECT_TRUE(st.isGood());
    EXPECT_TRUE(st.flush());
    st.writeInt32(2); // only two bytes fit
    EXPECT_FALSE(st.isGood());
    // Unlike the error after a refused seek in read mode, a failed write outlasts a seek to a
    // valid position.
    EXPECT_FALSE(st.seek(0)); // going back does not hide the lost bytes
    EXPECT_FALSE(st.flush());
}

TEST(Stream, WithoutStorageNothingHappens) {
    Stream st(nullptr);
    st.writeInt32(5);
    std::string out = "x";
    // The length reads as 0 here, but the answer is still false, because a missing storage is not
    // good.
    EXPECT_FALSE(st.readString(out));
    EXPECT_EQ(st.readInt32(), 0);
    EXPECT_FALSE(st.isGood());
    EXPECT_FALSE(st.seek(0));
    EXPECT_FALSE(st.flush());
}

} // namespace
