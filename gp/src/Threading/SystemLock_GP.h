// The system's recursive lock record, held in place without the system headers: the storage has
// exactly the record's size and alignment, which the platform unit checks at compile time.
// Windows: a CRITICAL_SECTION (SystemLock_GP_WIN32.cpp). Host build: a recursive pthread mutex
// (SystemLock_GP_HOST.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace QX::GP {

class SystemLock {
public:
#ifdef _WIN32
    // A CRITICAL_SECTION: four pointer-sized members (debug info, owner, semaphore, spin count)
    // and two 32-bit counters. 40 bytes on x64.
    static constexpr std::size_t kRecordBytes = 4 * sizeof(void*) + 2 * sizeof(std::int32_t);
    static constexpr std::size_t kRecordAlign = alignof(void*);
#else
    static constexpr std::size_t kRecordBytes = sizeof(pthread_mutex_t);
    static constexpr std::size_t kRecordAlign = alignof(pthread_mutex_t);
#endif

    // Makes, deletes, enters and leaves the system record. The owning thread may enter again.
    // create and destroy are called exactly once each per life of the record.
    void create();
    void destroy();
    void enter();
    void leave();

private:
    alignas(kRecordAlign) unsigned char mRecord[kRecordBytes];
};

static_assert(sizeof(SystemLock) == SystemLock::kRecordBytes, "the lock is its system record");

} // namespace QX::GP
