#include "System/SIMDCheck_GP.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace QX::GP {

#if defined(__x86_64__)

// On x86-64 the CPUID instruction and SSE are part of the architecture: the probes cannot fault
// and need no exception guard. The same code serves the program and the host build.

namespace {

struct Leaves {
    unsigned leaf1Edx = 0;
    unsigned extended1Edx = 0;
};

// __get_cpuid checks the highest leaf before it asks.
const Leaves& leaves() {
    static const Leaves kept = [] {
        Leaves l;
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d)) l.leaf1Edx = d;
        if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) l.extended1Edx = d;
        return l;
    }();
    return kept;
}

} // namespace

bool SIMDCheck::hasMMX() {
    return (leaves().leaf1Edx >> 23) & 1u;
}
bool SIMDCheck::has3DNow() {
    return (leaves().extended1Edx >> 31) & 1u;
}

bool SIMDCheck::cpuHasSSE() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) && ((d >> 25) & 1u);
}

// SSE is part of x86-64 and every x86-64 system saves its registers: the instruction cannot fault.
bool SIMDCheck::osSupportsSSE() {
    __asm__ volatile("xorps %%xmm0, %%xmm0" ::: "xmm0");
    return true;
}

#else

// Other processors (a host build elsewhere) have none of these instruction sets.
bool SIMDCheck::hasMMX() {
    return false;
}
bool SIMDCheck::has3DNow() {
    return false;
}
bool SIMDCheck::cpuHasSSE() {
    return false;
}
bool SIMDCheck::osSupportsSSE() {
    return false;
}

#endif

} // namespace QX::GP
