/*
 * Turns a library tree into nested menu entries. InsertFileSubMenu picks the library and takes a
 * popup id for itself; InsertFileMenuEntries then pulls nodes from InsertFileMenuWalk one at a
 * time and files each one by its depth. The walk keeps raw node pointers, so the tree must not
 * change while it runs.
 */
#include "LibraryMenus.h"

#include "InstrumentLibrary.h"

#include <string>

namespace {

// The last element of a folder's path, without the separator that ends it.
std::string FolderTitle(const QX::GP::FileName& folder) {
    std::string path = folder.directory();
    // Without this loop "Lib\Bass\" would give an empty title instead of "Bass".
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

InsertFileMenuWalk::InsertFileMenuWalk(const InstrumentMenuNode& root) {
    // Children go on the stack in reverse, so the first one is on top and comes out first.
    for (auto it = root.Children().rbegin(); it != root.Children().rend(); ++it)
        mPending.push_back(it->get());
}

const InstrumentMenuNode* InsertFileMenuWalk::Next() {
    if (mPending.empty()) return nullptr;
    const InstrumentMenuNode* node = mPending.back();
    mPending.pop_back();
    for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it)
        mPending.push_back(it->get());
    return node;
}

std::vector<MenuEntry> InsertFileMenuEntries(const InstrumentMenuNode& root, int32_t& popupId) {
    std::vector<MenuEntry> entries;
    // The open menus, the root's first; a node of depth d belongs into the d-th.
    std::vector<std::vector<MenuEntry>*> open{&entries};
    InsertFileMenuWalk walk(root);
    while (const InstrumentMenuNode* node = walk.Next()) {
        const std::size_t depth = static_cast<std::size_t>(node->Depth() - root.Depth());
        // After a folder at depth 2 three menus are open; a node at depth 1 closes two of them.
        // The root's list stays open.
        while (open.size() > depth && open.size() > 1)
            open.pop_back();
        MenuEntry entry;
        if (node->File().kind() == QX::GP::kKindFile) {
            entry.text = node->File().baseName();
            entry.id = node->Value();
            open.back()->push_back(std::move(entry));
            continue;
        }
        if (popupId >= kLastInsertFilePopupId) break;
        ++popupId;
        entry.kind = MenuEntry::kSubMenu;
        entry.text = FolderTitle(node->File());
        open.back()->push_back(std::move(entry));
        // The pointer stays valid because the parent list grows again only after this deeper menu
        // has been popped.
        open.push_back(&open.back()->back().items);
    }
    return entries;
}

MenuEntry InsertFileSubMenu(bool instruments, int32_t& popupId) {
    MenuEntry menu;
    menu.kind = MenuEntry::kSubMenu;
    menu.text = instruments ? "Insert Instrument" : "Insert Macro";
    ++popupId;
    menu.items = InsertFileMenuEntries(instruments ? InstrumentLibraryRoot() : MacroLibraryRoot(), popupId);
    MenuEntry open;
    open.text = "Open...";
    open.id = instruments ? kOpenInstrumentFileCommand : kOpenMacroFileCommand;
    menu.items.push_back(std::move(open));
    return menu;
}
