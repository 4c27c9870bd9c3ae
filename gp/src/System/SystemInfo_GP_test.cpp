/*
 * Checks the mapping functions with tables of fixed inputs, then init and the probes against the
 * processor the test runs on. The tables need no particular machine, since those functions depend
 * on their arguments alone. The last test compares the probes with a second source, the compiler's
 * builtins or the kernel's flag list, and then starts a second time to see that the shared static
 * fields come out the same.
 */
#include "System/SIMDCheck_GP.h"
#include "System/SystemInfo_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using QX::GP::SystemInfo;

#if defined(__clang__)
// Whether the "flags" line of /proc/cpuinfo names the feature (a whole word).
bool KernelListsCpuFlag(const std::string& flag) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("flags", 0) != 0) continue;
        // The words start after the colon. Without a colon, npos + 1 wraps to 0 and the whole line
        // is split instead.
        std::istringstream words(line.substr(line.find(':') + 1));
        std::string word;
        while (words >> word)
            if (word == flag) return true;
        // The first flags line settles the answer; those of further processors are not read.
        return false;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value must still
    // be returned.
    ADD_FAILURE() << "/proc/cpuinfo has no flags line";
    return false;
}
#endif

TEST(SystemInfoMapping, WindowsVersions) {
    struct Case {
        int platform, major, minor, expected;
    };
    // The pairs sit on the borders of the ranges: minor 89 is the last to give 3 and 90 the first
    // to give 4, while Windows 5.0 shows that a major other than 4 also ends at 4.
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
    // Pairs that differ only above the low 10 bits must give the same code. Italian, Russian and 0
    // have no case of their own and fall to 5.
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

// The before column is the class passed in. Where it equals a nonzero expected value, the row
// proves that the function left the class alone instead of writing 0.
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
        // A fresh copy for each row, because the function writes through the pointer and one row's
        // result would otherwise become the next row's start.
        int cls = c.before;
        EXPECT_EQ(SystemInfo::processorClassFor(c.architecture, c.level, c.type, &cls), c.known)
            << c.architecture << " level " << c.level << " type " << c.type;
        // Checked for unknown architectures too: a false answer must leave the class as it was, 2
        // in the last row.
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
    // The expected numbers are sums of Feature bits: 11 is MMX 1 + SSE 2 + SSE2 8, 7 is MMX 1 +
    // SSE 2 + 3DNow! 4, and 15 is all four. Without system support a class 5 processor keeps only
    // 1, as SSE2 is withheld together with SSE.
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

TEST(SIMDCheck, DecodesTheCpuidWords) {
    struct Case {
        const char* machine;
        unsigned leaf1Edx, extended1Edx;
        bool mmx, sse, threeDNow;
    };
    // MMX is bit 23 and SSE bit 25 of the first word, 3DNow! bit 31 of the second. The Core 2 row
    // has bit 31 set in the first word and clear in the second, so mixing up the two words would
    // show here.
    const Case cases[] = {
        {"MMX bit only", 1u << 23, 0, true, false, false},
        {"SSE bit only", 1u << 25, 0, false, true, false},
        {"3DNow! bit only", 0, 1u << 31, false, false, true},
        {"bit 31 of leaf 1 (PBE) is no 3DNow!", 1u << 31, 0, false, false, false},
        {"neighbours: FXSR, SSE2, 3DNow! extensions", (1u << 24) | (1u << 26) | (1u << 22), 1u << 30, false,
         false, false},
        {"every bit", ~0u, ~0u, true, true, true},
        {"Core 2", 0xbfebfbffu, 0x20100800u, true, true, false},
        {"K6-2", 0x008021bfu, 0x808029bfu, true, false, true},
        {"Athlon XP", 0x0383fbffu, 0xc1c3fbffu, true, true, true},
    };
    for (const Case& c : cases) {
        const auto f = QX::GP::SIMDCheck::decode(c.leaf1Edx, c.extended1Edx);
        EXPECT_EQ(f.mmx, c.mmx) << c.machine;
        EXPECT_EQ(f.sse, c.sse) << c.machine;
        EXPECT_EQ(f.threeDNow, c.threeDNow) << c.machine;
    }
}

// The probes and the feature word against the runtime's own reading of this processor.
TEST(SystemInfo, ReadsThisMachine) {
    // Must come first, since the checks on features, class, count, version and language below read
    // the static fields it fills.
    ASSERT_TRUE(SystemInfo::init());
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool mmx = __builtin_cpu_supports("mmx") != 0;
    const bool sse = __builtin_cpu_supports("sse") != 0;
#if defined(__clang__) // clang's builtin does not know 3DNow!: the kernel's reading instead
    const bool threeDNow = KernelListsCpuFlag("3dnow");
#else
    const bool threeDNow = __builtin_cpu_supports("3dnow") != 0;
#endif
#else
    // On other processors the probes are expected to find nothing.
    const bool mmx = false, sse = false, threeDNow = false;
#endif
    EXPECT_EQ(QX::GP::SIMDCheck::hasMMX(), mmx);
    EXPECT_EQ(QX::GP::SIMDCheck::cpuHasSSE(), sse);
    EXPECT_EQ(QX::GP::SIMDCheck::has3DNow(), threeDNow);
    const SystemInfo::Probes probes = SystemInfo::probeProcessor();
    EXPECT_EQ(probes.mmx, mmx);
    EXPECT_EQ(probes.cpuSSE, sse);
    // Expects the running system to save the SSE registers whenever the processor has SSE, so both
    // probes must agree.
    EXPECT_EQ(probes.osSSE, sse);
    EXPECT_EQ(probes.threeDNow, threeDNow);
    // 3DNow! is the one bit that x64 does not imply.
    EXPECT_EQ((SystemInfo::features & SystemInfo::k3DNow) != 0, threeDNow) << SystemInfo::features;
    // The x64 families go by level: 6 and 25 give class 4, 15 gives 5.
    EXPECT_GE(SystemInfo::processorClass, 4);
    EXPECT_GE(SystemInfo::processorCount, 1);
    // Optional here: without the variable only the lower bound above is checked.
    if (const char* nproc = std::getenv("TESSORN_HOST_NPROC")) {
        EXPECT_EQ(SystemInfo::processorCount, std::atoi(nproc));
    }
    // NT 10.0 maps to 6, the lowest value accepted.
    EXPECT_GE(SystemInfo::windowsVersion, 6);
    EXPECT_GE(SystemInfo::language, 0);
    EXPECT_LE(SystemInfo::language, 5);
    EXPECT_TRUE(QX::GP::SIMDCheck::osSupportsSSE());
    EXPECT_EQ(QX::GP::SIMDCheck::hasSSE(), sse);

    // A second start reads the same.
    const uint32_t features = SystemInfo::features;
    // init hands the class it already holds to processorClassFor, so the second start begins from
    // the first result and not from 0.
    const int cls = SystemInfo::processorClass;
    ASSERT_TRUE(SystemInfo::init());
    EXPECT_EQ(SystemInfo::features, features);
    EXPECT_EQ(SystemInfo::processorClass, cls);
}

} // namespace
