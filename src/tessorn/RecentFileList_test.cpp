/*
 * Checks the list without a menu: the order and limit kept by Add, the lookup by command, the
 * round trip through the settings store and the shortening of paths. A test that needs a store
 * takes it from RecentStore and declares its lists afterwards, because the destructor of an
 * attached list still writes to the store.
 */
#include "RecentFileList.h"

#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A settings store of the test's own, its "File" values removed first.
std::unique_ptr<QX::GP::Registry> RecentStore() {
    // Null when no test is running, so RecentStore has to be called from within a test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto store = QX::GP::Registry::createStore(std::string("TessornRecent_") + info->name());
    for (int n = 1; n <= 8; ++n)
        store->deleteValue(("File" + std::to_string(n)).c_str(), false);
    return store;
}

std::vector<std::string> Paths(const RecentFileList& list) {
    std::vector<std::string> paths;
    for (const QX::GP::FileName& f : list.Entries())
        paths.push_back(f.path());
    return paths;
}

// The default "(none)" tells a deleted value from one stored as an empty string.
std::string Stored(QX::GP::Registry& store, int n) {
    std::string value;
    store.readString(("File" + std::to_string(n)).c_str(), "(none)", &value, QX::GP::kScopeUser);
    return value;
}

QX::GP::FileName File(const std::string& path) {
    return QX::GP::FileName(path);
}

TEST(RecentFileList, AddingKeepsEightDistinctEntriesMostRecentFirst) {
    auto store = RecentStore();
    RecentFileList list(store.get());
    for (int i = 1; i <= 9; ++i)
        list.Add(File("C:\\Songs\\s" + std::to_string(i) + ".ens"));
    std::vector<std::string> expected;
    for (int i = 9; i >= 2; --i)
        expected.push_back("C:\\Songs\\s" + std::to_string(i) + ".ens");
    EXPECT_EQ(Paths(list), expected);

    // An entry from the middle moves to the front; the front entry stays where it is.
    list.Add(File("C:\\Songs\\s5.ens"));
    list.Add(File("C:\\Songs\\s5.ens"));
    // The list runs s9, s8, s7, s6, s5 and so on, so s5 is at index 4 before it moves to the
    // front. The second Add of s5 finds it there and returns early.
    expected.erase(expected.begin() + 4);
    expected.insert(expected.begin(), "C:\\Songs\\s5.ens");
    EXPECT_EQ(Paths(list), expected);

    ASSERT_NE(list.EntryOfCommand(RecentFileList::kFirstCommand + 1), nullptr);
    EXPECT_EQ(list.EntryOfCommand(RecentFileList::kFirstCommand + 1)->path(), "C:\\Songs\\s9.ens");
    // One below the first command, one past the eighth entry, and the lowest 32-bit value, whose
    // distance from kFirstCommand does not fit in 32 bits.
    for (int command :
         {RecentFileList::kFirstCommand - 1, RecentFileList::kFirstCommand + 8, -2147483647 - 1})
        EXPECT_EQ(list.EntryOfCommand(command), nullptr) << command;
}

TEST(RecentFileList, SavingWritesTheEntriesAndDeletesTheRest) {
    auto store = RecentStore();
    for (int n = 1; n <= 8; ++n)
        store->writeString(("File" + std::to_string(n)).c_str(), "stale", false);
    {
        // Eight stored values load as eight entries.
        RecentFileList loaded(store.get());
        // Load alone does not attach, so this list writes nothing when it goes and the stale
        // values remain for the Save below.
        loaded.Load();
        EXPECT_EQ(loaded.Entries().size(), 8u);
    }
    RecentFileList list(store.get());
    for (const char* path : {"D:\\a.ens", "D:\\b.ens", "D:\\c.ens"})
        list.Add(File(path));
    // Three entries overwrite File1 to File3, and the stale File4 to File8 are deleted.
    list.Save();
    EXPECT_EQ(Stored(*store, 1), "D:\\c.ens");
    EXPECT_EQ(Stored(*store, 2), "D:\\b.ens");
    EXPECT_EQ(Stored(*store, 3), "D:\\a.ens");
    for (int n = 4; n <= 8; ++n)
        EXPECT_EQ(Stored(*store, n), "(none)") << n;
}

TEST(RecentFileList, LoadingSkipsEmptyValuesAndDetachSavesOnce) {
    auto store = RecentStore();
    store->writeString("File1", "E:\\one.ens", false);
    store->writeString("File2", "", false);
    store->writeString("File4", "E:\\four.ens", false);
    store->writeString("File8", "E:\\eight.ens", false);
    {
        RecentFileList list(store.get());
        list.Attach();
        EXPECT_EQ(Paths(list), (std::vector<std::string>{"E:\\one.ens", "E:\\four.ens", "E:\\eight.ens"}));
        list.Add(File("E:\\new.ens"));
        // The list is saved when it goes.
    }
    // Four entries are saved: new, one, four, eight. The eighth value thus moves from File8 to
    // File4, and the gaps of the original numbering are gone.
    EXPECT_EQ(Stored(*store, 1), "E:\\new.ens");
    EXPECT_EQ(Stored(*store, 2), "E:\\one.ens");
    EXPECT_EQ(Stored(*store, 4), "E:\\eight.ens");
    EXPECT_EQ(Stored(*store, 5), "(none)");
    // A list that was never attached writes nothing.
    {
        RecentFileList list(store.get());
        list.Add(File("E:\\unsaved.ens"));
    }
    EXPECT_EQ(Stored(*store, 1), "E:\\new.ens");
}

TEST(RecentFileList, MenuTextsShortenLongFolders) {
    struct Case {
        const char* path;
        const char* text;
    };
    // The second and third cases mark the limit: backslashes at 2 and 8 are six apart and shorten,
    // those at 2 and 7 are five apart and do not. In the last case the first backslash is at 0, so
    // the server name goes as well.
    const Case cases[] = {
        {"C:\\Music\\Ensembles\\Live\\song.ens", "C:\\...\\song.ens"},
        {"C:\\abcde\\song.ens", "C:\\...\\song.ens"},
        {"C:\\abcd\\song.ens", "C:\\abcd\\song.ens"},
        {"C:\\song.ens", "C:\\song.ens"},
        {"song.ens", "song.ens"},
        {"\\\\server\\share\\sets\\a.ens", "\\...\\a.ens"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecentFileList::ShortenedPath(c.path), c.text) << c.path;
}

} // namespace
