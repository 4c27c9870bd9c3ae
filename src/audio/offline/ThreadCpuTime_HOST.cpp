/*
 * Reads the POSIX per-thread CPU clock in seconds, 0.0 on failure.
 */
#include "ThreadCpuTime.h"

#include <ctime>

double ThreadCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
