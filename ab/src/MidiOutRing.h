// MidiOutRing: a lock-free ring of short MIDI messages from one producer thread (the audio thread)
// to one consumer thread (the user-interface thread, which sends them to the driver).
#pragma once

#include <atomic>
#include <cstdint>

namespace QX::AB {

struct MidiOutMessage {
    std::int32_t length = 0;
    std::int32_t port = 0;
    std::uint8_t bytes[4] = {};
};

class MidiOutRing {
public:
    static constexpr std::uint32_t kCapacity = 1024; // a power of two

    // Producer: false when the ring is full (the message is dropped).
    bool push(const MidiOutMessage& message) {
        const std::uint32_t write = mWrite.load(std::memory_order_relaxed);
        if (write - mRead.load(std::memory_order_acquire) >= kCapacity) return false;
        mSlots[write & (kCapacity - 1)] = message;
        mWrite.store(write + 1, std::memory_order_release);
        return true;
    }
    // Consumer: false when the ring is empty.
    bool pop(MidiOutMessage& message) {
        const std::uint32_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire)) return false;
        message = mSlots[read & (kCapacity - 1)];
        mRead.store(read + 1, std::memory_order_release);
        return true;
    }

private:
    MidiOutMessage mSlots[kCapacity];
    std::atomic<std::uint32_t> mWrite{0};
    std::atomic<std::uint32_t> mRead{0};
};

} // namespace QX::AB
