// What the program knows about the machine, read once at the library start.
#pragma once

#include <cstdint>

namespace QX::GP {

class SystemInfo {
public:
    enum Feature : uint32_t { kMMX = 1, kSSE = 2, k3DNow = 4, kSSE2 = 8 };

    // Reads everything; false when the version or the processor architecture is unknown.
    static bool init();

    static int windowsVersion;   // 1 Win32s .. 7 NT 5.x and later with minor != 0
    static int majorVersion;
    static int minorVersion;
    static int language;         // 0 English, 1 French, 2 German, 3 Japanese, 4 Spanish, 5 other
    static int processorClass;   // 0 until set; 1 386 .. 5 Pentium 4, 6 IA-64
    static int processorRevision;
    static int processorCount;
    static uint32_t features;    // Feature bits
};

} // namespace QX::GP
