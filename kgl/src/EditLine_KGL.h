// What the form library's text fields share: the caret, first visible character and selection of a
// text being edited, the edits at the caret (typing, deleting, the clipboard keys), the caret and
// selection movement of one line, and drawing one line of it with its selection and caret.
#pragma once

#include "Events_UIA.h"
#include "Items_KGL.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace QX::KGL::DETAIL {

// Key codes of the keys the fields use.
inline constexpr int32_t kKeyEscape = 1;
inline constexpr int32_t kKeyBackspace = 5;
inline constexpr int32_t kKeyTab = 6;
inline constexpr int32_t kKeyEnter = 13;
inline constexpr int32_t kKeyDelete = 21;
inline constexpr int32_t kKeyHome = 22;
inline constexpr int32_t kKeyEnd = 23;
inline constexpr int32_t kKeyPageUp = 24;
inline constexpr int32_t kKeyPageDown = 25;
inline constexpr int32_t kKeyC = 67;
inline constexpr int32_t kKeyV = 86;
inline constexpr int32_t kKeyX = 88;
inline constexpr int32_t kKeyUp = 129;
inline constexpr int32_t kKeyDown = 130;
inline constexpr int32_t kKeyLeft = 131;
inline constexpr int32_t kKeyRight = 132;
inline constexpr int32_t kKeyKeypad5 = 149;

inline int32_t KeyCode(int32_t keyValue) {
    return keyValue & 0xffff;
}

struct EditCursor {
    int32_t caret = -1;
    int32_t first = 0;
    int32_t selectionStart = -1;
    int32_t selectionEnd = -1;

    bool hasSelection() const { return selectionStart >= 0 && selectionStart != selectionEnd; }
    int32_t low() const { return selectionStart < selectionEnd ? selectionStart : selectionEnd; }
    int32_t high() const { return selectionStart < selectionEnd ? selectionEnd : selectionStart; }
    void clearSelection() { selectionStart = selectionEnd = -1; }
    // The whole text selected, the caret at its end.
    void selectAll(const std::string& text);
    // The caret cut to 0 .. the text's length (a caret of -1 stays -1).
    void limit(const std::string& text);
    // The caret to the index; with extend the selection runs from where the caret was (or from an
    // existing selection's start) to it, without extend it is cleared.
    void moveTo(int32_t index, bool extend);
    // Caret -1, first visible 0, no selection.
    void reset();
};

// The width of the first count characters: the font's, 8 pixels a character without one.
int32_t TextWidth(const Font* font, std::string_view text, size_t count = std::string_view::npos);
// The character boundary nearest to x (0 .. the text's length).
int32_t CharIndexAt(const Font* font, std::string_view text, int32_t x);

// The selection, or nothing at the caret, replaced by the insert, cut so that the text stays within
// limit characters; the caret after what went in. True when the text changed.
bool ReplaceSelection(std::string& text, EditCursor& cursor, std::string_view insert, size_t limit);
bool EraseSelection(std::string& text, EditCursor& cursor);

enum class LineKey { kIgnored, kDone, kCommit, kCancel };

// A key down of a field being typed in: Backspace, Delete, Home, End, Left and Right (Shift extends
// the selection), Control with X, C and V (the clipboard), Tab and Enter (commit), Escape (cancel).
// Home and End take the text's start and end. Answers what the key was.
LineKey HandleLineKey(const QX::UIA::KeyEvent& event, std::string& text, EditCursor& cursor, size_t limit);
// A character typed: below 32 swallowed (false), others replace the selection or go in at the caret.
bool TypeCharacter(char character, std::string& text, EditCursor& cursor, size_t limit);

// The horizontal offset of a line that starts at its first character, by the item's alignment in
// the room (only when the line is narrower than the room).
int32_t AlignmentOffset(const TextPanelItem& item, int32_t room, int32_t textWidth);
// The caret for an x of the control: counted from the first visible character inside the left
// margin (and the alignment offset when that is 0); left of the text with a first visible character
// above 0, one character before it.
int32_t CaretFromX(const TextPanelItem& item, const Rect& rect, std::string_view text,
                   const EditCursor& cursor, int32_t x);
// One line of a field in the rectangle, inside the item's margins: the first visible character
// follows the caret (when there is one) so that it stays in the room; the selection is drawn
// highlighted and, with caretOn, the caret after the text up to it.
void DrawEditLine(QX::UIA::Picture& picture, const TextPanelItem& item, const Rect& rect,
                  std::string_view text, EditCursor& cursor, bool caretOn);
// The part of the selection inside [from, from + count) of a line, relative to from: false when none.
bool SelectionInLine(const EditCursor& cursor, int32_t from, int32_t count, int32_t& low, int32_t& high);
// The line text at (x, y) in a box of the given width and the font's height, with the part
// [low, high) highlighted (low == high: none).
void DrawSelectedText(QX::UIA::Picture& picture, const Font& font, int32_t x, int32_t y, int32_t width,
                      std::string_view text, int32_t low, int32_t high);

} // namespace QX::KGL::DETAIL
