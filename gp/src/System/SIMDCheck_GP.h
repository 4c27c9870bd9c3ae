// Probes of the processor's vector instruction sets and of the system's support for them.
#pragma once

namespace QX::GP {

class SIMDCheck {
public:
    // MMX: bit 23 of EDX of leaf 1. 3DNow!: bit 31 of EDX of extended leaf 0x80000001 (false when
    // the processor has no such leaf). The leaves are read once and kept.
    static bool hasMMX();
    static bool has3DNow();
    // SSE that the processor has and the system supports.
    static bool hasSSE() { return cpuHasSSE() && osSupportsSSE(); }
    // Bit 25 of EDX of leaf 1.
    static bool cpuHasSSE();
    // Runs one SSE instruction; a system that does not save the SSE registers would fault on it.
    static bool osSupportsSSE();
};

} // namespace QX::GP
