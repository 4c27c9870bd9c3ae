// Menu captions: an item's label, a tab and the text of its shortcut key code ("Ctrl+Shift+S"), and
// the key-name table the texts are made of. Plain data: every platform builds them.
#pragma once

#include <cstdint>
#include <string>

namespace QX::UIA {

// Capacity of a menu caption, terminator included.
constexpr int kMenuCaptionSize = 1100;
// Capacity of a shortcut text (the tab included).
constexpr int kShortcutTextSize = 94;

// Fills the key-name table (names of the keys and of the keypad, Shift, Ctrl and Alt bits); true.
bool InitKeyNames();
void ExitKeyNames();
// The display name of a key code or modifier bit, "" when it has none.
const char* KeyName(uint32_t code);

// Appends a tab and the shortcut text of the key code (nothing for 0). False, appending nothing, for
// a code that has no text: a key part 0, a bit of 0x8FFF0000, or a key without a shortcut name.
bool AppendShortcutText(std::string& text, uint32_t keyCode);
// The caption of a menu item: the label, cut where it would leave no room for the shortcut text in
// the caption's capacity, then the shortcut text. False for a key code without a text.
bool BuildMenuCaption(const char* label, uint32_t keyCode, std::string& caption);

} // namespace QX::UIA
