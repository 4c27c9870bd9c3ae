// Host stand-in of the system threads: pthreads, with a start gate in place of the suspended
// state. Priorities are only recorded (raising them needs privileges the tests do not have).
#include "Threading/Thread_GP.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <sched.h>
#include <new>

namespace QX::GP {

namespace {
// Held by the new thread until it is resumed; shared by the thread and its handle.
struct StartGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    Thread* object = nullptr;
    std::atomic<int> owners{2};
};

void release(StartGate* gate) {
    if (gate->owners.fetch_sub(1) == 1) delete gate;
}

// Opens the gate; object null makes the thread end without running any work.
void openGate(StartGate* gate, bool run) {
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (!run) gate->object = nullptr;
        gate->open = true;
    }
    gate->opened.notify_all();
    release(gate);
}

struct HostThread {
    pthread_t thread{};
    bool adopted = false; // the main thread: never joined nor detached here
    bool joined = false;
    int priority = 0;
    StartGate* gate = nullptr; // until resumed
};

std::atomic<std::uint32_t> gNextId{1};

void* threadEntry(void* argument) {
    auto* gate = static_cast<StartGate*>(argument);
    Thread* object = nullptr;
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait(lock, [gate] { return gate->open; });
        object = gate->object;
    }
    release(gate);
    const int result = Thread::procedure(object);
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(result));
}

HostThread* record(void* handle) {
    return static_cast<HostThread*>(handle);
}
} // namespace

bool ThreadHandle::start(Thread* thread, int priority, int stackSize, bool staySuspended) {
    if (mHandle != nullptr) return false;
    auto* gate = new (std::nothrow) StartGate;
    auto* host = new (std::nothrow) HostThread;
    if (gate == nullptr || host == nullptr) {
        delete gate;
        delete host;
        return false;
    }
    gate->object = thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize > 0)
        pthread_attr_setstacksize(
            &attributes, std::max<std::size_t>(static_cast<std::size_t>(stackSize), PTHREAD_STACK_MIN));
    const int failed = pthread_create(&host->thread, &attributes, &threadEntry, gate);
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        delete gate;
        delete host;
        return false;
    }
    host->gate = gate;
    mHandle = host;
    mId = gNextId.fetch_add(1);
    setPriority(priority);
    if (!staySuspended) resume();
    return true;
}

bool ThreadHandle::resume() {
    HostThread* host = record(mHandle);
    if (host == nullptr || host->gate == nullptr) return false;
    StartGate* gate = host->gate;
    host->gate = nullptr;
    openGate(gate, true); // the thread may delete its object (and this handle) from here on
    return true;
}

ThreadHandle::Native ThreadHandle::handle() const {
    return mHandle;
}

void ThreadHandle::join() {
    HostThread* host = record(mHandle);
    if (host == nullptr || host->adopted || host->joined) return;
    if (pthread_equal(host->thread, pthread_self())) return; // would wait for itself
    pthread_join(host->thread, nullptr);
    host->joined = true;
}

bool ThreadHandle::close() {
    HostThread* host = record(mHandle);
    if (host == nullptr) return false;
    if (host->gate != nullptr) openGate(host->gate, false); // never resumed: let it end unrun
    if (!host->adopted && !host->joined) pthread_detach(host->thread);
    delete host;
    mHandle = nullptr;
    mId = 0;
    return true;
}

void ThreadHandle::setPriority(int priority) {
    if (HostThread* host = record(mHandle)) host->priority = priority;
}

bool ThreadHandle::adoptCurrentThread() {
    auto* host = new (std::nothrow) HostThread;
    if (host == nullptr) return false;
    host->thread = pthread_self();
    host->adopted = true;
    mHandle = host;
    mId = gNextId.fetch_add(1);
    return true;
}

void sleep(int milliseconds) {
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

} // namespace QX::GP
