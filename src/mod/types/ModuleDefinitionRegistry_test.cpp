/*
 * Checks the registry's lookup and its refusals on a small registry with three definitions of its
 * own, then spot-checks the program's registry. The small one covers the lowest and highest type
 * id of the table and one between, so that both ends of the range are exercised.
 */
#include "GIOPModuleDefinition.h"
#include "ModuleDefinitionRegistry.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace {

class Plain : public ModuleDefinition {
public:
    using ModuleDefinition::ModuleDefinition;
};

// A registry that holds a few definitions, entered as the program's registry enters its own.
class SmallRegistry : public ModuleDefinitionRegistry {
public:
    // The members are built after the base but before this body, so their type ids are readable
    // when Enter asks for them.
    SmallRegistry() : ModuleDefinitionRegistry(Empty{}) {
        Enter(mMacro);
        Enter(mAdder);
        Enter(mSpreader);
    }
    // Makes the protected Enter callable from a test.
    void EnterAgain(const ModuleDefinition& definition) { Enter(definition); }

    Plain mMacro{MT_Macro};
    GIOPModuleDefinition mAdder{MT_Adder};
    Plain mSpreader{MT_VoiceSpreader};
};

TEST(ModuleDefinitionRegistry, FindsWhatItHoldsByTypeId) {
    const SmallRegistry registry;
    EXPECT_EQ(registry.GetDefinition(4), &registry.mMacro);
    EXPECT_EQ(registry.GetDefinition(110), &registry.mAdder);
    EXPECT_EQ(registry.GetDefinition(520), &registry.mSpreader);
    // Neighbours of the three entered ids catch an index that is off by one; the INT limits catch
    // a missing range test.
    for (int id : {INT_MIN, -1, 0, 3, 5, 7, 100, 109, 111, 519, 521, 523, INT_MAX})
        EXPECT_EQ(registry.GetDefinition(id), nullptr) << id;
}

TEST(ModuleDefinitionRegistry, EnterRefusesDuplicatesAndIdsOutsideTheTable) {
    SmallRegistry registry;
    const Plain again(MT_Adder);
    EXPECT_THROW(registry.EnterAgain(again), std::logic_error);
    // The refused duplicate must not have displaced the first definition.
    EXPECT_EQ(registry.GetDefinition(110), &registry.mAdder);
    const Plain beyond(MT_Switch2x2);
    EXPECT_THROW(registry.EnterAgain(beyond), std::logic_error);
    EXPECT_EQ(registry.GetDefinition(MT_Switch2x2), nullptr);
}

TEST(ModuleDefinitionRegistry, ProgramRegistry) {
    const ModuleDefinitionRegistry& registry = ModuleDefinitionRegistry::Get();
    EXPECT_EQ(&registry, &ModuleDefinitionRegistry::Get());
    // Ids without a type, and types that never have a definition.
    for (int id : {INT_MIN, -1, 3, 7, int{MT_Constant}, 521, int{MT_Switch2x2}, INT_MAX})
        EXPECT_EQ(registry.GetDefinition(id), nullptr) << id;
}

} // namespace
