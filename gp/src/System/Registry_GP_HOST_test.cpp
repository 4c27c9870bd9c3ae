/*
 * Tests the in-memory settings store: refused machine writes, the fallback from user to machine
 * values, and names that ignore case. The registrytest helpers turn an application name and a
 * branch into a full path and reach the tree directly, past the access rules of a store. Because
 * the tree lasts as long as the process, tests have to remove their keys and restore the access
 * flag.
 */
#include "System/Registry_GP.h"
#include "System/Registry_GP_HOST.h"

#include <gtest/gtest.h>

namespace HR = QX::GP::HostRegistry;

namespace {
std::string branchPath(const std::string& application, bool machine) {
    return (machine ? "SOFTWARE\\Orvane\\" : "Software\\Orvane\\") + application;
}
} // namespace

namespace registrytest {

void removeApplication(const std::string& application) {
    // The results are ignored, since either branch may have no key for the application.
    HR::deleteTree(false, branchPath(application, false));
    HR::deleteTree(true, branchPath(application, true));
}

bool createSubKey(const std::string& application, bool machine, const std::string& subPath) {
    return HR::createKey(machine, branchPath(application, machine) + "\\" + subPath);
}

bool subKeyExists(const std::string& application, bool machine, const std::string& subPath) {
    return HR::keyExists(machine, branchPath(application, machine) + "\\" + subPath);
}

bool writeRawBinary(const std::string& application, bool machine, const char* name, const void* data,
                    size_t size) {
    return HR::setRawValue(machine, branchPath(application, machine), name, HR::kBinary, data, size);
}

} // namespace registrytest

namespace {

using QX::GP::Registry;

class HostRegistryWithoutRights : public ::testing::Test {
protected:
    void TearDown() override {
        // The flag is shared by the process, so leaving it false would change the stores of later
        // tests. The removal works either way, as deleteTree does not look at it.
        HR::setMachineBranchWritable(true);
        registrytest::removeApplication(kApplication);
    }
    static constexpr const char* kApplication = "Registry Test Without Rights";
};

TEST_F(HostRegistryWithoutRights, MachineWritesAreRefusedAndTheUserKeyIsUnchanged) {
    {
        // Opened while the branch is writable, which creates the machine key. The second store
        // therefore gets read-only access rather than none.
        auto admin = Registry::createStore(kApplication);
        ASSERT_TRUE(admin->writeInt("Shared", 10, true));
    }
    HR::setMachineBranchWritable(false);
    auto store = Registry::createStore(kApplication);
    EXPECT_FALSE(store->writeInt("Shared", 20, true));
    EXPECT_FALSE(store->writeString("Other", "x", true));
    EXPECT_FALSE(store->deleteValue("Shared", true));
    int value = 0;
    // Shows that the refused write of 20 did not land in the user's branch instead.
    EXPECT_FALSE(store->readInt("Shared", -1, &value, QX::GP::kScopeUser));
    EXPECT_TRUE(store->readInt("Shared", -1, &value, QX::GP::kScopeUserThenMachine));
    EXPECT_EQ(value, 10);
}

TEST_F(HostRegistryWithoutRights, NoMachineKeyGivesTheUserValueOrTheDefault) {
    // Set before the store is opened, because access is decided at that moment. With no machine
    // key present, the store gets none.
    HR::setMachineBranchWritable(false);
    auto store = Registry::createStore(kApplication);
    EXPECT_FALSE(store->writeInt("Value", 1, true));
    EXPECT_TRUE(store->writeInt("Value", 2, false));
    int value = 0;
    EXPECT_TRUE(store->readInt("Value", -1, &value, QX::GP::kScopeUserThenMachine));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(store->readInt("Value", -1, &value, QX::GP::kScopeMachine));
    EXPECT_EQ(value, -1);
}

TEST(HostRegistry, NamesCompareWithoutCase) {
    const std::string application = "Registry Test Case";
    auto store = Registry::createStore(application);
    ASSERT_TRUE(store->writeInt("MixedCase", 3, false));
    int value = 0;
    EXPECT_TRUE(store->readInt("mixedcase", 0, &value, QX::GP::kScopeUser));
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(registrytest::createSubKey(application, false, "Sub\\Key"));
    // "SUB" matches the key made as "Sub" and takes "Key" below it along.
    EXPECT_TRUE(store->deleteKey("SUB", false));
    EXPECT_FALSE(registrytest::subKeyExists(application, false, "sub"));
    registrytest::removeApplication(application);
}

} // namespace
