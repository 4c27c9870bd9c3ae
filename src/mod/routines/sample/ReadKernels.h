// The interpolation kernels that the sample and delay readers share: the four-point curve through
// x0 .. x3, evaluated between x1 and x2 at fraction f.
#pragma once

inline float Hermite4(float x0, float x1, float x2, float x3, float f) {
    const float c1 = 0.5f * (x2 - x0);
    const float c3 = 0.5f * ((x3 - x0) + 3.0f * (x1 - x2));
    const float c2 = x0 - x1 + c1 - c3;
    return x1 + f * (c1 + f * (c2 + f * c3));
}

// Frames d[0] .. d[3] read by quality q: frame 0; linear from frame 0 toward frame 1; the four-point
// curve between frames 1 and 2.
template <int Q> float ReadFrames(const float* d, float f) {
    if constexpr (Q == 0) {
        return d[0];
    } else if constexpr (Q == 1) {
        return d[0] + (d[1] - d[0]) * f;
    } else {
        return Hermite4(d[0], d[1], d[2], d[3], f);
    }
}
