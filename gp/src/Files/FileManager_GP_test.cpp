/*
 * Runs the file manager against real files and folders inside a temporary folder that belongs to
 * the fixture. Names are built in two ways: from text, which gives a file name when something
 * follows the last separator, and through setParentDirectory on an empty name, which gives a
 * directory name. The tests rely on that difference, because the same folder can be addressed in
 * both forms while createFile accepts only a typed file name.
 */
#include "Files/FileManager_GP.h"

#include "Files/FileName_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Files/FilesTestSupport_test.h"

#include <gtest/gtest.h>

namespace FM = QX::GP::FileManager;
using QX::GP::FileName;
using QX::GP::FileTypeManager;

namespace {

class FileManagerTest : public ::testing::Test {
protected:
    // Standard types come from the registry, both in typed and when parse gives a directory name
    // its type, so it is started before the test body.
    void SetUp() override { files_test::startRegistry(); }
    files_test::TempFolder folder;
};

FileName typed(const std::string& path) {
    FileName n(path);
    n.setFileType(FileTypeManager::getStandardType(QX::GP::kStandardTypeWav));
    return n;
}

TEST_F(FileManagerTest, TempDirectoryIsADirectoryName) {
    // Starting from a filled name matters: setParentDirectory alone would keep kind 1 and leave
    // stale.txt behind the folder.
    FileName temp("C:\\stale.txt");
    ASSERT_TRUE(FM::getTempDirectory(temp));
    EXPECT_EQ(temp.kind(), QX::GP::kKindDirectory);
    EXPECT_EQ(temp.path().back(), '\\');
    EXPECT_TRUE(FM::directoryExists(temp));
    EXPECT_TRUE(FM::exists(temp));
}

TEST_F(FileManagerTest, CreateDirectoryOneLevelAtATime) {
    FileName deep;
    // The missing trailing '\' is appended, so b belongs to the directory part and does not become
    // a base name.
    deep.setParentDirectory(folder.path("a\\b"));
    EXPECT_FALSE(FM::directoryExists(deep));
    EXPECT_FALSE(FM::createDirectory(deep)); // parent a does not exist

    FileName one;
    one.setParentDirectory(folder.path("a"));
    EXPECT_TRUE(FM::createDirectory(one));
    EXPECT_TRUE(FM::directoryExists(one));
    EXPECT_TRUE(FM::createDirectory(one)); // exists already
    EXPECT_TRUE(FM::createDirectory(deep));
    EXPECT_TRUE(FM::exists(deep));

    // A file name stands for the folder that holds it.
    EXPECT_TRUE(FM::directoryExists(FileName(folder.path("a\\b\\missing.wav"))));
    EXPECT_FALSE(FM::directoryExists(FileName()));
    EXPECT_FALSE(FM::directoryExists(FileName(folder.path("a\\c\\x.wav"))));
}

TEST_F(FileManagerTest, CreateFileNeedsAFileWithAType) {
    const FileName untyped(folder.path("take.wav"));
    EXPECT_FALSE(FM::createFile(untyped));
    EXPECT_FALSE(FM::exists(untyped));

    FileName dir = folder.dir();
    EXPECT_FALSE(FM::createFile(dir)); // a directory name, even with a type

    // Same path as untyped, so the type alone makes the difference between the refusal above and
    // the success here.
    const FileName take = typed(folder.path("take.wav"));
    EXPECT_TRUE(FM::createFile(take));
    EXPECT_TRUE(FM::exists(take));
    EXPECT_TRUE(FM::createFile(take)); // exists: true, left alone

    EXPECT_FALSE(FM::createFile(typed(folder.path("nofolder\\take.wav"))));
}

TEST_F(FileManagerTest, ExistsFindsFilesFoldersAndPatterns) {
    folder.makeDir("sub");
    folder.makeFile("sub\\song.wav");
    EXPECT_TRUE(FM::exists(FileName(folder.path("sub\\song.wav"))));
    EXPECT_TRUE(FM::exists(FileName(folder.path("sub"))));
    EXPECT_TRUE(FM::exists(folder.dir()));
    FileName subDir;
    subDir.setParentDirectory(folder.path("sub"));
    EXPECT_TRUE(FM::exists(subDir)); // a directory name ends with '\'
    EXPECT_TRUE(FM::exists(FileName(folder.path("sub\\*.wav"))));
    EXPECT_TRUE(FM::exists(FileName(folder.path("sub\\so?g.*"))));
    EXPECT_FALSE(FM::exists(FileName(folder.path("sub\\*.mid"))));
    // The text is only the beginning of song.wav; a name without wildcards has to match whole.
    EXPECT_FALSE(FM::exists(FileName(folder.path("sub\\song.wa"))));
    EXPECT_FALSE(FM::exists(FileName()));
}

TEST_F(FileManagerTest, MoveAndRemove) {
    folder.makeFile("a.wav");
    folder.makeFile("b.wav");
    const FileName a(folder.path("a.wav"));
    const FileName b(folder.path("b.wav"));
    const FileName c(folder.path("c.wav"));
    EXPECT_FALSE(FM::move(a, b)); // never replaces a file
    EXPECT_TRUE(FM::exists(a));
    EXPECT_TRUE(FM::move(a, c));
    EXPECT_FALSE(FM::exists(a));
    EXPECT_TRUE(FM::exists(c));
    // By now a is gone and c exists, so the move has no source and its target is taken.
    EXPECT_FALSE(FM::move(a, c));

    folder.makeDir("d");
    FileName d;
    d.setParentDirectory(folder.path("d"));
    // Both names lack a trailing '\' and so parse as kind 1, yet the folder on disk is what moves.
    EXPECT_TRUE(FM::move(FileName(folder.path("d")), FileName(folder.path("e"))));
    EXPECT_FALSE(FM::directoryExists(d));

    EXPECT_TRUE(FM::remove(c));
    EXPECT_FALSE(FM::exists(c));
    EXPECT_FALSE(FM::remove(c));
    EXPECT_FALSE(FM::remove(FileName(folder.path("e")))); // not a file
    EXPECT_TRUE(FM::exists(FileName(folder.path("e"))));
}

} // namespace
