/*
 * Implements the thread handle on Windows threads. A start creates the thread suspended, stores
 * handle and id, sets the priority and only then resumes it, so the work begins with the handle in
 * place. The entry function passes the object on to Thread::procedure. Closing gives up the handle
 * but does not end the thread.
 */
#include "Threading/Thread_GP.h"

#include <windows.h>

#include <process.h>

namespace QX::GP {

// These checks let setPriority pass the enum values to the system unconverted.
static_assert(ThreadDefinitions::kPriorityIdle == THREAD_PRIORITY_IDLE);
static_assert(ThreadDefinitions::kPriorityLowest == THREAD_PRIORITY_LOWEST);
static_assert(ThreadDefinitions::kPriorityBelowNormal == THREAD_PRIORITY_BELOW_NORMAL);
static_assert(ThreadDefinitions::kPriorityNormal == THREAD_PRIORITY_NORMAL);
static_assert(ThreadDefinitions::kPriorityAboveNormal == THREAD_PRIORITY_ABOVE_NORMAL);
static_assert(ThreadDefinitions::kPriorityHighest == THREAD_PRIORITY_HIGHEST);
static_assert(ThreadDefinitions::kPriorityTimeCritical == THREAD_PRIORITY_TIME_CRITICAL);

namespace {
// The result becomes the exit code: -1, for a null object, turns into 0xFFFFFFFF.
unsigned __stdcall threadEntry(void* argument) {
    return static_cast<unsigned>(Thread::procedure(static_cast<Thread*>(argument)));
}
} // namespace

bool ThreadHandle::start(Thread* thread, int priority, int stackSize, bool staySuspended) {
    if (mHandle != nullptr) return false;
    unsigned id = 0;
    // Through the runtime, so that its per-thread data exists for the new thread.
    const uintptr_t created = _beginthreadex(nullptr, stackSize > 0 ? static_cast<unsigned>(stackSize) : 0,
                                             &threadEntry, thread, CREATE_SUSPENDED, &id);
    if (created == 0) return false;
    mHandle = reinterpret_cast<HANDLE>(created);
    mId = id;
    setPriority(priority);
    if (!staySuspended) ResumeThread(reinterpret_cast<HANDLE>(created));
    return true;
}

bool ThreadHandle::resume() {
    HANDLE thread = handle();
    // ResumeThread returns the previous suspend count: 1 means this call let the thread go, 0 that
    // it was already running.
    return thread != nullptr && ResumeThread(thread) == 1;
}

ThreadHandle::Native ThreadHandle::handle() const {
    if (mHandle == nullptr) return nullptr;
    // GetCurrentThread returns a constant that means whichever thread uses it, so from another
    // thread it would name the wrong one.
    if (mHandle == GetCurrentThread() && GetCurrentThreadId() != mId) return nullptr;
    return mHandle;
}

void ThreadHandle::join() {
    if (HANDLE thread = handle()) WaitForSingleObject(thread, INFINITE);
}

bool ThreadHandle::close() {
    if (mHandle == nullptr) return false;
    const bool closed = CloseHandle(mHandle) != 0;
    mHandle = nullptr;
    mId = 0;
    return closed;
}

void ThreadHandle::setPriority(int priority) {
    if (HANDLE thread = handle()) SetThreadPriority(thread, priority);
}

bool ThreadHandle::adoptCurrentThread() {
    HANDLE real = nullptr;
    // Duplicating turns the pseudo-handle into a real one that other threads can use; with
    // DUPLICATE_SAME_ACCESS the access argument 0 is ignored.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &real, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return false;
    mHandle = real;
    mId = GetCurrentThreadId();
    return true;
}

void sleep(int milliseconds) {
    SleepEx(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0, FALSE);
}

} // namespace QX::GP
