// Time measurement with the system's high-resolution counter.
#pragma once

#include <cstdint>

namespace QX::GP {

class Timer {
public:
    void start() { startCount = getCount(); }
    void stop() { endCount = getCount(); }

    // The counter now, and its frequency in counts per second (its low 32 bits).
    static int64_t getCount();
    static uint32_t getFrequency();

    // Counts from one reading to another: only the low halves take part, so a span that crosses a
    // multiple of 2^32 still comes out right.
    static uint32_t diff(int64_t from, int64_t to) {
        return static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
    }
    static int64_t diff64(int64_t from, int64_t to) {
        return static_cast<int64_t>(static_cast<uint64_t>(to) - static_cast<uint64_t>(from));
    }

    int64_t startCount = 0;
    int64_t endCount = 0;
};

} // namespace QX::GP
