/*
 * Checks the settings store through the Registry interface, with no platform calls of its own.
 * Most tests run in a fixture that gives each one an empty application and a fresh store; they
 * write through the store or plant raw data with the registrytest helpers, then read back and
 * compare both the answer and the output. They pin down which branch a scope reads, which sizes
 * count as a value, and how far a deletion reaches. The last test leaves the fixture aside and
 * drives the shared instance through create, instance and destroy.
 */
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Set-up that the store itself cannot do, one form per platform (in the platform test files).
namespace registrytest {
void removeApplication(const std::string& application);
bool createSubKey(const std::string& application, bool machine, const std::string& subPath);
bool subKeyExists(const std::string& application, bool machine, const std::string& subPath);
// The application's key must already exist when this is called, so tests use it only after the
// store has been created.
bool writeRawBinary(const std::string& application, bool machine, const char* name, const void* data,
                    size_t size);
} // namespace registrytest

namespace {

using QX::GP::kScopeMachine;
using QX::GP::kScopeUser;
using QX::GP::kScopeUserThenMachine;
using QX::GP::Registry;

// The application is named after the running test, for example "Registry Test ThirtyTwoBitValues",
// so no test of the fixture sees another's settings.
class RegistryTest : public ::testing::Test {
protected:
    // Leftovers of an interrupted run are removed before the store is created. In the other order
    // the store would hold handles to deleted keys and its writes would fail.
    void SetUp() override {
        application_ =
            std::string("Registry Test ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        registrytest::removeApplication(application_);
        store_ = Registry::createStore(application_);
        ASSERT_TRUE(store_);
    }
    // The store goes first so that its handles are closed: Windows keeps a deleted key around
    // until the last handle to it is closed.
    void TearDown() override {
        store_.reset();
        registrytest::removeApplication(application_);
    }

    std::string application_;
    std::unique_ptr<Registry> store_;
};

// On Windows the machine writes need a process that may write below HKEY_LOCAL_MACHINE. Without
// that right the store holds a read-only machine key, the write answers false and the test stops
// at the assertion.
TEST_F(RegistryTest, ScopesChooseTheBranches) {
    ASSERT_TRUE(store_->writeInt("MachineOnly", 42, true));
    ASSERT_TRUE(store_->writeInt("Both", 1, false));
    ASSERT_TRUE(store_->writeInt("Both", 2, true));
    ASSERT_TRUE(store_->writeString("Text", "user", false));
    ASSERT_TRUE(store_->writeString("Text", "machine", true));

    struct Case {
        const char* name;
        int scope;
        bool found;
        int value;
    };
    // "Both" holds 1 for the user and 2 for the machine, so the value read tells which branch
    // answered. With kScopeUserThenMachine the user's 1 wins, while "MachineOnly" falls through to
    // 42. The -1 rows expect the default.
    const Case cases[] = {
        {"MachineOnly", kScopeUserThenMachine, true, 42},
        {"MachineOnly", kScopeUser, false, -1},
        {"MachineOnly", kScopeMachine, true, 42},
        {"Both", kScopeUserThenMachine, true, 1},
        {"Both", kScopeUser, true, 1},
        {"Both", kScopeMachine, true, 2},
        {"Missing", kScopeUserThenMachine, false, -1},
    };
    for (const auto& c : cases) {
        // This is neither a stored value nor the default, so a read that left its output untouched
        // would show up.
        int value = 12345;
        EXPECT_EQ(store_->readInt(c.name, -1, &value, c.scope), c.found) << c.name << " scope " << c.scope;
        EXPECT_EQ(value, c.value) << c.name << " scope " << c.scope;
    }

    std::string text;
    EXPECT_TRUE(store_->readString("Text", "none", &text, kScopeUserThenMachine));
    EXPECT_EQ(text, "user");
    EXPECT_TRUE(store_->readString("Text", "none", &text, kScopeMachine));
    EXPECT_EQ(text, "machine");
    // The text still holds "machine" from the read before, so "none" proves that a failed read
    // assigns the default.
    EXPECT_FALSE(store_->readString("MissingText", "none", &text, kScopeUserThenMachine));
    EXPECT_EQ(text, "none");

    // A second store of the same application sees what the first wrote.
    auto again = Registry::createStore(application_);
    // The first store is still open here; each store has its own handles to the same keys.
    int value = 0;
    EXPECT_TRUE(again->readInt("MachineOnly", -1, &value, kScopeUserThenMachine));
    EXPECT_EQ(value, 42);
}

// Only kScopeUserThenMachine looks in a second branch. Writes and deletes take a single branch,
// and a read with one scope must not find the other's value.
TEST_F(RegistryTest, WritesAndDeletesDoNotFallBackToTheOtherBranch) {
    ASSERT_TRUE(store_->writeInt("UserOnly", 5, false));
    ASSERT_TRUE(store_->writeBool("MachineFlag", true, true));
    int value = 0;
    bool flag = false;
    EXPECT_FALSE(store_->readInt("UserOnly", -1, &value, kScopeMachine));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(store_->readBool("MachineFlag", false, &flag, kScopeUser));
    EXPECT_FALSE(flag);

    // Deleting from the user branch leaves the machine's value alone, and answers false as there
    // was nothing to delete.
    EXPECT_FALSE(store_->deleteValue("MachineFlag", false));
    EXPECT_TRUE(store_->readBool("MachineFlag", false, &flag, kScopeMachine));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(store_->deleteValue("MachineFlag", true));
    EXPECT_FALSE(store_->readBool("MachineFlag", false, &flag, kScopeUserThenMachine));
}

// Int, bool and unsigned values share one 4-byte form, so a value written as one kind can be read
// as another. The test mixes the kinds on purpose.
TEST_F(RegistryTest, ThirtyTwoBitValues) {
    ASSERT_TRUE(store_->writeInt("Negative", -7, false));
    ASSERT_TRUE(store_->writeInt("Two", 2, false));
    ASSERT_TRUE(store_->writeInt("Zero", 0, false));
    ASSERT_TRUE(store_->writeBool("On", true, false));
    ASSERT_TRUE(store_->writeValue("Large", 0xFFFFFFF0u, false));

    int number = 0;
    EXPECT_TRUE(store_->readInt("Negative", 0, &number, kScopeUser));
    EXPECT_EQ(number, -7);
    EXPECT_TRUE(store_->readInt("On", 0, &number, kScopeUser));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(store_->readInt("Large", 0, &number, kScopeUser));
    // The same 32 bits taken as signed: 0xFFFFFFF0 is 16 below 2^32, so it reads as -16.
    EXPECT_EQ(number, -16);
    uint32_t raw = 0;
    EXPECT_TRUE(store_->readValue("Negative", 0, &raw, kScopeUser));
    // The reverse case: -7 is stored as 2^32 - 7, which is 0xFFFFFFF9.
    EXPECT_EQ(raw, 0xFFFFFFF9u);

    bool flag = false;
    // A bool read accepts any number other than zero as true, not just the 1 that writeBool
    // stores.
    EXPECT_TRUE(store_->readBool("Two", false, &flag, kScopeUser));
    EXPECT_TRUE(flag);
    // The default is the opposite of the stored value, so false can only come from the stored
    // zero.
    EXPECT_TRUE(store_->readBool("Zero", true, &flag, kScopeUser));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(store_->readBool("Missing", true, &flag, kScopeUser));
    EXPECT_TRUE(flag);
}

// Sizes on both sides of 4 are refused by different checks: the 8 bytes do not fit the buffer and
// the query fails, while 2 or 0 bytes are read without an error and only the size comparison turns
// them down.
TEST_F(RegistryTest, ThirtyTwoBitReadsTakeOnlyFourByteValues) {
    const unsigned char bytes[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    ASSERT_TRUE(registrytest::writeRawBinary(application_, false, "Short", bytes, 2));
    ASSERT_TRUE(registrytest::writeRawBinary(application_, false, "Long", bytes, 8));
    ASSERT_TRUE(registrytest::writeRawBinary(application_, false, "Four", bytes, 4));
    ASSERT_TRUE(registrytest::writeRawBinary(application_, false, "Empty", bytes, 0));
    // The machine's value has the same name as the user's 2-byte one, for the fallback read
    // further down.
    ASSERT_TRUE(store_->writeInt("Short", 99, true));

    for (const char* name : {"Short", "Long", "Empty"}) {
        int value = 0;
        EXPECT_FALSE(store_->readInt(name, -3, &value, kScopeUser)) << name;
        EXPECT_EQ(value, -3) << name;
        // Starts as the opposite of the default, so a false afterwards shows that the default was
        // assigned.
        bool flag = true;
        EXPECT_FALSE(store_->readBool(name, false, &flag, kScopeUser)) << name;
        EXPECT_FALSE(flag) << name;
    }
    // A user value of the wrong size is passed over for the machine's.
    int value = 0;
    EXPECT_TRUE(store_->readInt("Short", -3, &value, kScopeUserThenMachine));
    EXPECT_EQ(value, 99);
    // Raw bytes of any type are read as a little-endian double word.
    uint32_t raw = 0;
    EXPECT_TRUE(store_->readValue("Four", 0, &raw, kScopeUser));
    // The first byte, 0x11, ends up lowest.
    EXPECT_EQ(raw, 0x44332211u);
}

// The limit counts the closing zero, which writeString stores as size() + 1. A text of 255
// characters takes 256 bytes and can be read; one of 256 takes 257 and is refused whole, not cut
// short. Writing has no such limit, so the writes of the long texts succeed.
TEST_F(RegistryTest, StringsOfAtMost256Bytes) {
    const std::string longest(255, 'x'); // 256 bytes with its zero
    const std::string tooLong(256, 'y'); // 257 bytes
    const std::string threeHundred(300, 'z');
    ASSERT_TRUE(store_->writeString("Longest", longest, false));
    ASSERT_TRUE(store_->writeString("TooLong", tooLong, false));
    ASSERT_TRUE(store_->writeString("ThreeHundred", threeHundred, false));
    ASSERT_TRUE(store_->writeString("ThreeHundred", "machine", true));
    ASSERT_TRUE(store_->writeString("Empty", "", false));

    std::string text;
    EXPECT_TRUE(store_->readString("Longest", "default", &text, kScopeUser));
    EXPECT_EQ(text, longest);
    EXPECT_FALSE(store_->readString("TooLong", "default", &text, kScopeUser));
    EXPECT_EQ(text, "default");
    EXPECT_FALSE(store_->readString("ThreeHundred", "default", &text, kScopeUser));
    EXPECT_EQ(text, "default");
    // A user text that is too long counts as not found, so the search goes on to the machine's.
    EXPECT_TRUE(store_->readString("ThreeHundred", "default", &text, kScopeUserThenMachine));
    EXPECT_EQ(text, "machine");
    // An empty text is stored as a single zero byte. It is a found value, so the default must not
    // replace it.
    EXPECT_TRUE(store_->readString("Empty", "default", &text, kScopeUser));
    EXPECT_EQ(text, "");
    // A null default gives an empty string rather than leaving the output alone.
    EXPECT_FALSE(store_->readString("Missing", nullptr, &text, kScopeUser));
    EXPECT_EQ(text, "");
}

// These values may lack a zero or have one in the middle. The text ends at the first zero or at
// the size the system reported, whichever comes first.
TEST_F(RegistryTest, RawStringBytesEndAtTheSizeRead) {
    // 256 bytes without a zero: read whole, never past the end.
    std::vector<char> full(256);
    // The running alphabet makes a lost or shifted byte visible; the last one, at 255, is 'V'
    // since 255 % 26 is 21.
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<char>('A' + i % 26);
    ASSERT_TRUE(registrytest::writeRawBinary(application_, false, "Full", full.data(), full.size()));
    std::vector<char> over(257, 'q');
    ASSERT_TRUE(registrytest::writeRawBinary(application_, false, "Over", over.data(), over.size()));
    // All five bytes are read, but the text stops at the zero after two.
    const char embedded[] = {'a', 'b', 0, 'c', 'd'};
    ASSERT_TRUE(registrytest::writeRawBinary(application_, false, "Embedded", embedded, sizeof embedded));
    const char shortBytes[] = {'h', 'i'};
    ASSERT_TRUE(registrytest::writeRawBinary(application_, false, "NoZero", shortBytes, sizeof shortBytes));

    std::string text;
    EXPECT_TRUE(store_->readString("Full", "default", &text, kScopeUser));
    EXPECT_EQ(text, std::string(full.begin(), full.end()));
    EXPECT_FALSE(store_->readString("Over", "default", &text, kScopeUser));
    EXPECT_EQ(text, "default");
    EXPECT_TRUE(store_->readString("Embedded", "default", &text, kScopeUser));
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(store_->readString("NoZero", "default", &text, kScopeUser));
    EXPECT_EQ(text, "hi");
}

// Windows refuses to delete a key that still has sub-keys, so the store must work from the bottom
// up: B1 and B2 have to go before A, and A and C before Layouts.
TEST_F(RegistryTest, DeleteKeyRemovesEverythingBelow) {
    for (bool machine : {false, true}) {
        SCOPED_TRACE(machine ? "machine" : "user");
        ASSERT_TRUE(registrytest::createSubKey(application_, machine, "Layouts\\A\\B1"));
        ASSERT_TRUE(registrytest::createSubKey(application_, machine, "Layouts\\A\\B2"));
        ASSERT_TRUE(registrytest::createSubKey(application_, machine, "Layouts\\C"));
        ASSERT_TRUE(registrytest::createSubKey(application_, machine, "Other"));
        // Lies directly in the application's key, beside the deleted sub-keys. Exactly 4 bytes are
        // passed, without the literal's zero, so that readInt accepts the value at the end of the
        // loop.
        ASSERT_TRUE(registrytest::writeRawBinary(application_, machine, "Kept", "1234", 4));

        EXPECT_TRUE(store_->deleteKey("Layouts", machine));
        EXPECT_FALSE(registrytest::subKeyExists(application_, machine, "Layouts"));
        EXPECT_TRUE(registrytest::subKeyExists(application_, machine, "Other"));
        // The key is already gone, and deleting a missing key answers false.
        EXPECT_FALSE(store_->deleteKey("Layouts", machine));

        // A path of several parts names a deeper key; an empty path is refused, not the whole
        // application key.
        ASSERT_TRUE(registrytest::createSubKey(application_, machine, "Other\\Deep\\Deeper"));
        EXPECT_TRUE(store_->deleteKey("Other\\Deep", machine));
        EXPECT_TRUE(registrytest::subKeyExists(application_, machine, "Other"));
        EXPECT_FALSE(registrytest::subKeyExists(application_, machine, "Other\\Deep"));
        EXPECT_FALSE(store_->deleteKey("", machine));
        EXPECT_FALSE(store_->deleteKey(nullptr, machine));
        EXPECT_TRUE(registrytest::subKeyExists(application_, machine, "Other"));
        int value = 0;
        // Only the answer matters here: the application's own values have survived all the
        // deletions and the refused empty paths.
        EXPECT_TRUE(store_->readInt("Kept", 0, &value, machine ? kScopeMachine : kScopeUser));
    }
    // The other branch is not touched.
    ASSERT_TRUE(registrytest::createSubKey(application_, true, "OnlyMachine"));
    EXPECT_FALSE(store_->deleteKey("OnlyMachine", false));
    EXPECT_TRUE(registrytest::subKeyExists(application_, true, "OnlyMachine"));
}

// Covers the one store that the Registry class itself holds, which outlives a single test; hence
// the explicit clean-up at both ends.
TEST(RegistryLibraryStore, CreateInstanceDestroy) {
    const std::string application = "Registry Test Library Store";
    registrytest::removeApplication(application);
    // Drops an instance that earlier code in the same process may have left, so that the null
    // check starts from a known state.
    Registry::destroy();
    EXPECT_EQ(Registry::instance(), nullptr);

    EXPECT_TRUE(Registry::create(application, "TST4"));
    ASSERT_NE(Registry::instance(), nullptr);
    EXPECT_TRUE(Registry::instance()->writeString("Kept", "after destroy", false));
    EXPECT_TRUE(Registry::destroy());
    EXPECT_EQ(Registry::instance(), nullptr);
    // Destroying when there is no instance still answers true.
    EXPECT_TRUE(Registry::destroy());

    // Creating twice replaces the first store.
    EXPECT_TRUE(Registry::create("Registry Test Unused", "TST4"));
    EXPECT_TRUE(Registry::create(application, "TST4"));
    std::string text;
    // The value was written by an instance destroyed since, so it must come from the stored
    // settings and not from memory. Finding it also shows that the second create switched to this
    // application.
    EXPECT_TRUE(Registry::instance()->readString("Kept", "", &text, kScopeUser));
    EXPECT_EQ(text, "after destroy");
    // The instance is destroyed before its keys are removed, the same order as in TearDown.
    EXPECT_TRUE(Registry::destroy());
    registrytest::removeApplication(application);
    registrytest::removeApplication("Registry Test Unused");
}

} // namespace
