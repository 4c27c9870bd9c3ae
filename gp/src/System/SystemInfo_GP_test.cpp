#include "System/SIMDCheck_GP.h"
#include "System/SystemInfo_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using QX::GP::SystemInfo;

TEST(SystemInfoMapping, WindowsVersions) {
    struct Case {
        int platform, major, minor, expected;
    };
    const Case cases[] = {
        {SystemInfo::kPlatformWin32s, 3, 10, 1},
        {SystemInfo::kPlatformWindows, 4, 0, 2},  // 95
        {SystemInfo::kPlatformWindows, 4, 10, 3}, // 98
        {SystemInfo::kPlatformWindows, 4, 89, 3},
        {SystemInfo::kPlatformWindows, 4, 90, 4}, // ME
        {SystemInfo::kPlatformWindows, 5, 0, 4},
        {SystemInfo::kPlatformNT, 4, 0, 5},
        {SystemInfo::kPlatformNT, 5, 0, 6}, // 2000
        {SystemInfo::kPlatformNT, 5, 1, 7}, // XP
        {SystemInfo::kPlatformNT, 6, 2, 7},
        {SystemInfo::kPlatformNT, 10, 0, 6},
        {3, 5, 1, 0}, // unknown platform
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemInfo::windowsVersionFor(c.platform, c.major, c.minor), c.expected)
            << c.platform << " " << c.major << "." << c.minor;
}

TEST(SystemInfoMapping, Languages) {
    struct Case {
        int languageId, expected;
    };
    const Case cases[] = {
        {0x0409, 0}, {0x0809, 0}, // English (US, UK)
        {0x040c, 1}, {0x0c0c, 1}, // French (France, Canada)
        {0x0407, 2}, {0x0807, 2}, // German (Germany, Switzerland)
        {0x0411, 3},              // Japanese
        {0x0c0a, 4}, {0x080a, 4}, // Spanish (Spain, Mexico)
        {0x0410, 5}, {0x0419, 5}, // Italian, Russian
        {0x0000, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemInfo::languageFor(c.languageId), c.expected) << std::hex << c.languageId;
}

TEST(SystemInfoMapping, ProcessorClasses) {
    struct Case {
        int architecture, level, type, before;
        bool known;
        int expected;
    };
    const int x86 = SystemInfo::kArchitectureX86;
    const int x64 = SystemInfo::kArchitectureAMD64;
    const Case cases[] = {
        {x86, 3, 386, 0, true, 1},
        {x86, 4, 486, 0, true, 2},
        {x86, 5, 586, 0, true, 3},
        {x86, 6, 586, 0, true, 4},  // Pentium Pro .. Athlon XP
        {x86, 15, 586, 0, true, 5}, // Pentium 4
        {x86, 1, 0, 3, true, 3},    // levels 1 and 2 leave the class
        {x86, 2, 0, 0, true, 0},
        {x86, 0, 386, 0, true, 1}, // level 0: by the processor type
        {x86, 0, 486, 0, true, 2},
        {x86, 0, 586, 0, true, 3},
        {x86, 0, 686, 0, true, 4},
        {x86, 0, 200, 2, true, 2},
        {x64, 6, 8664, 0, true, 4}, // x64 like x86, by family
        {x64, 15, 8664, 0, true, 5},
        {x64, 25, 8664, 0, true, 4},
        {SystemInfo::kArchitecturePowerPC, 1, 0, 3, true, 3},
        {SystemInfo::kArchitectureIA64, 7, 2200, 0, true, 6},
        {5, 6, 0, 2, false, 2}, // ARM: unknown
    };
    for (const auto& c : cases) {
        int cls = c.before;
        EXPECT_EQ(SystemInfo::processorClassFor(c.architecture, c.level, c.type, &cls), c.known)
            << c.architecture << " level " << c.level << " type " << c.type;
        EXPECT_EQ(cls, c.expected) << c.architecture << " level " << c.level << " type " << c.type;
    }
}

TEST(SystemInfoMapping, FeaturesFromProbes) {
    struct Case {
        const char* machine;
        SystemInfo::Probes probes;
        int processorClass;
        int architecture;
        uint32_t expected;
    };
    const int x86 = SystemInfo::kArchitectureX86;
    const int x64 = SystemInfo::kArchitectureAMD64;
    const Case cases[] = {
        {"Pentium 4 under XP", {true, true, true, false}, 5, x86, 11},
        {"Athlon XP", {true, true, true, true}, 4, x86, 7},
        {"SSE without system support", {true, true, false, false}, 5, x86, 1},
        {"Pentium MMX", {true, false, false, false}, 3, x86, 1},
        {"no probes", {}, 2, x86, 0},
        {"x64, family 6", {true, true, true, false}, 4, x64, 11},
        {"x64 whatever the probes", {}, 4, x64, 11},
        {"x64 with 3DNow!", {true, true, true, true}, 5, x64, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemInfo::featuresFor(c.probes, c.processorClass, c.architecture), c.expected)
            << c.machine;
}

TEST(SystemInfo, ReadsThisMachine) {
    ASSERT_TRUE(SystemInfo::init());
    EXPECT_EQ(SystemInfo::features & 11u, 11u) << SystemInfo::features;
    EXPECT_GE(SystemInfo::processorClass, 4);
    EXPECT_GE(SystemInfo::processorCount, 1);
    if (const char* nproc = std::getenv("TESSORN_HOST_NPROC")) {
        EXPECT_EQ(SystemInfo::processorCount, std::atoi(nproc));
    }
    EXPECT_GE(SystemInfo::windowsVersion, 6);
    EXPECT_GE(SystemInfo::language, 0);
    EXPECT_LE(SystemInfo::language, 5);

    EXPECT_TRUE(QX::GP::SIMDCheck::hasMMX());
    EXPECT_TRUE(QX::GP::SIMDCheck::cpuHasSSE());
    EXPECT_TRUE(QX::GP::SIMDCheck::osSupportsSSE());
    EXPECT_TRUE(QX::GP::SIMDCheck::hasSSE());

    // A second start reads the same.
    const uint32_t features = SystemInfo::features;
    const int cls = SystemInfo::processorClass;
    ASSERT_TRUE(SystemInfo::init());
    EXPECT_EQ(SystemInfo::features, features);
    EXPECT_EQ(SystemInfo::processorClass, cls);
}

} // namespace
