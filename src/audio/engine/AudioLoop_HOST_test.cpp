/*
 * Checks the chain's memory from outside the class: the code address is looked up in the process's
 * own memory map, once while the loop lives and again after its scope has ended.
 */
#include "AudioLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Nothing(TModuleMem*) {}

// The permissions of the mapping that holds address ("r-xp"), or empty when none does.
std::string MappingPermissions(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long from = 0, to = 0;
        char permissions[8] = {};
        // The end is exclusive: in 1000-2000, 0x1fff matches and 0x2000 does not. %7s leaves room
        // for the terminating zero.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s", &from, &to, permissions) == 3 && at >= from && at < to)
            return permissions;
    }
    return {};
}

TEST(AudioLoopHost, CodeIsExecuteReadOnlyAndFreedWithTheChain) {
    const std::vector<AudioRoutine> routines(3, &Nothing);
    const std::vector<TModuleMem*> records(3, nullptr);
    const void* code = nullptr;
    {
        const AudioLoop loop(routines, records);
        ASSERT_TRUE(loop.IsGenerated());
        code = loop.Code().data();
        EXPECT_EQ(MappingPermissions(code), "r-xp");
    }
    // The old pointer serves only as a number to look up; it is not dereferenced.
    EXPECT_EQ(MappingPermissions(code), "");
}

} // namespace
