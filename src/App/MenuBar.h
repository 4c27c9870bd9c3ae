// The main menu bar as data: seven menus of items (text with "&" before the mnemonic, command id,
// shortcut word), separators and submenus, in their order. The Windows menu builder makes the real
// menu bar from it; every platform can print it as a plain-text listing.
#pragma once

#include "MenuEntry.h"

#include <cstdint>
#include <string>
#include <vector>

// The menus of the bar: "&File", "&Edit", "&Insert", "Se&ttings", "&System", "&View", "&?".
// "&Insert" is left empty here and filled with the module catalogue
// (InsertModuleMenu.h); "Recent Ensembles" holds "<none>" (1021).
const std::vector<MenuEntry>& MainMenuBar();

// The listing of a menu tree, one line per entry, a submenu's contents indented by four blanks:
//   menu "<text>"
//   item <id> "<text>" [<shortcut text>]
//   separator
// The shortcut text is the one the menu shows beside the item ("Ctrl+Shift+S").
std::string MenuListingLine(int depth, MenuEntry::Kind kind, const std::string& text, int32_t id,
                            const std::string& shortcutText);
std::string MenuListing(const std::vector<MenuEntry>& menus, int depth = 0);
