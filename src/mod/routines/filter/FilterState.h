// The per-voice value slots of the filters and equalisers (module types 300 to 321), one layout
// per kind: the audio routines (Filters.cpp), the event routines of the P, Res and B inputs
// (FilterEvents.cpp) and the type table's port records all name a slot from here. Slot s is value
// s of a one-voice memory, or voice v of array s of a memory of several voices. Every slot is a
// float. Names: f frequency coefficient, Hz the base frequency of the FM forms (F is added at the
// audio rate), d damping, k resonance gain, g boost gain minus 1, fmax the largest coefficient.
#pragma once

// 300 HP/LP 1-Pole (f), 301 HP/LP 1-Pole FM (Hz).
namespace OnePoleSlot {
enum : int {
    kCutoff = 0, // f (300) or Hz (301)
    kHighPass,   // output
    kLowPass,    // output and state
    kCount,
};
} // namespace OnePoleSlot

// 302 Allpass 1-Pole.
namespace AllpassSlot {
enum : int {
    kCutoff = 0, // f
    kState,      // the integrator
    kOut,
    kCount,
};
} // namespace AllpassSlot

// The two-pole state-variable filters and their four-pole cascades: 303 Multi 2-Pole, 305
// Multi/Notch 2-Pole, 307 Multi/LP 4-Pole, 309 Multi/HP 4-Pole (table coefficients), and their FM
// forms 304, 306, 308, 310 (Hz and fmax). The first stage's outputs are also its state.
namespace MultiSlot {
enum : int {
    kCutoff = 0,        // f; Hz in the FM forms
    kHighPass,          // first stage
    kBandPass,          // first stage, state
    kLowPass,           // first stage, state
    kDamping,           // d; k in the notch forms
    kMaxCoefficient,    // fmax (FM forms)
    kFrequencyCell = 5, // table forms: the frequency step's whole part (a float) ..
    kFrequencyFraction, // .. and its fraction
    kResonanceCell,     // the resonance step's whole part (a float) ..
    kResonanceFraction, // .. and its fraction
    kTableCount,        // slots the table routines need
    kNotch = 9,         // 305
    kSecondStage = 9,   // 307, 309: the second stage's HP, BP, LP in three slots from here
};
inline constexpr int kNotchFM = 6;       // 306
inline constexpr int kSecondStageFM = 6; // 308, 310
inline constexpr int kFMCount = kMaxCoefficient + 1;
} // namespace MultiSlot

// 311 Lyndrel-7: two stages with a saturating feedback.
namespace Lyndrel7Slot {
enum : int {
    kBandPass1 = 0,
    kLowPass1,
    kCutoff,   // Hz
    kLimit1,   // limit of the first coefficient
    kDamping1, // d1
    kBandPass2,
    kOut,        // lp2
    kLimit2 = 8, // limit of the second coefficient
    kResonance2, // k2
    kFeedback,   // for the next frame
    kCount,
};
} // namespace Lyndrel7Slot

// Ladder filters 312 and 313.
namespace LadderSlot {
enum : int {
    kStageState = 0, // the four stage states from here
    kFeedback = 4,   // for the next frame
    kOut,            // the fourth stage
    kPreviousIn = 7, // In of the previous frame (double-rate routines)
    kCutoff,         // coefficient, without F
    kResonance,      // resonance gain r
    kStage1Out,      // the first, second and third stage's output
    kStage2Out,
    kStage3Out,
    kCount,
};
} // namespace LadderSlot

// 314 Peak EQ (table coefficients like MultiSlot) and 315 Peak EQ FM.
namespace PeakSlot {
enum : int {
    kCutoff = 0, // f; Hz in the FM form
    kBandPass,
    kLowPass,
    kGain,           // g
    kResonance,      // k
    kMaxCoefficient, // fmax (315)
    kOutFM,          // 315
    kOut = 9,        // 314
};
} // namespace PeakSlot

// 316 High Shelf EQ and 317 High Shelf EQ FM.
namespace HighShelfSlot {
enum : int {
    kCutoff = 0, // Hz
    kGain,       // g
    kLowPass,
    kOut,
    kHzFactor, // from Hz to the coefficient
    kLimit,    // of the coefficient
    kStep,     // the coefficient (316): Hz times the factor, at most the limit
    kCount,
};
} // namespace HighShelfSlot

// 318 Low Shelf EQ and 319 Low Shelf EQ FM.
namespace LowShelfSlot {
enum : int {
    kCutoff = 0, // Hz
    kLowPass,
    kOut,
    kGain, // g
    kHzFactor,
    kLimit,
    kStep,
    kCount,
};
} // namespace LowShelfSlot

// 320 Differentiator.
namespace DifferentiatorSlot {
enum : int {
    kPreviousIn = 0,
    kOut,
};
} // namespace DifferentiatorSlot

// 321 Integrator.
namespace IntegratorSlot {
enum : int {
    kOut = 0, // the running sum
};
} // namespace IntegratorSlot

// ---------------------------------------------------------------------------------------------
// The layout as the module types fix it.

static_assert(OnePoleSlot::kCutoff == 0 && OnePoleSlot::kHighPass == 1 && OnePoleSlot::kLowPass == 2);
static_assert(AllpassSlot::kCutoff == 0 && AllpassSlot::kState == 1 && AllpassSlot::kOut == 2);
static_assert(MultiSlot::kCutoff == 0 && MultiSlot::kHighPass == 1 && MultiSlot::kBandPass == 2 &&
              MultiSlot::kLowPass == 3 && MultiSlot::kDamping == 4 && MultiSlot::kMaxCoefficient == 5 &&
              MultiSlot::kFrequencyCell == 5 && MultiSlot::kFrequencyFraction == 6 &&
              MultiSlot::kResonanceCell == 7 && MultiSlot::kResonanceFraction == 8 &&
              MultiSlot::kTableCount == 9 && MultiSlot::kNotch == 9 && MultiSlot::kSecondStage == 9 &&
              MultiSlot::kNotchFM == 6 && MultiSlot::kSecondStageFM == 6 && MultiSlot::kFMCount == 6);
static_assert(Lyndrel7Slot::kBandPass1 == 0 && Lyndrel7Slot::kLowPass1 == 1 && Lyndrel7Slot::kCutoff == 2 &&
              Lyndrel7Slot::kLimit1 == 3 && Lyndrel7Slot::kDamping1 == 4 && Lyndrel7Slot::kBandPass2 == 5 &&
              Lyndrel7Slot::kOut == 6 && Lyndrel7Slot::kLimit2 == 8 && Lyndrel7Slot::kResonance2 == 9 &&
              Lyndrel7Slot::kFeedback == 10);
static_assert(LadderSlot::kStageState == 0 && LadderSlot::kFeedback == 4 && LadderSlot::kOut == 5 &&
              LadderSlot::kPreviousIn == 7 && LadderSlot::kCutoff == 8 && LadderSlot::kResonance == 9 &&
              LadderSlot::kStage1Out == 10 && LadderSlot::kStage2Out == 11 && LadderSlot::kStage3Out == 12);
static_assert(PeakSlot::kCutoff == 0 && PeakSlot::kBandPass == 1 && PeakSlot::kLowPass == 2 &&
              PeakSlot::kGain == 3 && PeakSlot::kResonance == 4 && PeakSlot::kMaxCoefficient == 5 &&
              PeakSlot::kOutFM == 6 && PeakSlot::kOut == 9);
static_assert(HighShelfSlot::kCutoff == 0 && HighShelfSlot::kGain == 1 && HighShelfSlot::kLowPass == 2 &&
              HighShelfSlot::kOut == 3 && HighShelfSlot::kHzFactor == 4 && HighShelfSlot::kLimit == 5 &&
              HighShelfSlot::kStep == 6);
static_assert(LowShelfSlot::kCutoff == 0 && LowShelfSlot::kLowPass == 1 && LowShelfSlot::kOut == 2 &&
              LowShelfSlot::kGain == 3 && LowShelfSlot::kHzFactor == 4 && LowShelfSlot::kLimit == 5 &&
              LowShelfSlot::kStep == 6);
static_assert(DifferentiatorSlot::kPreviousIn == 0 && DifferentiatorSlot::kOut == 1 &&
              IntegratorSlot::kOut == 0);

// Routines shared between layouts write the same slot in each: the table routines (Multi and Peak
// EQ), the FM resonance routine (the Multi FM forms and Peak EQ FM), the boost routine (Peak EQ
// and its FM form), and the shelf step (high and low shelf).
static_assert(int{PeakSlot::kCutoff} == MultiSlot::kCutoff &&
              int{PeakSlot::kResonance} == MultiSlot::kDamping &&
              int{PeakSlot::kMaxCoefficient} == MultiSlot::kMaxCoefficient);
static_assert(int{HighShelfSlot::kCutoff} == LowShelfSlot::kCutoff &&
              int{HighShelfSlot::kHzFactor} == LowShelfSlot::kHzFactor &&
              int{HighShelfSlot::kLimit} == LowShelfSlot::kLimit &&
              int{HighShelfSlot::kStep} == LowShelfSlot::kStep &&
              int{HighShelfSlot::kCount} == LowShelfSlot::kCount);
