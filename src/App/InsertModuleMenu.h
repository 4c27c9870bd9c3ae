// The main menu bar with its "&Insert" menu filled by the module catalogue (ModuleCatalogue.h,
// the one table of module types as the user meets them).
#pragma once

#include "MenuBar.h"
#include "ModuleCatalogue.h"

#include <cstdint>
#include <vector>

// The main menu bar with its "&Insert" menu filled by the catalogue.
std::vector<MenuEntry> MainMenuBarWithInsertMenu(int32_t& popupId);
