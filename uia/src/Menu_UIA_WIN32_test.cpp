/*
 * Exercises the menu wrappers against real Win32 menus: insertion, search and changes through
 * nested submenus, and the update events around a popup. The first tests read the result back
 * through Win32 calls as well as the wrappers. The fixture adds a window that records menu events,
 * so the events sent for a WM_INITMENUPOPUP message can be compared with those sent by a tracking
 * call.
 */
#include "UiaTestProgram_test.h"

#include "GuiTest_WIN32.h"
#include "Menu_UIA_WIN32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace uia_test;
namespace gui = tessorn::testing::gui;

constexpr uint32_t kCtrlO = 0x2000004F;

// The answer of getItemTextAt is ignored because a failure leaves the text empty, which then shows
// up in the comparison.
std::string textAt(const HMenu& menu, int position) {
    std::string text;
    menu.getItemTextAt(position, text);
    return text;
}

TEST(Menus, InsertedItemsAnswerTheirPositionAndCarryCaptionStateAndShortcut) {
    StartedProgram program;
    ASSERT_TRUE(program.started);
    HPopupMenu menu;
    menu.create();
    EXPECT_EQ(menu.insertItem(-1, "Open", 10, 0, kCtrlO), 1); // an append answers the count
    EXPECT_EQ(menu.insertItem(0, "New", 11, HMenu::kDisabled | HMenu::kChecked, 0), 0);
    EXPECT_EQ(menu.insertItem(-1, "Caps", 12, 0, 9), 0); // no shortcut text for Caps Lock: not inserted
    EXPECT_EQ(menu.insertSeparator(-1), 3);
    // Inserting at 1 moves "Open" from position 1 to 2 and the separator from 2 to 3, which is the
    // order the table below expects.
    EXPECT_EQ(menu.insertItem(1, "Space", 13, HMenu::kNewColumn, 19), 1);
    ASSERT_EQ(menu.getItemCount(), 4);
    struct Case {
        int position;
        std::string text;
        int id;
        int kind;
        UINT state;
        ULONG_PTR data;
    } cases[] = {
        {0, "New", 11, HMenu::kPlainItem, MFS_GRAYED | MFS_CHECKED, 0},
        {1, "Space\tSpace", 13, HMenu::kPlainItem, 0, 19},
        {2, "Open\tCtrl+O", 10, HMenu::kPlainItem, 0, kCtrlO},
        {3, "", 0, HMenu::kSeparatorItem, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textAt(menu, c.position), c.text) << c.position;
        EXPECT_EQ(menu.getItemId(c.position), c.id) << c.position;
        EXPECT_EQ(menu.itemKind(c.position), c.kind) << c.position;
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE | MIIM_DATA | MIIM_FTYPE;
        // TRUE makes Windows read the second argument as a position rather than a command id.
        ASSERT_TRUE(GetMenuItemInfoA(menu.getHandle(), c.position, TRUE, &info));
        // The state is compared for plain items only; the table's value for the separator is a
        // filler.
        if (c.kind == HMenu::kPlainItem) {
            EXPECT_EQ(info.fState & (MFS_GRAYED | MFS_CHECKED), c.state) << c.position;
        }
        EXPECT_EQ(info.dwItemData, c.data) << c.position;
    }
    EXPECT_EQ(menu.findItem(10), 2);
    EXPECT_EQ(menu.findItem(99), -1);
    HPopupMenu empty;
    empty.create();
    // Here 0 means the first position. A refused shortcut gives the same answer, so the item count
    // is what tells the two apart.
    EXPECT_EQ(empty.insertItem(0, "first", 1, 0, 0), 0);
}

TEST(Menus, AnItemTwoSubmenusDeepIsFoundCheckedEnabledAndRenamedThroughTheMenuBar) {
    StartedProgram program;
    ASSERT_TRUE(program.started);
    HMenuBar bar;
    bar.create();
    HPopupMenu file, recent, deeper;
    file.create();
    recent.create();
    deeper.create();
    deeper.insertItem(-1, "Open", 42, 0, kCtrlO);
    recent.insertItem(-1, "First", 40, 0, 0);
    recent.insertSubMenu(-1, "Deeper", deeper);
    // Once inserted, the submenu is destroyed together with its parent. Without the release, the
    // destructor of this object would destroy the same handle again.
    deeper.release();
    file.insertSubMenu(-1, "Recent", recent);
    recent.release();
    bar.insertSubMenu(-1, "File", file);
    file.release();

    HMenu found;
    int position = -1;
    ASSERT_TRUE(bar.findItemDeep(42, found, position));
    EXPECT_EQ(position, 0);
    // The path follows the positions: "File" is 0 in the bar, "Recent" is 0 in it, and "Deeper" is
    // 1 because "First" comes before it.
    HMenu inner = bar.getSubMenu(0).getSubMenu(0).getSubMenu(1);
    EXPECT_EQ(found.getHandle(), inner.getHandle());
    bar.checkItem(42, true);
    EXPECT_TRUE(GetMenuState(inner.getHandle(), 0, MF_BYPOSITION) & MF_CHECKED);
    bar.enableItem(42, false);
    EXPECT_TRUE(GetMenuState(inner.getHandle(), 0, MF_BYPOSITION) & MF_GRAYED);
    bar.enableItem(42, true);
    EXPECT_FALSE(GetMenuState(inner.getHandle(), 0, MF_BYPOSITION) & MF_GRAYED);
    // The menu event renames the item and keeps its shortcut text.
    MenuEvent event{42, &bar};
    event.setText("Load");
    std::string text;
    EXPECT_TRUE(bar.getItemText(42, text));
    EXPECT_EQ(text, "Load\tCtrl+O");
    // A null text empties the label but leaves the tab and the shortcut in place.
    event.setText(nullptr);
    EXPECT_EQ(textAt(inner, 0), "\tCtrl+O");
    EXPECT_EQ(inner.getItemId(0), 42); // renaming keeps the command id
    // A failed look-up must clear the caller's string, which old content makes visible.
    text = "stale";
    EXPECT_FALSE(bar.getItemText(77, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(bar.setItemText(77, "x"));
    // HMenuBar does not destroy its menu by itself. This call frees the bar and the three released
    // submenus under it.
    bar.destroyMenu();
}

class MenuWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp still runs TearDown, which is why the handle starts as null and is
        // tested there.
        if (!gui::displayAvailable()) GTEST_SKIP() << "needs the run's X server";
        ASSERT_TRUE(program.started);
        window = new RecordingWindow;
        window->setAutoDelete(true);
        handle = window->create(clientDescription(100, 100, 200, 100));
        ASSERT_NE(handle, nullptr);
        menu.create();
        menu.insertItem(-1, "One", 1, 0, 0);
        menu.insertSeparator(-1);
        // This object ends with SetUp, so it has to be released after the insertion or its
        // destructor would take the submenu away.
        HPopupMenu sub;
        sub.create();
        sub.insertItem(-1, "Inner", 3, 0, 0);
        menu.insertSubMenu(-1, "Sub", sub);
        sub.release();
        menu.insertItem(-1, "Two", 2, 0, 0);
    }
    void TearDown() override {
        if (handle && IsWindow(handle)) DestroyWindow(handle);
        gui::pumpUntilIdle(20, 500);
    }
    // (code, command id) of the menu events the window saw.
    std::vector<std::pair<int, int>> menuEvents() { return seen; }
    // Events are recorded from this call on, so it comes before the action under test.
    void watchMenuEvents() {
        window->onEvent = [this](int code, void* data) {
            if (code == kEventMenuUpdate || code == kEventMenuItemUpdate)
                seen.emplace_back(code, static_cast<MenuEvent*>(data)->commandId);
        };
    }
    StartedProgram program;
    gui::Watchdog dog{120, ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    RecordingWindow* window = nullptr;
    HWND handle = nullptr;
    HPopupMenu menu;
    std::vector<std::pair<int, int>> seen;
};

TEST_F(MenuWindow, InitMenuPopupSendsTheMenuEventThenOneEventPerPlainItem) {
    watchMenuEvents();
    // The message is sent directly, without showing a menu. The expected list has nothing for the
    // separator and nothing for "Inner", because the window handles only the menu named in the
    // message.
    SendMessageA(handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.getHandle()), 0);
    const std::vector<std::pair<int, int>> expected = {{1202, -1}, {1201, 1}, {1201, 2}};
    EXPECT_EQ(menuEvents(), expected);
}

void CALLBACK endMenuSoon(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer has no window, so it is known by the id passed in. It is stopped first because it
    // would otherwise fire again.
    KillTimer(nullptr, id);
    EndMenu();
}

TEST_F(MenuWindow, WhileAPopupIsTrackedTheWindowProcedureSendsNoSecondSetOfEvents) {
    watchMenuEvents();
    ASSERT_TRUE(gui::bringToFront(handle));
    // Set before track is called, since track does not return until the menu closes; the menu's
    // own message loop delivers the timer.
    SetTimer(nullptr, 0, 300, endMenuSoon);
    const POINT at = {150, 150};
    // Ending the menu without a choice counts as a dismissal, so the answer is -1 and no command
    // is sent.
    EXPECT_EQ(menu.track(window, window, true, &at), -1);
    // The tracking call walks the submenu too; the window procedure adds nothing.
    const std::vector<std::pair<int, int>> expected = {
        {1202, -1}, {1201, 1}, {1202, -1}, {1201, 3}, {1201, 2}};
    EXPECT_EQ(menuEvents(), expected);
    EXPECT_FALSE(HPopupMenu::isTracking());
}

} // namespace
