/*
 * Turns a scanned library tree into menu entries: folders become submenus, files become items
 * carrying their node's command id. The walk uses an explicit stack instead of recursion, and the
 * caller's popup counter runs on through each submenu made, so that several menus can share one
 * number range.
 */
#include "InsertFileMenu.h"

#include "InstrumentLibrary.h"

#include <string>

namespace {

// The last element of a folder's path, without the separator that ends it.
std::string FolderTitle(const QX::GP::FileName& folder) {
    // For example "C:\Lib\Drums\" gives "Drums"; a path of separators alone gives an empty title.
    std::string path = folder.directory();
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

std::vector<MenuEntry> InsertFileMenuEntries(const InstrumentMenuNode& root, int32_t& popupId) {
    std::vector<MenuEntry> entries;
    // The open menus, the root's first; a node of depth d belongs into the d-th.
    std::vector<std::vector<MenuEntry>*> open{&entries};
    // Pre-order: a node, then its children, before its next sibling.
    std::vector<const InstrumentMenuNode*> pending;
    // Pushed in reverse, so that the first child is popped first.
    for (auto it = root.Children().rbegin(); it != root.Children().rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        const InstrumentMenuNode* node = pending.back();
        pending.pop_back();
        const std::size_t depth = static_cast<std::size_t>(node->Depth() - root.Depth());
        // Closes the menus deeper than this node's parent. Their pointers must go before the
        // parent's vector grows, as growing may move the submenus they point into.
        while (open.size() > depth && open.size() > 1)
            open.pop_back();
        MenuEntry entry;
        if (node->File().kind() == QX::GP::kKindFile) {
            entry.text = node->File().baseName();
            entry.id = node->Value();
            open.back()->push_back(std::move(entry));
            continue;
        }
        // Out of popup ids: the whole walk ends, and files still pending are left out too.
        if (popupId >= kLastInsertFilePopupId) break;
        ++popupId;
        entry.kind = MenuEntry::kSubMenu;
        entry.text = FolderTitle(node->File());
        open.back()->push_back(std::move(entry));
        open.push_back(&open.back()->back().items);
        for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it)
            pending.push_back(it->get());
    }
    return entries;
}

MenuEntry InsertFileSubMenu(bool instruments, int32_t& popupId) {
    MenuEntry menu;
    menu.kind = MenuEntry::kSubMenu;
    menu.text = instruments ? "Insert Instrument" : "Insert Macro";
    // The submenu itself takes an id before its folders do.
    ++popupId;
    menu.items = InsertFileMenuEntries(instruments ? InstrumentLibraryRoot() : MacroLibraryRoot(), popupId);
    MenuEntry open;
    open.text = "Open...";
    open.id = instruments ? kOpenInstrumentFileCommand : kOpenMacroFileCommand;
    menu.items.push_back(std::move(open));
    return menu;
}
