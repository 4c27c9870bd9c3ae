// The catalogue of module types as the user meets it, one table for every menu that offers
// modules (the main menu bar, the structure windows' background menus, the panel menus, the
// browser): the "Insert Module" menu with its groups of module types, the "Panel" submenu of panel
// controls, then "Insert Macro" and "Insert Instrument" from the library folders
// (LibraryMenus.h). A module entry's command id is kInsertModuleCommandBase plus its type id.
// Also the display name of a module's type.
#pragma once

#include "MenuEntry.h"
#include "TStr.h"

#include <cstdint>
#include <vector>

class TSModul;

// The command id of a module entry less its type id.
inline constexpr int32_t kInsertModuleCommandBase = 5000;

// The panel controls, in their order with their separators ("Fader" 5020 ... "Receive" 5012).
std::vector<MenuEntry> PanelControlEntries();
// The submenu "Panel" of the panel controls; it takes the next popup id.
MenuEntry BuildPanelControlMenu(int32_t& popupId);
// Appends the submenus "Insert Module", "Insert Macro" and "Insert Instrument" to the menu; every
// submenu takes the next popup id, in the order the submenus open.
void BuildInsertModuleMenu(std::vector<MenuEntry>& menu, int32_t& popupId);
// The three submenus of BuildInsertModuleMenu as a fresh menu.
std::vector<MenuEntry> InsertModuleMenuEntries(int32_t& popupId);

// The module entries of the "Insert Module" menu, counted (a type listed twice counts twice).
int CatalogueModuleEntryCount();
// Whether the catalogue offers the type: the ids a structure window inserts when a module is
// dropped on it.
bool IsCatalogueModuleType(int32_t typeId);

// The display name of the module's type: "Ensemble" for the ensemble's top module, "Instrument"
// for every other instrument, a few math and voice types by their own names, every other type by
// the name in its static data.
TStr ModuleTypeName(const TSModul& module);
