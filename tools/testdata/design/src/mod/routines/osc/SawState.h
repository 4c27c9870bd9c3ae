#pragma once
struct SawSlot {
    enum : int { kPhase = 0 };
};
// A state header may spell the layout out: v[0] is the phase.
inline float Phase(const float* v) {
    return v[0];
}
