/*
 * Turns what the system reports about its version, language and processor into the small codes and
 * feature bits kept in the static fields defined here. The mapping functions work on their
 * arguments alone and touch none of these fields; probeProcessor is the one that asks the real
 * machine. The processor class has to be settled before featuresFor runs, because SSE2 is derived
 * from it.
 */
#include "System/SystemInfo_GP.h"

#include "System/SIMDCheck_GP.h"

namespace QX::GP {

int SystemInfo::windowsVersion = 0;
int SystemInfo::majorVersion = 0;
int SystemInfo::minorVersion = 0;
int SystemInfo::language = 5;
int SystemInfo::processorClass = 0;
int SystemInfo::processorRevision = 0;
int SystemInfo::processorCount = 1;
uint32_t SystemInfo::features = 0;

int SystemInfo::windowsVersionFor(int platform, int major, int minor) {
    switch (platform) {
    case kPlatformNT:
        // From major 5 up the minor number alone decides, so 10.0 gives 6 just like 5.0, and 6.2
        // gives 7.
        if (major < 5) return 5;
        return minor == 0 ? 6 : 7;
    case kPlatformWindows:
        if (major == 4 && minor < 90) return minor < 10 ? 2 : 3;
        return 4;
    case kPlatformWin32s:
        return 1;
    default:
        return 0;
    }
}

int SystemInfo::languageFor(int languageId) {
    // The mask drops the sublanguage: 0x0c0a and 0x080a both become 0x0a.
    switch (languageId & 0x3ff) {
    case 0x07:
        return 2; // German
    case 0x09:
        return 0; // English
    case 0x0a:
        return 4; // Spanish
    case 0x0c:
        return 1; // French
    case 0x11:
        return 3; // Japanese
    default:
        return 5;
    }
}

bool SystemInfo::processorClassFor(int architecture, int level, int type, int* cls) {
    switch (architecture) {
    case kArchitectureX86:
    case kArchitectureAMD64:
        // The x64 processors are classed like the 32-bit ones, by their family.
        switch (level) {
        case 1:
        case 2:
            break;
        case 3:
            *cls = 1;
            break;
        case 4:
            *cls = 2;
            break;
        case 5:
            *cls = 3;
            break;
        case 15:
            *cls = 5;
            break;
        case 0:
            // Level 0 names no family, so the type decides; a type such as 200 matches no branch
            // and leaves the class alone.
            if (type == 386)
                *cls = 1;
            else if (type == 486)
                *cls = 2;
            else if (type == 586)
                *cls = 3;
            else if (type > 586)
                *cls = 4;
            break;
        default:
            *cls = 4;
            break;
        }
        return true;
    case kArchitecturePowerPC:
        // Known, but without a class of its own: the caller's value stays.
        return true;
    case kArchitectureIA64:
        *cls = 6;
        return true;
    default:
        return false;
    }
}

SystemInfo::Probes SystemInfo::probeProcessor() {
    Probes probes;
    probes.mmx = SIMDCheck::hasMMX();
    probes.cpuSSE = SIMDCheck::cpuHasSSE();
    probes.osSSE = probes.cpuSSE && SIMDCheck::osSupportsSSE();
    probes.threeDNow = SIMDCheck::has3DNow();
    return probes;
}

uint32_t SystemInfo::featuresFor(const Probes& probes, int cls, int architecture) {
    uint32_t bits = 0;
    if (probes.mmx) bits |= kMMX;
    if (probes.cpuSSE && probes.osSSE) {
        bits |= kSSE;
        if (cls == 5) bits |= kSSE2;
    }
    if (probes.threeDNow) bits |= k3DNow;
    if (architecture == kArchitectureAMD64) bits |= kMMX | kSSE | kSSE2;
    return bits;
}

} // namespace QX::GP
