/*
 * Replaces the items of the bar's "&Insert" menu, found by its exact text, with the catalogue's
 * entries.
 */
#include "InsertModuleMenu.h"

std::vector<MenuEntry> MainMenuBarWithInsertMenu(int32_t& popupId) {
    std::vector<MenuEntry> bar = MainMenuBar();
    for (MenuEntry& menu : bar)
        if (menu.text == "&Insert") menu.items = InsertModuleMenuEntries(popupId);
    return bar;
}
