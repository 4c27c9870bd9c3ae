/*
 * Edits and draws a line of text that the caller owns together with its EditCursor; the functions
 * keep no state of their own. Key downs go through HandleLineKey and typed characters through
 * TypeCharacter, and both change the text by way of EraseSelection and ReplaceSelection.
 * DrawEditLine scrolls cursor.first until the caret is in view, and CaretFromX reads that same
 * value to turn an x back into an index, so the two must agree on margins and alignment. Indexes
 * are bytes of the string, and a caret of -1 means there is none.
 */
#include "EditLine_KGL.h"

#include "Clipboard_KGL.h"

#include <algorithm>

namespace QX::KGL::DETAIL {

void EditCursor::selectAll(const std::string& text) {
    selectionStart = 0;
    selectionEnd = caret = static_cast<int32_t>(text.size());
}

// Needed after the text was replaced by a shorter one. Only the upper end is cut, so the -1 of a
// missing caret or selection survives.
void EditCursor::limit(const std::string& text) {
    const auto size = static_cast<int32_t>(text.size());
    if (caret > size) caret = size;
    if (selectionStart > size) selectionStart = size;
    if (selectionEnd > size) selectionEnd = size;
}

void EditCursor::moveTo(int32_t index, bool extend) {
    if (!extend) {
        clearSelection();
    } else if (selectionStart < 0) {
        // The anchor is taken before the caret moves: from caret 3, Shift+Right gives selection
        // 3..4. Going back leaves 3..3, which counts as no selection but keeps 3 as the anchor for
        // further extending.
        selectionStart = std::max(caret, 0);
    }
    caret = index;
    if (extend) selectionEnd = index;
}

void EditCursor::reset() {
    caret = -1;
    first = 0;
    clearSelection();
}

int32_t TextWidth(const Font* font, std::string_view text, size_t count) {
    const size_t n = std::min(count, text.size());
    // The same 8 pixels a character underlie CharIndexAt, where adding 4 rounds to the nearer
    // boundary: x 11 gives index 1, x 12 gives 2.
    if (font == nullptr) return static_cast<int32_t>(n) * 8;
    return font->getTextWidth(text.substr(0, n));
}

int32_t CharIndexAt(const Font* font, std::string_view text, int32_t x) {
    int32_t index = font != nullptr ? font->charIndexAt(text, x) : (x + 4) / 8;
    return std::clamp(index, 0, static_cast<int32_t>(text.size()));
}

// True only when characters went. Ends past the text are cut first, so selection 2..9 in a text of
// 5 removes 2..5; one wholly beyond the end removes nothing but is still cleared.
bool EraseSelection(std::string& text, EditCursor& cursor) {
    if (!cursor.hasSelection()) return false;
    const int32_t low = std::clamp(cursor.low(), 0, static_cast<int32_t>(text.size()));
    const int32_t high = std::clamp(cursor.high(), low, static_cast<int32_t>(text.size()));
    text.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
    cursor.caret = low;
    cursor.clearSelection();
    return high > low;
}

bool ReplaceSelection(std::string& text, EditCursor& cursor, std::string_view insert, size_t limit) {
    bool changed = EraseSelection(text, cursor);
    // Counted after the erase, so the selection's own characters make room: a full text of 10 with
    // 3 selected takes 3 new ones. The comparison keeps the unsigned difference from wrapping when
    // the text is already over the limit.
    const size_t room = text.size() < limit ? limit - text.size() : 0;
    insert = insert.substr(0, std::min(insert.size(), room));
    // The selection is gone even if nothing could be inserted, so the answer is whether the erase
    // changed the text.
    if (insert.empty()) return changed;
    const auto at = static_cast<size_t>(std::clamp(cursor.caret, 0, static_cast<int32_t>(text.size())));
    text.insert(at, insert);
    cursor.caret = static_cast<int32_t>(at + insert.size());
    return true;
}

bool TypeCharacter(char character, std::string& text, EditCursor& cursor, size_t limit) {
    // Without the cast, codes from 128 up would be negative where char is signed and would be
    // refused as control characters.
    if (static_cast<unsigned char>(character) < 32) return false;
    return ReplaceSelection(text, cursor, std::string_view(&character, 1), limit);
}

namespace {

// Cuts the ends exactly as EraseSelection does, so that a cut puts on the clipboard what it then
// removes.
std::string Selected(const std::string& text, const EditCursor& cursor) {
    const int32_t low = std::clamp(cursor.low(), 0, static_cast<int32_t>(text.size()));
    const int32_t high = std::clamp(cursor.high(), low, static_cast<int32_t>(text.size()));
    return text.substr(static_cast<size_t>(low), static_cast<size_t>(high - low));
}

} // namespace

// The caret must not lie past the text's end, since Backspace erases at caret - 1;
// EditCursor::limit sees to that. A missing caret acts as 0. Keys answered with kDone are used up
// even when they changed nothing.
LineKey HandleLineKey(const QX::UIA::KeyEvent& event, std::string& text, EditCursor& cursor, size_t limit) {
    const bool shift = (event.keyValue & QX::UIA::kShiftBit) != 0;
    const bool control = (event.keyValue & QX::UIA::kCtrlBit) != 0;
    const auto size = static_cast<int32_t>(text.size());
    const int32_t caret = std::max(cursor.caret, 0);
    switch (KeyCode(event.keyValue)) {
    case kKeyEscape:
        // A held key commits or cancels once; its repeats are swallowed.
        return event.firstPress ? LineKey::kCancel : LineKey::kDone;
    case kKeyTab:
    case kKeyEnter:
        return event.firstPress ? LineKey::kCommit : LineKey::kDone;
    case kKeyBackspace:
        // With a selection, Backspace and Delete remove just that; the neighbouring character goes
        // only when there was nothing to erase.
        if (!EraseSelection(text, cursor) && caret > 0) {
            text.erase(static_cast<size_t>(caret - 1), 1);
            cursor.caret = caret - 1;
        }
        return LineKey::kDone;
    case kKeyDelete:
        if (!EraseSelection(text, cursor) && caret < size) text.erase(static_cast<size_t>(caret), 1);
        return LineKey::kDone;
    case kKeyHome:
        cursor.moveTo(0, shift);
        return LineKey::kDone;
    case kKeyEnd:
        cursor.moveTo(size, shift);
        return LineKey::kDone;
    case kKeyLeft:
        cursor.moveTo(std::max(caret - 1, 0), shift);
        return LineKey::kDone;
    case kKeyRight:
        cursor.moveTo(std::min(caret + 1, size), shift);
        return LineKey::kDone;
    case kKeyX:
    case kKeyC:
        if (!control) return LineKey::kIgnored;
        // Without a selection the clipboard keeps what it had.
        if (!cursor.hasSelection()) return LineKey::kDone;
        // Copied before the erase, which clears the selection it is read from.
        PutClipboardText(Selected(text, cursor));
        if (KeyCode(event.keyValue) == kKeyX) EraseSelection(text, cursor);
        return LineKey::kDone;
    case kKeyV: {
        if (!control) return LineKey::kIgnored;
        std::string pasted;
        // No more of it than the field takes.
        if (GetClipboardText(pasted)) ReplaceSelection(text, cursor, pasted, limit);
        return LineKey::kDone;
    }
    default:
        return LineKey::kIgnored;
    }
}

// In a room of 100 a text of 60 is moved by 20 when centred and by 40 at the end. A text that
// fills the room starts at 0, so its beginning stays visible.
int32_t AlignmentOffset(const TextPanelItem& item, int32_t room, int32_t textWidth) {
    const int32_t free = room - textWidth;
    if (free <= 0) return 0;
    const int32_t alignment = item.getHorizontalAlignment();
    return alignment == TextItem::kCentre ? free / 2 : alignment == TextItem::kEnd ? free : 0;
}

namespace {

int32_t Room(const TextPanelItem& item, const Rect& rect) {
    return rect.right - rect.left - item.getLeftMargin() - item.getRightMargin();
}

} // namespace

int32_t CaretFromX(const TextPanelItem& item, const Rect& rect, std::string_view text,
                   const EditCursor& cursor, int32_t x) {
    const Font* font = item.getFont();
    const int32_t first = std::clamp(cursor.first, 0, static_cast<int32_t>(text.size()));
    int32_t relative = x - rect.left - item.getLeftMargin();
    // Takes back the offset DrawEditLine adds under the same condition; if one changes, the other
    // must too.
    if (first == 0) relative -= AlignmentOffset(item, Room(item, rect), TextWidth(font, text));
    // One character back for each call, so a pointer held left of the text scrolls it step by step
    // once the caret is set and the line redrawn.
    if (first > 0 && relative < 0) return first - 1;
    return first + CharIndexAt(font, text.substr(static_cast<size_t>(first)), relative);
}

// For selection 4..9 and a line of 5 characters from 6, the ends -2 and 3 are clamped to 0 and 3.
// Without a selection low and high are left untouched, so callers set them beforehand.
bool SelectionInLine(const EditCursor& cursor, int32_t from, int32_t count, int32_t& low, int32_t& high) {
    if (!cursor.hasSelection()) return false;
    low = std::clamp(cursor.low() - from, 0, count);
    high = std::clamp(cursor.high() - from, 0, count);
    return high > low;
}

void DrawSelectedText(QX::UIA::Picture& picture, const Font& font, int32_t x, int32_t y, int32_t width,
                      std::string_view text, int32_t low, int32_t high) {
    const int32_t height = font.getHeight();
    if (high <= low) {
        font.drawText(picture, x, y, 0, 0, width, height, text, false);
        return;
    }
    // Both edges are measured from the start of the line and each piece is cut to the box. At 8
    // pixels a character, with low 2, high 5 and width 30, the plain part takes 16, the highlight
    // the remaining 14, and the rest is skipped because 40 is past the box.
    const int32_t before = font.getTextWidth(text.substr(0, static_cast<size_t>(low)));
    const int32_t through = font.getTextWidth(text.substr(0, static_cast<size_t>(high)));
    font.drawText(picture, x, y, 0, 0, std::min(before, width), height,
                  text.substr(0, static_cast<size_t>(low)), false);
    if (before < width)
        font.drawTextHighlighted(picture, x + before, y, 0, 0, std::min(through, width) - before, height,
                                 text.substr(static_cast<size_t>(low), static_cast<size_t>(high - low)),
                                 false);
    if (through < width)
        font.drawText(picture, x + through, y, 0, 0, width - through, height,
                      text.substr(static_cast<size_t>(high)), false);
}

void DrawEditLine(QX::UIA::Picture& picture, const TextPanelItem& item, const Rect& rect,
                  std::string_view text, EditCursor& cursor, bool caretOn) {
    const Font* font = item.getFont();
    if (font == nullptr) return;
    const auto size = static_cast<int32_t>(text.size());
    const int32_t room = Room(item, rect);
    const int32_t roomHeight = rect.bottom - rect.top - item.getTopMargin() - item.getBottomMargin();
    cursor.first = std::clamp(cursor.first, 0, size);
    if (cursor.caret >= 0) {
        const int32_t caret = std::min(cursor.caret, size);
        if (caret < cursor.first) cursor.first = caret;
        // Scrolls until the text from the first visible character to the caret fits. With room 40,
        // 8 pixels a character and caret 7, first goes from 0 to 2, leaving 5 characters. It ends
        // at the caret at the latest, even with no room at all.
        while (cursor.first < caret &&
               font->getTextWidth(text.substr(static_cast<size_t>(cursor.first),
                                              static_cast<size_t>(caret - cursor.first))) > room)
            ++cursor.first;
    }
    const std::string_view shown = text.substr(static_cast<size_t>(cursor.first));
    int32_t x = rect.left + item.getLeftMargin();
    if (cursor.first == 0) x += AlignmentOffset(item, room, font->getTextWidth(text));
    int32_t y = rect.top + item.getTopMargin();
    // Negative when the font is taller than the room; a centred line then sticks out about equally
    // above and below.
    const int32_t freeHeight = roomHeight - font->getHeight();
    if (item.getVerticalAlignment() == TextItem::kCentre) y += freeHeight / 2;
    if (item.getVerticalAlignment() == TextItem::kEnd) y += freeHeight;
    // What is left between x and the right margin, so an aligned line does not draw past it.
    const int32_t width = rect.left + item.getLeftMargin() + room - x;
    int32_t low = 0, high = 0;
    SelectionInLine(cursor, cursor.first, static_cast<int32_t>(shown.size()), low, high);
    if (width > 0) DrawSelectedText(picture, *font, x, y, width, shown, low, high);
    // As first is at least 0 here, this also rules out a caret of -1.
    if (caretOn && cursor.caret >= cursor.first) {
        const int32_t caret = std::min(cursor.caret, size);
        font->drawCursor(
            picture, x + font->getTextWidth(shown.substr(0, static_cast<size_t>(caret - cursor.first))), y);
    }
}

} // namespace QX::KGL::DETAIL
