/*
 * Turns a shortcut key code into menu text and joins it to a label within fixed capacities. The
 * names come from one map shared by the whole program, so InitKeyNames has to run first; with an
 * empty map the code for Ctrl+N would give a tab and "+N". BuildMenuCaption gets the shortcut text
 * from AppendShortcutText before it looks at the label, and cuts the label to the room left, so a
 * long label cannot push the shortcut out.
 */
#include "MenuText_UIA.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace QX::UIA {

namespace {

constexpr uint32_t kKeypadBit = 0x00800000u;
constexpr uint32_t kShiftBit = 0x10000000u;
constexpr uint32_t kCtrlBit = 0x20000000u;
constexpr uint32_t kAltBit = 0x40000000u;
constexpr uint32_t kForbiddenBits = 0x8FFF0000u;

// The map is built on the first call, so it can be used whatever order the program's other static
// objects are set up in.
std::map<uint32_t, const char*>& keyNames() {
    static std::map<uint32_t, const char*> names;
    return names;
}

// Appends as much of the piece as the shortcut budget leaves.
void appendLimited(std::string& text, const char* piece) {
    // The comparison comes before the subtraction because size_t would wrap to a huge room once
    // the text is full at 93 characters.
    const size_t room = kShortcutTextSize - 1 > text.size() ? kShortcutTextSize - 1 - text.size() : 0;
    text.append(piece, std::min(room, std::strlen(piece)));
}

// The text of the key part of a shortcut, false for a key without one.
bool keyText(uint32_t key, char* out, size_t size) {
    static const char* const kPunctuation[18] = {nullptr, nullptr, "~",     "-",     "=", nullptr,
                                                 nullptr, "[",     "]",     nullptr, ";", "'",
                                                 "\\",    nullptr, nullptr, ",",     ".", "/"};
    static const char* const kKeypadOperators[4] = {"/", "*", "-", "+"};
    if (key >= 161 && key <= 172) {
        std::snprintf(out, size, "F%u", key - 160);
    } else if (key >= 48 && key <= 57) {
        std::snprintf(out, size, "%u", key - 48);
    } else if (key >= 65 && key <= 90) {
        std::snprintf(out, size, "%c", static_cast<char>(key));
    } else if (key >= 144 && key <= 153) {
        std::snprintf(out, size, "%s%u", KeyName(kKeypadBit), key - 144);
    } else if (key == 1 || key == 5 || key == 6 || key == 13 || (key >= 19 && key <= 25) ||
               (key >= 129 && key <= 132)) {
        std::snprintf(out, size, "%s", KeyName(key));
    } else if (key < 18 && kPunctuation[key]) {
        // The bound keeps the index inside the 18 entries; codes with a null entry, such as 9 or
        // 14, fall through to the end and have no text.
        std::snprintf(out, size, "%s", kPunctuation[key]);
    } else if (key >= 154 && key <= 157) {
        std::snprintf(out, size, "%s%s", KeyName(kKeypadBit), kKeypadOperators[key - 154]);
    } else {
        return false;
    }
    return true;
}

} // namespace

bool InitKeyNames() {
    static const struct {
        uint32_t code;
        const char* name;
    } kNames[] = {{1, "Esc"},           {5, "BkSp"},        {6, "Tab"},       {9, "CapsLock"},
                  {13, "Enter"},        {14, "Shift"},      {18, "Ctrl"},     {19, "Space"},
                  {20, "Ins"},          {21, "Del"},        {22, "Home"},     {23, "End"},
                  {24, "PgUp"},         {25, "PgDn"},       {128, "NumLock"}, {129, "Up"},
                  {130, "Down"},        {131, "Left"},      {132, "Right"},   {kKeypadBit, "Num"},
                  {kShiftBit, "Shift"}, {kCtrlBit, "Ctrl"}, {kAltBit, "Alt"}};
    for (const auto& entry : kNames)
        keyNames()[entry.code] = entry.name;
    return true;
}

void ExitKeyNames() {
    keyNames().clear();
}

// The pointer leads to a string literal, so it stays valid after ExitKeyNames empties the map.
const char* KeyName(uint32_t code) {
    auto it = keyNames().find(code);
    return it == keyNames().end() ? "" : it->second;
}

bool AppendShortcutText(std::string& text, uint32_t keyCode) {
    if (keyCode == 0) return true;
    if ((keyCode & 0xFFFFu) == 0 || (keyCode & kForbiddenBits) != 0) return false;
    char key[16];
    if (!keyText(keyCode & 0xFFFFu, key, sizeof(key))) return false;
    // Built apart from the caller's text because the limit of 93 characters counts this shortcut
    // alone, not what the text already holds.
    std::string shortcut;
    appendLimited(shortcut, "\t");
    // This list sets the order of the names: 0x30000053 has the Shift and Ctrl bits and reads
    // "Ctrl+Shift+S".
    for (uint32_t bit : {kCtrlBit, kAltBit, kShiftBit}) {
        if (!(keyCode & bit)) continue;
        appendLimited(shortcut, KeyName(bit));
        appendLimited(shortcut, "+");
    }
    appendLimited(shortcut, key);
    text += shortcut;
    return true;
}

bool BuildMenuCaption(const char* label, uint32_t keyCode, std::string& caption) {
    std::string shortcut;
    // A refused key code returns before the caption is touched, so the caller keeps its old text.
    if (!AppendShortcutText(shortcut, keyCode)) return false;
    // The shortcut has at most 93 characters, so the room is at least 1099 - 93 = 1006 and the
    // subtraction cannot wrap.
    const size_t labelRoom = kMenuCaptionSize - 1 - shortcut.size();
    const char* text = label ? label : "";
    caption.assign(text, std::min(labelRoom, std::strlen(text)));
    caption += shortcut;
    return true;
}

} // namespace QX::UIA
