// A bounded lock-free queue of short messages: any thread (the audio thread among them) pushes
// without waiting, one sender thread pops. Each slot carries a sequence number that tells whether
// it is free for the push of a lap or filled for the pop of that lap.
#pragma once

#include "KSATypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace QX::KSA {

class MidiOutRing {
public:
    static constexpr std::size_t kCapacity = 1024; // a power of two

    MidiOutRing() {
        for (std::size_t i = 0; i < kCapacity; ++i)
            mSlots[i].sequence.store(i, std::memory_order_relaxed);
    }

    // False when the ring is full (the message is dropped).
    bool push(const KSAShortMessage& message) {
        std::size_t pos = mTail.load(std::memory_order_relaxed);
        for (;;) {
            Slot& slot = mSlots[pos & (kCapacity - 1)];
            const std::size_t seq = slot.sequence.load(std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
            if (diff == 0) {
                if (mTail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    slot.message = message;
                    slot.sequence.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false;
            } else {
                pos = mTail.load(std::memory_order_relaxed);
            }
        }
    }

    // The one consumer: false when nothing is ready.
    bool pop(KSAShortMessage* message) {
        Slot& slot = mSlots[mHead & (kCapacity - 1)];
        if (slot.sequence.load(std::memory_order_acquire) != mHead + 1) return false;
        *message = slot.message;
        slot.sequence.store(mHead + kCapacity, std::memory_order_release);
        ++mHead;
        return true;
    }

private:
    struct Slot {
        std::atomic<std::size_t> sequence{0};
        KSAShortMessage message;
    };
    Slot mSlots[kCapacity];
    std::atomic<std::size_t> mTail{0};
    std::size_t mHead = 0;
};

} // namespace QX::KSA
