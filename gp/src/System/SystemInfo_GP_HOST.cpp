#include "System/SystemInfo_GP.h"
#include "System/SIMDCheck_GP.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace QX::GP {

namespace {

// Primary language number of the locale named by the environment, as Windows numbers them;
// the C locale counts as English.
int hostLanguageId() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        name = std::getenv(variable);
        if (name && *name) break;
    }
    if (!name || !*name || std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0 ||
        std::strcmp(name, "POSIX") == 0)
        return 0x09;
    struct Prefix {
        const char* code;
        int id;
    };
    const Prefix prefixes[] = {{"de", 0x07}, {"en", 0x09}, {"es", 0x0a}, {"fr", 0x0c}, {"ja", 0x11}};
    for (const auto& p : prefixes)
        if (std::strncmp(name, p.code, 2) == 0) return p.id;
    return 0;
}

} // namespace

// The host build answers like a current 64-bit Windows: NT 10.0 on the machine's own processor.
bool SystemInfo::init() {
    windowsVersion = windowsVersionFor(kPlatformNT, 10, 0);
    majorVersion = 10;
    minorVersion = 0;
    language = languageFor(hostLanguageId());

#if defined(__x86_64__)
    // Processor level and revision as Windows reports them: the family, and model and stepping,
    // with their extended parts.
    unsigned a = 0, b = 0, c = 0, d = 0;
    int level = 0;
    int revision = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        const unsigned family = (a >> 8) & 0xf;
        unsigned model = (a >> 4) & 0xf;
        if (family == 0xf)
            level = static_cast<int>(family + ((a >> 20) & 0xff));
        else
            level = static_cast<int>(family);
        if (family == 0x6 || family == 0xf) model |= ((a >> 16) & 0xf) << 4;
        revision = static_cast<int>((model << 8) | (a & 0xf));
    }
    const int architecture = kArchitectureAMD64;
    processorClassFor(architecture, level, 8664, &processorClass);
    processorRevision = revision;
#else
    const int architecture = -1;
#endif
    const unsigned count = std::thread::hardware_concurrency();
    processorCount = count > 0 ? static_cast<int>(count) : 1;

    features = featuresFor(probeProcessor(), processorClass, architecture);
    return true;
}

} // namespace QX::GP
