/*
 * Turns the menu description into real system menus by recursion: items and separators are
 * appended directly, while a submenu is created, filled and then attached to its parent.
 */
#include "MenuBar_WIN32.h"

#include "InsertModuleMenu.h"
#include "MenuBar.h"
#include "Menu_UIA_WIN32.h"

void FillMenu(QX::UIA::HMenu& menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::kSeparator:
            menu.insertSeparator(-1);
            break;
        case MenuEntry::kItem:
            menu.insertItem(-1, entry.text.c_str(), entry.id, 0, entry.shortcut);
            break;
        case MenuEntry::kSubMenu: {
            QX::UIA::HPopupMenu sub;
            sub.create();
            FillMenu(sub, entry.items);
            menu.insertSubMenu(-1, entry.text.c_str(), sub);
            // The parent menu owns the popup from here on, so the local wrapper has to give it up
            // before it goes out of scope.
            sub.release();
            break;
        }
        }
    }
}

bool BuildMenuBar(QX::UIA::HMenu& menuBar) {
    // Popup ids are counted from 0 for each bar; the final count is not needed here.
    int32_t popupId = 0;
    FillMenu(menuBar, MainMenuBarWithInsertMenu(popupId));
    return true;
}
