#include "TEnsemble.h"

#include "AkaiLibraryInterface.h"

#include <gtest/gtest.h>

#include <memory>

// The Akai library object is shared by every ensemble of the program (the batch conversion makes a
// second one): destroying one ensemble leaves it to the others, and the import's state to each.
TEST(TEnsembleAkai, DestroyingOneEnsembleLeavesTheAkaiLibraryToTheOthers) {
    auto first = std::make_unique<TEnsemble>();
    int count = -1;
    ASSERT_EQ(ALGetNumDevices(&count), kALOk);
    auto second = std::make_unique<TEnsemble>();
    second->GetAkaiSlot()->partition = 3;
    second.reset();
    EXPECT_EQ(ALGetNumDevices(&count), kALOk);
    EXPECT_EQ(ALCheckDevice(), kALNoDrive);
    EXPECT_EQ(first->GetAkaiSlot()->partition, 0);
    EXPECT_EQ(first->GetAkaiSlot()->device, nullptr);
}
