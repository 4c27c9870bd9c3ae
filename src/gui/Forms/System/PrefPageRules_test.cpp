// The preferences pages' rules for typed values: the undo field and the folder fields.
#include "PrefPageRules.h"

#include "Files/FileManager_GP.h"
#include "Files/FileName_GP.h"
#include "System/SystemInfo_GP.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <string>

namespace pref_page_rules_test {

// Final values of the undo field: to the nearest whole number, a half to the even one.
TEST(PrefPageRulesTest, UndoFieldRoundsHalvesToEven) {
    struct Case {
        double value;
        int limit;
    };
    for (const Case c :
         {Case{2.6, 3}, Case{2.5, 2}, Case{3.5, 4}, Case{2.4, 2}, Case{999.0, 999}, Case{0.2, 1}}) {
        UndoManager undo;
        undo.SetLimit(50);
        ApplyUndoLimit(undo, c.value);
        EXPECT_EQ(undo.GetLimit(), c.limit) << c.value;
    }
}

TEST(PrefPageRulesTest, FolderFieldsTakeOnlyExistingFolders) {
    QX::GP::FileName temp;
    ASSERT_TRUE(QX::GP::FileManager::getTempDirectory(temp));
    const std::string existing = temp.getDirectoryPath();
    QX::GP::FileName old;
    old.setParentDirectory(existing + "old folder that is kept");
    QX::GP::FileName folder = old;
    std::string field;

    // A folder that does not exist: the setting stays and the field says so.
    const std::string missing = existing + "no such folder 4711";
    EXPECT_FALSE(SetFolderFromText(folder, missing, field));
    EXPECT_EQ(field, "DOESN'T EXIST: " + missing);
    EXPECT_TRUE(folder == old);

    // An empty text puts the old folder back.
    EXPECT_FALSE(SetFolderFromText(folder, "", field));
    EXPECT_EQ(field, old.getDirectoryPath());

    // An existing folder is taken and shown.
    EXPECT_TRUE(SetFolderFromText(folder, existing, field));
    EXPECT_EQ(folder.getDirectoryPath(), existing);
    EXPECT_EQ(field, existing);
}

// The keyboard channel menu ("omni", "off", "1" to "16") over the ensemble's setting (17 all, 0 off,
// 1 to 16), both ways; what lies outside either gives off.
TEST(PrefPageRulesTest, KeyboardChannelMenuMapsToTheSetting) {
    struct Case {
        int32_t index;
        int32_t setting;
    };
    for (const Case c : {Case{0, 17}, Case{1, 0}, Case{2, 1}, Case{10, 9}, Case{17, 16}}) {
        EXPECT_EQ(KeyboardChannelSetting(c.index), c.setting) << c.index;
        EXPECT_EQ(KeyboardChannelMenuIndex(c.setting), c.index) << c.setting;
    }
    EXPECT_EQ(KeyboardChannelSetting(18), 0);
    EXPECT_EQ(KeyboardChannelSetting(-1), 0);
    EXPECT_EQ(KeyboardChannelMenuIndex(18), 1);
    EXPECT_EQ(KeyboardChannelMenuIndex(-3), 1);
}

TEST(PrefPageRulesTest, SystemTextListsTheFeaturesInOrder) {
    using QX::GP::SystemInfo;
    EXPECT_EQ(DescribeProcessors(1, 0), "Number of Processors: 1\n");
    EXPECT_EQ(
        DescribeProcessors(8, SystemInfo::kSSE2 | SystemInfo::kMMX | SystemInfo::k3DNow | SystemInfo::kSSE),
        "Number of Processors: 8\nMMX Support present\nISSE Support present\n3DNow Support present\n"
        "ISSE-2 Support present\n");
    EXPECT_EQ(DescribeProcessors(2, SystemInfo::kSSE2), "Number of Processors: 2\nISSE-2 Support present\n");
}

} // namespace pref_page_rules_test
