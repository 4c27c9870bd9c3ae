// The replaced allocation functions (every form of new and delete, the aligned ones included) and,
// on the host, the pthread entries of the audio thread's probe.
#include "AudioThreadProbe.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#else
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#endif

namespace {

// The mark belongs to one thread, while the three counters below are shared, so calls from several
// marked threads add up. All four are constant-initialized, so an allocation made by another
// file's static constructor already finds them valid.
thread_local bool tAudioThread = false;
std::atomic<int> gAllocations{0};
std::atomic<int> gLocks{0};
std::atomic<int> gWaits{0};

// Returns null on failure and leaves the new handler and the exception to Allocate. The alignment
// picks the allocator, and RawFree has to come to the same choice from the same value.
void* RawAllocate(std::size_t size, std::size_t alignment) {
    // malloc(0) may return null, which Allocate would take for exhausted memory; operator new owes
    // a non-null pointer even for size 0.
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
#if defined(_WIN32)
    return _aligned_malloc(size, alignment);
#else
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
#endif
}

void RawFree(void* p, std::size_t alignment) {
    if (p == nullptr) return;
#if defined(_WIN32)
    // The same threshold as in RawAllocate: a block aligned to 64 came from _aligned_malloc and
    // must not reach free, while one at or below the threshold came from malloc. Elsewhere free
    // takes the blocks of both malloc and posix_memalign.
    if (alignment > alignof(std::max_align_t)) {
        _aligned_free(p);
        return;
    }
#else
    (void)alignment;
#endif
    std::free(p);
}

// As the standard's operator new: the new handler runs until the memory comes or there is none.
void* Allocate(std::size_t size, std::size_t alignment) {
    // Counted once per request and before the attempt, so retries after the handler add nothing
    // and a failed request still counts.
    if (tAudioThread) gAllocations.fetch_add(1);
    for (;;) {
        if (void* p = RawAllocate(size, alignment)) return p;
        // Read anew in each round, since a handler may install another one or none; with none the
        // loop ends in bad_alloc. A handler may also leave the loop by throwing.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

// Goes through Allocate, so the new handler still runs and the request is counted; the exception
// becomes null here because it must not leave a noexcept function.
void* AllocateNoThrow(std::size_t size, std::size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

// Equal to RawAllocate's threshold, which sends the forms without an alignment argument to malloc
// and free.
constexpr std::size_t kPlain = alignof(std::max_align_t);

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size, kPlain);
}
void* operator new[](std::size_t size) {
    return Allocate(size, kPlain);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept {
    RawFree(p, kPlain);
}
void operator delete[](void* p) noexcept {
    RawFree(p, kPlain);
}
void operator delete(void* p, std::size_t) noexcept {
    RawFree(p, kPlain);
}
void operator delete[](void* p, std::size_t) noexcept {
    RawFree(p, kPlain);
}
// The nothrow forms of delete are called by the language when a constructor throws after the
// matching nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    RawFree(p, kPlain);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    RawFree(p, kPlain);
}
void operator delete(void* p, std::align_val_t alignment) noexcept {
    RawFree(p, static_cast<std::size_t>(alignment));
}
void operator delete[](void* p, std::align_val_t alignment) noexcept {
    RawFree(p, static_cast<std::size_t>(alignment));
}
void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept {
    RawFree(p, static_cast<std::size_t>(alignment));
}
void operator delete[](void* p, std::size_t, std::align_val_t alignment) noexcept {
    RawFree(p, static_cast<std::size_t>(alignment));
}
void operator delete(void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    RawFree(p, static_cast<std::size_t>(alignment));
}
void operator delete[](void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    RawFree(p, static_cast<std::size_t>(alignment));
}

#if !defined(_WIN32)
namespace {
// The next definition of a C entry (the C library's, or a sanitizer's in front of it).
template <class F> F Next(const char* name) {
    // RTLD_NEXT searches behind the object that holds this code; an ordinary lookup could find the
    // wrapper itself, which would then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    static const auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    // Counted before the call is passed on, so a lock counts whether or not it has to wait.
    if (tAudioThread) gLocks.fetch_add(1);
    return next(mutex);
}
int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex) {
    static const auto next = Next<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
    if (tAudioThread) gWaits.fetch_add(1);
    return next(cond, mutex);
}
int nanosleep(const struct timespec* duration, struct timespec* rest) {
    static const auto next = Next<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
    if (tAudioThread) gWaits.fetch_add(1);
    return next(duration, rest);
}
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* duration, struct timespec* rest) {
    static const auto next =
        Next<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
    // Condition waits and both sleep entries share one counter.
    if (tAudioThread) gWaits.fetch_add(1);
    return next(clock, flags, duration, rest);
}
}
#endif

namespace tessorn::testing {

// A flag, not a depth: after two calls with true, a single false unmarks the thread.
void MarkAudioThread(bool on) {
    tAudioThread = on;
}

bool IsAudioThreadMarked() {
    return tAudioThread;
}

AudioThreadCounts TakeAudioThreadCounts() {
    AudioThreadCounts counts;
    // Each exchange reads and clears in one step, so no increment is lost between the two. The
    // three together are no snapshot: a call counted meanwhile may fall into the next take. After
    // 3 allocations and 1 lock this returns 3, 1, 0, and a second take returns zeros.
    counts.allocations = gAllocations.exchange(0);
    counts.locks = gLocks.exchange(0);
    counts.waits = gWaits.exchange(0);
    return counts;
}

bool CountsLocksAndWaits() {
#if defined(_WIN32)
    // Here gLocks and gWaits stay 0 whatever the marked thread does, so a zero from them proves
    // nothing.
    return false;
#else
    return true;
#endif
}

} // namespace tessorn::testing
