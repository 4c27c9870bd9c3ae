/*
 * Adds the kernel and user time Windows keeps for the calling thread; a failed query gives 0.0.
 */
#include "ThreadCpuTime.h"

#include <windows.h>

#include <cstdint>

double ThreadCpuSeconds() {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0.0;
    // Joins the 32-bit halves into one count.
    const auto ticks = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    // 100-nanosecond units.
    return (ticks(kernel) + ticks(user)) * 1e-7;
}
