// TEnsembleTimer: the periodic timer that drives the ensemble's work on the UI thread. While it
// runs, its callback is called on the thread that started it, every interval milliseconds, from
// that thread's message loop.
//
// The program's form uses a thread timer of the window system (its ticks arrive through the
// thread's message queue, so the callback never runs beside other UI work). The host build has no
// message loop: its form only records the state, and tests call the ensemble's tick directly.
#pragma once

#include <cstdint>

class TEnsembleTimer {
public:
    using Callback = void (*)(void* context);

    TEnsembleTimer(Callback callback, void* context) : mCallback(callback), mContext(context) {}
    TEnsembleTimer(const TEnsembleTimer&) = delete;
    TEnsembleTimer& operator=(const TEnsembleTimer&) = delete;
    // Stops the timer.
    ~TEnsembleTimer() { Stop(); }

    // Starts (or restarts) the timer with the interval (at least 1 ms). Answers whether it runs.
    bool Start(int32_t intervalMs);
    // Stops it; nothing when it does not run.
    void Stop();
    bool IsRunning() const { return mId != 0; }
    int32_t GetInterval() const { return mInterval; }

    // Runs the callback once (what the window system does at every tick).
    void Tick() const {
        if (mCallback != nullptr) {
            mCallback(mContext);
        }
    }

private:
    Callback mCallback;
    void* mContext;
    uintptr_t mId = 0;
    int32_t mInterval = 0;
};
