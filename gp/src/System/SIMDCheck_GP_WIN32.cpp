#include "System/SIMDCheck_GP.h"

#include <intrin.h>

namespace QX::GP {

// The program is built for x64 only, where the CPUID instruction and SSE are part of the
// architecture: the probes cannot fault and need no exception guard.
static_assert(sizeof(void*) == 8, "the probes rely on x64");

namespace {

struct Leaves {
    unsigned leaf1Edx = 0;
    unsigned extended1Edx = 0;
};

const Leaves& leaves() {
    static const Leaves kept = [] {
        Leaves l;
        int regs[4] = {};
        __cpuid(regs, 0);
        if (regs[0] >= 1) {
            __cpuid(regs, 1);
            l.leaf1Edx = static_cast<unsigned>(regs[3]);
        }
        __cpuid(regs, static_cast<int>(0x80000000u));
        if (static_cast<unsigned>(regs[0]) >= 0x80000001u) {
            __cpuid(regs, static_cast<int>(0x80000001u));
            l.extended1Edx = static_cast<unsigned>(regs[3]);
        }
        return l;
    }();
    return kept;
}

} // namespace

bool SIMDCheck::hasMMX() { return (leaves().leaf1Edx >> 23) & 1u; }
bool SIMDCheck::has3DNow() { return (leaves().extended1Edx >> 31) & 1u; }

bool SIMDCheck::cpuHasSSE() {
    int regs[4] = {};
    __cpuid(regs, 0);
    if (regs[0] < 1)
        return false;
    __cpuid(regs, 1);
    return (static_cast<unsigned>(regs[3]) >> 25) & 1u;
}

bool SIMDCheck::osSupportsSSE() {
    __asm__ volatile("xorps %%xmm0, %%xmm0" ::: "xmm0");
    return true;
}

} // namespace QX::GP
