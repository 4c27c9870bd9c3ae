#include "Threading/SystemLock_GP.h"

#include <new>

namespace QX::GP {

namespace {
pthread_mutex_t* record(unsigned char* storage) {
    return reinterpret_cast<pthread_mutex_t*>(storage);
}
} // namespace

// Recursive like the system's critical sections: the owning thread may enter again.
void SystemLock::create() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (mRecord) pthread_mutex_t, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void SystemLock::destroy() {
    pthread_mutex_destroy(record(mRecord));
}

void SystemLock::enter() {
    pthread_mutex_lock(record(mRecord));
}

void SystemLock::leave() {
    pthread_mutex_unlock(record(mRecord));
}

} // namespace QX::GP
