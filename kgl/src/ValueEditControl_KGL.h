// The numeric field: a float kept in a range, shown as formatted text (a number, a whole number, a
// MIDI note name or a MIDI channel with "omni" for 0) and changed by a vertical drag (linear or
// logarithmic), by keys, by a double click that resets it, or by typing a new value in place.
#pragma once

#include "Control_KGL.h"
#include "EditLine_KGL.h"

#include <cstdint>
#include <string>

namespace QX::KGL {

// The record of 100001: what caused it, the value (whole for the whole-number types) and whether
// it is final (false for the steps of a drag).
struct ValueEditEvent {
    int32_t eventCode;
    void* event;
    float value;
    bool final;
};

class ValueEditControl : public Control {
public:
    enum ValueType : int32_t { kFloat = 0, kInteger = 1, kNote = 2, kChannel = 3 };
    enum DragMode : int32_t { kDragNone = 0, kDragLinear = 1, kDragLogarithmic = 2 };
    enum EditState : int32_t { kIdle = 0, kTyping = 1, kSelecting = 2, kDragging = 3 };
    // The longest text the field holds.
    static constexpr size_t kMaxTextLength = 255;

    static const char* Name() { return "ValueEdit"; }
    static Control* Create() { return new ValueEditControl; }

    ValueEditControl();
    ~ValueEditControl() override;

    int handleEvent(int code, void* record) override;
    bool isTransparent() const override { return mItem.isTransparent(); }
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    void onKeyTargetReleased() override { commitIfTyping(); }
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    // The text for a value by the value type.
    virtual void formatValue(std::string& out, float value) const;

    // Clamped to the range, stored and shown; with notify 100001 even when nothing changed.
    void setValue(float value, bool notify, int32_t eventCode, void* event, bool final);
    // Types 0 and 1 only; the value is applied again, without notification.
    void setMinimum(float minimum);
    void setMaximum(float maximum);
    // Type 2 takes the range 0 to 127, type 3 0 to 16.
    void setValueType(int32_t type);
    // True when the text changed.
    bool setText(const char* text);
    void setFormat(const std::string& format);
    void setDragMode(int32_t mode) { mDragMode = mode; }
    void setDragSensitivity(float sensitivity) { mSensitivity = sensitivity; }
    void setKeyboard(bool on) { mKeyboard = on; }
    void setTypingAllowed(bool on) { mTypingAllowed = on; }
    void setBlankWhenZero(bool on);
    void commitIfTyping();

    float getValue() const { return mValue; }
    float getMinimum() const { return mMinimum; }
    float getMaximum() const { return mMaximum; }
    int32_t getValueType() const { return mValueType; }
    int32_t getEditState() const { return mState; }
    const std::string& getText() const { return mItem.getText(); }
    const std::string& getFormat() const { return mFormat; }
    const DETAIL::EditCursor& getCursor() const { return mCursor; }
    TextPanelItem& getItem() { return mItem; }

private:
    bool handleMouse(int code, void* record);
    bool handleKey(int code, void* record);
    bool stepByKey(const QX::UIA::KeyEvent& event);
    void drag(const QX::UIA::MouseMoveEvent& event);
    void beginTyping(bool selectAll);
    void commit(int32_t eventCode, void* event);
    void cancel();
    void leaveTyping();
    void showValue();
    float reported(float value) const;

    TextPanelItem mItem;
    std::string mFormat = "%3.0f";
    std::string mStartingText;
    float mValue = 0.0f;
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    int32_t mValueType = kFloat;
    bool mBlankWhenZero = false;
    int32_t mDragMode = kDragLinear;
    float mSensitivity = 0.2f;
    bool mKeyboard = false;
    bool mTypingAllowed = false;
    int32_t mState = kIdle;
    DETAIL::EditCursor mCursor;
    bool mCaretOn = false;
    bool mTimerRegistered = false;
    int32_t mLastY = 0;
    float mDragStartValue = 0.0f;
    bool mFine = false;
};

// The note name of a MIDI note (0 "C-2", 60 "C3", 127 "G8"); "???" outside 0 to 127.
std::string MidiNoteName(int32_t note);

} // namespace QX::KGL
