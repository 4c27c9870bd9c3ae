// CQTime: the processor's cycle counter measured against the system's millisecond clock.
//
// The audio controller measures its load in cycle-counter ticks; the object keeps how many ticks
// make one millisecond. SleepWrap is the short wait used while polling.
#pragma once

#include <cstdint>

class CQTime {
public:
    // Calibrates at once (takes a little more than 100 milliseconds).
    CQTime();
    virtual ~CQTime();

    // Measures the ticks per millisecond over a little more than 100 milliseconds, stores them in
    // the object and in out (when not null) and answers them. Raises the process's priority for the
    // measurement; meant for start-up, on the UI thread.
    int64_t Calibrate(int64_t* out);
    // Ticks per millisecond of the last calibration (1 before the first one).
    int64_t TicksPerMs() const { return ticksPerMs_; }

    // The processor's cycle counter.
    static uint64_t ReadTSC();

private:
    // The system's millisecond clock (wraps around like a 32-bit counter).
    static uint32_t MilliClock();
    // The priorities in force before the measurement.
    struct SavedPriority {
        int processClass = 0;
        int threadPriority = 0;
    };
    // Raises the process and the calling thread to the highest priority and yields the rest of the
    // time slice; false when the thread's priority could not be read (nothing was changed then).
    static bool RaisePriority(SavedPriority* saved);
    // Puts back the thread's priority and the process's priority class.
    static void RestorePriority(const SavedPriority& saved);

    int64_t ticksPerMs_ = 1;
};

// Sleeps the given number of milliseconds (10 when none is given; 0 yields the time slice).
void SleepWrap(int milliseconds = 10);
