/*
 * Puts the catalogue's entries into Win32 menus: one function fills a menu the caller supplies,
 * the other creates its popup first.
 */
#include "InsertModuleMenu_WIN32.h"

#include "InsertModuleMenu.h"
#include "MenuBar_WIN32.h"
#include "Menu_UIA_WIN32.h"

void BuildInsertModuleMenu(QX::UIA::HMenu& menu, int32_t& popupId) {
    FillMenu(menu, InsertModuleMenuEntries(popupId));
}

void BuildPanelControlMenu(QX::UIA::HPopupMenu& popup, int32_t& popupId) {
    popup.create();
    ++popupId;
    FillMenu(popup, PanelControlEntries());
}
