// The function pages' rules: the page that fits each module type, the Sync Clock's menus, the
// voice assign switches and the info field's looks.
#include "FunctionPageRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace function_page_rules_test {

using namespace tessorn::gui;

TEST(FunctionPageRulesTest, EachTypeGetsItsPage) {
    struct Case {
        int32_t typeId;
        bool root;
        bool audio;
        int32_t form;
    };
    const Case cases[] = {
        // The ensemble's top module and an instrument share type 9.
        {9, true, false, 141},
        {9, false, false, 40},
        {9, false, true, 40},
        // A Single Delay by its signal; the other delays do not look at it.
        {340, false, true, 48},
        {340, false, false, 59},
        {341, false, false, 48},
        {344, false, true, 137},
        // A Fader and a Knob (type 21 in this model, sharing the Fader's record) share a page.
        {20, false, false, 39},
        {21, false, false, 39},
        {35, false, false, 65},
        // Oscillators and filters have no page of their own.
        {183, false, true, 6},
        {303, false, true, 6},
        // The ends of the table and what lies beyond.
        {4, false, false, 52},
        {464, false, false, 79},
        {3, false, false, 6},
        {465, false, false, 6},
        {0, false, false, 6},
        {-1, false, false, 6},
        {INT_MIN, false, false, 6},
        {INT_MAX, false, false, 6},
        // A few of each group.
        {5, false, false, 53},
        {458, false, false, 53},
        {11, false, false, 139},
        {462, false, false, 139},
        {13, false, false, 131},
        {14, false, false, 150},
        {12, false, false, 78},
        {22, false, false, 46},
        {27, false, false, 50},
        {31, false, false, 51},
        {50, false, false, 145},
        {51, false, false, 74},
        {61, false, false, 71},
        {54, false, false, 76},
        {60, false, false, 73},
        {63, false, false, 72},
        {80, false, false, 67},
        {82, false, false, 66},
        {85, false, false, 68},
        {89, false, false, 75},
        {100, false, false, 47},
        {417, false, false, 148},
        {161, false, false, 112},
        {240, false, false, 77},
        {413, false, false, 162},
        {453, false, false, 58},
        {461, false, false, 153},
        {421, false, false, 45},
        {226, false, false, 106},
        {222, false, false, 105},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunctionPageFormFor(c.typeId, c.root, c.audio), c.form)
            << "type " << c.typeId << " root " << c.root << " audio " << c.audio;
}

TEST(FunctionPageRulesTest, SyncItemsMapToTicksBothWays) {
    struct Case {
        int32_t item;
        const char* text;
        int32_t ticks;
    };
    const Case cases[] = {{0, "4/1", 384}, {4, "1/4", 24},  {7, "1/32", 3},
                          {8, "1/1T", 64}, {11, "1/8T", 8}, {13, "1/32T", 2}};
    for (const Case& c : cases) {
        EXPECT_STREQ(SyncItemText(c.item), c.text);
        EXPECT_EQ(SyncItemTicks(c.item), c.ticks) << c.item;
        EXPECT_EQ(SyncItemOfTicks(c.ticks), c.item) << c.ticks;
    }
    // Every item's ticks lead back to it: no two items share a tick count.
    for (int32_t item = 0; item < kSyncItemCount; ++item)
        EXPECT_EQ(SyncItemOfTicks(SyncItemTicks(item)), item);
    // Outside the menu: 0 ticks; ticks no item has (5, 0, negative): item 0 ("4/1").
    for (int32_t item : {-1, 14, INT_MIN, INT_MAX}) {
        EXPECT_EQ(SyncItemTicks(item), 0) << item;
        EXPECT_STREQ(SyncItemText(item), "");
    }
    for (int32_t ticks : {5, 0, -24, INT_MAX})
        EXPECT_EQ(SyncItemOfTicks(ticks), 0) << ticks;
}

TEST(FunctionPageRulesTest, VoiceAssignSwitchesAndModes) {
    struct Case {
        int32_t controlId;
        int32_t mode;
    };
    // "Nearest" is mode 4, not 3.
    for (const Case c : {Case{35, 0}, Case{38, 1}, Case{33, 2}, Case{31, 4}}) {
        EXPECT_EQ(VoiceAssignModeOfSwitch(c.controlId), c.mode) << c.controlId;
        EXPECT_EQ(VoiceAssignSwitchOfMode(c.mode), c.controlId) << c.mode;
    }
    for (int32_t id : {0, 32, 34, 36, 12})
        EXPECT_EQ(VoiceAssignModeOfSwitch(id), -1) << id;
    for (int32_t mode : {3, 5, -1})
        EXPECT_EQ(VoiceAssignSwitchOfMode(mode), 0) << mode;
}

// The two looks differ in font and ground, so a switch between them shows.
TEST(FunctionPageRulesTest, InfoFieldLooks) {
    const InfoFieldLook readOnly = InfoFieldLookFor(true);
    const InfoFieldLook editable = InfoFieldLookFor(false);
    EXPECT_TRUE(readOnly.readOnly);
    EXPECT_FALSE(editable.readOnly);
    EXPECT_EQ(readOnly.font, 4);
    EXPECT_NE(readOnly.font, editable.font);
    EXPECT_NE(readOnly.background, editable.background);
    EXPECT_EQ(readOnly.background >> 24, 0xffu);
    EXPECT_EQ(editable.background >> 24, 0xffu);
}

} // namespace function_page_rules_test
