#include "Common/Init_GP.h"

#include "Common/CommonAllocator_GP.h"
#include "Common/Message_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "System/Registry_GP.h"
#include "System/SystemInfo_GP.h"
#include "Threading/CriticalSection_GP.h"
#include "Threading/Thread_GP.h"

namespace QX::GP {

namespace {
// The fatal reports of this unit name it alone, not the path it was built from.
const char kUnitName[] = "Init_GP.cpp";
bool gStarted = false;
} // namespace

void checkLibraryVersion(unsigned version, unsigned build) {
    if (version != kLibraryVersion) fatalError(kUnitName, __LINE__, nullptr);
    if ((build & 0xFFFFu) != (kLibraryBuild & 0xFFFFu)) fatalError(kUnitName, __LINE__, nullptr);
    if ((build >> 16) != (kLibraryBuild >> 16)) fatalError(kUnitName, __LINE__, nullptr);
}

bool init(unsigned version, unsigned build) {
    if (gStarted) fatalError(kUnitName, __LINE__, nullptr);
    checkLibraryVersion(version, build);
    SystemInfo::init(); // an unknown system still runs, with what could be read
    installAllocationFailureHandler();
    // The pool and its lock are made anew at every start, so a start after a stop works.
    if (!startCriticalSectionPool() || !createMainThread()) {
        exit();
        return false;
    }
    // The standard file types and groups; without them the library still runs.
    FileTypeManager::init();
    gStarted = true;
    return true;
}

bool exit() {
    Registry::destroy();
    FileTypeManager::exit();
    deleteMainThread();
    stopCriticalSectionPool();
    setMemoryReserve(0);
    removeAllocationFailureHandler();
    gStarted = false;
    return true;
}

bool isStarted() {
    return gStarted;
}

} // namespace QX::GP
