// The insert-from-file menus (Insert Macro, Insert Instrument): the files of the instrument or macro
// library (InstrumentLibrary.h) as menu items that carry the files' command ids, the library's
// folders as submenus titled with their names, in the order of the tree.
#pragma once

#include "MenuEntry.h"

#include <cstdint>
#include <vector>

class InstrumentMenuNode;

// Submenus are counted by a running popup id that the caller owns; at this id no further folder
// is entered and the walk ends (the entries made so far stay).
constexpr int32_t kLastInsertFilePopupId = 16000;
// The "Open..." items that follow the library entries.
constexpr int32_t kOpenMacroFileCommand = 3101;
constexpr int32_t kOpenInstrumentFileCommand = 3102;

// The walk over a library tree below its root, depth first: each node, then its children in order,
// before its next sibling.
class InsertFileMenuWalk {
public:
    explicit InsertFileMenuWalk(const InstrumentMenuNode& root);
    // The next node; null at the end.
    const InstrumentMenuNode* Next();

private:
    std::vector<const InstrumentMenuNode*> mPending;
};

// The entries of the tree below the root, depth first: a file is an item with its base name and
// its command id, a folder a submenu titled with its last path element (an empty folder an empty
// submenu) that takes the next popup id.
std::vector<MenuEntry> InsertFileMenuEntries(const InstrumentMenuNode& root, int32_t& popupId);
// The submenu "Insert Macro" (macro library, "Open..." 3101) or "Insert Instrument" (instrument
// library, "Open..." 3102): the popup takes the next popup id, then the library's entries follow
// and "Open..." closes it, without a separator before it.
MenuEntry InsertFileSubMenu(bool instruments, int32_t& popupId);
