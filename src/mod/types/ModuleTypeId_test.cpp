#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "testdata/ModuleTypeExpected.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>

namespace {

constexpr std::uint32_t kOtherFlags = 0x8000'1235u; // bits the conversion must leave alone

TEST(ConvertTypeId, EveryOldCodeOfBothCategories) {
    for (int i = 0; i < static_cast<int>(std::size(expected::kOldCodesCategory0)); ++i) {
        std::uint32_t flags = kOtherFlags;
        EXPECT_EQ(ConvertTypeId(0, i, flags), expected::kOldCodesCategory0[i]) << "(0, " << i << ")";
        EXPECT_EQ(flags, kOtherFlags) << "(0, " << i << ")";
    }
    for (int i = 0; i < static_cast<int>(std::size(expected::kOldCodesCategory1)); ++i) {
        std::uint32_t flags = kOtherFlags;
        EXPECT_EQ(ConvertTypeId(1, i, flags), expected::kOldCodesCategory1[i]) << "(1, " << i << ")";
        const std::uint32_t want =
            i == expected::kOldCodeFlaggedIndex ? (kOtherFlags | kConvertedForcedMonoBit) : kOtherFlags;
        EXPECT_EQ(flags, want) << "(1, " << i << ")";
    }
}

TEST(ConvertTypeId, EveryConvertedTypeHasTypeData) {
    for (int category : {0, 1}) {
        for (int i = 0; i < 300; ++i) {
            std::uint32_t flags = 0;
            const int id = ConvertTypeId(category, i, flags);
            if (id != MT_None) {
                EXPECT_NE(GetModDat(id), nullptr) << "(" << category << ", " << i << ") gives " << id;
            }
        }
    }
}

TEST(ConvertTypeId, IndexesOutsideTheTablesGiveNoType) {
    struct Case {
        int category;
        int index;
    };
    const Case cases[] = {{0, 252}, {0, -1}, {0, INT_MIN}, {0, INT_MAX}, {0, 1000},
                          {1, 37},  {1, -1}, {1, INT_MIN}, {1, INT_MAX}, {1, -35}};
    for (const auto& c : cases) {
        std::uint32_t flags = kOtherFlags;
        EXPECT_EQ(ConvertTypeId(c.category, c.index, flags), MT_None) << c.category << ", " << c.index;
        EXPECT_EQ(flags, kOtherFlags) << c.category << ", " << c.index;
    }
}

TEST(ConvertTypeId, OtherCategories) {
    const int indexes[] = {INT_MIN, -1, 0, 5, 13, 14, 15, 99, 123, INT_MAX};
    for (int category = -3; category <= 40; ++category) {
        if (category == 0 || category == 1) continue;
        for (int index : indexes) {
            int want = MT_None;
            switch (category) {
            case 4:
            case 5:
            case 6:
            case 9:
            case 11:
            case 12:
                want = category;
                break;
            case 7:
                want = index == 14 ? 523 : 24;
                break;
            case 10:
                want = 522;
                break;
            default:
                break;
            }
            std::uint32_t flags = kOtherFlags;
            EXPECT_EQ(ConvertTypeId(category, index, flags), want) << category << ", " << index;
            EXPECT_EQ(flags, kOtherFlags) << category << ", " << index;
        }
    }
    std::uint32_t flags = 0;
    EXPECT_EQ(ConvertTypeId(INT_MIN, 0, flags), MT_None);
    EXPECT_EQ(ConvertTypeId(INT_MAX, 0, flags), MT_None);
    EXPECT_EQ(flags, 0u);
}

TEST(ConvertTypeId, ForcedMonoGate) {
    std::uint32_t flags = 0;
    EXPECT_EQ(ConvertTypeId(1, 2, flags), MT_Gate);
    EXPECT_EQ(flags, kConvertedForcedMonoBit);
    EXPECT_EQ(kConvertedForcedMonoBit, 0x4000'0000u);
    // Already set: stays set, nothing else changes.
    EXPECT_EQ(ConvertTypeId(1, 2, flags), MT_Gate);
    EXPECT_EQ(flags, kConvertedForcedMonoBit);
    // The other old Gate code is not forced mono.
    flags = 0;
    EXPECT_EQ(ConvertTypeId(1, 6, flags), MT_Gate);
    EXPECT_EQ(flags, 0u);
}

} // namespace
