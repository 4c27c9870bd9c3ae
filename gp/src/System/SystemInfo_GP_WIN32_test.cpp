#include "System/SystemInfo_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using QX::GP::SystemInfo;

// The test runner tells how many processors the machine has; the system must say the same.
TEST(SystemInfoUnderWindows, ProcessorCountAndVersion) {
    const char* nproc = std::getenv("TESSORN_HOST_NPROC");
    ASSERT_NE(nproc, nullptr) << "run through tools/wine-run.sh";
    ASSERT_TRUE(SystemInfo::init());
    EXPECT_EQ(SystemInfo::processorCount, std::atoi(nproc));
    EXPECT_TRUE(SystemInfo::windowsVersion == 6 || SystemInfo::windowsVersion == 7)
        << SystemInfo::windowsVersion;
    EXPECT_GE(SystemInfo::majorVersion, 6);
}

} // namespace
