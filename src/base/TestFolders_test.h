// Folders the test programs get from ctest: POSIX paths, which a Windows build under Wine reaches
// through drive Z:.
#pragma once

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace testfolders {

// The path in the form this build opens: under Windows a POSIX path becomes "Z:\...".
inline std::string ForThisBuild(std::string path) {
#if defined(_WIN32)
    if (!path.empty() && path[0] == '/') {
        for (char& c : path)
            if (c == '/') c = '\\';
        path = "Z:" + path;
    }
#endif
    return path;
}

// The folder named by an environment variable, in the form this build opens; empty when unset.
inline std::string FromEnv(const char* variable) {
    const char* folder = std::getenv(variable);
    return folder != nullptr && *folder != 0 ? ForThisBuild(folder) : std::string();
}

// A test with a fresh folder of its own (named by the prefix, removed at the end) and the
// platform's file types started, which writing files needs (stopped again if it started them).
class ScratchFolderTest : public ::testing::Test {
protected:
    explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        if (!QX::GP::FileTypeManager::isStarted()) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
            startedTypes_ = true;
        }
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  (prefix_ + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   std::to_string(counter++));
        std::filesystem::remove_all(folder_);
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        if (startedTypes_) QX::GP::FileTypeManager::exit();
    }

    std::filesystem::path folder_;

private:
    std::string prefix_;
    bool startedTypes_ = false;
};

} // namespace testfolders
