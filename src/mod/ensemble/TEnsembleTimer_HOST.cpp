#include "TEnsembleTimer.h"

#include <algorithm>

// The host build has no message loop: the timer only keeps its state.
bool TEnsembleTimer::Start(int32_t intervalMs) {
    mInterval = std::max<int32_t>(1, intervalMs);
    mId = 1;
    return true;
}

void TEnsembleTimer::Stop() {
    mId = 0;
    mInterval = 0;
}
