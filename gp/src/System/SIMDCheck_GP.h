// Probes of the processor's vector instruction sets and of the system's support for them.
#pragma once

namespace QX::GP {

class SIMDCheck {
public:
    // The instruction sets that two CPUID words report: MMX in bit 23 and SSE in bit 25 of EDX of
    // leaf 1, 3DNow! in bit 31 of EDX of extended leaf 0x80000001.
    struct CpuidFeatures {
        bool mmx = false;
        bool sse = false;
        bool threeDNow = false;
    };
    static CpuidFeatures decode(unsigned leaf1Edx, unsigned extended1Edx);

    // The probes of this processor (3DNow! is false when the processor has no extended leaf
    // 0x80000001). The leaves are read once and kept.
    static bool hasMMX();
    static bool has3DNow();
    // SSE that the processor has and the system supports.
    static bool hasSSE() { return cpuHasSSE() && osSupportsSSE(); }
    static bool cpuHasSSE();
    // Runs one SSE instruction; a system that does not save the SSE registers would fault on it.
    static bool osSupportsSSE();
};

} // namespace QX::GP
