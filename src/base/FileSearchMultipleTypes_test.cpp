/*
 * Runs the search over a real temporary folder and compares the names it yields with the expected
 * ones. The fixture builds the folder and starts the file type manager that the type handles come
 * from; Search then drains one search and marks what came from the sub-folder. Each test gets a
 * fresh folder.
 */
#include "FileSearchMultipleTypes.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using QX::GP::FileName;
using QX::GP::FileTypeHandle;
using QX::GP::FileTypeManager;

class FileSearchMultipleTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembers whether this fixture started the manager, so that TearDown stops only what it
        // started itself.
        if (!FileTypeManager::isStarted()) {
            ASSERT_TRUE(FileTypeManager::init());
            startedTypes_ = true;
        }
        // Gives each fixture in the process its own folder name; remove_all then clears leftovers
        // of an earlier run.
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() /
                  ("base_search_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   std::to_string(counter++));
        fs::remove_all(folder_);
        ASSERT_TRUE(fs::create_directories(folder_ / "sub"));
        for (const char* file : {"a.wav", "b.aif", "c.txt", "d.mid", "sub/e.WAV", "sub/f.txt"})
            std::ofstream(folder_ / file, std::ios::binary) << "x";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        if (startedTypes_) FileTypeManager::exit();
    }
    // The file names found, with "sub/" in front of those of the sub-folder.
    std::multiset<std::string> Search(bool recursive, const std::vector<FileTypeHandle>* types) const {
        FileName start;
        start.setParentDirectory(folder_.string());
        FileSearchMultipleTypes search(start, recursive, types);
        std::multiset<std::string> found;
        FileName name;
        // The cap stops a search that never ends; the check after the loop then reports it.
        while (search.next(name) && found.size() < 100) {
            // An entry in the sub-folder has a longer directory path than the start, which has no
            // file name.
            const bool inSub = name.getDirectoryPath().size() > start.getDirectoryPath().size();
            found.insert((inSub ? "sub/" : "") + name.fileName());
        }
        EXPECT_FALSE(search.next(name));
        return found;
    }

    fs::path folder_;
    bool startedTypes_ = false;
};

TEST_F(FileSearchMultipleTypesTest, AnswersTheEntriesOfTheWantedTypes) {
    const std::vector<FileTypeHandle> audio = {FileTypeManager::getStandardType(QX::GP::kStandardTypeWav),
                                               FileTypeManager::getStandardType(QX::GP::kStandardTypeAiff)};
    // The upper-case extension of e.WAV must match too, and a multiset would reveal an entry
    // delivered twice.
    EXPECT_EQ(Search(true, &audio), (std::multiset<std::string>{"a.wav", "b.aif", "sub/e.WAV"}));
    EXPECT_EQ(Search(false, &audio), (std::multiset<std::string>{"a.wav", "b.aif"}));

    const std::vector<FileTypeHandle> folders = {
        FileTypeManager::getStandardType(QX::GP::kStandardTypeDirectory)};
    // Only "sub" is a directory here.
    EXPECT_EQ(Search(false, &folders).size(), 1u);

    const std::vector<FileTypeHandle> none;
    EXPECT_TRUE(Search(true, &none).empty());
    EXPECT_TRUE(Search(true, nullptr).empty());
}

} // namespace
