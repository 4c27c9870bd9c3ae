// The millisecond clock, priorities and sleeping of the cycle clock on Windows.
#include "CQTime.h"

#include <windows.h>
#include <mmsystem.h>

uint32_t CQTime::MilliClock() {
    return timeGetTime();
}

bool CQTime::RaisePriority(SavedPriority* saved) {
    HANDLE thread = GetCurrentThread();
    const int priority = GetThreadPriority(thread);
    if (priority == THREAD_PRIORITY_ERROR_RETURN) return false;
    saved->threadPriority = priority;
    saved->processClass = static_cast<int>(GetPriorityClass(GetCurrentProcess()));
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    Sleep(0);
    return true;
}

void CQTime::RestorePriority(const SavedPriority& saved) {
    SetThreadPriority(GetCurrentThread(), saved.threadPriority);
    // Back to the class the process had before; the normal class when that could not be read.
    const DWORD priorityClass =
        saved.processClass != 0 ? static_cast<DWORD>(saved.processClass) : NORMAL_PRIORITY_CLASS;
    SetPriorityClass(GetCurrentProcess(), priorityClass);
}

void SleepWrap(int milliseconds) {
    Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}
