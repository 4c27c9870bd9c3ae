/*
 * Reads the Windows performance counter and its frequency as raw numbers, with no conversion to
 * seconds.
 */
#include "System/Timer_GP.h"

#include <windows.h>

namespace QX::GP {

int64_t Timer::getCount() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

uint32_t Timer::getFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<uint32_t>(frequency.QuadPart);
}

} // namespace QX::GP
