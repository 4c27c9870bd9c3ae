// The browser's favourites as a user meets them: tessorn.exe started with the Disks tab remembered
// at a folder "Favs, Fixture" in the home folder (two subfolders, one file). F5 shows the browser
// there; the Disks menu, opened with the mouse, offers "Add to Favorites", which stores the folder
// with a blank for its comma. The menu then lists the favourite; choosing it shows the favourite's
// tree (tests/data/browser-favorite.png). After a restart the browser shows it again, and "Remove
// Favorite Favs  Fixture" takes it away. Every picture is the screen equal to its back buffer.
#include "Events_UIA.h"
#include "GuiTest_WIN32.h"
#include "PanelWindow_WIN32_test.h"
#include "RunningProgram_WIN32_test.h"
#include "StructureWindow_WIN32_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

// Named: the test programs compile their files together.
namespace browserfavoritestest {

using namespace tessorn::testing::program;

// The Disks menu button of the browser's form.
constexpr POINT kDisksMenu = {54, 11};
constexpr char kFolder[] = "Favs, Fixture";
constexpr char kLabel[] = "Favs  Fixture";

// The browser's values in the user's settings, removed before and after the test (the steps share
// one prefix).
constexpr const char* kFavoriteValues[] = {"Browser Favorites Magic",         "Browser Num Favorites",
                                           "Browser Favorite 1 Path",         "Browser Favorite 1 Label",
                                           "Browser Current Favorite 1 Path", "BrowserLastFavorite",
                                           "Browser Current Files Path"};

void RemoveFavoriteValues() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\Tessorn 4", 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    for (const char* name : kFavoriteValues)
        RegDeleteValueA(key, name);
    RegCloseKey(key);
}

struct FavoriteValues {
    FavoriteValues() { RemoveFavoriteValues(); }
    ~FavoriteValues() { RemoveFavoriteValues(); }
};

// The box of the pixels that differ between two pictures of one size (empty: none).
RECT ChangedBox(const gui::Image& before, const gui::Image& after) {
    RECT box = {after.width, after.height, -1, -1};
    if (before.width != after.width || before.height != after.height) return RECT{};
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(after.width) + static_cast<size_t>(x);
            if (before.pixels[i] == after.pixels[i]) continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box.right < 0 ? RECT{} : box;
}

// The opened Disks menu: its box and the height of one of its rows (rows and the separator have one
// height; the box holds them inside a margin of 4 pixels and a shadow of 1).
struct OpenMenu {
    RECT box{};
    int row = 0;
    POINT entry(int index) const {
        return POINT{box.left + 20, static_cast<LONG>(box.top + 4 + row * index + row / 2)};
    }
};

// A click with the pointer brought over the point first and left there a moment, so that the form
// knows the control (or the menu's row) under it before the button goes down; the pointer stays
// still until the release (a move with the button down would drag through the opened menu and
// choose the entry under the pointer at the release).
bool ClickAt(StructureSession& session, HWND painter, POINT at) {
    session.activate(painter);
    gui::pointClient(painter, at.x + 3, at.y);
    gui::pumpUntilIdle(50, 300);
    gui::pointClient(painter, at.x, at.y);
    gui::pumpUntilIdle(50, 300);
    Sleep(300);
    if (!gui::sendLeftButton(true)) return false;
    gui::pumpUntilIdle(50, 300);
    const bool released = gui::sendLeftButton(false);
    gui::pumpUntilIdle(50, 500);
    return released;
}

class FavoritesSession {
public:
    explicit FavoritesSession(StructureSession& session) : mSession(session) {}

    // F5 and the browser's painting window.
    HWND openBrowser() {
        RunningProgram& run = mSession.run();
        if (!run.toFront(run.main()) || !run.pressKey(VK_F5)) return nullptr;
        HWND browser = mSession.waitForWindow("Browser");
        return browser != nullptr ? mSession.painter(browser) : nullptr;
    }
    // The menu opened by a click on its button; its rows counted from its height.
    OpenMenu openMenu(HWND painter, int entries, const std::string& name) {
        const gui::Image before = mSession.shown(painter, name + "-closed");
        OpenMenu menu;
        if (!ClickAt(mSession, painter, kDisksMenu)) return menu;
        const gui::Image opened = mSession.changedFrom(painter, before, name);
        if (opened.pixels.empty()) return menu;
        menu.box = ChangedBox(before, opened);
        menu.row = (menu.box.bottom - menu.box.top - 9) / entries;
        return menu;
    }

private:
    StructureSession& mSession;
};

bool SettingBecomes(const char* name, const std::string& value) {
    return gui::pumpUntil(
        [&] {
            if (ReadUserSetting(name) == value) return true;
            Sleep(100);
            return false;
        },
        10000);
}

TEST(ProgramBrowserFavorites, AFolderAddedToTheFavoritesStaysAfterARestartUntilItIsRemoved) {
    // The step exits with the browser shown; later steps start without it.
    BrowserHiddenAfterwards hiddenAfterwards;
    StructureSession session("browser_favorites");
    if (!session.skip.empty()) GTEST_SKIP() << session.skip;
    gui::Watchdog watchdog(400, "program-browser-favorites");
    FavoriteValues values;
    // The fixture in the home folder, which the Disks tree shows as " Home".
    char profile[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("USERPROFILE", profile, sizeof profile);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof profile);
    const std::filesystem::path fixture = std::filesystem::path(profile) / kFolder;
    std::filesystem::remove_all(fixture);
    std::filesystem::create_directories(fixture / "Kicks");
    std::filesystem::create_directories(fixture / "Snares");
    std::ofstream(fixture / "loop.wav") << "x";
    struct Gone {
        std::filesystem::path path;
        ~Gone() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } gone{fixture};
    // The Disks tab opens at the fixture (its remembered path), selected there.
    UserSetting remembered("Browser Current Files Path", std::string(" Home\\") + kFolder);

    ASSERT_EQ(session.start(), "");
    FavoritesSession favorites(session);
    HWND painter = favorites.openBrowser();
    ASSERT_NE(painter, nullptr) << ChildTitles(session.run().main());
    const gui::Image disks = session.shown(painter, "browser-favorites-disks");
    ASSERT_FALSE(disks.pixels.empty());

    // Disks, the separator, "Add to Favorites".
    const OpenMenu adding = favorites.openMenu(painter, 3, "browser-favorites-menu-add");
    ASSERT_GT(adding.row, 4) << "the menu did not open";
    ASSERT_TRUE(ClickAt(session, painter, adding.entry(2)));
    EXPECT_TRUE(SettingBecomes("Browser Favorite 1 Label", kLabel))
        << ReadUserSetting("Browser Favorite 1 Label");
    EXPECT_EQ(ReadUserSetting("Browser Favorite 1 Path"), fixture.string());
    EXPECT_EQ(ReadUserSetting("Browser Num Favorites"), "1");

    // The menu lists the favourite (one row more); choosing it shows the favourite's tree.
    const OpenMenu listing = favorites.openMenu(painter, 4, "browser-favorites-menu-listed");
    ASSERT_GT(listing.row, 4);
    // (The box of changed pixels may miss a line of the shadow that matches what was below it.)
    EXPECT_NEAR(listing.box.bottom - listing.box.top, adding.box.bottom - adding.box.top + adding.row, 1)
        << "the menu did not grow by the favourite's entry";
    const gui::Image menuOpen = session.shown(painter, "browser-favorites-menu-open");
    ASSERT_TRUE(ClickAt(session, painter, listing.entry(1)));
    const gui::Image favorite = session.changedFrom(painter, menuOpen, "browser-favorite");
    ASSERT_FALSE(favorite.pixels.empty()) << "choosing the favourite changed nothing";
    ExpectKeptPicture(session.data(), favorite, "browser-favorite.png");

    // A restart: the browser shows the favourite again.
    PostMessageA(session.run().main(), WM_COMMAND, MAKEWPARAM(QX::UIA::kExitCommandId, 0), 0);
    if (HWND box = session.waitForAnyDialog(3000)) {
        session.run().toFront(box);
        session.run().pressKey('N');
    }
    ASSERT_EQ(session.run().waitForEnd(), 0u);
    EXPECT_EQ(ReadUserSetting("BrowserLastFavorite"), "1");
    ASSERT_EQ(session.start(), "");
    painter = favorites.openBrowser();
    ASSERT_NE(painter, nullptr) << ChildTitles(session.run().main());
    EXPECT_TRUE(session.becomes(painter, favorite, "browser-favorite-restarted"))
        << "the restarted browser does not show the favourite";

    // Disks, the favourite, the separator, "Add to Favorites" (its root is a folder), "Remove
    // Favorite Favs  Fixture".
    const OpenMenu removing = favorites.openMenu(painter, 5, "browser-favorites-menu-remove");
    ASSERT_GT(removing.row, 4);
    const gui::Image beforeRemoval = session.shown(painter, "browser-favorites-menu-remove-open");
    ASSERT_TRUE(ClickAt(session, painter, removing.entry(4)));
    EXPECT_TRUE(SettingBecomes("Browser Num Favorites", "0")) << ReadUserSetting("Browser Num Favorites");
    EXPECT_EQ(ReadUserSetting("Browser Favorite 1 Label"), "(absent)");
    const gui::Image removed = session.changedFrom(painter, beforeRemoval, "browser-favorites-removed");
    ASSERT_FALSE(removed.pixels.empty());
    EXPECT_NE(removed.pixels, favorite.pixels) << "the favourite's tree is still shown";
    const OpenMenu after = favorites.openMenu(painter, 3, "browser-favorites-menu-after");
    EXPECT_NEAR(after.box.bottom - after.box.top, adding.box.bottom - adding.box.top, 1)
        << "the menu still lists the favourite";
}

} // namespace browserfavoritestest
