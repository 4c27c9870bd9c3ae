// The text field: one line that scrolls sideways to keep the caret in view, or word-wrapped lines
// in a scrollable pane; editable or read-only, optionally a password field. While it is edited it
// is its form's key target: it takes the keys, blinks a caret, keeps a selection and talks to the
// clipboard, and it tells its listeners when an edit begins, what text was committed and when the
// edit ends.
#pragma once

#include "EditLine_KGL.h"
#include "ScrollablePaneControl_KGL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QX::KGL {

// Notification codes of the text field.
enum TextEditNotification : int32_t {
    kNotifyEditBegan = 100004,
    kNotifyEditEnded = 100005,
};

// The record of 100001, 100004 and 100005: what caused it and, for 100001, the text.
struct TextEditEvent {
    int32_t eventCode;
    void* event;
    const char* text;
};

class TextEditControl : public ScrollablePaneControl {
public:
    enum EditState : int32_t { kIdle = 0, kEditing = 1, kSelecting = 2 };
    // The longest text the field holds (typing, pasting and form data stop there).
    static constexpr size_t kMaxTextLength = 1u << 20;

    // One wrapped line: its characters [start, end) and where the next line starts.
    struct Line {
        int32_t start;
        int32_t end;
        int32_t next;
    };

    static const char* Name() { return "TextEdit"; }
    static Control* Create() { return new TextEditControl; }

    TextEditControl();
    ~TextEditControl() override;

    int handleEvent(int code, void* record) override;
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    void onKeyTargetReleased() override { commitIfEditing(); }
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    void getContentSize(int32_t& widthOut, int32_t& heightOut) override;
    int32_t getLineStep() override { return getLineHeight(); }

    // With a font of height h the larger of h * 12 / 10 and h + 2; 8 without a font.
    int32_t getLineHeight() const;
    // The line that starts at start, broken to the width (the pane's inner width when 0 or less).
    Line nextLine(int32_t start, int32_t width) const;
    // Every line of the text at the pane's inner width (at least one).
    std::vector<Line> getLines(int32_t width = 0) const;

    // True when the text changed (re-laid out, selection cleared, redrawn).
    bool setText(const char* text);
    bool setTextString(const std::string& text);
    // A pushed value: taken when read-only or not editing, or when it differs from the text the
    // edit began with.
    bool setTextIfChanged(const std::string& text);
    const std::string& getText() const { return mItem.getText(); }
    bool setFont(int32_t id);
    bool setHorizontalAlignment(int32_t alignment);
    bool setBackgroundMode(int32_t mode);
    bool setBackgroundColour(uint32_t argb);
    bool setPicture(int32_t id);
    void setLeftMargin(int32_t margin);
    void setRightMargin(int32_t margin);
    void setTopMargin(int32_t margin);
    void setBottomMargin(int32_t margin);
    bool setOptionFlag(bool multiLine);
    void setReadOnly(bool readOnly);
    void setPassword(bool password) { mPassword = password; }
    void setTrimWrappedLines(bool trim) { mTrim = trim; }
    bool beginEditAt(int32_t x, int32_t y);
    // The size that shows the whole text within the limits (0 or less: none).
    void getPreferredSize(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight,
                          int32_t& widthOut, int32_t& heightOut) const;
    void commit(int32_t eventCode, void* event);
    void cancel();
    void commitIfEditing();

    bool isMultiLine() const { return mMultiLine; }
    bool isReadOnly() const { return mReadOnly; }
    int32_t getEditState() const { return mState; }
    const DETAIL::EditCursor& getCursor() const { return mCursor; }
    bool isCaretAtLineEnd() const { return mLineEnd; }
    TextPanelItem& getItem() { return mItem; }

private:
    void relayout();
    bool handleMouse(int code, void* record);
    bool handleKey(int code, void* record);
    bool moveInLines(int32_t keyCode, bool shift, bool control);
    int32_t caretFromPoint(int32_t x, int32_t y);
    // The index of the line the caret is on.
    size_t caretLine(const std::vector<Line>& lines) const;
    void scrollCaretIntoView();
    void enterEditing();
    void endEdit();
    void notify(int32_t code, int32_t eventCode, void* event, const char* text);
    std::string shownText() const;
    int32_t lineX(const Line& line, const std::string& text) const;

    TextPanelItem mItem;
    bool mMultiLine = false;
    bool mReadOnly = false;
    bool mPassword = false;
    bool mTrim = false;
    std::string mStartingText;
    int32_t mState = kIdle;
    DETAIL::EditCursor mCursor;
    bool mLineEnd = false;
    bool mCaretOn = false;
    bool mTimerRegistered = false;
    bool mAttached = false;
    bool mPendingStyle = false;
    int32_t mPendingHighlight = 0;
    uint32_t mPendingColour = 0;
    int32_t mPendingCursor = 0;
};

} // namespace QX::KGL
