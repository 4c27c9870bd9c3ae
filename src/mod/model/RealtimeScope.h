// Marks the code that runs where nothing may allocate, lock or open a window: the audio thread's
// MIDI dispatch and processing. Operations that would (naming a snapshot, changing a route, a
// store into a new bank) leave their work under it to the ensemble's timer on the UI thread.
#pragma once

class TRealtimeScope {
public:
    TRealtimeScope() { ++Depth(); }
    ~TRealtimeScope() { --Depth(); }
    TRealtimeScope(const TRealtimeScope&) = delete;
    TRealtimeScope& operator=(const TRealtimeScope&) = delete;

    // Whether the calling thread runs inside such a scope.
    static bool Active() { return Depth() > 0; }

private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
};
