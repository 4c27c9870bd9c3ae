// Reading helpers of the map stream: every short read or failed stream ends in the map reader's
// message "Sample-Map is corrupt.".
#pragma once

#include "TInOut.h"

#include <cstdint>
#include <stdexcept>

const char* SampleMapCorruptText();

namespace mapstream {

[[noreturn]] inline void ThrowCorrupt() {
    throw std::logic_error(SampleMapCorruptText());
}

inline int32_t ReadInt(TInOut& in) {
    int32_t value = 0;
    in.ReadInts(&value, 1);
    if (in.IsFailed()) ThrowCorrupt();
    return value;
}

// Skips n bytes of a chunk extension by reading them (the stream may have no seek).
inline void SkipBytes(TInOut& in, int64_t n) {
    char scrap[256];
    while (n > 0) {
        const int32_t piece = static_cast<int32_t>(n < 256 ? n : 256);
        if (in.Read(scrap, piece) != piece) ThrowCorrupt();
        n -= piece;
    }
}

} // namespace mapstream
