// The system's critical section, its record taken from a pool shared by the whole process.
#pragma once

#include "Threading/CriticalSection_GP_DA.h"

#include <cstdint>

namespace QX::GP {

class RegularAllocator_DA;

class CriticalSection {
public:
    CriticalSection() = default;
    ~CriticalSection() { destroy(); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Takes a block from the pool of critical sections and makes its system record. True at
    // once when a block is held; false when the pool is not started or out of memory.
    bool init();
    // Deletes the record and gives the block back; nothing when no block is held. A block of a
    // pool that has been stopped since init is only forgotten: the stop has released it.
    void destroy();
    bool isInitialised() const { return mBlock != nullptr; }

    // Only valid between init and destroy; any thread may enter, and the owner may enter again.
    void enter() { mBlock->enter(); }
    void leave() { mBlock->leave(); }

private:
    CriticalSectionDA* mBlock = nullptr;
    std::uint32_t mPoolGeneration = 0;
};

// A pooled block: the system record and its initialised flag, held in place.
using CriticalSectionBlock = CriticalSectionDA;

// The pool of critical sections, started and stopped by the library start and stop.
inline constexpr int kCriticalSectionPoolInitialBlocks = 40;
inline constexpr int kCriticalSectionPoolMaximumChunkBytes = 20480;

// Makes the pool and its lock (both anew after a stop); answers false when it cannot.
bool startCriticalSectionPool();
// Deletes the records of blocks still held, ends the pool and deletes its lock.
void stopCriticalSectionPool();
bool isCriticalSectionPoolStarted();
// The pool itself; its users hold its lock around every allocate and free.
RegularAllocator_DA& criticalSectionPool();

} // namespace QX::GP
