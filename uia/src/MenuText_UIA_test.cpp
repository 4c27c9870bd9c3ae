/*
 * Checks shortcut texts, the name table and the cutting of long labels. The fixture fills the
 * shared table before each test and empties it afterwards, so no test depends on names left by
 * another. The tables of cases sit on the edges of the accepted key ranges and of the caption's
 * capacity.
 */
#include "MenuText_UIA.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace QX::UIA;

constexpr uint32_t kShift = 0x10000000u, kCtrl = 0x20000000u, kAlt = 0x40000000u, kKeypad = 0x00800000u;

struct KeyNames : ::testing::Test {
    // Without this step the names would be empty strings and the expected texts would lack "Ctrl",
    // "Num" and the like.
    void SetUp() override { InitKeyNames(); }
    void TearDown() override { ExitKeyNames(); }
};

TEST_F(KeyNames, ShortcutTextsOfKeyCodes) {
    struct Case {
        uint32_t code;
        bool ok;
        const char* text;
    } cases[] = {
        {0, true, ""},
        {0x2000004E, true, "\tCtrl+N"},
        {0x30000053, true, "\tCtrl+Shift+S"},
        {kAlt | 164, true, "\tAlt+F4"},
        {kCtrl | kAlt | kShift | 172, true, "\tCtrl+Alt+Shift+F12"},
        {48, true, "\t0"},
        {57, true, "\t9"},
        {144, true, "\tNum0"},
        {153, true, "\tNum9"},
        {144 | kKeypad, false, ""}, // the keypad bit is none of the allowed ones
        {9, false, ""},             // Caps Lock has no shortcut
        {14, false, ""},            // nor Shift, Ctrl and Num Lock
        {18, false, ""},
        {128, false, ""},
        {19, true, "\tSpace"},
        {1, true, "\tEsc"},
        {5, true, "\tBkSp"},
        {25, true, "\tPgDn"},
        {132, true, "\tRight"},
        {2, true, "\t~"},
        {12, true, "\t\\"},
        {17, true, "\t/"},
        {154, true, "\tNum/"},
        {157, true, "\tNum+"},
        {kShift, false, ""},     // no key
        {0x80000041, false, ""}, // top bit
        {0x00010041, false, ""},
        {26, false, ""},
        {47, false, ""},
        {91, false, ""},
        {160, false, ""},
        {173, false, ""},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty text shows both that the shortcut is appended and that a
        // refused code leaves the text as it was.
        std::string text = "label";
        EXPECT_EQ(AppendShortcutText(text, c.code), c.ok) << std::hex << c.code;
        EXPECT_EQ(text, std::string("label") + c.text) << std::hex << c.code;
    }
}

TEST_F(KeyNames, TheTableNamesKeysAndModifierBitsAndIsEmptiedAtExit) {
    EXPECT_STREQ(KeyName(kKeypad), "Num");
    EXPECT_STREQ(KeyName(kShift), "Shift");
    EXPECT_STREQ(KeyName(128), "NumLock");
    EXPECT_STREQ(KeyName(2), "");
    // TearDown empties the table a second time, which is harmless on an empty map.
    ExitKeyNames();
    EXPECT_STREQ(KeyName(1), "");
}

TEST_F(KeyNames, LongLabelsAreCutSoTheCaptionWithItsShortcutFitsItsBuffer) {
    struct Case {
        size_t labelLength;
        uint32_t code;
        // How many label characters must survive. The longest shortcut here takes 19: the tab,
        // "Ctrl+" with 5, "Alt+" with 4, "Shift+" with 6 and "F12" with 3, which leaves 1080 of
        // 1099.
        size_t keptLabel;
    } cases[] = {
        {10, 0x2000004E, 10},
        {1099, 0, 1099},
        {1100, 0, 1099},
        {1099, 0x2000004E, 1099 - 7}, // "\tCtrl+N" takes 7 of the 1099 characters
        {1092, 0x2000004E, 1092},
        {1093, 0x2000004E, 1092},
        {5000, kCtrl | kAlt | kShift | 172, 1099 - 19},
    };
    for (const Case& c : cases) {
        const std::string label(c.labelLength, 'x');
        std::string caption;
        ASSERT_TRUE(BuildMenuCaption(label.c_str(), c.code, caption));
        std::string shortcut;
        // The expected ending comes from the function under test, so this loop checks the cutting;
        // the wording is checked by the table of key codes above.
        AppendShortcutText(shortcut, c.code);
        EXPECT_EQ(caption, std::string(c.keptLabel, 'x') + shortcut) << c.labelLength;
        EXPECT_LE(caption.size(), static_cast<size_t>(kMenuCaptionSize - 1));
    }
    // The old content shows that a successful call replaces the caption instead of appending to
    // it, and that a null label counts as an empty one.
    std::string caption = "old";
    EXPECT_FALSE(BuildMenuCaption("Open", 9, caption));
    EXPECT_TRUE(BuildMenuCaption(nullptr, 0x2000004F, caption));
    EXPECT_EQ(caption, "\tCtrl+O");
}

} // namespace
