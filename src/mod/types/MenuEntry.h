// One entry of a menu described as data: an item (text with "&" before the mnemonic, command id,
// shortcut word), a separator or a submenu with its entries. The menus of the program are built
// from such trees by each platform's menu builder, and every tree can be listed as plain text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MenuEntry {
    enum Kind : uint8_t { kItem, kSeparator, kSubMenu };
    Kind kind = kItem;
    std::string text;
    int32_t id = 0;
    uint32_t shortcut = 0;
    std::vector<MenuEntry> items; // a submenu's contents
};
