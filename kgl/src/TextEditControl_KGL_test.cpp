/*
 * Drives a text field through mouse, key, character and wheel events and checks its text, caret,
 * notices, line breaks, clipboard use and stored records. The fixture puts its fields on a host
 * form that records the notices they send, so a test can check both the state of a field and the
 * order of its notices. Glyphs are 2 pixels wide after a margin of 1, and the expected carets and
 * breaks follow from those numbers. The form owns the fields, so a pointer from make must not be
 * used after deleteAllControls.
 */
#include "KglControlHost_test.h"
#include "TextEditControl_KGL.h"

namespace textedit_test {

using namespace kglcontrols;
using QX::KGL::TextEditControl;
using QX::KGL::TextEditEvent;
namespace DK = QX::KGL::DETAIL;

// An edit begun with beginEditAt and accepted sends began, committed, ended in that order. A
// cancelled one goes from began straight to ended.
constexpr int32_t kCommitted = 100001;
constexpr int32_t kBegan = 100004;
constexpr int32_t kEnded = 100005;

struct TextEdit : ControlHost {
    TextEditControl* make(const std::string& text, QX::KGL::Rect rect = {10, 10, 110, 24}) {
        auto* c = add(new TextEditControl, 5, rect);
        c->setFont(1);
        c->setTextString(text);
        // The data is read as a TextEditEvent for the commit code alone. The text goes into a
        // string of its own, so it stays valid after the notice has returned and the field is
        // gone.
        recorder.onNotice = [this](int32_t, int32_t code, void* data) {
            if (code == kCommitted) committed.push_back(static_cast<const TextEditEvent*>(data)->text);
            return false;
        };
        return c;
    }
    std::vector<std::string> committed;
};

TEST_F(TextEdit, EscapeRestoresTheTextAndTabCommitsIt) {
    struct Case {
        int32_t key;
        const char* text;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {DK::kKeyEscape, "old", {kBegan, kEnded}},
        {DK::kKeyTab, "oldnew", {kBegan, kCommitted, kEnded}},
        {DK::kKeyEnter, "oldnew", {kBegan, kCommitted, kEnded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The field of the previous case goes before the lists are cleared, so a notice sent while
        // it is removed cannot count for the next case.
        form->deleteAllControls();
        recorder.notices.clear();
        committed.clear();
        TextEditControl* t = make("old");
        ASSERT_TRUE(t->beginEditAt(12, 12));
        EXPECT_EQ(t->getEditState(), TextEditControl::kEditing);
        // The edit began at x 12, over the first glyph, so the caret has to move behind "old"
        // before typing can give "oldnew".
        key(t, DK::kKeyEnd);
        type(t, "new");
        EXPECT_EQ(t->getText(), "oldnew");
        EXPECT_EQ(key(t, c.key), 1);
        EXPECT_EQ(t->getText(), c.text);
        EXPECT_EQ(recorder.codes(), c.codes);
        EXPECT_EQ(t->getEditState(), TextEditControl::kIdle);
        EXPECT_EQ(committed,
                  c.key == DK::kKeyEscape ? std::vector<std::string>{} : std::vector<std::string>{"oldnew"});
    }
    TextEditControl* t = make("abc");
    EXPECT_FALSE(t->beginEditAt(200, 200)) << "a point outside the field";
    EXPECT_EQ(t->getEditState(), TextEditControl::kIdle);
}

TEST_F(TextEdit, PressReleaseAndDoubleClickBeginEdits) {
    TextEditControl* t = make("abcdef");
    // Glyphs are 2 wide after a margin of 1: x 15 is between c and d.
    button(t, 15, 12, 1);
    EXPECT_EQ(t->getEditState(), TextEditControl::kSelecting);
    EXPECT_EQ(t->getCursor().caret, 2);
    // The text starts at x 11, so x 19 is (19 - 11) / 2 = 4 glyphs in. The selection runs from 2
    // to 4, and the X typed below replaces "cd".
    move(t, 19, 12);
    EXPECT_EQ(t->getCursor().low(), 2);
    EXPECT_EQ(t->getCursor().high(), 4);
    button(t, 19, 12, 2);
    EXPECT_EQ(t->getEditState(), TextEditControl::kEditing);
    EXPECT_TRUE(recorder.notices.empty()) << "a press and release begins an edit without 100004";
    type(t, "X");
    EXPECT_EQ(t->getText(), "abXef");
    // Ends the running edit, so that the double click below starts a fresh one; the notices of
    // this commit are then dropped.
    t->commit(0, nullptr);
    recorder.notices.clear();
    button(t, 15, 12, 3);
    EXPECT_EQ(recorder.codes(), (std::vector<int32_t>{kBegan}));
    EXPECT_EQ(t->getCursor().high(), 5) << "the whole text selected";
}

TEST_F(TextEdit, ASingleLineFieldScrollsToKeepTheCaretInView) {
    // Room 10 pixels: five glyphs.
    TextEditControl* t = make("", {10, 10, 22, 24});
    ASSERT_TRUE(t->beginEditAt(12, 12));
    type(t, "abcdefgh");
    draw(t);
    // The caret stands at 8 and five glyphs fit, so the first one drawn is 8 - 5 = 3, the "d".
    EXPECT_EQ(t->getCursor().first, 3);
    EXPECT_EQ(glyphs(11, 10, 22), "defgh");
    // Moving the caret to the start must pull the view back as well, not just the caret.
    key(t, DK::kKeyHome);
    draw(t);
    EXPECT_EQ(glyphs(11, 10, 22), "abcde");
}

TEST_F(TextEdit, PasswordFieldsDrawStarsButCopyTheText) {
    TextEditControl* t = make("pw");
    t->setPassword(true);
    draw(t);
    EXPECT_EQ(glyphs(11, 10, 110), "**");
    // The double click selects the whole text, which the copy then takes.
    button(t, 12, 12, 3);
    key(t, DK::kKeyC | QX::UIA::kCtrlBit);
    std::string clip;
    ASSERT_TRUE(QX::KGL::GetClipboardText(clip));
    EXPECT_EQ(clip, "pw");
}

TEST_F(TextEdit, ClipboardKeysCutCopyAndPasteWithinTheLimit) {
    TextEditControl* t = make("hello");
    button(t, 12, 12, 3);
    // The cut empties the field and leaves "hello" on the clipboard. Each paste goes in at the
    // caret, so two of them give 10 characters.
    key(t, DK::kKeyX | QX::UIA::kCtrlBit);
    EXPECT_EQ(t->getText(), "");
    key(t, DK::kKeyV | QX::UIA::kCtrlBit);
    key(t, DK::kKeyV | QX::UIA::kCtrlBit);
    EXPECT_EQ(t->getText(), "hellohello");
    key(t, DK::kKeyV);
    EXPECT_EQ(t->getText(), "hellohello") << "V without Control is no paste";
    // Ten characters are already in the field, so this paste would go 10 past the limit. The text
    // must stop exactly at the limit.
    QX::KGL::PutClipboardText(std::string(TextEditControl::kMaxTextLength, 'z'));
    key(t, DK::kKeyV | QX::UIA::kCtrlBit);
    EXPECT_EQ(t->getText().size(), TextEditControl::kMaxTextLength);
}

TEST_F(TextEdit, AReadOnlyFieldIgnoresKeysAndClicks) {
    TextEditControl* t = make("fixed");
    t->setReadOnly(true);
    EXPECT_EQ(button(t, 12, 12, 3), 0);
    EXPECT_EQ(t->getEditState(), TextEditControl::kIdle);
    // The result is not checked: whatever it is, the key and the character after it must leave the
    // text alone.
    t->beginEditAt(12, 12);
    EXPECT_EQ(key(t, DK::kKeyDelete), 0);
    type(t, "x");
    EXPECT_EQ(t->getText(), "fixed");
    // It still scrolls: a long read-only text in a multi-line field takes the wheel.
    TextEditControl* log = make("", {10, 70, 110, 100});
    log->setOptionFlag(true);
    log->setTextString("1\n2\n3\n4\n5\n6\n7\n8\n9");
    log->setReadOnly(true);
    // The point lies inside the second field. The scroll offset turns negative as the content
    // moves up.
    QX::UIA::MouseWheelEvent wheel{20, 80, 0, -360};
    EXPECT_EQ(log->handleEvent(QX::UIA::kEventMouseWheel, &wheel), 1);
    EXPECT_LT(log->getScrollY(), 0);
    // Switching read-only on during an edit commits it.
    TextEditControl* other = make("edit", {10, 40, 110, 54});
    button(other, 12, 42, 3);
    type(other, "ed");
    // Drops what the double click and the typing sent, so that just the notices of setReadOnly are
    // compared.
    recorder.notices.clear();
    other->setReadOnly(true);
    EXPECT_EQ(recorder.codes(), (std::vector<int32_t>{kCommitted, kEnded}));
}

TEST_F(TextEdit, LinesBreakAtSpacesOrBeforeTheCharacterThatOverflows) {
    struct Case {
        const char* text;
        int32_t width; // the room is 2 less (the margins), glyphs are 2 wide
        bool trim;
        // Each entry is start, end and next. The line shows the text from start up to, but not
        // including, end; the characters from end to next are swallowed by the break.
        std::vector<std::vector<int32_t>> lines;
    };
    // Width 8 leaves room for three glyphs. In "ab cd" the space at 2 is swallowed, giving 0, 2,
    // 3. A trailing newline adds an empty last line, and an empty text still has one line. Width 3
    // has room for less than one glyph, yet each line takes one character so that breaking moves
    // on. With "ab   cd" the break swallows one space, or with trimming both spaces at 3 and 4.
    const Case cases[] = {
        {"ab cd", 8, false, {{0, 2, 3}, {3, 5, 5}}},
        {"abcdefgh", 8, false, {{0, 3, 3}, {3, 6, 6}, {6, 8, 8}}},
        {"ab\ncd", 100, false, {{0, 2, 3}, {3, 5, 5}}},
        {"ab\n", 100, false, {{0, 2, 3}, {3, 3, 3}}},
        {"", 100, false, {{0, 0, 0}}},
        {"ab", 3, false, {{0, 1, 1}, {1, 2, 2}}},
        {"ab   cd", 8, false, {{0, 3, 4}, {4, 7, 7}}},
        {"ab   cd", 8, true, {{0, 3, 5}, {5, 7, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" width " << c.width);
        form->deleteAllControls();
        TextEditControl* t = make(c.text);
        t->setOptionFlag(true);
        t->setReadOnly(c.trim);
        t->setTrimWrappedLines(c.trim);
        std::vector<std::vector<int32_t>> lines;
        for (const TextEditControl::Line& line : t->getLines(c.width))
            lines.push_back({line.start, line.end, line.next});
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(TextEdit, MultiLineKeysMoveThroughLinesAndEnterNeedsControlToCommit) {
    // Inner width 100 - 2 * 3 border - 15 bar = 79; room 77: 38 glyphs a line.
    TextEditControl* t = make("", {10, 10, 110, 60});
    t->setOptionFlag(true);
    ASSERT_TRUE(t->beginEditAt(12, 12));
    type(t, "abc");
    QX::UIA::CharEvent enter{'\r'};
    // The carriage return is stored as a newline, as the text checked below shows.
    EXPECT_EQ(t->handleEvent(QX::UIA::kEventChar, &enter), 1);
    EXPECT_EQ(key(t, DK::kKeyEnter), 0) << "plain Enter arrives as a character";
    type(t, "defgh");
    EXPECT_EQ(t->getText(), "abc\ndefgh");
    // The caret is at 9, column 5 of the second line. The first line has three characters, so it
    // lands at 3.
    key(t, DK::kKeyUp);
    EXPECT_EQ(t->getCursor().caret, 3) << "the x of the caret in the line above, cut to its end";
    key(t, DK::kKeyHome);
    EXPECT_EQ(t->getCursor().caret, 0);
    key(t, DK::kKeyDown | QX::UIA::kShiftBit);
    EXPECT_EQ(t->getCursor().caret, 4);
    EXPECT_EQ(t->getCursor().high(), 4);
    key(t, DK::kKeyEnd | QX::UIA::kCtrlBit);
    EXPECT_EQ(t->getCursor().caret, 9);
    EXPECT_EQ(key(t, DK::kKeyEnter | QX::UIA::kCtrlBit), 1);
    EXPECT_EQ(committed, (std::vector<std::string>{"abc\ndefgh"}));
}

TEST_F(TextEdit, APushedValueReplacesTypingOnlyWhenItDiffersFromTheStart) {
    TextEditControl* t = make("start");
    // No edit is running, so the value is taken at once and becomes the text the edit below starts
    // from.
    EXPECT_TRUE(t->setTextIfChanged("idle"));
    t->beginEditAt(12, 12);
    type(t, "typed");
    EXPECT_FALSE(t->setTextIfChanged("idle")) << "the value the edit began with";
    EXPECT_EQ(t->getText(), "typed");
    EXPECT_TRUE(t->setTextIfChanged("pushed"));
    EXPECT_EQ(t->getText(), "pushed");
}

TEST_F(TextEdit, RecordsRoundTripAndOldVersionsRead) {
    Writer v5;
    BaseRecord(v5, {0, 0, 80, 30});
    v5.i32(5);
    ItemRecord(v5, 1, "some text", 2);
    v5.u8(1).u8(0).u8(1).u8(0);
    TextEditControl read;
    ASSERT_TRUE(ReadRecord(read, v5.bytes));
    EXPECT_TRUE(read.isMultiLine());
    EXPECT_EQ(read.getText(), "some text");
    // Writing back must give the same bytes, so version 5 is also the version written.
    EXPECT_EQ(RecordOf(read), v5.bytes);

    struct Old {
        int32_t version;
        Bytes data;
        int32_t font;
        int32_t horizontal;
    };
    std::vector<Old> olds;
    // Each body has the layout of its version, with the font id first in versions 1 and 2 and
    // second in version 3. Bytes other than 1 count as set: the 5 in version 3 is expected as
    // alignment 1.
    olds.push_back({1, Writer().i32(7).str("one").u8(1).u8(0).bytes, 7, 1});
    olds.push_back({2, Writer().i32(8).i32(3).i32(0x102030).i32(4).str("two").u8(0).u8(9).bytes, 8, 0});
    olds.push_back({3, Writer().i32(0).i32(9).str("three").u8(5).u8(0).bytes, 9, 1});
    for (const Old& o : olds) {
        SCOPED_TRACE(o.version);
        Writer w;
        BaseRecord(w, {0, 0, 80, 30});
        w.i32(o.version);
        w.bytes.insert(w.bytes.end(), o.data.begin(), o.data.end());
        TextEditControl c;
        ASSERT_TRUE(ReadRecord(c, w.bytes));
        EXPECT_EQ(c.getItem().getFontId(), o.font);
        EXPECT_EQ(c.getItem().getHorizontalAlignment(), o.horizontal);
        EXPECT_EQ(c.getItem().getVerticalAlignment(), o.version == 2 ? 1 : 0);
    }
    // These are the values just outside the readable versions 1 to 5.
    for (int32_t bad : {0, 6}) {
        Writer w;
        BaseRecord(w, {0, 0, 80, 30});
        w.i32(bad);
        ItemRecord(w, 1, "x");
        TextEditControl c;
        EXPECT_FALSE(ReadRecord(c, w.bytes)) << bad;
    }
    // A text length beyond what the record holds fails the read without taking anything.
    Writer lying;
    BaseRecord(lying, {0, 0, 80, 30});
    // Version 1 and a font id are followed by a length of 1 << 30 with no text behind it.
    lying.i32(1).i32(7).i32(1 << 30);
    TextEditControl c;
    EXPECT_FALSE(ReadRecord(c, lying.bytes));
    EXPECT_EQ(c.getText(), "");
}

} // namespace textedit_test
