// The per-voice value slots of the oscillators (module types 170 to 206), one layout per group of
// types. The audio routines (Oscillators.cpp), the event routines of their parameter inputs
// (OscillatorEvents.cpp) and the port records of the module type table (an audio output names the
// slot that holds it) all read the slot numbers from here.
//
// Each layout is a struct holding an unscoped enum, so that a slot is written
// `v[EmphasisSlots::kEmphasis]` and converts to the slot index itself; layouts that extend the
// common ones of the periodic oscillators derive from PhaseSlots or PeriodicSlots and add their own slots.
#pragma once

#include "VoiceAccess.h"

#include <cstdint>

// Every periodic oscillator: slot 0 holds what the pitch event routine stores (the phase increment
// per sample, or the frequency in Hz; the audio routine never writes it), slot 1 the phase.
struct PhaseSlots {
    enum : int { kRate = 0, kPhase = 1 };
};

// Most periodic oscillators: Out follows the phase.
struct PeriodicSlots : PhaseSlots {
    enum : int { kOut = 2 };
};

// Sawtooth, Saw FM, Pulse, Pulse FM: the band-limited output filter's memory.
struct EmphasisSlots : PeriodicSlots {
    enum : int { kEmphasis = 3 };
};

// Saw Sync, Pulse Sync: Snc of the previous frame (the plain edge test), then the filter memory.
struct PlainSyncSlots : PeriodicSlots {
    enum : int { kPreviousSync = 3, kEmphasis = 4 };
};

// Saw Pulse: a float flag (0 or 1) set once the ramp has reached its flat level in this cycle, and
// that level.
struct SawPulseSlots : PeriodicSlots {
    enum : int { kHoldFlag = 3, kHoldLevel = 4 };
};

// Triangle, Tri FM, Parabol, Par FM: the direction (+1, -1, or 0 before the first wrap).
struct DirectionSlots : PeriodicSlots {
    enum : int { kDirection = 3 };
};

// Tri Sync, Par Sync, Sine Sync, Impulse Sync: minus the biased Snc of the previous frame.
struct BiasedSyncSlots : PeriodicSlots {
    enum : int { kSyncMemory = 3 };
};

// Tri/Par Symm: two outputs, the breakpoint b with its two slopes 1/b and 1/(b + 1), and W as
// received (the W and P event routines keep slots 4 to 7).
struct TriParSymmSlots : PhaseSlots {
    enum : int {
        kTri = 2,
        kPar = 3,
        kBreakpoint = 4,
        kBreakpointSlope = 5, // 1 / b
        kOuterSlope = 6,      // 1 / (b + 1)
        kSymmetry = 7,
        kCount = 8
    };
};

// Par PWM: the width w and the scales and offsets of the arc at or below w (3/(w + 1), w(w - 2)/3)
// and of the arc above it (3/(w - 1), w(w + 2)/3), kept by the W event routine.
struct ParPwmSlots : PeriodicSlots {
    enum : int {
        kWidth = 3,
        kUpperScale = 4,
        kLowerScale = 5,
        kUpperOffset = 6,
        kLowerOffset = 7,
        kCount = 8
    };
};

// Multi-Sine: Out is the sum of the four partials S1 .. S4, each an output of its own.
struct MultiSineSlots : PeriodicSlots {
    enum : int { kPartial1 = 3, kPartialCount = 4 };
};

// Pulse 2-ramp: the ramp direction, the level, then Out.
struct Pulse2RampSlots : PhaseSlots {
    enum : int { kDirection = 2, kLevel = 3, kOut = 4 };
};

// N-Ramp: the levels L1 .. LN and the slopes D1 .. DN into the next level (kept by the S event
// routines); slot 3 is unused.
struct NRampSlots : PeriodicSlots {
    enum : int { kLevel1 = 4, kSlope1 = 12, kMaxSteps = 8 };
};
// The slot of level Lk and of slope Dk, k = 1 .. N.
constexpr int RampLevelSlot(int k) {
    return NRampSlots::kLevel1 + k - 1;
}
constexpr int RampSlopeSlot(int k) {
    return NRampSlots::kSlope1 + k - 1;
}

// Noise: its output only.
struct NoiseSlots {
    enum : int { kOut = 0 };
};

// Random: the value held from the last wrap, then Out.
struct RandomSlots : PhaseSlots {
    enum : int { kHeld = 2, kOut = 3 };
};

// Geiger: the frames to the next click (a 32-bit integer in the float's place), the audio output
// Clk, the value of the event output, the mean-interval scale 1 / ln(1 - p) and the regularity.
struct GeigerSlots {
    enum : int { kCountdown = 0, kClk = 1, kOut = 2, kIntervalScale = 3, kRegularity = 4, kCount = 5 };
    using Countdown = IntWord<kCountdown>; // frames to the next click, as the integer it is
};

// The layouts as the module definitions give them, slot by slot.
static_assert(PhaseSlots::kRate == 0 && PhaseSlots::kPhase == 1 && PeriodicSlots::kOut == 2);
static_assert(EmphasisSlots::kEmphasis == 3);
static_assert(PlainSyncSlots::kPreviousSync == 3 && PlainSyncSlots::kEmphasis == 4);
static_assert(SawPulseSlots::kHoldFlag == 3 && SawPulseSlots::kHoldLevel == 4);
static_assert(DirectionSlots::kDirection == 3);
static_assert(BiasedSyncSlots::kSyncMemory == 3);
static_assert(TriParSymmSlots::kTri == 2 && TriParSymmSlots::kPar == 3 && TriParSymmSlots::kBreakpoint == 4 &&
              TriParSymmSlots::kBreakpointSlope == 5 && TriParSymmSlots::kOuterSlope == 6 &&
              TriParSymmSlots::kSymmetry == 7);
static_assert(ParPwmSlots::kWidth == 3 && ParPwmSlots::kUpperScale == 4 && ParPwmSlots::kLowerScale == 5 &&
              ParPwmSlots::kUpperOffset == 6 && ParPwmSlots::kLowerOffset == 7);
static_assert(MultiSineSlots::kPartial1 == 3 &&
              MultiSineSlots::kPartial1 + MultiSineSlots::kPartialCount == 7);
static_assert(Pulse2RampSlots::kDirection == 2 && Pulse2RampSlots::kLevel == 3 && Pulse2RampSlots::kOut == 4);
static_assert(RampLevelSlot(1) == 4 && RampLevelSlot(8) == 11 && RampSlopeSlot(1) == 12 &&
              RampSlopeSlot(8) == 19);
static_assert(NoiseSlots::kOut == 0);
static_assert(RandomSlots::kHeld == 2 && RandomSlots::kOut == 3);
static_assert(GeigerSlots::kCountdown == 0 && GeigerSlots::kClk == 1 && GeigerSlots::kOut == 2 &&
              GeigerSlots::kIntervalScale == 3 && GeigerSlots::kRegularity == 4);
static_assert(sizeof(std::int32_t) == sizeof(float), "the countdown takes a float slot's place");
