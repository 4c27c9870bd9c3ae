// The module catalogue as the user meets it: the "Insert Module" menu with its groups of module
// types, the "Panel" submenu of panel controls, then "Insert Macro" and "Insert Instrument" from
// the library folders (InsertFileMenu.h). The catalogue names module types; a module entry's
// command id is kCmdInsertModuleBase (MenuCommandId.h) plus its type id.
#pragma once

#include "MenuBar.h"

#include <cstdint>
#include <vector>

// The panel controls, in their order with their separators ("Fader" 5020 ... "Receive" 5012).
std::vector<MenuEntry> PanelControlEntries();
// The submenus "Insert Module", "Insert Macro" and "Insert Instrument"; every submenu takes the
// next popup id, in the order the submenus open.
std::vector<MenuEntry> InsertModuleMenuEntries(int32_t& popupId);
// The main menu bar with its "&Insert" menu filled by the catalogue.
std::vector<MenuEntry> MainMenuBarWithInsertMenu(int32_t& popupId);
