/*
 * Checks the text class from the outside: a case builds or edits a TStr and hands it to
 * expectLayout, which compares the raw buffer with an expected std::string. That way a wrong
 * length byte, lost text or a missing terminator shows up even where GetText alone would look
 * right. Lengths around 255 come up repeatedly, because there the length byte stops telling the
 * true length and GetLength has to. Most cases sit in tables walked by a loop, with SCOPED_TRACE
 * naming the row that failed.
 */
#include "TStr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Builds from the stored length instead of stopping at the first zero byte, so a text with
// embedded zeros comes through whole.
std::string text(const TStr& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

// The buffer must hold: length byte min(length, 255), the text, a terminator right behind it.
void expectLayout(const TStr& s, const std::string& expected) {
    // Stops the helper on a wrong length, since the reads below trust expected.size() to stay
    // within the buffer. It leaves only this helper; the calling test goes on.
    ASSERT_EQ(s.GetLength(), static_cast<int32_t>(expected.size()));
    // Read as unsigned, or a length byte above 127 could come out negative and never match the
    // expected size.
    const unsigned char* buffer = reinterpret_cast<const unsigned char*>(s.GetBuffer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], std::min<size_t>(expected.size(), 255));
    EXPECT_EQ(std::memcmp(buffer + 1, expected.data(), expected.size()), 0);
    // The text starts at index 1, so its terminator is at size + 1. For an empty text that is
    // index 1, right after a zero length byte.
    EXPECT_EQ(buffer[expected.size() + 1], 0);
    EXPECT_EQ(s.IsEmpty(), expected.empty());
}

TEST(TStr, LengthByteSaturatesWhileTheWholeTextIsKept) {
    // 254, 255 and 256 surround the point where the length byte stops growing: 300 characters
    // still give 255 there, while GetLength gives 300.
    for (size_t length : {0u, 1u, 254u, 255u, 256u, 300u, 5000u}) {
        SCOPED_TRACE(length);
        std::string source(length, 'x');
        // Changing letters, unlike the single 'x' filled in above, make a shifted or repeated
        // block show in the comparison.
        for (size_t i = 0; i < length; ++i)
            source[i] = static_cast<char>('a' + i % 26);
        TStr s(source.c_str());
        expectLayout(s, source);
        TStr copy(s);
        expectLayout(copy, source);
        // Assignment to an existing object is checked apart from copy construction, as the target
        // already has a value of its own.
        TStr assigned;
        assigned = s;
        expectLayout(assigned, source);
    }
    expectLayout(TStr(), "");
}

TEST(TStr, AssignCopiesExactlyCountBytes) {
    TStr s("keep");
    // A null source or a negative count leaves the old text standing, whereas a count of 0 with a
    // real source empties it.
    s.Assign(nullptr, 3);
    expectLayout(s, "keep");
    s.Assign("abc", -1);
    expectLayout(s, "keep");
    s.Assign("abc", 0);
    expectLayout(s, "");
    // The count decides, not the terminator: all three bytes arrive, the zero in the middle
    // included.
    s.Assign("a\0b", 3);
    expectLayout(s, std::string("a\0b", 3));
    s = nullptr; // a null text is ignored like a null source
    expectLayout(s, std::string("a\0b", 3));
}

TEST(TStr, AssigningFromItsOwnTextIsSafe) {
    TStr s("hello world");
    // The source pointer lies inside the buffer being overwritten. Skipping 6 characters of "hello
    // world" must give "world", and the next step takes 3 characters of that from index 1, "orl".
    s = s.GetText() + 6;
    expectLayout(s, "world");
    s.Assign(s.GetText() + 1, 3);
    expectLayout(s, "orl");
    // The appended text is the very one being extended, so its length has to be the one from
    // before the append: 3 + 3 characters, not more.
    s += s;
    expectLayout(s, "orlorl");
    const TStr& same = s;
    s = same;
    expectLayout(s, "orlorl");
    // Here the length byte already reads 255, so an append relying on it would lose 45 of the 300
    // characters.
    TStr long300(std::string(300, 'q').c_str());
    long300 += long300;
    expectLayout(long300, std::string(600, 'q'));
}

TEST(TStr, PlainTextIsNotAFormat) {
    // With a single argument the percent sign is plain text; only the form with further arguments
    // interprets it, where "%d%%" and 100 give the same "100%".
    expectLayout(TStr("100%"), "100%");
    expectLayout(TStr("%d%%", 100), "100%");
    expectLayout(TStr("foo") + TStr("bar"), "foobar");
}

TEST(TStr, FormatCutsLongOutputAt4607Characters) {
    // Exactly the longest output that is kept whole; one character more would be cut.
    std::string fits(TStr::kMaxFormatLength, 'f');
    std::string tooLong(10000, 'g');
    TStr s("%s", fits.c_str());
    expectLayout(s, fits);
    s.Format("%s|%s", "x", tooLong.c_str());
    // "x|" takes two places of the limit, so 4605 of the 10000 letters remain.
    expectLayout(s, "x|" + tooLong.substr(0, TStr::kMaxFormatLength - 2));
    // The first argument alone fills the limit, so nothing of 12345 appears.
    TStr cut("%s%d", tooLong.c_str(), 12345);
    expectLayout(cut, tooLong.substr(0, TStr::kMaxFormatLength));
    s.Format("%05d|%-3s|%.2f|%x|%lld", 42, "a", 2.5, 255u, -9000000000LL);
    expectLayout(s, "00042|a  |2.50|ff|-9000000000");
}

// One call of Mid: start counts from 0, and count is a number of characters or kToEnd.
struct MidCase {
    const char* text;
    int start;
    int count;
    const char* expected;
};

TEST(TStr, Mid) {
    // A start equal to the length gives an empty text, and a count past the end is clipped to what
    // is there. A count of -1 also gives an empty text, so it does not mean "to the end" as kToEnd
    // does.
    const MidCase cases[] = {
        {"hello", 1, TStr::kToEnd, "ello"},
        {"hello", 0, TStr::kToEnd, "hello"},
        {"hello", 5, TStr::kToEnd, ""},
        {"hello", 1, 2, "el"},
        {"hello", 1, 4, "ello"},
        {"hello", 1, 100, "ello"},
        {"hello", 0, 0, ""},
        {"hello", 2, -1, ""},
        {"hello", 6, 1, ""},
        {"hello", -1, 3, ""}, // outside the text
        {"", 0, TStr::kToEnd, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + " " + std::to_string(c.count));
        expectLayout(TStr(c.text).Mid(c.start, c.count), c.expected);
    }
    std::string longText(400, 'z');
    // A marker beyond position 255 shows that Mid works with the full length: indexes 299 to 301
    // hold "zAz".
    longText[300] = 'A';
    expectLayout(TStr(longText.c_str()).Mid(299, 3), "zAz");
}

TEST(TStr, FindAndFindText) {
    // A true second argument to Find asks for the first position, false for the last; -1 means the
    // character is absent.
    struct FindCase {
        const char* text;
        char c;
        int first;
        int last;
    };
    const FindCase finds[] = {
        {"a.b.c", '.', 1, 3}, {"abc", '.', -1, -1}, {"abc", 'a', 0, 0},
        {"abca", 'a', 0, 3},  {"", 'a', -1, -1},
    };
    for (const auto& c : finds) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TStr(c.text).Find(c.c, true), c.first);
        EXPECT_EQ(TStr(c.text).Find(c.c, false), c.last);
    }
    struct FindTextCase {
        const char* text;
        const char* pattern;
        int expected;
    };
    // An empty pattern is found at 0, even in an empty text. In "aaab" the try at 0 fails on the
    // third character, and the search has to resume at 1, not behind the characters already
    // compared.
    const FindTextCase texts[] = {
        {"hello world", "o w", 4}, {"hello world", "", 0}, {"", "", 0},           {"hello", "xyz", -1},
        {"ab", "abc", -1},         {"aaab", "aab", 1},     {"hello", "hello", 0},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(TStr(c.text).FindText(TStr(c.pattern)), c.expected);
    }
}

TEST(TStr, EditsInPlace) {
    // The number n is the length to reach, not the number of characters to add: "42" with 5 gains
    // three zeros. A text already that long, or a negative n, changes nothing.
    struct PadCase {
        const char* text;
        int n;
        char fill;
        bool atFront;
        const char* expected;
    };
    const PadCase pads[] = {
        {"42", 5, '0', true, "00042"},    {"42", 5, '0', false, "42000"}, {"123456", 5, '0', true, "123456"},
        {"12345", 5, '0', true, "12345"}, {"", 3, '-', false, "---"},     {"ab", -4, '0', true, "ab"},
    };
    for (const auto& c : pads) {
        SCOPED_TRACE(c.text);
        TStr s(c.text);
        s.PadTo(c.n, c.fill, c.atFront);
        expectLayout(s, c.expected);
    }
    TStr padded("x");
    padded.PadTo(300, '.', true);
    expectLayout(padded, std::string(299, '.') + "x");

    // '@' and '[' are the neighbours of A and Z in ASCII, so a range off by one would change them.
    // The escape \xC4 ends before the z, which is not a hex digit.
    TStr lower("AbC-Z[@\xC4z");
    lower.ToLower();
    expectLayout(lower, "abc-z[@\xC4z"); // only A to Z change

    TStr spaced(" a b  c ");
    spaced.RemoveChar(' ');
    expectLayout(spaced, "abc");
    TStr longSpaced((std::string(300, 'x') + "  ").c_str());
    longSpaced.RemoveChar('x');
    expectLayout(longSpaced, "  "); // the length byte follows

    TStr path("a/b/c");
    path.ReplaceChar('/', '\\');
    expectLayout(path, "a\\b\\c");
}

TEST(TStr, Comparison) {
    EXPECT_TRUE(TStr("abc") == TStr("abc"));
    EXPECT_FALSE(TStr("abc") != TStr("abc"));
    EXPECT_TRUE(TStr("abc") != TStr("abd"));
    EXPECT_TRUE(TStr("abc") != TStr("ABC"));
    EXPECT_TRUE(TStr("ab") != TStr("abc"));
    EXPECT_TRUE(TStr() == TStr(""));
}

// The int constructor gives a note name: the octave is the note divided by 12, rounded down, minus
// 2. 60 gives 5 - 2, so C3; -1 rounds down to -1 with remainder 11, so B-3.
TEST(TStr, NoteNames) {
    struct NoteCase {
        int note;
        const char* expected;
    };
    const NoteCase cases[] = {
        {60, "C3"},
        {61, "C#3"},
        {0, "C-2"},
        {127, "G8"},
        {-1, "B-3"},
        {-12, "C-3"},
        {-13, "B-4"},
        {11, "B-2"},
        {12, "C-1"},
        {69, "A3"},
        {INT_MAX, "G178956968"},
        {INT_MIN, "E-178956973"}, // extremes compute without overflow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        expectLayout(TStr(c.note), c.expected);
    }
}

struct NumberCase {
    float value;
    int mode;
    bool fixed;
    const char* expected;
};

TEST(TStr, SetNumberLimitsAndBands) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limits test the value and not its printed form: in mode 3, 9999.8 still prints and
    // rounds up to 10000 or 1e+04, while 9999.9f gives ">>". Modes 0 and 7 behave like 5.
    const NumberCase cases[] = {
        // not finite comes first, before the limits
        {nan, 3, false, "naN"},
        {inf, 4, true, "naN"},
        {-inf, 5, false, "naN"},
        // mode 3: limit 9999.9, tiny 0.001
        {5.0f, 3, true, "5.0"},
        {5.0f, 3, false, "5"},
        {12.345f, 3, true, "12.3"},
        {12.345f, 3, false, "12.3"},
        {123.4f, 3, true, "123"},
        {123.4f, 3, false, "123"},
        {1234.5f, 3, false, "1.23e+03"},
        {9999.8f, 3, true, "10000"},
        {9999.8f, 3, false, "1e+04"},
        {9999.9f, 3, false, ">>"}, // the float lies just above 9999.9
        {-10000.0f, 3, false, "<<"},
        {-9999.9f, 3, true, "<<"},
        {0.0005f, 3, false, "0"},
        {0.0005f, 3, true, "0.0"},
        {-0.5f, 3, true, "-0.5"},
        {0.0f, 3, false, "0"},
        {0.0f, 3, true, "0.0"},
        // mode 4: limit 9999.9, tiny 0.001
        {12.345f, 4, false, "12.35"},
        {12.345f, 4, true, "12.35"},
        {5.0f, 4, true, "5.000"},
        {5.0f, 4, false, "5"},
        {123.456f, 4, true, "123.5"},
        {123.456f, 4, false, "123.5"},
        {0.001f, 4, false, "0.001"},
        {0.0009f, 4, false, "0"},
        {5000.0f, 4, false, "5000"},
        {9999.8f, 4, false, "1e+04"},
        {10000.0f, 4, false, ">>"},
        {-10000.0f, 4, true, "<<"},
        // other modes: limit 99999.9, tiny 0.0001, digits growing with the magnitude
        {0.00005f, 5, false, "0"},
        {0.00005f, 5, true, "0.0"},
        {-0.00005f, 5, true, "-0.0"},
        {0.0005f, 5, false, "0.0005"},
        {0.0005f, 5, true, "0.0"},
        {0.007f, 5, false, "0.007"},
        {0.007f, 5, true, "0.01"},
        {0.05f, 5, false, "0.05"},
        {0.05f, 5, true, "0.050"},
        {0.5f, 5, false, "0.5"},
        {0.5f, 5, true, "0.5000"},
        {1.5f, 5, false, "1.5"},
        {1.5f, 5, true, "1.50000"},
        {5.0f, 5, false, "5"}, // "%3.5g" pads to "  5"; spaces are removed
        {12345.6f, 5, false, "12346"},
        {12345.6f, 5, true, "12345.59961"},
        {99999.9f, 5, false, "1e+05"},
        {99999.9f, 5, true, "99999.89844"},
        {-99999.9f, 5, false, "-1e+05"},
        {123456.0f, 5, false, ">>"},
        {-100000.0f, 5, false, "<<"},
        {1.5f, 0, false, "1.5"},
        {1.5f, 7, true, "1.50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " mode " << c.mode << " fixed " << c.fixed);
        // Starts with other content, so a branch that failed to write its result would leave
        // "previous" behind.
        TStr s("previous");
        s.SetNumber(c.value, c.mode, c.fixed);
        expectLayout(s, c.expected);
    }
}

TEST(TStr, ReplaceText) {
    struct ReplaceCase {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    };
    // Matches are taken from the left and do not overlap: in "aaa" the first two letters become
    // "b" and the last one stays, giving "ba".
    const ReplaceCase cases[] = {
        {"a\nb\n", "\n", "\r\n", "a\r\nb\r\n"}, // each line end converted once
        {"a-b-c", "-", "", "abc"},
        {"aXa", "a", "aa", "aaXaa"}, // the replacement is not searched again
        {"aaa", "aa", "b", "ba"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"}, // an empty find changes nothing
        {"abc", "abc", "", ""},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStr s(c.text);
        ReplaceText(s, TStr(c.find), TStr(c.replacement));
        expectLayout(s, c.expected);
    }
    // Many occurrences in a long text.
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "ab";
    TStr big(many.c_str());
    // 100000 matches, each making the text one character longer, from 200000 to 300000 in all.
    ReplaceText(big, TStr("b"), TStr("cd"));
    std::string expected;
    for (int i = 0; i < 100000; ++i)
        expected += "acd";
    EXPECT_EQ(text(big), expected);
    // The text as its own find.
    TStr self("xyz");
    // Text and find are the same object, so the find must still be readable while the text is
    // being replaced.
    ReplaceText(self, self, TStr("<$>"));
    expectLayout(self, "<$>");
}

TEST(TStr, StringTableEntries) {
    // An unsigned argument picks the constructor that loads a string table entry; a plain int
    // would give a note name instead.
    expectLayout(TStr(20015u),
                 "Too many wires connnected to one output!\nYou can create new branches by inserting "
                 "neutral modules like Merge (for event wires) or Add with 0 (for audio wires).");
    const std::string overload =
        "Processor Overload!  Audio processing has been stopped!\nThe program cannot reduce the number of "
        "voices "
        "further and your\ncomputer cannot generate this number of voices at the given\nsample rate. Please "
        "reduce "
        "the sample rate or the complexity\nof the ensemble and restart audio processing.";
    // Guards the premise of the test: the entry has to be longer than 256 characters for the load
    // to prove that long entries arrive whole.
    ASSERT_GT(overload.size(), 256u);
    TStr s;
    EXPECT_TRUE(s.LoadString(20007));
    expectLayout(s, overload);
    // The return value does not tell whether an entry exists; only the empty text does. The long
    // text loaded before must be gone.
    EXPECT_TRUE(s.LoadString(1)); // no such entry: empty, still true
    expectLayout(s, "");
    expectLayout(TStr(19999u), "");
}

} // namespace
