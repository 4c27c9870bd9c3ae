/*
 * Checks the port definitions alone and then collected in a block list. The definitions point at
 * records declared in each test, so a record must stay alive while a definition on it is asked.
 * The list tests follow a block from empty, through adding and replacing, to indexes outside it.
 */
#include "PBlockDefinition.h"
#include "PDefinition.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(PDefinition, ReadsKindAndEventIdFromTheRecordWhenAsked) {
    TInPortData in{"In", 0, 0, 0, 0.0f, "", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, ""};
    TOutPortData out{"Out", 0, 0, 0, 0, ""};
    const IPDefinition input(&in, true, true);
    const OPDefinition output(&out, false, false);
    const IPDefinition copied = input; // a copy in a list points at the same record
    // The record is completed after the definitions were made, as start-up code may do.
    in.kind = 3;
    in.slot = 10256;
    out.kind = 2;
    out.slot = 7;
    EXPECT_EQ(input.GetKind(), 3);
    EXPECT_EQ(input.GetEventId(), 10256);
    EXPECT_EQ(copied.GetEventId(), 10256);
    EXPECT_EQ(input.GetPortRecord(), &in);
    EXPECT_EQ(output.GetKind(), 2);
    EXPECT_EQ(output.GetEventId(), 7);
    EXPECT_EQ(output.GetPortRecord(), &out);
}

TEST(PDefinition, Flags) {
    static const TInPortData in{"", 0, 0, 0, 0.0f, "", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, ""};
    struct Case {
        bool variable, follows;
    };
    // The pair "not variable, but follows the module" is left out, since the second flag has a
    // meaning only for a variable port.
    for (const Case c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
        const IPDefinition d(&in, c.variable, c.follows);
        EXPECT_EQ(d.IsVariable(), c.variable);
        EXPECT_EQ(d.FollowsModuleKind(), c.follows);
    }
}

TEST(PDefinition, RecordIsRequired) {
    EXPECT_THROW(IPDefinition(nullptr, false, false), std::invalid_argument);
    EXPECT_THROW(OPDefinition(nullptr, false, false), std::invalid_argument);
}

TEST(PBlockDefinition, ListAndRangeChecks) {
    static const TInPortData a{"a", 0, 0, 1, 0.0f, "", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, ""};
    static const TInPortData b{"b", 0, 2, 2, 0.0f, "", 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, ""};
    IPBlockDefinition block;
    EXPECT_EQ(block.Count(), 0);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(block.GetFirstIndex(), 0);
    block.Add(IPDefinition(&a, false, false));
    block.Add(IPDefinition(&a, true, true));
    // Replacing swaps the whole definition, pointer and flags: entry 0 goes from fixed on a to
    // variable on b, while entry 1 stays on a.
    block.Replace(0, IPDefinition(&b, true, false));
    block.SetFirstIndex(3);
    EXPECT_EQ(block.Count(), 2);
    EXPECT_EQ(block.GetFirstIndex(), 3);
    EXPECT_EQ(block.At(0).GetPortRecord(), &b);
    EXPECT_TRUE(block.At(0).IsVariable());
    EXPECT_EQ(block.At(1).GetPortRecord(), &a);
    // Two entries make 0 and 1 the valid indexes, so 2 is the first one past the end. The negative
    // index is caught before the cast to an unsigned size.
    for (int bad : {-1, 2, 100}) {
        try {
            block.At(bad);
            ADD_FAILURE() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "invalid vector<T> subscript");
        }
    }
    // Replace has its own check here because it relies on At to throw before it assigns.
    EXPECT_THROW(block.Replace(2, IPDefinition(&a, false, false)), std::out_of_range);
}

} // namespace
