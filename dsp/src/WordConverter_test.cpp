/*
 * Checks the converter against an index table and a sample codec written separately from it, so
 * that a slip in its numbering or scaling is not repeated in the expected results. Encode fills a
 * Side in the source word, convert runs over it, and Decode turns the destination back into a
 * double for comparison. Selections are checked by comparing the routine pointers of two
 * converters, since the class does not expose its index. The last two tests pin exact results,
 * among them saturation and truncation.
 */
#include "WordConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

using QX::DSP::WordConverter;

enum class W { i8, i16, i24, i32, f32 };
// The values enter the index arithmetic of IndexTable, so they must stay 0, 1 and 2 as in the
// converter.
enum { Mono = 0, Inter = 1, Two = 2 };

int Bytes(W w) {
    return w == W::i8 ? 1 : w == W::i16 ? 2 : w == W::i24 ? 3 : 4;
}

// A value of -1..1 as the word, full scale 2^(bits-1) (floats as they are).
void Encode(W w, double x, uint8_t* out) {
    if (w == W::f32) {
        const float f = static_cast<float>(x);
        std::memcpy(out, &f, 4);
        return;
    }
    const int bits = Bytes(w) * 8;
    // 0.875 becomes 112 in 8 bits and 28672 in 16. An x of 1.0 would overflow, giving 128 and thus
    // the byte 0x80 in 8 bits, so the test signals stay below it.
    const int64_t v = std::llround(std::ldexp(x, bits - 1));
    for (int i = 0; i < Bytes(w); ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

double Decode(W w, const uint8_t* in) {
    if (w == W::f32) {
        float f;
        std::memcpy(&f, in, 4);
        return f;
    }
    const int n = Bytes(w);
    uint64_t u = 0;
    for (int i = 0; i < n; ++i)
        u |= uint64_t{in[i]} << (8 * i);
    // For 24 bits the shift is 40: 0x800000 moves to the top bit and comes back as -8388608, which
    // the next line scales by 2^-23 to -1.0.
    const int64_t v = static_cast<int64_t>(u << (64 - 8 * n)) >> (64 - 8 * n); // sign-extended
    return std::ldexp(static_cast<double>(v), -(8 * n - 1));
}

struct Conversion {
    W src;
    int srcLayout;
    W dst;
    int dstLayout;
};

// The routine indexes as the converter's users know them.
std::map<int, Conversion> IndexTable() {
    std::map<int, Conversion> t;
    // Families of nine: index = first + Ls + 3 Ld, or first + 3 Ls + Ld.
    struct Family {
        int first;
        W src, dst;
        // True where the source layout counts in threes: float interleaved to 16-bit two buffers
        // is 62 + 3 + 2 = 67, whereas 8-bit interleaved to float two buffers is 1 + 1 + 6 = 8.
        bool sourceMajor;
    };
    const Family families[] = {
        {1, W::i8, W::f32, false},   {19, W::i16, W::f32, false},  {62, W::f32, W::i16, true},
        {84, W::i8, W::i16, false},  {93, W::i8, W::i8, false},    {102, W::i16, W::i16, false},
        {120, W::i24, W::i16, true}, {138, W::f32, W::f32, false},
    };
    // Eight families of nine give 72 entries; the 14 set singly below bring the table to 86.
    for (const Family& f : families)
        for (int ls = 0; ls < 3; ++ls)
            for (int ld = 0; ld < 3; ++ld)
                t[f.first + (f.sourceMajor ? 3 * ls + ld : ls + 3 * ld)] = {f.src, ls, f.dst, ld};
    // 24-bit to float has no interleaved destination and follows neither formula, as two buffers
    // come before interleaved among its sources.
    t[37] = {W::i24, Mono, W::f32, Mono};
    t[38] = {W::i24, Mono, W::f32, Two};
    t[39] = {W::i24, Two, W::f32, Mono};
    t[40] = {W::i24, Two, W::f32, Two};
    t[41] = {W::i24, Inter, W::f32, Mono};
    t[42] = {W::i24, Inter, W::f32, Two};
    t[43] = {W::i32, Mono, W::f32, Mono};
    t[80] = {W::f32, Mono, W::i24, Mono};
    t[81] = {W::f32, Mono, W::i24, Two};
    t[82] = {W::f32, Two, W::i24, Mono};
    t[83] = {W::f32, Mono, W::i32, Mono};
    // Only equal layouts have a routine here, so the numbers lie on the diagonal of 129 + 3 Ls +
    // Ld, four apart.
    t[129] = {W::i24, Mono, W::i24, Mono};
    t[133] = {W::i24, Inter, W::i24, Inter};
    t[137] = {W::i24, Two, W::i24, Two};
    return t;
}

// One side's buffers: six frames, one buffer (mono or interleaved) or two.
struct Side {
    W word;
    int layout;
    // The second vector stays empty unless the layout is two buffers, so its data pointer must not
    // be followed in the other layouts.
    std::vector<uint8_t> buf[2];
    Side(W w, int l, uint8_t fill) : word(w), layout(l) {
        const size_t perFrame = Bytes(w) * (l == Inter ? 2 : 1);
        buf[0].assign(6 * perFrame, fill);
        if (l == Two) buf[1].assign(6 * perFrame, fill);
    }
    // For 16-bit interleaved, frame 2, channel 1 this gives (2 * 2 + 1) * 2 = byte 10. A mono side
    // ignores the channel.
    uint8_t* at(int frame, int channel) {
        if (layout == Two) return buf[channel].data() + frame * Bytes(word);
        if (layout == Inter) return buf[0].data() + (2 * frame + channel) * Bytes(word);
        return buf[0].data() + frame * Bytes(word);
    }
    int channels() const { return layout == Mono ? 1 : 2; }
};

// Multiples of 1/16 below full scale, so that 8-bit words hold each value and each left-right
// average exactly. The two channels differ in every frame, so swapped channels show.
constexpr double kLeft[6] = {0.875, 0.5, -0.25, 0.125, 0.0625, -0.5};
constexpr double kRight[6] = {-0.875, 0.25, -0.5, 0.75, -0.125, 0.375};

// Every index: the routines convert three frames from source frame 1 to destination frame 2 in
// the words and layouts of the table, mixing stereo to mono and doubling mono to stereo, and
// touch no other frame; the indexes without a routine leave the current one.
TEST(WordConverter, EveryIndexConvertsItsWordsAndLayoutsOrLeavesTheRoutine) {
    const std::map<int, Conversion> table = IndexTable();
    // Two entries with the same index would merge silently in the map; the size exposes that.
    ASSERT_EQ(table.size(), 86u);
    for (int index = 1; index < WordConverter::kConversionCount; ++index) {
        SCOPED_TRACE(index);
        WordConverter c;
        // Start from a routine other than the one under test, otherwise neither a change nor its
        // absence could be seen.
        c.setConversion(index == 138 ? 139 : 138);
        const auto before = c.routine();
        c.setConversion(index);
        const auto found = table.find(index);
        if (found == table.end()) {
            EXPECT_EQ(c.routine(), before) << "an index without a routine changed it";
            continue;
        }
        ASSERT_NE(c.routine(), before);
        const Conversion& k = found->second;
        Side src(k.src, k.srcLayout, 0);
        for (int f = 0; f < 6; ++f) {
            Encode(k.src, kLeft[f], src.at(f, 0));
            if (src.channels() == 2) Encode(k.src, kRight[f], src.at(f, 1));
        }
        Side dst(k.dst, k.dstLayout, 0x5A);
        const void* from[2] = {src.buf[0].data(), src.buf[1].data()};
        void* to[2] = {dst.buf[0].data(), dst.buf[1].data()};
        // The offsets differ from each other and from 0, so one that is ignored or exchanged
        // shifts the result. Destination frames 2 to 4 receive source frames 1 to 3.
        c.convert(from, 1, to, 2, 3);
        for (int f = 0; f < 6; ++f) {
            for (int ch = 0; ch < dst.channels(); ++ch) {
                const uint8_t* word = dst.at(f, ch);
                if (f < 2 || f > 4) {
                    for (int b = 0; b < Bytes(k.dst); ++b)
                        EXPECT_EQ(word[b], 0x5A) << "frame " << f << " written";
                    continue;
                }
                const int s = f - 1;
                // A mono source supplies the left value to both destination channels; a stereo one
                // is averaged into mono or passes its right value to channel 1.
                double expected = kLeft[s];
                if (src.channels() == 2 && dst.channels() == 1) expected = (kLeft[s] + kRight[s]) / 2;
                if (src.channels() == 2 && ch == 1) expected = kRight[s];
                // Float to 16-bit scales by 32767 and truncates while Decode divides by 32768, so
                // 0.5 returns as 16383 / 32768, about 3e-5 low. The tolerance covers that but not
                // one 8-bit step of 1/128.
                EXPECT_NEAR(Decode(k.dst, word), expected, 1e-4) << "frame " << f << " channel " << ch;
            }
        }
    }
}

TEST(WordConverter, FreshConverterAndIndexesOutsideTheTableConvertNothingNew) {
    WordConverter fresh;
    int16_t in[2] = {100, 200};
    float out[2] = {7.0f, 7.0f};
    const void* from[1] = {in};
    void* to[1] = {out};
    fresh.convert(from, 0, to, 0, 2);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[1], 7.0f);

    WordConverter c;
    c.setConversion(19); // 16-bit mono to float mono
    const auto routine = c.routine();
    // 146 is the last index, so 147 is the first one outside.
    for (int index : {147, 148, 1000, std::numeric_limits<int>::max(), -1}) {
        c.setConversion(index);
        EXPECT_EQ(c.routine(), routine) << index;
    }
    c.convert(from, 0, to, 0, 0); // a count of 0 converts nothing
    EXPECT_EQ(out[0], 7.0f);
    c.convert(from, 0, to, 0, 2);
    EXPECT_EQ(out[0], 100.0f / 32768);
    EXPECT_EQ(out[1], 200.0f / 32768);
}

// The descriptions of the two sides select the index of the table; a pair without one selects
// 0 (-1 here: keeps the routine held before).
TEST(WordConverter, SelectionByDescription) {
    // The fields up to db follow the argument order of the eight-argument selectConversion. For
    // rows with device false the two float flags are not passed on.
    struct Case {
        int sc;
        bool si, sf;
        int sb, dc;
        bool di, df;
        int db;
        bool device;
        int expected;
    };
    const Case cases[] = {
        {1, false, true, 16, 2, false, true, 32, false, 25},
        {2, true, true, 16, 2, false, true, 32, false, 26},
        {5, true, true, 8, 1, true, true, 32, false, 2}, // 5 channels are stereo; mono ignores the flag
        {1, true, true, 16, 1, false, true, 16, false, 102},
        {2, true, true, 32, 2, true, true, 16, false, 66},
        {2, false, true, 24, 2, true, true, 16, false, 127},
        {2, true, true, 24, 2, false, true, 32, false, 42},
        {2, true, true, 24, 2, true, true, 32, false, 0},   // 24-bit to interleaved float
        {1, false, true, 16, 1, false, true, 24, false, 0}, // nothing to 24-bit but 24-bit
        {1, false, true, 32, 1, false, true, 24, false, 0},
        {1, false, true, 32, 1, false, true, 8, false, 0},
        {2, false, true, 24, 2, false, true, 24, false, 137},
        {2, true, true, 24, 2, false, true, 24, false, -1}, // 24-bit between layouts: no routine
        {2, true, true, 8, 1, false, true, 8, false, 94},
        {1, false, true, 12, 1, false, true, 32, false, 0},
        {1, false, false, 32, 1, false, true, 32, true, 43},
        {1, false, true, 32, 1, false, false, 32, true, 83},
        {1, false, true, 32, 1, false, false, 24, true, 80},
        {1, false, true, 32, 2, false, false, 24, true, 81},
        {2, false, true, 32, 1, false, false, 24, true, 82},
        {1, false, false, 16, 1, false, true, 32, true, 19}, // the flag of a 16-bit side is ignored
        {2, true, false, 32, 1, false, true, 32, true, 0},
        {1, false, true, 32, 2, true, false, 24, true, 0},
        {2, true, true, 16, 2, true, false, 16, true, 106},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.sc << "/" << k.si << "/" << k.sb << " -> " << k.dc << "/"
                                          << k.di << "/" << k.db << " expected " << k.expected);
        WordConverter c;
        // No row expects 140, so a selection that kept the old routine is told apart from one that
        // chose 0.
        c.setConversion(140);
        WordConverter expected;
        expected.setConversion(k.expected < 0 ? 140 : k.expected);
        if (k.device)
            c.selectConversion(k.sc, k.si, k.sf, k.sb, k.dc, k.di, k.df, k.db);
        else
            c.selectConversion(k.sc, k.si, k.sb, k.dc, k.di, k.db);
        EXPECT_EQ(c.routine(), expected.routine());
        if (k.device) {
            // The constructor takes the same eight arguments but starts from routine 0, so a
            // selection that leaves the routine alone would end at 0 here.
            const WordConverter made(k.sc, k.si, k.sf, k.sb, k.dc, k.di, k.df, k.db);
            WordConverter zero;
            zero.setConversion(k.expected < 0 ? 0 : k.expected);
            EXPECT_EQ(made.routine(), zero.routine());
        }
    }
}

// Float to 16-bit, 24-bit and 32-bit words: full scale is the largest word, beyond it saturates,
// NaN is silence.
TEST(WordConverter, FloatToIntegerWordsSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 shows truncation, as 0.5 * 32767 = 16383.5 gives 16383; 1e30 is far beyond the int range
    // and has to be limited before it becomes an integer.
    const float in[] = {1.0f, -1.0f, 1.5f, -3.0f, nan, 0.5f, 1e30f, -0.0f};
    constexpr int n = sizeof(in) / sizeof(in[0]);
    const void* from[1] = {in};

    int16_t w16[n];
    void* to16[1] = {w16};
    WordConverter c16;
    c16.selectConversion(1, false, 32, 1, false, 16);
    c16.convert(from, 0, to16, 0, n);
    const int16_t e16[n] = {32767, -32767, 32767, -32767, 0, 16383, 32767, 0};
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(w16[i], e16[i]) << in[i];

    uint8_t w24[3 * n];
    void* to24[1] = {w24};
    const WordConverter c24(1, false, true, 32, 1, false, false, 24);
    c24.convert(from, 0, to24, 0, n);
    // 0.5 scales to 1073741696, or 0x3FFFFF80, and storing the upper three bytes leaves 0x3FFFFF.
    const int32_t e24[n] = {0x7FFFFF, -0x7FFFFF, 0x7FFFFF, -0x7FFFFF, 0, 0x3FFFFF, 0x7FFFFF, 0};
    for (int i = 0; i < n; ++i) {
        const int32_t v = static_cast<int32_t>(uint32_t{w24[3 * i]} << 8 | uint32_t{w24[3 * i + 1]} << 16 |
                                               uint32_t{w24[3 * i + 2]} << 24) >>
                          8;
        EXPECT_EQ(v, e24[i]) << in[i];
    }

    int32_t w32[n];
    void* to32[1] = {w32};
    const WordConverter c32(1, false, true, 32, 1, false, false, 32);
    c32.convert(from, 0, to32, 0, n);
    const int32_t e32[n] = {2147483392, -2147483392, 2147483392, -2147483392, 0, 1073741696, 2147483392, 0};
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(w32[i], e32[i]) << in[i];
}

// Integer words to float, exact to the bit; stereo to mono in integers truncates toward zero.
TEST(WordConverter, ExactValuesAndIntegerMixes) {
    // The largest word, the smallest and a single step, low byte first.
    const uint8_t w24[] = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00};
    float f[3];
    const void* from24[1] = {w24};
    void* toF[1] = {f};
    WordConverter c;
    c.selectConversion(1, false, 24, 1, false, 32);
    c.convert(from24, 0, toF, 0, 3);
    EXPECT_EQ(f[0], 8388607.0f / 8388608.0f);
    EXPECT_EQ(f[1], -1.0f);
    EXPECT_EQ(f[2], 1.0f / 8388608.0f);

    struct Mix {
        int bits;
        int64_t left, right, mono;
    };
    // -1 and -2 add to -3, which halves to -1 by truncation where rounding down would give -2. The
    // full-scale pairs need a sum wider than the word.
    const Mix mixes[] = {
        {16, -1, -2, -1}, {16, 32767, 32767, 32767}, {16, -32768, -32768, -32768},
        {8, -1, -2, -1},  {8, 127, 126, 126},        {8, -128, -128, -128},
    };
    for (const Mix& m : mixes) {
        SCOPED_TRACE(::testing::Message() << m.bits << " bits: " << m.left << ", " << m.right);
        const int bytes = m.bits / 8;
        uint8_t in[4] = {}, out[2] = {};
        std::memcpy(in, &m.left, bytes); // little-endian machine
        std::memcpy(in + bytes, &m.right, bytes);
        const void* from[1] = {in};
        void* to[1] = {out};
        // Equal words with different layouts take the mixing path; with equal layouts the bytes
        // would just be copied.
        c.selectConversion(2, true, m.bits, 1, false, m.bits);
        c.convert(from, 0, to, 0, 1);
        int64_t mono = 0;
        std::memcpy(&mono, out, bytes);
        // Only the low bytes were filled, so the shifts restore the sign: 0xFF in 8 bits becomes
        // -1.
        mono = (mono << (64 - m.bits)) >> (64 - m.bits);
        EXPECT_EQ(mono, m.mono);
    }

    // 24-bit stereo to 16-bit mono: each channel's upper 16 bits halved, then added; float
    // stereo to 16-bit mono: both channels converted first.
    const uint8_t s24[] = {0xFF, 0xFF, 0xFF, 0x00, 0x03, 0x00};
    int16_t m16 = 5;
    const void* fromS24[1] = {s24};
    void* to16[1] = {&m16};
    c.selectConversion(2, true, 24, 1, false, 16);
    c.convert(fromS24, 0, to16, 0, 1);
    EXPECT_EQ(m16, 1); // -1 / 2 = 0, 3 / 2 = 1
    // 0.00002 * 32767 is about 0.66 and truncates to 0.
    const float sf[] = {1.0f, 0.00002f};
    const void* fromF[1] = {sf};
    c.selectConversion(2, true, 32, 1, false, 16);
    c.convert(fromF, 0, to16, 0, 1);
    EXPECT_EQ(m16, 16383); // (32767 + 0) / 2
}

} // namespace
