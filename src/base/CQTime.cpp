#include "CQTime.h"

#include <x86intrin.h>

CQTime::CQTime() {
    Calibrate(nullptr);
}

CQTime::~CQTime() = default;

// Every x86-64 processor has the cycle counter, so reading it needs no guard against a fault.
uint64_t CQTime::ReadTSC() {
    return __rdtsc();
}

int64_t CQTime::Calibrate(int64_t* out) {
    ticksPerMs_ = 1;
    SavedPriority saved;
    const bool raised = RaisePriority(&saved);

    // Start on an edge of the millisecond clock, so that the measured time is whole milliseconds.
    const uint32_t t0 = MilliClock();
    uint32_t t1 = t0;
    while (t1 == t0)
        t1 = MilliClock();
    const uint64_t c1 = ReadTSC();

    uint32_t elapsed = 0;
    while (elapsed <= 100)
        elapsed = MilliClock() - t1; // unsigned: right across a wrap of the clock
    const uint64_t c2 = ReadTSC();

    if (raised) RestorePriority(saved);

    ticksPerMs_ = static_cast<int64_t>(c2 - c1) / static_cast<int64_t>(elapsed);
    if (out != nullptr) *out = ticksPerMs_;
    return ticksPerMs_;
}
