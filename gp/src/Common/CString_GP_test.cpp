/*
 * Runs compareText over a table of text pairs and checks exact results, not just signs.
 */
#include "Common/CString_GP.h"

#include <gtest/gtest.h>

namespace {

struct CompareCase {
    const char* a;
    const char* b;
    bool caseSensitive;
    // Rows that ignore case expect a character difference, such as 'C' - 'D' = -1; case-sensitive
    // rows expect -1, 0 or 1.
    int expected;
};

TEST(CompareText, Table) {
    const CompareCase cases[] = {
        {"abc", "ABD", false, 'C' - 'D'}, {"abc", "ABC", false, 0},
        {"abc", "ABC", true, 1},          {"ABC", "abc", true, -1},
        {"abc", "abc", true, 0},          {"ab", "abc", true, -1},
        {"abc", "ab", false, 'C'},        {"", "", false, 0},
        {"\xe9", "a", true, 1}, // bytes compare as unsigned
    };
    for (const auto& c : cases)
        EXPECT_EQ(QX::GP::compareText(c.a, c.b, c.caseSensitive), c.expected)
            << c.a << " vs " << c.b << " case " << c.caseSensitive;
}

} // namespace
