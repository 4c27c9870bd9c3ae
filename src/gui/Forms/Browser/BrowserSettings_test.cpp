/*
 * Checks the browser's stored sort settings, its shared favourites and the text of the Disks menu
 * against a real settings store. The fixture creates the store for each test and wipes both the
 * stored values and the in-memory favourites before and after, because the favourites list is
 * shared by the whole process. The tests write raw values with SetSettingInt and SetSettingString
 * and read them back through the browser functions, which covers bad stored data as well as round
 * trips. Where two browsers are needed, two local counters stand for them, both working on the one
 * favourites list.
 */
#include "BrowserSettings.h"

#include "Settings.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using QX::GP::Registry;

class BrowserSettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once and the test body is skipped, so no test runs
        // without a store.
        ASSERT_TRUE(Registry::create("Tessorn 4 Browser Test", "Tsn4"));
        Clean();
        browser::Favorites().clear();
    }
    void TearDown() override {
        // The values must go before destroy(), as Clean works through the instance and does
        // nothing without one.
        Clean();
        browser::Favorites().clear();
        Registry::destroy();
    }
    static void Clean() {
        Registry* store = Registry::instance();
        // TearDown runs even when SetUp failed, so there may be no store here.
        if (store == nullptr) return;
        std::vector<std::string> names = {
            "CurrentWireColumnSort",           "CurrentWireColumnSortDirection", "CurrentSnapsColumnSort",
            "CurrentSnapsColumnSortDirection", "CurrentMapColumnSort",           "CurrentFilesColumnSort",
            "CurrentStructureColumnSort",      "Browser Favorites Magic",        "Browser Num Favorites"};
        // Runs past kMaxFavorites (1000) so that entry 1001, which the limit test stores, is
        // removed too.
        for (int i = 1; i <= 1002; ++i) {
            names.push_back("Browser Favorite " + std::to_string(i) + " Path");
            names.push_back("Browser Favorite " + std::to_string(i) + " Label");
        }
        for (const std::string& name : names) {
            store->deleteValue(name.c_str(), false);
            store->deleteValue(name.c_str(), true);
        }
    }
    // Writes one entry under its number, counted from 1. The stored count and the change counter
    // are left alone, so a test sets them itself.
    static void StoreFavorite(int i, const char* path, const char* label) {
        SetSettingString(TStr("Browser Favorite %d Path", i), TStr(path));
        SetSettingString(TStr("Browser Favorite %d Label", i), TStr(label));
    }
};

TEST_F(BrowserSettingsStore, StoredSortColumnsOutsideTheListTakeTheDefaults) {
    // 23 is the last of the 24 columns and is kept; 24 and -1 are the nearest values outside and
    // give 2 for the wire list and 1 for the other two.
    struct Case {
        int stored;
        int wireColumn;
        int snapsColumn;
    } cases[] = {{0, 0, 0}, {23, 23, 23}, {24, 2, 1}, {-1, 2, 1}, {INT_MIN, 2, 1}, {1000000, 2, 1}};
    for (const Case& c : cases) {
        SetSettingInt(TStr("CurrentWireColumnSort"), c.stored);
        SetSettingInt(TStr("CurrentSnapsColumnSort"), c.stored);
        SetSettingInt(TStr("CurrentMapColumnSort"), c.stored);
        const browser::SortSettings sort = browser::ReadSortSettings();
        EXPECT_EQ(sort.wireColumn, c.wireColumn) << c.stored;
        EXPECT_EQ(sort.snapsColumn, c.snapsColumn) << c.stored;
        // The map list has the same default as the snaps list (1), so one expected value serves
        // both.
        EXPECT_EQ(sort.mapColumn, c.snapsColumn) << c.stored;
    }
    // 7 is neither 1 nor -1 and falls back to 1, while -1 is a valid direction and is kept. The
    // file list's direction is stored under a name without "Direction".
    SetSettingInt(TStr("CurrentWireColumnSortDirection"), 7);
    SetSettingInt(TStr("CurrentFilesColumnSort"), -1);
    const browser::SortSettings sort = browser::ReadSortSettings();
    EXPECT_EQ(sort.wireDirection, 1);
    EXPECT_EQ(sort.fileDirection, -1);
}

TEST_F(BrowserSettingsStore, NothingStoredGivesTheDefaults) {
    const browser::SortSettings sort = browser::ReadSortSettings();
    EXPECT_EQ(sort.wireColumn, 2);
    EXPECT_EQ(sort.snapsColumn, 1);
    EXPECT_EQ(sort.mapColumn, 1);
    for (int direction :
         {sort.wireDirection, sort.snapsDirection, sort.mapDirection, sort.nameDirection, sort.fileDirection})
        EXPECT_EQ(direction, 1);
    // The store functions change the struct they are given, so the check reads a fresh one: only
    // values that reached the store can show up in it.
    browser::SortSettings changed = sort;
    browser::StoreWireSort(changed, 3, -1);
    browser::StoreSnapsSort(changed, 2, -1);
    const browser::SortSettings back = browser::ReadSortSettings();
    EXPECT_EQ(back.wireColumn, 3);
    EXPECT_EQ(back.wireDirection, -1);
    EXPECT_EQ(back.snapsColumn, 2);
    EXPECT_EQ(back.snapsDirection, -1);
}

TEST(BrowserFavorites, TheCounterSkipsMinusOneAndWrapsAtItsTop) {
    // Plain counting would take -2 to -1, the mark of a browser that has loaded nothing, and
    // INT_MAX would overflow; both go to 0. Other negative values count up as usual, -5 to -4.
    struct Case {
        int stored;
        int next;
    } cases[] = {{0, 1}, {41, 42}, {-2, 0}, {-5, -4}, {INT_MAX, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(browser::NextFavoritesMagic(c.stored), c.next) << c.stored;
    // Each comma becomes one blank and the blank after it stays, hence two blanks in the middle.
    EXPECT_EQ(browser::FavoriteLabel("Drums, Loops,"), "Drums  Loops ");
}

TEST_F(BrowserSettingsStore, AFavoriteSavedByOneBrowserReachesAnother) {
    // Both counters start at -1, so the first load of each reads even when nothing has been saved
    // yet.
    int32_t first = -1, second = -1;
    EXPECT_TRUE(browser::LoadFavorites(first));
    EXPECT_FALSE(browser::LoadFavorites(first)) << "nothing changed";
    browser::Favorites().push_back({"C:\\A,B", browser::FavoriteLabel("A,B"), {}, nullptr});
    browser::SaveFavorites(first);
    EXPECT_EQ(first, 1);

    // Emptied so that what the second load finds can only have come from the store.
    browser::Favorites().clear();
    ASSERT_TRUE(browser::LoadFavorites(second));
    ASSERT_EQ(browser::Favorites().size(), 1u);
    EXPECT_EQ(browser::Favorites()[0].label, "A B");
    const browser::DisksMenu menu =
        browser::BuildDisksMenu(false, nullptr, [](const std::string&) { return true; });
    EXPECT_EQ(menu.text, "Disks,A B") << "one entry for the folder with a comma";
    EXPECT_FALSE(browser::LoadFavorites(first)) << "the saver has the stored counter already";

    // The next value follows the stored counter and not the caller's: first is 1 here, yet the
    // save gives 0, the successor of -2.
    SetSettingInt(TStr("Browser Favorites Magic"), -2);
    browser::SaveFavorites(first);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(GetSettingInt(TStr("Browser Favorites Magic"), 99), 0);
}

TEST_F(BrowserSettingsStore, LoadingReadsAtMostAThousandFavoritesAndSkipsHalfOnes) {
    // Entry 2 lacks a path and entry 3 a label, so both are skipped without ending the read: entry
    // 4 still arrives. Entry 1001 lies past the limit, although the stored count of INT_MAX would
    // include it.
    StoreFavorite(1, "C:\\One", "One");
    StoreFavorite(2, "", "No path");
    StoreFavorite(3, "C:\\Three", "");
    StoreFavorite(4, "C:\\Four", "Four");
    StoreFavorite(1001, "C:\\Beyond", "Beyond");
    SetSettingInt(TStr("Browser Favorites Magic"), 5);
    SetSettingInt(TStr("Browser Num Favorites"), INT_MAX);
    int32_t magic = -1;
    ASSERT_TRUE(browser::LoadFavorites(magic));
    EXPECT_EQ(magic, 5);
    std::vector<std::string> labels;
    for (const browser::Favorite& f : browser::Favorites())
        labels.push_back(f.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"One", "Four"}));
}

TEST_F(BrowserSettingsStore, TheDisksMenuDropsMissingFoldersAndCountsItsCommands) {
    browser::Favorites().push_back({"C:\\Gone", "Gone", {}, nullptr});
    browser::Favorites().push_back({"C:\\Here", "Here", {}, nullptr});
    const auto exists = [](const std::string& path) { return path != "C:\\Gone"; };
    const std::string label = "Here";
    // The indices count the comma-separated entries from 0: Disks 0, Here 1, the separator 2, Add
    // 3, Remove 4. Without Add, Remove moves up to 3.
    struct Case {
        bool add;
        const std::string* remove;
        const char* text;
        int separator, addEntry, removeEntry;
    } cases[] = {
        {false, nullptr, "Disks,Here", -1, -1, -1},
        {true, nullptr, "Disks,Here,-,Add to Favorites", 2, 3, -1},
        {true, &label, "Disks,Here,-,Add to Favorites,Remove Favorite Here", 2, 3, 4},
        {false, &label, "Disks,Here,-,Remove Favorite Here", 2, -1, 3},
    };
    for (const Case& c : cases) {
        const browser::DisksMenu menu = browser::BuildDisksMenu(c.add, c.remove, exists);
        EXPECT_EQ(menu.text, c.text);
        EXPECT_EQ(menu.separator, c.separator) << c.text;
        EXPECT_EQ(menu.add, c.addEntry) << c.text;
        EXPECT_EQ(menu.remove, c.removeEntry) << c.text;
    }
    // The first menu built took "Gone" out of the shared list itself, so the later cases already
    // ran with one favourite.
    EXPECT_EQ(browser::Favorites().size(), 1u);
    // Joined from pieces because a NUL inside a single literal would end the string there.
    const std::string path = std::string("C:") + '\0' + "A" + '\0' + "B";
    EXPECT_EQ(browser::StoredPathText(path), "C:\\A\\B");
    EXPECT_EQ(browser::PathFromStored("C:\\A\\B"), path);
}

} // namespace
