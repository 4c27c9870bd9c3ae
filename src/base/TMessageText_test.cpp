/*
 * Checks how message texts are composed, loaded from the string table, thrown and shown. Boxes go
 * to a recorder: a test sets the answer for the next box, calls the function, and afterwards
 * compares the recorded text, buttons, default button and caption. The record is shared state that
 * grows with each box, so a test that counts boxes depends on what was recorded before it. The
 * string-table tests need the entries 20012, 20015 and 20040 to be present and entry 1 to be
 * absent.
 */
#include "TMessageText.h"

#include "Common/Message_GP.h"
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using tessorn::testing::answerNextMessage;
using tessorn::testing::recordedMessages;

// Expected text of string-table entry 20015, compared character for character, so a change to the
// entry has to be repeated here. It holds no placeholder, which is why composing returns it
// unchanged.
const char kTooManyWires[] =
    "Too many wires connnected to one output!\nYou can create new branches by inserting "
    "neutral modules like Merge (for event wires) or Add with 0 (for audio wires).";

// Copies by length rather than up to a terminator, so the comparison covers the whole string.
std::string text(const TStr& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

// One row per composition: the template, its arguments and the exact result. A null argument is
// never passed to SetArg and so tests the default state, while "" tests an argument explicitly set
// to empty.
struct ComposeCase {
    const char* text;
    const char* args[3]; // null: never set
    const char* expected;
};

// The rows cover repeated and reordered placeholders, "$" signs that are no placeholder, and
// arguments that themselves contain placeholders. In "$$1$" the first "$" is followed by another
// "$", so the match starts at the second one and "x" gives "$x$".
TEST(TMessageText, Compose) {
    const ComposeCase cases[] = {
        {"File $1 not found ($1)", {"a.ens", nullptr, nullptr}, "File a.ens not found (a.ens)"},
        {"$2 and $1", {"x", "y", nullptr}, "y and x"},
        {"Cost: $5", {"1", "2", "3"}, "Cost: $5"},
        {"$1", {nullptr, nullptr, nullptr}, ""},
        {"[$1]", {"$1", nullptr, nullptr}, "[$1]"}, // an inserted argument is not searched again ...
        {"[$1]", {"$2", "two", nullptr}, "[two]"},  // ... but later placeholders are replaced in it
        {"$2-$1", {"$2", "$1", nullptr}, "$1-$1"},  // and earlier ones are not
        {"$$1$", {"x", nullptr, nullptr}, "$x$"},
        {"100$ and $", {"x", nullptr, nullptr}, "100$ and $"},
        {"$1$1$1", {"ab", nullptr, nullptr}, "ababab"},
        {"$1 $2 $3", {"", "", ""}, "  "},
        {"", {"x", "y", "z"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TMessageText message;
        // Text() hands out a mutable reference, so the template is set without the string table.
        message.Text() = c.text;
        // The array counts from 0 and the message arguments from 1, hence i + 1.
        for (int i = 0; i < 3; ++i)
            if (c.args[i] != nullptr) message.SetArg(i + 1, TStr(c.args[i]));
        EXPECT_EQ(text(message.Compose()), c.expected);
        EXPECT_EQ(text(message.Text()), c.text); // composing leaves the message as it is
    }
}

// Both setters must drop an index outside 1 to 3 before touching the array. The template also
// holds "$0" and "$4", which must survive composing, while the three valid placeholders become
// empty and leave four bars in a row.
TEST(TMessageText, ArgumentsOutsideOneToThreeAreIgnored) {
    TMessageText message;
    message.Text() = "<$0|$1|$2|$3|$4>";
    for (int index : {0, 4, -1}) {
        message.SetArg(index, TStr("bad"));
        message.SetArgNumber(index, 9.0f);
    }
    EXPECT_EQ(text(message.Compose()), "<$0||||$4>");
    // Reading with a bad index gives an empty string, even after the attempts to write "bad" and 9
    // there.
    EXPECT_TRUE(message.Arg(0).IsEmpty());
    EXPECT_TRUE(message.Arg(4).IsEmpty());
}

TEST(TMessageText, SetArgNumber) {
    struct Case {
        float value;
        const char* expected;
    };
    // 1234567 still fits into seven significant digits and is printed in full; 12345678 needs
    // eight, so it is rounded and switches to the exponent form.
    const Case cases[] = {{0.5f, "0.5"}, {1234567.0f, "1234567"},       {0.1f, "0.1"},
                          {-2.0f, "-2"}, {12345678.0f, "1.234568E+07"}, {0.0f, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TMessageText message;
        message.SetArgNumber(1, c.value);
        EXPECT_EQ(text(message.Arg(1)), c.expected);
    }
}

TEST(TMessageText, AStringTableMessageComposes) {
    TMessageText loaded(20015u);
    EXPECT_EQ(text(loaded.Text()), kTooManyWires);
    EXPECT_EQ(text(loaded.Compose()), kTooManyWires);
    try {
        ThrowMessageId(20015);
        // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), kTooManyWires);
    }

    TMessageText limit(20040u);
    // This TStr constructor formats its arguments, so the argument is the text "128".
    limit.SetArg(1, TStr("%d", 128));
    EXPECT_EQ(text(limit.Compose()), "Too many modules. Maximum per Macro: 128.");

    // All three arguments are used, and the number 128.0f must appear as "128" without decimals.
    TMessageText remote(20012u);
    remote.SetArgNumber(1, 128.0f);
    remote.SetArg(2, TStr("MIDI controller messages"));
    remote.SetArg(3, TStr("Filter 1"));
    EXPECT_EQ(text(remote.Compose()),
              "There are already 128 controls using MIDI controller messages as remote "
              "source.\nSo for the module Filter 1 remote is de-activated.\"");

    // A missing entry gives an empty message: an empty box, an empty exception text.
    EXPECT_TRUE(TMessageText(1u).Text().IsEmpty());
    try {
        ThrowMessageId(1);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "");
    }
}

// The empty string is included because an exception without text must still be thrown and caught
// as std::logic_error.
TEST(TMessageText, ThrowLogicErrorCarriesTheText) {
    for (const char* t : {"Cannot open file", ""}) {
        try {
            ThrowLogicError(t);
            FAIL() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), t);
        }
    }
}

// Calls each box function in turn and checks the return values at once; what was shown is compared
// at the end against a list in the same order. A call added here needs its row in that list.
TEST(MessageBoxes, ShowTheTextWithTheFirstButtonDefault) {
    const std::string caption = QX::GP::getMessageCaption();
    TMessageText message;
    message.Text() = "Save $1?";
    message.SetArg(1, TStr("song.ens"));

    // The answer applies to the next box only: the MessageOk call after it gets kResultOk without
    // one being set.
    answerNextMessage(QX::GP::kResultNo);
    // A plain string is not composed, so "$1" must reach the box as it stands.
    EXPECT_EQ(MessageBoxText("plain $1", QX::GP::kButtonsYesNo), QX::GP::kResultNo);
    EXPECT_EQ(MessageOk("ok text"), QX::GP::kResultOk);
    answerNextMessage(QX::GP::kResultCancel);
    EXPECT_EQ(MessageBoxMsg(message, QX::GP::kButtonsYesNoCancel), QX::GP::kResultCancel);
    EXPECT_EQ(MessageOkMsg(message), QX::GP::kResultOk);
    answerNextMessage(QX::GP::kResultRetry);
    EXPECT_EQ(ShowMessageBox(message, QX::GP::kButtonsRetryCancel), QX::GP::kResultRetry);
    EXPECT_EQ(MessageOkId(20015), QX::GP::kResultOk);
    answerNextMessage(QX::GP::kResultYes);
    EXPECT_EQ(MessageBoxId(20040, QX::GP::kButtonsYesNo), QX::GP::kResultYes);
    // An id without an entry still opens a box, with empty text.
    EXPECT_EQ(MessageOkId(1), QX::GP::kResultOk);

    struct Expected {
        std::string text;
        int buttons;
    };
    const Expected expected[] = {
        {"plain $1", QX::GP::kButtonsYesNo},
        {"ok text", QX::GP::kButtonsOk},
        {"Save song.ens?", QX::GP::kButtonsYesNoCancel},
        {"Save song.ens?", QX::GP::kButtonsOk},
        {"Save song.ens?", QX::GP::kButtonsRetryCancel},
        {kTooManyWires, QX::GP::kButtonsOk},
        {"Too many modules. Maximum per Macro: .", QX::GP::kButtonsYesNo}, // empty arguments
        {"", QX::GP::kButtonsOk},
    };
    const auto& boxes = recordedMessages();
    // Must be an ASSERT: the loop indexes expected by the position in boxes, so a surplus box
    // would read past the array. It also requires that the record was empty when this test began.
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].text, expected[i].text);
        EXPECT_EQ(boxes[i].buttons, expected[i].buttons);
        EXPECT_EQ(boxes[i].defaultButton, QX::GP::kNoDefault);
        EXPECT_EQ(boxes[i].caption, caption); // no caption of their own
    }
}

// The rows combine given, empty and null parts. Without an expression the sentence starts with "in
// File" and loses " is FALSE!"; without a message the leading line disappears; a null file shows
// as an empty name.
TEST(AssertReport, Texts) {
    struct Case {
        const char* expression;
        const char* message;
        const char* file;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {"p != 0", nullptr, "heap.cpp", 42, "Expression 'p != 0' in File 'heap.cpp' in Line 42 is FALSE!"},
        {"n < 4", "Bad count", "a.cpp", 7,
         "Bad count\nExpression 'n < 4' in File 'a.cpp' in Line 7 is FALSE!"},
        {"", "THeap::Alloc Error: HeapAlloc returned NULL!", "THeap.cpp", 130,
         "THeap::Alloc Error: HeapAlloc returned NULL!\nin File 'THeap.cpp' in Line 130"},
        {nullptr, "", "x.cpp", -3, "in File 'x.cpp' in Line -3"},
        {nullptr, nullptr, nullptr, 0, "in File '' in Line 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case starts from an empty record, so boxes[0] is the box of this case.
        tessorn::testing::clearRecordedMessages();
        AssertReport(c.expression, c.message, c.file, c.line); // returns: the program goes on
        const auto& boxes = recordedMessages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.expected);
        EXPECT_EQ(boxes[0].buttons, QX::GP::kButtonsOk);
        EXPECT_EQ(boxes[0].defaultButton, QX::GP::kNoDefault);
    }
}

} // namespace
