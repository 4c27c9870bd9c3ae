/*
 * Checks how message boxes are built and how fatal reports end the process. The button table is
 * tested directly through boxButtons, so no box is shown for it. Captions are checked by sending a
 * box and reading what the recorder received. Fatal reports run in a child process with their own
 * sink, which prints a summary for the parent to match.
 */
#include "Common/Message_GP.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace QX::GP;
using tessorn::testing::recordedMessages;

// Covers the known button sets, with defaults that name a button of the set and defaults that name
// none, plus two numbers outside the enum.
TEST(MessageBox, ButtonSetsAndTheirDefaultButton) {
    struct Case {
        int buttons, defaultButton;
        MessageButtons set;
        // Result codes in button order; defaultPosition is an index into this list.
        std::vector<int> results;
        int defaultPosition;
    };
    const Case cases[] = {
        {kButtonsOkCancel, kResultCancel, kButtonsOkCancel, {kResultOk, kResultCancel}, 1},
        {kButtonsOkCancel, kResultOk, kButtonsOkCancel, {kResultOk, kResultCancel}, 0},
        {kButtonsYesNo, kResultNo, kButtonsYesNo, {kResultYes, kResultNo}, 1},
        {kButtonsYesNo, kResultCancel, kButtonsYesNo, {kResultYes, kResultNo}, 0}, // no Cancel button
        {kButtonsYesNoCancel, kResultNo, kButtonsYesNoCancel, {kResultYes, kResultNo, kResultCancel}, 1},
        {kButtonsYesNoCancel, kResultCancel, kButtonsYesNoCancel, {kResultYes, kResultNo, kResultCancel}, 2},
        {kButtonsYesNoCancel, kNoDefault, kButtonsYesNoCancel, {kResultYes, kResultNo, kResultCancel}, 0},
        {kButtonsRetryCancel, kResultCancel, kButtonsRetryCancel, {kResultRetry, kResultCancel}, 1},
        {kButtonsRetryCancel, kResultRetry, kButtonsRetryCancel, {kResultRetry, kResultCancel}, 0},
        {kButtonsAbortRetryIgnore,
         kResultRetry,
         kButtonsAbortRetryIgnore,
         {kResultAbort, kResultRetry, kResultIgnore},
         1},
        {kButtonsAbortRetryIgnore,
         kResultIgnore,
         kButtonsAbortRetryIgnore,
         {kResultAbort, kResultRetry, kResultIgnore},
         2},
        {kButtonsAbortRetryIgnore,
         kResultCancel,
         kButtonsAbortRetryIgnore,
         {kResultAbort, kResultRetry, kResultIgnore},
         0},
        {kButtonsOk, kResultCancel, kButtonsOk, {kResultOk}, 0},
        {9, kResultNo, kButtonsOk, {kResultOk}, 0}, // an unknown set is the single OK button
        {-1, kResultCancel, kButtonsOk, {kResultOk}, 0},
    };
    for (const Case& c : cases) {
        const BoxButtons box = boxButtons(c.buttons, c.defaultButton);
        EXPECT_EQ(box.set, c.set) << c.buttons << "/" << c.defaultButton;
        // Only the first count entries are compared, because the array has three slots even when
        // the box has fewer buttons.
        EXPECT_EQ(std::vector<int>(box.results, box.results + box.count), c.results)
            << c.buttons << "/" << c.defaultButton;
        EXPECT_EQ(box.defaultPosition, c.defaultPosition) << c.buttons << "/" << c.defaultButton;
    }
}

// Every box carries the caption: at most 255 characters of the text given, the maker's name for null.
TEST(MessageBox, CaptionIsCutAt255CharactersAndNullRestoresTheMakersName) {
    const std::string long300(300, 'c');
    // 255 characters and the terminating zero fill the 256-byte caption buffer exactly, so this
    // text is also used below as the longest one that is kept whole.
    const std::string first255 = long300.substr(0, 255);
    struct Case {
        const char* text;
        std::string caption;
    };
    // The cases hold pointers into the two strings above, which therefore have to outlive the
    // loop. The null case follows a long caption, so it shows that the old text is really
    // replaced, and the empty string is kept as an empty caption, unlike null.
    const Case cases[] = {
        {"Tessorn 4", "Tessorn 4"},
        {long300.c_str(), first255},
        {nullptr, "Orvane"},
        {first255.c_str(), first255},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.size());
        EXPECT_TRUE(setMessageCaption(c.text));
        messageBox("text", kButtonsOk, kNoDefault);
        // This has to be an ASSERT: calling back() on an empty list is undefined.
        ASSERT_FALSE(recordedMessages().empty());
        EXPECT_EQ(recordedMessages().back().caption, c.caption);
        EXPECT_EQ(recordedMessages().back().text, "text");
    }
    // The caption is shared by the whole process and the last case left it empty, so it is put
    // back for the tests that follow.
    setMessageCaption(nullptr);
}

// Writes the length and the first line of the report, where the death test reads them.
int reportingSink(const char* text, const char* /*caption*/, int buttons, int /*defaultButton*/) {
    // Only the first line is printed, to keep the output short for a long report; the full length
    // is printed beside it and shows where the text was cut.
    const char* end = std::strchr(text, '\n');
    const int firstLine = end != nullptr ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
    std::fprintf(stderr, "sink %d: %zu %.*s\n", buttons, std::strlen(text), firstLine, text);
    std::fflush(stderr);
    return kResultOk;
}

// The fatal report shows "Error file:line", with the text after an empty line, cut to fit 1024 bytes,
// and ends the process with exit code 1.
TEST(FatalErrorDeathTest, ReportIsCutToFit1024Bytes) {
    const std::string long2000(2000, 'x');
    struct Case {
        const char* file;
        int line;
        const char* text;
        const char* expected; // the sink's line: button set, length, first line
    };
    // The lengths count the whole report. The 2000 characters are cut to 1023, the 1024-byte
    // buffer less its terminator. Without a text, "Error Init_GP.cpp:31" is 20 characters; "Error
    // a.cpp:1" is 13, and two line breaks and "boom" make 19.
    const Case cases[] = {
        {"long.cpp", 7, long2000.c_str(), "sink 0: 1023 Error long.cpp:7"},
        {"Init_GP.cpp", 31, nullptr, "sink 0: 20 Error Init_GP.cpp:31"},
        {"a.cpp", 1, "boom", "sink 0: 19 Error a.cpp:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The statement runs in a child process, so neither the replaced sink nor the used-up
        // fatal guard carries over to the next case or to other tests.
        EXPECT_EXIT(
            {
                setMessageSink(&reportingSink);
                fatalError(c.file, c.line, c.text);
            },
            ::testing::ExitedWithCode(1), c.expected);
    }
}

} // namespace
