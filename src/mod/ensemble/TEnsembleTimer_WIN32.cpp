#include "TEnsembleTimer.h"

#include <windows.h>

#include <algorithm>
#include <map>

namespace {

// Thread timers are told apart by their ids only; the map finds the timer object of an id. Used on
// the UI thread alone (timers start, stop and tick there).
std::map<UINT_PTR, TEnsembleTimer*>& Timers() {
    static std::map<UINT_PTR, TEnsembleTimer*> timers;
    return timers;
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    const auto it = Timers().find(id);
    if (it != Timers().end()) {
        it->second->Tick();
    }
}

} // namespace

bool TEnsembleTimer::Start(int32_t intervalMs) {
    Stop();
    const int32_t interval = std::max<int32_t>(1, intervalMs);
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(interval), &TimerProc);
    if (id == 0) {
        return false;
    }
    mId = id;
    mInterval = interval;
    Timers()[id] = this;
    return true;
}

void TEnsembleTimer::Stop() {
    if (mId == 0) {
        return;
    }
    KillTimer(nullptr, static_cast<UINT_PTR>(mId));
    Timers().erase(static_cast<UINT_PTR>(mId));
    mId = 0;
    mInterval = 0;
}
