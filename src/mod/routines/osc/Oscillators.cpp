#include "Oscillators.h"

#include "FormRow.h"
#include "OscillatorKernels.h"
#include "OscillatorState.h"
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

// The increment of the FM and Sync forms whose rate slot holds Hz: (Hz + F) x rate factor, and its
// magnitude. An increment of 1 or more in magnitude (or NaN) mutes the voice: Out and the filter
// state in `filterSlot` become 0 and the answer is false.
template <class V>
bool AudibleIncrement(const V& v, const TModuleMem& mem, int frequencyInput, int filterSlot, float& inc,
                      float& magnitude) {
    inc = (v[PeriodicSlots::kRate] + v.In(frequencyInput)) * mem.mRateFactor;
    magnitude = std::fabs(inc);
    if (magnitude < 1.0f) return true;
    v[filterSlot] = 0.0f;
    v[PeriodicSlots::kOut] = 0.0f;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sawtooth family

// 170 Sawtooth. Inputs: 0 A. Rate: the increment.
struct Sawtooth {
    using S = EmphasisSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float inc = v[S::kRate];
        const float p = WrapPhase(v[S::kPhase] + inc);
        v[S::kPhase] = p;
        const float y = p + WrapStepCorrection(p, inc);
        v[S::kOut] = Emphasis(v[S::kEmphasis], y, v.In(0));
    }
};

// 171 Saw FM. Inputs: 0 F, 1 A. Rate in Hz. An increment of 1 or more in
// magnitude (or NaN) mutes the voice and leaves the phase.
struct SawFM {
    using S = EmphasisSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float d;
        if (!AudibleIncrement(v, mem, 0, S::kEmphasis, inc, d)) return;
        const float p = WrapPhase(v[S::kPhase] + inc);
        v[S::kPhase] = p;
        const float y = p + WrapStepCorrection(p, d);
        v[S::kOut] = Emphasis(v[S::kEmphasis], y, v.In(1));
    }
};

// 172 Saw Sync. Inputs: 0 F, 1 A, 2 Snc, 3 sync phase. Rate in Hz.
struct SawSync {
    using S = PlainSyncSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float d;
        if (!AudibleIncrement(v, mem, 0, S::kEmphasis, inc, d)) return;
        const float p = WrapPhase(v[S::kPhase] + inc);
        v[S::kPhase] = p;
        float y = p + WrapStepCorrection(p, d);
        const float snc = v.In(2);
        float frac;
        if (PlainSyncEdge(snc, v[S::kPreviousSync], frac)) {
            const float restart = LimitTo(inc * (frac - 0.5f) + v.In(3), -1.0f, 1.0f);
            v[S::kPhase] = restart;
            y = y + frac * (restart - y);
        }
        v[S::kPreviousSync] = snc;
        v[S::kOut] = Emphasis(v[S::kEmphasis], y, v.In(1));
    }
};

// 173 Saw Pulse. Inputs: 0 A, 1 Slp. Rate: the increment; the phase runs over 0 .. 2.
struct SawPulse {
    using S = SawPulseSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[S::kPhase] + v[S::kRate];
        if (p > 2.0f) {
            p -= 2.0f;
            v[S::kHoldFlag] = 0.0f;
        }
        v[S::kPhase] = p;
        const float a = v.In(0);
        if (v[S::kHoldFlag] == 0.0f) {
            const float r = p * (1.0f + v.In(1)) - 2.0f;
            if (r > 0.0f) {
                v[S::kHoldLevel] = p * 0.5f;
                v[S::kHoldFlag] = 1.0f;
                v[S::kOut] = v[S::kHoldLevel] * a;
            } else {
                v[S::kOut] = (r + v[S::kHoldLevel]) * a;
            }
        } else {
            v[S::kOut] = v[S::kHoldLevel] * a;
        }
    }
};

// 174 Bi-Saw. Inputs: 0 A, 1 W. Rate: the increment.
struct BiSaw {
    using S = PeriodicSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[S::kPhase] + v[S::kRate];
        if (p > 1.0f) p -= 2.0f;
        v[S::kPhase] = p;
        const float r = p * (1.0f + v.In(1));
        v[S::kOut] = (r >= -1.0f && r <= 1.0f) ? r * v.In(0) : 0.0f;
    }
};

// ---------------------------------------------------------------------------------------------
// Triangle and parabola family

// The phase of Triangle and Parabol: -1 .. +1 per half period; the direction flips at
// each wrap and starts at 0, so the output is 0 until the first wrap.
template <class V> float TrianglePhase(const V& v) {
    float p = v[DirectionSlots::kPhase] + v[DirectionSlots::kRate];
    if (p > 1.0f) {
        p -= 2.0f;
        v[DirectionSlots::kDirection] = v[DirectionSlots::kDirection] > 0.0f ? -1.0f : 1.0f;
    }
    v[DirectionSlots::kPhase] = p;
    return p;
}

// 175 Triangle. Inputs: 0 A. Rate: the increment.
struct Triangle {
    using S = DirectionSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float p = TrianglePhase(v);
        v[S::kOut] = v[S::kDirection] * p * v.In(0);
    }
};

// 179 Parabol. As Triangle; Out = (p^2 - 1) direction A.
struct Parabol {
    using S = DirectionSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float p = TrianglePhase(v);
        v[S::kOut] = (p * p - 1.0f) * v[S::kDirection] * v.In(0);
    }
};

// The phase of Tri FM (bound 0) and Par FM (bound 1) after a wrap in either direction.
template <class V> float TriangleFMPhase(const V& v, TModuleMem& mem, float bound) {
    float p = v[DirectionSlots::kPhase] + (v[DirectionSlots::kRate] + v.In(0)) * mem.mRateFactor;
    if (p > 1.0f) {
        p -= 2.0f;
        if (p > bound) p = bound;
        v[DirectionSlots::kDirection] = v[DirectionSlots::kDirection] > 0.0f ? -1.0f : 1.0f;
    } else if (p < -1.0f) {
        p += 2.0f;
        if (p < -bound) p = -bound;
        v[DirectionSlots::kDirection] = v[DirectionSlots::kDirection] > 0.0f ? -1.0f : 1.0f;
    }
    v[DirectionSlots::kPhase] = p;
    return p;
}

// 176 Tri FM. Inputs: 0 F, 1 A. Rate in Hz.
struct TriFM {
    using S = DirectionSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float p = TriangleFMPhase(v, mem, 0.0f);
        v[S::kOut] = v[S::kDirection] * p * v.In(1);
    }
};

// 180 Par FM. As Tri FM, the phase after a wrap kept within -1 .. 1.
struct ParFM {
    using S = DirectionSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float p = TriangleFMPhase(v, mem, 1.0f);
        v[S::kOut] = (p * p - 1.0f) * v[S::kDirection] * v.In(1);
    }
};

// 177 Tri Sync. Inputs: 0 F, 1 A, 2 Snc, 3 sync phase. Rate in Hz; the phase runs over -2 .. +2.
struct TriSync {
    using S = BiasedSyncSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float i = (v[S::kRate] + v.In(0)) * mem.mRateFactor;
        float p;
        if (i <= 0.0f) {
            i = LimitBelow(i, -2.0f);
            p = v[S::kPhase] + i;
            if (p < -2.0f) p += 4.0f;
        } else {
            i = LimitAbove(i, 2.0f);
            p = v[S::kPhase] + i;
            if (p > 2.0f) p -= 4.0f;
        }
        float frac;
        if (BiasedSyncEdge(v.In(2), v[S::kSyncMemory], frac))
            p = LimitTo(2.0f * v.In(3) + i * frac, -1.0f, 3.0f) - 1.0f;
        v[S::kPhase] = p;
        v[S::kOut] = (p < 0.0f ? p + 1.0f : 1.0f - p) * v.In(1);
    }
};

// 181 Par Sync. As Tri Sync with an unlimited increment and the restart within -2 .. 2.
struct ParSync {
    using S = BiasedSyncSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float i = (v[S::kRate] + v.In(0)) * mem.mRateFactor;
        float p = v[S::kPhase] + i;
        if (p > 2.0f) {
            p = LimitAbove(p - 4.0f, 2.0f);
        } else if (p < -2.0f) {
            p = LimitBelow(p + 4.0f, -2.0f);
        }
        float frac;
        if (BiasedSyncEdge(v.In(2), v[S::kSyncMemory], frac))
            p = LimitTo(2.0f * v.In(3) + i * frac, -2.0f, 2.0f);
        v[S::kPhase] = p;
        v[S::kOut] = p * (p < 0.0f ? p + 2.0f : 2.0f - p) * v.In(1);
    }
};

// 178 Tri/Par Symm. Inputs: 0 A. Rate: the increment; the breakpoint and its slopes are kept by the
// W and P event routines.
struct TriParSymm {
    using S = TriParSymmSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[S::kPhase] + v[S::kRate];
        if (p > 1.0f) p -= 2.0f;
        v[S::kPhase] = p;
        const float b = v[S::kBreakpoint];
        const float a = v.In(0);
        float c;
        if (p >= 0.0f) {
            c = p < -b ? p * v[S::kBreakpointSlope] : (p - 1.0f) * v[S::kOuterSlope];
            v[S::kTri] = c * a;
            v[S::kPar] = c * a * (c + 2.0f);
        } else {
            c = p >= b ? p * v[S::kBreakpointSlope] : (p + 1.0f) * v[S::kOuterSlope];
            v[S::kTri] = c * a;
            v[S::kPar] = c * a * (2.0f - c);
        }
    }
};

// 182 Par PWM. Inputs: 0 A. Rate: the increment; the width terms are kept by the W event routine.
struct ParPWM {
    using S = ParPwmSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[S::kPhase] + v[S::kRate];
        if (p > 1.0f) p -= 2.0f;
        v[S::kPhase] = p;
        const float w = v[S::kWidth];
        const float a = v.In(0);
        if (p <= w)
            v[S::kOut] = (p * (p + 1.0f - w) + v[S::kLowerOffset]) * a * v[S::kLowerScale];
        else
            v[S::kOut] = (p * (p - 1.0f - w) + v[S::kUpperOffset]) * a * v[S::kUpperScale];
    }
};

// ---------------------------------------------------------------------------------------------
// Sine family

// 183 Sine. Inputs: 0 A. Rate: the increment; the phase is a table position (0 .. 256).
struct Sine {
    using S = PeriodicSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[S::kPhase] + v[S::kRate];
        if (p > 256.0f) p -= 256.0f;
        v[S::kPhase] = p;
        v[S::kOut] = SineTableAt(p) * v.In(0);
    }
};

// The phase of Sine FM and Sine Sync: the increment limited to half a period either way (NaN
// counts as the lower limit), one wrap in the direction of travel.
template <class V> float SineFMPhase(const V& v, TModuleMem& mem, float& inc) {
    float i = (v[PhaseSlots::kRate] + v.In(1)) * mem.mRateFactor;
    float p;
    if (i > 0.0f) {
        i = LimitAbove(i, 128.0f);
        p = v[PhaseSlots::kPhase] + i;
        if (p > 256.0f) p -= 256.0f;
    } else {
        i = LimitBelow(i, -128.0f);
        p = v[PhaseSlots::kPhase] + i;
        if (p < 0.0f) p += 256.0f;
    }
    inc = i;
    return p;
}

// 184 Sine FM. Inputs: 0 A, 1 F. Rate in Hz.
struct SineFM {
    using S = PeriodicSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        const float p = SineFMPhase(v, mem, inc);
        v[S::kPhase] = p;
        v[S::kOut] = SineTableAt(p) * v.In(0);
    }
};

// 185 Sine Sync. Inputs: 0 A, 1 F, 2 Snc, 3 sync phase. Rate in Hz.
struct SineSync {
    using S = BiasedSyncSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float p = SineFMPhase(v, mem, inc);
        float frac;
        if (BiasedSyncEdge(v.In(2), v[S::kSyncMemory], frac)) {
            float u = inc * frac / 128.0f + v.In(3);
            if (u <= 0.0f)
                u = LimitBelow(u + 2.0f, 0.0f);
            else
                u = LimitAbove(u, 2.0f);
            p = 128.0f * u;
        }
        v[S::kPhase] = p;
        v[S::kOut] = SineTableAt(p) * v.In(0);
    }
};

// 186 Multi-Sine. Inputs: 0 A1, 1 F1, 2 A2, 3 F2, 4 A3, 5 F3, 6 A4, 7 F4. Rate: the increment;
// Out is the sum of the partials. Each partial reads the table at p times its ratio, the
// index taken by its low 8 bits.
struct MultiSine {
    using S = MultiSineSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[S::kPhase] + v[S::kRate];
        if (p >= 256.0f) p -= 256.0f;
        v[S::kPhase] = p;
        float sum = 0.0f;
        for (int k = 0; k < S::kPartialCount; ++k) {
            const float x = p * v.In(2 * k + 1);
            const std::int32_t index = SineTableIndex(x) & 255;
            const float partial =
                ((x - RoundHalfEven(x)) * SineSlopeTable[index] + SineTable[index]) * v.In(2 * k);
            v[S::kPartial1 + k] = partial;
            sum = k == 0 ? partial : sum + partial;
        }
        v[S::kOut] = sum;
    }
};

// ---------------------------------------------------------------------------------------------
// Pulse family

// The naive pulse without its offset W: -1 before the rise at p = W, +1 after it.
inline float PulseLevel(float p, float w) {
    return p - w <= 0.0f ? -1.0f : 1.0f;
}

// 187 Pulse. Inputs: 0 A, 1 W. Rate: the increment.
struct Pulse {
    using S = EmphasisSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        const float inc = v[S::kRate];
        const float p = WrapPhase(v[S::kPhase] + inc);
        v[S::kPhase] = p;
        const float w = LimitTo(v.In(1), -1.0f, 1.0f);
        const float naive = w + PulseLevel(p, w);
        const float y = naive + WrapStepCorrection(p, inc) + RiseStepCorrection(p - w, inc);
        v[S::kOut] = Emphasis(v[S::kEmphasis], y, v.In(0));
    }
};

// 188 Pulse FM. Inputs: 0 A, 1 W, 2 F. Rate in Hz. An increment of 1 or more in
// magnitude (or NaN) mutes the voice and resets its phase.
struct PulseFM {
    using S = EmphasisSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float d;
        if (!AudibleIncrement(v, mem, 2, S::kEmphasis, inc, d)) {
            v[S::kPhase] = 0.0f;
            return;
        }
        const float p = WrapPhase(v[S::kPhase] + inc);
        v[S::kPhase] = p;
        const float w = LimitTo(v.In(1), -1.0f, 1.0f);
        const float naive = w + PulseLevel(p, w);
        const float y = naive + WrapStepCorrection(p, d) + RiseStepCorrection(p - w, d);
        v[S::kOut] = Emphasis(v[S::kEmphasis], y, v.In(0));
    }
};

// 189 Pulse Sync. Inputs: 0 A, 1 W, 2 F, 3 Snc, 4 sync phase. Rate in Hz. The mute leaves the phase and the
// previous Snc.
struct PulseSync {
    using S = PlainSyncSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float inc;
        float d;
        if (!AudibleIncrement(v, mem, 2, S::kEmphasis, inc, d)) return;
        const float p = WrapPhase(v[S::kPhase] + inc);
        v[S::kPhase] = p;
        const float w = LimitTo(v.In(1), -1.0f, 1.0f);
        float t = PulseLevel(p, w) + WrapStepCorrection(p, d) + RiseStepCorrection(p - w, d);
        const float snc = v.In(3);
        float frac;
        if (PlainSyncEdge(snc, v[S::kPreviousSync], frac)) {
            const float restart = LimitTo(inc * (frac - 0.5f) + v.In(4), -1.0f, 1.0f);
            v[S::kPhase] = restart;
            const float level = w <= restart ? 1.0f : -1.0f;
            t = t + frac * (level - t);
        }
        v[S::kPreviousSync] = snc;
        v[S::kOut] = Emphasis(v[S::kEmphasis], w + t, v.In(0));
    }
};

// The FM phase of Pulse 1-ramp and Pulse 2-ramp: wrapped beyond +-1 by 2, then kept within +-1.
template <class V> float RampPulsePhase(const V& v, float inc) {
    float p = v[PhaseSlots::kPhase] + inc;
    if (p > 1.0f)
        p = LimitAbove(p - 2.0f, 1.0f);
    else if (p < -1.0f)
        p = LimitBelow(p + 2.0f, -1.0f);
    v[PhaseSlots::kPhase] = p;
    return p;
}

// 190 Pulse 1-ramp. Inputs: 0 F, 1 A, 2 W, 3 slope. Rate in Hz.
struct Pulse1Ramp {
    using S = PeriodicSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float p = RampPulsePhase(v, (v[S::kRate] + v.In(0)) * mem.mRateFactor);
        const float c = LimitTo((p + v.In(2)) * v.In(3), -1.0f, 1.0f);
        v[S::kOut] = c * v.In(1);
    }
};

// 191 Pulse 2-ramp. Inputs: 0 F, 1 A, 2 W, 3 rise, 4 fall. Rate in Hz.
struct Pulse2Ramp {
    using S = Pulse2RampSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float inc = (v[S::kRate] + v.In(0)) * mem.mRateFactor;
        const float p = RampPulsePhase(v, inc);
        if (p > v.In(2)) {
            if (v[S::kDirection] < 0.0f) {
                v[S::kDirection] = 1.0f;
                v[S::kLevel] = 1.0f;
            } else {
                v[S::kLevel] = LimitBelow(v[S::kLevel] - inc * v.In(4), -1.0f);
            }
        } else {
            if (v[S::kDirection] > 0.0f) {
                v[S::kDirection] = -1.0f;
                v[S::kLevel] = -1.0f;
            } else {
                v[S::kLevel] = LimitAbove(v[S::kLevel] + inc * v.In(3), 1.0f);
            }
        }
        v[S::kOut] = v[S::kLevel] * v.In(1);
    }
};

// 192 Bi-Pulse. Inputs: 0 A, 1 W. Rate: the increment.
struct BiPulse {
    using S = PeriodicSlots;
    template <class V> static void Step(const V& v, TModuleMem&) {
        float p = v[S::kPhase] + v[S::kRate];
        if (p > 1.0f) p -= 2.0f;
        v[S::kPhase] = p;
        const float a = v.In(0);
        const float w = v.In(1);
        if (p >= 0.0f)
            v[S::kOut] = p <= 1.0f - w ? a : 0.0f;
        else
            v[S::kOut] = p < w - 1.0f ? 0.0f : -a;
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

// 193 Impulse. Inputs: 0 A. Rate: the increment.
struct Impulse {
    using S = PeriodicSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float a = v[S::kRate];
        float p = v[S::kPhase] + a;
        const float g = 0.0002f / mem.mRateFactor * v.In(0);
        v[S::kOut] = ImpulseShape(p, a, g, false);
        v[S::kPhase] = p;
    }
};

// 194 Impulse FM. Inputs: 0 F, 1 A. Rate in Hz.
struct ImpulseFM {
    using S = PeriodicSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float inc = (v[S::kRate] + v.In(0)) * mem.mRateFactor;
        float p = v[S::kPhase] + inc;
        const float g = 0.0002f / mem.mRateFactor * v.In(1);
        v[S::kOut] = ImpulseFMShape(p, inc, g);
        v[S::kPhase] = p;
    }
};

// 195 Impulse Sync. Inputs: 0 F, 1 A, 2 Snc, 3 sync phase. Rate in Hz. The sync moves the advanced phase
// before the impulse is shaped.
struct ImpulseSync {
    using S = BiasedSyncSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const float inc = (v[S::kRate] + v.In(0)) * mem.mRateFactor;
        float p = v[S::kPhase] + inc;
        float frac;
        if (BiasedSyncEdge(v.In(2), v[S::kSyncMemory], frac)) {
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
        v[S::kOut] = ImpulseFMShape(p, inc, g);
        v[S::kPhase] = p;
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

// 196, 198, 200, 202 N-Step. Inputs: 0 A, 1 .. N the step levels S1 .. SN. Rate in Hz.
template <int N> struct NStep {
    using S = PeriodicSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float p = v[S::kPhase] + v[S::kRate] * mem.mRateFactor;
        int k;
        if (p > static_cast<float>(N)) {
            p -= static_cast<float>(N);
            k = 1;
        } else {
            k = StepOfPhase<N>(p);
        }
        v[S::kPhase] = p;
        v[S::kOut] = v.In(0) * v.In(k);
    }
};

// 197, 199, 201, 203 N-Ramp. Inputs: 0 A. Rate in Hz; the levels and the slopes into the next
// level are kept by the S event routines.
template <int N> struct NRamp {
    using S = NRampSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float p = v[S::kPhase] + v[S::kRate] * mem.mRateFactor;
        const float a = v.In(0);
        if (p > static_cast<float>(N)) {
            p -= static_cast<float>(N);
            v[S::kOut] = (p * v[RampSlopeSlot(1)] + v[RampLevelSlot(1)]) * a;
        } else {
            const int k = StepOfPhase<N>(p);
            v[S::kOut] = ((p - static_cast<float>(k - 1)) * v[RampSlopeSlot(k)] + v[RampLevelSlot(k)]) * a;
        }
        v[S::kPhase] = p;
    }
};

// ---------------------------------------------------------------------------------------------
// Noise, Random, Geiger

// 204 Noise. Inputs: 0 A. One register step per voice and frame.
struct Noise {
    using S = NoiseSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const std::uint32_t s = NoiseRegisterStep(mem.mRandomState);
        mem.mRandomState = s;
        v[S::kOut] = (static_cast<float>(s & 1u) - 0.5f) * v.In(0);
    }
};

// 205 Random. Inputs: 0 A. Rate in Hz. A new value from the
// register at every wrap of the phase.
struct Random {
    using S = RandomSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        float p = v[S::kRate] * mem.mRateFactor + v[S::kPhase];
        if (p > 1.0f) {
            p -= 2.0f;
            v[S::kHeld] = RandomRegisterDraw(mem.mRandomState);
        }
        v[S::kPhase] = p;
        v[S::kOut] = v[S::kHeld] * v.In(0);
    }
};

// 206 Geiger. No audio inputs. Each click sets Clk for one frame and sends 1 on event output 0.
struct Geiger {
    using S = GeigerSlots;
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        const std::int32_t count = GeigerSlots::Countdown::Get(v);
        // Decremented without wrapping below the int32 range.
        const std::int32_t next = count > INT32_MIN ? count - 1 : count;
        if (next > 0) {
            GeigerSlots::Countdown::Set(v, next);
            v[S::kClk] = 0.0f;
            return;
        }
        v[S::kClk] = 1.0f;
        v.Send(S::kOut, 0, 1.0f);
        std::uint32_t s = mem.mRandomState;
        for (int k = 0; k < 4; ++k)
            s = NoiseRegisterStep(s);
        mem.mRandomState = s;
        const float u = static_cast<float>((s & 0xFFFFu) + 1u) * 0.000015259f;
        const double rnd = v[S::kRegularity];
        const double interval = static_cast<double>(v[S::kIntervalScale]) *
                                (std::log(static_cast<double>(u)) * (1.0 - rnd) - rnd);
        // At the lowest rates the interval exceeds the int32 range: it saturates rather than wrap
        // to a negative count, which would click on every frame.
        GeigerSlots::Countdown::Set(v, SaturatingTrunc(interval + 0.5));
    }
};

// ---------------------------------------------------------------------------------------------

} // namespace

// The types that run as vector kernels too.
template <> inline constexpr KernelPick kKernelOf<Sawtooth> = &PickSawtoothKernel;
template <> inline constexpr KernelPick kKernelOf<SawFM> = &PickSawFMKernel;
template <> inline constexpr KernelPick kKernelOf<SawSync> = &PickSawSyncKernel;
template <> inline constexpr KernelPick kKernelOf<SawPulse> = &PickSawPulseKernel;
template <> inline constexpr KernelPick kKernelOf<BiSaw> = &PickBiSawKernel;
template <> inline constexpr KernelPick kKernelOf<Triangle> = &PickTriangleKernel;
template <> inline constexpr KernelPick kKernelOf<TriFM> = &PickTriFMKernel;
template <> inline constexpr KernelPick kKernelOf<TriSync> = &PickTriSyncKernel;
template <> inline constexpr KernelPick kKernelOf<TriParSymm> = &PickTriParSymmKernel;
template <> inline constexpr KernelPick kKernelOf<Parabol> = &PickParabolKernel;
template <> inline constexpr KernelPick kKernelOf<ParFM> = &PickParFMKernel;
template <> inline constexpr KernelPick kKernelOf<ParSync> = &PickParSyncKernel;
template <> inline constexpr KernelPick kKernelOf<ParPWM> = &PickParPWMKernel;
template <> inline constexpr KernelPick kKernelOf<Sine> = &PickSineKernel;
template <> inline constexpr KernelPick kKernelOf<SineFM> = &PickSineFMKernel;
template <> inline constexpr KernelPick kKernelOf<SineSync> = &PickSineSyncKernel;
template <> inline constexpr KernelPick kKernelOf<MultiSine> = &PickMultiSineKernel;
template <> inline constexpr KernelPick kKernelOf<Pulse> = &PickPulseKernel;
template <> inline constexpr KernelPick kKernelOf<PulseFM> = &PickPulseFMKernel;
template <> inline constexpr KernelPick kKernelOf<PulseSync> = &PickPulseSyncKernel;
template <> inline constexpr KernelPick kKernelOf<Pulse1Ramp> = &PickPulse1RampKernel;
template <> inline constexpr KernelPick kKernelOf<Pulse2Ramp> = &PickPulse2RampKernel;
template <> inline constexpr KernelPick kKernelOf<BiPulse> = &PickBiPulseKernel;
template <> inline constexpr KernelPick kKernelOf<Noise> = &PickNoiseKernel;
template <> inline constexpr KernelPick kKernelOf<Random> = &PickRandomKernel;

namespace {

constexpr TypeRoutines kOscillatorTypeRows[] = {
    FormRow<Sawtooth>(MT_Sawtooth),     FormRow<SawFM>(MT_SawFM),
    FormRow<SawSync>(MT_SawSync),       FormRow<SawPulse>(MT_SawPulse),
    FormRow<BiSaw>(MT_BiSaw),           FormRow<Triangle>(MT_Triangle),
    FormRow<TriFM>(MT_TriFM),           FormRow<TriSync>(MT_TriSync),
    FormRow<TriParSymm>(MT_TriParSymm), FormRow<Parabol>(MT_Parabol),
    FormRow<ParFM>(MT_ParFM),           FormRow<ParSync>(MT_ParSync),
    FormRow<ParPWM>(MT_ParPWM),         FormRow<Sine>(MT_Sine),
    FormRow<SineFM>(MT_SineFM),         FormRow<SineSync>(MT_SineSync),
    FormRow<MultiSine>(MT_MultiSine),   FormRow<Pulse>(MT_Pulse),
    FormRow<PulseFM>(MT_PulseFM),       FormRow<PulseSync>(MT_PulseSync),
    FormRow<Pulse1Ramp>(MT_Pulse1Ramp), FormRow<Pulse2Ramp>(MT_Pulse2Ramp),
    FormRow<BiPulse>(MT_BiPulse),       FormRow<Impulse>(MT_Impulse),
    FormRow<ImpulseFM>(MT_ImpulseFM),   FormRow<ImpulseSync>(MT_ImpulseSync),
    FormRow<NStep<4>>(MT_Step4),        FormRow<NRamp<4>>(MT_Ramp4),
    FormRow<NStep<5>>(MT_Step5),        FormRow<NRamp<5>>(MT_Ramp5),
    FormRow<NStep<6>>(MT_Step6),        FormRow<NRamp<6>>(MT_Ramp6),
    FormRow<NStep<8>>(MT_Step8),        FormRow<NRamp<8>>(MT_Ramp8),
    FormRow<Noise>(MT_Noise),           FormRow<Random>(MT_Random),
    FormRow<Geiger>(MT_Geiger),
};

} // namespace

float WrapStepCorrection(float p, float d) {
    // The distance to the wrap, 1 - p before it and p + 1 after it, is 1 - |p| on both sides (the
    // same rounding): voices at different pitches cross between the sides at different frames, and
    // no jump on the side is taken but in the few frames next to the wrap.
    const float r = 1.0f - std::fabs(p);
    if (r < d) {
        const float t = r / d - 1.0f;
        const float q = t * t;
        return p > 0.0f ? -q : q;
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

std::span<const TypeRoutines> OscillatorTypeRows() {
    return kOscillatorTypeRows;
}
