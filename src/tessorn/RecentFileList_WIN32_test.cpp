// The recent list in a real menu: found below the menu bar by its placeholder, rebuilt from entries.
#include "RecentFileList.h"

#include "Menu_UIA_WIN32.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using QX::UIA::HMenu;

// A bar like the main one at that spot: "&File" with items, then "Recent Ensembles" holding
// "<none>" (1021) between separators, then "E&xit".
struct RecentMenuBar {
    QX::UIA::HMenuBar bar;
    // The submenu's handle, taken before sub.release(), so that Items can read the submenu without
    // searching the bar for it.
    HMENU recent = nullptr;
    // Puts the placeholder two levels below the bar, so a search of the bar's own items or of the
    // File menu alone would miss it. Edit comes before File, which places a submenu without the
    // item ahead of the right one.
    RecentMenuBar() {
        bar.create();
        QX::UIA::HPopupMenu file, sub, edit;
        file.create();
        sub.create();
        edit.create();
        edit.insertItem(-1, "&Undo", 1050, 0, 0);
        file.insertItem(-1, "&Open...", 30202, 0, 0);
        file.insertSeparator(-1);
        sub.insertItem(-1, "<none>", RecentFileList::kFirstCommand, 0, 0);
        recent = sub.getHandle();
        file.insertSubMenu(-1, "Recent Ensembles", sub);
        sub.release();
        file.insertSeparator(-1);
        file.insertItem(-1, "E&xit", 30002, 0, 0);
        bar.insertSubMenu(-1, "&Edit", edit);
        edit.release();
        bar.insertSubMenu(-1, "&File", file);
        file.release();
    }
    ~RecentMenuBar() { bar.destroyMenu(); }
    // The submenu's items as "id text".
    std::vector<std::string> Items() const {
        HMenu menu(recent);
        std::vector<std::string> items;
        for (int i = 0; i < menu.getItemCount(); ++i) {
            std::string text;
            menu.getItemTextAt(i, text);
            items.push_back(std::to_string(menu.getItemId(i)) + " " + text);
        }
        return items;
    }
};

// Removes values that an earlier run may have left under the same store name; a leftover File3,
// for example, would load as an extra entry and show up as an extra menu item.
std::unique_ptr<QX::GP::Registry> MenuStore(const char* name) {
    auto store = QX::GP::Registry::createStore(name);
    for (int n = 1; n <= 8; ++n)
        store->deleteValue(("File" + std::to_string(n)).c_str(), false);
    return store;
}

// Follows one list from the stored values through the menu and back to the store, with a file
// added in between.
TEST(RecentFileListMenu, AttachFindsThePlaceholderAndRebuildShowsTheStoredEntries) {
    auto store = MenuStore("TessornRecentMenu_Attach");
    store->writeString("File1", "C:\\Music\\Ensembles\\Live\\song.ens", false);
    store->writeString("File2", "C:\\a.ens", false);
    RecentMenuBar menus;
    // Declared after the store, so it is destroyed first and its destructor can still save if a
    // test ends while attached.
    RecentFileList list(store.get());
    EXPECT_TRUE(list.CreateMenu(menus.bar));
    EXPECT_TRUE(list.IsAttached());
    EXPECT_FALSE(list.CreateMenu(menus.bar)); // once only
    // Attaching loads the entries but leaves the items alone: the placeholder stays until the
    // first RebuildMenu.
    EXPECT_EQ(menus.Items(), (std::vector<std::string>{"1021 <none>"}));
    // Entry 0 takes over the placeholder's item 1021 by a change of text; 1022 is not in the menu
    // yet and is appended.
    list.RebuildMenu();
    EXPECT_EQ(menus.Items(), (std::vector<std::string>{"1021 C:\\...\\song.ens", "1022 C:\\a.ens"}));

    // A third file: the texts move down one item, the new one at the end of the menu.
    list.Add(QX::GP::FileName("D:\\Sets\\new.ens"));
    // With three entries, 1021 and 1022 only get new texts and 1023 is appended, so the order of
    // the items still follows the commands.
    list.RebuildMenu();
    EXPECT_EQ(menus.Items(), (std::vector<std::string>{"1021 D:\\Sets\\new.ens", "1022 C:\\...\\song.ens",
                                                       "1023 C:\\a.ens"}));
    list.Detach();
    std::string stored;
    store->readString("File1", "", &stored, QX::GP::kScopeUser);
    EXPECT_EQ(stored, "D:\\Sets\\new.ens");
}

// Uses the interface calls in place of CreateMenu and Detach, with the bar passed as a bare
// handle.
TEST(RecentFileListMenu, TheControllersAttachFindsTheMenuAndItsDetachSaves) {
    auto store = MenuStore("TessornRecentMenu_Controller");
    store->writeString("File1", "C:\\a.ens", false);
    RecentMenuBar menus;
    RecentFileList list(store.get());
    IRecentFiles& recent = list;
    recent.AttachToMenu(menus.bar.getHandle());
    list.RebuildMenu();
    EXPECT_EQ(menus.Items(), (std::vector<std::string>{"1021 C:\\a.ens"}));
    // The new file pushes a.ens from entry 0 to entry 1, so the detach has to write it as File2.
    list.Add(QX::GP::FileName("C:\\b.ens"));
    recent.DetachFromMenu();
    EXPECT_FALSE(list.IsAttached());
    std::string stored;
    store->readString("File2", "", &stored, QX::GP::kScopeUser);
    EXPECT_EQ(stored, "C:\\a.ens");
}

TEST(RecentFileListMenu, AnEmptyListLeavesAnEmptySubmenu) {
    auto store = MenuStore("TessornRecentMenu_Empty");
    RecentMenuBar menus;
    RecentFileList list(store.get());
    list.CreateMenu(menus.bar);
    list.RebuildMenu();
    // Command 1021 exists but has no entry behind it, so the rebuild deletes the placeholder and
    // adds nothing.
    EXPECT_TRUE(menus.Items().empty());
    // Nine files rebuild to eight items, 1021 to 1028.
    for (int i = 1; i <= 9; ++i)
        list.Add(QX::GP::FileName("C:\\s" + std::to_string(i) + ".ens"));
    // The placeholder is gone by now, so all eight items are appended. The ninth Add dropped s1,
    // which leaves s9 at 1021 and s2 at 1028.
    list.RebuildMenu();
    const std::vector<std::string> items = menus.Items();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items.front(), "1021 C:\\s9.ens");
    EXPECT_EQ(items.back(), "1028 C:\\s2.ens");
}

// The search fails, so no menu is kept, yet the attach still loads File1. RebuildMenu then returns
// at once, and the bar stays without items.
TEST(RecentFileListMenu, ABarWithoutThePlaceholderStillLoadsTheListAndRebuildDoesNothing) {
    auto store = MenuStore("TessornRecentMenu_NoPlaceholder");
    store->writeString("File1", "C:\\a.ens", false);
    QX::UIA::HMenuBar bar;
    bar.create();
    RecentFileList list(store.get());
    EXPECT_FALSE(list.CreateMenu(bar));
    EXPECT_EQ(list.Entries().size(), 1u);
    list.RebuildMenu();
    EXPECT_EQ(bar.getItemCount(), 0);
    bar.destroyMenu();
}

} // namespace
