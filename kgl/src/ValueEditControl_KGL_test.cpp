/*
 * Drives the numeric field through its public calls and through simulated mouse, key and clipboard
 * input, then checks the text, value, edit state and notifications that result. The formatting and
 * stream tests use bare controls on the stack, while tests that need focus, the mouse grab or
 * drawing build theirs in the host's form with make(). A hook on the recorder copies each value
 * notification into two lists, which have to be cleared before the step whose notifications are
 * counted.
 */
#include "KglControlHost_test.h"
#include "ValueEditControl_KGL.h"

#include <cmath>

namespace valueedit_test {

using namespace kglcontrols;
using QX::KGL::ValueEditControl;
using QX::KGL::ValueEditEvent;
namespace DK = QX::KGL::DETAIL;

// The two lists grow in step, one entry for each value notification, so values[i] and finals[i]
// describe the same one.
struct ValueEdit : ControlHost {
    ValueEditControl* make(int32_t type, float minimum, float maximum, float value) {
        auto* c = add(new ValueEditControl, 7, {10, 10, 110, 24});
        c->getItem().setFont(1, form->getFontManager());
        // The type goes first because types 2 and 3 bring their own range and ignore the limits
        // that follow. The value goes last because it is clamped: set while the maximum was still
        // the initial 1, a 30 would be stored as 1.
        c->setValueType(type);
        c->setMinimum(minimum);
        c->setMaximum(maximum);
        c->setValue(value, false, 0, nullptr, false);
        recorder.onNotice = [this](int32_t, int32_t code, void* data) {
            if (code == QX::KGL::kNotifyValueChanged) {
                const auto* e = static_cast<const ValueEditEvent*>(data);
                values.push_back(e->value);
                finals.push_back(e->final);
            }
            return false;
        };
        return c;
    }
    // A double click starts typing with the text selected; the text typed then replaces it.
    void typeIn(ValueEditControl* c, const std::string& text) {
        c->setTypingAllowed(true);
        // Actions 1, 2 and 3 are press, release and double click. The clicks can report a value of
        // their own, so the records are cleared once typing has begun and then hold only what the
        // typed text and the keys after it cause.
        button(c, 20, 15, 1);
        button(c, 20, 15, 2);
        button(c, 20, 15, 3);
        ASSERT_EQ(c->getEditState(), ValueEditControl::kTyping);
        recorder.notices.clear();
        values.clear();
        finals.clear();
        type(c, text);
    }
    std::vector<float> values;
    std::vector<bool> finals;
};

TEST_F(ValueEdit, ValuesAreShownByTheirType) {
    struct Case {
        int32_t type;
        float minimum, maximum, value;
        bool blank;
        const char* format;
        const char* shown;
    };
    // Whole-number values lose their fraction before they are formatted: 3.9 becomes 3 and shows
    // as "3.0", and 0.4 becomes 0, which the blank option hides. The rows of types 2 and 3 pass
    // limits of 0 and 0 that have no effect, so 127 is still G8 and 40 is clamped to 16.
    const Case cases[] = {
        {1, 0, 127, 200, false, "%3.0f", "127"},
        {0, -10, 10, 2.5f, false, "%.2f", "2.50"},
        {0, -10, 10, -20, false, "%.1f", "-10.0"},
        {0, -10, 10, 0, true, "%.1f", ""},
        {1, 0, 10, 0.4f, true, "%3.0f", ""},
        {1, 0, 10, 3.9f, false, "%.1f", "3.0"},
        {2, 0, 0, 60, false, "", "C3"},
        {2, 0, 0, 0, false, "", "C-2"},
        {2, 0, 0, 61, false, "", "C#3"},
        {2, 0, 0, 127, false, "", "G8"},
        {3, 0, 0, 0, false, "", "omni"},
        {3, 0, 0, 16, false, "", "16"},
        {3, 0, 0, 40, false, "", "16"},
        // A format from form data that printf cannot take with one double falls back to the default.
        {0, 0, 100, 5, false, "%s", "  5"},
        {0, 0, 100, 5, false, "%n%f", "  5"},
        {0, 0, 100, 5, false, "%*f", "  5"},
        {0, 0, 100, 5, false, "no conversion", "  5"},
        {0, 0, 100, 5, false, "%5.1f dB", "  5.0 dB"},
        {0, 0, 100, 5, false, "%999f", "  5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << c.type << " value " << c.value << " format " << c.format);
        ValueEditControl v;
        v.setFormat(c.format);
        v.setBlankWhenZero(c.blank);
        v.setValueType(c.type);
        v.setMinimum(c.minimum);
        v.setMaximum(c.maximum);
        v.setValue(c.value, false, 0, nullptr, false);
        EXPECT_EQ(v.getText(), c.shown);
    }
    // A NUL where the conversion letter goes (printf would see "%5" alone) falls back too.
    for (const std::string& format : {std::string("%5\0", 3), std::string("%.1\0f", 5)}) {
        // These formats are built with an explicit length, 3 and 5 bytes, because a plain literal
        // would end at the NUL and lose it.
        ValueEditControl v;
        v.setFormat(format);
        v.setMinimum(0);
        v.setMaximum(100);
        v.setValue(5, false, 0, nullptr, false);
        EXPECT_EQ(v.getText(), "  5") << "format of " << format.size() << " bytes";
    }
}

TEST_F(ValueEdit, TypedTextIsCommittedByType) {
    struct Case {
        int32_t type;
        const char* typed;
        bool sent;
        float value;
        const char* shown;
    };
    // A note is (octave + 2) * 12 plus its semitone: c#3 gives 60 + 1 = 61 and g8 gives 120 + 7 =
    // 127. Text that does not parse keeps the old value and sends nothing, so H4 leaves the
    // starting 30, shown as F#0; in type 3 that 30 was already clamped to 16. A number out of
    // range is clamped and still sent, 500 as 100. For 12.6 only the text is rounded, by "%3.0f".
    const Case cases[] = {
        {2, "c#3", true, 61, "C#3"},  {2, "C#3", true, 61, "C#3"},  {2, "g8", true, 127, "G8"},
        {2, "H4", false, 30, "F#0"},  {3, "omni", true, 0, "omni"}, {3, "OmNi", true, 0, "omni"},
        {3, "12", true, 12, "12"},    {0, "abc", false, 30, " 30"}, {0, "12.6", true, 12.6f, " 13"},
        {0, "500", true, 100, "100"}, {1, "7.8", true, 7, "  7"},   {3, "x", false, 16, "16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " typed " << c.typed);
        form->deleteAllControls();
        // Replacing the recorder drops its hook, so this has to come before make(), which installs
        // a new one.
        recorder = Recorder();
        ValueEditControl* v = make(c.type, 0, 100, 30);
        typeIn(v, c.typed);
        EXPECT_EQ(v->getText(), c.typed) << "the typed text replaced the selected one";
        EXPECT_EQ(key(v, DK::kKeyEnter), 1);
        EXPECT_EQ(v->getEditState(), ValueEditControl::kIdle);
        EXPECT_EQ(v->getText(), c.shown);
        // Fatal on a wrong count, because values[0] is read next.
        ASSERT_EQ(values.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_FLOAT_EQ(values[0], c.value);
            EXPECT_TRUE(finals[0]);
        }
    }
}

TEST_F(ValueEdit, EscapeRestoresTheTextAndTabCommits) {
    ValueEditControl* v = make(0, 0, 100, 42);
    typeIn(v, "77");
    EXPECT_EQ(key(v, DK::kKeyEscape), 1);
    EXPECT_EQ(v->getText(), " 42");
    EXPECT_FLOAT_EQ(v->getValue(), 42);
    EXPECT_TRUE(recorder.notices.empty()) << "Escape sends nothing";
    EXPECT_EQ(v->getEditState(), ValueEditControl::kIdle);

    // Reusing the control shows that Escape left it able to start typing again. The single entry
    // in values then proves that Tab commits once, without a second notification for leaving the
    // typing state.
    typeIn(v, "77");
    EXPECT_EQ(key(v, DK::kKeyTab), 1);
    EXPECT_FLOAT_EQ(v->getValue(), 77);
    EXPECT_EQ(values, (std::vector<float>{77}));
}

TEST_F(ValueEdit, EditingKeysAndTheClipboard) {
    ValueEditControl* v = make(0, 0, 100, 42);
    typeIn(v, "123");
    // The caret stands behind the 3, so two steps left with Shift select "23". Cutting leaves "1",
    // and pasting at Home puts the pair before it, with the caret between the 3 and the 1.
    key(v, DK::kKeyLeft | QX::UIA::kShiftBit);
    key(v, DK::kKeyLeft | QX::UIA::kShiftBit);
    key(v, DK::kKeyC | QX::UIA::kCtrlBit);
    std::string clip;
    ASSERT_TRUE(QX::KGL::GetClipboardText(clip));
    EXPECT_EQ(clip, "23");
    key(v, DK::kKeyX | QX::UIA::kCtrlBit);
    EXPECT_EQ(v->getText(), "1");
    key(v, DK::kKeyHome);
    key(v, DK::kKeyV | QX::UIA::kCtrlBit);
    EXPECT_EQ(v->getText(), "231");
    key(v, DK::kKeyDelete);
    key(v, DK::kKeyBackspace);
    EXPECT_EQ(v->getText(), "2") << "Delete took the 1 after the caret, Backspace the 3 before it";
    // Pasting more than the field holds keeps the field at its limit.
    QX::KGL::PutClipboardText(std::string(1000, '9'));
    // The field holds "2", so 254 of the 1000 nines fit: a long paste is cut, not refused.
    key(v, DK::kKeyV | QX::UIA::kCtrlBit);
    EXPECT_EQ(v->getText().size(), ValueEditControl::kMaxTextLength);
    type(v, "\x01\x1f");
    EXPECT_EQ(v->getText().size(), ValueEditControl::kMaxTextLength) << "control characters are swallowed";
}

TEST_F(ValueEdit, DragsLinearlyAndLogarithmically) {
    struct Case {
        int32_t mode;
        float minimum, maximum, start, sensitivity;
        int32_t shift; // Shift held from the second move on
        int32_t dy;
        float expected;
    };
    // Upward travel raises the value. Linear mode adds pixels times sensitivity: 10 * 0.5 takes 50
    // to 55, and with Shift 10 * 0.1 gives 51. Logarithmic mode counts powers of ten: 10 * 0.1 is
    // one decade, from 100 up to 1000 or down to 10. A result beyond the maximum stops there, as
    // 1000 does at 500.
    const Case cases[] = {
        {1, 0, 100, 50, 0.5f, 0, -10, 55},
        {1, 0, 100, 50, 0.5f, 0, 10, 45},
        {1, 0, 100, 99, 0.5f, 0, -10, 100},
        // Shift restarts the drag at the point where it is pressed and moves at a fifth.
        {1, 0, 100, 50, 0.5f, 1, -10, 51},
        {2, 1, 10000, 100, 0.1f, 0, -10, 1000},
        {2, 1, 500, 100, 0.1f, 0, -10, 500},
        {2, 1, 10000, 100, 0.1f, 0, 10, 10},
        // No logarithms of a minimum or value of 0 or below: those drag linearly.
        {2, 0, 100, 50, 0.5f, 0, -10, 55},
        {2, -50, 100, -10, 0.5f, 0, -10, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " from " << c.start << " dy " << c.dy);
        form->deleteAllControls();
        values.clear();
        finals.clear();
        ValueEditControl* v = make(0, c.minimum, c.maximum, c.start);
        v->setDragMode(c.mode);
        v->setDragSensitivity(c.sensitivity);
        const int32_t modifiers = c.shift != 0 ? QX::UIA::kShiftBit : 0;
        EXPECT_EQ(button(v, 20, 100, 1), 1);
        EXPECT_EQ(v->getEditState(), ValueEditControl::kDragging);
        EXPECT_EQ(form->getGrabControl(), v);
        // A move without travel shows the control the Shift key at the press point, so the ten
        // pixels of the next move are measured from there.
        move(v, 20, 100, modifiers);
        move(v, 20, 100 + c.dy, modifiers);
        // The tolerance grows with the expected value, since a logarithmic drag does not land
        // exactly on 1000 in floating point.
        EXPECT_NEAR(v->getValue(), c.expected, std::fabs(c.expected) * 1e-4 + 1e-4);
        ASSERT_FALSE(finals.empty());
        EXPECT_FALSE(finals.back()) << "the steps of a drag are not final";
        button(v, 20, 100 + c.dy, 2);
        EXPECT_TRUE(finals.back()) << "the release is";
        EXPECT_EQ(v->getEditState(), ValueEditControl::kIdle);
        EXPECT_EQ(form->getGrabControl(), nullptr);
        EXPECT_TRUE(std::isfinite(v->getValue()));
    }
}

TEST_F(ValueEdit, KeysStepTheValueByType) {
    struct Case {
        int32_t type;
        float minimum, maximum, start;
        int32_t key;
        float expected;
        bool sent;
    };
    // Arrows step by 1 and the page keys by 10, or by 12, an octave, for notes. Home goes to the
    // maximum and End to the minimum. Keypad 5 sets 0 only when the minimum is below 0. A key that
    // changes nothing is still taken but sends no notification.
    const Case cases[] = {
        {0, -100, 100, 10, DK::kKeyUp, 11, true},     {0, -100, 100, 10, DK::kKeyPageDown, 0, true},
        {1, -100, 100, 10, DK::kKeyPageUp, 20, true}, {2, 0, 0, 60, DK::kKeyPageUp, 72, true},
        {2, 0, 0, 60, DK::kKeyDown, 59, true},        {0, -100, 100, 10, DK::kKeyHome, 100, true},
        {0, -100, 100, 10, DK::kKeyEnd, -100, true},  {0, -100, 100, 10, DK::kKeyKeypad5, 0, true},
        {0, 0, 100, 10, DK::kKeyKeypad5, 10, false},  {0, -100, 100, 100, DK::kKeyUp, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " key " << c.key);
        form->deleteAllControls();
        values.clear();
        ValueEditControl* v = make(c.type, c.minimum, c.maximum, c.start);
        v->setKeyboard(true);
        EXPECT_EQ(key(v, c.key), 0) << "without the keyboard focus";
        button(v, 20, 15, 1);
        button(v, 20, 15, 2);
        ASSERT_TRUE(v->hasKeyFocus());
        // Drops what the focusing click reported, so that only the key's notification is counted.
        values.clear();
        EXPECT_EQ(key(v, c.key), 1);
        EXPECT_FLOAT_EQ(v->getValue(), c.expected);
        EXPECT_EQ(values.size(), c.sent ? 1u : 0u);
    }
}

TEST_F(ValueEdit, DoubleClickWithoutDragOrTypingResetsInsideTheRange) {
    for (float minimum : {-10.0f, 0.0f}) {
        form->deleteAllControls();
        values.clear();
        ValueEditControl* v = make(0, minimum, 10, 5);
        // With dragging off here and typing off by default, the double click is left to reset the
        // value. It goes to 0 only when the minimum is below 0; with a minimum of 0 the 5 stays
        // and nothing is sent.
        v->setDragMode(0);
        button(v, 20, 15, 3);
        EXPECT_FLOAT_EQ(v->getValue(), minimum < 0 ? 0.0f : 5.0f);
        EXPECT_EQ(values.size(), minimum < 0 ? 1u : 0u);
    }
}

TEST_F(ValueEdit, DrawsTheValueAndWhileTypingTheCaretFollowsTheText) {
    ValueEditControl* v = make(1, 0, 1000, 123);
    v->setFormat("%.0f");
    draw(v);
    EXPECT_EQ(glyphs(11, 10, 110), "123");
    // A field of room 10 (5 glyphs): typing past its end moves the first visible character.
    v->layout({10, 10, 22, 24});
    // The caret ends up behind the eighth character and five fit, so characters 3 to 7 are
    // visible: "65432". Home brings the first one back to 0.
    typeIn(v, "98765432");
    draw(v);
    EXPECT_EQ(v->getCursor().first, 3);
    EXPECT_EQ(glyphs(11, 10, 22), "65432");
    key(v, DK::kKeyHome);
    draw(v);
    EXPECT_EQ(v->getCursor().first, 0);
    EXPECT_EQ(glyphs(11, 10, 22), "98765");
}

TEST_F(ValueEdit, RecordsRoundTripAndOldVersionsRead) {
    Writer v3;
    BaseRecord(v3, {1, 2, 50, 20});
    v3.i32(3);
    // The item's text is what the control shows for its value after the read.
    ItemRecord(v3, 1, "+0.0");
    F32(v3, -24.0f);
    F32(v3, 24.0f);
    v3.str("%+.1f");
    v3.u8(1).u8(0).i32(2);
    F32(v3, 0.05f);
    v3.u8(1).i32(1);
    ValueEditControl read;
    ASSERT_TRUE(ReadRecord(read, v3.bytes));
    EXPECT_EQ(read.getFormat(), "%+.1f");
    EXPECT_FLOAT_EQ(read.getMinimum(), -24.0f);
    EXPECT_EQ(read.getValueType(), 1);
    // The bytes match only because value 0, inside -24 to 24, shows as "+0.0" by the format that
    // was read, the same text the item was stored with.
    EXPECT_EQ(RecordOf(read), v3.bytes);

    // Version 2 stops before the value type, version 1 after the item.
    Writer v2;
    BaseRecord(v2, {1, 2, 50, 20});
    v2.i32(2);
    ItemRecord(v2, 1, "");
    F32(v2, 0.0f);
    F32(v2, 16.0f);
    v2.str("%3.0f").u8(0).u8(0).i32(1);
    F32(v2, 0.2f);
    v2.u8(0);
    ValueEditControl two;
    ASSERT_TRUE(ReadRecord(two, v2.bytes));
    EXPECT_EQ(two.getValueType(), 0);
    EXPECT_FLOAT_EQ(two.getMaximum(), 16.0f);

    Writer v1;
    BaseRecord(v1, {1, 2, 50, 20});
    v1.i32(1);
    ItemRecord(v1, 1, "");
    ValueEditControl one;
    ASSERT_TRUE(ReadRecord(one, v1.bytes));
    // Fields that an old version lacks keep their initial values, here the maximum 1 and the
    // default format.
    EXPECT_FLOAT_EQ(one.getMaximum(), 1.0f);
    EXPECT_EQ(one.getFormat(), "%3.0f");

    // The nearest numbers outside the accepted versions 1 to 3.
    for (int32_t bad : {0, 4}) {
        Writer w;
        BaseRecord(w, {1, 2, 50, 20});
        w.i32(bad);
        ItemRecord(w, 1, "");
        ValueEditControl control;
        EXPECT_FALSE(ReadRecord(control, w.bytes)) << "version " << bad;
    }
    // A record cut short fails without taking half of it.
    Bytes cut = v3.bytes;
    // Three bytes less cuts into the last field, the four-byte value type. All earlier fields are
    // readable, yet the format must keep its default, so nothing may be stored before the whole
    // record has been read.
    cut.resize(cut.size() - 3);
    ValueEditControl shortRead;
    EXPECT_FALSE(ReadRecord(shortRead, cut));
    EXPECT_EQ(shortRead.getFormat(), "%3.0f");
}

} // namespace valueedit_test
