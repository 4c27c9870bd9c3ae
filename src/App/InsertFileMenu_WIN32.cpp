/*
 * Creates a popup and fills it from the library's entries, counting the popup before its submenus.
 */
#include "InsertFileMenu_WIN32.h"

#include "InsertFileMenu.h"
#include "MenuBar_WIN32.h"
#include "Menu_UIA_WIN32.h"

void BuildInsertFileMenu(QX::UIA::HPopupMenu& popup, const InstrumentMenuNode& root, int32_t& popupId) {
    popup.create();
    ++popupId;
    FillMenu(popup, InsertFileMenuEntries(root, popupId));
}
