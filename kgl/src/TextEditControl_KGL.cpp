/*
 * Edits, wraps and draws the text held by mItem; the wrapped lines are not stored but worked out
 * again by nextLine whenever layout, drawing, the mouse or the caret needs them. An edit takes
 * mState from kIdle to kEditing, directly or by way of kSelecting during a mouse selection, and
 * commit or cancel takes it back. mStartingText is saved as the edit leaves kIdle and has to stay
 * as it is until the end, since cancel and setTextIfChanged depend on it. mCursor holds indices
 * into the text, and mLineEnd settles which line the caret is on when one index fits two.
 */
#include "TextEditControl_KGL.h"

#include "Form_KGL.h"
#include "ScrollablePane_KGL.h"

#include <algorithm>

namespace QX::KGL {

namespace {

using DETAIL::KeyCode;

// Measures one character by itself so that nextLine can add up widths as it goes. The view covers
// the parameter c and is good only during this call.
int32_t CharWidth(const Font* font, char c) {
    return DETAIL::TextWidth(font, std::string_view(&c, 1));
}

} // namespace

TextEditControl::TextEditControl() {
    setFocusable(true);
}

TextEditControl::~TextEditControl() = default;

// ---- lines ----

int32_t TextEditControl::getLineHeight() const {
    const Font* font = mItem.getFont();
    if (font == nullptr) return 8;
    const int32_t h = font->getHeight();
    // The h + 2 term matters for small fonts: height 6 gives max(7, 8) = 8, height 20 gives
    // max(24, 22) = 24. caretFromPoint divides by the result, so it must not be zero.
    return std::max(h * 12 / 10, h + 2);
}

// Adds up character widths until one no longer fits in room. With characters 10 wide and a room of
// 50, "ab cdef" overflows at the e and breaks at the space, giving {0, 2, 3}, so the space is on
// neither line. "abcdefg" has no space and is cut before the f, giving {0, 5, 5}. Short of the end
// of the text, end equal to next therefore means a cut inside a word, which the caret code relies
// on.
TextEditControl::Line TextEditControl::nextLine(int32_t start, int32_t width) const {
    const std::string& text = mItem.getText();
    const Font* font = mItem.getFont();
    const auto size = static_cast<int32_t>(text.size());
    if (width <= 0) width = getViewport().right - getViewport().left;
    const int32_t room = width - mItem.getLeftMargin() - mItem.getRightMargin();
    int32_t x = 0;
    int32_t breakEnd = -1;
    int32_t breakNext = -1;
    for (int32_t i = start; i < size; ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (c == '\n') return {start, i, i + 1};
        if (c == ' ') {
            breakEnd = i;
            breakNext = i + 1;
        }
        const int32_t w = CharWidth(font, c);
        // i > start puts at least one character on the line even if it is wider than room. Without
        // it next could equal start and getLines would never finish.
        if (x + w > room && i > start) {
            Line line = breakNext > start ? Line{start, breakEnd, breakNext} : Line{start, i, i};
            // Further spaces after a break are skipped only in read-only text; in editable text
            // they begin the next line, where the caret can reach them.
            if (mReadOnly && mMultiLine && mTrim)
                while (line.next < size && text[static_cast<size_t>(line.next)] == ' ')
                    ++line.next;
            return line;
        }
        x += w;
    }
    return {start, size, size};
}

// Starts each line at the next of the one before. Empty text still gives one line, {0, 0, 0}, so
// callers such as caretLine may use the result without checking for an empty list. "ab\n" gives
// {0, 2, 3} and {3, 3, 3}.
std::vector<TextEditControl::Line> TextEditControl::getLines(int32_t width) const {
    const std::string& text = mItem.getText();
    const auto size = static_cast<int32_t>(text.size());
    std::vector<Line> lines;
    int32_t start = 0;
    for (;;) {
        const Line line = nextLine(start, width);
        lines.push_back(line);
        if (line.next >= size) {
            // A text that ends with a line feed has an empty last line.
            if (line.end < size && text[static_cast<size_t>(line.end)] == '\n')
                lines.push_back({size, size, size});
            break;
        }
        start = line.next;
    }
    return lines;
}

// The width is the control's own width less bars, borders and margins, because the lines are
// already wrapped to the pane. Text that fits on one line reports 1 by 1.
void TextEditControl::getContentSize(int32_t& widthOut, int32_t& heightOut) {
    const std::vector<Line> lines = getLines();
    if (lines.size() <= 1) {
        widthOut = heightOut = 1;
        return;
    }
    const Rect& r = getRect();
    widthOut = r.right - r.left - 2 * (getBarThickness() + getBorderWidth()) - mItem.getLeftMargin() -
               mItem.getRightMargin();
    heightOut = static_cast<int32_t>(lines.size()) * getLineHeight();
}

void TextEditControl::getPreferredSize(int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                                       int32_t maxHeight, int32_t& widthOut, int32_t& heightOut) const {
    const Font* font = mItem.getFont();
    const Rect& r = getRect();
    if (font == nullptr) {
        widthOut = r.right - r.left;
        heightOut = r.bottom - r.top;
        return;
    }
    const int32_t margins = mItem.getLeftMargin() + mItem.getRightMargin();
    if (!mMultiLine) {
        widthOut = font->getTextWidth(mItem.getText()) + margins;
        heightOut = font->getHeight() + mItem.getTopMargin() + mItem.getBottomMargin();
        if (maxWidth > 0) widthOut = std::min(widthOut, maxWidth);
    } else {
        const int32_t border = getBorderWidth();
        // Without a limit the width must still be positive, since nextLine reads 0 as the pane's
        // width; 1 << 30 leaves, in practice, only line feeds to break lines. Margins stay
        // included because nextLine subtracts them: a limit of 200 with a border of 2 wraps at
        // 196.
        const int32_t wrap = maxWidth > 0 ? maxWidth - 2 * border : 1 << 30;
        int32_t widest = 0;
        const std::vector<Line> lines = getLines(wrap);
        for (const Line& line : lines)
            widest =
                std::max(widest, font->getTextWidth(std::string_view(mItem.getText())
                                                        .substr(static_cast<size_t>(line.start),
                                                                static_cast<size_t>(line.end - line.start))));
        widthOut = widest + margins + 2 * border;
        heightOut = static_cast<int32_t>(lines.size()) * getLineHeight() + 2 * border;
    }
    // The minimum is applied after the maximum and wins a conflict: maxHeight 40 with minHeight 50
    // gives 50.
    if (maxHeight > 0) heightOut = std::min(heightOut, maxHeight);
    if (minWidth > 0) widthOut = std::max(widthOut, minWidth);
    if (minHeight > 0) heightOut = std::max(heightOut, minHeight);
}

// ---- settings ----

void TextEditControl::relayout() {
    // measure works on a copy, and layout runs only if the copy came back different. updateLayout
    // runs either way, because new text can wrap differently inside the same rectangle.
    Rect r = getRect();
    mItem.measure(r);
    if (!(r == getRect())) layout(r);
    updateLayout();
    mCursor.clearSelection();
    invalidate(0);
}

bool TextEditControl::setText(const char* text) {
    const std::string_view value(text != nullptr ? text : "");
    if (!mItem.setText(value.substr(0, std::min(value.size(), kMaxTextLength)))) return false;
    // The cursor is limited to the new, perhaps shorter, text before relayout, so that no stale
    // index is used for layout or drawing.
    mCursor.limit(mItem.getText());
    relayout();
    return true;
}

// Going through a C string ends the text at its first zero character.
bool TextEditControl::setTextString(const std::string& text) {
    return setText(text.c_str());
}

// During an edit a value equal to mStartingText is dropped, so a refresh with the old value does
// not wipe out typing: an edit begun on "10" that now shows "125" ignores "10" but gives way to
// "11".
bool TextEditControl::setTextIfChanged(const std::string& text) {
    if (mReadOnly || mState == kIdle || text != mStartingText) return setTextString(text);
    return false;
}

// As with the background setters below, false means that no new layout was made and the selection
// was kept.
bool TextEditControl::setFont(int32_t id) {
    if (!mItem.setFont(id, getFontManager())) return false;
    relayout();
    return true;
}

bool TextEditControl::setHorizontalAlignment(int32_t alignment) {
    if (alignment == mItem.getHorizontalAlignment()) return false;
    mItem.setHorizontalAlignment(alignment);
    relayout();
    return true;
}

bool TextEditControl::setBackgroundMode(int32_t mode) {
    if (!mItem.setMode(mode)) return false;
    relayout();
    return true;
}

bool TextEditControl::setBackgroundColour(uint32_t argb) {
    if (!mItem.setColour(argb)) return false;
    relayout();
    return true;
}

bool TextEditControl::setPicture(int32_t id) {
    if (!mItem.setPicture(id, getPictureManager())) return false;
    relayout();
    return true;
}

// The margin setters don't compare with the old value, so setting the same margin again still
// clears the selection through relayout.
void TextEditControl::setLeftMargin(int32_t margin) {
    mItem.setLeftMargin(margin);
    relayout();
}

void TextEditControl::setRightMargin(int32_t margin) {
    mItem.setRightMargin(margin);
    relayout();
}

void TextEditControl::setTopMargin(int32_t margin) {
    mItem.setTopMargin(margin);
    relayout();
}

void TextEditControl::setBottomMargin(int32_t margin) {
    mItem.setBottomMargin(margin);
    relayout();
}

// Calls updateLayout rather than relayout, so the control's rectangle is not measured again and
// the selection stays.
bool TextEditControl::setOptionFlag(bool multiLine) {
    if (multiLine == mMultiLine) return false;
    mMultiLine = multiLine;
    updateLayout();
    invalidate(0);
    return true;
}

// Turning the field read-only commits an open edit instead of dropping it. The flag is set first,
// so listeners told of the commit already find the field read-only.
void TextEditControl::setReadOnly(bool readOnly) {
    mReadOnly = readOnly;
    if (readOnly && mState != kIdle) commit(0, nullptr);
}

// ---- editing ----

void TextEditControl::notify(int32_t code, int32_t eventCode, void* event, const char* text) {
    // The record is on the stack, so a listener that needs its contents later has to copy them
    // during the call.
    TextEditEvent record{eventCode, event, text};
    notifyListeners(code, &record, false);
}

void TextEditControl::enterEditing() {
    mState = kEditing;
    beginKeyTarget();
}

// Listeners hear of the edit after mStartingText is saved but while mState is still kIdle. A field
// already in kEditing keeps its caret and selection and still returns true, as the result only
// tells whether the point was inside.
bool TextEditControl::beginEditAt(int32_t x, int32_t y) {
    if (!DETAIL::RectContains(getRect(), x, y)) return false;
    if (mState == kIdle) {
        mStartingText = mItem.getText();
        notify(kNotifyEditBegan, 0, nullptr, nullptr);
    }
    if (mState != kEditing) {
        mCursor.selectAll(mItem.getText());
        enterEditing();
        invalidate(0);
    }
    return true;
}

// The common end of commit and cancel, which set mState themselves. It scrolls back to the left
// edge but keeps the vertical position.
void TextEditControl::endEdit() {
    mCursor.reset();
    mLineEnd = false;
    scrollTo(0, getScrollY());
    endKeyTarget();
}

// The text is reported before endEdit resets the cursor. mState is tested only after the listeners
// have run, so if one of them already ended the edit, no further kNotifyEditEnded goes out. A call
// while idle still reports the value.
void TextEditControl::commit(int32_t eventCode, void* event) {
    notify(kNotifyValueChanged, eventCode, event, mItem.getText().c_str());
    endEdit();
    if (mState != kIdle) {
        mState = kIdle;
        notify(kNotifyEditEnded, eventCode, event, nullptr);
    }
    invalidate(0);
}

// Meant for an open edit, since mStartingText is set when one begins. It sends no notification
// itself; handleKey does that before calling it.
void TextEditControl::cancel() {
    mItem.setText(mStartingText);
    endEdit();
    mState = kIdle;
    updateLayout();
    invalidate(0);
}

// Reached when the key target is released, so typed text is kept when the keys go elsewhere. A
// mouse selection still in progress is not committed.
void TextEditControl::commitIfEditing() {
    if (mState == kEditing) commit(0, nullptr);
}

// ---- geometry of the caret ----

int32_t TextEditControl::lineX(const Line& line, const std::string& text) const {
    const Rect& vp = getViewport();
    const int32_t room = vp.right - vp.left - mItem.getLeftMargin() - mItem.getRightMargin();
    const int32_t width = DETAIL::TextWidth(
        mItem.getFont(), std::string_view(text).substr(static_cast<size_t>(line.start),
                                                       static_cast<size_t>(line.end - line.start)));
    // Both drawContent and caretFromPoint take a line's x from here; were they to differ, a click
    // would hit another character than the one drawn.
    return vp.left + getScrollX() + mItem.getLeftMargin() + DETAIL::AlignmentOffset(mItem, room, width);
}

// At a cut inside a word one index fits two lines: with {0, 5, 5} and {5, 7, 7}, caret 5 is on the
// first line if mLineEnd is set and on the second if not. The end of the text lies in no [start,
// next) range, hence the separate test for the last line. A negative caret counts as 0.
size_t TextEditControl::caretLine(const std::vector<Line>& lines) const {
    const int32_t caret = std::max(mCursor.caret, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (mLineEnd && caret == line.end) return i;
        if (caret >= line.start && caret < line.next) return i;
        if (caret == line.end && i + 1 == lines.size()) return i;
    }
    return lines.size() - 1;
}

int32_t TextEditControl::caretFromPoint(int32_t x, int32_t y) {
    const std::string text = shownText();
    if (!mMultiLine) {
        mLineEnd = false;
        return DETAIL::CaretFromX(mItem, getRect(), text, mCursor, x);
    }
    const std::vector<Line> lines = getLines();
    const int32_t top = getViewport().top + getScrollY() + mItem.getTopMargin();
    // With top 20 and a line height of 12, y = 50 gives (50 - 20) / 12 = 2, the third line. Points
    // above the text go to the first line, points below the last line to the end of the text.
    const int32_t index = y < top ? 0 : (y - top) / getLineHeight();
    mLineEnd = false;
    if (index >= static_cast<int32_t>(lines.size())) return static_cast<int32_t>(text.size());
    const Line& line = lines[static_cast<size_t>(index)];
    const std::string_view lineText = std::string_view(text).substr(
        static_cast<size_t>(line.start), static_cast<size_t>(line.end - line.start));
    const int32_t relative = x - lineX(line, text);
    if (relative >= DETAIL::TextWidth(mItem.getFont(), lineText)) {
        // Right of a line cut inside a word, line.end is also the start of the next line; mLineEnd
        // keeps the caret on the line that was clicked.
        mLineEnd = line.end == line.next;
        return line.end;
    }
    return line.start + DETAIL::CharIndexAt(mItem.getFont(), lineText, relative);
}

void TextEditControl::scrollCaretIntoView() {
    if (!mMultiLine) return;
    const std::vector<Line> lines = getLines();
    const int32_t height = getLineHeight();
    // Scroll offsets are negative once the text has moved up. With height 12, a view of 60 and the
    // caret on line index 7, top is 84 and 84 + 12 > 60, so the pane scrolls to 60 - 84 - 12 =
    // -36, which puts that line at the bottom edge.
    const int32_t top = static_cast<int32_t>(caretLine(lines)) * height;
    const int32_t view = getViewport().bottom - getViewport().top;
    if (top + getScrollY() < 0)
        scrollTo(getScrollX(), -top);
    else if (top + height + getScrollY() > view)
        scrollTo(getScrollX(), view - top - height);
}

// ---- events ----

int TextEditControl::handleEvent(int code, void* record) {
    if (code == kEventGrabCancelled) {
        releaseMouseGrab();
        return 1;
    }
    // The base class goes first, and an event it handles never reaches the text, so it can't move
    // the caret.
    const int base =
        mMultiLine ? ScrollablePaneControl::handleEvent(code, record) : Control::handleEvent(code, record);
    if (base != 0) return base;
    // The code's range decides which handler casts the record, so an event without a record goes
    // to neither.
    if (record != nullptr && code >= 1000 && code <= 1099) return handleMouse(code, record) ? 1 : 0;
    if (record != nullptr && code >= 1100 && code <= 1199) return handleKey(code, record) ? 1 : 0;
    if (code == QX::UIA::kEventTimer) {
        if (mState != kIdle) {
            mCaretOn = !mCaretOn;
            invalidate(0);
        }
        return 1;
    }
    return 0;
}

bool TextEditControl::handleMouse(int code, void* record) {
    using namespace QX::UIA;
    if (mReadOnly) return false;
    if (code == kEventMouseMove) {
        if (mState != kSelecting) return false;
        const auto& e = *static_cast<const MouseMoveEvent*>(record);
        const int32_t before = mCursor.caret;
        // The first move fixes selectionStart at the pressed caret. Later moves change only caret
        // and selectionEnd, so after dragging backwards selectionEnd is below selectionStart.
        if (mCursor.selectionStart < 0) mCursor.selectionStart = mCursor.selectionEnd = mCursor.caret;
        mCursor.caret = mCursor.selectionEnd = caretFromPoint(e.x, e.y);
        if (mCursor.caret != before) {
            scrollCaretIntoView();
            invalidate(0);
        }
        return true;
    }
    if (code != kEventMouseButton) return false;
    const auto& e = *static_cast<const MouseButtonEvent*>(record);
    if (e.button != 1) return false;
    if (e.action == 1) {
        // Saved only when the press opens the edit. Saving again within an edit would make cancel
        // return to half-typed text.
        if (mState == kIdle) {
            mStartingText = mItem.getText();
            mLineEnd = false;
        }
        mState = kSelecting;
        grabMouse();
        mCursor.clearSelection();
        mCursor.caret = caretFromPoint(e.x, e.y);
        mCaretOn = true;
        invalidate(0);
        return true;
    }
    if (e.action == 2) {
        if (mState != kSelecting) return false;
        releaseMouseGrab();
        enterEditing();
        return true;
    }
    if (e.action == 3) {
        // enterEditing overwrites mState, so whether the field was idle has to be noted first.
        const bool wasIdle = mState == kIdle;
        if (wasIdle) mStartingText = mItem.getText();
        mCursor.selectAll(mItem.getText());
        enterEditing();
        if (wasIdle) notify(kNotifyEditBegan, code, record, nullptr);
        invalidate(0);
        return true;
    }
    return false;
}

bool TextEditControl::moveInLines(int32_t keyCode, bool shift, bool control) {
    using namespace DETAIL;
    const std::string& text = mItem.getText();
    const std::vector<Line> lines = getLines();
    const size_t index = caretLine(lines);
    const Line& line = lines[index];
    const int32_t caret = std::max(mCursor.caret, 0);
    const auto size = static_cast<int32_t>(text.size());
    // The last line also has end equal to next, but no line follows it, so its end is a single
    // caret place.
    const bool wrapped = line.end == line.next && index + 1 < lines.size();
    switch (keyCode) {
    case kKeyHome:
        mLineEnd = false;
        mCursor.moveTo(control ? 0 : line.start, shift);
        if (control) scrollTo(getScrollX(), 0);
        return true;
    case kKeyEnd:
        mLineEnd = !control && wrapped;
        mCursor.moveTo(control ? size : line.end, shift);
        return true;
    case kKeyLeft:
        // From the start of a line that continues a wrapped one: to the end of that one first.
        if (!mLineEnd && index > 0 && caret == line.start && lines[index - 1].end == line.start) {
            // Only the side changes, not the index. With lines {0, 5, 5} and {5, 7, 7}, Left from
            // 6 goes to 5 on the second line, then to 5 at the end of the first, then to 4.
            mLineEnd = true;
            mCursor.moveTo(caret, shift);
        } else {
            mLineEnd = false;
            mCursor.moveTo(std::max(caret - 1, 0), shift);
        }
        return true;
    case kKeyRight:
        if (mLineEnd) {
            mLineEnd = false;
            mCursor.moveTo(caret, shift);
        } else {
            const int32_t to = std::min(caret + 1, size);
            // The same places in reverse: from 4 to 5 at the end of the first line, then to 5 at
            // the start of the second, then to 6.
            mLineEnd = wrapped && to == line.end;
            mCursor.moveTo(to, shift);
        }
        return true;
    case kKeyUp:
    case kKeyDown: {
        if ((keyCode == kKeyUp && index == 0) || (keyCode == kKeyDown && index + 1 >= lines.size()))
            return true;
        const Line& target = lines[keyCode == kKeyUp ? index - 1 : index + 1];
        // The column is measured anew for each key press, so going through a shorter line loses
        // the old one.
        const int32_t x = TextWidth(mItem.getFont(),
                                    std::string_view(text).substr(static_cast<size_t>(line.start),
                                                                  static_cast<size_t>(caret - line.start)));
        const std::string_view targetText = std::string_view(text).substr(
            static_cast<size_t>(target.start), static_cast<size_t>(target.end - target.start));
        mLineEnd = false;
        mCursor.moveTo(target.start + CharIndexAt(mItem.getFont(), targetText, x), shift);
        return true;
    }
    default:
        return false;
    }
}

bool TextEditControl::handleKey(int code, void* record) {
    using namespace QX::UIA;
    using namespace DETAIL;
    if (mState == kIdle || mReadOnly) return false;
    mCursor.limit(mItem.getText());
    // Changes are made to this copy and stored in mItem only at the end, so the branches that
    // return early store nothing.
    std::string text = mItem.getText();
    if (code == kEventChar) {
        const char c = static_cast<const CharEvent*>(record)->character;
        if (mMultiLine && c == '\r') {
            ReplaceSelection(text, mCursor, "\n", kMaxTextLength);
        } else if (!TypeCharacter(c, text, mCursor, kMaxTextLength)) {
            return true;
        }
    } else if (code == kEventKeyDown) {
        const auto& e = *static_cast<const KeyEvent*>(record);
        const int32_t key = KeyCode(e.keyValue);
        const bool shift = (e.keyValue & kShiftBit) != 0;
        const bool control = (e.keyValue & kCtrlBit) != 0;
        // Plain Enter is left unhandled here; the line feed is inserted by the character event
        // that carries '\r'. With Ctrl the key goes on to HandleLineKey.
        if (key == kKeyEnter && mMultiLine && !control) return false;
        if (mMultiLine && moveInLines(key, shift, control)) {
            scrollCaretIntoView();
            invalidate(0);
            return true;
        }
        // During a mouse selection these three keys are refused, with or without Ctrl.
        if ((key == kKeyX || key == kKeyC || key == kKeyV) && mState != kEditing) return false;
        switch (HandleLineKey(e, text, mCursor, kMaxTextLength)) {
        case LineKey::kIgnored:
            return false;
        case LineKey::kCancel:
            // The notice goes out first, so listeners still find the typed text and an open edit.
            // Returning right after cancel matters, because the code below the switch would store
            // the local copy over the restored text.
            notify(kNotifyEditEnded, code, record, nullptr);
            cancel();
            return true;
        case LineKey::kCommit:
            commit(code, record);
            return true;
        case LineKey::kDone:
            break;
        }
    } else {
        return false;
    }
    // The edit may have moved the caret or the wraps, so an earlier line-end mark no longer holds.
    mLineEnd = false;
    if (mItem.setText(text)) updateLayout();
    scrollCaretIntoView();
    invalidate(0);
    return true;
}

// ---- drawing and life ----

std::string TextEditControl::shownText() const {
    // One star for each byte keeps the length, so indices from the cursor and from getLines fit
    // the masked text as well.
    return mPassword ? std::string(mItem.getText().size(), '*') : mItem.getText();
}

void TextEditControl::drawContent(QX::UIA::Picture& picture) {
    const Rect& r = getRect();
    const std::string empty;
    mItem.draw(picture, r, 0, picture.getClipRect(), &empty, false);
    if (mMultiLine) ScrollablePaneControl::drawContent(picture);
    const Font* font = mItem.getFont();
    const bool caretShown = mState != kIdle && mCaretOn;
    const std::string text = shownText();
    if (!mMultiLine) {
        if (font != nullptr) DETAIL::DrawEditLine(picture, mItem, r, text, mCursor, caretShown);
        if (hasKeyFocus() || hasFocusMark()) Control::drawContent(picture);
        return;
    }
    if (font == nullptr) return;
    const Rect& vp = getViewport();
    // Multi-line text is clipped to the viewport, since lines scrolled partly out of view are
    // still drawn whole.
    PaneClip paneClip(picture);
    if (!paneClip.narrow(vp)) return;
    const std::vector<Line> lines = getLines();
    const size_t caretAt = caretLine(lines);
    const int32_t height = getLineHeight();
    int32_t y = vp.top + getScrollY() + mItem.getTopMargin();
    for (size_t i = 0; i < lines.size() && y < vp.bottom; ++i, y += height) {
        if (y + height <= vp.top) continue;
        const Line& line = lines[i];
        const int32_t count = line.end - line.start;
        const std::string_view lineText =
            std::string_view(text).substr(static_cast<size_t>(line.start), static_cast<size_t>(count));
        const int32_t x = lineX(line, text);
        int32_t low = 0, high = 0;
        DETAIL::SelectionInLine(mCursor, line.start, count, low, high);
        DETAIL::DrawSelectedText(picture, *font, x, y, vp.right - x, lineText, low, high);
        // The index alone would match both lines at a cut, so caretAt picks the one that shows the
        // caret. The clamp holds it at the line's end if it stands among spaces left out after a
        // break.
        if (caretShown && mCursor.caret >= 0 && i == caretAt)
            font->drawCursor(
                picture,
                x + font->getTextWidth(lineText.substr(
                        0, static_cast<size_t>(std::clamp(mCursor.caret - line.start, 0, count)))),
                y);
    }
}

void TextEditControl::attach(Form* form) {
    // A field added to its form while the form attaches its controls can be handed the attach twice.
    if (mAttached && form == getForm()) return;
    mAttached = true;
    ScrollablePaneControl::attach(form);
    // The item is acquired before the pending style is applied, because that style is set on the
    // item's font. It is applied once and then forgotten.
    acquireItem(mItem);
    if (mPendingStyle) {
        // A style of an old record: the font's highlight and cursor pictures.
        if (Font* font = mItem.getFont()) {
            font->setHighlightPicture(mPendingHighlight);
            font->setCursorPicture(mPendingCursor);
            font->build(getPictureManager());
        }
        mPendingStyle = false;
    }
    if (!mTimerRegistered) {
        subscribeTimer(0, 10);
        mTimerRegistered = true;
    }
    updateLayout();
}

void TextEditControl::detach() {
    mAttached = false;
    // mTimerRegistered pairs each unsubscribe with a subscribe, so a detach without an attach, or
    // a second one, leaves the timer alone.
    if (mTimerRegistered) unsubscribeTimer(0);
    mTimerRegistered = false;
    releaseItem(mItem);
    Control::detach();
}

// Versions 4 and 5 store the whole item, 5 adding four flag bytes; 1 to 3 store single fields that
// are turned into item settings. Other versions fail. Text longer than kMaxTextLength is cut, not
// refused.
bool TextEditControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (!stream.isGood()) return false;
    if (version == 4 || version == 5) {
        if (!mItem.read(stream)) return false;
        if (mItem.getText().size() > kMaxTextLength) mItem.setText(mItem.getText().substr(0, kMaxTextLength));
        if (version == 5) {
            const int multi = stream.readUInt8();
            const int readOnly = stream.readUInt8();
            const int password = stream.readUInt8();
            const int trim = stream.readUInt8();
            // The flags are assigned only after this check, so a stream that ends early leaves
            // them unchanged.
            if (!stream.isGood()) return false;
            mMultiLine = multi != 0;
            mReadOnly = readOnly != 0;
            mPassword = password != 0;
            mTrim = trim != 0;
        }
        return true;
    }
    if (version < 1 || version > 3) return false;
    // Version 3 has one extra integer before the font, which must be read past to keep the later
    // fields in step.
    if (version == 3) stream.readInt32();
    const int32_t font = stream.readInt32();
    int32_t highlight = 0, colour = 0, cursor = 0;
    if (version == 2) {
        highlight = stream.readInt32();
        colour = stream.readInt32();
        cursor = stream.readInt32();
    }
    std::string text;
    if (!stream.readString(text)) return false;
    const int horizontal = stream.readUInt8();
    const int vertical = stream.readUInt8();
    if (!stream.isGood()) return false;
    mItem.setFont(font, getFontManager());
    mItem.setText(std::string_view(text).substr(0, std::min(text.size(), kMaxTextLength)));
    mItem.setHorizontalAlignment(horizontal != 0 ? TextItem::kCentre : TextItem::kStart);
    mItem.setVerticalAlignment(vertical != 0 ? TextItem::kCentre : TextItem::kStart);
    // The pictures belong to the font, so they are kept until attach has acquired the item.
    if (version == 2) {
        mPendingStyle = true;
        mPendingHighlight = highlight;
        mPendingColour = static_cast<uint32_t>(colour) | 0xff000000u;
        mPendingCursor = cursor;
    }
    return true;
}

bool TextEditControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    // New records are always version 5; the order of item and flags has to match read.
    stream.writeInt32(5);
    mItem.write(stream);
    stream.writeUInt8(mMultiLine ? 1 : 0);
    stream.writeUInt8(mReadOnly ? 1 : 0);
    stream.writeUInt8(mPassword ? 1 : 0);
    stream.writeUInt8(mTrim ? 1 : 0);
    return stream.isGood();
}

} // namespace QX::KGL
