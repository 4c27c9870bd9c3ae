// Tinted resource pictures: the pixels of the two-colour tint, sharing by resource id and colours,
// re-tinting for a lone client, leaving and releasing, resources that do not load, and the
// instrument that lets its pictures go when it is destroyed.
#include "ModTestSupport_test.h"
#include "SharedBmp.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace modtest;

namespace tintedbmptest {

// The resource pictures the fake reader serves: 3 x 1 pixels whose channels depend on the id, the
// middle one transparent. Ids 900 to 999 do not exist.
struct Resources {
    // A log of all reads, failed ones included. Its length shows whether a request was served from
    // a record or went to the reader again. It is static, so SetUp has to clear it.
    static inline std::vector<std::pair<int32_t, std::string>> loads;

    // Channels differ so that a mix-up shows. For id 96 (0x60) the left pixel is 0xff1060ff and
    // the right one 0xffc86040; only the low byte of the id counts.
    static uint32_t Pixel(int32_t id, int32_t x) {
        if (x == 1) return 0x00405060u; // transparent: never tinted
        const uint32_t red = x == 0 ? 0x10u : 0xc8u;
        return 0xff000000u | red << 16 | static_cast<uint32_t>(id & 0xff) << 8 | (x == 0 ? 0xffu : 0x40u);
    }
    static bool Read(IBmp& picture, int32_t id, const char* typeName) {
        // Logged before the id is looked at, so a missing resource leaves an entry too.
        loads.emplace_back(id, typeName);
        if (id >= 900 && id < 1000) return false;
        if (!picture.create(3, 1)) return false;
        for (int32_t x = 0; x < 3; ++x)
            picture.setPixel(x, 0, Pixel(id, x));
        picture.setTransparent(true);
        return true;
    }
};

// Channel c: min(255, red + (green x c of colour 1 + blue x c of colour 2) / 255), alpha kept.
uint32_t Tinted(uint32_t pixel, uint32_t colour1, uint32_t colour2) {
    // The channels of the source pixel are weights: red adds white, green adds colour 1 and blue
    // adds colour 2.
    const uint32_t red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
    uint32_t out = pixel & 0xff000000u;
    // The shifts 0, 8 and 16 build blue, green and red. For 0x80102040 with black and 0xff0000ff,
    // blue is 16 + 64 x 255 / 255 = 80 (0x50), while green and red stay at 16, which gives
    // 0x80101050.
    for (int shift = 0; shift <= 16; shift += 8) {
        // The sum is divided once. Dividing both products separately would drop two remainders and
        // could come out one lower.
        const uint32_t value =
            red + (green * ((colour1 >> shift) & 0xff) + blue * ((colour2 >> shift) & 0xff)) / 255;
        // Without the limit a value above 255 would spill into the next channel.
        out |= std::min<uint32_t>(value, 255) << shift;
    }
    return out;
}

// Puts the fake reader in place of the current one for the length of a test. Clients are plain
// addresses that do not sign off by themselves, so TearDown clears the records instead of
// expecting none.
class TintedBmpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TBmpManager::TintedRecords().empty());
        previous = TBmpManager::SetResourceReader(&Resources::Read);
        Resources::loads.clear();
    }
    void TearDown() override {
        TBmpManager::Clear();
        TBmpManager::SetResourceReader(previous);
    }
    // Finds the record that owns a picture, or null when none does.
    static const TintedBmp* RecordOf(const IBmp* picture) {
        for (const auto& record : TBmpManager::TintedRecords())
            if (record->mpPicture.get() == picture) return record.get();
        return nullptr;
    }
    // Expects the tint of the resource's own pixels. A picture tinted on top of an earlier tint
    // would not match.
    static void ExpectTinted(const IBmp* picture, int32_t id, uint32_t colour1, uint32_t colour2) {
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->GetWidth(), 3);
        EXPECT_EQ(picture->getPixel(0, 0), Tinted(Resources::Pixel(id, 0), colour1, colour2));
        EXPECT_EQ(picture->getPixel(1, 0), Resources::Pixel(id, 1)) << "transparent pixels keep their colour";
        EXPECT_EQ(picture->getPixel(2, 0), Tinted(Resources::Pixel(id, 2), colour1, colour2));
    }

    TBmpManager::ResourceReader previous = nullptr;
    // Only their addresses are used, to tell one client from another.
    int a = 0, b = 0, c = 0; // three clients
};

TEST_F(TintedBmpTest, PixelsMixWhiteAndBothColoursByTheirChannels) {
    struct Case {
        int32_t id;
        uint32_t colour1, colour2;
    };
    // For id 0xff and two white colours the left pixel comes to 16 + 510 = 526 in each channel and
    // is held at 255.
    const Case cases[] = {
        {96, 0xff336699u, 0xffcc8800u},
        {97, 0x00ffffffu, 0xff000000u},   // colour 1's alpha plays no part
        {0xff, 0xffffffffu, 0xffffffffu}, // saturates at 255
        {12, 0xff000000u, 0xff000000u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        IBmp* picture = TBmpManager::GetTintedPicture(k.id, &a, k.colour1, k.colour2);
        ExpectTinted(picture, k.id, k.colour1, k.colour2);
        TBmpManager::ReleaseTintedPictures(&a);
    }
    // Two values worked out by hand, so that the helper is not just compared with the code it
    // checks.
    EXPECT_EQ(Tinted(0xff10ffffu, 0xffffffffu, 0xffffffffu), 0xffffffffu);
    EXPECT_EQ(Tinted(0x80102040u, 0xff000000u, 0xff0000ffu), 0x80101050u);
}

TEST_F(TintedBmpTest, ClientsShareARecordByIdAndBothColours) {
    IBmp* first = TBmpManager::GetTintedPicture(96, &a, 0xff112233u, 0xff445566u);
    EXPECT_EQ(TBmpManager::GetTintedPicture(96, &b, 0xff112233u, 0xff445566u), first);
    EXPECT_EQ(TBmpManager::GetTintedPicture(96, &b, 0xff112233u, 0xff445566u), first)
        << "a client is listed once";
    ASSERT_EQ(TBmpManager::TintedRecords().size(), 1u);
    EXPECT_EQ(RecordOf(first)->GetClientCount(), 2);
    // The later requests were answered from the record, without reading the resource.
    EXPECT_EQ(Resources::loads.size(), 1u);

    // Another id, or a colour that differs in one byte, is another picture.
    IBmp* other = TBmpManager::GetTintedPicture(97, &c, 0xff112233u, 0xff445566u);
    // The alpha of a colour has no effect on the pixels, yet it is part of the key: this picture
    // looks like the first but has its own record.
    IBmp* alpha = TBmpManager::GetTintedPicture(96, &c, 0xff112233u, 0xfe445566u);
    EXPECT_NE(other, first);
    EXPECT_NE(alpha, first);
    EXPECT_NE(alpha, other);
    EXPECT_EQ(TBmpManager::TintedRecords().size(), 3u);
    EXPECT_EQ(RecordOf(alpha)->mColour2, 0xfe445566u);
}

TEST_F(TintedBmpTest, ALoneClientIsTintedAgainInPlaceAndASharingOneMovesToANewRecord) {
    IBmp* lone = TBmpManager::GetTintedPicture(98, &a, 0xff000000u, 0xff000000u);
    // a is the record's one client, so nobody else sees the change and the same picture can take
    // the new colours.
    EXPECT_EQ(TBmpManager::GetTintedPicture(98, &a, 0xff808080u, 0xff0000ffu), lone);
    ASSERT_EQ(TBmpManager::TintedRecords().size(), 1u);
    EXPECT_EQ(RecordOf(lone)->mColour1, 0xff808080u);
    ExpectTinted(lone, 98, 0xff808080u, 0xff0000ffu);

    EXPECT_EQ(TBmpManager::GetTintedPicture(98, &b, 0xff808080u, 0xff0000ffu), lone);
    // a still shows this picture, so b must not recolour it; b leaves the record and gets a new
    // one.
    IBmp* moved = TBmpManager::GetTintedPicture(98, &b, 0xff00ff00u, 0xff0000ffu);
    EXPECT_NE(moved, lone);
    ASSERT_EQ(TBmpManager::TintedRecords().size(), 2u);
    EXPECT_EQ(RecordOf(lone)->GetClientCount(), 1);
    EXPECT_FALSE(RecordOf(lone)->HasClient(&b));
    ExpectTinted(lone, 98, 0xff808080u, 0xff0000ffu);
    ExpectTinted(moved, 98, 0xff00ff00u, 0xff0000ffu);
}

TEST_F(TintedBmpTest, ReleasedClientsLeaveEveryRecordAndEmptyRecordsGo) {
    // After these four requests, 96 is held by a and b, 97 by a alone and 98 by b alone. Releasing
    // a therefore removes the record of 97 and leaves the other two in their order.
    IBmp* shared = TBmpManager::GetTintedPicture(96, &a, 1, 2);
    TBmpManager::GetTintedPicture(96, &b, 1, 2);
    TBmpManager::GetTintedPicture(97, &a, 1, 2);
    IBmp* own = TBmpManager::GetTintedPicture(98, &b, 3, 4);
    TBmpManager::ReleaseTintedPictures(&a);
    ASSERT_EQ(TBmpManager::TintedRecords().size(), 2u);
    EXPECT_EQ(TBmpManager::TintedRecords()[0]->mpPicture.get(), shared);
    EXPECT_EQ(TBmpManager::TintedRecords()[1]->mpPicture.get(), own);
    EXPECT_FALSE(RecordOf(shared)->HasClient(&a));
    TBmpManager::ReleaseTintedPictures(&c); // never a client
    EXPECT_EQ(TBmpManager::TintedRecords().size(), 2u);
    TBmpManager::ReleaseTintedPictures(&b);
    EXPECT_TRUE(TBmpManager::TintedRecords().empty());
}

TEST_F(TintedBmpTest, ResourcesOfBothTypesAndOnesThatDoNotLoad) {
    // The type name passed to the reader depends on the id and changes between these two
    // neighbours.
    TBmpManager::GetTintedPicture(7599, &a, 1, 2);
    TBmpManager::GetTintedPicture(7600, &a, 1, 2);
    ASSERT_EQ(Resources::loads.size(), 2u);
    EXPECT_EQ(Resources::loads[0].second, "PICTURE");
    EXPECT_EQ(Resources::loads[1].second, "TGAX");

    // A missing resource gives no picture and registers nothing, and a lone client whose record
    // cannot be tinted again loses it.
    EXPECT_EQ(TBmpManager::GetTintedPicture(901, &b, 1, 2), nullptr);
    EXPECT_EQ(TBmpManager::TintedRecords().size(), 2u);
    // With no reader set nothing can be loaded. Tinting again starts from the resource, so the
    // changed colours for 7599 cannot be made; its record goes and that of 7600 stays.
    TBmpManager::SetResourceReader(nullptr);
    EXPECT_EQ(TBmpManager::GetTintedPicture(96, &b, 1, 2), nullptr);
    EXPECT_EQ(TBmpManager::GetTintedPicture(7599, &a, 5, 6), nullptr);
    ASSERT_EQ(TBmpManager::TintedRecords().size(), 1u);
    EXPECT_EQ(TBmpManager::TintedRecords()[0]->mResourceId, 7600);
    IBmp loose;
    EXPECT_FALSE(loose.LoadResource(96));
    EXPECT_EQ(loose.GetWidth(), 0);
}

TEST_F(TintedBmpTest, ADestroyedInstrumentLetsItsPicturesGo) {
    {
        // The clients here are instruments. Picture 96 is held by both instruments and a, and 101
        // by the inner instrument alone.
        Tree tree;
        TSModul* inner = tree.Add(MT_Instrument);
        ASSERT_NE(inner->mpInstr, nullptr);
        ASSERT_NE(tree.top->mpInstr, nullptr);
        IBmp* shared = TBmpManager::GetTintedPicture(96, tree.top->mpInstr, 1, 2);
        TBmpManager::GetTintedPicture(96, inner->mpInstr, 1, 2);
        TBmpManager::GetTintedPicture(101, inner->mpInstr, 1, 2);
        TBmpManager::GetTintedPicture(96, &a, 1, 2);
        tree.Remove(inner);
        // The removed module is destroyed here at the latest. Its instrument leaves both records:
        // 101 goes, and 96 keeps the top instrument and a.
        tree.ensemble.ReleasePendingObjects();
        ASSERT_EQ(TBmpManager::TintedRecords().size(), 1u);
        EXPECT_EQ(RecordOf(shared)->GetClientCount(), 2);
    }
    // The end of the block destroyed the tree and with it the top instrument, which leaves a as
    // the last client.
    ASSERT_EQ(TBmpManager::TintedRecords().size(), 1u);
    EXPECT_EQ(TBmpManager::TintedRecords()[0]->mClients, std::vector<const void*>{&a});
}

} // namespace tintedbmptest
