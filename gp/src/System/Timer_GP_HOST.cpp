#include "System/Timer_GP.h"

#include <time.h>

namespace QX::GP {

namespace {
// The host counter counts nanoseconds of the monotonic clock.
constexpr uint32_t kFrequency = 1000000000u;
} // namespace

int64_t Timer::getCount() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kFrequency + now.tv_nsec;
}

uint32_t Timer::getFrequency() {
    return kFrequency;
}

} // namespace QX::GP
