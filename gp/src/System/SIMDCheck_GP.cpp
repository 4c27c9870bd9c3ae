#include "System/SIMDCheck_GP.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace QX::GP {

SIMDCheck::CpuidFeatures SIMDCheck::decode(unsigned leaf1Edx, unsigned extended1Edx) {
    CpuidFeatures f;
    f.mmx = (leaf1Edx >> 23) & 1u;
    f.sse = (leaf1Edx >> 25) & 1u;
    f.threeDNow = (extended1Edx >> 31) & 1u;
    return f;
}

#if defined(__x86_64__)

// On x86-64 the CPUID instruction and SSE are part of the architecture: the probes cannot fault
// and need no exception guard. The same code serves the program and the host build.

namespace {

// The two words are read once and kept; __get_cpuid checks the highest leaf before it asks.
const SIMDCheck::CpuidFeatures& thisProcessor() {
    static const SIMDCheck::CpuidFeatures kept = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        unsigned leaf1Edx = 0;
        unsigned extended1Edx = 0;
        if (__get_cpuid(1, &a, &b, &c, &d)) leaf1Edx = d;
        if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) extended1Edx = d;
        return SIMDCheck::decode(leaf1Edx, extended1Edx);
    }();
    return kept;
}

} // namespace

bool SIMDCheck::hasMMX() {
    return thisProcessor().mmx;
}
bool SIMDCheck::has3DNow() {
    return thisProcessor().threeDNow;
}
bool SIMDCheck::cpuHasSSE() {
    return thisProcessor().sse;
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
