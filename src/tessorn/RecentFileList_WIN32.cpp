/*
 * Ties the list to a submenu through command numbers: CreateMenu finds the menu that holds
 * kFirstCommand and keeps its raw handle, and RebuildMenu later writes the entries into it.
 * RebuildMenuOf does so only for a popup with that same handle. While no menu is known, rebuilding
 * does nothing.
 */
#include "Menu_UIA_WIN32.h"
#include "RecentFileList.h"

bool RecentFileList::CreateMenu(const QX::UIA::HMenu& menuBar) {
    if (mAttached) return false;
    QX::UIA::HMenu menu;
    int position = -1;
    const bool found = menuBar.findItemDeep(kFirstCommand, menu, position);
    mpMenu = found ? menu.getHandle() : nullptr;
    Attach();
    return found;
}

void RecentFileList::RebuildMenu() {
    if (mpMenu == nullptr) return;
    QX::UIA::HMenu menu(static_cast<HMENU>(mpMenu));
    for (int i = 0; i < kMaxEntries; ++i) {
        const int32_t command = kFirstCommand + i;
        // Looked up anew for each command, since deleting an item shifts the positions after it.
        const int position = menu.findItem(command);
        if (static_cast<std::size_t>(i) < mEntries.size()) {
            const std::string text = ShortenedPath(mEntries[static_cast<std::size_t>(i)].path());
            if (position >= 0)
                menu.setItemTextAt(position, text.c_str());
            else
                menu.insertItem(-1, text.c_str(), command, 0, 0);
        } else if (position >= 0) {
            // Entries fill the lowest commands, so with three entries the items 1024 to 1028 go.
            menu.deleteItem(position);
        }
    }
}

bool RecentFileList::RebuildMenuOf(QX::UIA::MenuItems* popup) {
    const auto* menu = dynamic_cast<const QX::UIA::HMenu*>(popup);
    if (mpMenu == nullptr || menu == nullptr || menu->getHandle() != static_cast<HMENU>(mpMenu)) return false;
    RebuildMenu();
    return true;
}

void RecentFileList::AttachToMenu(void* menuBar) {
    CreateMenu(QX::UIA::HMenu(static_cast<HMENU>(menuBar)));
}
