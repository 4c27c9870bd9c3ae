// The insert-from-file popup as the system holds it: walked through the system's menu calls, it
// lists what the library tree gives.
#include "InsertFileMenu.h"
#include "InsertFileMenu_WIN32.h"

#include "FileTypes.h"
#include "InstrumentLibrary.h"
#include "Menu_UIA_WIN32.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// "menu <title>" or "item <id> <text>", indented by depth, read from the system's menu.
std::string WalkInsertMenu(HMENU menu, int depth) {
    std::string out;
    // The count and the lookup below both go by position (TRUE), since submenus have no command id
    // to be found by.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[300] = {};
        // Set up afresh for each item, because the call overwrites cch with the length of the text
        // it found.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        // 299 characters at most, which leaves room for the terminating null.
        info.cch = sizeof(text) - 1;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) return out + "(unreadable)\n";
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        if (info.hSubMenu != nullptr) {
            // A submenu's own id is left out of the line, as the model's listing has none to
            // compare with.
            out += "menu " + std::string(text) + "\n" + WalkInsertMenu(info.hSubMenu, depth + 1);
        } else {
            out += "item " + std::to_string(info.wID) + " " + text + "\n";
        }
    }
    return out;
}

// The same form from the model.
std::string ListInsertEntries(const std::vector<MenuEntry>& entries, int depth) {
    // Must stay identical in form to WalkInsertMenu, since the test compares the two strings
    // directly.
    std::string out;
    for (const MenuEntry& entry : entries) {
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        if (entry.kind == MenuEntry::kSubMenu)
            out += "menu " + entry.text + "\n" + ListInsertEntries(entry.items, depth + 1);
        else
            out += "item " + std::to_string(entry.id) + " " + entry.text + "\n";
    }
    return out;
}

TEST(InsertFileMenuPopup, ThePopupHoldsTheLibraryWithItsNestingTextsAndIds) {
    // The scan is run with the program's file types registered, so the manager is started first,
    // and stopped at the end only if it was not running before.
    const bool wasStarted = QX::GP::FileTypeManager::isStarted();
    ASSERT_TRUE(QX::GP::FileTypeManager::init());
    ASSERT_TRUE(RegisterFileTypes());
    const fs::path library = fs::temp_directory_path() / "tessorn_insert_file_popup";
    // Clears what an interrupted earlier run may have left in the folder.
    fs::remove_all(library);
    fs::create_directories(library / "Drums" / "Deep");
    // A folder without files still has to appear, as a submenu with no lines below it.
    fs::create_directories(library / "Empty");
    for (const char* file : {"arp.mdl", "Drums/kick.mdl", "Drums/Deep/sub.mdl", "Drums/snare.ism"})
        std::ofstream(library / file) << "x";
    RebuildMacroLibrary(library.string());

    // Starting from 7, the popup takes 8, Drums 9, Deep 10 and Empty 11.
    int32_t popupId = 7;
    QX::UIA::HPopupMenu popup;
    BuildInsertFileMenu(popup, MacroLibraryRoot(), popupId);
    ASSERT_NE(popup.getHandle(), nullptr);
    EXPECT_EQ(popupId, 11) << "the popup and its three folders";
    const std::string walked = WalkInsertMenu(popup.getHandle(), 0);
    // A separate counter suffices, because popup ids do not show in either listing.
    int32_t again = 0;
    EXPECT_EQ(walked, ListInsertEntries(InsertFileMenuEntries(MacroLibraryRoot(), again), 0));
    // Folders sort before files: child 0 of the root is Drums, and within it child 0 is Deep and
    // child 1 is kick.
    const int32_t kick = MacroLibraryRoot().Children()[0]->Children()[1]->Value();
    EXPECT_EQ(walked,
              "menu Drums\n"
              "  menu Deep\n"
              "    item " +
                  std::to_string(MacroLibraryRoot().Children()[0]->Children()[0]->Children()[0]->Value()) +
                  " sub\n"
                  "  item " +
                  std::to_string(kick) +
                  " kick\n"
                  "menu Empty\n"
                  "item " +
                  std::to_string(MacroLibraryRoot().Children()[2]->Value()) + " arp\n");
    // Three macro files were scanned, so their ids span three numbers; snare.ism is no macro and
    // takes none.
    EXPECT_GE(kick, kFirstMacroCommand);
    EXPECT_LE(kick, kFirstMacroCommand + 2);

    // The library root is global, so it is emptied for the tests that follow.
    MacroLibraryRoot().DeleteChildren();
    fs::remove_all(library);
    UnregisterFileTypes();
    if (!wasStarted) QX::GP::FileTypeManager::exit();
}

} // namespace
