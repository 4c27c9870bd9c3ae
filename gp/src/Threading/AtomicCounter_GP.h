// A 32-bit counter changed with interlocked operations from any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace QX::GP {

class AtomicCounter {
public:
    explicit AtomicCounter(std::int32_t value = 0) : mValue(value) {}

    std::int32_t value() const { return mValue.load(); }
    void set(std::int32_t value) { mValue.store(value); }
    // Each answers the value after the change (wrapping like the atomic operation itself).
    std::int32_t increment() { return add(1); }
    std::int32_t decrement() { return add(-1); }
    std::int32_t add(std::int32_t delta) { return wrap(mValue.fetch_add(delta), delta); }
    // Answers the value before the exchange.
    std::int32_t exchange(std::int32_t value) { return mValue.exchange(value); }

private:
    static std::int32_t wrap(std::int32_t value, std::int32_t delta) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                         static_cast<std::uint32_t>(delta));
    }

    std::atomic<std::int32_t> mValue;
};

static_assert(sizeof(AtomicCounter) == sizeof(std::int32_t), "one 32-bit integer");

} // namespace QX::GP
