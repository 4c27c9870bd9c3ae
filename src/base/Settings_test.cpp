/*
 * Covers the settings functions in three situations: parsing of point texts, which needs no store,
 * calls made while no store exists, and calls against a real store. The fixture creates that store
 * before each of its tests, then removes the names they use from both branches and destroys it.
 * Tests therefore start without values left by one another, which the checks for a default before
 * the first write rely on.
 */
#include "Settings.h"

#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using QX::GP::Registry;

std::string text(const TStr& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

// None of the texts below parses to this point, so getting it back shows that the default was used
// and not a number that was read.
const TPoint kDefault(-77, 77);

TEST(Settings, PointTextParsing) {
    struct Case {
        const char* text;
        bool read;
        TPoint point;
    };
    const Case cases[] = {
        {"0x10 20", true, TPoint(16, 20)},
        {"-5 120", true, TPoint(-5, 120)},
        {"010 -0x1F", true, TPoint(8, -31)}, // octal and hexadecimal as "%i" reads them
        {"  7\t8 ", true, TPoint(7, 8)},
        {"1 2 and more", true, TPoint(1, 2)},
        {"3-4", true, TPoint(3, -4)}, // the separating white space may be absent
        {"2147483647 -2147483648", true, TPoint(2147483647, -2147483647 - 1)},
        {"12", false, kDefault},
        {"abc", false, kDefault},
        {"", false, kDefault},
        {"1,2", false, kDefault},
        {"99999999999 1", false, kDefault}, // does not fit in 32 bits
        {"1 -2147483649", false, kDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the default makes the failing cases check a second rule: the point stays
        // unchanged, even for "12", whose first number can be read.
        TPoint point = kDefault;
        EXPECT_EQ(ParseSettingPoint(c.text, &point), c.read);
        EXPECT_EQ(point, c.point);
    }
}

TEST(Settings, WithoutAStoreEverythingGivesTheDefault) {
    // Fixes the starting state whatever ran earlier in the process; the assertion below confirms
    // that the setters really meet a null instance.
    Registry::destroy();
    ASSERT_EQ(Registry::instance(), nullptr);
    SetSettingString(TStr("Name"), TStr("value"));
    SetSettingInt(TStr("Count"), 5);
    SetSettingPoint(TStr("Pos"), TPoint(1, 2));
    EXPECT_EQ(text(GetSettingString(TStr("Name"), TStr("fallback"))), "fallback");
    EXPECT_EQ(GetSettingInt(TStr("Count"), 9), 9);
    EXPECT_EQ(GetSettingPoint(TStr("Pos"), kDefault), kDefault);
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Registry::create("Tessorn 4 Base Test", "Tsn4"));
        ASSERT_NE(Registry::instance(), nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the store may be absent
        // here.
        if (Registry* store = Registry::instance()) {
            for (const char* name : kNames) {
                store->deleteValue(name, false);
                // The machine's branch needs clearing too: a 41 left there for BaseTestInt would
                // come back in ValuesRoundTrip, which expects its default of 20.
                store->deleteValue(name, true);
            }
        }
        Registry::destroy();
    }
    // A name written by a test of this fixture has to be listed here, or its value outlives the
    // test.
    static constexpr const char* kNames[] = {"BaseTestString", "BaseTestInt", "BaseTestPoint",
                                             "BaseTestMachine"};
};

TEST_F(SettingsStore, ValuesRoundTrip) {
    EXPECT_EQ(text(GetSettingString(TStr("BaseTestString"), TStr("fallback"))), "fallback");
    SetSettingString(TStr("BaseTestString"), TStr("C:\\Songs\\a.ens"));
    EXPECT_EQ(text(GetSettingString(TStr("BaseTestString"), TStr("fallback"))), "C:\\Songs\\a.ens");

    EXPECT_EQ(GetSettingInt(TStr("BaseTestInt"), 20), 20);
    SetSettingInt(TStr("BaseTestInt"), -3);
    EXPECT_EQ(GetSettingInt(TStr("BaseTestInt"), 20), -3);

    EXPECT_EQ(GetSettingPoint(TStr("BaseTestPoint"), kDefault), kDefault);
    SetSettingPoint(TStr("BaseTestPoint"), TPoint(-5, 120));
    // Looks at the stored text itself, so that a change of format shows even if writer and parser
    // were changed together.
    EXPECT_EQ(text(GetSettingString(TStr("BaseTestPoint"), TStr())), "-5 120");
    EXPECT_EQ(GetSettingPoint(TStr("BaseTestPoint"), kDefault), TPoint(-5, 120));
}

TEST_F(SettingsStore, StoredPointTexts) {
    struct Case {
        const char* stored;
        TPoint expected;
    };
    const Case cases[] = {
        {"0x10 20", TPoint(16, 20)},
        {"-5 120", TPoint(-5, 120)},
        {"12", kDefault},
        {"abc", kDefault},
        {"", kDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stores the text directly, since SetSettingPoint could not produce forms such as "0x10
        // 20" or "abc".
        SetSettingString(TStr("BaseTestPoint"), TStr(c.stored));
        EXPECT_EQ(GetSettingPoint(TStr("BaseTestPoint"), kDefault), c.expected);
    }
    // A number stored under the name is no point text: the default.
    SetSettingInt(TStr("BaseTestPoint"), 12);
    EXPECT_EQ(GetSettingPoint(TStr("BaseTestPoint"), kDefault), kDefault);
}

TEST_F(SettingsStore, TheUsersValueComesBeforeTheMachines) {
    Registry* store = Registry::instance();
    // The machine's values are written through the store itself, because the setters reach only
    // the user's branch.
    ASSERT_TRUE(store->writeString("BaseTestMachine", "machine", true));
    ASSERT_TRUE(store->writeInt("BaseTestInt", 41, true));
    EXPECT_EQ(text(GetSettingString(TStr("BaseTestMachine"), TStr("d"))), "machine");
    EXPECT_EQ(GetSettingInt(TStr("BaseTestInt"), 0), 41);
    // The machine's values stay in place while the user's are added, so the reads below have to
    // choose between two.
    SetSettingString(TStr("BaseTestMachine"), TStr("user"));
    SetSettingInt(TStr("BaseTestInt"), 42);
    EXPECT_EQ(text(GetSettingString(TStr("BaseTestMachine"), TStr("d"))), "user");
    EXPECT_EQ(GetSettingInt(TStr("BaseTestInt"), 0), 42);
}

} // namespace
