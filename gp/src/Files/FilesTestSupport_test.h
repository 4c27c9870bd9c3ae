// Helpers of the tests of the file units: a fresh folder under the temporary folder, removed
// with everything in it at the end of the test.
#pragma once

#include "Files/FileManager_GP.h"
#include "Files/FileName_GP.h"
#include "Files/FileSystem_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace files_test {

// The registry is a process-wide one that other tests may also start; each test of the file
// units starts it (init is idempotent) and leaves it started.
inline void startRegistry() {
    ASSERT_TRUE(QX::GP::FileTypeManager::init());
}

class TempFolder {
public:
    TempFolder() {
        QX::GP::FileName temp;
        EXPECT_TRUE(QX::GP::FileManager::getTempDirectory(temp));
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007;
        mRoot = temp.path() + "gpf" + std::to_string(stamp) + "_" + std::to_string(counter++) + "\\";
        EXPECT_TRUE(QX::GP::FileManager::createDirectory(dir()));
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(QX::GP::FileSystem::nativePath(mRoot), ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder itself, ending with '\'.
    const std::string& root() const { return mRoot; }
    QX::GP::FileName dir() const {
        QX::GP::FileName n;
        n.setParentDirectory(mRoot);
        return n;
    }
    // A path below the folder, '\' separated.
    std::string path(const std::string& relative) const { return mRoot + relative; }
    void makeDir(const std::string& relative) const {
        ASSERT_TRUE(QX::GP::FileSystem::createDirectory(path(relative))) << path(relative);
    }
    void makeFile(const std::string& relative) const {
        ASSERT_TRUE(QX::GP::FileSystem::createEmptyFile(path(relative))) << path(relative);
    }

private:
    std::string mRoot;
};

} // namespace files_test
