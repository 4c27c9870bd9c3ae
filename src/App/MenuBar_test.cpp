/*
 * Checks the main menu bar's entries: the whole listing against a committed text, the order of the
 * menus, the uniqueness of the item ids, and the text and shortcut of chosen items. The id and
 * shortcut tests flatten the menu tree into a map from id to entry with CollectItems. Tests that
 * need shortcut text hold a KeyNames object for their whole run.
 */
#include "InsertModuleMenu.h"
#include "MenuBar.h"
#include "MenuBarTestSupport_test.h"
#include "MenuCommandId.h"
#include "MenuText_UIA.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The key names last as long as this object, so they are released even when a failed ASSERT leaves
// the test early.
struct KeyNames {
    KeyNames() { QX::UIA::InitKeyNames(); }
    ~KeyNames() { QX::UIA::ExitKeyNames(); }
};

// Walks the tree depth first. emplace keeps the first entry of an id and refuses later ones, which
// go into repeated: ids 5, 7, 5 give two map entries and one repeat. The map points into the
// passed entries, so they must outlive it.
void CollectItems(const std::vector<MenuEntry>& entries, std::map<int32_t, const MenuEntry*>& items,
                  std::vector<int32_t>& repeated) {
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::kItem && !items.emplace(e.id, &e).second) repeated.push_back(e.id);
        if (e.kind == MenuEntry::kSubMenu) CollectItems(e.items, items, repeated);
    }
}

TEST(MainMenuBar, DescriptionListsAsTheCommittedListing) {
    KeyNames names;
    const std::string committed = apptest::CommittedMenuListing();
    ASSERT_FALSE(committed.empty()) << "src/App/testdata/main-menu.txt not found";
    int32_t popupId = 0;
    EXPECT_EQ(MenuListing(MainMenuBarWithInsertMenu(popupId)), committed);
}

TEST(MainMenuBar, MenusComeInOrderAndEveryItemIdIsUsedOnce) {
    std::vector<std::string> titles;
    for (const MenuEntry& menu : MainMenuBar()) {
        EXPECT_EQ(menu.kind, MenuEntry::kSubMenu);
        titles.push_back(menu.text);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"&File", "&Edit", "&Insert", "Se&ttings", "&System", "&View", "&?"}));
    std::map<int32_t, const MenuEntry*> items;
    std::vector<int32_t> repeated;
    CollectItems(MainMenuBar(), items, repeated);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(repeated.empty()) << repeated.front();
    EXPECT_EQ(items.size(), 98u);
}

TEST(MainMenuBar, ShortcutsOfScreenSetsFunctionKeysAndEditing) {
    KeyNames names;
    std::map<int32_t, const MenuEntry*> items;
    std::vector<int32_t> repeated;
    CollectItems(MainMenuBar(), items, repeated);
    struct Case {
        int32_t id;
        const char* text;
        const char* shortcut;
    } cases[] = {
        {kCmdStoreScreenSetFirst, "1", "Ctrl+Alt+1"},
        {kCmdStoreScreenSetFirst + 7, "8", "Ctrl+Alt+8"},
        {kCmdRecallScreenSetFirst, "1", "Ctrl+1"},
        {kCmdRecallScreenSetFirst + 7, "8", "Ctrl+8"},
        {kCmdDeleteScreenSetFirst, "1", ""},
        {kCmdDeleteScreenSetFirst + 7, "8", ""},
        {kCmdPropertiesWindow, "Hide Pr&operties", "F4"},
        {kCmdBrowser, "&Browser", "F5"},
        {kCmdSnapshots, "S&napshots", "F6"},
        {kCmdMapEditor, "Show Map Editor", "F7"},
        {kCmdToolbox, "Hide &Toolbox", "Ctrl+F1"},
        {kCmdPlayerWindow, "Hide Player", "Ctrl+F2"},
        {kCmdRecorderWindow, "Hide Recorder", "Ctrl+F3"},
        {kCmdOptimizeWindowSize, "&Optimize Window Size", "Ctrl+Enter"},
        {kCmdSaveEnsembleAs, "Sav&e Ensemble As...", "Ctrl+Shift+S"},
        {kCmdUndo, "&Undo", "Ctrl+Z"},
        {kCmdRecentFirst, "<none>", ""},
        {kCmdResetToolWindowPositions, "Reset All Tool-Window-Postitions", ""},
        {kCmdExit, "E&xit", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(items.count(c.id), 1u) << c.id;
        // The count check must come first: operator[] would add a null pointer for an unknown id.
        const MenuEntry& item = *items[c.id];
        EXPECT_EQ(item.text, c.text) << c.id;
        std::string shortcut;
        EXPECT_TRUE(QX::UIA::AppendShortcutText(shortcut, item.shortcut)) << c.id;
        // The text starts with one separator character, which is cut off. An empty text means no
        // shortcut, and substr(1) would throw on it.
        EXPECT_EQ(shortcut.empty() ? "" : shortcut.substr(1), c.shortcut) << c.id;
    }
}

} // namespace
