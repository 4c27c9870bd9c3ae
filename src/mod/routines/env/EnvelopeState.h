// The per-voice value slots of the envelopes (module types 262 to 279), one layout per kind: the
// audio routines (Envelopes.cpp), the event routines of the gate, time and level inputs
// (EnvelopeEvents.cpp) and the type table's port records all name a slot from here. Slot s is
// value s of a one-voice memory, or voice v of array s of a memory of several voices.
//
// Slots that hold a 32-bit integer in the float's place (stages, countdowns, flags, hold lengths)
// are read and written only through their IntWord accessor.
#pragma once

#include "VoiceAccess.h" // IntWord

#include <cstdint>

// The event output (connection list) of H's Out and of the ramp envelopes' St.
inline constexpr int kEnvelopeEventList = 0;

// ---------------------------------------------------------------------------------------------
// Trigger envelopes (inputs: 0 Trig, 1 A)

// 262 H.
namespace HoldEnvSlot {
enum : int {
    kOut = 0,         // the output, also the value of event output 0
    kCountdown = 1,   // frames left of the hold (integer)
    kTriggerHigh = 3, // Trig was above 0 on the last frame (integer)
    kHoldLength,      // hold length in frames (integer)
    kHoldFrames,      // the same length as a float
    kCount,           // slots the hold-time routine needs
};
using Countdown = IntWord<kCountdown>;
using TriggerHigh = IntWord<kTriggerHigh>;
using HoldLength = IntWord<kHoldLength>;
} // namespace HoldEnvSlot

// 263 HR.
namespace HoldReleaseEnvSlot {
enum : int {
    kOut = 0,
    kCountdown,   // frames left of the hold (integer)
    kRelease,     // release factor
    kLevel,       // the curve before scaling by A
    kHoldLength,  // hold length in frames (integer)
    kHoldFrames,  // the same length as a float
    kTriggerHigh, // (integer)
    kCount,
};
using Countdown = IntWord<kCountdown>;
using TriggerHigh = IntWord<kTriggerHigh>;
using HoldLength = IntWord<kHoldLength>;
} // namespace HoldReleaseEnvSlot

// 264 D.
namespace DecayEnvSlot {
enum : int {
    kOut = 0,
    kDecay,       // decay factor
    kTriggerHigh, // (integer)
    kLevel,
    kCount,
};
using TriggerHigh = IntWord<kTriggerHigh>;
} // namespace DecayEnvSlot

// 269 AD.
namespace AttackDecayEnvSlot {
enum : int {
    kOut = 0,
    kDecay,         // decay factor
    kTriggerHigh,   // (integer)
    kAttackStep,    // attack increment per frame
    kAttackRunning, // (integer)
    kLevel,
    kCount,
};
using TriggerHigh = IntWord<kTriggerHigh>;
using AttackRunning = IntWord<kAttackRunning>;
} // namespace AttackDecayEnvSlot

// ---------------------------------------------------------------------------------------------
// Gated stage envelopes (265 to 268, 270 to 276): the slots every one of them has.

namespace StageEnvSlot {
enum : int {
    kOut = 0,         // the output level, read by the gate routines as the present level
    kDecay,           // decay factor (the second decay's in the break-point types)
    kRelease,         // release factor
    kAttackStep,      // attack rate per frame
    kSustain,         // sustain fraction S
    kSustainLevel,    // S times the peak
    kPeak,            // the level the attack heads for
    kAttackIncrement, // attack rate times the peak
    kDecayDistance,   // distance of the decay above the sustain level
    kStage,           // the stage (integer, see below)
    kCount,
};
using Stage = IntWord<kStage>;
} // namespace StageEnvSlot

// Stage numbers of the gated envelopes.
inline constexpr int kStageRelease = 0; // release, or idle after it
inline constexpr int kStageDecay = 1;   // decay (the linear first decay in the break-point types)
inline constexpr int kStageDecay2 = 2;  // second decay of the break-point types
inline constexpr int kStageAttack = 3;  // attack (any other non-zero stage attacks too, see the source)
inline constexpr int kStageHold = 4;    // hold of AHDSR and AHDBDR

// DR, DSR, AR, ADR, ADSR (265, 266, 270 to 272): the running segment as the gate and the decay,
// release and sustain routines set it.
namespace GateEnvSlot {
enum : int {
    kSegmentOrigin = StageEnvSlot::kCount, // the level where the gate found the envelope
    kSegmentLevel,                         // the level (ADSR: distance) the segment starts from
    kSegmentFactor,                        // the factor of the segment
    kSegmentTarget,                        // the level it heads for
    kCount,
};
} // namespace GateEnvSlot

// DBDR, DBDSR, ADBDR, ADBDSR, AHDBDR (267, 268, 273, 274, 276): the linear first decay.
namespace BreakEnvSlot {
enum : int {
    kBreakLevel = StageEnvSlot::kCount, // B times the peak
    kDecay1Increment,                   // per frame, negative
    kDecay1Step,                        // the rate D1 per frame
    kBreakpoint,                        // B
    kCount,
};
} // namespace BreakEnvSlot

// The hold of AHDSR and AHDBDR: two integer words from slot `First`.
template <int First> struct HoldEnvSlots {
    enum : int {
        kHoldLength = First, // in frames (integer)
        kHoldCount,          // frames left (integer)
        kCount,
    };
    using HoldLength = IntWord<kHoldLength>;
    using HoldCount = IntWord<kHoldCount>;
};
using HoldSustainEnvSlot = HoldEnvSlots<StageEnvSlot::kCount>; // AHDSR (275)
using HoldBreakEnvSlot = HoldEnvSlots<BreakEnvSlot::kCount>;   // AHDBDR (276), after the break point

// ---------------------------------------------------------------------------------------------
// Ramp envelopes 4-Ramp, 5-Ramp, 6-Ramp (277 to 279, N = 4, 5, 6).

namespace RampEnvSlot {
enum : int {
    kStage = 0,   // a float, also the value of event output 0: 1 .. N-1 the ramps, N sustain,
                  // -1 release, 0 finished
    kOut,         // the level
    kIncrement,   // per frame
    kTarget,      // of the running ramp
    kPeak,        // the gate value
    kReleaseStep, // release rate TR per frame
    kFirstTime,   // the rate of ramp 1; ramp j's rate and level follow in pairs
};
// The rate (increment per frame per unit of level change) of ramp j = 1 .. N-1.
constexpr int Time(int j) {
    return kFirstTime + 2 * (j - 1);
}
// The level of ramp j relative to the peak; the last one is the sustain level LS.
constexpr int Level(int j) {
    return Time(j) + 1;
}
// Slots of an envelope of N - 1 ramps.
constexpr int Count(int n) {
    return Level(n - 1) + 1;
}
// In the level routines: no previous or next level.
inline constexpr int kNoLevel = 0;
} // namespace RampEnvSlot

// ---------------------------------------------------------------------------------------------
// The layout as the module types fix it.

static_assert(HoldEnvSlot::kOut == 0 && HoldEnvSlot::kCountdown == 1 && HoldEnvSlot::kTriggerHigh == 3 &&
              HoldEnvSlot::kHoldLength == 4 && HoldEnvSlot::kHoldFrames == 5 && HoldEnvSlot::kCount == 6);
static_assert(HoldReleaseEnvSlot::kCountdown == 1 && HoldReleaseEnvSlot::kRelease == 2 &&
              HoldReleaseEnvSlot::kLevel == 3 && HoldReleaseEnvSlot::kHoldLength == 4 &&
              HoldReleaseEnvSlot::kHoldFrames == 5 && HoldReleaseEnvSlot::kTriggerHigh == 6);
static_assert(DecayEnvSlot::kDecay == 1 && DecayEnvSlot::kTriggerHigh == 2 && DecayEnvSlot::kLevel == 3);
static_assert(AttackDecayEnvSlot::kDecay == 1 && AttackDecayEnvSlot::kTriggerHigh == 2 &&
              AttackDecayEnvSlot::kAttackStep == 3 && AttackDecayEnvSlot::kAttackRunning == 4 &&
              AttackDecayEnvSlot::kLevel == 5);
static_assert(StageEnvSlot::kOut == 0 && StageEnvSlot::kDecay == 1 && StageEnvSlot::kRelease == 2 &&
              StageEnvSlot::kAttackStep == 3 && StageEnvSlot::kSustain == 4 &&
              StageEnvSlot::kSustainLevel == 5 && StageEnvSlot::kPeak == 6 &&
              StageEnvSlot::kAttackIncrement == 7 && StageEnvSlot::kDecayDistance == 8 &&
              StageEnvSlot::kStage == 9);
static_assert(GateEnvSlot::kSegmentOrigin == 10 && GateEnvSlot::kSegmentLevel == 11 &&
              GateEnvSlot::kSegmentFactor == 12 && GateEnvSlot::kSegmentTarget == 13 &&
              GateEnvSlot::kCount == 14);
static_assert(BreakEnvSlot::kBreakLevel == 10 && BreakEnvSlot::kDecay1Increment == 11 &&
              BreakEnvSlot::kDecay1Step == 12 && BreakEnvSlot::kBreakpoint == 13 &&
              BreakEnvSlot::kCount == 14);
static_assert(HoldSustainEnvSlot::kHoldLength == 10 && HoldSustainEnvSlot::kHoldCount == 11 &&
              HoldSustainEnvSlot::kCount == 12);
static_assert(HoldBreakEnvSlot::kHoldLength == 14 && HoldBreakEnvSlot::kHoldCount == 15 &&
              HoldBreakEnvSlot::kCount == 16);
static_assert(RampEnvSlot::kStage == 0 && RampEnvSlot::kOut == 1 && RampEnvSlot::kIncrement == 2 &&
              RampEnvSlot::kTarget == 3 && RampEnvSlot::kPeak == 4 && RampEnvSlot::kReleaseStep == 5 &&
              RampEnvSlot::Time(1) == 6 && RampEnvSlot::Level(1) == 7 && RampEnvSlot::Time(5) == 14 &&
              RampEnvSlot::Level(5) == 15);
static_assert(RampEnvSlot::Count(4) == 12 && RampEnvSlot::Count(5) == 14 && RampEnvSlot::Count(6) == 16);

// Routines shared between layouts write the same slot in each: the hold time (H, HR), the attack
// time (AD and the stage envelopes), the decay time (D, AD and the stage envelopes), the release
// time (HR and the stage envelopes).
static_assert(int{HoldReleaseEnvSlot::kHoldLength} == HoldEnvSlot::kHoldLength &&
              int{HoldReleaseEnvSlot::kHoldFrames} == HoldEnvSlot::kHoldFrames);
static_assert(int{AttackDecayEnvSlot::kAttackStep} == StageEnvSlot::kAttackStep);
static_assert(int{DecayEnvSlot::kDecay} == StageEnvSlot::kDecay &&
              int{AttackDecayEnvSlot::kDecay} == StageEnvSlot::kDecay);
static_assert(int{HoldReleaseEnvSlot::kRelease} == StageEnvSlot::kRelease);
