// A chain of macros, each inside the one before, deep enough that a walk which recursed over it
// would need far more stack than the thread the deep tests run on has.
#pragma once

#include "ModuleTypeId.h"
#include "TSModul.h"

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

namespace deepstructure {

// The macros of the chain.
constexpr int kChainDepth = 10000;
// The stack of the thread a deep test runs on: ample for one walk and the edits around it, far too
// little for a call per level of the chain.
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

// Runs the work on a thread whose stack holds kSmallStack bytes and waits for it; an exception of
// the work is thrown again here.
inline void RunOnSmallStack(const std::function<void()>& work) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr failure;
    } job{&work, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kSmallStack);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* running = static_cast<Job*>(argument);
            try {
                (*running->work)();
            } catch (...) {
                running->failure = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) throw std::runtime_error("no thread with a small stack");
    pthread_join(thread, nullptr);
    if (job.failure) std::rethrow_exception(job.failure);
}

} // namespace deepstructure
