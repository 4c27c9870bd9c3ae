/*
 * Fills the SystemInfo fields from Windows calls, passing the answers through the shared mapping
 * functions. The version comes first, then language, processor and features; a failure on the way
 * returns false and leaves the fields after it as they were.
 */
#include "System/SystemInfo_GP.h"
#include "System/SIMDCheck_GP.h"

#include <windows.h>

namespace QX::GP {

bool SystemInfo::init() {
    // The extended version record first; the basic record is its first part.
    OSVERSIONINFOEXA version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version))) {
        // The size field tells GetVersionExA which layout it gets, so the retry starts from a
        // cleared record with the smaller size.
        version = {};
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version))) return false;
    }
    const int code =
        windowsVersionFor(static_cast<int>(version.dwPlatformId), static_cast<int>(version.dwMajorVersion),
                          static_cast<int>(version.dwMinorVersion));
    // Tested before the fields are written, so an unknown platform changes none of them.
    if (code == 0) return false;
    windowsVersion = code;
    majorVersion = static_cast<int>(version.dwMajorVersion);
    minorVersion = static_cast<int>(version.dwMinorVersion);

    language = languageFor(GetUserDefaultLangID());

    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const int architecture = system.wProcessorArchitecture;
    if (!processorClassFor(architecture, system.wProcessorLevel, static_cast<int>(system.dwProcessorType),
                           &processorClass))
        return false;
    processorRevision = system.wProcessorRevision;
    processorCount = static_cast<int>(system.dwNumberOfProcessors);

    features = featuresFor(probeProcessor(), processorClass, architecture);
    return true;
}

} // namespace QX::GP
