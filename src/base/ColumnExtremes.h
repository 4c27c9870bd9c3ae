// The reduction of a waveform to pixel columns that the waveform displays share: the smallest and
// the largest value that each column reads. The caller says how many values a column reads and
// where they come from, and takes each column's pair.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// For each column c of the first width ones: reads count(c) values through read(c, r), r from 0,
// and hands (minimum, maximum) to store(c, minimum, maximum). A value that is not finite counts as
// 0; a column that reads nothing gets (+infinity, -infinity), a pair whose minimum lies above its
// maximum.
template <class Count, class Read, class Store>
void ReduceColumnExtremes(int32_t width, Count count, Read read, Store store) {
    for (int32_t col = 0; col < width; ++col) {
        float lo = std::numeric_limits<float>::infinity();
        float hi = -std::numeric_limits<float>::infinity();
        const int64_t reads = count(col);
        for (int64_t r = 0; r < reads; ++r) {
            float value = read(col, r);
            if (!std::isfinite(value)) value = 0.0f;
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
        store(col, lo, hi);
    }
}
