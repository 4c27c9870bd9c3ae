#include "UiaTestProgram_test.h"

#include "ClipBoard_UIA_WIN32.h"
#include "GuiTest_WIN32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace uia_test;
namespace gui = tessorn::testing::gui;

// The raw bytes of a clipboard format, read the way another program would.
std::vector<char> clipboardBytes(UINT format) {
    std::vector<char> bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    if (HANDLE block = GetClipboardData(format)) {
        const size_t size = GlobalSize(block);
        if (const char* data = static_cast<const char*>(GlobalLock(block))) {
            bytes.assign(data, data + size);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return bytes;
}

// Puts Unicode text on the clipboard as another program would.
bool putForeignUnicode(const wchar_t* text) {
    const size_t size = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    const bool ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    return ok;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
        ASSERT_TRUE(program.started);
    }
    StartedProgram program;
    gui::Watchdog dog{60, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(Clipboard, PutTextReplacesTheWholeContentWithTheTextAndItsZero) {
    ASSERT_TRUE(putForeignUnicode(L"old text"));
    ASSERT_TRUE(ClipBoard::putText("abc"));
    const std::vector<char> bytes = clipboardBytes(CF_TEXT);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.data(), 4), std::string("abc\0", 4));
    // The old Unicode text is gone: what other programs paste is the new text.
    const std::vector<char> unicode = clipboardBytes(CF_UNICODETEXT);
    ASSERT_GE(unicode.size(), 8u);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(unicode.data())), L"abc");
    std::string text = "unchanged";
    ASSERT_TRUE(ClipBoard::getText(text));
    EXPECT_EQ(text, "abc");
    // The empty text is a single zero byte.
    ASSERT_TRUE(ClipBoard::putText(""));
    EXPECT_TRUE(ClipBoard::hasText());
    ASSERT_TRUE(ClipBoard::getText(text));
    EXPECT_EQ(text, "");
}

TEST_F(Clipboard, GetTextDropsCarriageReturnsAndStopsAtTheZeroOrTheBlocksEnd) {
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string("one\r\ntwo\r\n\0", 11), "one\ntwo\n"},
        {std::string("a\0b", 4), "a"},
        {std::string("\r\r\0", 3), ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ClipBoard::putData(CF_TEXT, c.bytes.data(), c.bytes.size()));
        std::string text = "unchanged";
        EXPECT_TRUE(ClipBoard::getText(text));
        EXPECT_EQ(text, c.text);
    }
    // Without a terminating zero the block's size ends the text. (Wine's clipboard puts a zero of its
    // own in the last byte of a CF_TEXT block; Windows hands the block over as it was given.)
    ASSERT_TRUE(ClipBoard::putData(CF_TEXT, "abcd", 4));
    std::string text;
    EXPECT_TRUE(ClipBoard::getText(text));
    EXPECT_TRUE(text == "abcd" || text == "abc") << text;
}

TEST_F(Clipboard, WithoutTextTheStringStaysUnchanged) {
    ASSERT_TRUE(ClipBoard::putText("first"));
    const UINT other = RegisterClipboardFormatA("Tessorn test data");
    ASSERT_TRUE(ClipBoard::putData(other, "\x01\x02", 2));
    EXPECT_FALSE(ClipBoard::hasText());
    std::string text = "unchanged";
    EXPECT_FALSE(ClipBoard::getText(text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(clipboardBytes(other).size(), 2u);
    // The library's clipboard owner goes with the library; the clipboard still works afterwards.
    ClipBoard::exit();
    ASSERT_TRUE(ClipBoard::putText("again"));
    EXPECT_TRUE(ClipBoard::getText(text));
    EXPECT_EQ(text, "again");
}

TEST(ColorDialog, PresetsThePlatformColourAndKeepsCustomColoursForTheRun) {
    std::vector<CHOOSECOLORA> seen;
    bool confirm = true;
    COLORREF pick = RGB(0xAB, 0xCD, 0xEF);
    ColorDialog::setSeam([&](CHOOSECOLORA& record) {
        seen.push_back(record);
        if (seen.size() == 1) record.lpCustColors[5] = RGB(1, 2, 3); // the user adds a custom colour
        seen.back().lpCustColors = nullptr;
        EXPECT_EQ(record.lpCustColors[5], RGB(1, 2, 3)) << "kept from the first dialog";
        record.rgbResult = pick;
        return confirm;
    });
    uint32_t colour = 0x80102030u;
    EXPECT_TRUE(ColorDialog::run(nullptr, colour));
    EXPECT_EQ(colour, 0xFFABCDEFu);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rgbResult, 0x00302010u) << "preset with red and blue exchanged, alpha dropped";
    EXPECT_EQ(seen[0].Flags, static_cast<DWORD>(CC_RGBINIT | CC_FULLOPEN));
    EXPECT_EQ(seen[0].lStructSize, sizeof(CHOOSECOLORA));
    // Cancelled: the colour stays, alpha included.
    confirm = false;
    colour = 0x80102030u;
    pick = RGB(9, 9, 9);
    EXPECT_FALSE(ColorDialog::run(nullptr, colour));
    EXPECT_EQ(colour, 0x80102030u);
    ASSERT_EQ(seen.size(), 2u);
    ColorDialog::setSeam(nullptr);
}

} // namespace
