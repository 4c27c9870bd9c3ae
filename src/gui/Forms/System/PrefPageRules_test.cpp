// The preferences pages' rules for typed values: the undo field and the folder fields.
#include "PrefPageRules.h"

#include "Files/FileManager_GP.h"
#include "Files/FileName_GP.h"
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

} // namespace pref_page_rules_test
