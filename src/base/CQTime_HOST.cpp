// The millisecond clock and sleeping of the cycle clock in the host build. The host build leaves
// priorities alone: the measurement runs at the thread's own priority.
#include "CQTime.h"

#include <chrono>
#include <thread>

uint32_t CQTime::MilliClock() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool CQTime::RaisePriority(SavedPriority*) {
    return false;
}

void CQTime::RestorePriority(const SavedPriority&) {}

void SleepWrap(int milliseconds) {
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}
