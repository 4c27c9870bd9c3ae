// The naming rules of an Akai import and its zone filter, on tables of names and ranges.
#include "Akai2Map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace akai2maptest {

// The zone starts zero-filled and at most kALNameSize - 1 characters are copied, so the name keeps
// its closing zero even when it is cut. The velocities are narrowed to a byte; the tests here pass
// 0 to 127.
ALZone FilterZone(const char* name, int low, int high) {
    ALZone zone{};
    std::strncpy(zone.sampleName, name, kALNameSize - 1);
    zone.lowVelocity = static_cast<uint8_t>(low);
    zone.highVelocity = static_cast<uint8_t>(high);
    return zone;
}

// Counted from 0, "PIANO C3  -L" has its hyphen at index 10 and its letter at 11. With one space
// fewer before it, as in "PIANO C3 - L", the hyphen sits at index 9 and the name is no channel,
// although it still ends in L. A null pointer must be answered with kNoChannel too.
TEST(Akai2Map, ChannelNamesNeedTheMarkAtPositionTen) {
    const struct {
        const char* name;
        int channel;
    } cases[] = {
        {"PIANO C3  -L", Akai2Map::kLeftChannel}, {"PIANO C3  -R", Akai2Map::kRightChannel},
        {"PIANO C3  -X", Akai2Map::kNoChannel},   {"PIANO C3 - L", Akai2Map::kNoChannel},
        {"BASS-L", Akai2Map::kNoChannel}, // too short: imports as mono
        {"PIANO C3  -", Akai2Map::kNoChannel},    {"", Akai2Map::kNoChannel},
        {nullptr, Akai2Map::kNoChannel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Akai2Map::IsStereoChannelName(c.name), c.channel)
            << (c.name != nullptr ? c.name : "(null)");
}

// Both names need a channel mark and the same first ten characters, in either order. A left
// channel even pairs with itself, so the rule does not ask for opposite sides. C3 against C4
// differs at index 7 and fails.
TEST(Akai2Map, PairsShareTheirFirstTenCharacters) {
    const struct {
        const char* first;
        const char* second;
        bool pair;
    } cases[] = {
        {"PIANO C3  -L", "PIANO C3  -R", true},  {"PIANO C3  -R", "PIANO C3  -L", true},
        {"PIANO C3  -L", "PIANO C3  -L", true},  {"PIANO C3  -L", "PIANO C4  -R", false},
        {"PIANO C3  -L", "PIANO C3  -X", false}, {"BASS-L", "BASS-R", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Akai2Map::IsStereoPair(c.first, c.second), c.pair) << c.first << " / " << c.second;
}

// Each refused character, the space included, turns into one underscore, so nothing shifts. Names
// made of dots alone collapse to a single "_", since "." and ".." mean folders; "../" becomes
// ".._", which is no longer only dots and keeps them.
TEST(Akai2Map, FileNamesKeepOnlyWhatAFolderHolds) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"PNO C3", "PNO_C3"},
        {"PNO C3/1", "PNO_C3_1"},
        {"A*B:C<D>E?F\\G|H", "A_B_C_D_E_F_G_H"},
        {"KICK-01.X", "KICK-01.X"},
        {"", "_"},
        {".", "_"},
        {"..", "_"},
        {"...", "_"},
        {"../", ".._"},
    };
    for (const auto& c : cases) {
        // MakeFileName changes its argument in place, so it works on a copy and c.in stays intact
        // for the failure text.
        std::string text = c.in;
        Akai2Map::MakeFileName(text);
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
    }
}

// The name test depends on the fifth constructor argument alone. The values 5 and -1 accept no
// name instead of falling back to all names.
TEST(TSampleFilter, NameFiltersByChannel) {
    const char* left = "STRINGS   -L";
    const char* right = "STRINGS   -R";
    const char* plain = "STRINGS";
    const struct {
        int32_t filter;
        bool left, right, plain;
    } cases[] = {
        {TSampleFilter::kAllNames, true, true, true},
        {TSampleFilter::kLeftChannels, true, false, false},
        {TSampleFilter::kRightChannels, false, true, false},
        {TSampleFilter::kNoChannelNames, false, false, true},
        {TSampleFilter::kChannelNames, true, true, false},
        {5, false, false, false},
        {-1, false, false, false},
    };
    for (const auto& c : cases) {
        const TSampleFilter filter(0, 127, 0, 127, c.filter);
        EXPECT_EQ(filter.AcceptsName(left), c.left) << c.filter;
        EXPECT_EQ(filter.AcceptsName(right), c.right) << c.filter;
        EXPECT_EQ(filter.AcceptsName(plain), c.plain) << c.filter;
    }
}

// A zone passes when its velocities and its keygroup's keys each share at least one value with the
// filter's ranges. The limits are inclusive: 59..60 touches the end of zone 0 and the start of
// zone 1, and key 48 alone still meets 36..48.
TEST(TSampleFilter, ZonesAndKeygroupsMeetTheRanges) {
    ALKeyGroup keygroup{};
    keygroup.lowKey = 36;
    keygroup.highKey = 48;
    keygroup.zoneCount = 2;
    keygroup.zones[0] = FilterZone("LOW", 0, 59);
    keygroup.zones[1] = FilterZone("HIGH", 60, 127);
    // This zone has the widest range but lies past zoneCount, so its refusal can come from the
    // count alone.
    keygroup.zones[2] = FilterZone("UNUSED", 0, 127);
    const struct {
        int32_t minVelocity, maxVelocity, minKey, maxKey;
        bool zone0, zone1, zone2;
    } cases[] = {
        {0, 127, 0, 127, true, true, false}, // zone 2 lies beyond the zone count
        {60, 127, 0, 127, false, true, false},
        {0, 59, 0, 127, true, false, false},
        {59, 60, 0, 127, true, true, false},
        {0, 127, 50, 127, false, false, false}, // keys 36 to 48 lie below 50
        {0, 127, 48, 48, true, true, false},
        {0, 127, 0, 35, false, false, false},
    };
    for (const auto& c : cases) {
        const TSampleFilter filter(c.minVelocity, c.maxVelocity, c.minKey, c.maxKey, 0);
        EXPECT_EQ(filter.AcceptsKeyGroupZone(keygroup, 0), c.zone0) << c.minVelocity << ".." << c.maxVelocity;
        EXPECT_EQ(filter.AcceptsKeyGroupZone(keygroup, 1), c.zone1) << c.minVelocity << ".." << c.maxVelocity;
        EXPECT_EQ(filter.AcceptsKeyGroupZone(keygroup, 2), c.zone2);
    }
    // The widest filter, so the refusals below come from the zone index and not from a range.
    const TSampleFilter all(0, 127, 0, 127, 0);
    EXPECT_FALSE(all.AcceptsKeyGroupZone(keygroup, -1));
    keygroup.zoneCount = 9; // a count from a damaged record never reaches past the four zones
    EXPECT_FALSE(all.AcceptsKeyGroupZone(keygroup, 4));
}

} // namespace akai2maptest
