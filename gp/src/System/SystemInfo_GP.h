// What the program knows about the machine, read once at the library start.
#pragma once

#include <cstdint>

namespace QX::GP {

class SystemInfo {
public:
    enum Feature : uint32_t { kMMX = 1, kSSE = 2, k3DNow = 4, kSSE2 = 8 };

    // Reads everything; false when the version or the processor architecture is unknown.
    static bool init();

    static int windowsVersion; // 1 Win32s .. 7 NT 5.x and later with minor != 0
    static int majorVersion;
    static int minorVersion;
    static int language;       // 0 English, 1 French, 2 German, 3 Japanese, 4 Spanish, 5 other
    static int processorClass; // 0 until set; 1 386 .. 5 Pentium 4, 6 IA-64
    static int processorRevision;
    static int processorCount;
    static uint32_t features; // Feature bits

    // The steps of init that only turn what the system answered into the values above.

    // Platform numbers of the version record.
    enum Platform : int { kPlatformWin32s = 0, kPlatformWindows = 1, kPlatformNT = 2 };
    // Processor architecture numbers of the system information record.
    enum Architecture : int {
        kArchitectureX86 = 0,
        kArchitecturePowerPC = 3,
        kArchitectureIA64 = 6,
        kArchitectureAMD64 = 9
    };

    // Windows version code (1..7) of a platform and its version numbers; 0 for an unknown platform.
    static int windowsVersionFor(int platform, int major, int minor);
    // Language code of a language identifier, by its primary language (the low 10 bits).
    static int languageFor(int languageId);
    // Processor class from the architecture, the processor level and the processor type, starting
    // from the class given (some levels leave it as it is); false for an unknown architecture.
    static bool processorClassFor(int architecture, int level, int type, int* processorClass);

    // What the processor probes found.
    struct Probes {
        bool mmx = false;
        bool cpuSSE = false; // the processor reports SSE
        bool osSSE = false;  // the system saves the SSE registers
        bool threeDNow = false;
    };
    // Feature bits from the probes. SSE needs the processor and the system; SSE2 is taken for the
    // Pentium 4 class. On x64, MMX, SSE and SSE2 are part of the architecture and always set.
    static uint32_t featuresFor(const Probes& probes, int processorClass, int architecture);
    // Asks this processor and system.
    static Probes probeProcessor();
};

} // namespace QX::GP
