/*
 * Runs searches over folder trees on disk and compares what they answer. searchAll drains a search
 * and also checks how it ends; the results are mostly compared as sets, because entries come in
 * the system's order. Most tests use the small tree built by the fixture class, while the last one
 * walks a tree prepared beforehand and is skipped when the environment does not name it.
 */
#include "Files/FileSearch_GP.h"

#include "Files/FileManager_GP.h"
#include "Files/FileName_GP.h"
#include "Files/FileSystem_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "Files/FilesTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using QX::GP::FileName;
using QX::GP::FileSearch;
using QX::GP::FileTypeHandle;
using QX::GP::FileTypeManager;

namespace {

FileTypeHandle standard(int index) {
    return FileTypeManager::getStandardType(index);
}

// One answer of a search, copied out because the same FileName is filled again by the next call.
struct Found {
    std::string path; // relative to the start folder
    int kind;
    int depth;
    bool operator<(const Found& o) const { return path < o.path; }
};

// Runs the search to its end; paths relative to root.
std::vector<Found> searchAll(FileTypeHandle filter, const std::string& root, bool recursive) {
    FileName start;
    start.setParentDirectory(root);
    FileSearch search(filter, start, recursive);
    std::vector<Found> found;
    FileName n;
    int depth = -1;
    while (search.next(n, &depth)) {
        // The substr below cuts off root.size() characters, which gives a relative path just when
        // the path begins with root.
        EXPECT_EQ(n.path().compare(0, root.size(), root), 0) << n.path();
        found.push_back({n.path().substr(root.size()), n.kind(), depth});
        // Ends a search that would run on for ever; the check after the loop then fails instead of
        // the test hanging.
        if (found.size() > 10000) break;
    }
    EXPECT_FALSE(search.next(n, &depth)); // finished stays finished
    // next clears the name before it looks for an entry, so a finished search leaves it empty.
    EXPECT_TRUE(n.isEmpty());
    return found;
}

// A set drops the order but also hides duplicates; a test that cares about those has to look at
// the vector's size.
std::set<std::string> paths(const std::vector<Found>& found) {
    std::set<std::string> s;
    for (const Found& f : found)
        s.insert(f.path);
    return s;
}

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_test::startRegistry();
        folder.makeFile("song.wav");
        // The upper-case extension must lead to the same type as ".wav".
        folder.makeFile("SONG2.WAV");
        folder.makeFile("notes.txt");
        folder.makeDir("sub");
        folder.makeFile("sub\\deep.wav");
        folder.makeFile("sub\\readme");
    }
    // Built before SetUp runs, and anew for each test.
    files_test::TempFolder folder;
};

TEST_F(FileSearchTest, DirectoryFilterAnswersOnlyFolders) {
    const auto found = searchAll(standard(QX::GP::kStandardTypeDirectory), folder.root(), false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, "sub\\");
    EXPECT_EQ(found[0].kind, QX::GP::kKindDirectory);
    EXPECT_EQ(found[0].depth, 0);

    // The folder "sub" holds no folders, so going into it must add nothing.
    const auto recursive = searchAll(standard(QX::GP::kStandardTypeDirectory), folder.root(), true);
    EXPECT_EQ(paths(recursive), std::set<std::string>{"sub\\"});
}

TEST_F(FileSearchTest, UnknownFilterAnswersEverythingFolderBeforeContents) {
    const auto found = searchAll(standard(QX::GP::kStandardTypeUnknown), folder.root(), true);
    EXPECT_EQ(paths(found), (std::set<std::string>{"song.wav", "SONG2.WAV", "notes.txt", "sub\\",
                                                   "sub\\deep.wav", "sub\\readme"}));
    // Starts past the last index, so contents that come before their folder fail the comparison
    // below.
    std::size_t subAt = found.size();
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Found& f = found[i];
        // rfind with position 0 tests for a prefix. The folder itself is left out, since it is
        // found one level above its contents.
        const bool inSub = f.path.rfind("sub\\", 0) == 0 && f.path != "sub\\";
        EXPECT_EQ(f.depth, inSub ? 1 : 0) << f.path;
        if (f.path == "sub\\") subAt = i;
        if (inSub) {
            EXPECT_LT(subAt, i) << "folder after its contents";
        }
    }
    // Files carry the type of their extension.
    FileName start = folder.dir();
    FileSearch search(FileTypeHandle(), start, false);
    FileName n;
    while (search.next(n)) {
        if (n.fileName() == "song.wav") {
            EXPECT_EQ(n.fileType(), standard(QX::GP::kStandardTypeWav));
        } else if (n.fileName() == "notes.txt") {
            // An extension without a type of its own gives the Unknown type, not a null handle.
            EXPECT_EQ(n.fileType(), standard(QX::GP::kStandardTypeUnknown));
        }
    }

    EXPECT_EQ(paths(searchAll(FileTypeHandle(), folder.root(), false)),
              (std::set<std::string>{"song.wav", "SONG2.WAV", "notes.txt", "sub\\"}));
}

TEST_F(FileSearchTest, TypeFilterAnswersMatchingFilesInAllFolders) {
    const FileTypeHandle wav = standard(QX::GP::kStandardTypeWav);
    EXPECT_EQ(paths(searchAll(wav, folder.root(), false)), (std::set<std::string>{"song.wav", "SONG2.WAV"}));
    // The folder "sub" does not match the filter and is not answered, but it must still be entered
    // for "deep.wav".
    const auto found = searchAll(wav, folder.root(), true);
    EXPECT_EQ(paths(found), (std::set<std::string>{"song.wav", "SONG2.WAV", "sub\\deep.wav"}));
    for (const Found& f : found)
        EXPECT_EQ(f.kind, QX::GP::kKindFile);
}

TEST_F(FileSearchTest, MissingStartFolderEndsAtOnce) {
    // The folder cannot be opened, which the search treats as an empty one.
    EXPECT_TRUE(searchAll(FileTypeHandle(), folder.path("missing\\"), true).empty());
}

// At most 100 folders are open at once: a folder at the deepest level is answered, not entered.
TEST_F(FileSearchTest, DepthIsLimited) {
    std::string rel;
    // 100 folders of two characters each add 200 characters to the temporary path, which a system
    // may refuse; the test is then skipped.
    for (int level = 1; level <= FileSearch::kMaxLevels; ++level) {
        rel += "d\\";
        if (!QX::GP::FileSystem::createDirectory(folder.path(rel)))
            GTEST_SKIP() << "the system cannot make a path of " << folder.path(rel).size() << " characters";
    }
    folder.makeFile(rel + "f");
    const auto found = searchAll(standard(QX::GP::kStandardTypeDirectory), folder.path(""), true);
    std::set<std::string> dirs;
    int deepest = -1;
    // The fixture's own "sub" is in the same root and must not be counted.
    for (const Found& f : found)
        if (f.path.rfind("d\\", 0) == 0) {
            dirs.insert(f.path);
            deepest = std::max(deepest, f.depth);
        }
    // The start folder is level 0, so the 100 folders are found at levels 0 to 99. Entering the
    // last one would take level 100, so it is answered but its file "f" stays unseen.
    EXPECT_EQ(dirs.size(), static_cast<std::size_t>(FileSearch::kMaxLevels));
    EXPECT_EQ(deepest, FileSearch::kMaxLevels - 1);
    const auto files = searchAll(FileTypeHandle(), folder.path(""), true);
    EXPECT_EQ(paths(files).count(rel + "f"), 0u);
}

// Unix path of the fixture tree as a file name's path: Wine shows "/" as drive Z: (and the host
// build reads Z: the same way).
std::string systemPath(const std::string& unixPath) {
    std::string s = "Z:" + unixPath;
    // "/tmp/t" becomes "Z:\tmp\t".
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// The tree made by make_fixture_tree.sh is found exactly as find lists it.
TEST(FileSearchFixture, FindsTheTreeAsFindListsIt) {
    files_test::startRegistry();
    const char* tree = std::getenv("TESSORN_FIXTURE_TREE");
    if (!tree || !*tree) GTEST_SKIP() << "TESSORN_FIXTURE_TREE is not set (made by make_fixture_tree.sh)";
    const std::string unixRoot = tree;

    // The stream opens a system path, so the name goes through nativePath first.
    std::ifstream list(QX::GP::FileSystem::nativePath(systemPath(unixRoot + ".list")));
    ASSERT_TRUE(list) << unixRoot << ".list";
    std::set<std::string> expected;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) expected.insert(line);
    // A nearly empty list would make the comparison at the end prove little.
    ASSERT_GT(expected.size(), 10u);

    const std::string root = systemPath(unixRoot) + "\\";
    std::set<std::string> actual;
    for (const Found& f : searchAll(FileTypeHandle(), root, true)) {
        std::string rel = f.path;
        int separators = 0;
        for (char& c : rel)
            if (c == '\\') {
                c = '/';
                ++separators;
            }
        const bool isDir = f.kind == QX::GP::kKindDirectory;
        EXPECT_EQ(isDir, QX::GP::FileSystem::isDirectory(root + f.path)) << f.path;
        // The closing '\' of a folder does not count as a level: the file "a\b" has one separator
        // and the folder "a\b\" two, and both are at depth 1.
        EXPECT_EQ(f.depth, separators - (isDir ? 1 : 0)) << f.path;
        // Drops the closing '/', so that folders are written as in the list.
        if (isDir) rel.pop_back();
        actual.insert(unixRoot + "/" + rel);
    }
    EXPECT_EQ(actual, expected);
}

} // namespace
