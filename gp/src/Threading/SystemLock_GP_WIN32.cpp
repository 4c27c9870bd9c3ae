/*
 * Backs each lock operation with one CRITICAL_SECTION call on the object's own bytes, so create
 * must come before the first enter and destroy after the last leave.
 */
#include "Threading/SystemLock_GP.h"

#include <windows.h>

namespace QX::GP {

static_assert(sizeof(CRITICAL_SECTION) == SystemLock::kRecordBytes, "storage must fit CRITICAL_SECTION");
static_assert(alignof(CRITICAL_SECTION) == SystemLock::kRecordAlign, "storage must align CRITICAL_SECTION");

namespace {
CRITICAL_SECTION* record(unsigned char* storage) {
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}
} // namespace

void SystemLock::create() {
    InitializeCriticalSection(record(mRecord));
}

void SystemLock::destroy() {
    DeleteCriticalSection(record(mRecord));
}

void SystemLock::enter() {
    EnterCriticalSection(record(mRecord));
}

// Enters are counted: after two enters by a thread, only its second leave frees the lock.
void SystemLock::leave() {
    LeaveCriticalSection(record(mRecord));
}

} // namespace QX::GP
