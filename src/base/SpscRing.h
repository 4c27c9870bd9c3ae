// A bounded lock-free ring of fixed records from one producer thread (often the audio thread) to one
// consumer thread: the producer fills a free slot in place or drops the record when the ring is
// full; the consumer takes the records in order. Nothing allocates, locks or waits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

template <class T, std::uint32_t N> class SpscRing {
    static_assert(N > 0 && (N & (N - 1)) == 0, "the capacity is a power of two");

public:
    // Producer: fill(slot) writes the record into the slot; false (nothing called) when full.
    template <class Fill> bool Push(Fill&& fill) {
        const std::uint32_t write = mWrite.load(std::memory_order_relaxed);
        if (write - mRead.load(std::memory_order_acquire) >= N) return false;
        fill(mSlots[write & (N - 1)]);
        mWrite.store(write + 1, std::memory_order_release);
        return true;
    }
    // Consumer: use(record) for every record pushed so far, in order, each slot freed after its
    // use; answers how many were taken.
    template <class Use> std::int32_t Drain(Use&& use) {
        std::int32_t taken = 0;
        std::uint32_t read = mRead.load(std::memory_order_relaxed);
        while (read != mWrite.load(std::memory_order_acquire)) {
            use(static_cast<const T&>(mSlots[read & (N - 1)]));
            ++taken;
            mRead.store(++read, std::memory_order_release);
        }
        return taken;
    }

private:
    std::array<T, N> mSlots{};
    std::atomic<std::uint32_t> mRead{0};
    std::atomic<std::uint32_t> mWrite{0};
};
