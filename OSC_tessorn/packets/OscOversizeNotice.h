// The notice of an OSC packet refused because it does not fit in its send slot. The sending
// thread (the audio thread) notes the first refusal without allocating or locking; the user
// interface thread shows it once through the message sink.
#pragma once

#include <atomic>
#include <cstddef>

// String-table message: "$1" the address, "$2" the slot's size in bytes.
inline constexpr unsigned kOscPacketTooLargeMessage = 20720;

class OscOversizeNotice {
public:
    // The first call keeps the address (cut to 127 characters) and the slot's size; later calls
    // do nothing. One sending thread.
    void note(const char* address, std::size_t slotSize);
    // When a refusal was noted and not yet shown: shows the message once and answers true.
    bool showPending();
    bool noted() const { return mState.load(std::memory_order_acquire) != kNone; }

private:
    enum State : int { kNone = 0, kNoted = 1, kShown = 2 };
    std::atomic<int> mState{kNone};
    char mAddress[128] = {};
    std::size_t mSlotSize = 0;
};
