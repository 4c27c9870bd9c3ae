// A chain of macros, each inside the one before, deep enough that a walk which recursed over it
// would need far more stack than the thread the deep tests run on has.
#pragma once

#include "ModuleTypeId.h"
#include "TSModul.h"

#ifdef _WIN32
#include <process.h>
#else
#include <pthread.h>
#endif

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

namespace deepstructure {

// The macros of the chain.
constexpr int kChainDepth = 10000;
// The stack of the thread a deep test runs on: ample for one walk and the edits around it, far too
// little for a call per level of the chain. Wine reserves at least 1 MiB for a thread, which still
// holds only about a hundred bytes a level.
constexpr std::size_t kSmallStack = 256 * 1024;

// Adds `depth` macros below the parent, each inside the one before, made and inserted as the
// structure editor inserts a new module; answers the innermost (null when one was not taken).
inline TSModul* AddMacroChain(TSModul* parent, int depth) {
    for (int level = 0; level < depth && parent != nullptr; ++level)
        parent = parent->InsertIntoParent(parent->CreateModule(MT_Macro));
    return parent;
}

// The macros from the outermost to the innermost: the first child at each level.
inline std::vector<TSModul*> ChainOf(TSModul* outermost) {
    std::vector<TSModul*> chain;
    for (TSModul* m = outermost; m != nullptr && m->mType == MT_Macro;
         m = m->mNumChildren > 0 ? m->mppChild[0] : nullptr)
        chain.push_back(m);
    return chain;
}

namespace detail {

struct SmallStackJob {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

inline void RunJob(SmallStackJob& job) {
    try {
        (*job.work)();
    } catch (...) {
        job.failure = std::current_exception();
    }
}

#ifdef _WIN32
// A thread's stack size counts as a commit size unless this flag makes it the reservation, which
// is what bounds the stack (the program's default reservation is far larger).
constexpr unsigned kStackSizeIsAReservation = 0x00010000;
extern "C" __declspec(dllimport) unsigned long __stdcall WaitForSingleObject(void* handle, unsigned long ms);
extern "C" __declspec(dllimport) int __stdcall CloseHandle(void* handle);
#endif

} // namespace detail

// Runs the work on a thread whose stack holds kSmallStack bytes and waits for it; an exception of
// the work is thrown again here.
inline void RunOnSmallStack(const std::function<void()>& work) {
    detail::SmallStackJob job{&work, nullptr};
#ifdef _WIN32
    const std::uintptr_t thread = _beginthreadex(
        nullptr, static_cast<unsigned>(kSmallStack),
        [](void* argument) -> unsigned {
            detail::RunJob(*static_cast<detail::SmallStackJob*>(argument));
            return 0;
        },
        &job, detail::kStackSizeIsAReservation, nullptr);
    if (thread == 0) throw std::runtime_error("no thread with a small stack");
    detail::WaitForSingleObject(reinterpret_cast<void*>(thread), 0xFFFFFFFFul);
    detail::CloseHandle(reinterpret_cast<void*>(thread));
#else
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kSmallStack);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            detail::RunJob(*static_cast<detail::SmallStackJob*>(argument));
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) throw std::runtime_error("no thread with a small stack");
    pthread_join(thread, nullptr);
#endif
    if (job.failure) std::rethrow_exception(job.failure);
}

} // namespace deepstructure
