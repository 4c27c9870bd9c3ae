// The real menu bar, walked item by item through the system's menu calls, and its shortcuts as the
// application's keys meet them.
#include "AppKeys.h"
#include "MenuBar.h"
#include "MenuBarTestSupport_test.h"
#include "MenuBar_WIN32.h"
#include "MenuCommandId.h"
#include "TessornController.h"

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "Menu_UIA_WIN32.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

using namespace QX::UIA;

// The listing of a real menu: texts, ids and the shortcut text after the caption's tab.
std::string ListRealMenu(HMENU menu, int depth) {
    // Walks the system's menu in the order in which `MenuListing` walks the description and prints
    // through the same `MenuListingLine`, so any difference between the two texts lies in the menu
    // and not in the format.
    std::string listing;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[1100] = {};
        // Set up anew for each entry, because the call replaces `cch` with the length of the text
        // it read.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof(text) - 1;
        // Ends this level with a marker line, which makes the comparison with the committed
        // listing fail visibly.
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) return listing + "(unreadable)\n";
        std::string caption(text), shortcut;
        // The system keeps caption and shortcut as one text: "&Save Ensemble", a tab, "Ctrl+S". It
        // is split at the first tab; without one the shortcut stays empty.
        const size_t tab = caption.find('\t');
        if (tab != std::string::npos) {
            shortcut = caption.substr(tab + 1);
            caption.erase(tab);
        }
        if (info.fType & MFT_SEPARATOR) {
            listing += MenuListingLine(depth, MenuEntry::kSeparator, "", 0, "");
        } else if (info.hSubMenu) {
            listing += MenuListingLine(depth, MenuEntry::kSubMenu, caption, 0, "");
            listing += ListRealMenu(info.hSubMenu, depth + 1);
        } else {
            listing +=
                MenuListingLine(depth, MenuEntry::kItem, caption, static_cast<int32_t>(info.wID), shortcut);
        }
    }
    return listing;
}

// The smallest module that can run the window library: a plain `Application` in place of the
// program's own.
class MenuModule : public AppModule {
public:
    // The application object is created only if the library has started.
    bool Init() override { return InitUIA(kUIAVersion, kUIABuild) && setApplication(new Application); }
    void Exit(bool) override {
        deleteApplication();
        ExitUIA();
    }
};

// Keeps the library running for as long as the object lives. The destructor shuts the module down
// even after a failed start, so a test may leave early through an ASSERT.
struct StartedUia {
    MenuModule module;
    bool started = false;
    StartedUia() {
        // The module needs the program's instance before it is started; a null name asks for the
        // handle of the running executable.
        module.setInstance(GetModuleHandleA(nullptr));
        started = InitAppModule();
    }
    ~StartedUia() { ShutdownAppModule(); }
};

TEST(MainMenuBarWin32, TheRealMenuBarWalksToTheCommittedListing) {
    StartedUia program;
    ASSERT_TRUE(program.started);
    HMenuBar bar;
    bar.create();
    EXPECT_TRUE(BuildMenuBar(bar));
    const std::string committed = apptest::CommittedMenuListing();
    // An unset `TESSORN_TEST_DATA` or an unreadable file gives an empty text, reported here as
    // such and not as a long difference.
    ASSERT_FALSE(committed.empty()) << "src/App/testdata/main-menu.txt not found";
    EXPECT_EQ(ListRealMenu(bar.getHandle(), 0), committed);
    // The system frees only menus that belong to a window, and this bar was never given to one.
    bar.destroyMenu();
}

// The application object with the program's menu bar set, as the main window sets it.
class MainMenuBarWin32App : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.started);
        bar.create();
        ASSERT_TRUE(BuildMenuBar(bar));
        app = program.module.getApplication();
        ASSERT_NE(app, nullptr);
        app->setMenuBar(bar);
    }
    // Runs before the members are destroyed, so the bar goes while the library is still up.
    void TearDown() override { bar.destroyMenu(); }
    // Declared before `bar`, so it is constructed first and destroyed last.
    StartedUia program;
    HMenuBar bar;
    Application* app = nullptr;
};

// Covers shortcuts that differ only in their modifiers: Ctrl+Alt+3 stores the third screen set and
// Ctrl+3 recalls it, both at their first id plus 2. The last three keys belong to no item and must
// give 0.
TEST_F(MainMenuBarWin32App, TheApplicationTurnsTheShortcutsIntoTheirCommands) {
    struct Case {
        uint32_t key;
        int command;
    } cases[] = {
        {kShortcutCtrl | 'S', kCmdSaveEnsemble},
        {kShortcutCtrl | kShortcutShift | 'S', kCmdSaveEnsembleAs},
        {kShortcutCtrl | kShortcutAlt | '3', kCmdStoreScreenSetFirst + 2},
        {kShortcutCtrl | '3', kCmdRecallScreenSetFirst + 2},
        {FunctionKey(5), kCmdBrowser},
        {kShortcutCtrl | FunctionKey(2), kCmdPlayerWindow},
        {kShortcutCtrl | kKeyEnter, kCmdOptimizeWindowSize},
        {kShortcutCtrl | 'U', kCmdMeasureCpu},
        {'3', 0},
        {kShortcutAlt | '3', 0},
        {FunctionKey(8), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app->findAccelerator(static_cast<int32_t>(c.key)), c.command) << std::hex << c.key;
}

// Every shortcut of a menu tree, with its item's text.
void CollectShortcuts(const std::vector<MenuEntry>& entries,
                      std::vector<std::pair<uint32_t, std::string>>& out) {
    // Items with shortcut word 0 are left out, as they have no key to try.
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::kSubMenu) CollectShortcuts(entry.items, out);
        if (entry.kind == MenuEntry::kItem && entry.shortcut != 0)
            out.emplace_back(entry.shortcut, entry.text);
    }
}

// Sends every menu shortcut through the application's key handling and expects it to be left alone
// on press and release, then checks that keys without an item are taken.
TEST_F(MainMenuBarWin32App, NoShortcutOfTheMenuBarPlaysANoteWhilePlainAndShiftedLettersDo) {
    TessornController controller;
    ASSERT_TRUE(controller.CreateEnsemble());
    // As the application object asks: its own accelerator table says what is a command.
    ControllerKeyActions actions(controller,
                                 [app = app](int32_t keyValue) { return app->holdsAccelerator(keyValue); });

    std::vector<std::pair<uint32_t, std::string>> shortcuts;
    CollectShortcuts(MainMenuBar(), shortcuts);
    // Without this an empty collection would let the loop below pass without checking anything.
    ASSERT_GT(shortcuts.size(), 20u);
    for (const auto& [shortcut, text] : shortcuts) {
        SCOPED_TRACE(text);
        // The shortcut word serves as the key value with its modifiers; masking with 0xFFFF keeps
        // its low 16 bits as the key's position.
        const auto keyValue = static_cast<int32_t>(shortcut);
        // The key at its own position, as the window reports a letter or digit.
        const QX::UIA::KeyEvent key{keyValue, keyValue & 0xFFFF, true};
        EXPECT_FALSE(HandleApplicationKey(actions, QX::UIA::kEventKeyDown, key)) << std::hex << shortcut;
        EXPECT_FALSE(
            HandleApplicationKey(actions, QX::UIA::kEventKeyUp, {keyValue, keyValue & 0xFFFF, false}));
    }
    // What no item holds still plays: a plain letter, Shift and Ctrl+Shift with a letter.
    for (const int32_t keyValue : {int32_t{'S'}, kShiftBit | 'S', kCtrlBit | kShiftBit | 'Z'}) {
        // The last key uses Z because Ctrl+Shift+S belongs to "Sav&e Ensemble As..."; no item of
        // the bar holds Ctrl+Shift+Z.
        SCOPED_TRACE(keyValue);
        EXPECT_TRUE(
            HandleApplicationKey(actions, QX::UIA::kEventKeyDown, {keyValue, keyValue & 0xFFFF, true}));
        EXPECT_TRUE(
            HandleApplicationKey(actions, QX::UIA::kEventKeyUp, {keyValue, keyValue & 0xFFFF, false}));
    }
}

} // namespace
