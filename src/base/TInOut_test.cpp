/*
 * Tests the typed stream over memory and over files. One group compares its output with files made
 * by a separate Python writer and reads those files back, so that a mistake made alike in writing
 * and reading still shows. A second group uses small memory streams to pin down byte layouts,
 * damaged lengths, short reads, negative counts and Mac text. The last group covers the exceptions
 * of TFile. Most round trips run in both byte orders, and known integers stored after strings show
 * whether a read used up exactly its own bytes.
 */
#include "TInOut.h"
#include "TestFolders_test.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using QX::GP::FileName;

// Built from pointer and length, so a zero byte inside the length would show up in a comparison
// instead of ending the text.
std::string Text(const TStr& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

std::string FileBytes(const fs::path& path) {
    // Binary mode keeps line-end bytes as they are on Windows. A file that cannot be opened gives
    // the empty string, which then fails the comparison with the expected bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Doubles are compared by their bits because 0.0 == -0.0 holds for values, so a lost sign would go
// unnoticed.
uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The bytes written so far into a memory stream.
std::string Written(MemoryFile& m) {
    // The position serves as the length, so this has to be called before the stream is set back to
    // the start.
    return std::string(static_cast<const char*>(m.getBlock()), static_cast<size_t>(m.getPosition()));
}

// A memory stream holding exactly the given bytes, positioned at the start.
void Load(MemoryFile& m, const std::string& bytes) {
    // The block has exactly the size of the data, so that a read past it comes up short. A failed
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, static_cast<int>(bytes.size()), 0));
    // Write moves raw bytes, so the content does not depend on the stream's byte order.
    m.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.setPosition(0, QX::GP::kSeekStart);
}

// The folder of the files written by testdata/make_stream_fixtures.py (a POSIX path; under Wine it
// is reached through drive Z:).
fs::path FixtureFolder() {
    return fs::path(testfolders::FromEnv("TESSORN_STREAM_FIXTURES"));
}

// A fresh folder of temporary files for each test, and the file-type registry that writing needs.
class StreamFileTest : public testfolders::ScratchFolderTest {
protected:
    StreamFileTest() : ScratchFolderTest("base_tinout_") {}

    // Names to be written get a file type here; the fixtures, which are only read, are opened with
    // a plain FileName.
    static FileName Typed(const fs::path& path) {
        FileName name(path.string());
        name.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown));
        return name;
    }
    FileName Temp(const std::string& file) const { return Typed(folder_ / file); }
};

// The files of the independent writer: the same values, written by Python's struct module.
class StreamFixtureTest : public StreamFileTest {
protected:
    void SetUp() override {
        StreamFileTest::SetUp();
        fixtures_ = FixtureFolder();
        // A missing variable fails the test rather than skipping it, so a run that compared
        // nothing cannot pass. The failure in SetUp also keeps the test body from running.
        if (fixtures_.empty())
            GTEST_FAIL()
                << "TESSORN_STREAM_FIXTURES is not set: run the tests through ctest, which writes the "
                   "files with src/base/testdata/make_stream_fixtures.py first";
        ASSERT_TRUE(fs::exists(fixtures_ / "values_le.bin")) << fixtures_;
    }
    fs::path Fixture(const std::string& kind, int order) const {
        // For example, "values" with order 1 names values_be.bin.
        return fixtures_ / (kind + (order == 0 ? "_le.bin" : "_be.bin"));
    }

    fs::path fixtures_;
};

// --- the values of make_stream_fixtures.py -------------------------------------------------------

const int32_t kInts[] = {1, -1, 0x7FFFFFFF, 0x12345678};
// Both 16-bit limits are here, and 0x1234 has two different bytes, so a missing or doubled swap
// changes it; 1 and -1 cover both signs.
const int16_t kShorts[] = {1, -1, 0x7FFF, -0x8000, 0x1234};
// 0.0 and -0.0 differ in the sign bit alone, and 1.0 / 3.0 fills the whole mantissa.
const double kDoubles[] = {0.0, -0.0, 3.25, 1.0 / 3.0};

// The stream holds no type marks, so this sequence, the one in ExpectValues and the one in the
// Python script must stay the same. Changing one of them means changing all three.
void WriteValues(TInOut& s) {
    s << 'A' << static_cast<char>(0xFF);
    s << static_cast<short>(-2) << static_cast<short>(0x1234);
    s << 0x01020304 << -5 << INT_MIN;
    s << 1.5 << -0.1 << 1e300;
    // 300000 and -400000 do not fit 16 bits, so they show that area coordinates are stored as
    // 32-bit integers.
    s << TPoint(10, -20) << TArea(1, -2, 300000, -400000);
    s << TStr("abc") << TStr("") << TStr("x\xe4y");
    s.WriteInts(kInts, 4);
    s.WriteShorts(kShorts, 5);
    s.WriteDoubles(kDoubles, 4);
    // The count is passed because the first byte is zero and would end a C string at once.
    s.WriteBytes("\0\1\2", 3);
}

// Reads back what WriteValues wrote, in the same sequence. It must start at the first of those
// bytes, and on return the stream stands right behind the last.
void ExpectValues(TInOut& s) {
    char c1 = 0, c2 = 0;
    short s1 = 0, s2 = 0;
    int i1 = 0, i2 = 0, i3 = 0;
    double d1 = 0, d2 = 0, d3 = 0;
    TPoint p;
    TArea a;
    // The strings start with old text, so that the stored empty string is seen to replace it and
    // not merely to leave an empty string as it was.
    TStr t1("old"), t2("old"), t3;
    s >> c1 >> c2 >> s1 >> s2 >> i1 >> i2 >> i3 >> d1 >> d2 >> d3 >> p >> a >> t1 >> t2 >> t3;
    EXPECT_EQ(c1, 'A');
    EXPECT_EQ(static_cast<unsigned char>(c2), 0xFF);
    EXPECT_EQ(s1, -2);
    EXPECT_EQ(s2, 0x1234);
    EXPECT_EQ(i1, 0x01020304);
    EXPECT_EQ(i2, -5);
    EXPECT_EQ(i3, INT_MIN);
    EXPECT_EQ(Bits(d1), Bits(1.5));
    EXPECT_EQ(Bits(d2), Bits(-0.1));
    EXPECT_EQ(Bits(d3), Bits(1e300));
    EXPECT_EQ(p, TPoint(10, -20));
    EXPECT_EQ(a, TArea(1, -2, 300000, -400000));
    EXPECT_EQ(Text(t1), "abc");
    EXPECT_EQ(Text(t2), "");
    EXPECT_EQ(Text(t3), "x\xe4y");
    int32_t ints[4] = {};
    int16_t shorts[5] = {};
    double doubles[4] = {};
    unsigned char raw[3] = {9, 9, 9};
    EXPECT_EQ(s.ReadInts(ints, 4), 4);
    EXPECT_EQ(s.ReadShorts(shorts, 5), 5);
    EXPECT_EQ(s.ReadDoubles(doubles, 4), 4);
    EXPECT_EQ(s.ReadBytes(raw, 3), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ints[i], kInts[i]) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shorts[i], kShorts[i]) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bits(doubles[i]), Bits(kDoubles[i])) << i;
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1], 1);
    EXPECT_EQ(raw[2], 2);
    // Reading up to the last byte is no failure; only asking for more than there is would be.
    EXPECT_FALSE(s.IsFailed());
}

// Odd counts cannot be divided into blocks of an even number of values, so the conversion has to
// handle a shorter rest. The shorts alone take 40002 bytes.
constexpr int kShortCount = 20001, kIntCount = 5001, kDoubleCount = 4099;

// Keeps the low 16 bits of the sum: i = 5 gives 39608, which becomes -25928 as a signed value.
int16_t ShortAt(int i) {
    return static_cast<int16_t>(static_cast<uint16_t>((i * 7919 + 13) & 0xFFFF));
}
int32_t IntAt(int i) {
    // The product is taken in 64 unsigned bits and cut to 32, so no signed overflow occurs: i = 1
    // gives 2654435768, which becomes -1640531528.
    return static_cast<int32_t>(static_cast<uint32_t>(uint64_t(i) * 2654435761ull + 7));
}
double DoubleAt(int i) {
    // The Python writer has to compute the same two steps, since a different rounding in the last
    // bit would already change the file.
    return static_cast<double>(i) * 0.37 - 1000.5;
}

// The expected content of the "arrays" fixtures. The formulas need no random numbers, so a value
// at a given index is the same in each run and in the Python script.
struct Arrays {
    std::vector<int16_t> shorts;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    Arrays() {
        for (int i = 0; i < kShortCount; ++i)
            shorts.push_back(ShortAt(i));
        for (int i = 0; i < kIntCount; ++i)
            ints.push_back(IntAt(i));
        for (int i = 0; i < kDoubleCount; ++i)
            doubles.push_back(DoubleAt(i));
    }
};

// Holds both limits of a signed 24-bit value, 0x7FFFFF and -0x800000, and 0x123456, whose three
// bytes differ and so show a wrong order.
const int32_t kSamples24[] = {0x123456, -1, -0x800000, 1, 0, 0x7FFFFF, -2};
constexpr int kSampleCount = 7;

std::string LongText() {
    std::string text;
    // 20000 characters are four blocks of kStringBlock and 3616 more. As 4096 is no multiple of
    // 26, blocks do not start on the same letter, and a lost or repeated one changes the text.
    for (int i = 0; i < 20000; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

void WriteStrings(TInOut& s) {
    TStr withZero;
    // The explicit length keeps the zero byte and the "cd" after it, so five bytes are stored.
    withZero.Assign("ab\0cd", 5);
    // 77, 88 and 99 are markers for the reader. The plain integers 0 and -5 are later read as
    // string lengths, because the string writer itself would not produce a negative one.
    s << withZero << 77 << TStr(LongText().c_str()) << 88 << 0 << -5 << 99;
}

// --- against the independent writer --------------------------------------------------------------

TEST_F(StreamFixtureTest, WritesTheBytesOfTheIndependentWriter) {
    // Kept untouched as the reference; the streams below write from a copy, which is compared with
    // it afterwards.
    const Arrays arrays;
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        MemoryFile m;
        ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 0, 4096));
        m.SetByteOrder(order);
        WriteValues(m);
        EXPECT_EQ(Written(m), FileBytes(Fixture("values", order)));

        MemoryFile big;
        ASSERT_TRUE(big.create(QX::GP::kModeReadWrite, 0, 65536));
        big.SetByteOrder(order);
        const Arrays copy = arrays;
        big.WriteShorts(copy.shorts.data(), kShortCount);
        big.WriteInts(copy.ints.data(), kIntCount);
        big.WriteDoubles(copy.doubles.data(), kDoubleCount);
        EXPECT_EQ(Written(big), FileBytes(Fixture("arrays", order)));
        // The converted copy never changes the caller's arrays.
        EXPECT_EQ(copy.shorts, arrays.shorts);
        EXPECT_EQ(copy.ints, arrays.ints);
        EXPECT_EQ(copy.doubles, arrays.doubles);

        MemoryFile text;
        ASSERT_TRUE(text.create(QX::GP::kModeReadWrite, 0, 4096));
        text.SetByteOrder(order);
        WriteStrings(text);
        EXPECT_EQ(Written(text), FileBytes(Fixture("strings", order)));
        EXPECT_FALSE(m.IsFailed() || big.IsFailed() || text.IsFailed());

        // The same through a file.
        const std::string written = order == 0 ? "values_le.bin" : "values_be.bin";
        const FileName name = Temp(written);
        {
            TFile file;
            ASSERT_TRUE(file.OpenForWriting(name));
            file.SetByteOrder(order);
            WriteValues(file);
            // The file is closed before its bytes are compared, as part of them may still be held
            // by the runtime until then.
            file.Close();
            EXPECT_FALSE(file.isOpen());
        }
        EXPECT_EQ(FileBytes(folder_ / written), FileBytes(Fixture("values", order)));
    }
}

TEST_F(StreamFixtureTest, ReadsWhatTheIndependentWriterWrote) {
    const Arrays arrays;
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        TFile file;
        ASSERT_TRUE(file.OpenForReading(FileName(Fixture("values", order).string())));
        file.SetByteOrder(order);
        ExpectValues(file);
        // The end: one more value is a short read, which the caller can see.
        char more = 'z';
        // No byte arrives, so the variable keeps its 'z'.
        file >> more;
        EXPECT_EQ(more, 'z');
        EXPECT_TRUE(file.IsFailed());
        file.Close();

        ASSERT_TRUE(file.OpenForReading(FileName(Fixture("arrays", order).string())));
        file.SetByteOrder(order);
        // The failed mark belongs to the stream and outlives closing and reopening. Without this
        // call the deliberate short read above would still show in the last check.
        file.ClearFailed();
        std::vector<int16_t> shorts(kShortCount);
        std::vector<int32_t> ints(kIntCount);
        std::vector<double> doubles(kDoubleCount);
        EXPECT_EQ(file.ReadShorts(shorts.data(), kShortCount), kShortCount);
        EXPECT_EQ(file.ReadInts(ints.data(), kIntCount), kIntCount);
        EXPECT_EQ(file.ReadDoubles(doubles.data(), kDoubleCount), kDoubleCount);
        EXPECT_EQ(shorts, arrays.shorts);
        EXPECT_EQ(ints, arrays.ints);
        EXPECT_EQ(doubles, arrays.doubles);
        EXPECT_FALSE(file.IsFailed());
    }
}

TEST_F(StreamFixtureTest, Reads24BitSamplesInBothOrders) {
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        TFile file;
        ASSERT_TRUE(file.OpenForReading(FileName(Fixture("samples24", order).string())));
        file.SetByteOrder(order);
        uint8_t bytes[(kSampleCount + 1) * 3];
        // The fill value marks bytes that the read did not touch; the buffer has room for one
        // sample more than the file holds.
        std::memset(bytes, 0xEE, sizeof bytes);
        // Seven whole samples and two bytes of an eighth.
        EXPECT_EQ(file.Read24BitArray(bytes, kSampleCount + 1), kSampleCount);
        for (int i = 0; i < kSampleCount; ++i) {
            // The unsigned form gives negative samples their stored bytes: -0x800000 becomes 00 00
            // 80, lowest byte first. The expected bytes are the same for both files, since the
            // reader turns big-endian samples round.
            const uint32_t v = static_cast<uint32_t>(kSamples24[i]);
            EXPECT_EQ(bytes[3 * i], v & 0xFF) << i;
            EXPECT_EQ(bytes[3 * i + 1], (v >> 8) & 0xFF) << i;
            EXPECT_EQ(bytes[3 * i + 2], (v >> 16) & 0xFF) << i;
        }
        // The cut sample keeps the bytes that arrived, unconverted, over its previous contents.
        EXPECT_EQ(bytes[21], 0x55);
        EXPECT_EQ(bytes[22], 0x66);
        EXPECT_EQ(bytes[23], 0xEE);
        EXPECT_TRUE(file.IsFailed());
    }
}

TEST_F(StreamFixtureTest, StringsStayInStep) {
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        TFile file;
        ASSERT_TRUE(file.OpenForReading(FileName(Fixture("strings", order).string())));
        file.SetByteOrder(order);
        TStr withZero, longText, empty("x"), negative("x");
        int a = 0, b = 0, c = 0;
        // The strings start with "x" where an empty result is expected, so that a read that
        // changed nothing would be noticed. The 99 arrives in c only if the lengths 0 and -5 took
        // four bytes each and no text.
        file >> withZero >> a >> longText >> b >> empty >> negative >> c;
        // The text ends at its first zero byte, but all five stored bytes are used up.
        EXPECT_EQ(Text(withZero), "ab");
        EXPECT_EQ(a, 77);
        // Longer than any fixed buffer: read whole.
        EXPECT_EQ(Text(longText), LongText());
        EXPECT_EQ(b, 88);
        EXPECT_EQ(Text(empty), "");
        EXPECT_EQ(Text(negative), "");
        EXPECT_EQ(c, 99);
        EXPECT_FALSE(file.IsFailed());

        // A length beyond the data: the empty string, and the caller is told.
        ASSERT_TRUE(file.OpenForReading(FileName(Fixture("truncated", order).string())));
        TStr cut("keep");
        file >> cut;
        EXPECT_EQ(Text(cut), "");
        EXPECT_TRUE(file.IsFailed());

        // Text from the Macintosh: line ends and characters converted.
        ASSERT_TRUE(file.OpenForReading(FileName(Fixture("mac", order).string())));
        // The flag concerns strings alone and lasts as long as the stream; the next round starts
        // with a new TFile, where it is 0 again.
        file.SetMacOrigin(1);
        TStr mac;
        file >> mac;
        EXPECT_EQ(Text(mac), "\x47\x72\xF6\xDF\x65\x0D\x0A");
    }
}

// --- the stream on its own -----------------------------------------------------------------------

struct BytesCase {
    const char* what;
    int32_t order;
    void (*write)(TInOut&);
    std::string bytes;
};

TEST(TInOut, WritesEachKindInEachOrder) {
    // The expected bytes carry an explicit length, because many contain zero bytes that would end
    // a C string early.
    const BytesCase cases[] = {
        {"int big", 1, [](TInOut& s) { s << 0x01020304; }, std::string("\x01\x02\x03\x04", 4)},
        {"int little", 0, [](TInOut& s) { s << 0x01020304; }, std::string("\x04\x03\x02\x01", 4)},
        {"short big", 1, [](TInOut& s) { s << static_cast<short>(0x0102); }, std::string("\x01\x02", 2)},
        {"char big", 1, [](TInOut& s) { s << '\x81'; }, std::string("\x81", 1)},
        {"double big", 1, [](TInOut& s) { s << 1.0; }, std::string("\x3F\xF0\0\0\0\0\0\0", 8)},
        {"string big", 1, [](TInOut& s) { s << TStr("abc"); },
         std::string("\0\0\0\x03"
                     "abc",
                     7)},
        {"string little", 0, [](TInOut& s) { s << TStr("abc"); },
         std::string("\x03\0\0\0"
                     "abc",
                     7)},
        {"empty string", 1, [](TInOut& s) { s << TStr(); }, std::string("\0\0\0\0", 4)},
        {"point big", 1, [](TInOut& s) { s << TPoint(1, -1); }, std::string("\0\0\0\x01\xFF\xFF\xFF\xFF", 8)},
        {"area little", 0, [](TInOut& s) { s << TArea(1, 2, 3, 4); },
         std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 16)},
        // A byte-order word kept as it was read from a file: any value but 0 means big-endian.
        {"order word", 0x01000000, [](TInOut& s) { s << 0x01020304; }, std::string("\x01\x02\x03\x04", 4)},
        {"order -1", -1, [](TInOut& s) { s << static_cast<short>(0x0102); }, std::string("\x01\x02", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile m;
        ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 0, 64));
        m.SetByteOrder(c.order);
        // The order word is reduced to 0 or 1: 0x01000000, which is a 1 with its four bytes
        // reversed, must answer 1, and so must -1.
        EXPECT_EQ(m.GetByteOrder(), c.order != 0 ? 1 : 0);
        c.write(m);
        EXPECT_EQ(Written(m), c.bytes);
    }
}

TEST(TInOut, StartsLittleEndianAndReadsStringsBack) {
    // This stream has no block yet; the starting values must hold before a storage is created.
    MemoryFile m;
    EXPECT_EQ(m.GetByteOrder(), 0);
    EXPECT_EQ(m.IsMacOrigin(), 0);
    EXPECT_EQ(m.GetTag(), 0);
    EXPECT_FALSE(m.IsFailed());
    for (int order : {0, 1}) {
        MemoryFile s;
        ASSERT_TRUE(s.create(QX::GP::kModeReadWrite, 0, 64));
        s.SetByteOrder(order);
        s << TStr("abc") << TStr("") << 42;
        s.setPosition(0, QX::GP::kSeekStart);
        TStr a, b("x");
        int n = 0;
        s >> a >> b >> n;
        EXPECT_EQ(Text(a), "abc");
        EXPECT_EQ(Text(b), "");
        EXPECT_EQ(n, 42);
    }
}

TEST(TInOut, StringsOfAnyLengthComeBackWhole) {
    for (int order : {0, 1}) {
        MemoryFile m;
        ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 0, 65536));
        m.SetByteOrder(order);
        // The lengths lie on both sides of 256 and of the 4096-byte string block; 12289 is three
        // blocks and one byte.
        const int lengths[] = {1, 255, 256, 4095, 4096, 4097, 9999, 10000, 12289};
        for (int length : lengths) {
            std::string text(static_cast<size_t>(length), 'q');
            // A different last character shows a text that was cut or padded at its end. For
            // length 1 it is the whole text.
            text.back() = 'z';
            // The length is stored once more behind the text, so a string that used up too many or
            // too few bytes spoils the next integer.
            m << TStr(text.c_str()) << length;
        }
        m.setPosition(0, QX::GP::kSeekStart);
        for (int length : lengths) {
            SCOPED_TRACE(length);
            TStr text;
            int after = 0;
            m >> text >> after;
            EXPECT_EQ(text.GetLength(), length);
            EXPECT_EQ(text.GetText()[length - 1], 'z');
            EXPECT_EQ(after, length);
        }
        EXPECT_FALSE(m.IsFailed());
    }
}

TEST(TInOut, ZeroOrNegativeLengthReadsOnlyTheLength) {
    for (const char* length : {"\0\0\0\0", "\xFB\xFF\xFF\xFF"}) { // 0 and -5
        MemoryFile m;
        // The count of 4 is needed because the first length begins with a zero byte. The 7 behind
        // it must still be unread after the string.
        Load(m, std::string(length, 4) + std::string("\x07\0\0\0", 4));
        TStr text("old");
        m >> text;
        EXPECT_EQ(Text(text), "");
        EXPECT_EQ(m.getPosition(), 4);
        int next = 0;
        m >> next;
        EXPECT_EQ(next, 7);
        EXPECT_FALSE(m.IsFailed());
    }
}

TEST(TInOut, LengthBeyondTheDataIsRefused) {
    // A damaged length near the 32-bit limit: nothing of that size is taken, the string is empty
    // and the stream is failed.
    for (const std::string& data : {std::string("\xF0\xFF\xFF\x7F"
                                                "0123456789",
                                                14),
                                    std::string("\x10\0\0\0"
                                                "abc",
                                                7),
                                    std::string("\x40\x1F\0\0", 4)}) {
        // The lengths are 2147483632 with 10 bytes behind it, 16 with 3 bytes, and 8000 with none.
        // The last is also longer than one string block, so the refusal is tried for short and
        // long strings.
        MemoryFile m;
        Load(m, data);
        TStr text("old");
        m >> text;
        EXPECT_EQ(Text(text), "");
        EXPECT_TRUE(m.IsFailed());
    }
    // A cut length.
    MemoryFile m;
    // Only two of the four length bytes are there, and no text follows.
    Load(m, std::string("\x03\0", 2));
    TStr text("old");
    m >> text;
    EXPECT_EQ(Text(text), "");
    EXPECT_TRUE(m.IsFailed());
}

TEST(TInOut, ArrayWritersLeaveTheCallersArray) {
    int32_t ints[] = {0x01020304, -2};
    // A separate overload takes unsigned values; it must convert them like the signed one.
    uint32_t words[] = {0xA1B2C3D4u};
    int16_t shorts[] = {0x0102};
    double doubles[] = {1.0};
    MemoryFile m;
    ASSERT_TRUE(m.create(QX::GP::kModeReadWrite, 0, 64));
    m.SetByteOrder(1);
    m.WriteInts(ints, 2);
    m.WriteInts(words, 1);
    m.WriteShorts(shorts, 1);
    m.WriteDoubles(doubles, 1);
    EXPECT_EQ(ints[0], 0x01020304);
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(words[0], 0xA1B2C3D4u);
    EXPECT_EQ(shorts[0], 0x0102);
    EXPECT_EQ(doubles[0], 1.0);
    EXPECT_EQ(
        Written(m),
        std::string("\x01\x02\x03\x04\xFF\xFF\xFF\xFE\xA1\xB2\xC3\xD4\x01\x02\x3F\xF0\0\0\0\0\0\0", 22));
    m.setPosition(0, QX::GP::kSeekStart);
    // The first 12 bytes hold the two signed integers and the unsigned one. Read as unsigned, they
    // come back with the same bits, so -2 would show as 0xFFFFFFFE.
    uint32_t back[3] = {};
    EXPECT_EQ(m.ReadInts(back, 3), 3);
    EXPECT_EQ(back[0], 0x01020304u);
    EXPECT_EQ(back[2], 0xA1B2C3D4u);
}

TEST(TInOut, ShortReadsAnswerWholeValuesAndAreReported) {
    MemoryFile m;
    // The text has no zero byte, so the string takes all seven bytes: three whole 16-bit values
    // and one byte over.
    Load(m, "\x01\x02\x03\x04\x05\x06\x07");
    int16_t shorts[10];
    for (auto& s : shorts)
        s = 0x7777;
    EXPECT_EQ(m.ReadShorts(shorts, 10), 3);
    EXPECT_TRUE(m.IsFailed());
    EXPECT_EQ(shorts[0], 0x0201);
    EXPECT_EQ(shorts[2], 0x0605);
    EXPECT_EQ(static_cast<uint16_t>(shorts[3]), 0x7707); // the byte that arrived, over the old value
    // Elements behind the cut one must not be touched, neither by the read nor by the conversion.
    EXPECT_EQ(shorts[4], 0x7777);

    // A single value cut short keeps what arrived; the storage then refuses further reads.
    MemoryFile v;
    Load(v, "\x11\x22");
    int value = 0x7F7F7F7F;
    v >> value;
    // The two bytes that arrived replace the low half of 0x7F7F7F7F; the high half is the old
    // value.
    EXPECT_EQ(value, 0x7F7F2211);
    EXPECT_TRUE(v.IsFailed());
    EXPECT_EQ(v.getState(), QX::GP::kStateError);
    // This clears the stream's own mark only; the error state checked above belongs to the
    // storage.
    v.ClearFailed();
    EXPECT_FALSE(v.IsFailed());
}

TEST(TInOut, NegativeCountsMoveNothing) {
    MemoryFile m;
    Load(m, "abcd");
    int16_t shorts[2] = {5, 5};
    // Both reads must answer 0 and leave the array alone, although a negative count is reported as
    // a failure.
    EXPECT_EQ(m.ReadShorts(shorts, -1), 0);
    EXPECT_EQ(m.ReadBytes(shorts, -3), 0);
    EXPECT_EQ(shorts[0], 5);
    EXPECT_TRUE(m.IsFailed());
    // Cleared so that the check after the two writes cannot pass on the mark left by the reads.
    m.ClearFailed();
    m.WriteShorts(shorts, -1);
    m.WriteBytes(shorts, -2);
    EXPECT_TRUE(m.IsFailed());
    // Still at the start, so neither the reads nor the writes moved a byte.
    EXPECT_EQ(m.getPosition(), 0);
    EXPECT_EQ(m.ReadShorts(shorts, 0), 0); // a count of 0 is no failure
}

// A reader asks before it loops or allocates for a count taken from the data.
TEST(TInOut, RemainingBytesBoundACountFromTheData) {
    MemoryFile m;
    Load(m, "0123456789");
    EXPECT_EQ(m.RemainingBytes(), 10);
    int32_t word = 0;
    m >> word;
    EXPECT_EQ(m.RemainingBytes(), 6);
    struct Case {
        int64_t count, entryBytes;
        bool fits;
    };
    // Six bytes are left at this point. The two large counts catch arithmetic that is too narrow:
    // 2^40 cut to 32 bits is 0, and 2^62 times 8 wraps to 0 in 64 bits, and either would seem to
    // fit.
    for (const Case& c :
         {Case{6, 1, true}, Case{7, 1, false}, Case{1, 6, true}, Case{2, 4, false}, Case{0, 4, true},
          Case{-1, 4, false}, Case{int64_t{1} << 40, 4, false}, Case{int64_t{1} << 62, 8, false}})
        EXPECT_EQ(m.CanHold(c.count, c.entryBytes), c.fits) << c.count << " x " << c.entryBytes;
    char rest[6];
    // Takes exactly the six bytes left, so the stream stands at its end without a failure.
    m.Read(rest, 6);
    EXPECT_EQ(m.RemainingBytes(), 0);
    EXPECT_FALSE(m.CanHold(1, 1));
}

TEST(TInOut, MacTextIsConverted) {
    // The length 6 counts the stored bytes. With the Mac flag the text grows to seven, as the line
    // end 0A becomes 0D 0A; without it the bytes come through unchanged.
    const std::string stored("\x06\0\0\0\x47\x72\x9A\xA7\x65\x0A", 10);
    for (int mac : {0, 1}) {
        MemoryFile m;
        Load(m, stored);
        m.SetMacOrigin(mac);
        TStr text;
        m >> text;
        EXPECT_EQ(Text(text), mac ? "\x47\x72\xF6\xDF\x65\x0D\x0A" : "\x47\x72\x9A\xA7\x65\x0A");
    }
    MemoryFile all;
    // Nine stored bytes become ten. The 81 at the end has no conversion and must stay as it is,
    // also behind a line end that took two characters.
    Load(all, std::string("\x09\0\0\0\x80\x8A\x85\x9A\x86\x9F\xA7\x0A\x81", 13));
    all.SetMacOrigin(1);
    TStr text;
    all >> text;
    EXPECT_EQ(Text(text), "\xC4\xE4\xD6\xF6\xDC\xFC\xDF\r\n\x81");
}

TEST(TInOut, FixedMemoryBlockReportsWhatDoesNotFit) {
    // Declared before the stream, so the memory outlives the stream that is attached to it.
    char block[8];
    MemoryFile m;
    ASSERT_TRUE(m.attach(QX::GP::kModeReadWrite, block, sizeof block));
    m << 1 << 2;
    EXPECT_FALSE(m.IsFailed());
    // The first two integers fill the eight bytes exactly, so the third finds no room and the
    // position stays at 8.
    m << 3;
    EXPECT_TRUE(m.IsFailed());
    EXPECT_EQ(m.getPosition(), 8);
}

// --- files ---------------------------------------------------------------------------------------

TEST_F(StreamFileTest, OpenFailuresThrowWithTheirText) {
    TFile file;
    try {
        // The message must repeat the path just as it was given, so this name is built directly,
        // without the helper that sets a file type.
        file.OpenForReading(FileName("C:\\missing.ens"));
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Can not open file 'C:\\missing.ens' for reading!");
    }
    EXPECT_FALSE(file.isOpen());

    const FileName good = Temp("good.ens");
    ASSERT_TRUE(file.OpenForWriting(good));
    // Left open on purpose: the next open has to close this file, and the comparison of its bytes
    // further down shows that the 5 reached the disk.
    file << 5;
    // A name that cannot be written (no folder there): the open file is closed first, the text
    // names the path, and the previous name is kept.
    const FileName bad = Typed(folder_ / "no" / "such" / "x.ens");
    try {
        file.OpenForWriting(bad);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can not open file '" + bad.path() + "' for writing!");
    }
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.GetFileName(), good);
    EXPECT_EQ(FileBytes(folder_ / "good.ens"), std::string("\x05\0\0\0", 4));

    // Reopening reads from the start of the other file.
    ASSERT_TRUE(file.OpenForReading(good));
    int value = 0;
    file >> value;
    EXPECT_EQ(value, 5);
    // The file is its own storage. The cast is needed because the storage base may lie at another
    // address inside the object.
    EXPECT_EQ(file.GetStorage(), static_cast<QX::GP::IStorage*>(&file));
}

TEST_F(StreamFileTest, WriteToAFileOpenForReadingThrows) {
    { std::ofstream(folder_ / "ro.ens", std::ios::binary) << "data"; }
    const FileName name = Temp("ro.ens");
    TFile file;
    ASSERT_TRUE(file.OpenForReading(name));
    try {
        // The storage refuses the bytes, and RawWrite turns that into an exception carrying the
        // file's name.
        file << 7;
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), TFile::WriteErrorText(name));
        EXPECT_NE(std::string(e.what()).find(name.path()), std::string::npos);
    }
    // The mark is set even though the write left by an exception, so a caller that catches it can
    // still ask the stream.
    EXPECT_TRUE(file.IsFailed());
    EXPECT_THROW(file.WriteShorts(std::vector<int16_t>(3).data(), 3), std::logic_error);
    // Nothing new is written here; Flush reports the write that failed earlier.
    EXPECT_THROW(file.Flush(), std::logic_error);
    // Close reports the failure once and closes the file all the same.
    EXPECT_THROW(file.Close(), std::logic_error);
    EXPECT_FALSE(file.isOpen());
    EXPECT_NO_THROW(file.Close());
    // The refused writes must leave the content of the file as it was.
    EXPECT_EQ(FileBytes(folder_ / "ro.ens"), "data");
}

// A write needs an open file and throws without one, while Flush and Close then have nothing to
// do. They stay silent even after the failed write, because no open file is waiting to report it.
TEST_F(StreamFileTest, WritingWithoutAnOpenFileThrows) {
    TFile file;
    EXPECT_THROW(file << 1, std::logic_error);
    EXPECT_NO_THROW(file.Flush());
    EXPECT_NO_THROW(file.Close());
}

} // namespace
