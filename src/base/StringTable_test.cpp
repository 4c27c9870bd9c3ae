/*
 * Checks both loading functions against real entries of the program's string table, so the texts
 * written here must match entries 20040, 20007 and 20012 exactly. LoadStringIfExists is tested for
 * cutting and for leaving memory beyond the buffer alone, LoadResString for returning entries
 * whole whatever their length.
 */
#include "StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kTooManyModules[] = "Too many modules. Maximum per Macro: $1.";
const std::string kOverload = "Processor Overload!  Audio processing has been stopped!\nThe program cannot "
                              "reduce the number of voices further "
                              "and your\ncomputer cannot generate this number of voices at the given\nsample "
                              "rate. Please reduce the sample "
                              "rate or the complexity\nof the ensemble and restart audio processing.";

TEST(StringTable, LoadStringIfExistsCutsToTheBuffer) {
    const int length = static_cast<int>(std::strlen(kTooManyModules));
    struct Case {
        int size;
        int copied;
    };
    // The sizes close in on the limit: length + 1 just holds text and terminator, length loses the
    // last character, and 1 leaves room for the terminator alone.
    for (Case c : {Case{256, length}, Case{length + 1, length}, Case{length, length - 1}, Case{10, 9},
                   Case{2, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.size);
        char buffer[300];
        // The array is larger than the largest size tried, so buffer[c.size] is a valid element
        // that must still hold its '#'.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(LoadStringIfExists(20040, buffer, c.size), c.copied);
        EXPECT_EQ(std::string(buffer), std::string(kTooManyModules, static_cast<size_t>(c.copied)));
        EXPECT_EQ(buffer[c.size], '#'); // nothing written past the buffer
    }
    // With size 0 there is no room even for a terminator, so the old content has to survive.
    char buffer[16] = "unchanged";
    EXPECT_EQ(LoadStringIfExists(20040, buffer, 0), 0);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(LoadStringIfExists(20040, nullptr, 16), 0);
}

TEST(StringTable, MissingEntriesGiveNothing) {
    // 20041 lies in the block of existing entries, 5 and 65535 in blocks that do not exist.
    for (unsigned id : {20041u, 20016u, 5u, 65535u}) {
        SCOPED_TRACE(id);
        char buffer[32] = "old";
        EXPECT_EQ(LoadStringIfExists(id, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
        // The old text shows that a missing entry empties the string instead of leaving it as it
        // was.
        std::string out = "old";
        EXPECT_FALSE(LoadResString(out, id));
        EXPECT_EQ(out, "");
    }
}

TEST(StringTable, LoadResStringTakesLongEntriesWhole) {
    ASSERT_GT(kOverload.size(), 256u); // needs a second, larger buffer
    std::string out;
    EXPECT_TRUE(LoadResString(out, 20007));
    EXPECT_EQ(out, kOverload);
    // The same string is used again after a longer text, which would show any remainder left
    // behind.
    EXPECT_TRUE(LoadResString(out, 20040));
    EXPECT_EQ(out, kTooManyModules);
    // An entry whose text ends in a double quote (written "" in the resource script).
    EXPECT_TRUE(LoadResString(out, 20012));
    EXPECT_EQ(out, "There are already $1 controls using $2 as remote source.\nSo for the module $3 remote is "
                   "de-activated.\"");
}

} // namespace
