/*
 * Supplies the platform-independent part of threads: the priority mapping, the body of a new
 * system thread and the one main-thread object. The platform's entry function calls procedure,
 * which runs the object's work and may then delete the object.
 */
#include "Threading/Thread_GP.h"

#include <new>

namespace QX::GP {

namespace {
Thread* gMainThread = nullptr;
} // namespace

Thread::~Thread() {
    mHandle.close();
}

int Thread::run() {
    return 0;
}

int Thread::systemPriority(int level) {
    switch (level) {
    case kLevelHighest:
        return kPriorityHighest;
    case kLevelLowest:
        return kPriorityLowest;
    case kLevelTimeCritical:
    case kLevelRealTime:
        return kPriorityTimeCritical;
    case kLevelIdle:
        return kPriorityIdle;
    case kLevelBelowNormal:
    case kLevelBackground:
        return kPriorityBelowNormal;
    default:
        return kPriorityNormal;
    }
}

int Thread::procedure(Thread* thread) {
    if (thread == nullptr) return -1;
    thread->run();
    // The flag is read after run returns, so run itself may still set it.
    if (thread->mAutoDelete) {
        thread->mHandle.close();
        delete thread;
    }
    return 0;
}

bool createMainThread() {
    if (gMainThread != nullptr) return false;
    auto* thread = new (std::nothrow) Thread;
    if (thread == nullptr) return false;
    // Published only once adopted, so mainThread never gives an object without a handle.
    if (!thread->handle().adoptCurrentThread()) {
        delete thread;
        return false;
    }
    gMainThread = thread;
    return true;
}

void deleteMainThread() {
    delete gMainThread;
    gMainThread = nullptr;
}

Thread* mainThread() {
    return gMainThread;
}

} // namespace QX::GP
