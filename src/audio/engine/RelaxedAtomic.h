// A value that two threads read and write without ordering: each read and write is one whole
// access (no torn values, no data race), and nothing else is synchronised through it. The clock,
// tempo and level fields of the audio controller are such values.
#pragma once

#include <atomic>

template <class T> class RelaxedAtomic {
public:
    constexpr RelaxedAtomic() noexcept : mValue(T{}) {}
    constexpr RelaxedAtomic(T value) noexcept : mValue(value) {}
    RelaxedAtomic(const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

    operator T() const noexcept { return mValue.load(std::memory_order_relaxed); }
    T Get() const noexcept { return mValue.load(std::memory_order_relaxed); }
    RelaxedAtomic& operator=(T value) noexcept {
        mValue.store(value, std::memory_order_relaxed);
        return *this;
    }

private:
    std::atomic<T> mValue;
};
