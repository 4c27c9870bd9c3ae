/*
 * Shows a number as editable text and changes it by mouse drag, typing or step keys. New values
 * pass through setValue, which limits them to the range, refreshes the text and, if asked,
 * notifies listeners. The mouse state decides what events mean: a press leads from idle to
 * dragging or selecting, a release ends the drag or turns selecting into typing, and commit or
 * cancel returns to idle. While typing, only the item's text changes; the stored value stays until
 * commit.
 */
#include "ValueEditControl_KGL.h"

#include "Form_KGL.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace QX::KGL {

namespace {

using DETAIL::KeyCode;

constexpr const char* kPitchNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr const char* kDefaultFormat = "%3.0f";

// A format from form data goes to printf with one double: only a text with exactly one conversion
// of a floating-point kind (flags, a width and a precision of at most two digits each) qualifies.
bool IsFloatFormat(const std::string& format) {
    // printf would end the text at a NUL, so the conversion checked here would not be the one used.
    if (format.find('\0') != std::string::npos) return false;
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
            ++i;
        // Steps over a run of digits and returns its length. For "%-6.2f dB" the flag loop takes
        // '-', this takes "6" and then "2", and 'f' completes the one conversion.
        const auto digits = [&]() {
            size_t n = 0;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) != 0) {
                ++i;
                ++n;
            }
            return n;
        };
        if (digits() > 2) return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (digits() > 2) return false;
        }
        // One 'l' is harmless, since "%lf" prints a double just like "%f". 'L' is refused below,
        // as it would make printf expect a long double.
        if (i < format.size() && format[i] == 'l') ++i;
        // strchr also finds the NUL that ends its set, so this test relies on the NUL check at the
        // top.
        if (i >= format.size() || std::strchr("fFeEgGaA", format[i]) == nullptr) return false;
        ++conversions;
    }
    // Zero conversions, as in "100%%", would never show the value; two would make printf read an
    // argument that is not passed.
    return conversions == 1;
}

// Stores the float's bit pattern as a 32-bit integer, so the exact value survives a round trip.
void WriteFloat(QX::GP::Stream& stream, float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    stream.writeInt32(bits);
}

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, and char may be signed, hence the
    // cast.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Octaves start at -2: note 0 is "C-2", note 60 gives 60 % 12 = 0 and 60 / 12 - 2 = 3, so "C3",
// and note 127 is "G8". commit compares typed text with these same names.
std::string MidiNoteName(int32_t note) {
    if (note < 0 || note > 127) return "???";
    return std::string(kPitchNames[note % 12]) + std::to_string(note / 12 - 2);
}

ValueEditControl::ValueEditControl() {
    setFocusable(true);
    showValue();
}

ValueEditControl::~ValueEditControl() = default;

// Listeners get whole numbers for the non-float types (2.7 becomes 2, -2.7 becomes -2), while
// mValue keeps its fraction so that small drag steps add up. The comparison relies on the order of
// the type constants.
float ValueEditControl::reported(float value) const {
    return mValueType >= kInteger && mValueType <= kChannel ? std::trunc(value) : value;
}

void ValueEditControl::formatValue(std::string& out, float value) const {
    // Converting a float outside the int32_t range is undefined, so the value is limited before
    // the cast.
    const int32_t whole = static_cast<int32_t>(std::trunc(std::clamp(value, -2.0e9f, 2.0e9f)));
    char buffer[128] = {};
    switch (mValueType) {
    case kFloat:
    case kInteger: {
        const double shown = mValueType == kFloat ? static_cast<double>(value) : static_cast<double>(whole);
        // The test uses the number as shown: 0.4 as an integer is 0 and goes blank, but as a float
        // it still prints, as "  0" with the default format.
        if (mBlankWhenZero && shown == 0.0) {
            out.clear();
            return;
        }
        // An unsuitable format is replaced only for printing. mFormat keeps the text, so write
        // stores it unchanged.
        const std::string& format = IsFloatFormat(mFormat) ? mFormat : std::string(kDefaultFormat);
        // Literal text around the number can make the result long; snprintf cuts it at 127
        // characters.
        std::snprintf(buffer, sizeof buffer, format.c_str(), shown);
        out = buffer;
        return;
    }
    case kNote:
        out = MidiNoteName(whole);
        return;
    case kChannel:
        out = whole == 0 ? std::string("omni") : whole < 17 ? std::to_string(whole) : std::string("???");
        return;
    default:
        // An unknown type leaves the caller's string alone; showValue passes an empty one, so the
        // field shows no text.
        return;
    }
}

void ValueEditControl::showValue() {
    std::string text;
    formatValue(text, mValue);
    setText(text.c_str());
}

void ValueEditControl::setValue(float value, bool notify, int32_t eventCode, void* event, bool final) {
    // A NaN would pass through both comparisons below unchanged.
    if (std::isnan(value)) value = mMinimum;
    value = std::max(value, mMinimum);
    // The maximum is applied last, so it wins if the range is reversed: with minimum 5 and maximum
    // 3 the value becomes 3.
    value = std::min(value, mMaximum);
    mValue = value;
    showValue();
    if (!notify) return;
    // The record lives on the stack, so listeners may use it only during the call. It is sent even
    // when the value has not changed; callers that want silence must check first.
    ValueEditEvent record{eventCode, event, reported(mValue), final};
    notifyListeners(kNotifyValueChanged, &record, false);
}

void ValueEditControl::setMinimum(float minimum) {
    // Notes and channels have fixed ranges set by setValueType, so a new limit is ignored for
    // them.
    if (mValueType != kFloat && mValueType != kInteger) return;
    mMinimum = minimum;
    // Setting the same value again brings it inside the new range and refreshes the text, without
    // a notification.
    setValue(mValue, false, 0, nullptr, false);
}

void ValueEditControl::setMaximum(float maximum) {
    if (mValueType != kFloat && mValueType != kInteger) return;
    mMaximum = maximum;
    setValue(mValue, false, 0, nullptr, false);
}

// Notes get the range 0 to 127 and channels 0 to 16. Switching back to a number type keeps the
// range then in force, so the caller has to set its own limits afterwards.
void ValueEditControl::setValueType(int32_t type) {
    mValueType = type;
    if (type == kNote || type == kChannel) {
        mMinimum = 0.0f;
        mMaximum = type == kNote ? 127.0f : 16.0f;
    }
    setValue(mValue, false, 0, nullptr, false);
}

// The format is only shortened here; whether it can be printed is decided in formatValue.
void ValueEditControl::setFormat(const std::string& format) {
    mFormat = format.substr(0, kMaxTextLength);
    showValue();
}

void ValueEditControl::setBlankWhenZero(bool on) {
    mBlankWhenZero = on;
    showValue();
}

// Replaces the shown text only and leaves mValue alone. Null counts as an empty text. If the item
// refuses the text, the selection stays and false is returned.
bool ValueEditControl::setText(const char* text) {
    const std::string_view value(text != nullptr ? text : "");
    if (!mItem.setText(value.substr(0, std::min(value.size(), kMaxTextLength)))) return false;
    mCursor.clearSelection();
    invalidate(0);
    return true;
}

// ---- typing ----

void ValueEditControl::beginTyping(bool selectAll) {
    // Saved only when coming from idle. After a press, handleMouse has already saved the text, and
    // saving it again in the middle of typing would make cancel restore a half-typed entry.
    if (mState == kIdle) mStartingText = mItem.getText();
    mState = kTyping;
    if (selectAll) mCursor.selectAll(mItem.getText());
    beginKeyTarget();
    invalidate(0);
}

void ValueEditControl::leaveTyping() {
    mState = kIdle;
    mCursor.reset();
    endKeyTarget();
    invalidate(0);
}

// Restoring the text is enough, as typing never touched mValue; listeners hear nothing.
void ValueEditControl::cancel() {
    mItem.setText(mStartingText);
    leaveTyping();
}

// Tries names first, ignoring case: for a note, "c#3" matches "C#3" and sets 61; for a channel,
// "omni" sets 0. Otherwise a leading number is taken, so "12 dB" gives 12 and a note can be typed
// as "60". Text without a number brings back the display of the old value and notifies nobody.
void ValueEditControl::commit(int32_t eventCode, void* event) {
    const std::string typed = mItem.getText();
    const std::string upper = Upper(typed);
    bool set = false;
    if (mValueType == kNote) {
        for (int32_t note = 0; note < 128 && !set; ++note)
            if (upper == MidiNoteName(note)) {
                setValue(static_cast<float>(note), true, eventCode, event, true);
                set = true;
            }
    } else if (mValueType == kChannel && upper == "OMNI") {
        setValue(0.0f, true, eventCode, event, true);
        set = true;
    }
    if (!set) {
        std::istringstream in(typed);
        float number = 0.0f;
        if (in >> number) {
            setValue(number, true, eventCode, event, true);
        } else {
            showValue();
        }
    }
    leaveTyping();
}

// Ends typing from outside an event, so the listeners' record carries event code 0 and a null
// event.
void ValueEditControl::commitIfTyping() {
    if (mState == kTyping) commit(0, nullptr);
}

// ---- events ----

int ValueEditControl::handleEvent(int code, void* record) {
    if (code == kEventGrabCancelled) {
        releaseMouseGrab();
        // A cancelled drag keeps the value reached so far and sends no final record.
        if (mState == kDragging || mState == kSelecting) mState = mState == kDragging ? kIdle : kTyping;
        return 1;
    }
    // The base class sees the event first, and its result is combined with this class's own, so an
    // event either of them used counts as handled.
    const int base = Control::handleEvent(code, record);
    // The handlers cast the record to the event type of its code range, so a null record must not
    // reach them.
    if (record != nullptr && code >= 1000 && code <= 1099)
        return (handleMouse(code, record) || base != 0) ? 1 : 0;
    if (record != nullptr && code >= 1100 && code <= 1199)
        return (handleKey(code, record) || base != 0) ? 1 : 0;
    if (code == QX::UIA::kEventTimer) {
        // The caret blinks only in the states that draw it; otherwise a tick causes no redraw.
        if (mState == kTyping || mState == kSelecting) {
            mCaretOn = !mCaretOn;
            invalidate(0);
        }
        return 1;
    }
    return base;
}

bool ValueEditControl::handleMouse(int code, void* record) {
    using namespace QX::UIA;
    if (code == kEventMouseMove) {
        const auto& e = *static_cast<const MouseMoveEvent*>(record);
        if (mState == kDragging) {
            drag(e);
            return true;
        }
        if (mState == kSelecting) {
            // The true argument extends the selection from where the press placed the caret.
            mCursor.moveTo(DETAIL::CaretFromX(mItem, getRect(), mItem.getText(), mCursor, e.x), true);
            invalidate(0);
            return true;
        }
        return false;
    }
    if (code != kEventMouseButton) return false;
    const auto& e = *static_cast<const MouseButtonEvent*>(record);
    const bool leftDouble = e.action == 3 && e.button == 1;
    const auto placeCaret = [&]() {
        mCursor.clearSelection();
        mCursor.caret = DETAIL::CaretFromX(mItem, getRect(), mItem.getText(), mCursor, e.x);
    };
    switch (mState) {
    case kIdle:
        // Dragging has priority over typing. A single press then starts a drag, so typing needs a
        // double click.
        if (mDragMode != kDragNone) {
            if (e.action == 1) {
                mState = kDragging;
                grabMouse();
                mLastY = e.y;
                mDragStartValue = reported(mValue);
                mFine = false;
                return true;
            }
            if (leftDouble && mTypingAllowed) {
                beginTyping(true);
                return true;
            }
            return false;
        }
        if (mTypingAllowed) {
            if (e.action != 1) return false;
            // Saved here because beginTyping finds the state already at selecting and skips it.
            mStartingText = mItem.getText();
            mState = kSelecting;
            placeCaret();
            grabMouse();
            invalidate(0);
            return true;
        }
        // Reached only when neither dragging nor typing is available. The double click resets to
        // zero, provided zero lies strictly inside the range.
        if (leftDouble && mMinimum < 0.0f && mMaximum > 0.0f) {
            setValue(0.0f, true, code, record, true);
            return true;
        }
        return false;
    case kDragging:
        if (e.action != 2) return true;
        mState = kIdle;
        releaseMouseGrab();
        {
            // Drag steps were reported as not final, so the release repeats the value with the
            // final mark, even if the mouse never moved.
            ValueEditEvent done{code, record, reported(mValue), true};
            notifyListeners(kNotifyValueChanged, &done, false);
        }
        return true;
    case kSelecting:
        if (e.action == 2) {
            releaseMouseGrab();
            // Passing false keeps the caret or selection that the mouse has just made.
            beginTyping(false);
        } else if (leftDouble) {
            mCursor.selectAll(mItem.getText());
            invalidate(0);
        }
        return true;
    case kTyping:
        if (leftDouble) {
            mCursor.selectAll(mItem.getText());
        } else if (e.action == 1 && e.button == 1) {
            placeCaret();
            // Selecting again within the typed text leaves mStartingText alone, so cancel still
            // returns to the text from before typing.
            mState = kSelecting;
            grabMouse();
        }
        invalidate(0);
        return true;
    default:
        return false;
    }
}

// Each move changes the value by the distance since the previous move, and a falling y raises it.
// With sensitivity 0.5, going from y 50 to 46 adds 2; with Shift held it adds 0.4.
void ValueEditControl::drag(const QX::UIA::MouseMoveEvent& e) {
    const bool shift = (e.modifiers & QX::UIA::kShiftBit) != 0;
    // When Shift changes, this move only sets a new reference point, so the value does not jump as
    // the step size switches.
    if (shift != mFine) {
        mFine = shift;
        mDragStartValue = mValue;
        mLastY = e.y;
        return;
    }
    const float step = mFine ? mSensitivity * 0.2f : mSensitivity;
    const auto dy = static_cast<float>(e.y - mLastY);
    // Because the reference follows each move, turning back after overshooting a limit takes
    // effect at once.
    mLastY = e.y;
    // Logarithms need a positive range and value: from a minimum or value of 0 or below the drag
    // runs linearly.
    if (mDragMode == kDragLogarithmic && mMinimum > 0.0f && mValue > 0.0f) {
        const float low = std::log10(mMinimum);
        // Guarantees low <= high, which std::clamp requires, even if the maximum is below the
        // minimum.
        const float high = std::log10(std::max(mMaximum, mMinimum));
        // The step counts in decades here: from 100, a step of 0.01 and 10 pixels upward give 2 +
        // 0.1, and 10 to the power 2.1 is about 125.9.
        const float w = std::clamp(std::log10(mValue) - step * dy, low, high);
        setValue(std::pow(10.0f, w), true, QX::UIA::kEventMouseMove, const_cast<QX::UIA::MouseMoveEvent*>(&e),
                 false);
        return;
    }
    // A purely horizontal move would otherwise notify listeners of an unchanged value.
    if (step * dy == 0.0f) return;
    setValue(mValue - step * dy, true, QX::UIA::kEventMouseMove, const_cast<QX::UIA::MouseMoveEvent*>(&e),
             false);
}

// Floats step by 5 times the sensitivity, or 50 times with the page keys: 0.05 and 0.5 for a
// sensitivity of 0.01. Notes page by 12, an octave; the other types use 1 and 10. A recognised key
// counts as handled even if the value stays the same.
bool ValueEditControl::stepByKey(const QX::UIA::KeyEvent& e) {
    using namespace DETAIL;
    float small = 1.0f;
    float big = 10.0f;
    if (mValueType == kFloat) {
        small = 5.0f * mSensitivity;
        big = 10.0f * small;
    } else if (mValueType == kNote) {
        big = 12.0f;
    }
    float value = mValue;
    switch (KeyCode(e.keyValue)) {
    case kKeyHome:
        value = mMaximum;
        break;
    case kKeyEnd:
        value = mMinimum;
        break;
    case kKeyPageUp:
        value += big;
        break;
    case kKeyPageDown:
        value -= big;
        break;
    case kKeyUp:
        value += small;
        break;
    case kKeyDown:
        value -= small;
        break;
    case kKeyKeypad5:
        if (!(mMinimum < 0.0f && mMaximum > 0.0f)) return true;
        value = 0.0f;
        break;
    default:
        return false;
    }
    // Limiting before the comparison means that a key pressed at the end of the range sends no
    // notification.
    value = std::min(std::max(value, mMinimum), mMaximum);
    if (value != mValue)
        setValue(value, true, QX::UIA::kEventKeyDown, const_cast<QX::UIA::KeyEvent*>(&e), true);
    return true;
}

bool ValueEditControl::handleKey(int code, void* record) {
    using namespace QX::UIA;
    if (mState == kTyping) {
        // setText may have replaced the text since the last key, so the cursor is fitted to the
        // present text before its positions are used.
        mCursor.limit(mItem.getText());
        std::string text = mItem.getText();
        if (code == kEventChar) {
            if (!DETAIL::TypeCharacter(static_cast<const CharEvent*>(record)->character, text, mCursor,
                                       kMaxTextLength))
                return true;
        } else if (code == kEventKeyDown) {
            switch (
                DETAIL::HandleLineKey(*static_cast<const KeyEvent*>(record), text, mCursor, kMaxTextLength)) {
            case DETAIL::LineKey::kIgnored:
                return false;
            case DETAIL::LineKey::kCancel:
                cancel();
                return true;
            case DETAIL::LineKey::kCommit:
                commit(code, record);
                return true;
            case DETAIL::LineKey::kDone:
                break;
            }
        } else {
            return false;
        }
        // Edits are made on a copy and stored here. Cancel and commit have returned earlier,
        // because writing the copy back after them would overwrite the text they restored or
        // formatted.
        mItem.setText(text);
        invalidate(0);
        return true;
    }
    // Step keys also work during a drag, but not while the mouse is selecting text.
    if ((mState == kIdle || mState == kDragging) && mKeyboard && hasKeyFocus() && code == kEventKeyDown)
        return stepByKey(*static_cast<const KeyEvent*>(record));
    return false;
}

// ---- drawing and life ----

void ValueEditControl::drawContent(QX::UIA::Picture& picture) {
    const Rect& rect = getRect();
    if (mState == kTyping || mState == kSelecting) {
        const std::string empty;
        // The item is drawn with an empty text in place of its own, since DrawEditLine then draws
        // the text with its selection and caret; both would show it twice.
        mItem.draw(picture, rect, 0, picture.getClipRect(), &empty, false);
        DETAIL::DrawEditLine(picture, mItem, rect, mItem.getText(), mCursor, mCaretOn);
    } else {
        mItem.draw(picture, rect, 0, picture.getClipRect(), nullptr, false);
    }
    if (hasKeyFocus() || hasFocusMark()) Control::drawContent(picture);
}

void ValueEditControl::attach(Form* form) {
    Control::attach(form);
    acquireItem(mItem);
    // The flag keeps a repeated attach from subscribing twice, and detach from ending a
    // subscription that was never made.
    if (!mTimerRegistered) {
        subscribeTimer(0, 10);
        mTimerRegistered = true;
    }
}

void ValueEditControl::detach() {
    if (mTimerRegistered) unsubscribeTimer(0);
    mTimerRegistered = false;
    releaseItem(mItem);
    Control::detach();
}

bool ValueEditControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    // Version 1 holds only the item, version 2 adds the range, format and input settings, and
    // version 3 the value type. Version 2 records therefore read as floats.
    if (!stream.isGood() || version < 1 || version > 3) return false;
    if (!mItem.read(stream)) return false;
    if (version >= 2) {
        const float minimum = stream.readFloat();
        const float maximum = stream.readFloat();
        std::string format;
        if (!stream.readString(format)) return false;
        const int typing = stream.readUInt8();
        const int blank = stream.readUInt8();
        const int32_t dragMode = stream.readInt32();
        const float sensitivity = stream.readFloat();
        const int keyboard = stream.readUInt8();
        const int32_t type = version == 3 ? stream.readInt32() : kFloat;
        // The settings sit in locals until this check, so a record cut short leaves these members
        // as they were, though the base part and the item may already have changed.
        if (!stream.isGood()) return false;
        mMinimum = minimum;
        mMaximum = maximum;
        mFormat = format.substr(0, kMaxTextLength);
        mTypingAllowed = typing != 0;
        mBlankWhenZero = blank != 0;
        mDragMode = dragMode;
        mSensitivity = sensitivity;
        mKeyboard = keyboard != 0;
        mValueType = type;
    }
    // Applies the type to the range and value: for notes and channels this replaces the limits
    // just read, and for each type it limits the value and redraws the text.
    setValueType(mValueType);
    return true;
}

bool ValueEditControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    // Writes the newest layout, whatever version was read. The order and width of the fields must
    // match read.
    stream.writeInt32(3);
    mItem.write(stream);
    WriteFloat(stream, mMinimum);
    WriteFloat(stream, mMaximum);
    stream.writeString(mFormat);
    stream.writeUInt8(mTypingAllowed ? 1 : 0);
    stream.writeUInt8(mBlankWhenZero ? 1 : 0);
    stream.writeInt32(mDragMode);
    WriteFloat(stream, mSensitivity);
    stream.writeUInt8(mKeyboard ? 1 : 0);
    stream.writeInt32(mValueType);
    return stream.isGood();
}

} // namespace QX::KGL
