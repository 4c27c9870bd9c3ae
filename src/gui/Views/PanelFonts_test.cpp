// The panel font references over the form library's font manager: acquired once in table order,
// released with their ids kept.
#include "PanelFonts.h"

#include "KglTestResources_test.h"

#include <gtest/gtest.h>

namespace {

// The use count the font manager keeps for the id (0 without an entry).
int32_t Uses(kgltest::MemoryResources& resources, int32_t id) {
    const auto* entry = resources.getFontManager()->findEntry(id);
    return entry != nullptr ? entry->useCount : 0;
}

TEST(PanelFonts, EachFontIsAcquiredOnceAndReleasedWithItsIdKept) {
    kgltest::MemoryResources resources;
    ASSERT_TRUE(resources.open(0, 0));

    // Without the font manager the ids are taken, nothing is acquired.
    IFnt::AcquireAll(nullptr);
    for (int n = 0; n < IFnt::kCount; ++n) {
        EXPECT_EQ(IFnt::At(n).getId(), IFnt::kIds[static_cast<size_t>(n)]) << n;
        EXPECT_EQ(Uses(resources, IFnt::kIds[static_cast<size_t>(n)]), 0) << n;
    }
    // Twice with the manager: one use each.
    IFnt::AcquireAll(&resources);
    IFnt::AcquireAll(&resources);
    EXPECT_EQ(resources.getFontManager()->getEntryCount(), static_cast<size_t>(IFnt::kCount));
    for (int32_t id : IFnt::kIds)
        EXPECT_EQ(Uses(resources, id), 1) << id;

    IFnt::ReleaseAll(&resources);
    for (int n = 0; n < IFnt::kCount; ++n) {
        EXPECT_EQ(Uses(resources, IFnt::kIds[static_cast<size_t>(n)]), 0) << n;
        EXPECT_EQ(IFnt::At(n).getId(), IFnt::kIds[static_cast<size_t>(n)]) << n;
    }
    // After the release they are acquired again.
    IFnt::AcquireAll(&resources);
    EXPECT_EQ(Uses(resources, 15), 1);
    IFnt::ReleaseAll(&resources);
    resources.close();
}

} // namespace
