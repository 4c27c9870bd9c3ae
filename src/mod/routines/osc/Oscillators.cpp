#include "Oscillators.h"

#include "TSModul.h"
#include "TableLookup.h"
#include "VoiceAccess.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// ---------------------------------------------------------------------------------------------
// Shared steps

// The output filter of the band-limited sawtooth and pulse: z = 1.2062726 y, output
// (z - 0.171 z_previous) A, unity gain at zero frequency; z is kept in `memory`.
inline float Emphasis(float& memory, float y, float a) {
    const float z = 1.2062726f * y;
    const float out = (z - 0.171f * memory) * a;
    memory = z;
    return out;
}

// Plain phase wrap of the sawtooth and pulse families: one addition or subtraction of 2.
inline float WrapPhase(float p) {
    if (p >= 1.0f) return p - 2.0f;
    if (p <= -1.0f) return p + 2.0f;
    return p;
}

// The sign bit of a float (the sync tests of the biased forms).
inline bool SignBit(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits >> 31) != 0;
}
inline bool IsPositiveZero(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits == 0;
}

// The sync of Tri Sync, Par Sync, Sine Sync and Impulse Sync: s = Snc minus the smallest normal
// float (so that 0.0 counts as not above zero); `memory` holds -s of the previous frame. Answers
// true on a rising edge and sets `frac` to the part of the frame after the crossing.
inline bool BiasedSyncEdge(float snc, float& memory, float& frac) {
    const float s = snc - 1.1754944e-38f;
    const float previous = memory;
    memory = -s;
    if (SignBit(s) || SignBit(previous) || IsPositiveZero(s)) return false;
    frac = s / (s + previous);
    return true;
}

// The plain sync of Saw Sync and Pulse Sync: previous <= 0 and current > 0.
inline bool PlainSyncEdge(float snc, float previous, float& frac) {
    if (!(previous <= 0.0f && snc > 0.0f)) return false;
    frac = snc / (snc - previous);
    return true;
}

// Slot numbers shared by most oscillators.
constexpr int kRate = 0; // increment per sample, or frequency in Hz
constexpr int kPhase = 1;
constexpr int kOut = 2;

// The increment of the FM and Sync forms whose slot 0 holds Hz: (Hz + F) x rate factor, and its
// magnitude. An increment of 1 or more in magnitude (or NaN) mutes the voice: Out and the filter
// state in `filterSlot` become 0 and the answer is false.
template <class V>
bool AudibleIncrement(const V& v, const TModuleMem& mem, int frequencyInput, int filterSlot, float& inc,
                      float& magnitude) {
    inc = (v[kRate] + v.In(frequencyInput)) * mem.mRateFactor;
    magnitude = std::fabs(inc);
    if (magnitude < 1.0f) return true;
    v[filterSlot] = 0.0f;
    v[kOut] = 0.0f;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sawtooth family

// 170 Sawtooth. Inputs: 0 A. Slots: 0 increment, 1 phase, 2 Out, 3 filter state.
struct Sawtooth {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float inc = v[kRate];
        const float p = WrapPhase(v[kPhase] + inc);
        v[kPhase] = p;
        const float y = p + WrapStepCorrection(p, inc);
        v[kOut] = Emphasis(v[3], y, v.In(0));
    }
};

// 171 Saw FM. Inputs: 0 F, 1 A. Slots as Sawtooth, slot 0 in Hz. An increment of 1 or more in
// magnitude (or NaN) mutes the voice and leaves the phase.
struct SawFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float d;
        if (!AudibleIncrement(v, mem, 0, 3, inc, d)) return;
        const float p = WrapPhase(v[kPhase] + inc);
        v[kPhase] = p;
        const float y = p + WrapStepCorrection(p, d);
        v[kOut] = Emphasis(v[3], y, v.In(1));
    }
};

// 172 Saw Sync. Inputs: 0 F, 1 A, 2 Snc, 3 sync phase. Slots: 0 Hz, 1 phase, 2 Out, 3 previous
// Snc, 4 filter state.
struct SawSync {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float d;
        if (!AudibleIncrement(v, mem, 0, 4, inc, d)) return;
        const float p = WrapPhase(v[kPhase] + inc);
        v[kPhase] = p;
        float y = p + WrapStepCorrection(p, d);
        const float snc = v.In(2);
        float frac;
        if (PlainSyncEdge(snc, v[3], frac)) {
            const float restart = LimitTo(inc * (frac - 0.5f) + v.In(3), -1.0f, 1.0f);
            v[kPhase] = restart;
            y = y + frac * (restart - y);
        }
        v[3] = snc;
        v[kOut] = Emphasis(v[4], y, v.In(1));
    }
};

// 173 Saw Pulse. Inputs: 0 A, 1 Slp. Slots: 0 increment, 1 phase (0 .. 2), 2 Out, 3 needle flag,
// 4 needle level.
struct SawPulse {
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[kPhase] + v[kRate];
        if (p > 2.0f) {
            p -= 2.0f;
            v[3] = 0.0f;
        }
        v[kPhase] = p;
        const float a = v.In(0);
        if (v[3] == 0.0f) {
            const float r = p * (1.0f + v.In(1)) - 2.0f;
            if (r > 0.0f) {
                v[4] = p * 0.5f;
                v[3] = 1.0f;
                v[kOut] = v[4] * a;
            } else {
                v[kOut] = (r + v[4]) * a;
            }
        } else {
            v[kOut] = v[4] * a;
        }
    }
};

// 174 Bi-Saw. Inputs: 0 A, 1 W. Slots: 0 increment, 1 phase, 2 Out.
struct BiSaw {
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[kPhase] + v[kRate];
        if (p > 1.0f) p -= 2.0f;
        v[kPhase] = p;
        const float r = p * (1.0f + v.In(1));
        v[kOut] = (r >= -1.0f && r <= 1.0f) ? r * v.In(0) : 0.0f;
    }
};

// ---------------------------------------------------------------------------------------------
// Triangle and parabola family

// The phase of Triangle and Parabol: -1 .. +1 per half period; the direction (slot 3) flips at
// each wrap and starts at 0, so the output is 0 until the first wrap.
template <class V> float TrianglePhase(const V& v) {
    float p = v[kPhase] + v[kRate];
    if (p > 1.0f) {
        p -= 2.0f;
        v[3] = v[3] > 0.0f ? -1.0f : 1.0f;
    }
    v[kPhase] = p;
    return p;
}

// 175 Triangle. Inputs: 0 A. Slots: 0 increment, 1 phase, 2 Out, 3 direction.
struct Triangle {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float p = TrianglePhase(v);
        v[kOut] = v[3] * p * v.In(0);
    }
};

// 179 Parabol. As Triangle; Out = (p^2 - 1) direction A.
struct Parabol {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float p = TrianglePhase(v);
        v[kOut] = (p * p - 1.0f) * v[3] * v.In(0);
    }
};

// The phase of Tri FM (bound 0) and Par FM (bound 1) after a wrap in either direction.
template <class V> float TriangleFMPhase(const V& v, TModuleMem& mem, float bound) {
    float p = v[kPhase] + (v[kRate] + v.In(0)) * mem.mRateFactor;
    if (p > 1.0f) {
        p -= 2.0f;
        if (p > bound) p = bound;
        v[3] = v[3] > 0.0f ? -1.0f : 1.0f;
    } else if (p < -1.0f) {
        p += 2.0f;
        if (p < -bound) p = -bound;
        v[3] = v[3] > 0.0f ? -1.0f : 1.0f;
    }
    v[kPhase] = p;
    return p;
}

// 176 Tri FM. Inputs: 0 F, 1 A. Slots as Triangle, slot 0 in Hz.
struct TriFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float p = TriangleFMPhase(v, mem, 0.0f);
        v[kOut] = v[3] * p * v.In(1);
    }
};

// 180 Par FM. As Tri FM, the phase after a wrap kept within -1 .. 1.
struct ParFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float p = TriangleFMPhase(v, mem, 1.0f);
        v[kOut] = (p * p - 1.0f) * v[3] * v.In(1);
    }
};

// 177 Tri Sync. Inputs: 0 F, 1 A, 2 Snc, 3 sync phase. Slots: 0 Hz, 1 phase (-2 .. +2), 2 Out,
// 3 sync memory.
struct TriSync {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float i = (v[kRate] + v.In(0)) * mem.mRateFactor;
        float p;
        if (i <= 0.0f) {
            i = LimitBelow(i, -2.0f);
            p = v[kPhase] + i;
            if (p < -2.0f) p += 4.0f;
        } else {
            i = LimitAbove(i, 2.0f);
            p = v[kPhase] + i;
            if (p > 2.0f) p -= 4.0f;
        }
        float frac;
        if (BiasedSyncEdge(v.In(2), v[3], frac)) p = LimitTo(2.0f * v.In(3) + i * frac, -1.0f, 3.0f) - 1.0f;
        v[kPhase] = p;
        v[kOut] = (p < 0.0f ? p + 1.0f : 1.0f - p) * v.In(1);
    }
};

// 181 Par Sync. As Tri Sync with an unlimited increment and the restart within -2 .. 2.
struct ParSync {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float i = (v[kRate] + v.In(0)) * mem.mRateFactor;
        float p = v[kPhase] + i;
        if (p > 2.0f) {
            p = LimitAbove(p - 4.0f, 2.0f);
        } else if (p < -2.0f) {
            p = LimitBelow(p + 4.0f, -2.0f);
        }
        float frac;
        if (BiasedSyncEdge(v.In(2), v[3], frac)) p = LimitTo(2.0f * v.In(3) + i * frac, -2.0f, 2.0f);
        v[kPhase] = p;
        v[kOut] = p * (p < 0.0f ? p + 2.0f : 2.0f - p) * v.In(1);
    }
};

// 178 Tri/Par Symm. Inputs: 0 A. Slots: 0 increment, 1 phase, 2 Tri, 3 Par, 4 breakpoint b,
// 5 slope 1/b, 6 slope 1/(b + 1), 7 W as received (the W and P event routines keep 4 to 7).
struct TriParSymm {
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[kPhase] + v[kRate];
        if (p > 1.0f) p -= 2.0f;
        v[kPhase] = p;
        const float b = v[4];
        const float a = v.In(0);
        float c;
        if (p >= 0.0f) {
            c = p < -b ? p * v[5] : (p - 1.0f) * v[6];
            v[2] = c * a;
            v[3] = c * a * (c + 2.0f);
        } else {
            c = p >= b ? p * v[5] : (p + 1.0f) * v[6];
            v[2] = c * a;
            v[3] = c * a * (2.0f - c);
        }
    }
};

// 182 Par PWM. Inputs: 0 A. Slots: 0 increment, 1 phase, 2 Out, 3 width w, 4 3/(w - 1),
// 5 3/(w + 1), 6 w(w + 2)/3, 7 w(w - 2)/3 (kept by the W event routine).
struct ParPWM {
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[kPhase] + v[kRate];
        if (p > 1.0f) p -= 2.0f;
        v[kPhase] = p;
        const float w = v[3];
        const float a = v.In(0);
        if (p <= w)
            v[kOut] = (p * (p + 1.0f - w) + v[7]) * a * v[5];
        else
            v[kOut] = (p * (p - 1.0f - w) + v[6]) * a * v[4];
    }
};

// ---------------------------------------------------------------------------------------------
// Sine family

// 183 Sine. Inputs: 0 A. Slots: 0 increment, 1 table phase (0 .. 256), 2 Out.
struct Sine {
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[kPhase] + v[kRate];
        if (p > 256.0f) p -= 256.0f;
        v[kPhase] = p;
        v[kOut] = SineTableAt(p) * v.In(0);
    }
};

// The phase of Sine FM and Sine Sync: the increment limited to half a period either way (NaN
// counts as the lower limit), one wrap in the direction of travel.
template <class V> float SineFMPhase(const V& v, TModuleMem& mem, float& inc) {
    float i = (v[kRate] + v.In(1)) * mem.mRateFactor;
    float p;
    if (i > 0.0f) {
        i = LimitAbove(i, 128.0f);
        p = v[kPhase] + i;
        if (p > 256.0f) p -= 256.0f;
    } else {
        i = LimitBelow(i, -128.0f);
        p = v[kPhase] + i;
        if (p < 0.0f) p += 256.0f;
    }
    inc = i;
    return p;
}

// 184 Sine FM. Inputs: 0 A, 1 F. Slots as Sine, slot 0 in Hz.
struct SineFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        const float p = SineFMPhase(v, mem, inc);
        v[kPhase] = p;
        v[kOut] = SineTableAt(p) * v.In(0);
    }
};

// 185 Sine Sync. Inputs: 0 A, 1 F, 2 Snc, 3 sync phase. Slots: 0 Hz, 1 phase, 2 Out, 3 sync
// memory.
struct SineSync {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float p = SineFMPhase(v, mem, inc);
        float frac;
        if (BiasedSyncEdge(v.In(2), v[3], frac)) {
            float u = inc * frac / 128.0f + v.In(3);
            if (u <= 0.0f)
                u = LimitBelow(u + 2.0f, 0.0f);
            else
                u = LimitAbove(u, 2.0f);
            p = 128.0f * u;
        }
        v[kPhase] = p;
        v[kOut] = SineTableAt(p) * v.In(0);
    }
};

// 186 Multi-Sine. Inputs: 0 A1, 1 F1, 2 A2, 3 F2, 4 A3, 5 F3, 6 A4, 7 F4. Slots: 0 increment,
// 1 phase, 2 sum, 3 to 6 the partials. Each partial reads the table at p times its ratio, the
// index taken by its low 8 bits.
struct MultiSine {
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[kPhase] + v[kRate];
        if (p >= 256.0f) p -= 256.0f;
        v[kPhase] = p;
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float x = p * v.In(2 * k + 1);
            const std::int32_t index = SineTableIndex(x) & 255;
            const float partial =
                ((x - RoundHalfEven(x)) * SineSlopeTable[index] + SineTable[index]) * v.In(2 * k);
            v[3 + k] = partial;
            sum = k == 0 ? partial : sum + partial;
        }
        v[kOut] = sum;
    }
};

// ---------------------------------------------------------------------------------------------
// Pulse family

// The naive pulse without its offset W: -1 before the rise at p = W, +1 after it.
inline float PulseLevel(float p, float w) {
    return p - w <= 0.0f ? -1.0f : 1.0f;
}

// 187 Pulse. Inputs: 0 A, 1 W. Slots: 0 increment, 1 phase, 2 Out, 3 filter state.
struct Pulse {
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float inc = v[kRate];
        const float p = WrapPhase(v[kPhase] + inc);
        v[kPhase] = p;
        const float w = LimitTo(v.In(1), -1.0f, 1.0f);
        const float naive = w + PulseLevel(p, w);
        const float y = naive + WrapStepCorrection(p, inc) + RiseStepCorrection(p - w, inc);
        v[kOut] = Emphasis(v[3], y, v.In(0));
    }
};

// 188 Pulse FM. Inputs: 0 A, 1 W, 2 F. Slots as Pulse, slot 0 in Hz. An increment of 1 or more in
// magnitude (or NaN) mutes the voice and resets its phase.
struct PulseFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float d;
        if (!AudibleIncrement(v, mem, 2, 3, inc, d)) {
            v[kPhase] = 0.0f;
            return;
        }
        const float p = WrapPhase(v[kPhase] + inc);
        v[kPhase] = p;
        const float w = LimitTo(v.In(1), -1.0f, 1.0f);
        const float naive = w + PulseLevel(p, w);
        const float y = naive + WrapStepCorrection(p, d) + RiseStepCorrection(p - w, d);
        v[kOut] = Emphasis(v[3], y, v.In(0));
    }
};

// 189 Pulse Sync. Inputs: 0 A, 1 W, 2 F, 3 Snc, 4 sync phase. Slots: 0 Hz, 1 phase, 2 Out,
// 3 previous Snc, 4 filter state. The mute leaves the phase and the previous Snc.
struct PulseSync {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float d;
        if (!AudibleIncrement(v, mem, 2, 4, inc, d)) return;
        const float p = WrapPhase(v[kPhase] + inc);
        v[kPhase] = p;
        const float w = LimitTo(v.In(1), -1.0f, 1.0f);
        float t = PulseLevel(p, w) + WrapStepCorrection(p, d) + RiseStepCorrection(p - w, d);
        const float snc = v.In(3);
        float frac;
        if (PlainSyncEdge(snc, v[3], frac)) {
            const float restart = LimitTo(inc * (frac - 0.5f) + v.In(4), -1.0f, 1.0f);
            v[kPhase] = restart;
            const float level = w <= restart ? 1.0f : -1.0f;
            t = t + frac * (level - t);
        }
        v[3] = snc;
        v[kOut] = Emphasis(v[4], w + t, v.In(0));
    }
};

// The FM phase of Pulse 1-ramp and Pulse 2-ramp: wrapped beyond +-1 by 2, then kept within +-1.
template <class V> float RampPulsePhase(const V& v, float inc) {
    float p = v[kPhase] + inc;
    if (p > 1.0f)
        p = LimitAbove(p - 2.0f, 1.0f);
    else if (p < -1.0f)
        p = LimitBelow(p + 2.0f, -1.0f);
    v[kPhase] = p;
    return p;
}

// 190 Pulse 1-ramp. Inputs: 0 F, 1 A, 2 W, 3 slope. Slots: 0 Hz, 1 phase, 2 Out.
struct Pulse1Ramp {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float p = RampPulsePhase(v, (v[kRate] + v.In(0)) * mem.mRateFactor);
        const float c = LimitTo((p + v.In(2)) * v.In(3), -1.0f, 1.0f);
        v[kOut] = c * v.In(1);
    }
};

// 191 Pulse 2-ramp. Inputs: 0 F, 1 A, 2 W, 3 rise, 4 fall. Slots: 0 Hz, 1 phase, 2 direction,
// 3 level, 4 Out.
struct Pulse2Ramp {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float inc = (v[kRate] + v.In(0)) * mem.mRateFactor;
        const float p = RampPulsePhase(v, inc);
        if (p > v.In(2)) {
            if (v[2] < 0.0f) {
                v[2] = 1.0f;
                v[3] = 1.0f;
            } else {
                v[3] = LimitBelow(v[3] - inc * v.In(4), -1.0f);
            }
        } else {
            if (v[2] > 0.0f) {
                v[2] = -1.0f;
                v[3] = -1.0f;
            } else {
                v[3] = LimitAbove(v[3] + inc * v.In(3), 1.0f);
            }
        }
        v[4] = v[3] * v.In(1);
    }
};

// 192 Bi-Pulse. Inputs: 0 A, 1 W. Slots: 0 increment, 1 phase, 2 Out.
struct BiPulse {
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[kPhase] + v[kRate];
        if (p > 1.0f) p -= 2.0f;
        v[kPhase] = p;
        const float a = v.In(0);
        const float w = v.In(1);
        if (p >= 0.0f)
            v[kOut] = p <= 1.0f - w ? a : 0.0f;
        else
            v[kOut] = p < w - 1.0f ? 0.0f : -a;
    }
};

// ---------------------------------------------------------------------------------------------
// Impulse family: an impulse of area 2 over two samples once per period and a base line that
// removes the mean; g = 0.0002 / rate factor (the sample rate / 10000) scales it.

// The impulse of a phase p already advanced by a positive increment a. `fm`: an increment above 1
// mutes the voice and resets the phase when the impulse is due.
inline float ImpulseShape(float& p, float a, float g, bool fm) {
    const float r = 1.0f - p;
    if (a < r) return -a * g;
    if (fm && a > 1.0f) {
        p = 0.0f;
        return 0.0f;
    }
    if (r > 0.0f) return (2.0f - a - 2.0f * r / a) * g;
    p -= 2.0f;
    return (2.0f - a + 2.0f * r / a) * g;
}

// Impulse FM and Impulse Sync after the phase advance: only the base line at negative increments
// (the phase reset to 0 once it has run a full period back).
inline float ImpulseFMShape(float& p, float inc, float g) {
    if (inc > 0.0f) return ImpulseShape(p, inc, g, true);
    if (-inc < p + 1.0f) return inc * g;
    p = 0.0f;
    return 0.0f;
}

// 193 Impulse. Inputs: 0 A. Slots: 0 increment, 1 phase, 2 Out.
struct Impulse {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float a = v[kRate];
        float p = v[kPhase] + a;
        const float g = 0.0002f / mem.mRateFactor * v.In(0);
        v[kOut] = ImpulseShape(p, a, g, false);
        v[kPhase] = p;
    }
};

// 194 Impulse FM. Inputs: 0 F, 1 A. Slots as Impulse, slot 0 in Hz.
struct ImpulseFM {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float inc = (v[kRate] + v.In(0)) * mem.mRateFactor;
        float p = v[kPhase] + inc;
        const float g = 0.0002f / mem.mRateFactor * v.In(1);
        v[kOut] = ImpulseFMShape(p, inc, g);
        v[kPhase] = p;
    }
};

// 195 Impulse Sync. Inputs: 0 F, 1 A, 2 Snc, 3 sync phase. Slots: 0 Hz, 1 phase, 2 Out, 3 sync
// memory. The sync moves the advanced phase before the impulse is shaped.
struct ImpulseSync {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float inc = (v[kRate] + v.In(0)) * mem.mRateFactor;
        float p = v[kPhase] + inc;
        float frac;
        if (BiasedSyncEdge(v.In(2), v[3], frac)) {
            const float l = inc * frac + v.In(3);
            if (l > 2.0f)
                p = -1.0f;
            else if (l > 0.0f)
                p = l - 1.0f;
            else if (l >= -2.0f)
                p = l + 1.0f;
            else
                p = 1.0f;
        }
        const float g = 0.0002f / mem.mRateFactor * v.In(1);
        v[kOut] = ImpulseFMShape(p, inc, g);
        v[kPhase] = p;
    }
};

// ---------------------------------------------------------------------------------------------
// Step and ramp pattern oscillators: the phase runs over N units per period, one unit per step.

// The step k (1 .. N) of a phase p in (k - 1, k]; 1 at or below 1, N above N - 1.
template <int N> int StepOfPhase(float p) {
    int k = 1;
    while (k < N && p > static_cast<float>(k))
        ++k;
    return k;
}

// 196, 198, 200, 202 N-Step. Inputs: 0 A, 1 .. N the step levels S1 .. SN. Slots: 0 Hz, 1 phase,
// 2 Out.
template <int N> struct NStep {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float p = v[kPhase] + v[kRate] * mem.mRateFactor;
        int k;
        if (p > static_cast<float>(N)) {
            p -= static_cast<float>(N);
            k = 1;
        } else {
            k = StepOfPhase<N>(p);
        }
        v[kPhase] = p;
        v[kOut] = v.In(0) * v.In(k);
    }
};

// 197, 199, 201, 203 N-Ramp. Inputs: 0 A. Slots: 0 Hz, 1 phase, 2 Out, 4 .. 3 + N the levels,
// 12 .. 11 + N the slopes into the next level (kept by the S event routines).
template <int N> struct NRamp {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float p = v[kPhase] + v[kRate] * mem.mRateFactor;
        const float a = v.In(0);
        if (p > static_cast<float>(N)) {
            p -= static_cast<float>(N);
            v[kOut] = (p * v[12] + v[4]) * a;
        } else {
            const int k = StepOfPhase<N>(p);
            v[kOut] = ((p - static_cast<float>(k - 1)) * v[11 + k] + v[3 + k]) * a;
        }
        v[kPhase] = p;
    }
};

// ---------------------------------------------------------------------------------------------
// Noise, Random, Geiger

// 204 Noise. Inputs: 0 A. Slots: 0 Out. One register step per voice and frame.
struct Noise {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const std::uint32_t s = NoiseRegisterStep(mem.mRandomState);
        mem.mRandomState = s;
        v[0] = (static_cast<float>(s & 1u) - 0.5f) * v.In(0);
    }
};

// 205 Random. Inputs: 0 A. Slots: 0 Hz, 1 phase, 2 held value, 3 Out. A new value from the
// register at every wrap of the phase.
struct Random {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float p = v[kRate] * mem.mRateFactor + v[kPhase];
        if (p > 1.0f) {
            p -= 2.0f;
            const std::uint32_t s = mem.mRandomState;
            const std::uint32_t x = (s >> 6) ^ (s >> 13) ^ s;
            mem.mRandomState = (s >> 1) | ((x & 1u) << 31);
            v[2] = static_cast<float>(x & 0xFFFFu) * 0.000030518f - 1.0f;
        }
        v[kPhase] = p;
        v[3] = v[2] * v.In(0);
    }
};

// 206 Geiger. No audio inputs. Slots: 0 frames to the next click (integer), 1 Clk (audio), 2 Out
// (the value of event output 0), 3 mean-interval scale 1 / ln(1 - p), 4 regularity Rnd.
struct Geiger {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const std::int32_t count = IntOf(v[0]);
        // Decremented without wrapping below the int32 range.
        const std::int32_t next = count > INT32_MIN ? count - 1 : count;
        if (next > 0) {
            SetInt(v[0], next);
            v[1] = 0.0f;
            return;
        }
        v[1] = 1.0f;
        v.Send(2, 0, 1.0f);
        std::uint32_t s = mem.mRandomState;
        for (int k = 0; k < 4; ++k)
            s = NoiseRegisterStep(s);
        mem.mRandomState = s;
        const float u = static_cast<float>((s & 0xFFFFu) + 1u) * 0.000015259f;
        const double rnd = v[4];
        const double interval =
            static_cast<double>(v[3]) * (std::log(static_cast<double>(u)) * (1.0 - rnd) - rnd);
        // At the lowest rates the interval exceeds the int32 range: it saturates rather than wrap
        // to a negative count, which would click on every frame.
        SetInt(v[0], SaturatingTrunc(interval + 0.5));
    }
};

// ---------------------------------------------------------------------------------------------

template <class K> constexpr TypeAudioRoutines Row(int type) {
    return {type, &MonoForm<K>, &PolyForm<K>};
}

} // namespace

float WrapStepCorrection(float p, float d) {
    if (p > 0.0f) {
        const float r = 1.0f - p;
        if (r < d) {
            const float t = r / d - 1.0f;
            return -(t * t);
        }
    } else {
        const float r = p + 1.0f;
        if (r < d) {
            const float t = r / d - 1.0f;
            return t * t;
        }
    }
    return 0.0f;
}

float RiseStepCorrection(float m, float d) {
    if (m < -1.0f)
        m += 2.0f;
    else if (m > 1.0f)
        m -= 2.0f;
    if (m > 0.0f) {
        if (m < d) {
            const float t = m / d - 1.0f;
            return -(t * t);
        }
    } else if (-m < d) {
        const float t = -m / d - 1.0f;
        return t * t;
    }
    return 0.0f;
}

const TypeAudioRoutines kOscillatorRoutines[] = {
    Row<Sawtooth>(170),   Row<SawFM>(171),       Row<SawSync>(172),  Row<SawPulse>(173),
    Row<BiSaw>(174),      Row<Triangle>(175),    Row<TriFM>(176),    Row<TriSync>(177),
    Row<TriParSymm>(178), Row<Parabol>(179),     Row<ParFM>(180),    Row<ParSync>(181),
    Row<ParPWM>(182),     Row<Sine>(183),        Row<SineFM>(184),   Row<SineSync>(185),
    Row<MultiSine>(186),  Row<Pulse>(187),       Row<PulseFM>(188),  Row<PulseSync>(189),
    Row<Pulse1Ramp>(190), Row<Pulse2Ramp>(191),  Row<BiPulse>(192),  Row<Impulse>(193),
    Row<ImpulseFM>(194),  Row<ImpulseSync>(195), Row<NStep<4>>(196), Row<NRamp<4>>(197),
    Row<NStep<5>>(198),   Row<NRamp<5>>(199),    Row<NStep<6>>(200), Row<NRamp<6>>(201),
    Row<NStep<8>>(202),   Row<NRamp<8>>(203),    Row<Noise>(204),    Row<Random>(205),
    Row<Geiger>(206),
};
const int kOscillatorRoutineCount = static_cast<int>(std::size(kOscillatorRoutines));

AudioRoutine MonoOscillatorRoutine(int typeId) {
    for (const TypeAudioRoutines& row : kOscillatorRoutines)
        if (row.type == typeId) return row.mono;
    return nullptr;
}

AudioRoutine PolyOscillatorRoutine(int typeId) {
    for (const TypeAudioRoutines& row : kOscillatorRoutines)
        if (row.type == typeId) return row.poly;
    return nullptr;
}

AudioRoutine PickMonoOscillator(const TSModul& module) {
    return MonoOscillatorRoutine(module.mType);
}

AudioRoutine PickPolyOscillator(const TSModul& module) {
    return PolyOscillatorRoutine(module.mType);
}
